// The printer fault table: VITA1, PRSETUP and WHYSMOKE as processes against a printer file in a
// missing directory, a read-only printer file, a disk that fills at the first, a middle and the
// last statement, and a spooler command that is missing, ends early or exits non-zero.
//
// Each case runs the program twice without a terminal. Given up: no key can come, so it ends
// non-zero with one stderr line naming the target, the error and what was not printed, and it
// has neither said nor shown that the printing was done. Cleared: a key at the prompt retries
// and meets the fault again, the fault is cleared, a key retries, and the printer then holds
// what it held before and every statement of a fault-free run exactly once. One representative
// fault per program also runs in a real terminal (tmux), where ESC at the prompt ends it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <tuple>

#include <sys/resource.h>

#include "tests/support/fixture_tables.h"
#include "tests/support/program_process.h"
#include "tests/support/terminal_session.h"

namespace {

namespace fs = std::filesystem;
using fixtures::ProcessOptions;
using fixtures::ProgramProcess;
using fixtures::readFile;
using fixtures::writeFile;

// The clock runs ten times as fast (title pauses, tunes) and the date is fixed.
const std::string fakeTime = "@2026-12-20 12:00:00 x10";

// An earlier report that is in the printer file before the run, and stays.
std::string earlierReport() {
    std::string text;
    for (int i = 1; i <= 8; ++i)
        text += "EARLIER REPORT " + std::to_string(i) + "\r\n";
    return text + "\x0c";
}

void placeScript(const std::string& path, const std::string& body) {
    writeFile(path, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
}

void layOutVita1(const std::string& dir) {
    fs::copy_file(VITA1_PROGRAM, dir + "/VITA1.EXE");
    fixtures::neutralTables().write(dir);
    std::vector<fixtures::AnswerLine> persons(3);
    for (std::size_t i = 0; i < persons.size(); ++i) {
        auto& p = persons[i];
        p.idText = "HD-0" + std::to_string(i + 1);
        p.answer[1] = float(30 + 10 * i);
        p.answer[2] = 5;
        p.answer[3] = 8;
        p.answer[4] = 150;
        p.answer[5] = 3;
    }
    fixtures::writeHdata(dir, persons);
    fixtures::writePrintStyle(dir, 27, 84, 0, 1);
    placeScript(dir + "/VITAIN1.EXE", "echo VITAIN1 STARTED");
}

void layOutPrsetup(const std::string& dir) {
    fs::copy_file(PRSETUP_PROGRAM, dir + "/PRSETUP.EXE");
}

// The suggestion file: record r is "SUGGESTION r " filled with '-' to 66 bytes.
void layOutWhysmoke(const std::string& dir) {
    fs::copy_file(WHYSMOKE_PROGRAM, dir + "/WHYSMOKE.EXE");
    std::string smoke;
    for (int r = 1; r <= 76; ++r) {
        std::string record = "SUGGESTION " + std::to_string(r) + " ";
        record.resize(66, '-');
        smoke += record;
    }
    writeFile(dir + "/SMOKE", smoke);
}

struct Program {
    const char* name;
    void (*layOut)(const std::string& dir);
    std::string keys;       // typed as it starts
    std::string askedAt;    // shown when `laterKeys` are wanted (keys typed earlier are flushed)
    std::string laterKeys;  // these lead to the printing
    std::string prompt;     // its printer-not-ready message
    std::string done;       // shown when the printing is said to be done...
    int doneCount;          // ...for the how-many-th time
    std::string endKeys;    // then end the program with status 0
    bool takesAllFirst;     // every statement is taken before anything is delivered
};

const Program programs[] = {
    {"VITA1.EXE", layOutVita1, "", "", "",
     "PRINTER NOT READY PLEASE CHECK PRINTER AND HIT ANY KEY TO CONTINUE", "NUMBER APPRAISED", 1,
     "", false},
    {"PRSETUP.EXE", layOutPrsetup, "y15,0,0\r1\r", "", "",
     "PRINTER NOT READY PLEASE CHECK PRINTER AND HIT ANY KEY TO CONTINUE",
     "A SAMPLE OF THE PRINT STYLE HAS BEEN PRINTED ON YOUR PRINTER", 1, "y1", true},
    // Title, instructions, the twenty items, the explanation, "plan to stop": the happy face's
    // tune, then the question whether to print.
    {"WHYSMOKE.EXE", layOutWhysmoke, "  ALICE\r555554444433333222\rxY",
     "SMOKING PLEASE ENTER YOUR ANSWER", "y",
     "PRINTER NOT READY PLEASE CHECK PRINTER AND HIT ANDY KEY TO CONTINUE",
     "TAKE THIS SHORT TEST AND YOU WILL UNDERSTAND SOME OF THE REASONS WHY YOU SMOKE", 2, "x\x1b",
     true},
};

// A diskette directory laid out for one program.
struct Diskette {
    explicit Diskette(const Program& program) : path(fixtures::makeTempDirectory("faults")) {
        program.layOut(path);
    }
    ~Diskette() { fs::remove_all(path); }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// Where a fault puts the printer: the setting, and the file the printed bytes end up in.
struct Printer {
    std::string setting;
    std::string file;
    std::string target;  // how the stderr line names it
};

enum class Limit { none, first, middle, last };

struct Fault {
    const char* name;
    std::function<Printer(Diskette&)> make;
    std::function<void(Diskette&)> clear;  // the file-size limit is lifted by the test itself
    std::string reason;
    bool asOrdinaryUser = false;
    Limit limit = Limit::none;
};

Printer printerFile(Diskette& d) {
    writeFile(d / "LPT1.PRN", earlierReport());
    return {d / "LPT1.PRN", d / "LPT1.PRN", d / "LPT1.PRN"};
}

// The test's spooler appends to LPT1.PRN; while FAULT is there it fails as FAULT says.
void placeSpooler(Diskette& d) {
    placeScript(d / "SPOOL",
                "echo run >> RUNS\n"
                "case \"$(cat FAULT 2>/dev/null)\" in\n"
                "early) head -c 10 > /dev/null ;;\n"
                "non-zero) cat > /dev/null; echo 'SPOOL: printer jammed' >&2; exit 3 ;;\n"
                "*) cat >> LPT1.PRN ;;\n"
                "esac");
}

Printer spooler(Diskette& d, const std::string& fault) {
    writeFile(d / "LPT1.PRN", earlierReport());
    if (fault != "missing") placeSpooler(d);
    if (fault == "early" || fault == "non-zero") writeFile(d / "FAULT", fault);
    return {"|./SPOOL", d / "LPT1.PRN", "the command \"./SPOOL\""};
}

const Fault faults[] = {
    {"MissingDirectory",
     [](Diskette& d) {
         return Printer{d / "OUT/LPT1.PRN", d / "OUT/LPT1.PRN", d / "OUT/LPT1.PRN"};
     },
     [](Diskette& d) { fs::create_directory(d / "OUT"); }, "No such file or directory"},
    {"ReadOnlyFile",
     [](Diskette& d) {
         const Printer printer = printerFile(d);
         for (const auto& entry : fs::recursive_directory_iterator(d.path))
             fs::permissions(entry.path(), fs::perms::all);
         fs::permissions(d.path, fs::perms::all);
         fs::permissions(printer.file,
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return printer;
     },
     [](Diskette& d) { fs::permissions(d / "LPT1.PRN", fs::perms::all); }, "Permission denied",
     true},
    {"DiskFullAtTheFirstStatement", printerFile, {}, "File too large", false, Limit::first},
    {"DiskFullAtAMiddleStatement", printerFile, {}, "File too large", false, Limit::middle},
    {"DiskFullAtTheLastStatement", printerFile, {}, "File too large", false, Limit::last},
    {"CommandMissing", [](Diskette& d) { return spooler(d, "missing"); }, placeSpooler,
     "exit status 127"},
    {"CommandEndingEarly", [](Diskette& d) { return spooler(d, "early"); },
     [](Diskette& d) { fs::remove(d / "FAULT"); }, "the command ended"},
    {"CommandExitingNonZero", [](Diskette& d) { return spooler(d, "non-zero"); },
     [](Diskette& d) { fs::remove(d / "FAULT"); }, "exit status 3: SPOOL: printer jammed"},
};

std::vector<std::string> environmentFor(const Printer& printer) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The file-size limit that fills the printer's disk holds for every file of the process:
    // VITA1's run record is off, so that the printer is what meets it (VITA1 writes a record's
    // row before its printer bytes, which it gathers across records).
    std::vector<std::string> env = {
        "VIVORA_PRINTER=" + printer.setting,
        "VIVORA_SOUND=off",
        "VIVORA_RUNLOG=off",
        "ASAN_OPTIONS=" + std::string(asan ? asan + std::string(":") : "") +
            "verify_asan_link_order=0",
    };
    if (std::string(LIBFAKETIME).empty()) return env;
    env.push_back("LD_PRELOAD=" + std::string(LIBFAKETIME));
    env.push_back("FAKETIME=" + fakeTime);
    return env;
}

// Keys up to the printing.
void leadToThePrinting(ProgramProcess& run, const Program& p) {
    run.type(p.keys);
    if (p.askedAt.empty()) return;
    ASSERT_TRUE(run.shows(p.askedAt)) << run.output();
    run.type(p.laterKeys);
}

// What a fault-free run prints.
std::string referenceOutput(const Program& p) {
    Diskette d(p);
    ProgramProcess run({d.path, p.name, environmentFor({d / "LPT1.PRN", "", ""}), {}, false});
    leadToThePrinting(run, p);
    EXPECT_TRUE(run.shows(p.done, p.doneCount)) << run.output() << run.errors();
    run.type(p.endKeys);
    EXPECT_EQ(0, run.wait()) << run.errors();
    return readFile(d / "LPT1.PRN");
}

rlim_t limitFor(Limit limit, std::size_t before, std::size_t reference) {
    switch (limit) {
        case Limit::first:
            return before;
        case Limit::middle:
            return before + reference / 2;
        case Limit::last:
            return before + reference - 1;
        case Limit::none:
            break;
    }
    return RLIM_INFINITY;
}

class PrinterFaults : public ::testing::TestWithParam<std::tuple<int, int>> {
  protected:
    const Program& program() const { return programs[std::get<0>(GetParam())]; }
    const Fault& fault() const { return faults[std::get<1>(GetParam())]; }

    // The program started against the fault in a fresh diskette.
    std::unique_ptr<ProgramProcess> start(Diskette& d, Printer& printer) {
        printer = fault().make(d);
        before = fs::exists(printer.file) ? readFile(printer.file) : "";
        ProcessOptions options{
            d.path, program().name, environmentFor(printer), {}, fault().asOrdinaryUser};
        if (fault().limit != Limit::none) {
            options.fileSizeLimit = limitFor(fault().limit, before.size(), reference.size());
        }
        return std::make_unique<ProgramProcess>(options);
    }

    void clear(Diskette& d, ProgramProcess& run) {
        if (fault().clear) fault().clear(d);
        if (fault().limit != Limit::none) run.setFileSizeLimit(RLIM_INFINITY);
    }

    std::string printed(const Printer& printer) const {
        return fs::exists(printer.file) ? readFile(printer.file) : "";
    }

    std::string reference;
    std::string before;  // the printer file before the run
};

TEST_P(PrinterFaults, GivenUpItEndsNonZeroAndSaysWhatWasNotPrinted) {
    const Program& p = program();
    reference = referenceOutput(p);
    ASSERT_FALSE(reference.empty());
    Diskette d(p);
    Printer printer;
    auto run = start(d, printer);
    leadToThePrinting(*run, p);
    run->closeInput();
    const int status = run->wait();
    EXPECT_NE(0, status);
    EXPECT_NE(-1, status) << "it did not end";

    const std::string errors = run->errors();
    EXPECT_EQ(1, std::count(errors.begin(), errors.end(), '\n')) << errors;
    EXPECT_EQ(0u, errors.find(std::string(p.name) + ": ")) << errors;
    for (const std::string& part :
         {printer.target, std::string("error 27 (printer not ready)"), fault().reason}) {
        EXPECT_NE(std::string::npos, errors.find(part)) << part << "\n" << errors;
    }
    std::smatch counts;
    ASSERT_TRUE(std::regex_search(
        errors, counts, std::regex("([0-9]+) bytes? of ([0-9]+) statements? not printed")))
        << errors;
    EXPECT_EQ(1, run->count(p.prompt)) << run->output();
    EXPECT_GT(p.doneCount, run->count(p.done)) << "said done with the printing undelivered";
    EXPECT_EQ(0, run->count("VITAIN1 STARTED"));

    // Only whole statements of the run were added to what was there before.
    const std::string now = printed(printer);
    const std::string whole = before + reference;
    ASSERT_LE(now.size(), whole.size());
    EXPECT_EQ(whole.substr(0, now.size()), now);
    ASSERT_GE(now.size(), before.size());
    const std::size_t delivered = now.size() - before.size();
    const std::size_t notPrinted = std::stoul(counts[1].str());
    if (p.takesAllFirst) {
        EXPECT_EQ(reference.size(), delivered + notPrinted);
    } else {
        EXPECT_LE(delivered + notPrinted, reference.size());
    }
}

TEST_P(PrinterFaults, ClearedEveryStatementIsPrintedOnce) {
    const Program& p = program();
    reference = referenceOutput(p);
    ASSERT_FALSE(reference.empty());
    Diskette d(p);
    Printer printer;
    auto run = start(d, printer);
    leadToThePrinting(*run, p);
    ASSERT_TRUE(run->shows(p.prompt)) << run->output() << run->errors();
    run->type("k");  // the fault is still there: the retry fails again
    ASSERT_TRUE(run->shows(p.prompt, 2)) << run->output() << run->errors();
    EXPECT_GT(p.doneCount, run->count(p.done));
    clear(d, *run);
    run->type("k");
    ASSERT_TRUE(run->shows(p.done, p.doneCount)) << run->output() << run->errors();
    run->type(p.endKeys);
    EXPECT_EQ(0, run->wait()) << run->errors();
    EXPECT_EQ("", run->errors());
    EXPECT_EQ(before + reference, printed(printer));
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    std::string program = programs[std::get<0>(info.param)].name;
    program.resize(program.find('.'));
    return program + "_" + faults[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(Table, PrinterFaults,
                         ::testing::Combine(::testing::Range(0, int(std::size(programs))),
                                            ::testing::Range(0, int(std::size(faults)))),
                         caseName);

// The spooler takes its time; the data-entry program finds the job done and the spooler's pipe
// not among its descriptors.
TEST(PrinterPipe, TheJobHasEndedAndThePipeIsClosedWhenTheDataEntryProgramStarts) {
    const Program& p = programs[0];
    const std::string reference = referenceOutput(p);
    Diskette d(p);
    Printer printer = spooler(d, "");
    placeScript(d / "SPOOL",
                "readlink /proc/$$/fd/0 > PIPE\ncat > PART\nsleep 2\ncat PART >> LPT1.PRN");
    placeScript(d / "VITAIN1.EXE",
                "cp LPT1.PRN AT.START\nls -l /proc/$$/fd > FDS\necho VITAIN1 STARTED");
    ProgramProcess run({d.path, p.name, environmentFor(printer), {}, false});
    run.closeInput();
    EXPECT_EQ(0, run.wait()) << run.errors();
    EXPECT_EQ(earlierReport() + reference, readFile(d / "AT.START"));
    std::string pipe = readFile(d / "PIPE");
    ASSERT_EQ(0u, pipe.find("pipe:[")) << pipe;
    pipe.pop_back();
    const std::string fds = readFile(d / "FDS");
    EXPECT_NE(std::string::npos, fds.find(" 0 -> ")) << fds;
    EXPECT_EQ(std::string::npos, fds.find(pipe)) << pipe << " in\n" << fds;
}

// ---- In a terminal ----

// The program started in a tmux pane by a script with the environment of the table, its stderr
// to the file ERR.
void placeLauncher(Diskette& d, const Program& p, const Printer& printer,
                   const std::string& prefix = "") {
    std::string env;
    for (const std::string& setting : environmentFor(printer)) {
        const std::size_t eq = setting.find('=');
        env += setting.substr(0, eq + 1) + fixtures::shellQuoted(setting.substr(eq + 1)) + " ";
    }
    placeScript(d / "RUN.SH", "exec env " + env + prefix + "./" + p.name + " 2> ERR");
}

// What libfaketime leaves of the program in a pane, removed when the test is done with it.
struct LeftoversOf {
    explicit LeftoversOf(fixtures::TerminalSession& session) : terminal(session) {}
    ~LeftoversOf() {
        const std::string pid = terminal.programPid();
        if (!pid.empty()) fixtures::removeFakeTimeMemory(std::stoi(pid));
    }
    fixtures::TerminalSession& terminal;
};

// Keys as tmux sends them: text literally, each "\r" as the ENTER key.
void typeInTerminal(fixtures::TerminalSession& terminal, const std::string& keys) {
    std::size_t start = 0;
    for (std::size_t cr; (cr = keys.find('\r', start)) != std::string::npos; start = cr + 1) {
        if (cr > start) terminal.type(keys.substr(start, cr - start));
        terminal.keys("Enter");
    }
    if (start < keys.size()) terminal.type(keys.substr(start));
}

void leadToThePrinting(fixtures::TerminalSession& terminal, const Program& p) {
    typeInTerminal(terminal, p.keys);
    if (p.askedAt.empty()) return;
    ASSERT_TRUE(terminal.shows(p.askedAt)) << terminal.screen();
    typeInTerminal(terminal, p.laterKeys);
}

// The ERR file holds the one line that says what was not printed.
void expectOneLineNotPrinted(const Diskette& d, const Program& p, const std::string& naming) {
    const std::string err = readFile(d / "ERR");
    EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
    EXPECT_EQ(0u, err.find(std::string(p.name) + ": ")) << err;
    EXPECT_NE(std::string::npos, err.find(naming)) << err;
    EXPECT_TRUE(
        std::regex_search(err, std::regex("[0-9]+ bytes? of [0-9]+ statements? not printed")))
        << err;
}

// ESC ends VITA1's and PRSETUP's prompt when it is waiting as the handler is entered: the
// first ESC ends the wait and retries, the second is found when the retry has failed.
void escapeTwice(fixtures::TerminalSession& terminal) {
    for (int i = 0; i < 5 && terminal.exitStatus(1) < 0; ++i)
        terminal.keys("Escape Escape");
}

TEST(PrinterFaultsInATerminal, Vita1WithTheDiskFullMidRunRetriesOnAKeyAndEndsOnEscape) {
    const Program& p = programs[0];
    const std::string reference = referenceOutput(p);
    const std::string prompt = "    " + p.prompt + "\n";
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "cleared");
        Diskette d(p);
        const Printer printer = printerFile(d);
        const std::string whole = earlierReport() + reference;
        const std::size_t limit = earlierReport().size() + reference.size() / 2;
        placeLauncher(d, p, printer, "prlimit --fsize=" + std::to_string(limit) + ":unlimited ");
        fixtures::TerminalSession terminal(d.path, "RUN.SH");
        const LeftoversOf leftovers(terminal);
        ASSERT_TRUE(terminal.shows(prompt)) << terminal.screen();
        EXPECT_EQ(0u, terminal.screen().find(prompt)) << "row 1, column 5";
        const std::string atPrompt = readFile(printer.file);
        EXPECT_LE(atPrompt.size(), limit);
        EXPECT_EQ(whole.substr(0, atPrompt.size()), atPrompt);
        if (escape) {
            escapeTwice(terminal);
            EXPECT_EQ(1, terminal.exitStatus());
            expectOneLineNotPrinted(d, p, printer.target + ": File too large");
            EXPECT_EQ(atPrompt, readFile(printer.file));
            EXPECT_EQ(std::string::npos, terminal.screen().find("VITAIN1 STARTED"));
            continue;
        }
        terminal.keys("x");  // the fault stays: the prompt stays, nothing more is printed
        EXPECT_EQ(-1, terminal.exitStatus(1));
        EXPECT_EQ(0u, terminal.screen().find(prompt)) << terminal.screen();
        EXPECT_EQ(atPrompt, readFile(printer.file));
        const rlimit lifted{RLIM_INFINITY, RLIM_INFINITY};
        ASSERT_EQ(0, ::prlimit(std::stoi(terminal.programPid()), RLIMIT_FSIZE, &lifted, nullptr));
        terminal.keys("x");
        ASSERT_TRUE(terminal.shows("VITAIN1 STARTED")) << terminal.screen();
        EXPECT_EQ(0, terminal.exitStatus());
        EXPECT_EQ(whole, readFile(printer.file));
        EXPECT_EQ("", readFile(d / "ERR"));
    }
}

TEST(PrinterFaultsInATerminal, PrsetupWithAFailingSpoolerRetriesOnAKeyAndEndsOnEscape) {
    const Program& p = programs[1];
    const std::string reference = referenceOutput(p);
    const std::string prompt = "    " + p.prompt + "\n";
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "cleared");
        Diskette d(p);
        const Printer printer = spooler(d, "non-zero");
        placeLauncher(d, p, printer);
        fixtures::TerminalSession terminal(d.path, "RUN.SH");
        const LeftoversOf leftovers(terminal);
        ASSERT_TRUE(terminal.shows("ENTER Y=CONTINUE")) << terminal.screen();
        leadToThePrinting(terminal, p);
        ASSERT_TRUE(terminal.shows(prompt)) << terminal.screen();
        EXPECT_EQ(0u, terminal.screen().find(prompt)) << "row 1, column 5";
        EXPECT_EQ(std::string::npos, terminal.screen().find(p.done));
        EXPECT_EQ(std::string::npos, terminal.screen().find("jammed")) << "the spooler's stderr";
        EXPECT_EQ("run\n", readFile(d / "RUNS"));
        if (escape) {
            escapeTwice(terminal);
            EXPECT_EQ(1, terminal.exitStatus());
            expectOneLineNotPrinted(d, p,
                                    printer.target + ": exit status 3: SPOOL: printer jammed; " +
                                        std::to_string(reference.size()) +
                                        " bytes of 2 statements not printed");
            EXPECT_EQ(earlierReport(), readFile(printer.file));
            continue;
        }
        terminal.keys("x");  // the command is run again, and fails again
        EXPECT_TRUE(fixtures::eventually([&] { return readFile(d / "RUNS") == "run\nrun\n"; }));
        EXPECT_EQ(-1, terminal.exitStatus(1));
        EXPECT_EQ(0u, terminal.screen().find(prompt)) << terminal.screen();
        fs::remove(d / "FAULT");
        terminal.keys("x");
        ASSERT_TRUE(terminal.shows(p.done)) << terminal.screen();
        EXPECT_EQ(earlierReport() + reference, readFile(printer.file));
        terminal.keys("y");
        ASSERT_TRUE(terminal.shows("ENTER THE NUMBER OF YOUR SELECTION")) << terminal.screen();
        terminal.keys("1");
        EXPECT_EQ(0, terminal.exitStatus());
        EXPECT_EQ("", readFile(d / "ERR"));
    }
}

TEST(PrinterFaultsInATerminal, WhysmokeWithAMissingDirectoryRetriesOnAKeyAndEndsOnEscape) {
    const Program& p = programs[2];
    const std::string reference = referenceOutput(p);
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "cleared");
        Diskette d(p);
        const Printer printer{d / "OUT/LPT1.PRN", d / "OUT/LPT1.PRN", d / "OUT/LPT1.PRN"};
        placeLauncher(d, p, printer);
        fixtures::TerminalSession terminal(d.path, "RUN.SH");
        const LeftoversOf leftovers(terminal);
        ASSERT_TRUE(terminal.shows(p.done)) << terminal.screen();
        leadToThePrinting(terminal, p);
        // Row 25, the screen kept above it.
        const auto lastRow = [&] {
            std::string screen = terminal.screen();
            while (!screen.empty() && screen.back() == '\n')
                screen.pop_back();
            return screen.substr(screen.rfind('\n') + 1);
        };
        ASSERT_TRUE(fixtures::eventually([&] { return lastRow() == p.prompt; }))
            << terminal.screen();
        EXPECT_NE(std::string::npos, terminal.screen().find("A LONG HEALTHY LIFE!"));
        if (escape) {
            terminal.keys("Escape");  // at this program's prompt one ESC ends it
            EXPECT_EQ(1, terminal.exitStatus());
            expectOneLineNotPrinted(d, p,
                                    printer.target + ": No such file or directory; " +
                                        std::to_string(reference.size()) + " bytes of");
            EXPECT_FALSE(fs::exists(d / "OUT"));
            continue;
        }
        terminal.keys("x");  // the fault stays: the message comes back
        EXPECT_EQ(-1, terminal.exitStatus(1));
        EXPECT_TRUE(fixtures::eventually([&] { return lastRow() == p.prompt; }));
        fs::create_directory(d / "OUT");
        terminal.keys("x");
        ASSERT_TRUE(terminal.shows(p.done)) << terminal.screen();
        EXPECT_EQ(reference, readFile(printer.file));
        terminal.keys("x");
        ASSERT_TRUE(terminal.shows("You will be asked to answer some simple questions"));
        terminal.keys("Escape");
        EXPECT_EQ(0, terminal.exitStatus());
        EXPECT_EQ("", readFile(d / "ERR"));
    }
}

}  // namespace
