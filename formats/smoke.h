#pragma once
// SMOKE, the suggestion file of the smoking self-test: 76 records of 66 bytes, one printed line
// each, grouped by the behaviour they are suggestions for.
#include <array>

#include "console/table1.h"
#include "formats/records.h"

namespace formats {

inline constexpr auto smokeFields = std::array{Field{"text", 0, 66, FieldKind::text}};
inline constexpr int suggestionBehaviourCount = 6;

struct SuggestionRange {
    int first;
    int last;
};
// The records of each behaviour 1..6, in record order.
inline constexpr console::Table1<SuggestionRange, suggestionBehaviourCount> suggestionRanges = {
    {{0, 0}, {1, 9}, {10, 19}, {20, 33}, {34, 49}, {50, 64}, {65, 76}}};

inline constexpr RandomTable smoke{"SMOKE", smokeFields,
                                   suggestionRanges[suggestionBehaviourCount].last};

}  // namespace formats
