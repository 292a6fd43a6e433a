// The answer record made from a person: its exact bytes, what is skipped, how VITA1's reader
// takes it back, and the answers without which the appraisal would reject it.
#include "dataentry/person.h"

#include <gtest/gtest.h>

#include <string>

#include "console/files.h"
#include "dataentry/field_input.h"
#include "formats/translation.h"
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

TEST(AnswerRecord, IsOneLineOfFiftyTwoItemsWithSkippedAnswersAsZeroAndEmptyOnesAsNone) {
    // Not asked: 0. Left empty: 0, but -1 miles (0 is read as 1,000) and 9 for high-crime
    // exposure (0 is read as "sometimes"), which the appraisal lists as missing answers.
    EXPECT_EQ(
        "\"JOHN\",\"SMITH, JR.\",\"\",\"E-01\",1,2,"
        "45,5,10,180,3,0,0,0,0,3,0,0,0,0,12000,0,0,0,0,0,0,0,0,0,"
        "130,0,0,0,0,0,0,0,0,9,0,0,0,0,0,0,0,0,0,2,"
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
        "52,0,0,0,2,-1,3,1,10,1,2,0,0,0,-1,0,0,0,0,0,0,0,0,0,"
        "0,0,0,0,0,0,0,0,0,9,2,1,2,2,1,0,0,0,0,0,"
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

TEST(AnswerRecord, YesAndNoAreTheSameKeysEverywhereAndWriteTheCodeOfTheirQuestion) {
    // A woman whose answers 35-39 are typed by their keys; the record gets each question's
    // code, and the appraisal's translation the factor value that answer stands for.
    struct Case {
        std::vector<std::pair<int, char>> keys;  // answer, key
        std::string codes;                       // answers 35..39 as written
        int factorNo;
        float factorValue;
    };
    const Case cases[] = {
        // Breast cancer in the family: yes is 1 (class 7), no is 2.
        {{{35, 'Y'}, {36, '1'}, {37, 'N'}}, "1,1,1,0,0", formats::factor::breastClass, 7},
        {{{35, 'N'}, {36, '1'}, {37, 'N'}}, "2,1,1,0,0", formats::factor::breastClass, 4},
        // Self-examination every month (1) to never (4).
        {{{35, 'N'}, {36, '4'}, {37, 'N'}}, "2,4,1,0,0", formats::factor::breastClass, 1},
        // Examined by a doctor: yes is 2 (class 5), no is 1.
        {{{35, 'n'}, {36, '3'}, {37, 'y'}}, "2,3,2,0,0", formats::factor::breastClass, 5},
        {{{35, 'N'}, {36, '3'}, {37, 'N'}}, "2,3,1,0,0", formats::factor::breastClass, 2},
        // Risk history: yes is 1; Pap smear: yes is 1 (one class up).
        {{{38, 'Y'}, {39, 'N'}}, "0,0,0,1,2", formats::factor::papTestClass, 1},
        {{{38, 'Y'}, {39, 'Y'}}, "0,0,0,1,1", formats::factor::papTestClass, 2},
        {{{38, 'N'}, {39, 'N'}}, "0,0,0,2,2", formats::factor::papTestClass, 3},
        {{{38, 'N'}, {39, 'Y'}}, "0,0,0,2,1", formats::factor::papTestClass, 4},
    };
    for (const auto& c : cases) {
        PersonEntry p = personWith({{field::sexCode, "2"}});
        for (const auto& [answer, key] : c.keys) {
            const FieldDefinition& def = definitionOf(a(answer));
            FieldEdit edit = beginEdit(def, "");
            ASSERT_EQ("", typeCharacter(def, edit, static_cast<unsigned char>(key)).refusal);
            p.value[std::size_t(a(answer))] = edit.text;
        }
        const formats::AnswerRecord record = answerRecordOf(p);
        std::string codes;
        for (int answer = 35; answer <= 39; ++answer)
            codes += (answer > 35 ? "," : "") + std::to_string(int(record.answer[answer]));
        EXPECT_EQ(c.codes, codes);
        EXPECT_EQ(c.factorValue, formats::translateAnswerRecord(record).factor[c.factorNo])
            << c.codes;
    }

    // Heart attack in the family: yes is 1 (parent or sibling under 60), no 2, not known 3;
    // diabetes: no is 1, yes well controlled 2, yes poorly controlled 3.
    struct Single {
        int answer;
        char key;
        int code;
        int factorNo;
        float factorValue;
    };
    const Single singles[] = {
        {18, 'Y', 1, formats::factor::familyHeartClass, 2},
        {18, 'N', 2, formats::factor::familyHeartClass, 1},
        {18, 'D', 3, formats::factor::familyHeartClass, 3},
        {19, 'N', 1, formats::factor::diabetesClass, 1},
        {19, 'W', 2, formats::factor::diabetesClass, 2},
        {19, 'P', 3, formats::factor::diabetesClass, 3},
        {24, 'Y', 1, formats::factor::familyDiabetesClass, 1},
        {24, 'N', 2, formats::factor::familyDiabetesClass, 2},
    };
    for (const auto& c : singles) {
        PersonEntry p = personWith({{field::sexCode, "1"}});
        const FieldDefinition& def = definitionOf(a(c.answer));
        FieldEdit edit = beginEdit(def, "");
        typeCharacter(def, edit, static_cast<unsigned char>(c.key));
        p.value[std::size_t(a(c.answer))] = edit.text;
        const formats::AnswerRecord record = answerRecordOf(p);
        EXPECT_EQ(float(c.code), record.answer[c.answer]) << c.answer << c.key;
        EXPECT_EQ(c.factorValue, formats::translateAnswerRecord(record).factor[c.factorNo])
            << c.answer << c.key;
        EXPECT_EQ(std::string(1, c.key), shownValue(def, edit.text));
    }
}

}  // namespace
}  // namespace dataentry
