#pragma once
// Time for the programs: a steady clock for waits and tones, and the wall clock for the date.
#include <ctime>
#include <string>

namespace console {

// The PC timer ticks 18.2 times a second; every wait of the suite is paced by it.
inline constexpr double ticksPerSecond = 18.2;
inline constexpr double tickSeconds = 1.0 / ticksPerSecond;

class Clock {
  public:
    virtual ~Clock() = default;
    virtual double now() = 0;  // seconds on a steady clock
    virtual void sleepUntil(double seconds) = 0;
    // Sleeps until `seconds` or until the file descriptor `fd` has something to read, whichever
    // comes first; true when the sleep ended early (input, or a signal).
    virtual bool sleepUntilInput(double seconds, int fd) {
        (void)fd;
        sleepUntil(seconds);
        return false;
    }
    virtual std::tm localTime() = 0;  // the system date and time of day
};

// The real clocks of the machine.
class SystemClock : public Clock {
  public:
    double now() override;
    void sleepUntil(double seconds) override;
    bool sleepUntilInput(double seconds, int fd) override;
    std::tm localTime() override;
};

// The date as the programs print it: MM-DD-YYYY.
std::string dateText(const std::tm& t);

}  // namespace console
