// Replacing the operator's files (HDATA, PRINTSTY): mode and owner kept, links written through,
// planted names never followed, a writer killed half-way harmless, odd files never waited on.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/basic_error.h"
#include "console/files.h"
#include "tests/support/fixture_tables.h"

namespace {

namespace fs = std::filesystem;
using fixtures::directoryEntries;
using fixtures::readFile;
using fixtures::writeFile;

// Runs each test inside a fresh temporary directory made the current one, so the tests can use
// bare names such as HDATA and list "." to see exactly what a write left behind. The tests prepare
// a file, link or odd node, call the console's file functions, then check contents, mode and
// directory entries. The helpers read file status without following links, so a link is seen as
// itself.
class OperatorFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fixtures::makeTempDirectory("operator-file");
        // Saved before the move, since TearDown has to go back there.
        previous_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        // The directory is left before it is removed; otherwise the process would stand in a
        // deleted directory and the next SetUp could not read its current path.
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }
    static mode_t modeOf(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(0, ::lstat(path.c_str(), &st)) << path;
        // The mask drops the file type bits and keeps the permissions with the set-id and sticky
        // bits, so the result compares directly with values such as 0600.
        return st.st_mode & 07777;
    }
    static struct stat statOf(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(0, ::lstat(path.c_str(), &st)) << path;
        return st;
    }
    std::string dir_;
    fs::path previous_;
};

// The error a call ends with, or nothing.
std::optional<console::BasicError> errorOf(const std::function<void()>& f) {
    // Only a BasicError becomes a result; any other exception passes through and fails the calling
    // test.
    try {
        f();
    } catch (const console::BasicError& e) {
        return e;
    }
    return std::nullopt;
}

TEST_F(OperatorFile, AReplacedFileKeepsItsModeAndANewOneTakesTheUmask) {
    struct Case {
        mode_t oldMode;  // 0: no old file
        mode_t umask;
        mode_t expected;
    };
    // With an old file its mode wins over the umask: 0640 under 077 stays 0640. Without one the
    // result is 0666 less the umask: 027 gives 0640.
    const Case cases[] = {
        {0600, 022, 0600}, {0640, 077, 0640}, {0644, 077, 0644}, {0444, 022, 0444},
        {0, 022, 0644},    {0, 077, 0600},    {0, 027, 0640},
    };
    for (const auto& c : cases) {
        fs::remove("PRINTSTY");
        if (c.oldMode) {
            writeFile("PRINTSTY", "old");
            ASSERT_EQ(0, ::chmod("PRINTSTY", c.oldMode));
        }
        // The umask belongs to the whole process, so it is put back on both paths, before the skip
        // and after the write, or it would affect later cases and tests.
        const mode_t previousUmask = ::umask(c.umask);
        // A read-only file may still be replaced by root, who the tests may run as.
        if (c.oldMode == 0444 && ::geteuid() != 0) {
            ::umask(previousUmask);
            continue;
        }
        console::writeFileAtomically("PRINTSTY", "new");
        ::umask(previousUmask);
        EXPECT_EQ("new", readFile("PRINTSTY"));
        EXPECT_EQ(c.expected, modeOf("PRINTSTY")) << std::oct << c.oldMode << " " << c.umask;
    }
    // The one entry left shows that none of the writes left a temporary behind.
    EXPECT_EQ(std::vector<std::string>{"PRINTSTY"}, directoryEntries("."));
}

TEST_F(OperatorFile, AReplacedFileKeepsItsOwnerAndGroup) {
    ASSERT_EQ(0u, ::geteuid()) << "only root can give a file to another user: run as root";
    writeFile("HDATA", "old");
    // These ids differ from root's, so a replacement that merely belonged to the process that made
    // it would fail the checks below.
    ASSERT_EQ(0, ::chown("HDATA", 65534, 65534));
    ASSERT_EQ(0, ::chmod("HDATA", 0600));
    console::writeFileAtomically("HDATA", "new");
    const struct stat st = statOf("HDATA");
    EXPECT_EQ(65534u, st.st_uid);
    EXPECT_EQ(65534u, st.st_gid);
    EXPECT_EQ(0600u, st.st_mode & 07777);
    EXPECT_EQ("new", readFile("HDATA"));
}

TEST_F(OperatorFile, ALinkIsWrittenThroughToItsFileAndStaysALink) {
    fs::create_directories("store/deep");
    struct Case {
        std::string link;    // what HDATA points to
        std::string target;  // the file that gets the contents, from the test directory
    };
    const Case cases[] = {
        {"store/REAL", "store/REAL"},
        {dir_ + "/store/ABS", "store/ABS"},
        {"store/HOP", "store/deep/END"},   // a chain: store/HOP -> deep/END (relative to store/)
        {"store/NOTYET", "store/NOTYET"},  // a link to a file not made yet: it is made
    };
    fs::create_symlink("deep/END", "store/HOP");
    for (const auto& c : cases) {
        // This removes the link of the previous case, not the file it points to.
        fs::remove("HDATA");
        fs::create_symlink(c.link, "HDATA");
        // For NOTYET the target is left out, so the link dangles when the write begins; its mode
        // is not checked below because no old mode exists to keep.
        if (c.link != "store/NOTYET") {
            writeFile(c.target, "old");
            ASSERT_EQ(0, ::chmod(c.target.c_str(), 0600));
        }
        console::writeFileAtomically("HDATA", "new " + c.target);
        EXPECT_TRUE(fs::is_symlink("HDATA")) << c.target;
        EXPECT_EQ(c.link, fs::read_symlink("HDATA").string());
        EXPECT_EQ("new " + c.target, readFile(c.target));
        if (c.link != "store/NOTYET") {
            EXPECT_EQ(0600u, modeOf(c.target)) << c.target;
        }
    }
    // No temporary stays behind in either directory.
    EXPECT_EQ((std::vector<std::string>{"HDATA", "store"}), directoryEntries("."));
    EXPECT_EQ((std::vector<std::string>{"ABS", "HOP", "NOTYET", "REAL", "deep"}),
              directoryEntries("store"));
    EXPECT_EQ(std::vector<std::string>{"END"}, directoryEntries("store/deep"));
}

TEST_F(OperatorFile, PlantedNamesAreNeverFollowed) {
    writeFile("VICTIM", "precious");
    writeFile("PRINTSTY", "old");
    // The name earlier versions wrote to, and a name in the temporaries' own pattern.
    const std::vector<std::string> planted = {"PRINTSTY.NEW", ".PRINTSTY.AAAAAAAA.tmp",
                                              ".PRINTSTY.zzzzzzzz.tmp"};
    // Every planted name leads to VICTIM, so a write through any of them would change its
    // contents.
    for (const auto& name : planted)
        fs::create_symlink(dir_ + "/VICTIM", name);
    for (int i = 0; i < 3; ++i)
        console::writeFileAtomically("PRINTSTY", "new " + std::to_string(i));
    EXPECT_EQ("new 2", readFile("PRINTSTY"));
    EXPECT_EQ("precious", readFile("VICTIM"));
    for (const auto& name : planted)
        EXPECT_TRUE(fs::is_symlink(name)) << name;
    // The five are PRINTSTY, VICTIM and the three planted links; a leftover temporary would make
    // six.
    EXPECT_EQ(5u, directoryEntries(".").size());
}

TEST_F(OperatorFile, AWriterKilledBeforeItsRenameLeavesTheOldFileAndATemporaryTheNextWriteRemoves) {
    writeFile("HDATA", "old");
    int ready[2];
    ASSERT_EQ(0, ::pipe(ready));
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    // The hook is set after the fork, in the child's memory only, so the parent's own writes below
    // do not stop in it.
    if (writer == 0) {
        // The child stops with its temporary written and flushed, as a kill would find it.
        console::testHookBeforeRename = [&](const std::string&) {
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1) ::_exit(3);
            for (;;)
                ::pause();
        };
        console::writeFileAtomically("HDATA", "from the killed writer");
        ::_exit(4);
    }
    ::close(ready[1]);
    char byte = 0;
    // Blocks until the child reaches the hook. With the parent's write end closed, a child that
    // exits early gives a read of 0 and a failed assertion instead of an endless wait.
    ASSERT_EQ(1, ::read(ready[0], &byte, 1));
    ::close(ready[0]);
    std::vector<std::string> during = directoryEntries(".");
    ASSERT_EQ(2u, during.size());
    // This relies on the entries being in byte order: "." sorts before "H", so the temporary
    // precedes HDATA.
    const std::string temporary = during[0];
    EXPECT_EQ(0u, temporary.find(".HDATA.")) << temporary;
    EXPECT_EQ("from the killed writer", readFile(temporary));

    // While the writer lives its temporary is its own: another write leaves it alone.
    console::writeFileAtomically("HDATA", "while it lives");
    EXPECT_TRUE(fs::exists(temporary));
    EXPECT_EQ("while it lives", readFile("HDATA"));

    // SIGKILL cannot be caught, so the child gets no chance to remove its temporary.
    ASSERT_EQ(0, ::kill(writer, SIGKILL));
    int status = 0;
    // Waiting reaps the child, so the writer is fully gone, not a zombie, before the next write
    // looks at its temporary.
    ASSERT_EQ(writer, ::waitpid(writer, &status, 0));
    // Tells the kill apart from the child's own exits with 3 or 4.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ("while it lives", readFile("HDATA"));

    console::writeFileAtomically("HDATA", "after the kill");
    EXPECT_EQ("after the kill", readFile("HDATA"));
    EXPECT_EQ(std::vector<std::string>{"HDATA"}, directoryEntries("."));
}

TEST_F(OperatorFile, FilesThatAreNotRegularAreRefusedAtOnce) {
    ASSERT_EQ(0, ::mkfifo("FIFO", 0644));
    fs::create_directory("DIR");
    fs::create_symlink("/dev/zero", "ZERO");  // would read for ever
    fs::create_symlink("FIFO", "TOFIFO");
    for (const std::string name : {"FIFO", "DIR", "ZERO", "TOFIFO"}) {
        // Each name goes through both readers and the writer, twelve combinations in all. The
        // lambdas hold the name by reference and run within the same pass of the loop.
        for (const auto& [what, operation] :
             std::vector<std::pair<std::string, std::function<void()>>>{
                 {"sequential", [&] { console::SequentialFile f(name); }},
                 {"whole", [&] { console::readWholeFile(name); }},
                 {"write", [&] { console::writeFileAtomically(name, "x"); }},
             }) {
            const auto error = errorOf(operation);
            ASSERT_TRUE(error) << name << " " << what;
            EXPECT_EQ(console::error::fileNotFound, error->number()) << name << " " << what;
            // The message carries the name as it was passed in, so the link gives "TOFIFO: not a
            // regular file" rather than the name of its target.
            EXPECT_NE(std::string::npos, error->where().find(name + ": not a regular file"))
                << error->where();
        }
    }
    // A refused write must also leave the node in place, not rename a regular file over it.
    EXPECT_TRUE(fs::is_fifo("FIFO"));
    EXPECT_TRUE(fs::is_directory("DIR"));
}

}  // namespace
