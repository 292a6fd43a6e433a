#pragma once
// Runs the appraisal program on a test console inside a temporary diskette directory.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "appraisal/driver.h"
#include "console/console.h"
#include "tests/support/fixture_tables.h"
#include "tests/support/test_console.h"

namespace fixtures {

// A temporary directory that is the current directory while it lives.
class Diskette {
  public:
    Diskette() : path_(makeTempDirectory("vita1")), previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path_);
        // The data-entry program the run starts at its end.
        writeFile("VITAIN1.EXE", "#!/bin/sh\n");
        std::filesystem::permissions("VITAIN1.EXE", std::filesystem::perms::owner_all);
    }
    ~Diskette() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::filesystem::path previous_;
};

struct RunOutcome {
    int status = 0;
    std::unique_ptr<fixtures::TestConsole> console;
};

// Runs VITA1 to its end; keys typed beforehand are in `keys`, and the keyboard is closed after
// them.
inline RunOutcome runAppraisal(const std::string& keys = "") {
    RunOutcome outcome;
    outcome.console = fixtures::testConsole("VITA1.EXE");
    for (char c : keys)
        outcome.console->keyboard().push(std::string(1, c));
    outcome.console->keyboard().setClosed(true);
    try {
        appraisal::runVita1(*outcome.console);
    } catch (const console::ProgramEnd& end) {
        outcome.status = end.status;
    }
    outcome.console->shutdown();
    return outcome;
}

}  // namespace fixtures
