#pragma once
// The error handler of the batch programs: the screen is cleared, an ESC waiting ends the
// program, a known error shows its message at row 1, column 5 until a key is pressed, and the
// failed operation is then repeated; other errors are repeated at once without a message.
#include <string>
#include <vector>

#include "console/console.h"

namespace console {

struct PromptMessage {
    int errorNumber;
    std::string text;
};

ErrorHandler operatorPromptHandler(Console& console, std::vector<PromptMessage> messages);

}  // namespace console
