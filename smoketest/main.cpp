#include "smoketest/flow.h"

int main() {
    return console::runProgram("WHYSMOKE.EXE", smoketest::runWhySmoke);
}
