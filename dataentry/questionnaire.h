#pragma once
// The questions of the data-entry program: the identification of the person and the 44 answers
// of questionnaire form B, with the values each field takes and when a question applies.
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

enum class FieldKind { text, number };

// Who a question is asked of; an answer that does not apply is skipped and written as 0.
enum class Applies {
    always,
    smoker,        // smokes now or has quit (answer 5 is 1 or 2)
    quitter,       // has quit (answer 5 is 2)
    cigarsOrPipe,  // a smoker of only cigars or a pipe (answer 6 is -1)
    drinker,       // drinks, or did not say (answer 10 is 1 or empty)
    woman,         // sex code 2
};

struct ValueRange {
    int low;
    int high;
};

struct FieldDefinition {
    int answer;  // 1..44, or 0 for an identification field
    FieldKind kind;
    std::string_view question;    // as shown on its page; a '\n' starts its second line
    std::string_view shortLabel;  // on the review page (13 characters at most)
    std::string_view help;        // the values and their meanings, shown while the field is current
    std::vector<ValueRange> allowed;  // number fields: the values it takes
    int page;                         // 1..pageCount of the questionnaire
    Applies applies;
    int visibleColumns;  // text fields: cells on the screen (the text may be longer and scrolls)
};

const std::vector<FieldDefinition>& fieldDefinitions();
inline const FieldDefinition& definitionOf(int field) {
    return fieldDefinitions()[std::size_t(field)];
}

// The questionnaire pages, and their titles (index 1..questionPageCount).
inline constexpr int questionPageCount = 8;
std::string_view pageTitle(int page);

}  // namespace dataentry
