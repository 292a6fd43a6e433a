// The words of the recommendations as the run record keeps them: the text files' own texts at
// their full length, trailing blanks included, alike through the printed report and through
// the tables held in memory.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "appraisal/memory_tables.h"
#include "appraisal/run_record.h"
#include "appraisal/wording.h"
#include "tests/appraisal/report_fixture.h"

namespace {

namespace f = appraisal::f;
using appraisal::RecommendationWords;

struct ExpectedWords {
    float factorNo;
    std::string name, fromText, toText;
};

TEST(RecommendationWords, AreTheTextFilesTextsWholeThroughBothHosts) {
    fixtures::ReportBench bench;
    auto t = fixtures::neutralTables();
    t.factorName[18] = "ABCDEFGH";  // all 8 characters
    t.factorName[3] = "F3      ";
    t.factorName[10] = " SYS    ";
    // Factor f, value v is record 7 * (f - 1) + v; smoking class c is 54 + c to c.
    t.levelText[120] = "ABCDEFGHIJKLMNOPQRST";
    t.levelText[124] = "TO TEXT             ";
    t.levelText[16] = "  LEADING AND AFTER ";
    t.levelText[18] = "                    ";
    t.smokingText[56] = "10 YEARS SINCE, \"20\"";
    t.smokingText[2] = "QUIT 1 YR           ";
    t.write(".");

    auto person = fixtures::fixturePerson();
    appraisal::Storage& s = *person;
    auto& appraised = s.appraisal.appraisedValue;
    auto& achievable = s.person.factor;
    appraised[18] = 1, achievable[18] = 5;
    appraised[f::smokingClass] = achievable[f::smokingClass] = 2;
    appraised[f::systolicPressure] = 165, achievable[f::systolicPressure] = 140;
    appraised[3] = 2, achievable[3] = 4;
    const std::vector<float> factors = {18, 20, 10, 3};
    s.appraisal.recommendationCount = 0;
    for (float k : factors)
        s.appraisal.recommendedFactor[std::size_t(++s.appraisal.recommendationCount)] = k;
    const std::vector<ExpectedWords> expected = {
        {18, "ABCDEFGH", "ABCDEFGHIJKLMNOPQRST", "TO TEXT             "},
        {20, "SMOKING", "10 YEARS SINCE, \"20\"", "QUIT 1 YR           "},
        {10, " SYS    ", "", ""},
        {3, "F3      ", "  LEADING AND AFTER ", "                    "},
    };
    const auto check = [&](const std::vector<RecommendationWords>& words) {
        ASSERT_EQ(expected.size(), words.size());
        for (std::size_t i = 0; i < words.size(); ++i) {
            const ExpectedWords& e = expected[i];
            SCOPED_TRACE(e.factorNo);
            EXPECT_EQ(e.factorNo, words[i].factorNo);
            EXPECT_EQ(e.name, std::string(words[i].name.view()));
            EXPECT_EQ(e.fromText, std::string(words[i].fromText.view()));
            EXPECT_EQ(e.toText, std::string(words[i].toText.view()));
        }
    };

    // The printed report keeps the words it prints.
    std::vector<RecommendationWords> printed;
    appraisal::ReportFiles files;
    files.words = &printed;
    appraisal::printRecommendations(*bench.console, s, files);
    {
        SCOPED_TRACE("report");
        check(printed);
    }

    // The tables held in memory give the same words.
    const auto set = appraisal::loadTableSet(".");
    appraisal::MemoryHost host(*set);
    std::vector<appraisal::RecommendationWords> held;
    appraisal::allRecommendationWordsInto(held, s, [&](const formats::RandomTable& table, long n) {
        return host.textView(table, n);
    });
    {
        SCOPED_TRACE("memory");
        check(held);
    }
}

// A reader that returns a string of its own would leave the words a view of a destroyed
// temporary: it does not make a TextAt.
TEST(RecommendationWords, AReaderMustReturnAView) {
    const auto owning = [](const formats::RandomTable&, long) { return std::string("X"); };
    const auto viewing = [](const formats::RandomTable&, long) { return std::string_view("X"); };
    static_assert(!std::is_constructible_v<appraisal::TextAt, decltype(owning)>);
    static_assert(std::is_constructible_v<appraisal::TextAt, decltype(viewing)>);
}

TEST(RecommendationWords, ATextHoldsUpToTwentyCharactersAndNoMore) {
    for (const std::size_t length : {0u, 1u, 8u, 19u, 20u}) {
        const std::string text(length, 'T');
        const appraisal::WordText word(text);
        EXPECT_EQ(text, std::string(word.view()));
        EXPECT_EQ(length == 0, word.empty());
    }
    EXPECT_THROW(appraisal::WordText(std::string(21, 'T')), std::length_error);
}

// A text assigned in place over another of any size is the new text alone, as a new one is;
// a text too long is refused and leaves the old one.
TEST(RecommendationWords, ATextAssignedOverAnotherIsTheNewOneAlone) {
    for (const std::size_t before : {0u, 1u, 8u, 19u, 20u}) {
        for (const std::size_t after : {0u, 1u, 7u, 8u, 9u, 19u, 20u}) {
            appraisal::WordText word(std::string(before, 'B'));
            const std::string text(after, 'A');
            word.assign(text);
            EXPECT_EQ(text, std::string(word.view())) << before << ' ' << after;
            EXPECT_EQ(after, word.size());
            EXPECT_EQ(after == 0, word.empty());
        }
        appraisal::WordText word(std::string(before, 'B'));
        EXPECT_THROW(word.assign(std::string(21, 'T')), std::length_error);
        EXPECT_EQ(std::string(before, 'B'), std::string(word.view()));
    }
}

}  // namespace
