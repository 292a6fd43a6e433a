// The input checks: sex code, the ranges of EDT, the age letter and the rejection lines.
#include <gtest/gtest.h>

#include "appraisal/answers.h"
#include "appraisal/console_host.h"
#include "tests/appraisal/run_helpers.h"
#include "tests/support/test_console.h"

namespace {

using namespace appraisal;

// What one call of checkRecord leaves behind: its result, the record as changed by the check, the
// counters, and the printer, screen and file traces.
struct Checked {
    bool accepted = false;
    Person person;
    CheckResult checks;
    RunState run;
    std::string printer;
    std::vector<std::string> screen;
    std::vector<std::string> files;
};

// A white man of 40, 69 inches in shoes, 150 pounds, non-smoker: valid in the neutral tables,
// whose critical bounds are age 10..75, height 58..84, weight 50..600, smoking class 1..7.
Person validMan() {
    Person p;
    p.sexCode = 1;
    p.factor[f::raceSexGroup] = 1;
    p.factor[f::age] = 40;
    p.factor[f::heightInShoes] = 69;
    p.factor[f::weight] = 150;
    p.factor[f::frameSize] = 2;
    p.factor[f::smokingClass] = 7;
    return p;
}

// Runs one record through checkRecord on a fresh diskette and console. The person is taken by
// value, so the caller's record stays as it was and can be compared or used again. The tables are
// written before the check, which opens them as files.
Checked check(Person person, const fixtures::TableSet& set = fixtures::neutralTables()) {
    fixtures::Diskette disk;
    set.write(".");
    auto console = fixtures::testConsole("VITA1.EXE");
    // The longest letter line is 30 spaces and 57 characters, 87 columns, so a width of 132 holds
    // it unbroken.
    console->printer().setWidth(132);
    Checked out;
    console::fileTracker().events = &out.files;
    out.person = person;
    // Starting at 4 lets the tests tell an added rejection (5) from an untouched count (4) or one
    // that was reset.
    out.run.rejectedCount = 4;
    out.accepted = checkRecord(*console, out.person, out.checks, out.run);
    // The tracker points into the local result, so it must be detached before this function
    // returns.
    console::fileTracker().events = nullptr;
    out.printer = console->printerBytes();
    // The transcript is flushed before it is read, so that text still pending is part of the
    // result.
    console->screen().flushTranscript();
    out.screen = console->transcript();
    return out;
}

const std::string ageLetter80 =
    "\r\n\r\n" + std::string(30, ' ') + "YOUR ACTUAL AGE WAS INDICATED AS 80 .\r\n" +
    std::string(30, ' ') + "THE COMPUTER HAS BEEN PROGRAMMED TO APPRAISE THE\r\n" +
    std::string(30, ' ') + "RISKS OF PEOPLE WITHIN THE AGES OF 10 THRU 75.\r\n" +
    std::string(30, ' ') + "OUR BEST WISHES FOR MANY ADDITIONAL YEARS OF GOOD HEALTH.\r\n";

TEST(InputChecks, AValidRecordIsAcceptedSilentlyWithItsFilesClosed) {
    auto c = check(validMan());
    EXPECT_TRUE(c.accepted);
    EXPECT_EQ("", c.printer);
    EXPECT_EQ(std::vector<std::string>{"CHECK INPUT DATA FOR ERRORS"}, c.screen);
    EXPECT_EQ(0, c.checks.rejectFlag);
    EXPECT_EQ(0, c.checks.missingCount);
    EXPECT_EQ(4, c.run.rejectedCount);
    // The exact list fixes the nesting as well as the closing: the file opened first is closed
    // last.
    const std::vector<std::string> files = {"open RRSKFCT", "open EDT", "close EDT",
                                            "close RRSKFCT"};
    EXPECT_EQ(files, c.files);
}

// Critical values are checked in the order sex code, then rising factor number (2, 14, 15, 19),
// and the first bad one ends the check. Height 90 with weight 700 therefore reports only factor
// 14, and sex code 9 hides the bad age and height beside it. Age 80 prints the letter in place of
// the rejection line.
TEST(InputChecks, RejectionsPrintTheFirstInvalidValueOnly) {
    struct Case {
        const char* what;
        int sexCode;
        float age, height, weight, smokingClass;
        std::string printer;
    } cases[] = {
        {"sex code 3", 3, 40, 69, 150, 7, "\r\n*** THE VALUE OF  3 IS INVALID FOR FACTOR1 \r\n"},
        {"sex code 0", 0, 40, 69, 150, 7, "\r\n*** THE VALUE OF  0 IS INVALID FOR FACTOR1 \r\n"},
        {"sex code before ranges", 9, 8, 90, 150, 7,
         "\r\n*** THE VALUE OF  9 IS INVALID FOR FACTOR1 \r\n"},
        {"age 8 below 10", 1, 8, 69, 150, 7, "\r\n*** THE VALUE OF  8 IS INVALID FOR FACTOR2 \r\n"},
        {"age 75.5 above 75", 1, 75.5f, 69, 150, 7,
         "\r\n*** THE VALUE OF  75.5 IS INVALID FOR FACTOR2 \r\n"},
        {"height and weight: only height", 1, 40, 90, 700, 7,
         "\r\n*** THE VALUE OF  90 IS INVALID FOR FACTOR14\r\n"},
        {"weight 1500", 1, 40, 69, 1500, 7,
         "\r\n*** THE VALUE OF  1500 IS INVALID FOR FACTOR15\r\n"},
        {"smoking class 0", 1, 40, 69, 150, 0,
         "\r\n*** THE VALUE OF  0 IS INVALID FOR FACTOR19\r\n"},
        {"weight below 50", 1, 40, 69, 49.5f, 7,
         "\r\n*** THE VALUE OF  49.5 IS INVALID FOR FACTOR15\r\n"},
        {"age 80: the letter is the reason", 1, 80, 69, 150, 7, ageLetter80},
    };
    for (const auto& k : cases) {
        Person p = validMan();
        p.sexCode = std::int16_t(k.sexCode);
        p.factor[f::age] = k.age;
        p.factor[f::heightInShoes] = k.height;
        p.factor[f::weight] = k.weight;
        p.factor[f::smokingClass] = k.smokingClass;
        p.factor[22] = -1;  // a non-critical value out of range after all the critical ones
        auto c = check(p);
        EXPECT_FALSE(c.accepted) << k.what;
        EXPECT_EQ(k.printer, c.printer) << k.what;
        EXPECT_EQ(1, c.checks.rejectFlag) << k.what;
        EXPECT_EQ(5, c.run.rejectedCount) << k.what;
        // The codes 3, 0 and 9 come back as 1; in the other cases the code was 1 from the start.
        EXPECT_EQ(1, c.person.sexCode) << k.what;
        EXPECT_EQ(-1.0f, c.person.factor[22]) << k.what << ": checking stopped at the rejection";
        EXPECT_EQ(0, c.checks.missingCount) << k.what;
        // Two opens and two closes: a rejection part way through still closes both files.
        EXPECT_EQ(4u, c.files.size()) << k.what;
    }
}

TEST(InputChecks, BothBoundsAreAcceptedValues) {
    for (float age : {10.0f, 75.0f}) {
        for (float height : {58.0f, 84.0f}) {
            Person p = validMan();
            p.factor[f::age] = age;
            p.factor[f::heightInShoes] = height;
            p.factor[f::smokingClass] = 1;
            auto c = check(p);
            EXPECT_TRUE(c.accepted) << age << " " << height;
            EXPECT_EQ("", c.printer);
        }
    }
}

// In edt the first index is the factor, the second is 1 for the upper bound, and the third is 1
// for men and 2 for women. At 301 pounds the woman exceeds her 300 while the man is still below
// his 600.
TEST(InputChecks, WomenAreCheckedAgainstTheirOwnBounds) {
    auto set = fixtures::neutralTables();
    set.edt[15][1][2] = 300;  // women's highest accepted weight
    Person woman = validMan();
    woman.sexCode = 2;
    woman.factor[f::weight] = 301;
    EXPECT_FALSE(check(woman, set).accepted);
    Person man = validMan();
    man.factor[f::weight] = 301;
    EXPECT_TRUE(check(man, set).accepted);
}

// A bad non-critical value becomes 0 and its name is listed from index 1, padded to 8 characters,
// while the record stays accepted. A value within its range, such as 0.5, is left as it is.
TEST(InputChecks, NonCriticalValuesAreBlankedAndNamed) {
    Person p = validMan();
    p.factor[3] = 8;      // above 7
    p.factor[26] = -1;    // below 0
    p.factor[38] = 0.5f;  // within
    auto set = fixtures::neutralTables();
    set.edt[3][1][1] = 7;
    set.factorName[26] = "LUNGS";
    auto c = check(p, set);
    EXPECT_TRUE(c.accepted);
    EXPECT_EQ("", c.printer);
    EXPECT_EQ(0.0f, c.person.factor[3]);
    EXPECT_EQ(0.0f, c.person.factor[26]);
    EXPECT_EQ(0.5f, c.person.factor[38]);
    EXPECT_EQ(2, c.checks.missingCount);
    EXPECT_EQ("FACTOR3 ", c.checks.missingFactorName[1]);
    EXPECT_EQ("LUNGS   ", c.checks.missingFactorName[2]);
    EXPECT_EQ(4, c.run.rejectedCount);
}

// A rejected record can come back partly changed: factor 3 is blanked and counted before height 57
// fails at factor 14, and factor 20 is never reached.
TEST(InputChecks, ANonCriticalValueBeforeACriticalOneIsBlankedThenTheRecordRejected) {
    Person p = validMan();
    p.factor[3] = -2;
    p.factor[f::heightInShoes] = 57;
    p.factor[20] = -3;  // after the rejection: left alone
    auto c = check(p);
    EXPECT_FALSE(c.accepted);
    EXPECT_EQ("\r\n*** THE VALUE OF  57 IS INVALID FOR FACTOR14\r\n", c.printer);
    EXPECT_EQ(0.0f, c.person.factor[3]);
    EXPECT_EQ(1, c.checks.missingCount);
    EXPECT_EQ("FACTOR3 ", c.checks.missingFactorName[1]);
    EXPECT_EQ(-3.0f, c.person.factor[20]);
}

TEST(InputChecks, AgeLetterForSeventySixAndOver) {
    auto set = fixtures::neutralTables();
    // The upper age bound of 75 would reject 76 by itself, so it is raised to 99 to leave the
    // letter as the sole effect of the age.
    set.edt[2][1][1] = 99;
    // Valid at 76: the letter alone does not reject.
    Person p = validMan();
    p.factor[f::age] = 76;
    auto c = check(p, set);
    EXPECT_TRUE(c.accepted);
    std::string letter76 = ageLetter80;
    // The replacement has the same length as the text found, so the rest of the letter keeps its
    // layout.
    letter76.replace(letter76.find("80 ."), 4, "76 .");
    EXPECT_EQ(letter76, c.printer);
    // Any invalid value rejects such a person, without a line and without blanking it.
    p.factor[3] = -1;
    c = check(p, set);
    EXPECT_FALSE(c.accepted);
    EXPECT_EQ(letter76, c.printer);
    EXPECT_EQ(-1.0f, c.person.factor[3]);
    EXPECT_EQ(0, c.checks.missingCount);
}

// Both calls share one console, and only the file changes between them. Weight 150 passes under
// the first bound of 600 and fails under 140, which would go unnoticed if the bounds were kept
// from the first call.
TEST(InputChecks, BoundsAreReadAgainForEveryRecord) {
    fixtures::Diskette disk;
    auto set = fixtures::neutralTables();
    set.write(".");
    auto console = fixtures::testConsole("VITA1.EXE");
    Person p = validMan();
    CheckResult checks;
    RunState run;
    EXPECT_TRUE(checkRecord(*console, p, checks, run));
    set.edt[15][1][1] = 140;
    set.write(".");
    EXPECT_FALSE(checkRecord(*console, p, checks, run));
    // The new upper bound of factor 15 is the one that rejects.
    ASSERT_EQ(1u, checks.rejections.size());
    EXPECT_EQ(15, checks.rejections[0].factorNo);
    EXPECT_EQ(140.0f, ConsoleHost(*console).loadEdt()[15][1][1]);
    // The count starts from a new RunState, so 1 means that only the second call rejected.
    EXPECT_EQ(1, run.rejectedCount);
}

}  // namespace
