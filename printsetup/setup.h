#pragma once
// PRSETUP: asks for the printer control codes of the report's print style and the number of
// copies, writes them to PRINTSTY, prints a sample and starts the appraisal or the data-entry
// program from its menu.
#include <string>
#include <string_view>

#include "console/console.h"
#include "formats/print_style.h"

namespace printsetup {

using formats::PrintStyle;

inline constexpr std::string_view appraisalProgram = "VITA1.EXE";
inline constexpr std::string_view dataEntryProgram = "VITAIN1.EXE";
inline constexpr int sampleWidthColumns = 80;

// The introduction's notice naming the maker (43 characters by the screen's layout).
inline constexpr std::string_view makerNotice = "PC VIVORA PRINT STYLE SET-UP BY VIVORA TEAM";
static_assert(makerNotice.size() == 43);

// The whole program: the dialogue, again from its start after "N" at the confirmation or menu
// choice 2, until the program ends or another one takes its place.
void runPrsetup(console::Console& console);

// The stages of the dialogue, in their order.
void startDialogue(console::Console& console);
void showIntroduction(console::Console& console);
// The Y/N waits: true for "Y" or "y", false for "N" or "n"; other keys are ignored.
bool waitYesNo(console::Console& console, std::string_view waitingFor);
void askControlCodes(console::Console& console, PrintStyle& style);
void askCopies(console::Console& console, PrintStyle& style);
void showFileNotice(console::Console& console);
// Writes the print-style record (formats/print_style.h) to PRINTSTY.
void writePrintStyle(console::Console& console, const PrintStyle& style);
void printSample(console::Console& console, const PrintStyle& style);
bool confirmStyle(console::Console& console);
void showMenu(console::Console& console);
// Menu choices 1, 3 and 4 end the program or start another; returns only for choice 2.
void takeMenuChoice(console::Console& console);

}  // namespace printsetup
