// The answer record made from a person: its exact bytes, what is skipped, how VITA1's reader
// takes it back, and the answers without which the appraisal would reject it.
#include "dataentry/person.h"

#include <gtest/gtest.h>

#include <string>

#include "console/files.h"
#include "tests/dataentry/helpers.h"

namespace dataentry {
namespace {

PersonEntry personWith(std::initializer_list<std::pair<int, std::string>> values) {
    PersonEntry p;
    for (const auto& [f, v] : values)
        p.value[std::size_t(f)] = v;
    return p;
}

int a(int answer) {
    return answerField(answer);
}

// A man who never smoked and never drinks, with answers typed into questions he is not asked.
PersonEntry manWithSkippedAnswers() {
    return personWith({{field::nameText1, "JOHN"},
                       {field::nameText2, "SMITH, JR."},
                       {field::idText, "E-01"},
                       {field::sexCode, "1"},
                       {field::raceCode, "2"},
                       {a(1), "45"},
                       {a(2), "5"},
                       {a(3), "10"},
                       {a(4), "180"},
                       {a(5), "3"},
                       {a(6), "20"},  // typed before the status was changed to never smoked
                       {a(9), "4"},
                       {a(10), "3"},
                       {a(11), "12"},
                       {a(15), "12000"},
                       {a(25), "130"},
                       {a(35), "1"},  // women's questions
                       {a(39), "2"},
                       {a(44), "2"}});
}

TEST(AnswerRecord, IsOneLineOfFiftyTwoItemsWithSkippedAndEmptyAnswersWrittenAsZero) {
    EXPECT_EQ(
        "\"JOHN\",\"SMITH, JR.\",\"\",\"E-01\",1,2,"
        "45,5,10,180,3,0,0,0,0,3,0,0,0,0,12000,0,0,0,0,0,0,0,0,0,"
        "130,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2,"
        "\"\",\"\"\r\n",
        formatAnswerRecord(manWithSkippedAnswers()));

    // A woman who quit smoking cigars: her questions and the cigar amounts are written.
    PersonEntry woman = personWith({{field::sexCode, "2"},
                                    {field::raceCode, "1"},
                                    {a(1), "52"},
                                    {a(5), "2"},
                                    {a(6), "-1"},
                                    {a(7), "3"},
                                    {a(8), "1"},
                                    {a(9), "10"},
                                    {a(10), "1"},
                                    {a(11), "2"},
                                    {a(35), "2"},
                                    {a(36), "1"},
                                    {a(37), "2"},
                                    {a(38), "2"},
                                    {a(39), "1"}});
    EXPECT_EQ(
        "\"\",\"\",\"\",\"\",2,1,"
        "52,0,0,0,2,-1,3,1,10,1,2,0,0,0,0,0,0,0,0,0,0,0,0,0,"
        "0,0,0,0,0,0,0,0,0,0,2,1,2,2,1,0,0,0,0,0,"
        "\"\",\"\"\r\n",
        formatAnswerRecord(woman));
}

TEST(AnswerRecord, ReadsBackItemByItemAsTheAppraisalReadsHdata) {
    dataentry_test::TempDirectory dir;
    const PersonEntry man = manWithSkippedAnswers();
    fixtures::writeFile("HDATA", formatAnswerRecord(man) + formatAnswerRecord(man) + "\x1a");
    console::SequentialFile hdata("HDATA");
    for (int record = 1; record <= 2; ++record) {
        ASSERT_FALSE(hdata.atEnd());
        EXPECT_EQ("JOHN", hdata.readText());
        EXPECT_EQ("SMITH, JR.", hdata.readText());
        EXPECT_EQ("", hdata.readText());
        EXPECT_EQ("E-01", hdata.readText());
        EXPECT_EQ(1, hdata.readInteger());
        EXPECT_EQ(2, hdata.readInteger());
        for (int answer = 1; answer <= answerCount; ++answer)
            EXPECT_EQ(float(recordNumber(man, a(answer))), hdata.readNumber()) << answer;
        EXPECT_EQ("", hdata.readText());
        EXPECT_EQ("", hdata.readText());
    }
    EXPECT_TRUE(hdata.atEnd());
}

TEST(AnswerRecord, SavingAsksForTheAnswersTheAppraisalCannotDoWithout) {
    const PersonEntry complete =
        personWith({{field::sexCode, "1"}, {a(1), "30"}, {a(2), "5"}, {a(4), "150"}});
    EXPECT_FALSE(checkBeforeSaving(complete));

    struct Case {
        std::initializer_list<std::pair<int, std::string>> changes;
        int field;
        std::string message;
    };
    const Case cases[] = {
        {{{field::sexCode, ""}},
         field::sexCode,
         "The sex is needed: without it the appraisal rejects the record"},
        {{{a(1), ""}}, a(1), "The age is needed: without it the appraisal rejects the record"},
        {{{a(2), ""}}, a(2), "The height is needed: without it the appraisal rejects the record"},
        {{{a(4), ""}}, a(4), "The weight is needed: without it the appraisal rejects the record"},
        {{{a(5), "1"}},
         a(6),
         "The number of cigarettes a day is needed: without it the appraisal rejects the record"},
        {{{a(5), "1"}, {a(6), "0"}},
         a(6),
         "A smoker of 0 cigarettes a day is rejected by the appraisal: type the number, or -1 "
         "for only cigars or a pipe"},
        {{{a(5), "1"}, {a(6), "-1"}, {a(7), "0"}},
         a(7),
         "The cigars or the pipefuls a day are needed: without an amount the appraisal rejects "
         "the record"},
        {{{a(5), "2"}},
         a(9),
         "The number of years since quitting is needed: without it the appraisal rejects the "
         "record"},
        {{{a(5), "2"}, {a(9), "3"}, {a(6), "0"}},
         a(6),
         "A smoker of 0 cigarettes a day is rejected by the appraisal: type the number, or -1 "
         "for only cigars or a pipe"},
        {{{a(15), "500"}},
         a(15),
         "500 is not an allowed answer (0 or 1000 to 50000): complete it, or clear it with Del"},
    };
    for (const auto& c : cases) {
        PersonEntry p = complete;
        for (const auto& [f, v] : c.changes)
            p.value[std::size_t(f)] = v;
        const auto problem = checkBeforeSaving(p);
        ASSERT_TRUE(problem) << c.message;
        EXPECT_EQ(c.field, problem->field) << c.message;
        EXPECT_EQ(c.message, problem->message);
    }

    // Smokers with an amount, a quitter of ten years or more, a never-smoker: nothing missing.
    for (auto changes :
         {std::initializer_list<std::pair<int, std::string>>{{a(5), "1"}, {a(6), "12"}},
          {{a(5), "1"}, {a(6), "-1"}, {a(8), "4"}},
          {{a(5), "2"}, {a(9), "10"}},
          {{a(5), "3"}}}) {
        PersonEntry p = complete;
        for (const auto& [f, v] : changes)
            p.value[std::size_t(f)] = v;
        EXPECT_FALSE(checkBeforeSaving(p));
    }
}

}  // namespace
}  // namespace dataentry
