#pragma once
// The data-entry program's error handler: the suite's messages for disk and file trouble,
// shown at the foot of the screen so that the person being entered stays in view.
#include "console/console.h"

namespace dataentry {

// Thrown by the handler when the operator answers a prompt with ESC: the failed operation is
// given up instead of being tried again.
struct OperationAbandoned {};

// Shows the message of the error on rows 22 to 25 and waits for a key: ESC gives the operation
// up, any other key has it made again.
console::ErrorHandler diskPromptHandler(console::Console& console);

}  // namespace dataentry
