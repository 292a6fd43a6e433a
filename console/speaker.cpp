/*
 * Spaces tones by one end time kept between calls.
 */
#include "console/speaker.h"

#include <algorithm>

namespace console {

void Speaker::sound(int frequencyHz, double ticks) {
    clock_.sleepUntil(endsAt_);
    const double seconds = ticks * tickSeconds;
    // After a pause, the tone counts from now.
    endsAt_ = std::max(clock_.now(), endsAt_) + seconds;
    output_->tone(frequencyHz, seconds);
}

}  // namespace console
