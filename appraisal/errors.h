#pragma once
// The appraisal program's operator prompts for device and disk errors.
#include "console/console.h"

namespace appraisal {

// Makes the error handler active for the rest of the run.
void activateErrorHandler(console::Console& console);

}  // namespace appraisal
