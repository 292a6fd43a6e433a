#pragma once
// The console of in-process tests and its backends: no terminal, a virtual clock, keys pushed
// or scheduled by the test, the printer's bytes in memory with failures to inject, the screen
// rows kept as a transcript, and what the program would say on stderr or start kept to read.
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"

namespace fixtures {

// A clock that jumps to the time slept to.
class VirtualClock : public console::Clock {
  public:
    double now() override { return seconds; }
    void sleepUntil(double until) override {
        if (until > seconds) seconds = until;
    }
    std::tm localTime() override { return wallTime; }
    double seconds = 1000.0;
    std::tm wallTime{0, 0, 12, 20, 11, 126, 0, 0, 0, 0, nullptr};  // 12-20-2026 12:00:00
};

// Shows the screen nowhere.
class NullRenderer : public console::Renderer {
  public:
    void present(const console::Screen&, bool) override {}
};

// A printer target that keeps the bytes in memory, with failures to inject. With `holdBack`
// the statements wait for a push, as a printer file's do.
class MemoryPrinterTarget : public console::PrinterTarget {
  public:
    void write(std::string_view bytes) override;
    void push() override;
    void endJob() override;
    console::Backlog heldBack() const override { return {held.size(), heldStatements}; }
    std::string bytes;  // delivered
    std::string held;   // taken, not yet pushed out
    int heldStatements = 0;
    bool holdBack = false;
    int failNextWrites = 0;  // how many of the next writes fail
    int failNextPushes = 0;  // how many of the next pushes (job ends included) fail
    int failWithError = 27;  // the error number they fail with
    int jobsEnded = 0;
};

// Keys that arrive at set times of the virtual clock.
class ScriptedKeySource : public console::KeySource {
  public:
    explicit ScriptedKeySource(console::Clock& clock) : clock_(clock) {}
    void pump(console::Keyboard& keyboard) override;
    bool pending() const override { return !script_.empty(); }
    void add(std::string keyText, double at);

  private:
    console::Clock& clock_;
    std::deque<std::pair<double, std::string>> script_;
};

// Lines the program would write on stderr, and the program it would start in its place (the
// start ends the run as the exec would).
class RecordingHost : public console::ProcessHost {
  public:
    void sayOnStderr(const std::string& line) override { messages.push_back(line); }
    int replaceProcess(const std::string& path, const std::string& fileName) override;
    std::vector<std::string> messages;
    std::string startedProgram;
};

class TestConsole : public console::Console {
  public:
    explicit TestConsole(const std::string& programName = "TEST.EXE");
    ~TestConsole() override;

    // The screen rows as the program completed them (UTF-8).
    std::vector<std::string>& transcript() { return transcript_; }
    // A key that arrives `afterSeconds` from now on the virtual clock.
    void scheduleKey(std::string keyText, double afterSeconds);
    std::vector<std::string>& messages() { return host_->messages; }
    const std::string& startedProgram() const { return host_->startedProgram; }
    std::string printerBytes() const { return printer_->bytes; }
    MemoryPrinterTarget* memoryPrinter() { return printer_; }
    VirtualClock& virtualClock() { return *clock_; }

  private:
    struct Parts;
    TestConsole(const std::string& programName, Parts parts);

    VirtualClock* clock_;
    ScriptedKeySource* keys_;
    MemoryPrinterTarget* printer_;
    RecordingHost* host_;
    std::vector<std::string> transcript_;
};

std::unique_ptr<TestConsole> testConsole(const std::string& programName = "TEST.EXE");

}  // namespace fixtures
