// Chooses the sound backend from the platform setting.
#include <cstdio>
#include <functional>

#include "console/audio_backends.h"
#include "console/backends.h"
#include "console/basic_error.h"

namespace console {

namespace {

// Opens its backend when the first tone comes, so that a run that never sounds (ESC at the
// first screen) never starts the sound server's client; when the backend cannot be opened the
// tones pass in silence.
class DeferredAudioOutput : public AudioOutput {
  public:
    explicit DeferredAudioOutput(LiveSound open) : open_(std::move(open)) {}
    void tone(int frequencyHz, double seconds) override {
        if (open_) {
            output_ = open_();
            open_ = nullptr;
            if (!output_) output_ = std::make_unique<NullAudioOutput>();
        }
        output_->tone(frequencyHz, seconds);
    }

  private:
    LiveSound open_;
    std::unique_ptr<AudioOutput> output_;
};

}  // namespace

std::unique_ptr<AudioOutput> makeAudioOutput(const std::string& setting,
                                             const LiveSound& liveSound) {
    if (setting == "off") return std::make_unique<NullAudioOutput>();
    const std::string wavPrefix = "wav:";
    if (setting.rfind(wavPrefix, 0) == 0) {
        const std::string path = setting.substr(wavPrefix.size());
        if (auto wav = openWavAudioOutput(path)) return wav;
        // Said before the screen is taken over; the program goes on in silence.
        std::fprintf(stderr, "%s\n",
                     oneLine("sound: cannot write " + path + "; playing no sound").c_str());
        return std::make_unique<NullAudioOutput>();
    }
    if (!liveSound) return std::make_unique<NullAudioOutput>();
    return std::make_unique<DeferredAudioOutput>(liveSound);
}

}  // namespace console
