#pragma once
// Shared pieces of the self-test's tests: a program on a test console in a directory of its own,
// keys typed by name, a speaker that records its tones, and expected screens built from texts
// placed at rows and columns.
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "smoketest/flow.h"
#include "smoketest/state.h"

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

// The program after start-up on a test console whose keyboard ends when the pushed keys run out,
// with a recording speaker on the console's clock.
struct TestProgram {
    TestProgram()
        : console(console::Console::forTest("WHYSMOKE.EXE")),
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
    std::unique_ptr<console::Console> console;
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
