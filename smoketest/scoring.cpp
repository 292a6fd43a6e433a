/*
 * Turns the answers into ranked scores and leads the user through the result screens. showResults
 * adds up the answers per behaviour, ranks the sums, and stores them in the program state, from
 * which the score screen and later the report read them. The yes-or-no answers then choose the
 * path: a plan to stop leads to the happy face, a refusal to the tombstone, which offers a second
 * chance to reach the happy face. The returned value tells the caller whether to print the report
 * or start a new test run.
 */
#include "smoketest/scoring.h"

#include <cmath>
#include <utility>

#include "console/basic_number.h"
#include "smoketest/pictures.h"
#include "smoketest/tunes.h"
#include "smoketest/waits.h"

namespace smoketest {

using console::Screen;

namespace {

constexpr std::uint8_t heart = 3;

// The number an answer spells; a blank counts 0.
double answerValue(const std::string& answer) {
    // Blanks are skipped wherever they stand, and any other character that is not a digit ends the
    // number: "4" gives 4, "1 2" gives 12 and "x" gives 0.
    double value = 0;
    for (char c : answer) {
        if (c >= '0' && c <= '9')
            value = value * 10 + (c - '0');
        else if (c != ' ')
            break;
    }
    return value;
}

void printAt(Screen& screen, int row, int column, std::string_view text) {
    screen.locate(row, column);
    screen.printLine(text);
}

// Repeats the wait until the key is Y or N (either case); true for Y.
bool waitForYesOrNo(const std::function<void()>& wait, const std::string& key) {
    // `key` must refer to the string that `wait` refreshes, as lastKey is for both kinds of wait
    // used here. Other keys lead to another wait, so there is no default answer.
    for (;;) {
        wait();
        if (isKey(key, 'Y')) return true;
        if (isKey(key, 'N')) return false;
    }
}

}  // namespace

void buildBehaviourNames(Table1<std::string, behaviourCount>& behaviourName) {
    // Entry 0 is a filler, because behaviours count from 1.
    behaviourName = {"",
                     "STIMULATION",
                     "HANDLING",
                     "ACCENTUATION OF PLEASURE-PLEASURABLE RELAXATION",
                     "REDUCTION OF NEGATIVE FEELINGS OR CRUTCH",
                     "CRAVING OR PSYCHOLOGICAL ADDICTION",
                     "HABIT"};
}

Scores scoreAnswers(const Table1<std::string, itemCount>& answer) {
    Scores scores;
    for (int b = 1; b <= behaviourCount; ++b) {
        double sum = 0;
        // An unanswered item adds 0, so a score can lie below the scale that the explanation
        // screen gives.
        for (int item : behaviourItems[b])
            sum += answerValue(answer[item]);
        scores.score[b] = console::toInt16(console::roundHalfAway(sum));
        // Until rankScores runs, score k belongs to behaviour k.
        scores.behaviourOrder[b] = std::int16_t(b);
    }
    return scores;
}

void rankScores(Scores& scores) {
    // The order is reset here, so the scores must still be in behaviour order. Ranking them a
    // second time would tie the sorted scores to the wrong names.
    for (int k = 1; k <= behaviourCount; ++k)
        scores.behaviourOrder[k] = std::int16_t(k);
    // Neighbours are exchanged until a pass changes nothing. Scores 9, 12, 12, 5, 7, 3 become 12,
    // 12, 9, 7, 5, 3 with the order 2, 3, 1, 5, 4, 6.
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (int k = 1; k < behaviourCount; ++k) {
            // The comparison is strict, so equal scores keep their behaviour order. Exchanging
            // equals as well would keep the loop running forever.
            if (scores.score[k + 1] > scores.score[k]) {
                std::swap(scores.score[k], scores.score[k + 1]);
                std::swap(scores.behaviourOrder[k], scores.behaviourOrder[k + 1]);
                exchanged = true;
            }
        }
    }
}

void showExplanation(WhySmoke& program) {
    Screen& screen = program.console.screen();
    screen.clear();
    drawCigaretteBox(screen);
    screen.color(1, 7);
    printAt(screen, 4, 1, "What kind of smoker are you?");
    screen.color(7, 0);
    // Placed once: the fourteen lines follow one another down to row 18, clear of the prompt at
    // row 21.
    screen.locate(5, 1);
    for (std::string_view line : {
             "This test was designed to give you a idea of why",
             "you continue to smoke. The six factors that influence",
             "smoking behavior are:                               ",
             "                                                    ",
             "               1. STIMULATION                       ",
             "               2. HANDLING                          ",
             "               3. ACCENTUATION OF PLEASURE          ",
             "               4. REDUCTION OF NEGATIVE FEELINGS    ",
             "               5. CRAVING or PSYCHOLOGICAL ADDICTION ",
             "               6. HABIT                              ",
             "",
             "",
             "Each area is scored on a scale of 3 to 15.  Any score 11 and above is ",
             "high for that smoking behavior. Any score 7 and below is low.         ",
         }) {
        screen.printLine(line);
    }
    screen.color(0, 7);
    printAt(screen, 21, 15, " HIT ANY KEY TO SEE YOUR SCORES ");
    screen.color(7, 0);
    // Any key that the wait returns with will do, so lastKey is not looked at.
    escapableWait(program, "the explanation of the scores");
}

bool showScores(WhySmoke& program) {
    Screen& screen = program.console.screen();
    const Scores& s = program.scores;
    screen.clear();
    drawCigaretteBox(screen);
    screen.color(15, 0);
    printAt(screen, 4, 10, "YOUR SMOKING SCORES ARE:");
    printAt(screen, 7, 2, "YOUR SCORE");
    printAt(screen, 7, 17, "SMOKING BEHAVIOR");
    screen.color(7, 0);
    for (int k = 1; k <= behaviourCount; ++k) {
        // The name is looked up through behaviourOrder, since position k is a rank and no longer a
        // behaviour number.
        const std::string line = std::to_string(k) + ". " + console::freeForm(int(s.score[k])) +
                                 "      " + program.tables.behaviourName[s.behaviourOrder[k]];
        // The six lines take every second row from 8 to 18, which leaves row 19 for the note below
        // them.
        printAt(screen, 6 + 2 * k, 1, line);
    }
    printAt(screen, 19, 1, "ANY SCORE 11 AND ABOVE IS HIGH; ANY SCORE 7 AND BELOW IS LOW");
    screen.color(0, 7);
    printAt(screen, 21, 5, " DO YOU PLAN TO STOP SMOKING  Y=YES  N=NO ");
    screen.color(7, 0);
    // True means that the user plans to stop.
    return waitForYesOrNo([&] { escapableWait(program, "the question whether you plan to stop"); },
                          program.lastKey);
}

bool showHappyFace(WhySmoke& program) {
    Screen& screen = program.console.screen();
    screen.clear();
    // Starts the flashing at the beginning of its cycle, with the marks shown as drawHappyFace
    // leaves them.
    program.mouthCounter = 0;
    drawHappyFace(screen);
    printAt(screen, 15, 5,
            "BY STOPPING YOUR SMOKING YOU HAVE A BETTER CHANCE OF A LONG HEALTHY LIFE!");
    playEncouragementTune(program);
    // The flush stands between the tune and the question, so that keys pressed during the music do
    // not answer it.
    keyboardFlush(program);
    printAt(screen, 20, 1,
            "IF YOU WOULD LIKE A COPY OF YOUR SCORES AND SOME SUGGESTIONS ON HOW TO STOP");
    screen.printLine("SMOKING PLEASE ENTER YOUR ANSWER     Y=YES  N=NO ");
    return waitForYesOrNo(
        [&] {
            // This wait takes an extra step to run while it polls, which keeps the mouth flashing
            // until a key comes.
            stillWait(program, "the question whether to print your scores",
                      [&] { mouthStep(screen, program.mouthCounter); });
        },
        program.lastKey);
}

bool showTombstone(WhySmoke& program) {
    Screen& screen = program.console.screen();
    screen.clear();
    drawTombstone(screen);
    screen.color(31, 0);
    screen.locate(5, 29);
    // The name goes inside the stone: it is eight characters wide with its blanks, and the space
    // at row 5 runs from column 28 to 37.
    screen.print(program.questionnaire.answer[1]);
    // These positions are those of hearts already in the picture, which are drawn again in the
    // colour set above.
    for (auto [row, column] : {std::pair{2, 55}, std::pair{3, 49}, std::pair{7, 49}}) {
        screen.locate(row, column);
        screen.put(heart);
    }
    screen.color(16, 0);
    screen.locate(6, 50);
    screen.put(heart);
    screen.color(7, 0);
    // The list below holds views of this string, so it has to live until the loop is done.
    const std::string blankLine(79, ' ');
    screen.locate(11, 1);
    for (std::string_view line : {
             std::string_view(
                 "    Unless you stop smoking you are at an increased chance of dying from:      "),
             std::string_view(blankLine),
             std::string_view("                        1. Heart Disease (heart attack, "
                              "failure,etc.)           "),
             std::string_view(blankLine),
             std::string_view(
                 "                        2. Lung Cancer                                         "),
             std::string_view(blankLine),
             std::string_view(
                 "                        3. Stroke                                              "),
             std::string_view(blankLine),
             std::string_view(
                 "                        4. Lung Disease (pneumonia, lung failure, etc.)        "),
             std::string_view(blankLine),
         }) {
        screen.printLine(line);
    }
    playWarningTune(program);
    keyboardFlush(program);
    // The question comes after the tune and the flush here too, as on the happy-face screen.
    printAt(screen, 22, 1,
            "Would you like to reconsider your decision to not stop smoking?                 ");
    screen.locate(23, 1);
    screen.print("                                                      Y=Yes    N=No            ");
    return waitForYesOrNo([&] { stillWait(program, "the question whether you reconsider"); },
                          program.lastKey);
}

ResultEnd showResults(WhySmoke& program) {
    // The scores must be stored and ranked before the screens below, which read them from the
    // program state.
    program.scores = scoreAnswers(program.questionnaire.answer);
    rankScores(program.scores);
    showExplanation(program);
    // The tombstone is shown only after a No to the first question, and a second No ends without a
    // report. A Yes to either question goes on to the happy face, where the user decides about
    // printing.
    if (!showScores(program) && !showTombstone(program)) return ResultEnd::newTestRun;
    return showHappyFace(program) ? ResultEnd::printReport : ResultEnd::newTestRun;
}

}  // namespace smoketest
