// A program of the platform that meets an error nobody handles: it shows a screen, waits for
// a key, then throws what the key asks for ("r" a runtime error, any other key a bare int).
#include <stdexcept>

#include "console/process.h"

int main() {
    return console::runProgram("FAILING.EXE", [](console::Console& console) {
        console.screen().locate(5, 10);
        console.screen().printLine("READY TO FAIL");
        if (console.waitKey("a key") == "r") throw std::runtime_error("a fault nobody expected");
        throw 42;
    });
}
