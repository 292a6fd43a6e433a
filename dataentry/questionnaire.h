#pragma once
// The questions of the data-entry program: the identification of the person and the 44 answers
// of questionnaire form B, with the values each field takes, their meanings, what an empty
// answer is written as, and when a question applies.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/answer_record.h"

namespace dataentry {

using formats::answerCount;

// Fields in record order: the identification, then answer n at field answerField(n).
namespace field {
inline constexpr int nameText1 = 0, nameText2 = 1, idText = 2, sexCode = 3, raceCode = 4;
}
inline constexpr int identificationFieldCount = 5;
inline constexpr int fieldCount = identificationFieldCount + answerCount;
constexpr int answerField(int answer) {
    return identificationFieldCount + answer - 1;
}

// Longest text the answer file can hold in one item.
using formats::maxTextLength;

enum class FieldKind {
    text,
    number,  // digits (and a minus sign) making a value
    choice,  // one key picks one of the listed answers; the record gets its code
};

// Who a question is asked of; an answer that does not apply is skipped and written as 0.
enum class Applies {
    always,
    smoker,        // smokes now or has quit (answer 5 is 1 or 2)
    quitter,       // has quit (answer 5 is 2)
    cigarsOrPipe,  // a smoker of only cigars or a pipe (answer 6 is -1)
    drinker,       // drinks (answer 10 is 1)
    woman,         // sex code 2
};

struct ValueRange {
    int low;
    int high;
    friend bool operator==(const ValueRange&, const ValueRange&) = default;
};

// One answer of a choice question, or a value of a number question that has a meaning of its
// own (-1 cigarettes: only cigars or a pipe).
struct Choice {
    int code;               // what the record gets
    char key;               // what the operator types (choice questions)
    std::string_view word;  // beside the field and on the review page (10 characters at most)
    std::string_view text;  // in the help
};

struct FieldDefinition {
    int answer;  // 1..44, or 0 for an identification field
    FieldKind kind;
    std::string_view question;    // as shown on its page; a '\n' starts its second line
    std::string_view shortLabel;  // on the review page (10 characters at most)
    // Shown while the field is current, after the values: items separated by three blanks,
    // each kept whole on its line.
    std::string_view help;
    // The values the form itself takes (the choices' codes for a choice question); the
    // diskette's EDT narrows them where the appraisal's translation lets it speak.
    std::vector<ValueRange> allowed;
    std::vector<Choice> choices;
    int page;  // 1..questionPageCount
    Applies applies;
    int visibleColumns;  // text fields: cells on the screen (the text may be longer and scrolls)
    int emptyCode;       // what an empty answer is written as (see questionnaire.cpp)
    bool narrowedByEdt = false;  // `allowed` is the form's own range cut down by EDT
};

const std::vector<FieldDefinition>& fieldDefinitions();
inline const FieldDefinition& definitionOf(int field) {
    return fieldDefinitions()[std::size_t(field)];
}

// The whole number a field's text holds, if it holds one.
std::optional<int> valueOfText(std::string_view text);
// The choice a value stands for, if it has one.
const Choice* choiceOf(const FieldDefinition& def, int code);
// The meaning of a field's value ("yes", "male", "cigars"), or empty.
std::string_view meaningOf(const FieldDefinition& def, std::string_view valueText);
// What the field's cells show for a value: the key of a choice, else the value itself.
std::string shownValue(const FieldDefinition& def, std::string_view valueText);

// Fields whose answer decides whether other questions are asked (smoking and drinking
// status, cigarettes a day, sex).
bool decidesWhatIsAsked(int field);
// Whether a question is asked, given the values of the fields that decide it.
template <class ValueOf>
bool isAsked(Applies applies, ValueOf&& valueOf) {
    switch (applies) {
        case Applies::always:
            return true;
        case Applies::smoker:
            return valueOf(answerField(5)) == 1 || valueOf(answerField(5)) == 2;
        case Applies::quitter:
            return valueOf(answerField(5)) == 2;
        case Applies::cigarsOrPipe:
            return (valueOf(answerField(5)) == 1 || valueOf(answerField(5)) == 2) &&
                   valueOf(answerField(6)) == -1;
        case Applies::drinker:
            return valueOf(answerField(10)) == 1;
        case Applies::woman:
            return valueOf(field::sexCode) == 2;
    }
    return true;
}

// The questionnaire pages, and their titles (index 1..questionPageCount).
inline constexpr int questionPageCount = 8;
std::string_view pageTitle(int page);

}  // namespace dataentry
