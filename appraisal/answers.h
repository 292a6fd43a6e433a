#pragma once
// The answer record of HDATA, its translation into the factor record, and the input checks.
#include "appraisal/host.h"
#include "appraisal/state.h"
#include "console/console.h"
#include "console/files.h"

namespace appraisal {

// Points of the six graded answers (28, 29, 30, 31, 32, 41) by their value 1..6.
inline constexpr std::array<std::array<std::int16_t, 7>, 7> answerPoints = {{
    {0, 0, 0, 0, 0, 0, 0},
    {0, 1, 2, 3, 5, 3, 3},  // answer 28
    {0, 1, 5, 9, 5, 5, 5},  // answer 29
    {0, 2, 5, 8, 5, 5, 5},  // answer 30
    {0, 4, 2, 2, 4, 3, 3},  // answer 31
    {0, 6, 9, 3, 5, 5, 5},  // answer 32
    {0, 2, 1, 4, 5, 4, 3},  // answer 41
}};

// The factors whose invalid value rejects a record: age, height, weight, smoking class.
inline constexpr std::array<int, 4> criticalFactors = {f::age, f::heightInShoes, f::weight,
                                                       f::smokingClass};

// Reads the next 52 items of HDATA (a failure repeats the read from the record's start).
void readAnswerRecord(console::Console& console, console::SequentialFile& hdata,
                      AnswerRecord& answers);

// Builds the factor record from the answers, writes the trace line and sets pass 1.
void translateAnswers(Host& host, const AnswerRecord& answers, Person& person, RunState& run);

// The input checks against EDT; true when the record is accepted. The reasons of a rejection
// and the names of blanked factors are kept in `checks` as well as printed.
bool checkRecord(Host& host, Person& person, CheckResult& checks, RunState& run);

// The same on VITA1's console (console_host.cpp).
void translateAnswers(console::Console& console, const AnswerRecord& answers, Person& person,
                      RunState& run);
bool checkRecord(console::Console& console, Person& person, CheckResult& checks, RunState& run);

}  // namespace appraisal
