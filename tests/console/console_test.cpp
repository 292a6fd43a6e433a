// The console as the programs use it: key polls and waits, the retry mechanism, the operator
// prompts, the clock and the speaker's timing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <tuple>

#include "console/console.h"
#include "console/operator_prompt.h"
#include "tests/support/fixture_tables.h"
#include "tests/support/test_console.h"

namespace {

using console::BasicError;
using console::Console;
using console::ProgramEnd;

int statusOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ProgramEnd& e) {
        return e.status;
    }
    return -1;
}

TEST(Keys, PollNeverWaitsAndWaitEndsWhenNoKeyCanCome) {
    auto c = fixtures::testConsole("PROG.EXE");
    EXPECT_EQ("", c->pollKey());
    c->keyboard().push(console::key::extended(console::key::up));
    EXPECT_EQ(std::string("\0H", 2), c->pollKey());
    c->scheduleKey("y", 2.0);
    const double before = c->clock().now();
    EXPECT_EQ("y", c->waitKey("the answer"));
    EXPECT_NEAR(2.0, c->clock().now() - before, console::tickSeconds + 1e-9);
    c->keyboard().setClosed(true);
    EXPECT_EQ(2, statusOf([&] { c->waitKey("Y or N"); }));
    ASSERT_EQ(1u, c->messages().size());
    EXPECT_EQ("PROG.EXE: waiting for Y or N, but no key can come: the input is closed",
              c->messages()[0]);
}

// Keys that arrive on a descriptor at set times of a virtual clock whose sleeps end early when
// one arrives, as poll(2) on the terminal ends them.
struct ArrivingKeys {
    std::vector<std::pair<double, std::string>> arrivals;  // sorted by time
    bool wakeWithoutKeys = false;                          // input that never makes a key
    int wakes = 0;
};

class InputClock : public fixtures::VirtualClock {
  public:
    explicit InputClock(ArrivingKeys& keys) : keys_(keys) {}
    bool sleepUntilInput(double until, int fd) override {
        EXPECT_EQ(7, fd);
        if (++keys_.wakes > 1000) throw std::runtime_error("the wait spins");
        if (keys_.wakeWithoutKeys) return true;
        for (const auto& [at, key] : keys_.arrivals) {
            if (at > seconds && at < until) {
                seconds = at;
                return true;
            }
        }
        sleepUntil(until);
        return false;
    }

  private:
    ArrivingKeys& keys_;
};

class DescriptorKeys : public console::KeySource {
  public:
    DescriptorKeys(ArrivingKeys& keys, console::Clock& clock) : keys_(keys), clock_(clock) {}
    void pump(console::Keyboard& keyboard) override {
        auto& a = keys_.arrivals;
        while (!a.empty() && a.front().first <= clock_.now()) {
            keyboard.push(a.front().second);
            a.erase(a.begin());
        }
    }
    bool pending() const override { return !keys_.arrivals.empty() || keys_.wakeWithoutKeys; }
    int inputDescriptor() const override { return 7; }

  private:
    ArrivingKeys& keys_;
    console::Clock& clock_;
};

// What a wait showed, and when: (clock, screen version, forced).
class RecordingRenderer : public console::Renderer {
  public:
    RecordingRenderer(console::Clock& clock, std::vector<std::tuple<double, std::uint64_t>>& shown)
        : clock_(clock), shown_(shown) {}
    void present(const console::Screen& screen, bool force) override {
        if (force) shown_.emplace_back(clock_.now(), screen.version());
    }

  private:
    console::Clock& clock_;
    std::vector<std::tuple<double, std::uint64_t>>& shown_;
};

struct WakingConsole {
    explicit WakingConsole(ArrivingKeys& keys) {
        console::ConsoleParts parts;
        auto clockPart = std::make_unique<InputClock>(keys);
        clock = clockPart.get();
        parts.keys = std::make_unique<DescriptorKeys>(keys, *clock);
        parts.clock = std::move(clockPart);
        parts.renderer = std::make_unique<RecordingRenderer>(*clock, shown);
        parts.printer = std::make_unique<fixtures::MemoryPrinterTarget>();
        parts.audio = std::make_unique<console::NullAudioOutput>();
        console = std::make_unique<Console>("PROG.EXE", std::move(parts));
    }
    InputClock* clock = nullptr;
    std::vector<std::tuple<double, std::uint64_t>> shown;
    std::unique_ptr<Console> console;
};

// A key that arrives between two ticks is taken when it arrives, not at the next tick; the
// steps before the polls keep the tick's pace when no key comes.
TEST(Keys, AWaitWakesWhenAKeyArrivesAndOtherwiseKeepsTheTick) {
    const double start = 1000.0;
    const double tick = console::tickSeconds;
    ArrivingKeys keys{{{start + 3.5 * tick, "a"}, {start + 3.6 * tick, "b"}}};
    WakingConsole w(keys);
    std::vector<double> steps;
    const auto step = [&] { steps.push_back(w.clock->now()); };
    EXPECT_EQ("a", w.console->waitKey("a key", step));
    EXPECT_DOUBLE_EQ(start + 3.5 * tick, w.clock->now());
    // One step per tick up to the key, and one for the poll that took it.
    ASSERT_EQ(5u, steps.size());
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_NEAR(steps[i] - steps[i - 1], tick, 1e-9) << i;
    EXPECT_DOUBLE_EQ(start + 3.5 * tick, steps[4]);

    // The program shows what the key did: the next wait shows it before it sleeps, at once.
    w.console->screen().print("A");
    const std::uint64_t typed = w.console->screen().version();
    w.shown.clear();
    EXPECT_EQ("b", w.console->waitKey("a key", step));
    ASSERT_FALSE(w.shown.empty());
    EXPECT_EQ(std::make_tuple(start + 3.5 * tick, typed), w.shown.front());
    EXPECT_DOUBLE_EQ(start + 3.6 * tick, w.clock->now());

    // With no key to come the next poll is at the tick after the last one, on the same grid.
    steps.clear();
    keys.arrivals = {{start + 6.0 * tick + 1e-6, "c"}};
    EXPECT_EQ("c", w.console->waitKey("a key", step));
    ASSERT_EQ(5u, steps.size());
    EXPECT_NEAR(start + 4 * tick, steps[1], 1e-9);
    EXPECT_NEAR(start + 5 * tick, steps[2], 1e-9);
    EXPECT_NEAR(start + 6 * tick, steps[3], 1e-9);
}

// Input that never makes a key (a resize, half an escape sequence, a hung-up terminal) wakes a
// wait a few times in a tick at most: the rest of the tick is slept, the wait does not spin.
TEST(Keys, InputWithoutKeysDoesNotMakeTheWaitSpin) {
    ArrivingKeys keys;
    keys.wakeWithoutKeys = true;
    WakingConsole w(keys);
    int polls = 0;
    const double start = w.clock->now();
    w.console->keyboard().setClosed(false);
    EXPECT_THROW(w.console->waitKey("a key",
                                    [&] {
                                        if (++polls > 10) throw std::runtime_error("enough");
                                    }),
                 std::runtime_error);
    EXPECT_NEAR(10 * console::tickSeconds, w.clock->now() - start, console::tickSeconds);
    EXPECT_LE(keys.wakes, 10 * 4);
}

TEST(Ticks, WaitsAreOnTheTimerTick) {
    auto c = fixtures::testConsole();
    const double start = c->clock().now();
    for (int i = 0; i < 182; ++i)
        c->tick();
    EXPECT_NEAR(10.0, c->clock().now() - start, console::tickSeconds);
}

TEST(Retry, TheOperationIsRepeatedFromItsBeginningAfterTheHandler) {
    auto c = fixtures::testConsole();
    std::vector<int> seen;
    c->setErrorHandler(
        [&](const BasicError& e, int attempt) { seen.push_back(e.number() * 10 + attempt); });
    int calls = 0;
    const int result = c->retry([&] {
        if (++calls < 3) throw BasicError(27, "printing");
        return 42;
    });
    EXPECT_EQ(42, result);
    EXPECT_EQ((std::vector<int>{271, 272}), seen);
}

TEST(Retry, WithoutAHandlerTheErrorGoesOn) {
    auto c = fixtures::testConsole();
    EXPECT_THROW(c->retry([] { throw BasicError(53, "opening X"); }), BasicError);
}

std::unique_ptr<fixtures::TestConsole> promptConsole() {
    auto c = fixtures::testConsole("VITA1.EXE");
    c->setErrorHandler(console::operatorPromptHandler(
        *c, {{27, "PRINTER NOT READY PLEASE CHECK PRINTER AND HIT ANY KEY TO CONTINUE"}}));
    return c;
}

TEST(OperatorPrompt, MessageAtRowOneColumnFiveUntilAKeyThenTheOperationAgain) {
    auto c = promptConsole();
    c->screen().printLine("EARLIER OUTPUT");
    c->scheduleKey("z", 1.0);
    int calls = 0;
    c->retry([&] {
        if (++calls == 1) throw BasicError(27, "printing");
    });
    EXPECT_EQ(2, calls);
    EXPECT_EQ("    PRINTER NOT READY PLEASE CHECK PRINTER AND HIT ANY KEY TO CONTINUE",
              c->screen().toString().substr(0, c->screen().toString().find('\n')));
    EXPECT_EQ(2, c->screen().cursorRow());  // what comes next is printed below the message
    EXPECT_TRUE(c->keyboard().empty());     // the key was taken by the wait
}

TEST(OperatorPrompt, EscapeWaitingAtEntryEndsTheProgram) {
    auto c = promptConsole();
    c->keyboard().push("\x1b");
    int calls = 0;
    EXPECT_EQ(0, statusOf([&] {
                  c->retry([&] {
                      ++calls;
                      throw BasicError(27, "printing");
                  });
              }));
    EXPECT_EQ(1, calls);
}

TEST(OperatorPrompt, EscapeThatEndsTheWaitOnlyRepeatsTheOperation) {
    auto c = promptConsole();
    c->scheduleKey("\x1b", 1.0);
    int calls = 0;
    c->retry([&] {
        if (++calls == 1) throw BasicError(27, "printing");
    });
    EXPECT_EQ(2, calls);
}

TEST(OperatorPrompt, UnknownErrorsAreRetriedSilentlyAtTheTickUntilEscape) {
    auto c = promptConsole();
    c->scheduleKey("\x1b", 1.0);
    int calls = 0;
    const double start = c->clock().now();
    EXPECT_EQ(0, statusOf([&] {
                  c->retry([&] {
                      ++calls;
                      throw BasicError(25, "printing");
                  });
              }));
    // Paced: one attempt per tick, not a busy loop.
    EXPECT_NEAR((c->clock().now() - start) * console::ticksPerSecond, calls - 1, 1.5);
    EXPECT_EQ(std::string(24, '\n'), c->screen().toString());
}

TEST(OperatorPrompt, WithoutInputARepeatingFailureEndsWithItsNumberAndContext) {
    auto c = promptConsole();
    c->keyboard().setClosed(true);
    c->setContext("HDATA record 3");
    EXPECT_EQ(2, statusOf([&] { c->retry([&] { throw BasicError(62, "reading HDATA"); }); }));
    ASSERT_EQ(1u, c->messages().size());
    EXPECT_NE(std::string::npos, c->messages()[0].find("error 62 (input past end) reading HDATA"));
    EXPECT_NE(std::string::npos, c->messages()[0].find("HDATA record 3"));
}

// The printer holds statements back, as a printer file does, and its pushes fail as asked.
std::unique_ptr<fixtures::TestConsole> deliveryConsole(int failingPushes) {
    auto c = promptConsole();
    c->memoryPrinter()->holdBack = true;
    c->memoryPrinter()->failNextPushes = failingPushes;
    c->lprint([](console::PrintLine& l) { l.text("REPORT").endLine(); });
    return c;
}

const std::string notReady =
    "    PRINTER NOT READY PLEASE CHECK PRINTER AND HIT ANY KEY TO CONTINUE";

// A failure to push out what is held back surfaces at the next poll through the handler; each
// key retries; the statement arrives once.
TEST(Delivery, AFailedPushAtAPollGoesThroughTheHandlerAndEachKeyRetries) {
    auto c = deliveryConsole(2);
    EXPECT_EQ("", c->printerBytes());
    c->scheduleKey("a", 1.0);
    c->scheduleKey("b", 2.0);
    EXPECT_EQ("", c->pollKey());  // both keys were taken by the prompt's waits
    EXPECT_EQ("REPORT\r\n", c->printerBytes());
    EXPECT_EQ(2, std::count(c->transcript().begin(), c->transcript().end(), notReady));
    EXPECT_EQ(0, c->printer().undelivered().statements);
}

// A poll between pieces of work leaves what is held back held, and still takes keys; the wait
// or poll that follows delivers it, and its failure goes through the handler as at any poll.
TEST(Delivery, APollWhileWorkingLeavesThePrinterToTheNextWait) {
    auto c = deliveryConsole(1);
    c->scheduleKey("a", 0.0);
    EXPECT_EQ("a", c->pollKeyWhileWorking());
    EXPECT_EQ("", c->pollKeyWhileWorking());
    EXPECT_EQ("", c->printerBytes());
    EXPECT_EQ(1, c->printer().undelivered().statements);
    EXPECT_EQ(0, std::count(c->transcript().begin(), c->transcript().end(), notReady));
    c->scheduleKey("b", 1.0);
    c->tick();  // the failing push: the prompt takes "b" and the push is made again
    EXPECT_EQ("REPORT\r\n", c->printerBytes());
    EXPECT_EQ(1, std::count(c->transcript().begin(), c->transcript().end(), notReady));
    EXPECT_EQ(0, c->printer().undelivered().statements);
}

// The handler's own polls and ticks leave the printer alone: no handler within the handler.
TEST(Delivery, InsideTheHandlerThePrinterIsLeftAlone) {
    auto c = deliveryConsole(3);
    int entries = 0, running = 0, mostRunning = 0;
    c->setErrorHandler([&](const BasicError&, int) {
        ++entries;
        mostRunning = std::max(mostRunning, ++running);
        c->tick();
        c->pollKey();
        --running;
    });
    c->pollKey();
    EXPECT_EQ(3, entries);
    EXPECT_EQ(1, mostRunning);
    EXPECT_EQ("REPORT\r\n", c->printerBytes());
}

// The end of the program ends the job through the handler, so the operator can still fix the
// printer; a run that ends with bytes undelivered has a non-zero status and says so in one line.
TEST(Delivery, TheEndEndsTheJobAndWhatIsLeftUndeliveredMakesTheStatusNonZero) {
    auto fixed = deliveryConsole(1);
    fixed->scheduleKey("k", 1.0);
    EXPECT_EQ(0, statusOf([&] { fixed->end(0); }));
    EXPECT_EQ("REPORT\r\n", fixed->printerBytes());
    EXPECT_EQ(1, fixed->memoryPrinter()->jobsEnded);
    EXPECT_EQ(0, fixed->closeDown(0));
    EXPECT_TRUE(fixed->messages().empty());

    // ESC waiting when the handler is entered ends the program with the report not printed.
    auto escape = deliveryConsole(99);
    escape->scheduleKey("\x1b", 1.0);
    escape->scheduleKey("\x1b", 1.0);
    EXPECT_EQ(0, statusOf([&] { escape->end(0); }));
    EXPECT_EQ(1, escape->closeDown(0));
    EXPECT_EQ((std::vector<std::string>{"VITA1.EXE: error 27 (printer not ready) ending the "
                                        "printer job; 8 bytes of 1 statement not printed"}),
              escape->messages());

    // Without input no key can clear the fault: one line, the one of the handler.
    auto closed = deliveryConsole(99);
    closed->keyboard().setClosed(true);
    EXPECT_EQ(2, statusOf([&] { closed->end(0); }));
    EXPECT_EQ(2, closed->closeDown(2));
    EXPECT_EQ((std::vector<std::string>{
                  "VITA1.EXE: waiting for a key after error 27 (printer not ready) ending the "
                  "printer job, but no key can come: the input is closed; 8 bytes of 1 "
                  "statement not printed"}),
              closed->messages());
}

// A statement that failed and was never sent again counts as not printed.
TEST(Delivery, AStatementThatFailedAndWasNotSentAgainIsNotPrinted) {
    auto c = promptConsole();
    c->memoryPrinter()->failNextWrites = 1;
    c->keyboard().push("\x1b");
    EXPECT_EQ(
        0, statusOf([&] { c->lprint([](console::PrintLine& l) { l.text("LOST").endLine(); }); }));
    EXPECT_EQ(1, c->closeDown(0));
    EXPECT_EQ((std::vector<std::string>{
                  "VITA1.EXE: error 27 (printer not ready) printing; 6 bytes of 1 statement "
                  "not printed"}),
              c->messages());
}

// A target that does not count what it holds back: its failed end of job still counts.
TEST(Delivery, AJobThatFailedToEndIsNotDeliveredEvenWithNothingCounted) {
    auto c = promptConsole();
    c->memoryPrinter()->failNextPushes = 99;
    c->keyboard().push("\x1b");
    EXPECT_EQ(0, statusOf([&] { c->end(0); }));
    EXPECT_EQ(1, c->closeDown(0));
    EXPECT_EQ((std::vector<std::string>{"VITA1.EXE: error 27 (printer not ready) ending the "
                                        "printer job; the printer job was not delivered"}),
              c->messages());
}

TEST(Delivery, AnotherProgramStartsOnlyWhenTheJobHasEnded) {
    const std::string dir = fixtures::makeTempDirectory("start");
    const std::string home = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
    fixtures::writeFile("NEXT.EXE", "#!/bin/sh\n");
    std::filesystem::permissions("NEXT.EXE", std::filesystem::perms::owner_all);
    auto c = deliveryConsole(1);
    c->scheduleKey("k", 1.0);
    EXPECT_EQ(0, statusOf([&] { c->retry([&] { c->startProgram("NEXT.EXE"); }); }));
    EXPECT_EQ("NEXT.EXE", c->startedProgram());
    EXPECT_EQ("REPORT\r\n", c->printerBytes());
    EXPECT_EQ(1, std::count(c->transcript().begin(), c->transcript().end(), notReady));
    std::filesystem::current_path(home);
    std::filesystem::remove_all(dir);
}

TEST(Clock, DateTextAndTimeOfDay) {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 0;
    t.tm_mday = 5;
    EXPECT_EQ("01-05-2026", console::dateText(t));
    auto c = fixtures::testConsole();
    EXPECT_EQ("12-20-2026", c->dateText());
    // The text is kept for the day: a run over midnight, a month's and a year's end, and a
    // clock set back each show the new date at once.
    struct Case {
        int year, month, day;
        const char* expected;
    };
    for (const Case& k : {Case{126, 11, 20, "12-20-2026"}, Case{126, 11, 21, "12-21-2026"},
                          Case{126, 0, 21, "01-21-2026"}, Case{127, 0, 21, "01-21-2027"},
                          Case{126, 11, 20, "12-20-2026"}}) {
        c->virtualClock().wallTime.tm_year = k.year;
        c->virtualClock().wallTime.tm_mon = k.month;
        c->virtualClock().wallTime.tm_mday = k.day;
        EXPECT_EQ(k.expected, c->dateText());
        EXPECT_EQ(k.expected, c->dateText());
    }
}

TEST(Speaker, EachToneStartsWhenThePreviousOneHasEnded) {
    auto c = fixtures::testConsole();
    const double start = c->clock().now();
    c->speaker().sound(440, 18.2);  // returns at once: the tone sounds while the program goes on
    EXPECT_NEAR(0.0, c->clock().now() - start, 1e-9);
    EXPECT_TRUE(c->speaker().busy());
    c->speaker().sound(32767, 1);  // waits for the first tone to end
    EXPECT_NEAR(1.0, c->clock().now() - start, 1e-6);
    c->speaker().waitUntilQuiet();
    EXPECT_NEAR(1.0 + console::tickSeconds, c->clock().now() - start, 1e-6);
}

TEST(ProgramStart, AMissingProgramIsFileNotFound) {
    auto c = fixtures::testConsole();
    try {
        c->startProgram("NOSUCH.EXE");
        FAIL();
    } catch (const BasicError& e) {
        EXPECT_EQ(53, e.number());
    }
}

}  // namespace

namespace {

// Statements share one buffer: each starts at the printer's column with none of the last one's
// bytes, a failed one is built again whole, and one printed by the handler meanwhile has its own.
TEST(Statements, EachIsBuiltAfreshAndAHandlersOwnStatementLeavesTheFailedOneWhole) {
    auto c = fixtures::testConsole("VITA1.EXE");
    c->setErrorHandler([&](const BasicError&, int attempt) {
        c->lprint([&](console::PrintLine& l) { l.text("NOTE").number(attempt).endLine(); });
    });
    c->lprint([](console::PrintLine& l) { l.text("A LONGER FIRST STATEMENT").endLine(); });
    c->lprint([](console::PrintLine& l) { l.text("X"); });
    c->memoryPrinter()->failNextWrites = 1;
    int builds = 0;
    c->lprint([&](console::PrintLine& l) {
        ++builds;
        l.tab(5).text("Y").endLine();
    });
    c->lprint([](console::PrintLine& l) { l.text("Z").endLine(); });
    EXPECT_EQ(2, builds);
    EXPECT_EQ("A LONGER FIRST STATEMENT\r\nXNOTE 1 \r\n    Y\r\nZ\r\n", c->printerBytes());
}

// A printer file gathers its statements, and lprint builds each where it is gathered. A handler
// that prints while one is being built puts its statements before it, also when they push the
// file out meanwhile, and the one being built is printed whole after them.
TEST(Statements, OneBuiltWhereTheFileGathersStaysWholeAroundAHandlersStatements) {
    const std::string dir = fixtures::makeTempDirectory("statements");
    const std::string path = dir + "/LPT1.PRN";
    console::ConsoleParts parts;
    parts.renderer = std::make_unique<fixtures::NullRenderer>();
    parts.clock = std::make_unique<fixtures::VirtualClock>();
    parts.printer = console::makePrinterTarget(path);
    std::string expected;
    {
        Console c("VITA1.EXE", std::move(parts));
        const std::string note(70, 'N');
        // Each case: how many statements the handler prints (1000 of them pass the push size).
        for (const int notes : {1, 1000}) {
            c.setErrorHandler([&](const BasicError&, int) {
                for (int i = 0; i < notes; ++i)
                    c.lprint([&](console::PrintLine& l) { l.text(note).endLine(); });
            });
            c.lprint([](console::PrintLine& l) { l.text("FIRST").endLine(); });
            int attempts = 0;
            c.lprint([&](console::PrintLine& l) {
                l.text("BEFORE THE HANDLER");
                c.retry([&] {
                    if (attempts++ == 0) throw BasicError(console::error::deviceFault, "test");
                });
                l.text(" AND AFTER IT").endLine();
            });
            expected += "FIRST\r\n";
            for (int i = 0; i < notes; ++i)
                expected += note + "\r\n";
            expected += "BEFORE THE HANDLER AND AFTER IT\r\n";
        }
        c.endPrinterJob();
        EXPECT_EQ(0u, c.printer().undelivered().bytes);
    }
    EXPECT_EQ(expected, fixtures::readFile(path));
    std::filesystem::remove_all(dir);
}

}  // namespace
