#include "console/clock.h"

#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "console/file_change_signal.h"

namespace console {

double SystemClock::now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::sleepUntil(double seconds) {
    const double wait = seconds - now();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

bool SystemClock::sleepUntilInput(double seconds, int fd) {
    const double wait = seconds - now();
    if (wait <= 0) return false;
    const double whole = std::floor(wait);
    const timespec timeout{static_cast<time_t>(whole), static_cast<long>((wait - whole) * 1e9)};
    pollfd p{fd, POLLIN, 0};
    // A change to a watched file is held back while waiting and taken when the wait ends, so
    // that it never ends the wait early; other signals end it as before.
    sigset_t during;
    const bool holdsBack = ::pthread_sigmask(SIG_BLOCK, nullptr, &during) == 0 &&
                           sigaddset(&during, fileChangeSignal) == 0;
    const int ready = ::ppoll(&p, 1, &timeout, holdsBack ? &during : nullptr);
    if (ready < 0 && errno == EINTR) return true;
    if (ready > 0 && (p.revents & POLLIN)) return true;
    // Nothing to wait for on the descriptor (closed, hung up, not valid): the rest is slept.
    if (ready != 0) sleepUntil(seconds);
    return false;
}

std::tm SystemClock::localTime() {
    // Asked for every record; the calendar is worked out again only when the second changes.
    thread_local std::time_t lastAsked = -1;
    thread_local std::tm lastAnswer{};
    const std::time_t t = std::time(nullptr);
    if (t != lastAsked) {
        std::tm out{};
        localtime_r(&t, &out);
        lastAnswer = out;
        lastAsked = t;
    }
    return lastAnswer;
}

std::string dateText(const std::tm& t) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
    return buf;
}

}  // namespace console
