// Stand-ins for the input checks and the risk computation while they are being written:
// every record is accepted and appraised with no figures.
#include "appraisal/answers.h"
#include "appraisal/risk.h"

namespace appraisal {

bool checkRecord(console::Console& console, Person&, CheckResult& checks, RunState&) {
    console.screen().printLine("CHECK INPUT DATA FOR ERRORS");
    checks.rejectFlag = 0;
    checks.missingCount = 0;
    return true;
}

bool appraisePerson(console::Console&, Storage& storage) {
    ++storage.run.appraisedCount;
    return true;
}

}  // namespace appraisal
