// Files of the default drive: MBF singles, sequential items, random-access records.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/basic_error.h"
#include "console/basic_number.h"
#include "console/clock.h"
#include "console/current_directory.h"
#include "console/files.h"
#include "console/line_input.h"
#include "console/mbf.h"
#include "tests/support/fixture_tables.h"

namespace {

using console::MbfBytes;

TEST(Mbf, DecodesTheFormatsExamples) {
    struct Case {
        MbfBytes bytes;
        float value;
    } cases[] = {
        {{0x00, 0x00, 0x00, 0x81}, 1.0f},   {{0x00, 0x00, 0x20, 0x83}, 5.0f},
        {{0x00, 0x00, 0xE4, 0x86}, -57.0f}, {{0x00, 0xC0, 0x5A, 0x8D}, 7000.0f},
        {{0xFF, 0xFF, 0xFF, 0x00}, 0.0f},   // exponent 0 is zero whatever the mantissa
        {{0x00, 0x00, 0x80, 0x81}, -1.0f},  // the sign bit alone negates
        {{0x00, 0x00, 0x00, 0x80}, 0.5f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value, console::decodeMbf(c.bytes));
        if (c.value != 0) {
            EXPECT_EQ(c.bytes, console::encodeMbf(c.value));
        }
    }
}

TEST(Mbf, EncodingRoundsToNearestAndRoundTripsSingles) {
    for (float v : {0.1f, 0.93f, 2.8f, 123.456f, -0.0001f, 65535.0f, 1e30f}) {
        const auto bytes = console::encodeMbf(v);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(v, console::decodeMbf(*bytes));
    }
    // 0.1 in double lies between two 24-bit mantissas; the nearer one is taken.
    EXPECT_EQ(0.1f, console::decodeMbf(*console::encodeMbf(0.1)));
    EXPECT_FALSE(console::encodeMbf(1e40));
    EXPECT_EQ((MbfBytes{0, 0, 0, 0}), console::encodeMbf(1e-45));
}

class InTempDirectory : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fixtures::makeTempDirectory("files");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
    std::filesystem::path previous_;
};

int errorNumberOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const console::BasicError& e) {
        return e.number();
    }
    return 0;
}

using SequentialItems = InTempDirectory;

TEST_F(SequentialItems, NumbersAndTextsInAnyLayout) {
    fixtures::writeFile("T",
                        "  1.5, -2 ,3E2\r\n\r\n.25\n\"A, B\" , plain text  ,\"\"\r\n7\x1a"
                        "99");
    console::SequentialFile f("T");
    EXPECT_EQ(1.5f, f.readNumber());
    EXPECT_EQ(-2.0f, f.readNumber());
    EXPECT_EQ(300.0f, f.readNumber());
    EXPECT_EQ(0.25f, f.readNumber());
    EXPECT_EQ("A, B", f.readText());
    EXPECT_EQ("plain text", f.readText());
    EXPECT_EQ("", f.readText());
    EXPECT_FALSE(f.atEnd());
    EXPECT_EQ(7, f.readInteger());
    EXPECT_TRUE(f.atEnd());  // the 0x1A byte ends the file
    EXPECT_EQ(console::error::inputPastEnd, errorNumberOf([&] { f.readNumber(); }));
}

TEST_F(SequentialItems, BlankSeparatedNumbersAsInThePrintStyleFile) {
    fixtures::writeFile("PRINTSTY", " 27            84             0             2 \r\n\x1a");
    console::SequentialFile f("PRINTSTY");
    EXPECT_EQ(27.0f, f.readNumber());
    EXPECT_EQ(84.0f, f.readNumber());
    EXPECT_EQ(0.0f, f.readNumber());
    EXPECT_EQ(2.0f, f.readNumber());
    EXPECT_TRUE(f.atEndIgnoringBlanks());
}

// One grammar for a decimal number: a data file and a typed line read the same texts as the
// same numbers, and refuse the same texts; past the single's limit both say overflow.
TEST_F(SequentialItems, FilesAndTypedLinesShareOneDecimalGrammar) {
    constexpr double limit = console::singleOverflowMagnitude;
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string text;
        std::optional<double> value;
    } cases[] = {
        {"15", 15},
        {"-2.5", -2.5},
        {"+.5", 0.5},
        {"5.", 5},
        {"007", 7},
        {"1E3", 1000},
        {"1e-2", 0.01},
        {"2D2", 200},
        {"2d+2", 200},
        {"-1.5E+07", -1.5e7},
        {"3.4028235677973366E38", limit},  // rounds to the largest single
        {"-3.4028235677973366E38", -limit},
        {"3.4028236E38", 3.4028236e38},  // too large for a single
        {"1E400", inf},                  // too large for a double too
        {"1E-400", 0},
        {".", std::nullopt},
        {"+", std::nullopt},
        {"-.", std::nullopt},
        {"E5", std::nullopt},
        {".E5", std::nullopt},
        {"1E", std::nullopt},
        {"1E+", std::nullopt},
        {"1.2.3", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"0x10", std::nullopt},
        {"1F3", std::nullopt},
        {"1E3.5", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"12A", std::nullopt},
    };
    std::string file;
    for (const Case& c : cases)
        file += c.text + "\r\n";
    fixtures::writeFile("NUMBERS", file);
    console::SequentialFile f("NUMBERS");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> parsed = console::parseDecimal(c.text);
        ASSERT_EQ(c.value.has_value(), parsed.has_value());
        if (c.value) {
            EXPECT_EQ(*c.value, *parsed);
        }
        const bool fits = c.value && console::fitsSingle(*c.value);
        const console::NumberLine typed = console::parseNumberLine(c.text, 1);
        EXPECT_EQ(fits, typed.wellFormed);
        EXPECT_EQ(c.value && !fits, typed.overflow);
        const int expectedError = !c.value ? console::error::typeMismatch
                                  : !fits  ? console::error::overflow
                                           : 0;
        float read = 0;
        EXPECT_EQ(expectedError, errorNumberOf([&] { read = f.readNumber(); }));
        if (fits) {
            EXPECT_EQ(float(*c.value), typed.values.at(0));
            EXPECT_EQ(float(*c.value), read);
        }
    }
}

// Plain decimals of up to 15 digits are converted without the general conversion: the value
// must be the nearest double all the same, which strtod gives, at the edges and at random.
TEST(DecimalGrammar, PlainDecimalsAreTheNearestDouble) {
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "000000000000012.5",
                                      "999999999999999",
                                      "9999999999999999",
                                      ".000000000000001",
                                      "0.1",
                                      "-0.3",
                                      "123456.7890123",
                                      "1.5",
                                      "3.4028234E38"};
    std::mt19937_64 random(1983);
    for (int i = 0; i < 20000; ++i) {
        std::string digits = std::to_string(random() % 1000000000000000ull);
        const std::size_t point = random() % (digits.size() + 1);
        if (point < digits.size()) digits.insert(point, ".");
        texts.push_back((random() % 2 ? "-" : "") + digits);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::optional<double> parsed = console::parseDecimal(text);
        ASSERT_TRUE(parsed.has_value());
        const double expected = std::strtod(text.c_str(), nullptr);
        EXPECT_EQ(expected, *parsed);
        EXPECT_EQ(std::signbit(expected), std::signbit(*parsed));
    }
}

// A small file opened again and again (EDT, for every record) is kept as read, and every change
// to it is seen at the next open, as its items and its identity; the opens and closes are
// counted as for any file of the disk.
TEST_F(SequentialItems, ASmallFileOpenedAgainSeesEveryChange) {
    namespace fs = std::filesystem;
    std::vector<std::string> events;
    console::fileTracker().events = &events;
    const int openBefore = console::fileTracker().openCount;
    std::string identity;
    const auto items = [&] {
        console::SequentialFile f("E");
        identity = f.identity();
        std::string read;
        while (!f.atEndIgnoringBlanks())
            read += std::to_string(int(f.readNumber())) + ";";
        return read;
    };
    for (const bool sendsEvents : {true, false}) {
        console::testHookFileSystemSendsEvents = [sendsEvents](long) { return sendsEvents; };
        const std::string how = sendsEvents ? "" : ", no events";
        fixtures::writeFile("E", "1,2\r\n3\r\n");
        EXPECT_EQ("1;2;3;", items()) << how;
        const std::string first = identity;
        EXPECT_EQ("1;2;3;", items()) << how;
        EXPECT_EQ(first, identity) << how;
        {
            std::ofstream("E", std::ios::app) << "4\r\n\x1A"
                                                 "5\r\n";
        }
        EXPECT_EQ("1;2;3;4;", items()) << how;
        EXPECT_NE(first, identity) << how;
        fixtures::writeFile("E.NEW", "6\r\n");
        fs::rename("E.NEW", "E");
        EXPECT_EQ("6;", items()) << how;
        EXPECT_EQ("6;", items()) << how;
        fs::remove("E");
        EXPECT_EQ(console::error::fileNotFound,
                  errorNumberOf([] { console::SequentialFile gone("E"); }))
            << how;
        console::writeFileAtomically("E", "7,8\r\n");
        EXPECT_EQ("7;8;", items()) << how;
    }
    console::testHookFileSystemSendsEvents = nullptr;
    console::fileTracker().events = nullptr;
    // Every open but the one that failed, each closed before the next.
    ASSERT_EQ(2u * 12u, events.size());
    for (std::size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(i % 2 == 0 ? "open E" : "close E", events[i]) << i;
    EXPECT_EQ(openBefore, console::fileTracker().openCount);
}

// A small file read from what is kept of it goes on reading what it was opened on while the
// file changes and is opened again on its new contents.
TEST_F(SequentialItems, ASmallFileOpenGoesOnReadingWhatItWasOpenedOn) {
    console::testHookFileSystemSendsEvents = [](long) { return true; };
    fixtures::writeFile("E", "1,2,3\r\n");
    { console::SequentialFile first("E"); }  // read, and kept
    console::SequentialFile before("E");
    const std::string identity = before.identity();
    EXPECT_EQ(1.0f, before.readNumber());
    console::writeFileAtomically("E", "7,8,9\r\n");
    {
        console::SequentialFile after("E");
        EXPECT_NE(identity, after.identity());
        EXPECT_EQ(7.0f, after.readNumber());
    }
    console::SequentialFile again("E");  // kept anew
    EXPECT_EQ(7.0f, again.readNumber());
    EXPECT_EQ(2.0f, before.readNumber());
    EXPECT_EQ(3.0f, before.readNumber());
    EXPECT_EQ(identity, before.identity());
    EXPECT_TRUE(before.atEnd());
    console::testHookFileSystemSendsEvents = nullptr;
}

TEST_F(SequentialItems, ErrorsOfBadItems) {
    fixtures::writeFile("T", "abc,40000,1E39\r\n" + std::string(300, 'x') + "\r\n");
    console::SequentialFile f("T");
    EXPECT_EQ(console::error::typeMismatch, errorNumberOf([&] { f.readNumber(); }));
    EXPECT_EQ(console::error::overflow, errorNumberOf([&] { f.readInteger(); }));
    EXPECT_EQ(console::error::overflow, errorNumberOf([&] { f.readNumber(); }));
    EXPECT_EQ(255u, f.readText().size());
    EXPECT_EQ(console::error::fileNotFound,
              errorNumberOf([] { console::SequentialFile missing("MISSING"); }));
}

using RandomRecords = InTempDirectory;

TEST_F(RandomRecords, FieldsAndRecordsBeyondTheEnd) {
    fixtures::writeFile("R", std::string("AB\x01\x80\x00\x00\x00\x81", 8) + "CD\xFF\xFF" +
                                 std::string("\x00\x00\x20\x83", 4));
    console::RandomFile r("R", 8);
    EXPECT_EQ(2, r.recordCount());
    r.get(1);
    EXPECT_EQ("AB", r.text(0, 2));
    EXPECT_EQ(-32767, r.integer(2));
    EXPECT_EQ(1.0f, r.mbf(4));
    r.get(2);
    EXPECT_EQ(-1, r.integer(2));
    EXPECT_EQ(5.0f, r.mbf(4));
    r.get(3);
    EXPECT_EQ(std::string(8, '\0'), r.text(0, 8));
    EXPECT_EQ(0.0f, r.mbf(4));
    // Record numbers whose byte offset would wrap around to the first records.
    for (const long far : {(1L << 61) + 1, (1L << 61) + 2, LONG_MAX}) {
        r.get(far);
        EXPECT_EQ(std::string(8, '\0'), r.text(0, 8)) << far;
    }
}

TEST_F(RandomRecords, AMissingFileIsCreatedEmptyAndChangesAreSeenOnTheNextOpen) {
    {
        console::RandomFile r("NEW", 4);
        EXPECT_EQ(0, r.recordCount());
    }
    EXPECT_TRUE(std::filesystem::exists("NEW"));
    fixtures::writeFile("NEW", "ABCDEFGH");
    console::RandomFile again("NEW", 4);
    again.get(2);
    EXPECT_EQ("EFGH", again.text(0, 4));
}

// A whole record is read where it lies and stays there while the file is open; a record cut
// short by the end or beyond it is zero-filled in a place of its own.
TEST_F(RandomRecords, WholeRecordsStayWhereTheyLieWhileTheFileIsOpen) {
    fixtures::writeFile("T", "ABCDEFGHIJ");
    console::RandomFile r("T", 4);
    EXPECT_FALSE(r.recordStored());  // before any read: zero bytes
    r.get(1);
    ASSERT_TRUE(r.recordStored());
    const std::uint8_t* first = r.record();
    struct Case {
        long recordNo;
        bool stored;
        std::string bytes;
    };
    for (const Case& c :
         {Case{2, true, "EFGH"}, Case{3, false, std::string("IJ\0\0", 4)},
          Case{4, false, std::string(4, '\0')}, Case{0, false, std::string(4, '\0')},
          Case{-1, false, std::string(4, '\0')}, Case{2, true, "EFGH"}}) {
        r.get(c.recordNo);
        EXPECT_EQ(c.stored, r.recordStored()) << c.recordNo;
        EXPECT_EQ(c.bytes, r.text(0, 4)) << c.recordNo;
        EXPECT_EQ("ABCD", std::string(reinterpret_cast<const char*>(first), 4)) << c.recordNo;
    }
}

// Every change to a table between two opens is seen at the second, whether the file system
// tells of changes by events or the file is stat-ed at every open.
// Rewrites the start of a file in place and gives it back its time of change: only an event
// can tell of it.
void rewriteKeepingTime(const char* name, const std::string& bytes) {
    struct stat before {};
    ASSERT_EQ(0, ::stat(name, &before));
    const int fd = ::open(name, O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ssize_t(bytes.size()), ::pwrite(fd, bytes.data(), bytes.size(), 0));
    ::close(fd);
    const timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, name, times, 0));
}

std::string firstRecordOf(const char* name) {
    console::RandomFile r(name, 4);
    r.get(1);
    return r.text(0, 4) + ":" + std::to_string(r.recordCount());
}

// Every change is seen on the first and the second open after it: on the thread the kernel
// signals (nothing is asked of the system until a change), on another thread (the event queue
// is read at every open), and where no events are sent (a stat at every open); each way by a
// new file for every open and by one file closed and opened again in place.
TEST_F(RandomRecords, EveryKindOfChangeIsSeenAtTheNextOpen) {
    namespace fs = std::filesystem;
    std::optional<console::RandomFile> kept;
    bool reopening = false;
    const auto firstRecord = [&] {
        if (!reopening) return firstRecordOf("T");
        if (kept) {
            EXPECT_FALSE(kept->isOpen());
            kept->reopen();
        } else {
            kept.emplace("T", 4);
        }
        kept->get(1);
        std::string seen = kept->text(0, 4) + ":" + std::to_string(kept->recordCount());
        kept->close();
        return seen;
    };
    const auto inPlace = [](const std::string& bytes, long offset) {
        const int fd = ::open("T", O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ssize_t(bytes.size()), ::pwrite(fd, bytes.data(), bytes.size(), offset));
        ::close(fd);
    };
    const auto later = [] {  // a time of change of its own, whatever the clock's steps
        const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 100, 0}};
        ::utimensat(AT_FDCWD, "T", times, 0);
    };
    struct Change {
        const char* what;
        std::function<void()> make;
        std::string seen;
        bool eventsOnly = false;
    };
    const std::string none(4, '\0');
    const std::vector<Change> changes = {
        {"written in place", [&] { inPlace("BBBB", 0), later(); }, "BBBB:1"},
        {"grown", [&] { inPlace("XXXX", 4); }, "BBBB:2"},
        {"replaced by a rename",
         [] {
             fixtures::writeFile("T.NEW", "CCCC");
             fs::rename("T.NEW", "T");
         },
         "CCCC:1"},
        {"replaced atomically", [] { console::writeFileAtomically("T", "DDDD"); }, "DDDD:1"},
        {"deleted (made again empty)", [] { fs::remove("T"); }, none + ":0"},
        {"written again", [] { fixtures::writeFile("T", "EEEE"); }, "EEEE:1"},
        {"a link to a file that grows",
         [] {
             fixtures::writeFile("U", "FFFF");
             fs::remove("T");
             fs::create_symlink("U", "T");
         },
         "FFFF:1"},
        {"the link's file grown", [] { std::ofstream("U", std::ios::app) << "GGGG"; }, "FFFF:2"},
        {"another current directory",
         [] {
             fs::create_directory("D");
             fixtures::writeFile("D/T", "HHHHIIII");
             fs::current_path("D");
         },
         "HHHH:2"},
        {"back in the first directory", [] { fs::current_path(".."); }, "FFFF:2"},
        {"a file of its own again",
         [] {
             fs::remove("T");
             fixtures::writeFile("T", "JJJJ");
         },
         "JJJJ:1"},
        // Where events tell of changes, even one that keeps the size and the time is seen.
        {"same size, same time", [] { rewriteKeepingTime("T", "KKKK"); }, "KKKK:1", true},
    };
    const auto seeEveryChangeOnce = [&](const std::string& how, bool events) {
        fs::current_path(dir_);
        fs::remove_all("D");
        fs::remove("T");
        fs::remove("U");
        fixtures::writeFile("T", "AAAA");
        EXPECT_EQ("AAAA:1", firstRecord()) << how;
        EXPECT_EQ("AAAA:1", firstRecord()) << how;
        for (const Change& change : changes) {
            if (change.eventsOnly && !events) continue;
            change.make();
            EXPECT_EQ(change.seen, firstRecord()) << change.what << ", " << how;
            EXPECT_EQ(change.seen, firstRecord()) << change.what << ", " << how;
        }
    };
    const auto seeEveryChange = [&](const std::string& how, bool events) {
        for (const bool again : {false, true}) {
            reopening = again;
            seeEveryChangeOnce(how + (again ? ", opened again in place" : ""), events);
        }
        kept.reset();
    };
    console::testHookFileSystemSendsEvents = [](long) { return true; };
    console::forgetFileWatches();
    fixtures::writeFile("T", "AAAA");
    firstRecord();  // the queue is made here, signalled on this thread
    ASSERT_TRUE(console::fileChangesSignalledHere());
    seeEveryChange("signalled", true);
    std::thread([&] {
        EXPECT_FALSE(console::fileChangesSignalledHere());
        seeEveryChange("another thread", true);
    }).join();
    console::testHookFileSystemSendsEvents = [](long) { return false; };
    seeEveryChange("no events", false);
    console::testHookFileSystemSendsEvents = nullptr;
}

// A child made by fork neither takes the parent's events nor keeps what they told of; a change
// it makes is seen by the parent once it has waited for the child.
TEST_F(RandomRecords, ChangesAcrossForkAreSeenAtTheNextOpen) {
    console::testHookFileSystemSendsEvents = [](long) { return true; };
    console::forgetFileWatches();
    fixtures::writeFile("T", "AAAA");
    EXPECT_EQ("AAAA:1", firstRecordOf("T"));
    ASSERT_TRUE(console::fileChangesSignalledHere());
    const auto inChild = [](const std::function<bool()>& body) {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(body() ? 0 : 1);
        int status = -1;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // Changed by the parent, the event not yet read when the child is made.
    rewriteKeepingTime("T", "BBBB");
    EXPECT_EQ(0, inChild([] {
                  return !console::fileChangesSignalledHere() && firstRecordOf("T") == "BBBB:1" &&
                         console::fileChangesSignalledHere() && firstRecordOf("T") == "BBBB:1";
              }));
    EXPECT_EQ("BBBB:1", firstRecordOf("T"));
    // Changed by the child.
    EXPECT_EQ(0, inChild([] {
                  rewriteKeepingTime("T", "CCCC");
                  return true;
              }));
    EXPECT_EQ("CCCC:1", firstRecordOf("T"));
    EXPECT_EQ("CCCC:1", firstRecordOf("T"));
    console::testHookFileSystemSendsEvents = nullptr;
}

// The current directory changed in every way a program may is seen at the next open, and
// coming back to the first one keeps what was read there.
TEST_F(RandomRecords, EveryWayOfChangingTheCurrentDirectoryIsSeen) {
    namespace fs = std::filesystem;
    console::testHookFileSystemSendsEvents = [](long) { return true; };
    EXPECT_TRUE(console::currentDirectoryChangesCounted());
    fs::create_directory("A");
    fs::create_directory("B");
    fixtures::writeFile("A/T", "AAAA");
    fixtures::writeFile("B/T", "BBBBBBBB");
    const std::string a = dir_ + "/A";
    const std::string b = dir_ + "/B";
    struct Way {
        const char* what;
        std::function<void(const std::string&)> change;
    };
    const Way ways[] = {
        {"current_path", [](const std::string& to) { fs::current_path(to); }},
        {"chdir", [](const std::string& to) { ASSERT_EQ(0, ::chdir(to.c_str())); }},
        {"fchdir",
         [](const std::string& to) {
             const int fd = ::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(0, ::fchdir(fd));
             ::close(fd);
         }},
    };
    for (const Way& way : ways) {
        fs::current_path(a);
        EXPECT_EQ("AAAA:1", firstRecordOf("T")) << way.what;
        const std::uint64_t before = console::currentDirectoryChanges();
        way.change(b);
        EXPECT_EQ(before + 1, console::currentDirectoryChanges()) << way.what;
        EXPECT_EQ("BBBB:2", firstRecordOf("T")) << way.what;
        way.change(a);
        EXPECT_EQ("AAAA:1", firstRecordOf("T")) << way.what;
        EXPECT_EQ("AAAA:1", firstRecordOf("T")) << way.what;
    }
    fs::current_path(dir_);
    console::testHookFileSystemSendsEvents = nullptr;
}

// The signal that tells of a change never ends a wait early: the tick's wait (for input or
// not) lasts its full time, and the change is seen at the next open.
TEST_F(RandomRecords, AWaitInterruptedByAChangeStillWaitsItsFullTime) {
    console::testHookFileSystemSendsEvents = [](long) { return true; };
    console::forgetFileWatches();
    int quiet[2];
    ASSERT_EQ(0, ::pipe(quiet));  // input that never comes
    console::SystemClock clock;
    constexpr double wait = 0.12;
    const std::string letters = "BCDEF";
    // Each way of waiting, with a change in place (told of by its event alone) and by growth.
    for (std::size_t round = 0; round < 4; ++round) {
        const std::string before(4, letters[round]);
        const std::string after(4, letters[round + 1]);
        fixtures::writeFile("T", before);
        EXPECT_EQ(before + ":1", firstRecordOf("T"));
        ASSERT_TRUE(console::fileChangesSignalledHere());
        std::thread changer([&] {
            std::this_thread::sleep_for(std::chrono::duration<double>(wait / 4));
            if (round % 2 == 0) {
                rewriteKeepingTime("T", after);
            } else {
                std::ofstream("T", std::ios::app) << after;  // a second record
            }
        });
        const double start = clock.now();
        bool early = false;
        if (round / 2 == 0) {
            clock.sleepUntil(start + wait);
        } else {
            early = clock.sleepUntilInput(start + wait, quiet[0]);
        }
        const double waited = clock.now() - start;
        changer.join();
        EXPECT_FALSE(early) << round;
        EXPECT_GE(waited, wait - 1e-3) << round;
        EXPECT_EQ(round % 2 == 0 ? after + ":1" : before + ":2", firstRecordOf("T")) << round;
    }
    ::close(quiet[0]);
    ::close(quiet[1]);
    console::testHookFileSystemSendsEvents = nullptr;
}

// The appraisal's tables must hold their records: missing or empty is error 53, and nothing
// is made; once the file holds records it opens.
TEST_F(RandomRecords, AFileThatMustHoldRecordsIsNotCreatedWhenMissingOrEmpty) {
    const auto openTable = [](const char* name) {
        return errorNumberOf(
            [&] { console::RandomFile r(name, 4, console::WhenMissing::fileNotFound); });
    };
    EXPECT_EQ(console::error::fileNotFound, openTable("GONE"));
    EXPECT_FALSE(std::filesystem::exists("GONE"));
    fixtures::writeFile("EMPTY", "");
    EXPECT_EQ(console::error::fileNotFound, openTable("EMPTY"));
    EXPECT_EQ(console::error::fileNotFound, openTable("EMPTY"));  // again, as it was read before
    EXPECT_EQ(0u, std::filesystem::file_size("EMPTY"));
    fixtures::writeFile("EMPTY", "ABCDEF");
    console::RandomFile table("EMPTY", 4, console::WhenMissing::fileNotFound);
    EXPECT_EQ(1, table.recordCount());
    table.get(2);  // the part of a record at the end, then zero bytes
    EXPECT_EQ(std::string("EF\0\0", 4), table.text(0, 4));
}

// A file closed and opened again is counted and fails as a new one would: a table gone or
// emptied is error 53 and leaves it closed; once the table holds records again it opens on them.
TEST_F(RandomRecords, AFileOpenedAgainInPlaceIsCountedAndFailsAsANewOne) {
    auto& tracker = console::fileTracker();
    std::vector<std::string> events;
    tracker.events = &events;
    const int before = tracker.openCount;
    fixtures::writeFile("TAB", "ABCDEFGH");
    {
        console::RandomFile table("TAB", 4, console::WhenMissing::fileNotFound);
        table.get(2);
        const std::uint8_t* second = table.record();
        table.close();
        table.close();  // closing a closed file does nothing
        EXPECT_EQ(before, tracker.openCount);
        table.reopen();
        EXPECT_TRUE(table.isOpen());
        EXPECT_EQ(before + 1, tracker.openCount);
        EXPECT_EQ(std::string(4, '\0'), table.text(0, 4));  // no current record at an open
        table.get(2);
        EXPECT_EQ(second, table.record());  // the same contents, unchanged
        table.close();
        struct Case {
            const char* what;
            std::function<void()> make;
            int error;
            std::string second;  // record 2 once opened
        };
        const std::vector<Case> cases = {
            {"removed", [] { std::filesystem::remove("TAB"); }, console::error::fileNotFound, ""},
            {"made empty", [] { fixtures::writeFile("TAB", ""); }, console::error::fileNotFound,
             ""},
            {"written again", [] { fixtures::writeFile("TAB", "IJKLMN"); }, 0,
             std::string("MN\0\0", 4)},
            {"grown", [] { std::ofstream("TAB", std::ios::app) << "OP"; }, 0, "MNOP"},
        };
        for (const Case& c : cases) {
            c.make();
            for (int attempt = 1; attempt <= 2; ++attempt) {
                const int opensBefore = tracker.openCount;
                EXPECT_EQ(c.error, errorNumberOf([&] { table.reopen(); })) << c.what;
                if (c.error != 0) {
                    EXPECT_FALSE(table.isOpen()) << c.what;
                    EXPECT_EQ(opensBefore, tracker.openCount) << c.what;
                    continue;
                }
                table.get(2);
                EXPECT_EQ(c.second, table.text(0, 4)) << c.what;
                table.reopen();  // opening an open file closes it first
                EXPECT_EQ(opensBefore + 1, tracker.openCount) << c.what;
                table.close();
            }
        }
        table.reopen();
    }
    tracker.events = nullptr;
    EXPECT_EQ(before, tracker.openCount);
    // Opened at the start, again, twice for each attempt that succeeds (the second time as an
    // open file), and at the end; each open closed before the next.
    ASSERT_EQ(2u * (2 + 2 * 2 * 2 + 1), events.size());
    for (std::size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(i % 2 == 0 ? "open TAB" : "close TAB", events[i]) << i;
}

TEST_F(RandomRecords, OpenFilesAreCounted) {
    auto& tracker = console::fileTracker();
    const int before = tracker.openCount;
    {
        console::RandomFile a("A", 4);
        fixtures::writeFile("S", "1\r\n");
        console::SequentialFile s("S");
        EXPECT_EQ(before + 2, tracker.openCount);
    }
    EXPECT_EQ(before, tracker.openCount);
}

using AtomicWrite = InTempDirectory;

TEST_F(AtomicWrite, ReplacesWholeOrKeepsTheOldFile) {
    console::writeFileAtomically("PRINTSTY", "new contents");
    EXPECT_EQ("new contents", fixtures::readFile("PRINTSTY"));
    console::writeFileAtomically("PRINTSTY", "second");
    EXPECT_EQ("second", fixtures::readFile("PRINTSTY"));
    // A write-protected diskette: the directory can be read but not written.
    using std::filesystem::perms;
    std::filesystem::permissions(dir_, perms::owner_read | perms::owner_exec | perms::others_read |
                                           perms::others_exec | perms::group_read |
                                           perms::group_exec);
    fixtures::asOrdinaryUser([] {
        EXPECT_EQ(console::error::writeProtected,
                  errorNumberOf([] { console::writeFileAtomically("PRINTSTY", "third"); }));
    });
    EXPECT_EQ("second", fixtures::readFile("PRINTSTY"));
    EXPECT_EQ(std::vector<std::string>{"PRINTSTY"}, fixtures::directoryEntries("."));
}

// A number item read with others at once, as the answers are, against the same item read the
// general way (a blank before it): the digits followed by every byte, with and without more
// bytes after them, so that an item ends a piece too.
TEST(SequentialNumbers, ReadTogetherAreTheItemsTheyStandFor) {
    struct Read {
        float value = 0;
        int error = 0;
        std::size_t after = 0;  // where reading stopped
    };
    const auto readFirst = [](const std::string& bytes, bool together) {
        console::SequentialFile file("N", bytes);
        Read r;
        try {
            if (together) {
                float values[1] = {-1};
                file.readNumbers(values);
                r.value = values[0];
            } else {
                r.value = file.readNumber();
            }
        } catch (const console::BasicError& e) {
            r.error = e.number();
        }
        r.after = file.position();
        return r;
    };
    int usual = 0;
    for (const std::string digits : {"0", "7", "9", "07", "10", "99", "123", "123456789"}) {
        for (int b = 0; b < 256; ++b) {
            for (const std::string tail : {"", "5", "5,6\r\n", "\n5"}) {
                const std::string item = digits + char(b) + tail;
                SCOPED_TRACE(testing::PrintToString(item));
                const Read together = readFirst(item, true);
                const Read general = readFirst(" " + item, false);
                EXPECT_EQ(general.error, together.error);
                if (general.error != 0) continue;
                EXPECT_EQ(general.value, together.value);
                EXPECT_EQ(general.after, together.after + 1);
                if (b == ',') {
                    EXPECT_EQ(std::stof(digits), together.value);
                    EXPECT_EQ(digits.size() + 1, together.after);
                    ++usual;
                }
            }
        }
    }
    EXPECT_EQ(8 * 4, usual);
}

}  // namespace
