/*
 * Builds an operator prompt handler with the suite's messages for six device and disk errors and
 * installs it as the console's error handler.
 */
#include "appraisal/errors.h"

#include "console/operator_prompt.h"

namespace appraisal {

void activateErrorHandler(console::Console& console) {
    namespace e = console::error;
    console.setErrorHandler(console::operatorPromptHandler(
        console, console::suitePromptMessages({e::deviceTimeout, e::outOfPaper, e::fileNotFound,
                                               e::diskFull, e::writeProtected, e::diskNotReady})));
}

}  // namespace appraisal
