#include "console/clock.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace console {

double SystemClock::now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::sleepUntil(double seconds) {
    const double wait = seconds - now();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

std::tm SystemClock::localTime() {
    const std::time_t t = std::time(nullptr);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

std::string dateText(const std::tm& t) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
    return buf;
}

}  // namespace console
