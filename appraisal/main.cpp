#include "appraisal/driver.h"

int main() {
    return console::runProgram("VITA1.EXE", appraisal::runVita1);
}
