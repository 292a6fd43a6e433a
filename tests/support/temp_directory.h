#pragma once
// Temporary directories of the tests, in the system's temporary folder, that do not outlive the
// test process: each one is removed when the process ends, also after a failed test.
#include <string>

namespace fixtures {

// Removes the directory and everything in it (read-only parts too) when the process ends; a
// child the process forked leaves it alone.
void removeWhenTheTestsEnd(const std::string& directory);

}  // namespace fixtures
