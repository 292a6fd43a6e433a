#include "console/console.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace console {

void SystemProcessHost::sayOnStderr(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

int SystemProcessHost::replaceProcess(const std::string& path, const std::string& fileName) {
    ::execl(path.c_str(), fileName.c_str(), static_cast<char*>(nullptr));
    return errno;
}

Console::Console(std::string programName, ConsoleParts parts)
    : programName_(std::move(programName)),
      terminal_(parts.terminal),
      terminalProblem_(std::move(parts.terminalProblem)),
      clock_(std::move(parts.clock)),
      renderer_(std::move(parts.renderer)),
      keys_(std::move(parts.keys)),
      host_(parts.host ? std::move(parts.host) : std::make_unique<SystemProcessHost>()),
      printer_(std::move(parts.printer)),
      speaker_(*clock_, std::move(parts.audio)) {}

Console::~Console() {
    shutdown();
}

std::string Console::pollKey() {
    if (keys_) keys_->pump(keyboard_);
    renderer_->present(screen_, false);
    pushPrinter();
    return keyboard_.take();
}

std::string Console::pollKeyWhileWorking() {
    if (keys_) keys_->pump(keyboard_);
    renderer_->present(screen_, false);
    return keyboard_.take();
}

namespace {

double nextTickAfter(double seconds) {
    return (std::floor(seconds / tickSeconds) + 1.0) * tickSeconds;
}

// Input that wakes a wait without giving a key (a resize, half an escape sequence) may wake it
// this many times in one tick; the rest of the tick is then slept, so a wait never spins.
constexpr int wakesWithoutKeyPerTick = 4;

}  // namespace

void Console::tick() {
    renderer_->present(screen_, true);
    pushPrinter();
    clock_->sleepUntil(nextTickAfter(clock_->now()));
    if (keys_) keys_->pump(keyboard_);
}

void Console::sleepToTickOrKey() {
    renderer_->present(screen_, true);
    pushPrinter();
    const double next = nextTickAfter(clock_->now());
    for (int wakes = 0; keys_ && wakes < wakesWithoutKeyPerTick; ++wakes) {
        const int fd = keys_->inputDescriptor();
        if (fd < 0 || !clock_->sleepUntilInput(next, fd)) break;
        keys_->pump(keyboard_);
        if (!keyboard_.empty()) return;
    }
    clock_->sleepUntil(next);
    if (keys_) keys_->pump(keyboard_);
}

bool Console::keysCanArrive() {
    if (keys_) keys_->pump(keyboard_);
    return !keyboard_.exhausted() || (keys_ && keys_->pending());
}

std::string Console::waitKey(std::string_view waitingFor, const std::function<void()>& beforePoll) {
    for (;;) {
        if (beforePoll) beforePoll();
        std::string k = pollKey();
        if (!k.empty()) return k;
        if (!keysCanArrive()) {
            fail(std::string("waiting for ") + std::string(waitingFor) +
                 ", but no key can come: the input is closed");
        }
        sleepToTickOrKey();
    }
}

void Console::present() {
    renderer_->present(screen_, true);
}

const std::string& Console::dateText() {
    // Every report prints the date: the text is made again only when the day has changed.
    const std::tm t = clock_->localTime();
    if (dateText_.empty() || t.tm_mday != datedOn_.tm_mday || t.tm_mon != datedOn_.tm_mon ||
        t.tm_year != datedOn_.tm_year) {
        dateText_ = console::dateText(t);
        datedOn_ = t;
    }
    return dateText_;
}

int Console::secondsOfMinute() {
    return clock_->localTime().tm_sec;
}

void Console::pauseBeforeSilentRetry(const BasicError& error, int attempt) {
    if (attempt >= 2 && !keysCanArrive()) {
        std::string message = error.what();
        if (!context_.empty()) message += " (" + context_ + ")";
        fail(message + "; it keeps failing and no key can come to end the retries");
    }
    tick();
}

void Console::pushPrinter() {
    if (handlerDepth_ > 0) return;
    retry([&] { printer_.push(); });
}

void Console::endPrinterJob() {
    if (handlerDepth_ > 0) return;
    retry([&] { printer_.endJob(); });
}

void Console::finishPrinting() {
    if (printingFinished_) return;
    printingFinished_ = true;
    try {
        printer_.endJob();
    } catch (const BasicError&) {
        // what was not delivered is said by undeliveredNote()
    }
}

std::string Console::undeliveredNote(std::string_view said) const {
    const Backlog backlog = printer_.undelivered();
    if (backlog.statements == 0 && !printer_.jobFailed()) return {};
    std::string note;
    const std::string& failure = printer_.lastFailure();
    if (!failure.empty() && said.find(failure) == std::string_view::npos) note = failure + "; ";
    if (backlog.statements == 0) return note + "the printer job was not delivered";
    return note + describe(backlog) + " not printed";
}

void Console::end(int status) {
    endPrinterJob();  // a failure goes through the handler, so the operator can still fix it
    throw ProgramEnd{status};
}

void Console::fail(std::string_view message, int status) {
    finishPrinting();
    std::string line = programName_ + ": " + std::string(message);
    const std::string note = undeliveredNote(message);
    if (!note.empty()) line += "; " + note;
    // Messages carry bytes of data files: one line, its control bytes escaped.
    line = oneLine(line);
    failureReported_ = true;
    shutdown();  // the terminal is given back first: the line stays in view below the screen
    host_->sayOnStderr(line);
    throw ProgramEnd{status};
}

void Console::startProgram(const std::string& fileName) {
    const std::string path = "./" + fileName;
    if (::access(path.c_str(), X_OK) != 0) {
        throw BasicError(error::fileNotFound, "starting " + fileName);
    }
    // The job ends first (a spooler command is waited for); a failure goes to the caller's retry.
    printer_.endJob();
    screen_.flushTranscript();
    renderer_->suspend();
    std::fflush(stdout);
    const int err = host_->replaceProcess(path, fileName);
    renderer_->resume();
    throw BasicError(err == ENOENT ? error::fileNotFound : diskErrorFromErrno(err),
                     "starting " + fileName);
}

void Console::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    screen_.flushTranscript();
    renderer_->present(screen_, true);
    finishPrinting();
    speaker_.waitUntilQuiet();
    renderer_->finish(screen_);
    std::fflush(stdout);
}

int Console::closeDown(int status) {
    shutdown();
    const std::string note = undeliveredNote("");
    if (note.empty()) return status;
    if (!failureReported_) {
        host_->sayOnStderr(oneLine(programName_ + ": " + note));
        failureReported_ = true;
    }
    return status != 0 ? status : 1;
}

}  // namespace console
