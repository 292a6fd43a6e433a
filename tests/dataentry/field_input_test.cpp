// Typing into the fields: what each kind of field takes, and what it refuses and says.
#include "dataentry/field_input.h"

#include <gtest/gtest.h>

#include <string>

namespace dataentry {
namespace {

struct Typed {
    std::string text;
    std::string lastRefusal;
};

// Types the keys one by one into an empty field.
Typed typeInto(int field, const std::string& keys) {
    const FieldDefinition& def = definitionOf(field);
    FieldEdit edit = beginEdit(def, "");
    Typed out;
    for (char c : keys) {
        const KeyOutcome outcome = typeCharacter(def, edit, static_cast<unsigned char>(c));
        if (!outcome.refusal.empty()) out.lastRefusal = outcome.refusal;
    }
    out.text = edit.text;
    return out;
}

TEST(FieldInput, EachKindOfFieldTakesOnlyKeysThatCanLeadToAnAllowedValue) {
    struct Case {
        int field;
        std::string keys;
        std::string text;
        std::string refusal;
    };
    const int speeding = answerField(14), age = answerField(1), systolic = answerField(25),
              cigarettes = answerField(6), miles = answerField(15), name = field::nameText2;
    const Case cases[] = {
        // A choice: one cell, each key typed replaces the one before; the field holds the code.
        {speeding, "2", "2", ""},
        {speeding, "21", "1", ""},
        {speeding, "4", "", "Type 1 (10+ over), 2 (up to 10) or 3 (at limit)"},
        {speeding, "0", "", "Type 1 (10+ over), 2 (up to 10) or 3 (at limit)"},
        {speeding, "y", "", "Type 1 (10+ over), 2 (up to 10) or 3 (at limit)"},
        {speeding, "24", "2",
         "Type 1 (10+ over), 2 (up to 10) or 3 (at limit); the field still holds 2 (up to 10)"},
        {field::sexCode, "3", "", "Type 1 (male) or 2 (female)"},
        // Yes and no by their letters, upper or lower case; digits are no answer there.
        {answerField(18), "y", "1", ""},
        {answerField(18), "1", "", "Type Y (yes), N (no) or D (not known)"},
        {answerField(19), "Y", "", "Type N (no), W (well ctrl.) or P (poor ctrl.)"},
        // A range: a digit is taken while some allowed value still begins with the digits.
        {age, "9", "9", ""},
        {age, "0", "", "0 cannot become an allowed answer: 1 to 120"},
        // A refused digit says what the field still holds, so that 300 never passes for 30.
        {age, "130", "13", "130 is refused (1 to 120); the field still holds 13"},
        {age, "1205", "120", "1205 is refused (1 to 120); the field still holds 120"},
        {age, "4 5", "5", ""},  // a blank clears the field
        {systolic, "0", "", "0 cannot become an allowed answer: 1 to 399"},
        {systolic, "400", "40", "400 is refused (1 to 399); the field still holds 40"},
        {systolic, "250", "250", ""},
        // The cigar-or-pipe code -1 beside the counts.
        {cigarettes, "-1", "-1", ""},
        {cigarettes, "-2", "-", "-2 is refused (-1 or 0 to 199); the field still holds -"},
        {cigarettes, "1-", "1", "1- is refused (-1 or 0 to 199); the field still holds 1"},
        {cigarettes, "200", "20", "200 is refused (-1 or 0 to 199); the field still holds 20"},
        {cigarettes, "a", "", "Only digits can be typed here: -1 or 0 to 199"},
        // Miles: the form's own range (EDT narrows it: see the checks' tests).
        {miles, "12000", "12000", ""},
        {miles, "123456", "12345", "123456 is refused (0 to 99999); the field still holds 12345"},
        {miles, "00", "0", "00 is refused (0 to 99999); the field still holds 0"},
        // A text: anything printable but the double quote that would end the item.
        {name, "O'NEIL, JR.", "O'NEIL, JR.", ""},
        {name, "A\"B", "AB",
         "A double quote cannot be stored in HDATA: the texts are put in quotes"},
        {name, "A\tB", "AB", "This key types nothing: letters, digits, blanks and signs only"},
        {name, "M\x81LLER", "M\x81LLER", ""},  // code page 437 letters
    };
    for (const auto& c : cases) {
        const Typed typed = typeInto(c.field, c.keys);
        EXPECT_EQ(c.text, typed.text) << "field " << c.field << " keys " << c.keys;
        EXPECT_EQ(c.refusal, typed.lastRefusal) << "field " << c.field << " keys " << c.keys;
    }
}

TEST(FieldInput, ATextStopsAt255Characters) {
    const Typed full = typeInto(field::nameText1, std::string(255, 'A'));
    EXPECT_EQ(std::string(255, 'A'), full.text);
    EXPECT_EQ("", full.lastRefusal);
    const Typed over = typeInto(field::nameText1, std::string(256, 'A'));
    EXPECT_EQ(std::string(255, 'A'), over.text);
    EXPECT_EQ("A text holds at most 255 characters", over.lastRefusal);
}

TEST(FieldInput, AFieldCanBeLeftOnlyEmptyOrWithAnAllowedValue) {
    struct Case {
        int field;
        std::string text;
        bool mayLeave;
    };
    const Case cases[] = {
        {answerField(1), "", true},      {answerField(1), "9", true},  {answerField(1), "75", true},
        {answerField(6), "-", false},    {answerField(6), "-1", true}, {answerField(3), "1", true},
        {field::nameText1, "any", true}, {answerField(18), "1", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.mayLeave, !leaveProblem(definitionOf(c.field), c.text)) << c.text;
    EXPECT_EQ("- is not an allowed answer (-1 or 0 to 199): complete it, or clear it with Del",
              leaveProblem(definitionOf(answerField(6)), "-").value());
}

TEST(FieldInput, AfterARefusedKeyTheFirstAttemptToLeaveSaysWhatTheFieldHolds) {
    struct Case {
        int field;
        std::string keys;
        std::string held;  // empty: the field is left at once
    };
    const Case cases[] = {
        {answerField(1), "300",
         "The last key was refused: the field holds 30; leave it again to keep it"},
        {answerField(1), "30", ""},
        {answerField(1), "3x0", ""},  // the key after the refused one changed the value
        {answerField(14), "24",
         "The last key was refused: the field holds 2 (up to 10); leave it again to keep it"},
        {answerField(18), "7",
         "The last key was refused: the field is empty; leave it again to go on"},
        {field::nameText1, "A\"",
         "The last key was refused: the text is as shown; leave it again to keep it"},
    };
    for (const auto& c : cases) {
        const FieldDefinition& def = definitionOf(c.field);
        FieldEdit edit = beginEdit(def, "");
        for (char ch : c.keys)
            typeCharacter(def, edit, static_cast<unsigned char>(ch));
        const auto held = holdAfterRefusal(def, edit);
        EXPECT_EQ(c.held, held.value_or("")) << c.keys;
        EXPECT_FALSE(holdAfterRefusal(def, edit)) << "held a second time: " << c.keys;
    }
}

TEST(FieldInput, ANumberFieldIsReplacedByTheFirstDigitAndThenGrows) {
    const FieldDefinition& age = definitionOf(answerField(1));
    FieldEdit edit = beginEdit(age, "45");
    typeCharacter(age, edit, '6');
    typeCharacter(age, edit, '2');
    EXPECT_EQ("62", edit.text);
    eraseBefore(age, edit);
    EXPECT_EQ("6", edit.text);
    eraseAt(age, edit);
    EXPECT_EQ("", edit.text);
}

TEST(FieldInput, ATextIsEditedAtTheCursorAndScrollsInItsCells) {
    const FieldDefinition& name = definitionOf(field::nameText1);
    ASSERT_EQ(20, fieldWidth(name));
    FieldEdit edit = beginEdit(name, "JON");
    EXPECT_EQ(3, edit.cursor);
    moveCursor(name, edit, CursorMove::left);
    typeCharacter(name, edit, 'H');
    EXPECT_EQ("JOHN", edit.text);
    moveCursor(name, edit, CursorMove::home);
    eraseAt(name, edit);
    EXPECT_EQ("OHN", edit.text);
    EXPECT_FALSE(moveCursor(name, edit, CursorMove::left));
    moveCursor(name, edit, CursorMove::end);
    eraseBefore(name, edit);
    EXPECT_EQ("OH", edit.text);

    FieldEdit longer = beginEdit(name, std::string(30, 'X'));
    EXPECT_EQ(30, longer.cursor);
    EXPECT_EQ(11, longer.firstShown);  // the cursor sits in the last of the 20 cells
    moveCursor(name, longer, CursorMove::home);
    EXPECT_EQ(0, longer.firstShown);
}

}  // namespace
}  // namespace dataentry
