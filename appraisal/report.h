#pragma once
// The appraisal report: summary page, recommendations, detail page and closing notes.
#include "appraisal/state.h"
#include "console/console.h"

namespace appraisal {

// Prints one copy of the report of the person just appraised, ending with a form feed.
void printReportCopy(console::Console& console, Storage& storage);

}  // namespace appraisal
