// VITAIN1 started by VITA1 at the end of a run, in a real terminal: before its form it shows the
// outcome of that run from the run record, and names the persons who were not appraised.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/batch_fixture.h"

namespace {

using fixtures::DefaultDiskette;

TEST(AfterRun, DataEntryShowsTheRunThatJustEndedAndNamesTheRejected) {
    DefaultDiskette disk;
    std::filesystem::remove(disk.dir + "/VITAIN1.EXE");
    std::filesystem::copy_file(VITAIN1_PROGRAM, disk.dir + "/VITAIN1.EXE");
    fixtures::TerminalSession session(disk.dir, "VITA1.EXE");
    ASSERT_TRUE(session.shows("PRESS ANY KEY TO GO ON TO THE DATA ENTRY FORM")) << session.screen();
    const std::string screen = session.screen();
    for (const char* text :
         {"THE APPRAISAL RUN THAT JUST ENDED", "RECORDS READ          25",
          "APPRAISED             20", "REJECTED              5", "ABANDONED             0",
          "REJECTED   HD-21  ARTHUR, PEMBERTON", "YOUR ACTUAL AGE WAS INDICATED AS 80 .",
          "REJECTED   HD-22  SOPHIE, LAMBERT", "*** THE VALUE OF  8 IS INVALID FOR AGE",
          "REJECTED   HD-23  CHRIS, UNDERWOOD", "*** THE VALUE OF  3 IS INVALID FOR RACE-SEX",
          "REJECTED   HD-24  VERNON, MILLS", "*** THE VALUE OF  1500 IS INVALID FOR WEIGHT",
          "REJECTED   HD-25  DENNIS, OCONNOR", "*** THE VALUE OF  0 IS INVALID FOR SMOKING"}) {
        EXPECT_NE(std::string::npos, screen.find(text)) << text << "\n" << screen;
    }
    session.keys("Enter");
    EXPECT_TRUE(fixtures::eventually([&] {
        return session.screen().find("THE APPRAISAL RUN THAT JUST ENDED") == std::string::npos;
    })) << session.screen();
}

// Started on its own, the data-entry program has no run to tell of and goes to its form.
TEST(AfterRun, DataEntryStartedOnItsOwnShowsNoRun) {
    DefaultDiskette disk;
    ASSERT_EQ(0, disk.runVita1("RUNLOG.CSV"));
    std::filesystem::copy_file(VITAIN1_PROGRAM, disk.dir + "/DATAENTR.EXE");
    fixtures::TerminalSession session(disk.dir, "DATAENTR.EXE");
    ASSERT_TRUE(fixtures::eventually(
        [&] { return session.screen().find_first_not_of(" \n") != std::string::npos; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(std::string::npos, session.screen().find("THE APPRAISAL RUN THAT JUST ENDED"))
        << session.screen();
}

}  // namespace
