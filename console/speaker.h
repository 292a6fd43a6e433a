#pragma once
// The loudspeaker: tones of a frequency for a number of timer ticks, each started when the one
// before it has ended, sounding while the program goes on. Backends make the actual sound.
#include <functional>
#include <memory>

#include "console/clock.h"

namespace console {

// Frequencies at or above this are taken as silence (32767 Hz is the programs' rest note).
inline constexpr int silentFrequencyHz = 20000;

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // Queues a square-wave tone right after the one queued before it.
    virtual void tone(int frequencyHz, double seconds) = 0;
};

// Opens live sound on the machine's audio device, or gives null when there is none.
using LiveSound = std::function<std::unique_ptr<AudioOutput>()>;

// Plays nothing; the speaker keeps the timing.
class NullAudioOutput : public AudioOutput {
  public:
    void tone(int, double) override {}
};

class Speaker {
  public:
    Speaker(Clock& clock, std::unique_ptr<AudioOutput> output)
        : clock_(clock), output_(std::move(output)) {}

    // Waits until the previous tone has ended, then starts this one and returns at once.
    void sound(int frequencyHz, double ticks);
    // Whether a tone is still sounding.
    bool busy() { return clock_.now() < endsAt_; }
    void waitUntilQuiet() { clock_.sleepUntil(endsAt_); }
    AudioOutput& output() { return *output_; }

  private:
    Clock& clock_;
    std::unique_ptr<AudioOutput> output_;
    double endsAt_ = 0.0;
};

}  // namespace console
