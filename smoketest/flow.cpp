/*
 * Runs one smoking test after another on a single WhySmoke object that carries the console, the
 * tables, the questionnaire and the smoke state. The tables are built once at start-up; each run
 * resets only the questionnaire and the smoke, then goes through title, instructions, questions
 * and results, with a printed report if the results screen asks for one. The cycle has no exit of
 * its own, so leaving is up to the functions it calls.
 */
#include "smoketest/flow.h"

#include "console/cp437.h"
#include "smoketest/pictures.h"
#include "smoketest/questionnaire.h"
#include "smoketest/report.h"
#include "smoketest/scoring.h"
#include "smoketest/tunes.h"
#include "smoketest/waits.h"

namespace smoketest {

using console::Screen;

// Has to run before the first resetTestRun, which passes these tables to resetQuestionnaire.
void buildTables(Tables& tables) {
    buildNoteFrequencies(tables.noteFrequency);
    buildSuggestionRanges(tables.firstSuggestion, tables.lastSuggestion);
    buildBehaviourNames(tables.behaviourName);
    buildFieldTable(tables.field);
    tables.encouragementTune = encouragementNotes();
    tables.warningTune = warningNotes();
}

void startUp(WhySmoke& program) {
    Screen& screen = program.console.screen();
    screen.color(7, 0);
    activateErrorHandler(program);
    screen.setKeyLineVisible(false);
    for (int key = 1; key <= 10; ++key)
        screen.setKeyLabel(key, "");
    // The program draws its own blinking field cursor; the terminal's would wander with the smoke.
    screen.setCursorVisible(false);
    buildTables(program.tables);
}

// Clears what the previous user left behind. Assigning a fresh SmokeState puts every member back
// to its initial value, including members added later.
void resetTestRun(WhySmoke& program) {
    resetQuestionnaire(program.tables, program.questionnaire);
    program.smoke = SmokeState{};
}

void showTitleScreen(WhySmoke& program) {
    Screen& screen = program.console.screen();
    drawCigaretteBox(screen);
    drawTitlePicture(screen);
    screen.locate(21, 1);
    screen.printLine(
        "TAKE THIS SHORT TEST AND YOU WILL UNDERSTAND SOME OF THE REASONS WHY YOU SMOKE");
    screen.locate(22, 25);
    screen.printLine("PRESS ANY KEY TO CONTINUE");
    screen.locate(24, 15);
    screen.print(titleMakerLine);
    plainWait(program, "the title screen");
}

void showInstructions(WhySmoke& program) {
    Screen& screen = program.console.screen();
    screen.clear();
    drawCigaretteBox(screen);
    // The source text is UTF-8, where each arrow takes three bytes; converted to code page 437 it
    // is one byte and one screen cell.
    const auto at = [&screen](int row, int column, std::string_view text) {
        screen.locate(row, column);
        screen.printLine(console::utf8ToCp437(text));
    };
    screen.color(1, 0);
    at(1, 9, "WHY DO YOU SMOKE ?");
    screen.color(7, 0);
    at(2, 12, instructionsMakerLine1);
    at(3, 15, instructionsMakerLine2);
    at(6, 5, "You will be asked to answer some simple questions");
    at(8, 1, "on why you smoke.  As you fill in the answers you can");
    at(10, 1, "skip from question to question by using the arrow ");
    at(12, 1, "keys (↑ ↓) on the number ke-ypad to your right.");
    at(14, 1, "If you want to change any answer use the (↑ ↓) keys and go back and ");
    at(16, 1, "change your answer.  Please answer each question.  To move to the next ");
    at(18, 1, "question hit the ENTER key or the down arrow key.  To exit the program ");
    at(20, 1, "hit the ESC key.  Use the the upper row of keys for numeric answers.");
    screen.color(0, 7);
    at(23, 25, "PRESS ANY KEY TO CONTINUE");
    // Back to the normal colours before the wait, so the reversed ones stay confined to the
    // prompt.
    screen.color(7, 0);
    escapableWait(program, "the instructions");
}

void runTestRun(WhySmoke& program) {
    program.console.screen().clear();
    resetTestRun(program);
    showTitleScreen(program);
    showInstructions(program);
    runQuestionnaire(program);
    if (showResults(program) == ResultEnd::printReport) {
        printReport(program);
        // The next run opens with a title screen that any key dismisses, so keys typed during the
        // printing are dropped first.
        keyboardFlush(program);
    }
}

void runWhySmoke(console::Console& console) {
    WhySmoke program(console);
    // Outside the loop: the tables and screen settings serve all runs.
    startUp(program);
    for (;;)
        runTestRun(program);
}

}  // namespace smoketest
