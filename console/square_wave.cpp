/*
 * Makes square-wave samples and works out how many a tone needs; both classes carry state between
 * calls, so one object must serve a whole run of tones, in order.
 */
#include "console/square_wave.h"

#include <algorithm>
#include <cmath>

namespace console {

SquareWave::SquareWave(int sampleRate, double amplitude)
    : sampleRate_(sampleRate), amplitude_(amplitude), rampStep_(1000.0 / sampleRate) {}

void SquareWave::render(int frequencyHz, std::int16_t* out, std::size_t count) {
    const bool audible = isAudible(frequencyHz);
    // Silence keeps the last pitch, so the fade still has a wave to ramp down.
    if (audible) frequency_ = frequencyHz;
    const double target = audible ? 1.0 : 0.0;
    const double step = frequency_ / sampleRate_;
    for (std::size_t i = 0; i < count; ++i) {
        if (level_ < target) {
            level_ = std::min(target, level_ + rampStep_);
        } else if (level_ > target) {
            level_ = std::max(target, level_ - rampStep_);
        }
        const double sign = phase_ < 0.5 ? 1.0 : -1.0;
        out[i] = std::int16_t(std::lround(sign * level_ * amplitude_ * 32767.0));
        phase_ += step;
        if (phase_ >= 1.0) phase_ -= std::floor(phase_);
    }
}

std::size_t SampleTimeline::samplesFor(double seconds) {
    endSeconds_ += std::max(0.0, seconds);
    // Rounds the running total, not each length: at 1000 samples a second, three tones of 0.0004 s
    // give 0, 1 and 0 samples.
    const auto end = std::size_t(std::llround(endSeconds_ * sampleRate_));
    const std::size_t count = end > endSample_ ? end - endSample_ : 0;
    endSample_ = std::max(end, endSample_);
    return count;
}

}  // namespace console
