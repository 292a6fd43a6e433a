/*
 * Builds a console whose clock, keys, printer and host live in memory, so that a test can script
 * input and inspect output. Ownership of these parts goes to the Console base, while TestConsole
 * keeps plain pointers to steer them. Keys are scheduled at clock times and handed over by pump
 * once the clock has reached them; screen rows are collected as UTF-8 in a transcript.
 */
#include "tests/support/test_console.h"

#include "console/basic_error.h"
#include "console/cp437.h"

namespace fixtures {

void MemoryPrinterTarget::write(std::string_view data) {
    if (failNextWrites > 0) {
        --failNextWrites;
        throw console::BasicError(failWithError, "printing");
    }
    if (!holdBack) {
        bytes.append(data);
        return;
    }
    held.append(data);
    ++heldStatements;
}

void MemoryPrinterTarget::push() {
    if (held.empty()) return;
    // Held text stays held when this throws, so a later push can still deliver it. An empty buffer
    // has returned already and uses up no planned failure.
    if (failNextPushes > 0) {
        --failNextPushes;
        throw console::BasicError(failWithError, "printing");
    }
    bytes += held;
    held.clear();
    heldStatements = 0;
}

void MemoryPrinterTarget::endJob() {
    // Checked here as well, because push() returns early with nothing held and a planned failure
    // has to hit an empty job too.
    if (failNextPushes > 0) {
        --failNextPushes;
        throw console::BasicError(failWithError, "ending the printer job");
    }
    push();
    ++jobsEnded;
}

void ScriptedKeySource::pump(console::Keyboard& keyboard) {
    while (!script_.empty() && script_.front().first <= clock_.now()) {
        keyboard.push(script_.front().second);
        script_.pop_front();
    }
}

void ScriptedKeySource::add(std::string keyText, double at) {
    // Equal times keep their order of adding: with keys at 1 and 2, another at 2 goes last. pump
    // relies on the sorting, since it stops at the first key not yet due.
    auto it = script_.begin();
    while (it != script_.end() && it->first <= at)
        ++it;
    script_.insert(it, {at, std::move(keyText)});
}

int RecordingHost::replaceProcess(const std::string&, const std::string& fileName) {
    startedProgram = fileName;
    // Thrown instead of returning, so the caller goes no further and the test can read
    // startedProgram.
    throw console::ProgramEnd{0};
}

struct TestConsole::Parts {
    console::ConsoleParts parts;
    VirtualClock* clock;
    ScriptedKeySource* keys;
    MemoryPrinterTarget* printer;
    RecordingHost* host;
};

namespace {

template <class T, class... Args>
T* own(std::unique_ptr<T>& into, Args&&... args) {
    into = std::make_unique<T>(std::forward<Args>(args)...);
    return into.get();
}

}  // namespace

TestConsole::TestConsole(const std::string& programName)
    : TestConsole(programName, [] {
          Parts p;
          std::unique_ptr<VirtualClock> clock;
          // The plain pointers are taken before the unique_ptrs are moved; a move leaves the
          // object where it is, so they stay valid.
          p.clock = own(clock);
          std::unique_ptr<ScriptedKeySource> keys;
          p.keys = own(keys, *p.clock);
          std::unique_ptr<MemoryPrinterTarget> printer;
          p.printer = own(printer);
          std::unique_ptr<RecordingHost> host;
          p.host = own(host);
          p.parts.clock = std::move(clock);
          p.parts.keys = std::move(keys);
          p.parts.printer = std::move(printer);
          p.parts.host = std::move(host);
          p.parts.audio = std::make_unique<console::NullAudioOutput>();
          p.parts.renderer = std::make_unique<NullRenderer>();
          return p;
      }()) {}

TestConsole::TestConsole(const std::string& programName, Parts parts)
    : Console(programName, std::move(parts.parts)),
      clock_(parts.clock),
      keys_(parts.keys),
      printer_(parts.printer),
      host_(parts.host) {
    screen().setRowSink(
        [this](const std::string& row) { transcript_.push_back(console::cp437ToUtf8(row)); });
}

TestConsole::~TestConsole() {
    // The last row reaches the transcript while it is still there.
    shutdown();
}

void TestConsole::scheduleKey(std::string keyText, double afterSeconds) {
    keys_->add(std::move(keyText), clock_->now() + afterSeconds);
}

std::unique_ptr<TestConsole> testConsole(const std::string& programName) {
    return std::make_unique<TestConsole>(programName);
}

}  // namespace fixtures
