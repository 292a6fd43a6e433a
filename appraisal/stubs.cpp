// Stand-ins for the stages that are still being written: every record is accepted, appraised
// with no figures and printed as an empty page.
#include "appraisal/answers.h"
#include "appraisal/report.h"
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

void printReportCopy(console::Console& console, Storage&) {
    console.lprint([](console::PrintLine& line) { line.formFeed().endLine(); });
}

}  // namespace appraisal
