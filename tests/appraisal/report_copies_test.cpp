// Whole copies of the report: the copies loop prints identical copies, each ended by a form
// feed; a printer fault part-way sends the failed line again whole and the copy goes on.
#include <gtest/gtest.h>

#include <algorithm>

#include "appraisal/driver.h"
#include "appraisal/errors.h"
#include "tests/appraisal/report_fixture.h"

namespace {

using fixtures::fixturePerson;
using fixtures::ReportBench;

std::string oneCopy() {
    ReportBench bench;
    auto person = fixturePerson();
    appraisal::printReportCopy(*bench.console, *person);
    return bench.console->printerBytes();
}

TEST(ReportCopies, CopiesLoopPrintsWholeIdenticalCopies) {
    const std::string copy = oneCopy();
    ASSERT_EQ("\r\n", copy.substr(0, 2));  // each copy begins with an empty line
    ASSERT_EQ("\x0c\r\n", copy.substr(copy.size() - 3));
    // The detail page begins with the only other form feed.
    EXPECT_EQ(2, std::count(copy.begin(), copy.end(), '\x0c'));

    struct Case {
        float copies;
        int printed;
    };
    for (const Case& c : std::vector<Case>{{1, 1}, {3, 3}, {2.5f, 2}, {0, 0}, {-1, 0}}) {
        ReportBench bench;
        auto person = fixturePerson();
        person->run.printStyle.copiesPerAppraisal = c.copies;
        appraisal::printRecordCopies(*bench.console, *person);
        std::string expected;
        for (int i = 0; i < c.printed; ++i)
            expected += copy;
        EXPECT_EQ(expected, bench.console->printerBytes()) << c.copies << " copies";
    }
}

TEST(ReportCopies, EscapeBeforeACopyEndsTheProgramAfterTheCopyUnderWay) {
    ReportBench bench;
    auto person = fixturePerson();
    person->run.printStyle.copiesPerAppraisal = 3;
    bench.console->keyboard().push("x");     // dropped by the first copy's key test
    bench.console->keyboard().push("\x1b");  // found by the second
    EXPECT_THROW(appraisal::printRecordCopies(*bench.console, *person), console::ProgramEnd);
    EXPECT_EQ(oneCopy(), bench.console->printerBytes());
    EXPECT_EQ(0, console::fileTracker().openCount);
}

TEST(ReportCopies, PrinterOutOfPaperPartWaySendsTheFailedLineAgainWhole) {
    ReportBench bench;
    auto& console = *bench.console;
    appraisal::activateErrorHandler(console);
    auto person = fixturePerson();
    appraisal::ReportFiles files;
    appraisal::printSummaryPage(console, *person);
    console.memoryPrinter()->failNextWrites = 1;  // the first line of the recommendations
    console.scheduleKey("k", 2.0);
    appraisal::printRecommendations(console, *person, files);
    appraisal::printDetailPage(console, *person, files);
    appraisal::printClosingNotes(console, *person, files);
    EXPECT_EQ(oneCopy(), console.printerBytes());
    const auto& shown = console.transcript();
    EXPECT_NE(shown.end(),
              std::find(shown.begin(), shown.end(),
                        "    PRINTER NOT READY PLEASE CHECK PRINTER AND HIT ANY KEY TO CONTINUE"));
}

}  // namespace
