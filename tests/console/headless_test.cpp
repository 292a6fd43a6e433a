// The screen as text lines on stdout: every row in its order, converted to UTF-8, and all of
// it in the file by the time the program is ready for a key.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/backends.h"
#include "console/cp437.h"
#include "console/screen.h"
#include "tests/support/fixture_tables.h"

namespace {

using console::Screen;

// Points stdout at a file for the life of the object.
class StdoutToFile {
  public:
    explicit StdoutToFile(const std::string& path) {
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
    }
    ~StdoutToFile() {
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    StdoutToFile(const StdoutToFile&) = delete;
    StdoutToFile& operator=(const StdoutToFile&) = delete;

  private:
    int saved_ = -1;
};

// Lines printed whole, rows left by moving the cursor, rows of code-page-437 graphics and runs
// longer than any buffer on the way: at each forced present the file holds every row so far.
TEST(HeadlessLog, EveryRowIsInStdoutInItsOrderAtEachForcedPresent) {
    const std::string path = fixtures::makeTempDirectory("headless") + "/SCREEN.LOG";
    // What the file held and should hold at each present, compared once stdout is back (a
    // failure printed while it is redirected would land in the file).
    std::vector<std::string> expected, found;
    {
        StdoutToFile redirect(path);
        auto renderer = console::makeHeadlessRenderer();
        Screen screen;
        console::attachHeadlessTranscript(*renderer, screen);
        const auto line = [&](const std::string& text, const std::string& shown) {
            screen.printLine(text);
            expected.back() += shown + '\n';
        };
        expected.emplace_back();
        for (int round = 0; round < 3; ++round) {
            // 250,000 bytes of short and long lines, more than the log and stdout gather
            for (int i = 0; i < 6000; ++i) {
                const std::string text = "TRACE LINE " + std::to_string(i) + " " +
                                         std::string(std::size_t(i * 13 % 60), '=') + "  ";
                line(text, text.substr(0, text.find_last_not_of(' ') + 1));
                if (i % 1000 == 0) line("\xc9\xcd\xbb \x01", "\u2554\u2550\u2557 \u263a");
                if (i % 1500 == 0)
                    line(std::string(80, '\xdb'), [] {
                        std::string full;
                        for (int c = 0; c < 80; ++c)
                            full += "\u2588";
                        return full;
                    }());
            }
            screen.clear();
            screen.locate(10, 30);
            screen.print("AT COLUMN 30");
            screen.locate(11, 1);
            expected.back() += std::string(29, ' ') + "AT COLUMN 30\n";
            screen.printLine(std::string(81, 'w'));
            expected.back() += std::string(80, 'w') + "\nw\n";
            renderer->present(screen, true);
            found.push_back(fixtures::readFile(path));
            expected.push_back(expected.back());
        }
        line("LAST", "LAST");
        screen.print("UNFINISHED");
        screen.flushTranscript();
        expected.back() += "UNFINISHED\n";
    }
    found.push_back(fixtures::readFile(path));  // the renderer handed the rest over as it ended
    ASSERT_EQ(expected.size(), found.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].size(), found[i].size()) << i;
        EXPECT_TRUE(expected[i] == found[i]) << i;
    }
}

}  // namespace
