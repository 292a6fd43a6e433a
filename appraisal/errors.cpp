#include "appraisal/errors.h"

#include "console/operator_prompt.h"

namespace appraisal {

void activateErrorHandler(console::Console& console) {
    namespace e = console::error;
    console.setErrorHandler(console::operatorPromptHandler(
        console,
        {
            {e::deviceTimeout,
             "system error DEVICE TIMEOUT please make sure all equipment is on hit any key to "
             "continue"},
            {e::outOfPaper, "PRINTER NOT READY PLEASE CHECK PRINTER AND HIT ANY KEY TO CONTINUE"},
            {e::fileNotFound,
             "FILE NOT FOUND ON DISKETT PLEASE MAKE SURE PROPER DISKETTES ARE BEING USED THEN HIT "
             "ANY KEY TO CONTINUE"},
            {e::diskFull,
             "DISK IF FULL AND PROGRAM IS UNABLE TO CONTINUE CHECK DISKETTES AND HIT ANY KEY TO "
             "CONTINUE"},
            {e::writeProtected,
             "DISK IS WRITE PROTECTED REMOVE WRITE PROTECT TAB AND HIT ANY KEY TO CONTINUE"},
            {e::diskNotReady,
             "DISK DRIVE NOT READY PLEASE CHECK DISK DRIVE AND HIT ANY KEY TO CONTUNUE"},
        }));
}

}  // namespace appraisal
