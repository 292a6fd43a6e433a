#include "printsetup/setup.h"

int main() {
    return console::runProgram("PRSETUP.EXE", printsetup::runPrsetup);
}
