#pragma once
// The answer record of HDATA, its translation into the factor record, and the input checks.
#include "appraisal/host.h"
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
