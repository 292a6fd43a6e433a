#include "console/console.h"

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
    try {
        shutdown();
    } catch (const ProgramEnd&) {
    } catch (const BasicError& e) {
        std::fprintf(stderr, "%s: %s\n", programName_.c_str(), e.what());
    }
}

std::unique_ptr<Console> Console::forProcess(const std::string& programName) {
    ConsoleParts parts;
    parts.clock = std::make_unique<SystemClock>();
    const char* printerSetting = std::getenv("VIVORA_PRINTER");
    parts.printer = makePrinterTarget(printerSetting ? printerSetting : "", programName);
    const char* soundSetting = std::getenv("VIVORA_SOUND");
    parts.audio = makeAudioOutput(soundSetting ? soundSetting : "");
    if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
        auto terminal = makeTerminalBackend();
        if (terminal.renderer) {
            parts.renderer = std::move(terminal.renderer);
            parts.keys = std::move(terminal.keys);
            parts.terminal = true;
        }
    }
    if (!parts.terminal) {
        parts.renderer = makeHeadlessRenderer();
        parts.keys = makeStdinKeySource();
    }
    auto console = std::make_unique<Console>(programName, std::move(parts));
    if (!console->terminal_) attachHeadlessTranscript(*console->renderer_, console->screen_);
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
    printer_.flush();
    return keyboard_.take();
}

void Console::tick() {
    renderer_->present(screen_, true);
    printer_.flush();
    const double now = clock_->now();
    const double next = (std::floor(now / tickSeconds) + 1.0) * tickSeconds;
    clock_->sleepUntil(next);
    if (keys_) keys_->pump(keyboard_);
}

bool Console::keysCanArrive() {
    if (keys_) keys_->pump(keyboard_);
    return !keyboard_.exhausted() || (keys_ && keys_->pending());
}

std::string Console::waitKey(std::string_view waitingFor) {
    for (;;) {
        std::string k = pollKey();
        if (!k.empty()) return k;
        if (!keysCanArrive()) {
            fail(std::string("waiting for ") + std::string(waitingFor) +
                 ", but no key can come: the input is closed");
        }
        tick();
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

void Console::end(int status) {
    throw ProgramEnd{status};
}

void Console::fail(std::string_view message, int status) {
    std::string line = programName_ + ": " + std::string(message);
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
    printer_.flush();
    printer_.target().endJob();
    if (testMode_) {
        startedProgram_ = fileName;
        throw ProgramEnd{0};
    }
    screen_.flushTranscript();
    printer_.flush();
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
    // The print job ends first, while the error handler can still prompt for a key; a handler
    // that ends the program comes back here and the rest is done on the way out.
    if (!endingJob_) {
        endingJob_ = true;
        try {
            printer_.flush();
            retry([&] { printer_.target().endJob(); });
        } catch (...) {
            shutdown();
            throw;
        }
    }
    shutDown_ = true;
    screen_.flushTranscript();
    renderer_->present(screen_, true);
    printer_.flush();
    speaker_.waitUntilQuiet();
    renderer_->finish(screen_);
    std::fflush(stdout);
}

namespace {

// Runs one part of a program and turns ProgramEnd, and an error that escapes, into an exit status.
int exitStatusOf(Console& console, const std::function<void()>& part) {
    try {
        part();
        return 0;
    } catch (const ProgramEnd& end) {
        return end.status;
    } catch (const BasicError& e) {
        try {
            console.shutdown();
        } catch (const ProgramEnd&) {
        } catch (const BasicError&) {
        }
        std::fprintf(stderr, "%s: %s\n", console.programName().c_str(), e.what());
        return 1;
    }
}

}  // namespace

int runProgram(const std::string& programName, const std::function<void(Console&)>& body) {
    std::unique_ptr<Console> console = Console::forProcess(programName);
    int status = exitStatusOf(*console, [&] { body(*console); });
    // Ending the print job can fail too, and then the program has not done what it promised.
    const int endStatus = exitStatusOf(*console, [&] { console->shutdown(); });
    if (status == 0) status = endStatus;
    console.reset();
    return status;
}

}  // namespace console
