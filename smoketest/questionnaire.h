#pragma once
// The questionnaire: twenty items on four pages, answers typed into reverse-video fields and
// taken back from the screen cells when a page is left.
#include "smoketest/state.h"

namespace smoketest {

// The maker line at row 2 of each page (page 3 has a trailing blank).
inline constexpr std::string_view pageMakerLine = "A PC VIVORA SELF-TEST PROGRAM";
static_assert(pageMakerLine.size() == 29);

void buildFieldTable(Table1<Field, itemCount>& field);
// Every answer blank, no page drawn, item 1.
void resetQuestionnaire(const Tables& tables, QuestionnaireState& q);

// Runs the questionnaire from item 1 until the user moves past item 20.
void runQuestionnaire(WhySmoke& program);

// The stages of the questionnaire.
int pageOfItem(int item);  // 1..4
void drawPage(WhySmoke& program, int page);
void saveAnswers(WhySmoke& program);
void moveToItem(WhySmoke& program, int item);
void drawFieldCursor(WhySmoke& program);
void restoreCursorCell(WhySmoke& program);

}  // namespace smoketest
