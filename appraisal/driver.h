#pragma once
// The run driver of the appraisal program: start-up, the record loop and the end of the run.
#include "appraisal/run_log.h"
#include "appraisal/state.h"
#include "appraisal/wording.h"
#include "console/console.h"

namespace appraisal {

// The title screen's texts (lengths fixed by the layout of the screen).
inline constexpr std::string_view titleText = "PC VIVORA ver. 3.1";
inline constexpr std::string_view makerLine = "REBUILT FOR TODAY'S MACHINES BY THE VIVORA TEAM.";
inline constexpr std::string_view noticeLine1 =
    "FREE TO COPY AND TO SHARE FOR HEALTH EDUCATION USE";
inline constexpr std::string_view noticeLine2 =
    "NOT FOR SALE.  ITS REPORTS ARE AN EDUCATIONAL AID, NOT A MEDICAL DIAGNOSIS.";
static_assert(makerLine.size() == 48 && noticeLine1.size() == 50 && noticeLine2.size() == 75);

// The whole program, from the title to the start of the data-entry program.
void runVita1(console::Console& console);
// The run after the run record's setting is known: the title, the records, the summary.
void runRecords(console::Console& console, RunLog& runLog);

// The stages of the run, in their order.
void showTitle(console::Console& console);
void readPrintStyle(console::Console& console, RunState& run);
void sendControlCodes(console::Console& console, const RunState& run);
void printRecordCopies(console::Console& console, Storage& storage,
                       std::vector<RecommendationWords>* words = nullptr);
void showRunSummary(console::Console& console, RunState& run);

}  // namespace appraisal
