#pragma once
// The printed report: heading, name and date, the ranked scores, and suggestions on how to stop
// read from the file SMOKE.
#include <string_view>

#include "smoketest/state.h"

namespace smoketest {

inline constexpr char emphasisStyleByte = 31;
inline constexpr char normalStyleByte = 30;
inline constexpr char compactStyleByte = 28;
inline constexpr int reportWidthColumns = 132;
inline constexpr int lastLineOfPage = 57;  // a page breaks before a suggestion beyond this
inline constexpr int linesBeforeSuggestions = 25;

// The notices of the report's heading (lengths fixed by its layout).
inline constexpr std::string_view reportMakerLine1 =
    "PC VIVORA SMOKING SELF-TEST, REBUILT FOR TODAY'S MACHINES";
inline constexpr std::string_view reportMakerLine2 = "FOR HEALTH EDUCATION USE ONLY.";
inline constexpr std::string_view reportNotice =
    "NOT FOR SALE.  FREE TO COPY FOR HEALTH EDUCATION.";
inline constexpr std::string_view reportCredit =
    "QUESTIONS ADAPTED FROM THE BOOKLET \"WHY DO YOU SMOKE?\" OF THE VIVORA PUBLIC HEALTH "
    "EDUCATION OFFICE";
static_assert(reportMakerLine1.size() == 57 && reportMakerLine2.size() == 30);
static_assert(reportNotice.size() == 49 && reportCredit.size() == 99);

void buildSuggestionRanges(Table1<int, behaviourCount>& firstSuggestion,
                           Table1<int, behaviourCount>& lastSuggestion);

// How many of the ranked behaviours get suggestions: those scoring 11 or more, at least 2.
int suggestionCountFor(const Scores& scores);

// Prints the report of the ranked scores for the first-name answer.
void printReport(WhySmoke& program);

}  // namespace smoketest
