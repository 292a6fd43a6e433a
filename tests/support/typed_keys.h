#pragma once
// Keys typed ahead on a test console.
#include <string>
#include <vector>

#include "console/console.h"

namespace fixtures {

// Each character of a text is one key ('\r' is ENTER); an extended key ("\0" and the scan
// code) is given as a text of its own.
inline void typeAhead(console::Console& console, const std::vector<std::string>& keys) {
    for (const auto& typed : keys) {
        if (typed.size() == 2 && typed[0] == '\0') {
            console.keyboard().push(typed);
            continue;
        }
        for (char c : typed)
            console.keyboard().push(std::string(1, c));
    }
}

}  // namespace fixtures
