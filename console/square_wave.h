#pragma once
// The speaker's sound as samples: a square wave like a PC speaker's, shared by the live and the
// WAV backends so that both sound alike.
#include <cstddef>
#include <cstdint>

#include "console/speaker.h"

namespace console {

inline bool isAudible(int frequencyHz) {
    return frequencyHz > 0 && frequencyHz < silentFrequencyHz;
}

// A square wave rendered sample by sample. The phase runs on across changes of tone, and the
// level ramps over a millisecond when a sound starts or stops, so no change of tone clicks.
class SquareWave {
  public:
    static constexpr int defaultSampleRate = 44100;
    static constexpr double defaultAmplitude = 0.25;  // of full scale: a square wave is loud

    explicit SquareWave(int sampleRate = defaultSampleRate, double amplitude = defaultAmplitude);

    // Writes `count` samples of a tone; frequencies that are not audible give silence.
    void render(int frequencyHz, std::int16_t* out, std::size_t count);
    int sampleRate() const { return sampleRate_; }

  private:
    int sampleRate_;
    double amplitude_;
    double rampStep_;         // level change per sample while starting or stopping
    double phase_ = 0.0;      // 0..1 within one period
    double frequency_ = 0.0;  // the last audible frequency, kept while the sound dies away
    double level_ = 0.0;      // 0 silent .. 1 full
};

// Turns tone lengths in seconds into whole sample counts without drift: each tone ends at the
// sample nearest to its exact end.
class SampleTimeline {
  public:
    explicit SampleTimeline(int sampleRate) : sampleRate_(sampleRate) {}
    std::size_t samplesFor(double seconds);

  private:
    int sampleRate_;
    double endSeconds_ = 0.0;
    std::size_t endSample_ = 0;
};

}  // namespace console
