#pragma once
// The risk computation of one accepted person: the appraised pass, the change rules and the
// achievable pass over the factor record.
#include "appraisal/state.h"
#include "console/console.h"

namespace appraisal {

// Runs both passes; false when the person was abandoned after a table error (nothing is then
// counted or printed for the person, and every file the computation opened is closed).
bool appraisePerson(console::Console& console, Storage& storage);

}  // namespace appraisal
