// Appending a record to HDATA: the old bytes kept, the end-of-file byte moved after the new
// record, and a write-protected or full disk answered with the suite's prompt and a retry.
#include "dataentry/hdata_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/files.h"
#include "dataentry/disk_prompt.h"
#include "dataentry/screen_text.h"
#include "tests/dataentry/helpers.h"
#include "tests/support/test_console.h"

namespace dataentry {
namespace {

namespace fs = std::filesystem;
using fixtures::readFile;
using fixtures::writeFile;

// The record brings its own CR LF, as the append expects. What the append adds behind it is the
// end-of-file byte.
const std::string record = "\"NEW\",\"ONE\",\"\",\"N-1\",1,1" + std::string(88, ',') + "\r\n";
// Has no line end, so that each case can add the ending it is about.
const std::string oldRecord = "\"OLD\",\"ONE\",\"03-12-1984\",\"O-1\",2,1,1,2";

// appendedHdata works on strings alone, so the layout is checked here without a disk. The old text
// is split at its first 0x1a, the record goes in at the split, and the bytes from there on follow
// it. A 0x1a is added when the old text had none. An empty file gets no line end in front of the
// record, and old LF ends are not turned into CR LF.
TEST(AppendedHdata, KeepsTheOldBytesAndMovesTheEndOfFileByteAfterTheNewRecord) {
    struct Case {
        std::string old;
        std::string expected;
    };
    const Case cases[] = {
        {"", record + "\x1a"},
        {"\x1a", record + "\x1a"},
        {oldRecord + "\r\n\x1a", oldRecord + "\r\n" + record + "\x1a"},
        {oldRecord + "\r\n", oldRecord + "\r\n" + record + "\x1a"},
        {oldRecord + "\n\x1a", oldRecord + "\n" + record + "\x1a"},
        {oldRecord + "\n", oldRecord + "\n" + record + "\x1a"},
        // A last line without its line end gets one, so that the items do not run together.
        {oldRecord, oldRecord + "\r\n" + record + "\x1a"},
        {oldRecord + "\x1a", oldRecord + "\r\n" + record + "\x1a"},
        // Bytes after the end-of-file byte (an editor's padding) stay behind it.
        {oldRecord + "\r\n\x1a\x1a\x1a", oldRecord + "\r\n" + record + "\x1a\x1a\x1a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, appendedHdata(c.old, record)) << c.old;
}

// Each test gets its own directory and console. A failed write calls the console's error handler:
// when the handler returns, the append tries again, and when it throws, the append is given up.
class AppendToHdata : public ::testing::Test {
  protected:
    AppendToHdata() : console_(fixtures::testConsole("VITAIN1.EXE")) {
        // Keys pushed later are still delivered. Closing the keyboard means that a prompt with no
        // key left ends the program instead of waiting forever.
        console_->keyboard().setClosed(true);
        // Open to everyone, so that the tests that run as an ordinary user can work in it.
        fs::permissions(".", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        console_->setErrorHandler(diskPromptHandler(*console_));
        // The person being entered, which the prompt must leave in view.
        putAt(console_->screen(), 3, 1, "Name  JOHN                 SMITH", 7, 0);
    }

    // The prompt as it shows on rows 22 to 25 the moment a failure enters the handler.
    void recordPrompts(std::function<void()> fix) {
        // Wraps the real prompt to look at what surrounds it. The handler and fix are captured by
        // value because the lambda stays in the console after this function has returned.
        auto prompt = diskPromptHandler(*console_);
        console_->setErrorHandler([this, prompt, fix](const console::BasicError& e, int attempt) {
            try {
                prompt(e, attempt);
            } catch (...) {
                // ESC and a closed keyboard leave the prompt by an exception. The screen is kept
                // first, then the exception goes on unchanged, since the append has to see it to
                // stop.
                prompts_.push_back(console_->screen().toString());
                throw;
            }
            prompts_.push_back(console_->screen().toString());
            // The disk is looked at before fix runs, so the values show what the failed attempt
            // left behind. The text (none) sets a missing HDATA apart from an empty one.
            hdataDuringFailure_ = fs::exists("HDATA") ? readFile("HDATA") : "(none)";
            // Any name beside HDATA means that a half-written new file was not removed before the
            // handler was called.
            newFileDuringFailure_ =
                fixtures::directoryEntries(".") != std::vector<std::string>{"HDATA"};
            // A test that repairs nothing passes nullptr, and calling an empty std::function would
            // throw.
            if (fix) fix();
        });
    }

    // Picks row 3, the person, and rows 22 to 25, the prompt, out of the screen text. Row 25 has
    // no newline after it, so end is npos there and substr takes the rest; the wrapped start is
    // not used again.
    std::string bottomRows(const std::string& screen) {
        std::string rows;
        std::size_t start = 0;
        for (int row = 1; row <= 25; ++row) {
            const std::size_t end = screen.find('\n', start);
            if (row == 3 || row >= 22) rows += screen.substr(start, end - start) + "\n";
            start = end + 1;
        }
        return rows;
    }

    // Declared ahead of the console so that the directory is made first and removed last. The
    // constructor body already changes the permissions of the current directory.
    dataentry_test::TempDirectory dir_;
    std::unique_ptr<fixtures::TestConsole> console_;
    std::vector<std::string> prompts_;
    std::string hdataDuringFailure_;
    bool newFileDuringFailure_ = false;
};

// The second append must drop the first end-of-file byte, and no helper file may remain next to
// HDATA.
TEST_F(AppendToHdata, CreatesHdataAndAddsEachRecordAfterTheOnesBefore) {
    appendRecordToHdata(*console_, record);
    EXPECT_EQ(record + "\x1a", readFile("HDATA"));
    appendRecordToHdata(*console_, record);
    EXPECT_EQ(record + record + "\x1a", readFile("HDATA"));
    EXPECT_EQ(std::vector<std::string>{"HDATA"}, fixtures::directoryEntries("."));
}

// The record reaches the disk through a new file, which by itself would get the writer's owner and
// default permissions. Mode and owner therefore have to be carried over from the old HDATA.
// Changing the owner needs root, so that part is checked only when the tests run as root.
TEST_F(AppendToHdata, APrivateHdataStaysPrivateWithItsOwnerAndALinkedOneIsWrittenThrough) {
    const std::string before = oldRecord + "\r\n\x1a";
    writeFile("HDATA", before);
    ASSERT_EQ(0, ::chmod("HDATA", 0600));
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(0, ::chown("HDATA", 65534, 65534));
    }
    appendRecordToHdata(*console_, record);
    struct stat st {};
    ASSERT_EQ(0, ::stat("HDATA", &st));
    // The mask removes the file type bits, leaving the permissions to compare.
    EXPECT_EQ(0600u, st.st_mode & 07777);
    if (asRoot) {
        EXPECT_EQ(65534u, st.st_uid);
        EXPECT_EQ(65534u, st.st_gid);
    }
    EXPECT_EQ(oldRecord + "\r\n" + record + "\x1a", readFile("HDATA"));

    // HDATA kept elsewhere and linked into the diskette.
    fs::create_directory("shared");
    // The file is moved away first so that its name is free for the link. The append must then
    // work beside the link's target: a new file put in place of HDATA itself would turn the link
    // into a plain file and leave shared/HDATA without the record.
    fs::rename("HDATA", "shared/HDATA");
    fs::create_symlink("shared/HDATA", "HDATA");
    appendRecordToHdata(*console_, record);
    EXPECT_TRUE(fs::is_symlink("HDATA"));
    EXPECT_EQ(oldRecord + "\r\n" + record + record + "\x1a", readFile("shared/HDATA"));
    ASSERT_EQ(0, ::stat("shared/HDATA", &st));
    EXPECT_EQ(0600u, st.st_mode & 07777);
    EXPECT_EQ(std::vector<std::string>{"HDATA"}, fixtures::directoryEntries("shared"));
}

// The hand-written person has 52 items over four lines: 4 texts, 46 numbers (6 given, 40 blank)
// and 2 texts.
TEST_F(AppendToHdata, KeepsAHandWrittenFileWithLfLineEndsByteForByte) {
    // Items spread over lines, LF line ends, no end-of-file byte.
    const std::string handWritten = "\"ANN\",\"LEE\",\"\",\"H-1\",\n2,1,\n" +
                                    std::string("30,5,4,130") + std::string(40, ',') +
                                    "\n,\"\",\"\"\n";
    writeFile("HDATA", handWritten);
    appendRecordToHdata(*console_, record);
    const std::string after = readFile("HDATA");
    EXPECT_EQ(handWritten + record + "\x1a", after);

    console::SequentialFile hdata("HDATA");
    EXPECT_EQ("ANN", hdata.readText());
    // ANN was item 1, so the loop reads items 2 to 52: texts up to 4 and from 51, numbers between.
    // The next read must give NEW, which proves that the appended record starts at an item
    // boundary. The casts to void give both branches one type.
    for (int i = 2; i <= 52; ++i)
        i <= 4 || i >= 51 ? void(hdata.readText()) : void(hdata.readNumber());
    EXPECT_EQ("NEW", hdata.readText());
}

// HDATA itself can be written here; the directory cannot. The append needs a new file in it, so
// this must count as write-protected too.
TEST_F(AppendToHdata, AWriteProtectedDirectoryGetsThePromptAndTheRetryWritesTheRecord) {
    const std::string before = oldRecord + "\r\n\x1a";
    writeFile("HDATA", before);
    // As an ordinary user (root ignores the protection) who owns the directory and may lift it.
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(0, ::chown(".", 65534, 65534));
        ASSERT_EQ(0, ::chown("HDATA", 65534, 65534));
    }
    fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    // The protection is lifted after the key has been taken and before the handler returns, as if
    // the tab had been removed. The retry then succeeds, hence exactly one prompt.
    recordPrompts([] { fs::permissions(".", fs::perms::owner_all); });
    console_->keyboard().push("x");
    fixtures::asOrdinaryUser([&] { appendRecordToHdata(*console_, record); });

    ASSERT_EQ(1u, prompts_.size());
    EXPECT_EQ(
        "Name  JOHN                 SMITH\n"
        "DISK IS WRITE PROTECTED REMOVE WRITE PROTECT TAB AND HIT ANY KEY TO CONTINUE\n"
        "\n"
        "\n"
        "Any key: try again      ESC: stop trying (the answers stay on the screen)\n",
        bottomRows(prompts_[0]));
    // Read after the append is done: the prompt is still on the screen, bright white (15) on red
    // (4).
    const auto& prompt = console_->screen().cell(22, 1);
    EXPECT_EQ(15, console::Attribute::foreground(prompt.attr));
    EXPECT_EQ(4, console::Attribute::background(prompt.attr));
    EXPECT_EQ(before, hdataDuringFailure_);
    EXPECT_FALSE(newFileDuringFailure_);
    EXPECT_EQ(oldRecord + "\r\n" + record + "\x1a", readFile("HDATA"));
}

// A read-only HDATA must be refused even when the directory would let its owner replace the file.
// The x brings a second attempt and a second prompt, and ESC there throws OperationAbandoned.
TEST_F(AppendToHdata, EscapeAtThePromptGivesUpAndLeavesHdataAsItWas) {
    const std::string before = oldRecord + "\r\n\x1a";
    writeFile("HDATA", before);
    fs::permissions("HDATA",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    recordPrompts(nullptr);
    console_->keyboard().push("x");  // tried again: still read-only
    console_->keyboard().push(dataentry_test::escape);
    fixtures::asOrdinaryUser(
        [&] { EXPECT_THROW(appendRecordToHdata(*console_, record), OperationAbandoned); });
    EXPECT_EQ(2u, prompts_.size());
    EXPECT_EQ(before, readFile("HDATA"));
    EXPECT_EQ(std::vector<std::string>{"HDATA"}, fixtures::directoryEntries("."));
}

// A limit on file size plays the full disk. The new contents need 114 bytes more than the old, the
// length of the record, and the limit allows 10, so the write breaks off in the middle.
TEST_F(AppendToHdata, AFullDiskGetsThePromptAndTheOldFileStaysWholeUntilTheRetry) {
    const std::string before = oldRecord + "\r\n\x1a";
    writeFile("HDATA", before);
    // Files may not grow past the old size: the write of the new file fails part-way.
    rlimit old{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &old));
    // Without this, going past the limit would kill the test process with SIGXFSZ; ignored, the
    // write returns an error. It has to be set before the limit.
    auto previousSignal = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the handler may raise the soft one
    // again without special rights.
    small.rlim_cur = before.size() + 10;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
    recordPrompts([&] { ::setrlimit(RLIMIT_FSIZE, &old); });
    console_->keyboard().push(" ");
    appendRecordToHdata(*console_, record);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previousSignal);

    ASSERT_EQ(1u, prompts_.size());
    EXPECT_EQ(
        "Name  JOHN                 SMITH\n"
        "DISK IF FULL AND PROGRAM IS UNABLE TO CONTINUE CHECK DISKETTES AND HIT ANY KEY\n"
        "TO CONTINUE\n"
        "\n"
        "Any key: try again      ESC: stop trying (the answers stay on the screen)\n",
        bottomRows(prompts_[0]));
    // The failed attempt wrote to the new file, so HDATA still has its old bytes, and the partial
    // file is already gone when the prompt appears.
    EXPECT_EQ(before, hdataDuringFailure_);
    EXPECT_FALSE(newFileDuringFailure_);
    EXPECT_EQ(oldRecord + "\r\n" + record + "\x1a", readFile("HDATA"));
}

// No key is pushed, so the closed keyboard ends the program with status 2. The reason goes to the
// console's messages, naming the error and the file, because nobody can answer the prompt on the
// screen.
TEST_F(AppendToHdata, WithNoKeyToComeThePromptEndsTheProgramWithAMessage) {
    writeFile("HDATA", "");
    fs::permissions("HDATA",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fixtures::asOrdinaryUser([&] {
        try {
            appendRecordToHdata(*console_, record);
            ADD_FAILURE() << "the append went through";
        } catch (const console::ProgramEnd& end) {
            EXPECT_EQ(2, end.status);
        }
    });
    ASSERT_EQ(1u, console_->messages().size());
    EXPECT_EQ(
        "VITAIN1.EXE: waiting for a key after error 70 (disk write-protected) writing HDATA, but "
        "no key can come: the input is closed",
        console_->messages()[0]);
}

}  // namespace
}  // namespace dataentry
