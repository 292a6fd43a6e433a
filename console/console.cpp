#include "console/console.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "console/backends.h"
#include "console/cp437.h"

namespace console {

Console::Console(std::string programName, ConsoleParts parts)
    : programName_(std::move(programName)),
      terminal_(parts.terminal),
      clock_(std::move(parts.clock)),
      renderer_(std::move(parts.renderer)),
      keys_(std::move(parts.keys)),
      printer_(std::move(parts.printer)),
      speaker_(*clock_, std::move(parts.audio)) {}

Console::~Console() {
    shutdown();
}

std::unique_ptr<Console> Console::forProcess(const std::string& programName, bool textModeWanted) {
    ConsoleParts parts;
    parts.clock = std::make_unique<SystemClock>();
    // A file that reaches the file-size limit fails with EFBIG instead of ending the program.
    ::signal(SIGXFSZ, SIG_IGN);
    const char* printerSetting = std::getenv("VIVORA_PRINTER");
    parts.printer = makePrinterTarget(printerSetting ? printerSetting : "", programName);
    const char* soundSetting = std::getenv("VIVORA_SOUND");
    parts.audio = makeAudioOutput(soundSetting ? soundSetting : "");
    std::string terminalProblem;
    if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
        auto terminal = makeTerminalBackend();
        if (terminal.renderer) {
            parts.renderer = std::move(terminal.renderer);
            parts.keys = std::move(terminal.keys);
            parts.terminal = true;
        }
        terminalProblem = std::move(terminal.problem);
    }
    if (!parts.terminal) {
        parts.renderer = makeHeadlessRenderer();
        parts.keys = makeStdinKeySource();
    }
    auto console = std::make_unique<Console>(programName, std::move(parts));
    if (!console->terminal_) attachHeadlessTranscript(*console->renderer_, console->screen_);
    console->terminalProblem_ = terminalProblem;
    if (!terminalProblem.empty() && textModeWanted) {
        std::fprintf(stderr, "%s\n",
                     oneLine(programName + ": " + terminalProblem +
                             "; the screen is written as lines of text instead")
                         .c_str());
    }
    return console;
}

namespace {

// Keys of a test that arrive at set times of the virtual clock.
class ScriptedKeySource : public KeySource {
  public:
    explicit ScriptedKeySource(Clock& clock) : clock_(clock) {}
    void pump(Keyboard& keyboard) override {
        while (!script_.empty() && script_.front().first <= clock_.now()) {
            keyboard.push(script_.front().second);
            script_.pop_front();
        }
    }
    bool pending() const override { return !script_.empty(); }
    void add(std::string keyText, double at) {
        auto it = script_.begin();
        while (it != script_.end() && it->first <= at)
            ++it;
        script_.insert(it, {at, std::move(keyText)});
    }

  private:
    Clock& clock_;
    std::deque<std::pair<double, std::string>> script_;
};

}  // namespace

void Console::scheduleKey(std::string keyText, double afterSeconds) {
    auto* script = dynamic_cast<ScriptedKeySource*>(keys_.get());
    if (script) script->add(std::move(keyText), clock_->now() + afterSeconds);
}

std::unique_ptr<Console> Console::forTest(const std::string& programName) {
    ConsoleParts parts;
    parts.clock = std::make_unique<VirtualClock>();
    parts.printer = std::make_unique<MemoryPrinterTarget>();
    parts.audio = std::make_unique<NullAudioOutput>();
    parts.renderer = std::make_unique<NullRenderer>();
    auto console = std::make_unique<Console>(programName, std::move(parts));
    console->keys_ = std::make_unique<ScriptedKeySource>(*console->clock_);
    console->testMode_ = true;
    Console* self = console.get();
    console->screen_.setRowSink(
        [self](const std::string& row) { self->transcript_.push_back(cp437ToUtf8(row)); });
    return console;
}

std::string Console::pollKey() {
    if (keys_) keys_->pump(keyboard_);
    renderer_->present(screen_, false);
    pushPrinter();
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

std::string Console::dateText() {
    return console::dateText(clock_->localTime());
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
    if (testMode_) {
        messages_.push_back(line);
    } else {
        shutdown();
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
    throw ProgramEnd{status};
}

void Console::startProgram(const std::string& fileName) {
    const std::string path = "./" + fileName;
    if (::access(path.c_str(), X_OK) != 0) {
        throw BasicError(error::fileNotFound, "starting " + fileName);
    }
    // The job ends first (a spooler command is waited for); a failure goes to the caller's retry.
    printer_.endJob();
    if (testMode_) {
        startedProgram_ = fileName;
        throw ProgramEnd{0};
    }
    screen_.flushTranscript();
    renderer_->suspend();
    std::fflush(stdout);
    ::execl(path.c_str(), fileName.c_str(), static_cast<char*>(nullptr));
    const int err = errno;
    renderer_->resume();
    throw BasicError(err == ENOENT ? error::fileNotFound : diskErrorFromErrno(err),
                     "starting " + fileName);
}

std::string Console::printerBytes() {
    auto* memory = memoryPrinter();
    return memory ? memory->bytes : std::string();
}

MemoryPrinterTarget* Console::memoryPrinter() {
    return dynamic_cast<MemoryPrinterTarget*>(&printer_.target());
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
        const std::string line = oneLine(programName_ + ": " + note);
        if (testMode_) {
            messages_.push_back(line);
        } else {
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
        }
        failureReported_ = true;
    }
    return status != 0 ? status : 1;
}

int runProgram(const std::string& programName, const std::function<void(Console&)>& body,
               bool textModeWanted) {
    std::unique_ptr<Console> console = Console::forProcess(programName, textModeWanted);
    int status = 0;
    try {
        body(*console);
    } catch (const ProgramEnd& end) {
        status = end.status;
    } catch (const BasicError& e) {
        try {
            console->fail(e.what(), 1);
        } catch (const ProgramEnd& end) {
            status = end.status;
        }
    }
    status = console->closeDown(status);
    console.reset();
    return status;
}

}  // namespace console
