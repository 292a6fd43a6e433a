// Stand-in for the report while it is being written: each copy is an empty page.
#include "appraisal/report.h"

namespace appraisal {

void printReportCopy(console::Console& console, Storage&) {
    console.lprint([](console::PrintLine& line) { line.formFeed().endLine(); });
}

}  // namespace appraisal
