#pragma once
// The error handler of the batch programs: the screen is cleared, an ESC waiting ends the
// program, a known error shows its message at row 1, column 5 until a key is pressed, and the
// failed operation is then repeated; other errors are repeated at once without a message.
#include <initializer_list>
#include <string>
#include <vector>

#include "console/console.h"

namespace console {

struct PromptMessage {
    int errorNumber;
    std::string text;
};

// The suite's wording of the device and disk conditions, misspellings and all, for the error
// numbers given (in that order); numbers without a wording are left out.
std::vector<PromptMessage> suitePromptMessages(std::initializer_list<int> errorNumbers);
// The wording for one error number, or an empty text.
std::string suitePromptMessage(int errorNumber);

ErrorHandler operatorPromptHandler(Console& console, std::vector<PromptMessage> messages);

}  // namespace console
