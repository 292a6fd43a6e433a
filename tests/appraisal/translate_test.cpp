// Translation of the answers into the factor record.
#include <gtest/gtest.h>

#include "appraisal/answers.h"
#include "console/console.h"
#include "tests/support/test_console.h"

namespace {

using namespace appraisal;

// Results of one translation. Person and run start new for each call of translate, so no factor or
// counter carries over from one case to the next; the counters of 1 expected below rest on this.
struct Translated {
    Person person;
    RunState run;
    std::vector<std::string> screen;
};

// The record is taken by value, so a test can go on changing its own copy and translate it again,
// as MilesPerYear does, or compare the screen with it afterwards.
Translated translate(AnswerRecord a) {
    auto console = fixtures::testConsole();
    Translated t;
    translateAnswers(*console, a, t.person, t.run);
    // Flushed before the transcript is copied, so that the line translateAnswers has just written
    // is among the rows.
    console->screen().flushTranscript();
    t.screen = console->transcript();
    return t;
}

// A record that the tests change one answer at a time. Only answers 1 to 5 are set here; the
// expected values for the others depend on their being left as a new AnswerRecord has them.
AnswerRecord baseRecord(int sexCode = 1) {
    AnswerRecord a;
    a.idText = "HD-99";
    a.sexCode = std::int16_t(sexCode);
    a.raceCode = 1;
    a.answer[1] = 40;
    // Answers 2 and 3 are feet and inches: 5 * 12 + 10 = 70 inches without shoes.
    a.answer[2] = 5;
    a.answer[3] = 10;
    a.answer[4] = 160;
    // Status 3 is not smoking, so the smoking class is 7 unless a test sets another status.
    a.answer[5] = 3;
    return a;
}

TEST(Translation, ScreenLineHeightAndCounters) {
    auto man = translate(baseRecord(1));
    EXPECT_EQ(std::vector<std::string>{"TRANSLATE DATA FOR: HD-99 ON FORM B"}, man.screen);
    // Shoes add 1 inch for a man and 2 for a woman: 70 becomes 71 or 72, while heightInches stays
    // 70 for both.
    EXPECT_EQ(71.0f, man.person.factor[f::heightInShoes]);
    EXPECT_EQ(70, man.person.heightInches);
    EXPECT_EQ(1, man.run.recordNo);
    EXPECT_EQ(1, man.run.pass);
    EXPECT_EQ(2.0f, man.person.factor[f::frameSize]);
    auto woman = translate(baseRecord(2));
    EXPECT_EQ(72.0f, woman.person.factor[f::heightInShoes]);
    EXPECT_EQ(70, woman.person.heightInches);
}

// The line is whole for identifications of any length, also those longer than the line's
// own buffer (the screen wraps them onto the next rows).
TEST(Translation, ScreenLineOfAnyLengthOfIdentification) {
    // The letters are added to the 5 characters of HD-99, and the fixed words take 30 more, so 97,
    // 98 and 99 make lines of 132, 133 and 134 characters.
    for (const std::size_t length : {0, 1, 97, 98, 99, 150, 300}) {
        AnswerRecord a = baseRecord();
        for (std::size_t i = 0; i < length; ++i)
            a.idText += char('A' + i % 26);
        const auto t = translate(a);
        std::string rows;
        // The rows are joined with nothing between them, so a character lost or added where the
        // line wraps makes the comparison fail.
        for (const std::string& row : t.screen)
            rows += row;
        EXPECT_EQ("TRANSLATE DATA FOR: " + a.idText + " ON FORM B", rows) << length;
    }
}

// Race code 2 adds 2 to the sex code, so a woman with race 2 is group 4. The other codes tried, 0,
// 1, 3 and 9, leave the sex code as the group.
TEST(Translation, RaceAndSexGiveTheGroup) {
    struct Case {
        int sex, race, group;
    } cases[] = {{1, 0, 1}, {1, 1, 1}, {2, 3, 2}, {1, 2, 3}, {2, 2, 4}, {2, 9, 2}};
    for (const auto& c : cases) {
        auto a = baseRecord(c.sex);
        a.raceCode = std::int16_t(c.race);
        auto t = translate(a);
        EXPECT_EQ(float(c.group), t.person.factor[f::raceSexGroup]) << c.sex << "/" << c.race;
    }
}

TEST(Translation, MilesPerYear) {
    auto a = baseRecord();
    EXPECT_EQ(1000.0f, translate(a).person.factor[f::milesPerYear]);
    a.answer[15] = 8000;
    EXPECT_EQ(8000.0f, translate(a).person.factor[f::milesPerYear]);
}

// A daily count of 0 and one of -1 differ: 0 settles the class as 0 even with 3 cigars and 3
// pipes, while -1 lets the pipes and cigars decide. Someone who quit 4 years ago keeps the class
// of the former amount and the years; after 12 years the class is 7 and the years are 0.
TEST(Translation, SmokingRule) {
    struct Case {
        float status, perDay, cigars, pipes, years;
        float smokingClass, yearsSinceQuitting;
    } cases[] = {
        {3, 0, 0, 0, 0, 7, 0},   // not smoking
        {2, 0, 0, 0, 12, 7, 0},  // quit 12 years ago
        {2, 25, 0, 0, 4, 2, 4},  // quit 4 years ago, was 25 a day
        {2, 25, 0, 0, 0, 0, 0},  // quit, years not given
        {1, 0, 3, 3, 0, 0, 0},   // smokes, no count: the other amounts are not looked at
        {1, 45, 0, 0, 0, 1, 0},  // 40 or more
        {1, 10, 0, 0, 0, 3, 0},  // 10 up to 19
        {1, 1, 0, 0, 0, 4, 0},   // 1 up to 9
        {4, 20, 0, 0, 0, 0, 0},  // status above 3
        {0, 0, 0, 0, 0, 7, 0},   // no status
        {1, -1, 0, 6, 0, 5, 0},  // no count: pipes 5 or more
        {1, -1, 2, 6, 0, 5, 0},  // then cigars 1 to 4 override
        {1, -1, 0, 2, 0, 6, 0},  // pipes 1 to 4
    };
    for (const auto& c : cases) {
        auto a = baseRecord();
        a.answer[5] = c.status;
        a.answer[6] = c.perDay;
        a.answer[7] = c.cigars;
        a.answer[8] = c.pipes;
        a.answer[9] = c.years;
        auto t = translate(a);
        EXPECT_EQ(c.smokingClass, t.person.factor[f::smokingClass])
            << c.status << " " << c.perDay << " " << c.years;
        EXPECT_EQ(c.yearsSinceQuitting, t.person.factor[f::yearsSinceQuitting]);
    }
}

// The amounts are added before any rounding: 2 + 0.4 + 0.4 = 2.8 is class 4, whereas rounding each
// first would give 2, which is class 5. Status 0 is classed by amount like status 1, and status 4
// gives 0 whatever the amounts.
TEST(Translation, DrinkingRule) {
    struct Case {
        float status, beer, wine, spirits, drinkingClass;
    } cases[] = {
        {2, 0, 0, 0, 6},       {3, 0, 0, 0, 7},  {4, 9, 9, 9, 0},
        {1, 2, 0.4f, 0.4f, 4}, {1, 41, 0, 0, 1}, {1, 40, 0, 0, 2},
        {0, 24, 0, 0, 3},      {1, 1, 1, 0, 5},  {1, 0, 0, 0.4f, 0},
    };
    for (const auto& c : cases) {
        auto a = baseRecord();
        a.answer[10] = c.status;
        a.answer[11] = c.beer;
        a.answer[12] = c.wine;
        a.answer[13] = c.spirits;
        EXPECT_EQ(c.drinkingClass, translate(a).person.factor[f::drinkingClass])
            << c.status << " " << c.beer << " " << c.wine << " " << c.spirits;
    }
}

// A higher total gives a lower class number: 16 and 17 are class 3, 24 is class 2 and 37 is class
// 1. The third row's answers lie outside the choices and score fixed points, written out as a sum
// in the order of the columns.
TEST(Translation, PointsRule) {
    struct Case {
        float a28, a29, a30, a31, a32, a41;
        int points;
        float pointsClass;
    } cases[] = {
        {1, 1, 1, 1, 1, 1, 16, 3},
        {2, 3, 3, 1, 2, 4, 37, 1},
        {0, 7, 6, 6, 6, 6, 3 + 5 + 5 + 3 + 5 + 3, 2},
        {1.5f, 1, 1, 1, 1, 1, 17, 3},  // 1.5 rounds to 2
    };
    for (const auto& c : cases) {
        auto a = baseRecord();
        a.answer[28] = c.a28;
        a.answer[29] = c.a29;
        a.answer[30] = c.a30;
        a.answer[31] = c.a31;
        a.answer[32] = c.a32;
        a.answer[41] = c.a41;
        auto t = translate(a);
        EXPECT_EQ(c.points, t.person.pointsTotal);
        EXPECT_EQ(c.pointsClass, t.person.factor[f::pointsClass]);
    }
}

TEST(Translation, GradedAndCopiedFactors) {
    auto a = baseRecord();
    a.answer[14] = 2;
    a.answer[16] = 24.9f;
    a.answer[17] = 3;
    a.answer[18] = 1;
    a.answer[19] = 2;
    a.answer[20] = 1;
    a.answer[21] = 3;
    a.answer[22] = 2;
    a.answer[23] = 2;
    a.answer[24] = 1;
    a.answer[25] = 150;
    a.answer[26] = 95;
    a.answer[27] = 220;
    a.answer[33] = 2;
    a.answer[34] = 4;
    auto t = translate(a);
    const auto& x = t.person.factor;
    EXPECT_EQ(2.0f, x[17]);
    EXPECT_EQ(2.0f, x[8]);
    EXPECT_EQ(3.0f, x[18]);
    EXPECT_EQ(2.0f, x[21]);
    EXPECT_EQ(2.0f, x[22]);
    EXPECT_EQ(1.0f, x[13]);
    EXPECT_EQ(3.0f, x[26]);
    EXPECT_EQ(2.0f, x[29]);
    EXPECT_EQ(2.0f, x[27]);
    EXPECT_EQ(1.0f, x[24]);
    EXPECT_EQ(150.0f, x[f::systolicPressure]);
    EXPECT_EQ(95.0f, x[f::diastolicPressure]);
    EXPECT_EQ(2.0f, x[12]);
    EXPECT_EQ(2.0f, x[4]);
    EXPECT_EQ(2.0f, x[5]);
    for (int n : {9, 23, 25, 28, 30, 31, 32, 33, 34, 36, 37})
        EXPECT_EQ(0.0f, x[n]) << n;

    // Each row changes one answer of a new base record and looks at one factor. The values sit at
    // the edges of the grades: for answer 27, 219 gives 3 but 220, above, gives 2. Some codes are
    // reordered, not copied: answer 18 turns 1, 2, 3 into 2, 1, 3.
    struct Graded {
        int answer;
        float value;
        int factor;
        float expected;
    } graded[] = {
        {16, 14.9f, 8, 1}, {16, 25, 8, 3}, {16, 75, 8, 4},   {18, 2, 21, 1},   {18, 3, 21, 3},
        {18, 4, 21, 0},    {27, 0, 12, 0}, {27, 219, 12, 3}, {27, 280, 12, 1}, {33, 4, 4, 0},
        {34, 1, 5, 1},     {34, 3, 5, 3},  {34, 0, 5, 2},    {34, 5, 5, 0},
    };
    for (const auto& g : graded) {
        auto b = baseRecord();
        b.answer[g.answer] = g.value;
        EXPECT_EQ(g.expected, translate(b).person.factor[g.factor]) << g.answer << "=" << g.value;
    }
}

// For a woman, answer 35 = 1 gives factor 35 the value 7 ahead of the other answers. Otherwise it
// is 5 minus answer 36, so 3 gives 2, but answer 37 = 2 raises that to 5; an answer 36 of 0 gives
// 0, not 5. Factor 38 starts at 1 when answer 38 is 1 and at 3 otherwise, and answer 39 = 1 adds
// 1: answers 2 and 1 give 4.
TEST(Translation, WomensRules) {
    struct Case {
        int sex;
        float a35, a36, a37, a38, a39;
        float factor35, factor38;
    } cases[] = {
        {1, 1, 1, 2, 1, 1, 0, 0},  // a man: both 0 whatever the answers
        {2, 1, 3, 2, 1, 1, 7, 2}, {2, 0, 3, 0, 2, 1, 2, 4},
        {2, 0, 3, 2, 2, 2, 5, 3}, {2, 0, 4, 2, 1, 2, 1, 1},  // answer 36 = 4 keeps 5 - 4
        {2, 0, 0, 0, 0, 0, 0, 3},
    };
    for (const auto& c : cases) {
        auto a = baseRecord(c.sex);
        a.answer[35] = c.a35;
        a.answer[36] = c.a36;
        a.answer[37] = c.a37;
        a.answer[38] = c.a38;
        a.answer[39] = c.a39;
        auto t = translate(a);
        EXPECT_EQ(c.factor35, t.person.factor[35]) << c.sex << " " << c.a36 << " " << c.a37;
        EXPECT_EQ(c.factor38, t.person.factor[38]) << c.sex << " " << c.a38 << " " << c.a39;
    }
}

}  // namespace
