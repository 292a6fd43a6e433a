// Keys answered at once, in a real terminal under tmux: the time from a key sent to the screen
// read back showing it, at PRSETUP's number line, in a WHYSMOKE questionnaire field and in a
// VITAIN1 form field, and the processor time each of the four programs takes while it waits
// for a key with nothing typed.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/terminal_session.h"

namespace {

namespace fs = std::filesystem;

// Where a key shows: columns `first` to `last` of a row (1-based).
struct Cells {
    int row, first, last;
};

// Those cells of a captured screen (as far as the row reaches), or an empty text.
std::string cellsOf(const std::string& screen, const Cells& cells) {
    std::istringstream in(screen);
    std::string line;
    for (int r = 1; r <= cells.row && std::getline(in, line); ++r) {
        if (r < cells.row) continue;
        if (line.size() < std::size_t(cells.first)) return {};
        return line.substr(std::size_t(cells.first - 1), std::size_t(cells.last - cells.first + 1));
    }
    return {};
}

struct Latency {
    double medianMs = 0, slowestMs = 0;
};

// Sends each key in turn and reads the screen back until the cells change; every key must
// change them. The time counts from before the key is sent to the screen read back that shows
// it; keys and looks at the screen go through one control-mode client of tmux.
Latency keyToScreen(fixtures::TerminalSession& terminal, const Cells& cells,
                    const std::vector<std::string>& keys) {
    using Clock = std::chrono::steady_clock;
    fixtures::TmuxControl& tmux = terminal.control();
    const auto screen = [&] { return tmux.run("capture-pane -p -t run"); };
    std::vector<double> ms;
    for (const std::string& key : keys) {
        const std::string before = cellsOf(screen(), cells);
        const auto sent = Clock::now();
        tmux.run("send-keys -t run " + key);
        const auto giveUp = sent + std::chrono::seconds(2);
        while (cellsOf(screen(), cells) == before && Clock::now() < giveUp) {
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

// Processor time (user and system) of a process over `seconds`, as a share of that time.
double idleCpuShare(const std::string& pid, double seconds) {
    const auto cpuTicks = [&] {
        std::ifstream in("/proc/" + pid + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), {});
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::vector<std::string> f;
        for (std::string x; fields >> x;)
            f.push_back(x);
        return f.size() > 12 ? std::stol(f[11]) + std::stol(f[12]) : -1L;
    };
    const long before = cpuTicks();
    const auto start = std::chrono::steady_clock::now();
    fixtures::eventually([] { return false; }, seconds);
    const long after = cpuTicks();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return double(after - before) / double(::sysconf(_SC_CLK_TCK)) / wall;
}

// The median stays under 20 ms, a tick of 55 ms being what a key waited for before; a wait
// that spun would take the whole processor.
constexpr double medianLimitMs = 20;
constexpr double idleCpuLimit = 0.05;

class KeyToScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fixtures::makeTempDirectory("keys");
        for (const char* program :
             {VITA1_PROGRAM, PRSETUP_PROGRAM, WHYSMOKE_PROGRAM, VITAIN1_PROGRAM})
            fs::copy_file(program, dir_ / fs::path(program).filename());
        fixtures::writeFile(dir_ / "whysmoke.sh",
                            "#!/bin/sh\nVIVORA_SOUND=off exec ./WHYSMOKE.EXE\n");
        fs::permissions(dir_ / "whysmoke.sh", fs::perms::owner_all);
    }

    // Types the keys, each of which must change the cells, then leaves the program waiting with
    // nothing typed: the median key shows within the limit and the wait takes no processor.
    void expectKeysShownAtOnce(fixtures::TerminalSession& terminal, const std::string& where,
                               const Cells& cells, const std::vector<std::string>& keys,
                               const std::string& cellsAfter) {
        const Latency latency = keyToScreen(terminal, cells, keys);
        EXPECT_EQ(cellsAfter, cellsOf(terminal.screen(), cells)) << terminal.screen();
        const double cpu = idleCpuShare(terminal.programPid(), 1);
        std::cout << where << ": key to screen median " << latency.medianMs << " ms, slowest "
                  << latency.slowestMs << " ms; idle processor " << 100 * cpu << " %\n";
        EXPECT_LT(latency.medianMs, medianLimitMs) << where;
        EXPECT_LT(cpu, idleCpuLimit) << where;
    }

    fs::path dir_;
};

TEST_F(KeyToScreen, AtPrsetupsNumberLine) {
    fixtures::TerminalSession terminal(dir_, "PRSETUP.EXE");
    ASSERT_TRUE(terminal.shows("ENTER Y=CONTINUE")) << terminal.screen();
    terminal.keys("y");
    ASSERT_TRUE(terminal.shows("PLEASE ENTER THE PRINTER CONTROL CODES 0,0,0"))
        << terminal.screen();
    std::vector<std::string> keys;
    for (int i = 0; i < 15; ++i) {
        keys.push_back(std::to_string(i % 10));
        keys.push_back("BSpace");
    }
    // The line being typed, after the prompt of 45 characters.
    expectKeysShownAtOnce(terminal, "PRSETUP number line", {15, 46, 50}, keys, "");
}

TEST_F(KeyToScreen, InAWhysmokeQuestionnaireField) {
    fixtures::TerminalSession terminal(dir_, "whysmoke.sh");
    ASSERT_TRUE(terminal.shows("PRESS ANY KEY TO CONTINUE")) << terminal.screen();
    terminal.keys("x");
    ASSERT_TRUE(terminal.shows("You will be asked to answer some simple questions"));
    terminal.keys("x");
    ASSERT_TRUE(terminal.shows("1. My first name is")) << terminal.screen();
    // A letter moves the field cursor on, the left arrow back: the name field (row 4, columns
    // 22 to 29) changes at every key, while the smoke rises in column 62 of the same row.
    std::vector<std::string> keys;
    for (char c = 'A'; c < 'A' + 15; ++c) {
        keys.push_back(std::string(1, c));
        keys.push_back("Left");
    }
    expectKeysShownAtOnce(terminal, "WHYSMOKE questionnaire field", {4, 22, 29}, keys, "O       ");
}

TEST_F(KeyToScreen, InAVitain1FormField) {
    ASSERT_EQ(0, fixtures::shell(fixtures::shellQuoted(MKTABLES_PROGRAM) + " " +
                                 fixtures::shellQuoted(DATA_DIRECTORY) + " " +
                                 fixtures::shellQuoted(dir_.string()) + " >/dev/null"));
    fixtures::TerminalSession terminal(dir_, "VITAIN1.EXE");
    ASSERT_TRUE(terminal.shows("PAGE 1 OF 9")) << terminal.screen();
    // The first name (row 4 from column 30) takes each letter and gives it back on BACKSPACE.
    std::vector<std::string> keys;
    for (char c = 'A'; c < 'A' + 15; ++c) {
        keys.push_back(std::string(1, c));
        keys.push_back("BSpace");
    }
    expectKeysShownAtOnce(terminal, "VITAIN1 form field", {4, 30, 40}, keys, std::string(11, ' '));
}

// VITA1 waits for a key only when the operator must act: here its tables are not on the
// diskette, and the wait retries at its tick.
TEST_F(KeyToScreen, Vita1WaitingForTheOperatorTakesNoProcessor) {
    fixtures::TerminalSession terminal(dir_, "VITA1.EXE");
    ASSERT_TRUE(terminal.shows("HIT ANY KEY TO CONTINUE")) << terminal.screen();
    const double cpu = idleCpuShare(terminal.programPid(), 1);
    std::cout << "VITA1 operator prompt: idle processor " << 100 * cpu << " %\n";
    EXPECT_LT(cpu, idleCpuLimit);
}

}  // namespace
