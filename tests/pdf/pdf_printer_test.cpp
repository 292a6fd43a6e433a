// The pdf: printer setting: one document per job under a name no earlier document has, the
// spooler command with the document as its last argument, and failures at the job's end that
// go through the program's error handler and can be retried.
#include "pdf/pdf_printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "console/backends.h"
#include "console/basic_error.h"
#include "console/console.h"
#include "tests/support/fixture_tables.h"
#include "tests/support/test_console.h"

namespace {

namespace fs = std::filesystem;

// Gives the text pdftotext finds in the document. Its exit status is ignored, so a file it cannot
// read shows up as missing text in the caller's comparison. The path stands in single quotes and
// so must not contain one.
std::string pdfText(const std::string& path) {
    std::string out;
    FILE* pipe = ::popen(("pdftotext '" + path + "' -").c_str(), "r");
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so the names are sorted to give the same list on each
    // run.
    std::sort(names.begin(), names.end());
    return names;
}

class PdfPrinter : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = fixtures::makeTempDirectory("pdf-printer"); }
    // A test may leave the directory without write permission, and then its entries could not be
    // removed; the mode is restored first.
    void TearDown() override {
        ::chmod(dir_.c_str(), 0755);
        fs::remove_all(dir_);
    }
    std::string dir_;
};

// The text before the bar is the path and the text after it the command, blanks inside it kept. An
// empty path becomes "./", with or without a command.
TEST(PdfSetting, PathAndSpoolerCommand) {
    struct Case {
        std::string argument, path, command;
    };
    const Case cases[] = {
        {"out/", "out/", ""},
        {"report.pdf", "report.pdf", ""},
        {"out|lp -d office", "out", "lp -d office"},
        {"|lp", "./", "lp"},
        {"", "./", ""},
    };
    for (const Case& c : cases) {
        const pdf::PdfDestination d = pdf::parsePdfSetting(c.argument);
        EXPECT_EQ(c.path, d.path) << c.argument;
        EXPECT_EQ(c.command, d.spoolCommand) << c.argument;
    }
}

// Attempt 0 adds no number; a later attempt puts "-N" before the ".pdf" ending, or at the end when
// there is none. A dot in a directory name or at the start of a file name does not begin an
// ending: "a.b/report" at attempt 3 gives "a.b/report-3".
TEST(PdfSetting, NamesOfTheDocuments) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so these fields are 2 January 2026,
    // 03:04:05, written as 20260102-030405.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 2;
    t.tm_hour = 3;
    t.tm_min = 4;
    t.tm_sec = 5;
    struct Case {
        std::string path;
        bool directory;
        int attempt;
        std::string name;
    };
    const Case cases[] = {
        {"out", true, 0, "out/VITA1-20260102-030405.pdf"},
        {"out/", true, 2, "out/VITA1-20260102-030405-2.pdf"},
        {"report.pdf", false, 0, "report.pdf"},
        {"report.pdf", false, 1, "report-1.pdf"},
        {"a.b/report", false, 3, "a.b/report-3"},
        {"dir/.hidden", false, 1, "dir/.hidden-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.name, pdf::pdfJobName(c.path, c.directory, "VITA1", t, c.attempt)) << c.path;
}

TEST_F(PdfPrinter, EachJobIsADocumentThatNeverReplacesAnEarlierOne) {
    // Two targets share one directory, given once with and once without the final slash. Their
    // jobs normally end within the same second, when the time stamp alone cannot keep the names
    // apart.
    pdf::PdfPrinterTarget first({dir_ + "/", ""}, "VITA1.EXE");
    pdf::PdfPrinterTarget second({dir_, ""}, "VITA1.EXE");
    // The literal is split because a hex escape takes every hex digit that follows: the F of FIRST
    // would otherwise become part of \x0f.
    first.write(
        "\x0f"
        "FIRST REPORT\r\n\x0c\r\n");
    second.write("SECOND REPORT\r\n");
    first.endJob();
    second.endJob();
    ASSERT_EQ(1u, first.documents().size());
    ASSERT_EQ(1u, second.documents().size());
    EXPECT_NE(first.documents()[0], second.documents()[0]);
    for (const auto& name : filesIn(dir_)) {
        EXPECT_TRUE(name.starts_with("VITA1-")) << name;
        EXPECT_TRUE(name.ends_with(".pdf")) << name;
    }
    EXPECT_EQ(2u, filesIn(dir_).size());
    // pdftotext closes each page with a form feed. The single one here shows that the line end
    // after the printed form feed starts no second page.
    EXPECT_EQ("FIRST REPORT\n\n\x0c", pdfText(first.documents()[0]));
    EXPECT_EQ("SECOND REPORT\n\n\x0c", pdfText(second.documents()[0]));

    // The next job of the same target is a document of its own; a job that printed nothing
    // (or only control codes) is none.
    first.write("THIRD\r\n");
    first.endJob();
    // The length is given because the string would otherwise end at its first zero byte and be
    // empty.
    first.write(std::string("\0\0\0\r\n", 5));
    first.endJob();
    first.endJob();
    // FIRST REPORT and THIRD; the directory holds SECOND REPORT from the other target as well.
    EXPECT_EQ(2u, first.documents().size());
    EXPECT_EQ(3u, filesIn(dir_).size());
}

TEST_F(PdfPrinter, APathNotEndingInPdfIsADirectoryMadeForTheDocuments) {
    pdf::PdfPrinterTarget target({dir_ + "/reports", ""}, "PRSETUP.EXE");
    target.write("SAMPLE\r\n");
    target.endJob();
    ASSERT_EQ(1u, target.documents().size());
    EXPECT_TRUE(target.documents()[0].starts_with(dir_ + "/reports/PRSETUP-"));
    EXPECT_TRUE(fs::is_directory(dir_ + "/reports"));
}

TEST_F(PdfPrinter, AFileNameThatIsTakenGetsANumberedSibling) {
    const std::string report = dir_ + "/report.pdf";
    fixtures::writeFile(report, "an earlier document");
    pdf::PdfPrinterTarget target({report, ""}, "WHYSMOKE.EXE");
    target.write("TEXT\r\n");
    target.endJob();
    EXPECT_EQ("an earlier document", fixtures::readFile(report));
    ASSERT_EQ(std::vector<std::string>{dir_ + "/report-1.pdf"}, target.documents());
}

TEST_F(PdfPrinter, TheSpoolerGetsTheDocumentAsItsLastArgumentNeverAsShellText) {
    // A directory whose name the shell would run if it were spliced into the command line
    // (in the current directory, which the command shares).
    const std::string out = dir_ + "/out $(touch ran) `touch ran` ;x";
    // A file left by an earlier run would make the check at the end meaningless.
    ASSERT_FALSE(fs::exists("ran"));
    const std::string args = dir_ + "/args";
    // printf repeats its format for each argument, so the file gets "first" on one line and the
    // appended document path on the next. A redirection in the middle of a command does not end
    // its argument list.
    pdf::PdfPrinterTarget target({out + "/", "printf '%s\\n' first >'" + args + "'"},
                                 "PRSETUP.EXE");
    target.write("SAMPLE\r\n");
    target.endJob();
    ASSERT_EQ(1u, target.documents().size());
    EXPECT_EQ("first\n" + target.documents()[0] + "\n", fixtures::readFile(args));
    EXPECT_FALSE(fs::exists("ran"));
    EXPECT_TRUE(target.documents()[0].starts_with(out + "/PRSETUP-"));
}

TEST_F(PdfPrinter, AFailedSpoolerIsPrinterNotReadyAndTheRetryHandsOnTheSameDocument) {
    const std::string ok = dir_ + "/ok";
    // The document path is appended after ":", which ignores its arguments. Until the file "ok"
    // exists, test fails and its status 1 becomes that of the whole command.
    pdf::PdfPrinterTarget target(
        {dir_ + "/", "echo 'no printer here' >&2; test -e '" + ok + "' && :"}, "VITA1.EXE");
    target.write("REPORT\r\n");
    try {
        target.endJob();
        FAIL() << "the failed spooler went unnoticed";
    } catch (const console::BasicError& e) {
        EXPECT_EQ(console::error::outOfPaper, e.number());
        EXPECT_NE(std::string::npos, e.where().find("it ended with exit status 1: no printer here"))
            << e.where();
    }
    // The document is already on disk but is listed only once the spooler has succeeded.
    EXPECT_TRUE(target.documents().empty());
    fixtures::writeFile(ok, "");
    target.endJob();
    EXPECT_EQ(1u, target.documents().size());
    EXPECT_EQ(2u, filesIn(dir_).size());  // the document and "ok"
}

TEST_F(PdfPrinter, ADocumentThatCannotBeWrittenIsPrinterNotReadyUntilItCan) {
    ::chmod(dir_.c_str(), 0555);
    pdf::PdfPrinterTarget target({dir_ + "/", ""}, "VITA1.EXE");
    // Permission bits do not hold root back, so the job has to end as an ordinary user for the
    // write to fail.
    fixtures::asOrdinaryUser([&] {
        target.write("REPORT\r\n");
        try {
            target.endJob();
            // FAIL returns from the lambda only; the test body goes on after it.
            FAIL() << "the unwritable directory went unnoticed";
        } catch (const console::BasicError& e) {
            EXPECT_EQ(console::error::outOfPaper, e.number());
            EXPECT_NE(std::string::npos, e.where().find("Permission denied")) << e.where();
        }
    });
    EXPECT_TRUE(filesIn(dir_).empty());
    ::chmod(dir_.c_str(), 0777);
    // Nothing is written to the target again: the text of the failed job is still held and goes
    // into this document.
    fixtures::asOrdinaryUser([&] { target.endJob(); });
    ASSERT_EQ(1u, target.documents().size());
    EXPECT_EQ("REPORT\n\n\x0c", pdfText(target.documents()[0]));
}

TEST_F(PdfPrinter, TheConsoleEndsTheJobAtTheEndThroughTheErrorHandler) {
    const std::string ok = dir_ + "/ok";
    console::ConsoleParts parts;
    parts.clock = std::make_unique<fixtures::VirtualClock>();
    parts.renderer = std::make_unique<fixtures::NullRenderer>();
    parts.audio = std::make_unique<console::NullAudioOutput>();
    auto target = std::make_unique<pdf::PdfPrinterTarget>(
        pdf::PdfDestination{dir_ + "/", "test -e '" + ok + "' && :"}, "VITA1.EXE");
    // The console takes over ownership below, but the object stays where it is, so this reference
    // holds as long as the console lives.
    const pdf::PdfPrinterTarget& pdfTarget = *target;
    parts.printer = std::move(target);
    console::Console console("VITA1.EXE", std::move(parts));
    std::vector<int> errors;
    console.setErrorHandler([&](const console::BasicError& e, int) {
        errors.push_back(e.number());
        fixtures::writeFile(ok, "");  // the operator fixes the printer and presses a key
    });
    console.printer().printLine("REPORT");
    // end() leaves by ProgramEnd even when the job succeeds. The first attempt fails and calls the
    // handler, which creates "ok"; once it returns, the job is tried again, hence one error and
    // one document.
    EXPECT_THROW(console.end(), console::ProgramEnd);
    EXPECT_EQ(std::vector<int>{console::error::outOfPaper}, errors);
    EXPECT_EQ(1u, pdfTarget.documents().size());
}

}  // namespace
