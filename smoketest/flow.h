#pragma once
// The program: start-up and the endless cycle of test runs, one user after another.
#include <string_view>

#include "console/console.h"
#include "smoketest/state.h"

namespace smoketest {

// The maker notices of the title and instructions screens (lengths fixed by the layout).
inline constexpr std::string_view titleMakerLine =
    "REBUILT FOR TODAY'S MACHINES BY THE VIVORA TEAM.";
inline constexpr std::string_view instructionsMakerLine1 =
    "A PC VIVORA PROGRAM, BY THE VIVORA TEAM.";
inline constexpr std::string_view instructionsMakerLine2 = "NOT FOR SALE";
static_assert(titleMakerLine.size() == 48);
static_assert(instructionsMakerLine1.size() == 40 && instructionsMakerLine2.size() == 12);

// The whole program; it ends only by ESC or an error it cannot handle.
void runWhySmoke(console::Console& console);

void startUp(WhySmoke& program);
void buildTables(Tables& tables);
void resetTestRun(WhySmoke& program);
void runTestRun(WhySmoke& program);
void showTitleScreen(WhySmoke& program);
void showInstructions(WhySmoke& program);

}  // namespace smoketest
