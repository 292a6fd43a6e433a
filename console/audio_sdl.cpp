// Live sound through SDL2: the only file that includes SDL. The speaker hands over each tone
// when the one before it ends; the tones wait in a queue that the audio thread plays from.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <thread>

#include "console/audio_sdl.h"
#include "console/square_wave.h"

#include <SDL.h>

namespace console {

namespace {

// Silence put before a tone that finds the queue empty: the next tone of a tune then arrives
// while this one still plays, so the tones of a tune follow each other without gaps.
constexpr double leadInSeconds = 0.06;

// The audio libraries may complain on stderr about missing devices; that would land in the
// middle of the screen, so stderr is sent to /dev/null while the device is looked for.
class QuietStderr {
  public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};

struct QueuedTone {
    int frequencyHz;
    std::size_t samplesLeft;
};

class SdlAudioOutput : public AudioOutput {
  public:
    bool open() {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C stays the program's
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        initialised_ = true;
        SDL_AudioSpec want{};
        want.freq = SquareWave::defaultSampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = &SdlAudioOutput::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) return false;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    ~SdlAudioOutput() override {
        if (device_ != 0) {
            waitUntilPlayed();
            SDL_CloseAudioDevice(device_);
        }
        if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void tone(int frequencyHz, double seconds) override {
        SDL_LockAudioDevice(device_);
        if (queue_.empty()) {
            queue_.push_back({silentFrequencyHz, timeline_.samplesFor(leadInSeconds)});
        }
        queue_.push_back({frequencyHz, timeline_.samplesFor(seconds)});
        SDL_UnlockAudioDevice(device_);
    }

  private:
    static void callback(void* self, Uint8* stream, int length) {
        static_cast<SdlAudioOutput*>(self)->fill(reinterpret_cast<std::int16_t*>(stream),
                                                 std::size_t(length) / sizeof(std::int16_t));
    }

    // Runs on the audio thread with the device locked.
    void fill(std::int16_t* out, std::size_t count) {
        while (count > 0) {
            if (queue_.empty()) {
                wave_.render(silentFrequencyHz, out, count);
                return;
            }
            QueuedTone& front = queue_.front();
            const std::size_t n = std::min(count, front.samplesLeft);
            wave_.render(front.frequencyHz, out, n);
            out += n;
            count -= n;
            front.samplesLeft -= n;
            if (front.samplesLeft == 0) queue_.pop_front();
        }
    }

    // The last tones are still queued when the program ends; they are let play out (for at
    // most a second) so that a tune is not cut off.
    void waitUntilPlayed() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        for (;;) {
            SDL_LockAudioDevice(device_);
            const bool empty = queue_.empty();
            SDL_UnlockAudioDevice(device_);
            if (empty || std::chrono::steady_clock::now() > giveUp) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    bool initialised_ = false;
    SDL_AudioDeviceID device_ = 0;
    SquareWave wave_;
    SampleTimeline timeline_{SquareWave::defaultSampleRate};
    std::deque<QueuedTone> queue_;
};

}  // namespace

std::unique_ptr<AudioOutput> openSdlAudioOutput() {
    auto output = std::make_unique<SdlAudioOutput>();
    if (!output->open()) return nullptr;
    return output;
}

}  // namespace console
