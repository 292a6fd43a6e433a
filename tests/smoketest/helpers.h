#pragma once
// Shared pieces of the self-test's tests: a program on a test console in a directory of its own,
// keys typed by name, a speaker that records its tones, and expected screens built from texts
// placed at rows and columns.
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "smoketest/flow.h"
#include "smoketest/state.h"
#include "smoketest/tunes.h"
#include "tests/support/test_console.h"

namespace testing_smoke {

// A fresh empty current directory for the length of a test.
class TempDirectory {
  public:
    TempDirectory() : previous_(std::filesystem::current_path()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "whysmoke-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        std::filesystem::current_path(path_);
    }
    ~TempDirectory() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// Tones as (frequency in Hz, length in ticks).
class RecordingAudio : public console::AudioOutput {
  public:
    explicit RecordingAudio(std::vector<std::pair<int, int>>& tones) : tones_(tones) {}
    void tone(int frequencyHz, double seconds) override {
        tones_.emplace_back(frequencyHz, int(std::lround(seconds * console::ticksPerSecond)));
    }

  private:
    std::vector<std::pair<int, int>>& tones_;
};

// The tones a tune sends, as the program plays it.
inline std::vector<std::pair<int, int>> tuneTones(const smoketest::Tune& tune,
                                                  bool restAfterShortRests) {
    smoketest::Tables tables;
    smoketest::buildNoteFrequencies(tables.noteFrequency);
    std::vector<std::pair<int, int>> tones;
    fixtures::VirtualClock clock;
    console::Speaker speaker(clock, std::make_unique<RecordingAudio>(tones));
    smoketest::playTune(speaker, tables.noteFrequency, tune, restAfterShortRests);
    return tones;
}

// The program after start-up on a test console whose keyboard ends when the pushed keys run out,
// with a recording speaker on the console's clock.
struct TestProgram {
    TestProgram()
        : console(fixtures::testConsole("WHYSMOKE.EXE")),
          speaker(console->clock(), std::make_unique<RecordingAudio>(tones)),
          program(*console) {
        program.speaker = &speaker;
        console->keyboard().setClosed(true);
        smoketest::startUp(program);
        smoketest::resetTestRun(program);
    }

    // Each character is one key.
    void type(const std::string& keys) {
        for (char c : keys)
            console->keyboard().push(std::string(1, c));
    }
    void press(char scanCode) { console->keyboard().push(console::key::extended(scanCode)); }

    // Runs a stage; true when it returned, false when it ended the program (the keys ran out
    // or ESC); `status` holds the program's exit status then.
    template <class Stage>
    bool run(Stage&& stage) {
        try {
            stage(program);
            return true;
        } catch (const console::ProgramEnd& end) {
            status = end.status;
            return false;
        }
    }

    console::Screen& screen() { return console->screen(); }

    std::vector<std::pair<int, int>> tones;
    std::unique_ptr<fixtures::TestConsole> console;
    console::Speaker speaker;
    smoketest::WhySmoke program;
    int status = -1;
};

// An expected screen: texts (UTF-8) placed at rows and columns of a blank screen.
class ExpectedScreen {
  public:
    ExpectedScreen() { rows_.fill(std::u32string(80, U' ')); }
    ExpectedScreen& at(int row, int column, std::string_view utf8) {
        const std::string bytes = console::utf8ToCp437(utf8);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            rows_[std::size_t(row - 1)][std::size_t(column - 1) + i] =
                console::cp437ToUnicode(static_cast<std::uint8_t>(bytes[i]));
        }
        return *this;
    }
    // Rows one under the other from `row`.
    ExpectedScreen& rows(int row, int column, std::initializer_list<std::string_view> lines) {
        for (std::string_view line : lines)
            at(row++, column, line);
        return *this;
    }
    // The smoke column (column 62, rows 1 to 10) blanked, for screens drawn while smoke rises.
    ExpectedScreen& withoutSmoke() {
        for (std::size_t r = 0; r < 10; ++r)
            rows_[r][61] = U' ';
        return *this;
    }
    std::string toString() const {
        std::string out;
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            std::u32string line = rows_[r];
            while (!line.empty() && line.back() == U' ')
                line.pop_back();
            for (char32_t c : line)
                console::appendUtf8(out, c);
            if (r + 1 < rows_.size()) out += '\n';
        }
        return out;
    }

  private:
    std::array<std::u32string, 25> rows_;
};

// The cigarette box as the title, instructions, questionnaire and result screens show it.
inline ExpectedScreen& withCigaretteBox(ExpectedScreen& s) {
    return s.rows(
        1, 56,
        {"                        ", "      ∞                 ", "                        ",
         "      ∞     ┌≈≈≈≈≈≈≈    ", "           ( -▓▓▓▓▓▓≈   ", "      ∞    │ ° ▒▒▒▒▒▒≈  ",
         "      ∞   <      ? ▒▒≈  ", "           ┐  ░░    )   ", "      ∞▄▄▄▄▄>-     /    ",
         "            ╙--│  │     ", "                        ", "                        "});
}

// The title picture as the title screen shows it beside the box.
inline ExpectedScreen& withTitlePicture(ExpectedScreen& s) {
    return s.rows(1, 1,
                  {"                                           ",
                   "             █           █  █   █  █   █   ",
                   "              █    █    █   █▄▄▄█   █ █    ",
                   "               █  █ █  █    █   █    █     ",
                   "                ██   ██     █   █    █     ",
                   "                                            ",
                   "                                               ",
                   "     █▀█    █▀▀█       █   █    █▀▀█   █      █  ",
                   "     █  █  █    █       █ █    █    █  █      █  ",
                   "     █  █  █    █        █     █    █   █    █   ",
                   "     █▄█    █▄▄█         █      █▄▄█     ████    ",
                   "                                                 ",
                   "                                                 ",
                   "         ▄▀▀♥       ██     ██          █▀█     █  █    █▀▀▀▀    ???   ",
                   "        █          █  █   █  █        █   █    █ █     █       ?    ? ",
                   "         ▀▄       █    █ █    █      █     █   ██      █           ?  ",
                   "           ▀▄    █      █      █     █     █   █ █     █▀▀▀       ?   ",
                   "           ▄▀    █             █      █   █    █  █    █          ?   ",
                   "        ♥▄▀     █               █      █▄█     █   █   █▄▄▄▄      ♥"});
}

// The screen as text with the smoke column blanked (see ExpectedScreen::withoutSmoke).
inline std::string shownWithoutSmoke(const console::Screen& screen) {
    ExpectedScreen shown;
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
            std::string glyph;
            console::appendUtf8(glyph, console::cp437ToUnicode(screen.charAt(r, c)));
            shown.at(r, c, glyph);
        }
    }
    return shown.withoutSmoke().toString();
}

// Cells shown blinking, as "row,column" texts.
inline std::vector<std::string> blinkingCells(const console::Screen& screen) {
    std::vector<std::string> cells;
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
            if (console::Attribute::blink(screen.cell(r, c).attr)) {
                cells.push_back(std::to_string(r) + "," + std::to_string(c));
            }
        }
    }
    return cells;
}

struct Colours {
    int foreground;  // 0..15, +16 blinking
    int background;
    bool operator==(const Colours&) const = default;
};

inline Colours coloursAt(const console::Screen& screen, int row, int column) {
    const std::uint8_t a = screen.cell(row, column).attr;
    return {console::Attribute::foreground(a) + (console::Attribute::blink(a) ? 16 : 0),
            console::Attribute::background(a)};
}

inline std::string glyphAt(const console::Screen& screen, int row, int column) {
    return console::cp437ToUtf8(std::string(1, char(screen.charAt(row, column))));
}

}  // namespace testing_smoke

namespace testing_smoke {

// A printer that keeps its bytes and can fail one write (counted from 1) with an error number.
// With `holdBack` the bytes wait for the end of the job, which fails `failJobEnds` times.
class TestPrinter : public console::PrinterTarget {
  public:
    void write(std::string_view data) override {
        ++writes;
        if (writes == failAtWrite) throw console::BasicError(failWith, "printing");
        if (!holdBack) {
            bytes.append(data);
            return;
        }
        held.append(data);
        ++heldStatements;
    }
    void endJob() override {
        if (failJobEnds > 0) {
            --failJobEnds;
            throw console::BasicError(failWith, "ending the printer job");
        }
        bytes += held;
        held.clear();
        heldStatements = 0;
    }
    console::Backlog heldBack() const override { return {held.size(), heldStatements}; }
    std::string bytes;
    std::string held;
    int heldStatements = 0;
    bool holdBack = false;
    int failJobEnds = 0;
    int writes = 0;
    int failAtWrite = -1;
    int failWith = console::error::deviceTimeout;
};

// Keys typed by a person who waits for the screen: one key per timer tick at most, and none
// while a tune is playing, so that the keyboard flush after a tune or a report finds nothing.
class ScriptedKeys : public console::KeySource {
  public:
    void pump(console::Keyboard& keyboard) override {
        if (script.empty()) {
            keyboard.setClosed(true);
            return;
        }
        if (speaker && speaker->busy()) return;
        const double now = clock->now();
        if (now < nextRelease) return;
        if (onRelease) onRelease();
        keyboard.push(script.front());
        script.erase(script.begin());
        nextRelease = now + console::tickSeconds;
    }
    std::vector<std::string> script;
    std::function<void()> onRelease;  // runs before each key is typed
    console::Clock* clock = nullptr;
    console::Speaker* speaker = nullptr;
    double nextRelease = 0;
};

// The whole program on a console with scripted keys, a recording speaker and a printer in
// memory. When the keys run out the program ends (its message goes to stderr).
struct FlowProgram {
    FlowProgram() {
        console::ConsoleParts parts;
        auto clockPart = std::make_unique<fixtures::VirtualClock>();
        clock = clockPart.get();
        parts.clock = std::move(clockPart);
        auto keysPart = std::make_unique<ScriptedKeys>();
        keys = keysPart.get();
        parts.keys = std::move(keysPart);
        parts.renderer = std::make_unique<fixtures::NullRenderer>();
        auto printerPart = std::make_unique<TestPrinter>();
        printer = printerPart.get();
        parts.printer = std::move(printerPart);
        parts.audio = std::make_unique<RecordingAudio>(tones);
        console = std::make_unique<console::Console>("WHYSMOKE.EXE", std::move(parts));
        keys->clock = clock;
        keys->speaker = &console->speaker();
    }

    // Each character is one key.
    FlowProgram& type(const std::string& text) {
        for (char c : text)
            keys->script.emplace_back(1, c);
        return *this;
    }
    FlowProgram& press(char scanCode) {
        keys->script.push_back(console::key::extended(scanCode));
        return *this;
    }

    // Runs from start-up until the program ends; returns its exit status.
    int runProgram() {
        try {
            smoketest::runWhySmoke(*console);
        } catch (const console::ProgramEnd& end) {
            return end.status;
        }
        return -1;
    }

    // A stage after start-up, on a fresh test run; true when it returned.
    template <class Stage>
    bool runStage(smoketest::WhySmoke& program, Stage&& stage) {
        try {
            stage(program);
            return true;
        } catch (const console::ProgramEnd& end) {
            status = end.status;
            return false;
        }
    }

    console::Screen& screen() { return console->screen(); }

    std::vector<std::pair<int, int>> tones;
    fixtures::VirtualClock* clock = nullptr;
    ScriptedKeys* keys = nullptr;
    TestPrinter* printer = nullptr;
    std::unique_ptr<console::Console> console;
    int status = -1;
};

}  // namespace testing_smoke
