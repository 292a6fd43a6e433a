#pragma once
// The screens of the data-entry program: the questionnaire pages, the review page and the
// choice of what follows a save.
#include "console/console.h"
#include "dataentry/person.h"

namespace dataentry {

// The page after the questionnaire pages: every answer, and the save.
inline constexpr int reviewPage = questionPageCount + 1;
inline constexpr int pageCount = reviewPage;

// One person after another until the operator exits (or has the appraisal started).
void runDataEntry(console::Console& console);

// The form of one person: returns once the person's record is in HDATA. ESC ends the program,
// after asking when typed answers would be thrown away.
void enterPerson(console::Console& console, PersonEntry& person);

enum class NextStep { anotherPerson, exit };
// After a save: enter another person, appraise now (VITA1.EXE takes this program's place), or
// exit.
NextStep chooseNextStep(console::Console& console, const PersonEntry& saved);

}  // namespace dataentry
