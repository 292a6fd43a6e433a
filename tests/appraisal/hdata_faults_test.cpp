// Faults of the answer file met by the run driver: every one goes through the error handler,
// also the look for the end of the file, and an HDATA that is not a file is never waited on.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "console/cp437.h"
#include "tests/appraisal/run_helpers.h"
#include "tests/support/test_console.h"

namespace {

namespace fs = std::filesystem;
using fixtures::AnswerLine;
using fixtures::Diskette;

AnswerLine validPerson(const std::string& id) {
    AnswerLine r;
    r.idText = id;
    r.answer[1] = 40;
    r.answer[2] = 5;
    r.answer[3] = 8;
    r.answer[4] = 150;
    r.answer[5] = 3;
    return r;
}

// Runs VITA1 with no key to come but `lateKey`, typed five seconds into the run (after the
// title); `watch` sees every screen row as it is completed, so that a fault can be injected at
// a known point of the run.
fixtures::RunOutcome runWatching(const std::function<void(const std::string& row)>& watch,
                                 const std::string& lateKey = "") {
    fixtures::RunOutcome outcome;
    outcome.console = fixtures::testConsole("VITA1.EXE");
    fixtures::TestConsole* c = outcome.console.get();
    c->screen().setRowSink([c, watch](const std::string& row) {
        c->transcript().push_back(console::cp437ToUtf8(row));
        watch(row);
    });
    if (!lateKey.empty()) c->scheduleKey(lateKey, 5.0);
    c->keyboard().setClosed(true);
    try {
        appraisal::runVita1(*c);
    } catch (const console::ProgramEnd& end) {
        outcome.status = end.status;
    }
    c->shutdown();
    return outcome;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The descriptor this process reads a file through.
int descriptorOf(const std::string& path) {
    const std::string wanted = fs::canonical(path).string();
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        if (fs::read_symlink(entry.path(), ignored).string() == wanted) {
            return std::stoi(entry.path().filename().string());
        }
    }
    return -1;
}

TEST(HdataFaults, AReadFailingWhereTheEndIsLookedForGoesThroughTheHandler) {
    Diskette disk;
    fixtures::neutralTables().write(".");
    fixtures::writePrintStyle(".", 0, 0, 0, 1);
    // The first record fills the first piece of the file exactly, so the look for the end
    // before the second one is what reads the next piece.
    std::string first = fixtures::hdataLine(validPerson("A"));
    const std::size_t pieceBytes = 65536;
    first.insert(first.find(",\"\",") + 2, pieceBytes - first.size(), 'P');
    ASSERT_EQ(pieceBytes, first.size());
    fixtures::writeFile("HDATA", first + fixtures::hdataLine(validPerson("B")) + "\x1a");
    // Once the first record is read, its descriptor reads a directory instead (EISDIR).
    auto run = runWatching([](const std::string& row) {
        if (row != "BEGIN APPRAISAL FOR: A") return;
        const int hdata = descriptorOf("HDATA");
        const int directory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(hdata, 0);
        ASSERT_EQ(hdata, ::dup2(directory, hdata));
        ::close(directory);
    });
    // An unknown error: retried silently at the tick; with no key to come the run ends on the
    // second failure with the error and the record it was looking for.
    EXPECT_EQ(2, run.status);
    ASSERT_EQ(1u, run.console->messages().size());
    EXPECT_EQ(
        "VITA1.EXE: error 57 (device I/O error) reading HDATA (HDATA record 2); it keeps failing "
        "and no key can come to end the retries",
        run.console->messages()[0]);
    EXPECT_FALSE(hasLine(run.console->transcript(), "        NUMBER INPUT          1"));
    EXPECT_EQ("", run.console->startedProgram());
}

TEST(HdataFaults, AnHdataThatIsNotAFileGetsTheFileNotFoundPromptUntilItIsOne) {
    struct Case {
        std::string what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a FIFO", [] { ASSERT_EQ(0, ::mkfifo("HDATA", 0644)); }},
        {"a directory", [] { fs::create_directory("HDATA"); }},
        {"a device", [] { fs::create_symlink("/dev/zero", "HDATA"); }},
    };
    for (const auto& c : cases) {
        for (bool fixed : {false, true}) {
            Diskette disk;
            fixtures::neutralTables().write(".");
            fixtures::writePrintStyle(".", 0, 0, 0, 1);
            c.make();
            // The operator sees the prompt, puts the right file in place and presses a key.
            auto run = runWatching(
                [&](const std::string& row) {
                    if (!fixed || row.find("FILE NOT FOUND ON DISKETT") != 0) return;
                    fs::remove_all("HDATA");
                    fixtures::writeHdata(".", {validPerson("A")});
                },
                fixed ? "x" : "");
            if (fixed) {
                EXPECT_EQ(0, run.status) << c.what;
                EXPECT_TRUE(hasLine(run.console->transcript(), "        NUMBER APPRAISED      1"))
                    << c.what;
                EXPECT_EQ("VITAIN1.EXE", run.console->startedProgram()) << c.what;
                continue;
            }
            EXPECT_EQ(2, run.status) << c.what;
            ASSERT_EQ(1u, run.console->messages().size()) << c.what;
            EXPECT_EQ(
                "VITA1.EXE: waiting for a key after error 53 (file not found) opening HDATA: not "
                "a regular file, but no key can come: the input is closed",
                run.console->messages()[0])
                << c.what;
            EXPECT_EQ(0u, run.console->screen().rowBytes(2).find("FILE NOT FOUND ON DISKETT"))
                << c.what;
        }
    }
}

}  // namespace
