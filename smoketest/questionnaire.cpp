/*
 * Runs the questionnaire as a small form editor in which the screen itself holds the answers being
 * typed. moveToItem is the centre: whenever the item changes to another page, it reads the old
 * page's answers back from the screen cells, draws the new page with its stored answers and puts
 * the cursor at the start of the field. The key loop draws the cursor, waits, and then restores
 * the cell under the cursor before it moves or changes item, because whatever stands in the cells
 * is what gets saved. Moving past the last item saves once more and ends the loop.
 */
#include "smoketest/questionnaire.h"

#include <string_view>

#include "console/keyboard.h"
#include "smoketest/pictures.h"
#include "smoketest/waits.h"

namespace smoketest {

using console::Screen;

namespace {

constexpr std::uint8_t blankCell = ' ';
constexpr std::uint8_t fullBlock = 219;
constexpr int fieldForeground = 0, fieldBackground = 7;
constexpr int cursorForeground = 16, cursorBackground = 7;  // black, blinking, on white
constexpr int titleForeground = 1, titleBackground = 0;
// One more than the last valid item. It marks the end of the questionnaire and has no field, page
// or answer of its own.
constexpr int passedLastItem = itemCount + 1;

constexpr std::string_view scaleA = "   5=always   4=frequently  3=occasionally";
constexpr std::string_view scaleA2 = "   5=always   4=frequently  3=occasionally      ";
constexpr std::string_view scaleB = "   2=seldom   1=never                    answer  ";
constexpr std::string_view scaleB2 = "   2=seldom   1=never                    answer ";
constexpr std::string_view scaleC =
    "   5=always   4=frequently  3=occasionally  2=seldom   1=never  answer ";
constexpr std::string_view scaleD =
    "  5=always   4=frequently  3=occasionally  2=seldom   1=never   answer ";

// One item's lines, the first of them at `row`.
struct ItemText {
    // The lines are printed on consecutive rows from here. The answer field lies on the row of the
    // last line, so an item of three lines at row 6 has its field at row 8; a change here must be
    // matched in buildFieldTable.
    int row;
    std::vector<std::string_view> lines;
};

struct Page {
    std::string_view title;
    std::string_view makerLine;
    std::vector<ItemText> items;
};

const Page& pageText(int page) {
    // Page holds views, not strings, so this text has to be static to outlive the pages that point
    // at it.
    static const std::string page3MakerLine = std::string(pageMakerLine) + " ";
    static const Page pages[4] = {
        {"WHY DO YOU SMOKE?",
         pageMakerLine,
         {
             {4, {"1. My first name is "}},
             {6, {"2. I smoke in order to keep myself from slowing down.", scaleA, scaleB}},
             {10,
              {"3. Handling a cigarette is part of the enjoyment of ", "   smoking it.", scaleA2,
               scaleB}},
             {15, {"4. Smoking cigarettes is pleasant and relaxing.", scaleC}},
             {18, {"5. I light up a cigarette when I feel angry about something.", scaleC}},
             {21,
              {"6. When I run out of cigarettes I find it almost unbearable until I get some.",
               scaleC}},
         }},
        {"WHY DO YOU SMOKE",
         pageMakerLine,
         {
             {4,
              {"7. I smoke cigarettes automatically without even ", "   being aware of it.", scaleA,
               scaleB}},
             {9,
              {"8. I smoke cigarettes to stimulate me, to perk ", "   myself up.", scaleA,
               scaleB2}},
             {14,
              {"9. Part of the enjoyment of smoking a cigarette comes",
               "   from the steps I take to light up.", scaleC}},
             {18, {"10. I find cigarettes pleasurable.", scaleC}},
             {21, {"11. When I feel uncomfortable or upset about something, I light up.", scaleC}},
         }},
        {"WHY DO YOU SMOKE?",
         page3MakerLine,
         {
             {4,
              {"12. I am very much aware of the fact when I am not ", "    smoking a cigarette.",
               scaleA, scaleB}},
             {9,
              {"13. I light up a cigarette without realizing I still ",
               "    have one burning in the ashtray.", scaleA, scaleB2}},
             {14, {"14. I smoke cigarettes to give me a LIFT.", scaleD}},
             {17,
              {"15. When I smoke a cigarette, part of the enjoyment is watching the smoke as ",
               "    I exhale it.", scaleD}},
             {21, {"16. I want a cigarette most when I am comfortable and relaxed.", scaleD}},
         }},
        {"WHY DO YOU SMOKE?",
         pageMakerLine,
         {
             {4,
              {"17. When I feel BLUE or want to take my mind off ",
               "   cares and worries, I smoke cigarettes", scaleA, scaleB2}},
             {9,
              {"18. I get a real gnawing hunger for a cigarette when",
               "    I haven't smoked for a while.", scaleA, scaleB2}},
             {14,
              {"19. I've found a cigarette in my mouth and didn't remember putting it there",
               scaleD}},
             {17,
              {"20. If you have completed the questionnaire and do not want to review it further",
               "    enter 1,2,3,4,or 5.  (remember you can go back over your answers by ",
               "    using the arrow keys)                                      answer "}},
         }},
    };
    // Pages count from 1 and are not checked here; the caller must pass 1 to 4.
    return pages[page - 1];
}

int firstItemOfPage(int page) {
    // Entry 0 is a filler, so that the page number can be the index. This table, the one in
    // lastItemOfPage and the limits in pageOfItem describe the same split and must change
    // together.
    constexpr int first[5] = {0, 1, 7, 12, 17};
    return first[page];
}

int lastItemOfPage(int page) {
    constexpr int last[5] = {0, 6, 11, 16, 20};
    return last[page];
}

const Field& currentField(const WhySmoke& program) {
    // Valid for items 1 to 20 only. Once currentItem is passedLastItem there is no field to look
    // up, so the key loop tests for that before it comes here.
    return program.tables.field[program.questionnaire.currentItem];
}

// Writes one cell of the current field at the cursor in the given colours.
void writeAtCursor(WhySmoke& program, std::uint8_t ch, int foreground, int background) {
    Screen& screen = program.console.screen();
    // The column is the field's first column plus the zero-based cursor position, so position 0 is
    // the field's first cell.
    const Field& f = currentField(program);
    screen.color(foreground, background);
    screen.locate(f.fieldRow, f.fieldColumn + program.questionnaire.cursorPos);
    screen.put(ch);
    screen.color(7, 0);
}

std::uint8_t cellAtCursor(const WhySmoke& program) {
    const Field& f = currentField(program);
    return program.console.screen().charAt(f.fieldRow,
                                           f.fieldColumn + program.questionnaire.cursorPos);
}

bool isTypable(int fieldKind, char c) {
    const auto code = static_cast<unsigned char>(c);
    // A blank is accepted in both kinds of field, which lets the user clear an answer by typing
    // over it.
    if (code == ' ') return true;
    if (fieldKind == ratingField) return code >= '1' && code <= '5';
    // The range runs from '1' to 'z', so it takes in letters, the digits 1 to 9 and the signs
    // between them, but not '0'.
    return code >= 49 && code <= 122;
}

void typeCharacter(WhySmoke& program, char c) {
    // The character replaces the cursor cell in the field's own colours, so no restoreCursorCell
    // is needed before it.
    writeAtCursor(program, static_cast<std::uint8_t>(c), fieldForeground, fieldBackground);
    QuestionnaireState& q = program.questionnaire;
    ++q.cursorPos;
    // A full field moves on by itself: a rating does so after one key, and the name after its
    // eighth character, when the position becomes 8. In item 20 this step ends the questionnaire.
    if (q.cursorPos == currentField(program).fieldLength) moveToItem(program, q.currentItem + 1);
}

}  // namespace

void buildFieldTable(Table1<Field, itemCount>& field) {
    // Entries are row, column, length and kind, in item order from item 1.
    constexpr Field table[itemCount] = {
        {4, 22, 8, textField},    {8, 50, 1, ratingField},  {13, 50, 1, ratingField},
        {16, 72, 1, ratingField}, {19, 72, 1, ratingField}, {22, 72, 1, ratingField},
        {7, 50, 1, ratingField},  {12, 50, 1, ratingField}, {16, 72, 1, ratingField},
        {19, 72, 1, ratingField}, {22, 72, 1, ratingField}, {7, 50, 1, ratingField},
        {12, 50, 1, ratingField}, {15, 72, 1, ratingField}, {19, 72, 1, ratingField},
        {22, 72, 1, ratingField}, {7, 50, 1, ratingField},  {12, 50, 1, ratingField},
        {15, 72, 1, ratingField}, {19, 72, 1, textField},
    };
    // The program's table counts from 1 and the array from 0, hence the shift.
    for (int i = 1; i <= itemCount; ++i)
        field[i] = table[i - 1];
}

void resetQuestionnaire(const Tables& tables, QuestionnaireState& q) {
    // An answer is kept at the full width of its field. Printing a blank one then paints the whole
    // field in reverse video. The field table must therefore be built before this runs.
    for (int i = 1; i <= itemCount; ++i)
        q.answer[i] = std::string(std::size_t(tables.field[i].fieldLength), ' ');
    q.currentItem = 1;
    q.cursorPos = 0;
    // Page 0 differs from any real page, so the first moveToItem draws page 1, while saveAnswers
    // ignores 0 and does not read cells that hold no answers yet.
    q.pageShown = 0;
}

int pageOfItem(int item) {
    if (item <= 6) return 1;
    if (item <= 11) return 2;
    if (item <= 16) return 3;
    return 4;
}

void drawPage(WhySmoke& program, int page) {
    Screen& screen = program.console.screen();
    const Page& text = pageText(page);
    screen.color(7, 0);
    screen.clear();
    // The box comes after the clear, which would wipe it. It leaves the normal colours set, so the
    // title colour is chosen after it.
    drawCigaretteBox(screen);
    screen.color(titleForeground, titleBackground);
    screen.locate(1, 1);
    screen.printLine(text.title);
    screen.color(7, 0);
    screen.locate(2, 10);
    screen.printLine(text.makerLine);
    for (const ItemText& item : text.items) {
        screen.locate(item.row, 1);
        for (std::string_view line : item.lines)
            screen.printLine(line);
    }
    screen.color(fieldForeground, fieldBackground);
    for (int i = firstItemOfPage(page); i <= lastItemOfPage(page); ++i) {
        const Field& f = program.tables.field[i];
        screen.locate(f.fieldRow, f.fieldColumn);
        // The stored answers are printed, so a page that is visited again shows what was typed
        // earlier. pageShown is left alone here; moveToItem updates it.
        screen.print(program.questionnaire.answer[i]);
    }
    screen.color(7, 0);
}

void saveAnswers(WhySmoke& program) {
    QuestionnaireState& q = program.questionnaire;
    // With no page drawn, the cells hold something other than answers, and the stored ones are
    // left as they are.
    if (q.pageShown < 1 || q.pageShown > 4) return;
    const Screen& screen = program.console.screen();
    for (int i = firstItemOfPage(q.pageShown); i <= lastItemOfPage(q.pageShown); ++i) {
        const Field& f = program.tables.field[i];
        std::string answer;
        // Reads exactly fieldLength cells, blanks included, so the saved answer keeps its fixed
        // width: a name of three letters comes back with five blanks behind it.
        for (int c = 0; c < f.fieldLength; ++c)
            answer += char(screen.charAt(f.fieldRow, f.fieldColumn + c));
        q.answer[i] = answer;
    }
}

void moveToItem(WhySmoke& program, int item) {
    QuestionnaireState& q = program.questionnaire;
    q.currentItem = item;
    // Past the last item the shown page stays in place, so no page is drawn for an item that has
    // none.
    const int page = item == passedLastItem ? q.pageShown : pageOfItem(item);
    if (page != q.pageShown) {
        // The order matters: saveAnswers reads the screen by the old pageShown, so it must run
        // before drawPage clears the cells and before pageShown changes. Going from item 6 to 7
        // saves items 1 to 6 and then draws page 2.
        saveAnswers(program);
        drawPage(program, page);
        q.pageShown = page;
    }
    q.cursorPos = 0;
    // No page change happens at the end, so the last page has to be saved here or its answers
    // would be lost.
    if (item == passedLastItem) saveAnswers(program);
}

void drawFieldCursor(WhySmoke& program) {
    std::uint8_t ch = cellAtCursor(program);
    // A blank has no foreground to blink, so a full block stands in for it. Drawing the cursor
    // again over that block leaves it a block, which is why keys that do nothing need no
    // restoring.
    if (ch == blankCell) ch = fullBlock;
    program.console.screen().setTranscriptMuted(true);
    writeAtCursor(program, ch, cursorForeground, cursorBackground);
    program.console.screen().setTranscriptMuted(false);
}

void restoreCursorCell(WhySmoke& program) {
    std::uint8_t ch = cellAtCursor(program);
    if (ch == fullBlock) ch = blankCell;
    program.console.screen().setTranscriptMuted(true);
    writeAtCursor(program, ch, fieldForeground, fieldBackground);
    program.console.screen().setTranscriptMuted(false);
}

void runQuestionnaire(WhySmoke& program) {
    QuestionnaireState& q = program.questionnaire;
    moveToItem(program, 1);
    while (q.currentItem != passedLastItem) {
        drawFieldCursor(program);
        escapableWait(program, "the questionnaire");
        // This refers to the key that the wait has just left in the program state; the next wait
        // replaces it.
        const std::string& key = program.lastKey;
        const Field& f = currentField(program);
        // Arrow keys arrive as a zero character followed by a key code, ordinary keys as a single
        // character.
        if (key.size() == 2 && key[0] == '\0') {
            switch (key[1]) {
                case console::key::up:
                    restoreCursorCell(program);
                    // At item 1 this stays on item 1 and just returns the cursor to the start of
                    // the field.
                    moveToItem(program, q.currentItem > 1 ? q.currentItem - 1 : 1);
                    break;
                case console::key::down:
                    restoreCursorCell(program);
                    moveToItem(program, q.currentItem + 1);
                    break;
                case console::key::right:
                    // The last position is fieldLength - 1. In the name field of 8 cells the
                    // cursor stops at position 7, and in a field of one cell it cannot move at
                    // all.
                    if (q.cursorPos <= f.fieldLength - 2) {
                        restoreCursorCell(program);
                        ++q.cursorPos;
                    }
                    break;
                case console::key::left:
                    if (q.cursorPos != 0) {
                        restoreCursorCell(program);
                        --q.cursorPos;
                    }
                    break;
                default:
                    break;
            }
        } else if (key.size() == 1 && key[0] == console::key::enter) {
            restoreCursorCell(program);
            moveToItem(program, q.currentItem + 1);
        } else if (key.size() == 1 && isTypable(f.fieldKind, key[0])) {
            typeCharacter(program, key[0]);
        }
    }
}

}  // namespace smoketest
