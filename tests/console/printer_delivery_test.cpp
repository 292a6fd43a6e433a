// Printer targets under faults: what a failing printer file or spooler command delivers, what it
// keeps for the retry, and that after the fault every statement has arrived exactly once.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "console/basic_error.h"
#include "console/printer.h"
#include "tests/support/fixture_tables.h"

namespace {

namespace fs = std::filesystem;
using console::BasicError;
using console::Printer;
using console::PrintLine;

// Statement n of a job: 16 bytes, "STATEMENT 0001\r\n".
std::string statement(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "STATEMENT %04d\r\n", n);
    return text;
}

std::string statements(int first, int last) {
    std::string all;
    for (int n = first; n <= last; ++n)
        all += statement(n);
    return all;
}

void send(Printer& printer, int n) {
    PrintLine line = printer.begin();
    line.text(statement(n).substr(0, 14)).endLine();
    printer.send(line);
}

// The error an operation throws, if any.
std::optional<BasicError> failureOf(const std::function<void()>& op) {
    try {
        op();
    } catch (const BasicError& e) {
        return e;
    }
    return std::nullopt;
}

class TempDir {
  public:
    TempDir() : path(fixtures::makeTempDirectory("printer-delivery")) {}
    ~TempDir() { fs::remove_all(path); }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// The soft file-size limit of this process for the life of the object.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        set(bytes);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
    void set(rlim_t bytes) {
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    void lift() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

  private:
    rlimit saved_{};
};

TEST(FileTarget, StatementsWaitForAPushAndLargePiecesGoOutByThemselves) {
    TempDir dir;
    const std::string path = dir / "LPT1.PRN";
    fixtures::writeFile(path, "OLD\r\n");
    Printer printer(console::makePrinterTarget(path));
    for (int n = 1; n <= 3; ++n)
        send(printer, n);
    EXPECT_EQ("OLD\r\n", fixtures::readFile(path));
    EXPECT_EQ(48u, printer.undelivered().bytes);
    EXPECT_EQ(3, printer.undelivered().statements);
    printer.push();
    EXPECT_EQ("OLD\r\n" + statements(1, 3), fixtures::readFile(path));
    EXPECT_EQ(0, printer.undelivered().statements);

    // 64 KB gathered are written without waiting for a push.
    for (int n = 4; n <= 4099; ++n)
        send(printer, n);
    EXPECT_EQ("OLD\r\n" + statements(1, 4099), fixtures::readFile(path));
    send(printer, 4100);
    printer.endJob();
    EXPECT_EQ("OLD\r\n" + statements(1, 4100), fixtures::readFile(path));
}

struct FileFault {
    const char* name;
    // Makes the fault; returns the printer file's path.
    std::function<std::string(TempDir&)> make;
    std::function<void(TempDir&)> clear;
    std::string reason;
    int statementsDelivered;           // of four, before the fault is cleared
    bool asOrdinaryUser = false;       // root would write a read-only file anyway
    std::optional<rlim_t> limitBytes;  // the file-size limit the fault sets
};

// Four statements meet each fault at one push; the file keeps only whole statements, the rest
// stays held back, and the push after the fault is cleared delivers each of them once.
TEST(FileTarget, FaultsAreNotReadyWithTheirReasonAndNothingIsLostOrDoubled) {
    const auto existing = [](TempDir& d) {
        fixtures::writeFile(d / "LPT1.PRN", "OLD\r\n");
        return d / "LPT1.PRN";
    };
    const FileFault faults[] = {
        {"missing directory", [](TempDir& d) { return d / "NEW/LPT1.PRN"; },
         [](TempDir& d) { fs::create_directory(d / "NEW"); }, "No such file or directory", 0, false,
         std::nullopt},
        {"read-only file",
         [](TempDir& d) {
             fixtures::writeFile(d / "LPT1.PRN", "OLD\r\n");
             fs::permissions(d.path, fs::perms::all);
             fs::permissions(d / "LPT1.PRN", fs::perms::owner_read | fs::perms::group_read |
                                                 fs::perms::others_read);
             return d / "LPT1.PRN";
         },
         [](TempDir& d) { fs::permissions(d / "LPT1.PRN", fs::perms::all); }, "Permission denied",
         0, true, std::nullopt},
        {"file-size limit at the first statement", existing, {}, "File too large", 0, false, 5},
        {"file-size limit at a middle statement", existing, {}, "File too large", 2, false, 5 + 40},
        {"file-size limit at the last statement", existing, {}, "File too large", 3, false, 5 + 63},
    };
    for (const FileFault& f : faults) {
        SCOPED_TRACE(f.name);
        TempDir dir;
        const std::string path = f.make(dir);
        const std::string before = fs::exists(path) ? fixtures::readFile(path) : "";
        std::optional<FileSizeLimit> limit;
        if (f.limitBytes) limit.emplace(*f.limitBytes);
        Printer printer(console::makePrinterTarget(path));
        for (int n = 1; n <= 4; ++n)
            send(printer, n);
        std::optional<BasicError> failure;
        const auto push = [&] { failure = failureOf([&] { printer.push(); }); };
        f.asOrdinaryUser ? fixtures::asOrdinaryUser(push) : push();
        ASSERT_TRUE(failure);
        EXPECT_EQ(27, failure->number());
        EXPECT_EQ("error 27 (printer not ready) printing to " + path + ": " + f.reason,
                  failure->what());
        EXPECT_EQ(4 - f.statementsDelivered, printer.undelivered().statements);
        EXPECT_EQ(std::size_t(16 * (4 - f.statementsDelivered)), printer.undelivered().bytes);
        if (fs::exists(path)) {
            EXPECT_EQ(before + statements(1, f.statementsDelivered), fixtures::readFile(path));
        }

        // The fault stays: the retry fails the same way and keeps the same statements.
        f.asOrdinaryUser ? fixtures::asOrdinaryUser(push) : push();
        EXPECT_TRUE(failure);
        EXPECT_EQ(4 - f.statementsDelivered, printer.undelivered().statements);

        if (f.clear) f.clear(dir);
        if (limit) limit->lift();
        f.asOrdinaryUser ? fixtures::asOrdinaryUser(push) : push();
        EXPECT_FALSE(failure) << failure->what();
        EXPECT_EQ(before + statements(1, 4), fixtures::readFile(path));
        EXPECT_EQ(0, printer.undelivered().statements);
    }
}

// The statement whose arrival fills the buffer is not kept when the push fails: the program's
// retry sends it again.
TEST(FileTarget, TheStatementWhosePushFailsIsSentAgainByTheRetry) {
    TempDir dir;
    const std::string path = dir / "LPT1.PRN";
    FileSizeLimit limit(16 * 100);
    Printer printer(console::makePrinterTarget(path));
    const int filling = (1 << 16) / 16;  // the statement that reaches 64 KB
    for (int n = 1; n < filling; ++n)
        send(printer, n);
    const auto failure = failureOf([&] { send(printer, filling); });
    ASSERT_TRUE(failure);
    EXPECT_NE(std::string::npos, std::string(failure->what()).find("File too large"));
    EXPECT_EQ(statements(1, 100), fixtures::readFile(path));
    // Held back: statements 101 .. filling - 1; and the one that failed.
    EXPECT_EQ(filling - 100, printer.undelivered().statements);
    EXPECT_EQ(std::size_t(16 * (filling - 100)), printer.undelivered().bytes);
    EXPECT_EQ(1, printer.column());
    limit.lift();
    send(printer, filling);
    printer.endJob();
    EXPECT_EQ(statements(1, filling), fixtures::readFile(path));
}

// Statements built in place where the file gathers are closed there by the printer until one
// reaches 64 KB: that one goes to the target, which pushes, and when the push fails it is given
// back whole for the retry, as a statement sent from a buffer of its own is.
TEST(FileTarget, StatementsBuiltInPlaceArePushedAndSentAgainAsOthersAre) {
    TempDir dir;
    const std::string path = dir / "LPT1.PRN";
    FileSizeLimit limit(16 * 100);
    Printer printer(console::makePrinterTarget(path));
    PrintLine line(1, 80);
    const auto sendInPlace = [&](int n) {
        printer.beginInPlace(line);
        line.text(statement(n).substr(0, 14)).endLine();
        printer.send(line);
    };
    const int filling = (1 << 16) / 16;
    for (int n = 1; n < filling; ++n)
        sendInPlace(n);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(filling - 1, printer.undelivered().statements);
    const auto failure = failureOf([&] { sendInPlace(filling); });
    ASSERT_TRUE(failure);
    EXPECT_NE(std::string::npos, std::string(failure->what()).find("File too large"));
    EXPECT_TRUE(statements(1, 100) == fixtures::readFile(path));
    EXPECT_EQ(filling - 100, printer.undelivered().statements);
    EXPECT_EQ(std::size_t(16 * (filling - 100)), printer.undelivered().bytes);
    EXPECT_EQ(1, printer.column());
    limit.lift();
    // What failed went out of the gathered bytes; the retry's statement is gathered again.
    sendInPlace(filling);
    EXPECT_EQ(filling - 100, printer.undelivered().statements);
    printer.endJob();
    EXPECT_TRUE(statements(1, filling) == fixtures::readFile(path));
    // After the job the next statements are gathered in place again.
    for (int n = filling + 1; n <= filling + 3; ++n)
        sendInPlace(n);
    EXPECT_EQ(3, printer.undelivered().statements);
    EXPECT_EQ(std::size_t(16 * filling), fs::file_size(path));
    printer.endJob();
    EXPECT_TRUE(statements(1, filling + 3) == fixtures::readFile(path));
}

TEST(DeviceTarget, OutOfPaperNamesTheDeviceAndTheReason) {
    ASSERT_TRUE(fs::exists("/dev/full")) << "this test needs the full device /dev/full";
    Printer printer(console::makePrinterTarget("/dev/full"));
    const auto failure = failureOf([&] { send(printer, 1); });
    ASSERT_TRUE(failure);
    EXPECT_EQ("error 27 (printer not ready) printing to /dev/full: No space left on device",
              std::string(failure->what()));
    EXPECT_EQ(1, printer.undelivered().statements);
}

// A FIFO as the printer: when its reader has gone the printer is not ready, and the program is
// not ended by SIGPIPE.
TEST(DeviceTarget, AFifoWhoseReaderHasGoneIsNotReady) {
    TempDir dir;
    const std::string fifo = dir / "LPT1";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    Printer printer(console::makePrinterTarget(fifo));
    send(printer, 1);
    char taken[32] = {};
    EXPECT_EQ(16, ::read(reader, taken, sizeof taken));
    ::close(reader);
    const auto failure = failureOf([&] { send(printer, 2); });
    ASSERT_TRUE(failure);
    EXPECT_EQ("error 27 (printer not ready) printing to " + fifo + ": Broken pipe",
              std::string(failure->what()));
}

// Our own stderr, caught in a file while the object lives.
class CapturedStderr {
  public:
    CapturedStderr() : file_(fixtures::makeTempDirectory("stderr") + "/err") {
        saved_ = ::dup(STDERR_FILENO);
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~CapturedStderr() {
        restore();
        fs::remove_all(fs::path(file_).parent_path());
    }
    std::string text() {
        restore();
        return fixtures::readFile(file_);
    }

  private:
    void restore() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    std::string file_;
    int saved_ = -1;
};

void writeScript(const std::string& path, const std::string& body) {
    fixtures::writeFile(path, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all);
}

TEST(PipeTarget, AJobIsDeliveredWhenTheCommandHasReadItAllAndEndedWell) {
    TempDir dir;
    writeScript(dir / "SPOOL", "cat >> " + dir / "OUT" + "\necho 'job taken' >&2");
    CapturedStderr ourStderr;
    Printer printer(console::makePrinterTarget("|" + dir / "SPOOL"));
    for (int n = 1; n <= 3; ++n)
        send(printer, n);
    printer.push();
    EXPECT_EQ(3, printer.undelivered().statements);  // in the pipe, but the job has not ended
    printer.endJob();
    EXPECT_EQ(0, printer.undelivered().statements);
    EXPECT_EQ(statements(1, 3), fixtures::readFile(dir / "OUT"));
    // The next job is a new run of the command.
    send(printer, 4);
    printer.endJob();
    printer.endJob();  // an empty job starts no command
    EXPECT_EQ(statements(1, 4), fixtures::readFile(dir / "OUT"));
    EXPECT_EQ("", ourStderr.text()) << "the command's output does not reach the screen";
}

struct PipeFault {
    const char* name;
    std::string script;  // the command's script while the fault lasts; empty: it is missing
    std::string reason;  // what the message says after the command's name
};

TEST(PipeTarget, AFailedJobIsSentWholeToTheCommandStartedAgain) {
    const PipeFault faults[] = {
        {"command missing", "", "exit status 127: "},
        {"command exiting non-zero", "cat > /dev/null\necho 'SPOOL: paper jam' >&2\nexit 3",
         "exit status 3: SPOOL: paper jam"},
        {"command exiting early", "head -c 5 > /dev/null",
         "the command ended without reading 43 of the 48 bytes"},
    };
    for (const PipeFault& f : faults) {
        SCOPED_TRACE(f.name);
        TempDir dir;
        const std::string command = dir / "SPOOL";
        if (!f.script.empty()) writeScript(command, f.script);
        Printer printer(console::makePrinterTarget("|" + command));
        for (int n = 1; n <= 3; ++n)
            send(printer, n);
        const auto failure = failureOf([&] { printer.endJob(); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(27, failure->number());
        const std::string what = failure->what();
        const std::string named =
            "error 27 (printer not ready) printing to the command \"" + command + "\": " + f.reason;
        EXPECT_EQ(named, what.substr(0, named.size()));
        if (f.script.empty()) {
            EXPECT_NE(std::string::npos, what.find("not found")) << what;
        }
        EXPECT_EQ(3, printer.undelivered().statements);
        EXPECT_EQ(48u, printer.undelivered().bytes);

        writeScript(command, "cat >> " + dir / "OUT");
        printer.endJob();
        EXPECT_EQ(statements(1, 3), fixtures::readFile(dir / "OUT"));
        EXPECT_EQ(0, printer.undelivered().statements);
    }
    // A command killed by a signal fails the job too.
    Printer killed(console::makePrinterTarget("|kill -9 $$"));
    send(killed, 1);
    const auto failure = failureOf([&] { killed.endJob(); });
    ASSERT_TRUE(failure);
    EXPECT_EQ("error 27 (printer not ready) printing to the command \"kill -9 $$\": signal 9",
              std::string(failure->what()));
}

// A command that ends while the program waits for room in the pipe is noticed there, and the
// statement being sent is not kept.
TEST(PipeTarget, ACommandEndingWhileThePipeIsFullFailsThePushInsteadOfHanging) {
    TempDir dir;
    Printer printer(console::makePrinterTarget("|head -c 10 > /dev/null"));
    std::optional<BasicError> failure;
    int n = 1;
    for (; n <= 100000 && !failure; ++n)
        failure = failureOf([&] { send(printer, n); });
    ASSERT_TRUE(failure);
    EXPECT_NE(std::string::npos,
              std::string(failure->what()).find("the command ended without reading"))
        << failure->what();
    EXPECT_EQ(n - 1, printer.undelivered().statements);  // the job so far and the failed one
}

TEST(PipeTarget, ItsDescriptorsAreClosedOnExecAndAVeryLongJobIsSplit) {
    TempDir dir;
    // Without the one the listing itself had open.
    const auto openDescriptors = [] {
        std::set<int> listed, open;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd"))
            listed.insert(std::stoi(entry.path().filename().string()));
        for (int fd : listed)
            if (::fcntl(fd, F_GETFD) >= 0) open.insert(fd);
        return open;
    };
    writeScript(dir / "SPOOL", "cat >> " + dir / "OUT" + "\necho job >> " + dir / "JOBS");
    const std::set<int> before = openDescriptors();
    Printer printer(console::makePrinterTarget("|" + dir / "SPOOL"));
    printer.setWidth(1 << 30);  // no line breaks in the blocks
    const std::string block(1 << 16, 'x');
    PrintLine line = printer.begin();
    line.raw(block);
    printer.send(line);  // 64 KB: the command is started
    int opened = 0;
    for (int fd : openDescriptors()) {
        if (before.count(fd)) continue;
        ++opened;
        EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << "descriptor " << fd;
    }
    EXPECT_EQ(3, opened);  // the pipe's two ends and the command's output
    // Beyond 16 MB the job is ended at a statement and a new one begins.
    for (int i = 1; i < 260; ++i)
        printer.send(line);
    printer.endJob();
    EXPECT_EQ(std::uintmax_t(260) << 16, fs::file_size(dir / "OUT"));
    EXPECT_EQ("job\njob\n", fixtures::readFile(dir / "JOBS"));
}

}  // namespace
