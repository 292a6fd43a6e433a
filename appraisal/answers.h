#pragma once
// The answer record of HDATA, its translation into the factor record, and the input checks.
#include "appraisal/state.h"
#include "console/console.h"
#include "console/files.h"
#include "formats/translation.h"

namespace appraisal {

// The factors whose invalid value rejects a record: age, height, weight, smoking class.
using formats::criticalFactors;

// Reads the next 52 items of HDATA (a failure repeats the read from the record's start).
void readAnswerRecord(console::Console& console, console::SequentialFile& hdata,
                      AnswerRecord& answers);

// Builds the factor record from the answers, prints the screen line and sets pass 1.
void translateAnswers(console::Console& console, const AnswerRecord& answers, Person& person,
                      RunState& run);

// The input checks against EDT; true when the record is accepted.
bool checkRecord(console::Console& console, Person& person, CheckResult& checks, RunState& run);

}  // namespace appraisal
