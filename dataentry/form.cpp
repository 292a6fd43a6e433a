#include "dataentry/form.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataentry/appraisal_checks.h"
#include "dataentry/disk_prompt.h"
#include "dataentry/field_input.h"
#include "dataentry/hdata_file.h"
#include "dataentry/screen_text.h"

namespace dataentry {

using console::Console;
using console::Screen;
namespace key = console::key;

namespace {

// The review page's last position: the save button instead of a field.
constexpr int saveButton = -1;

constexpr int titleRow = 1, personRow = 2;
constexpr int firstQuestionRow = 4, lastQuestionRow = 20;
constexpr int separatorRow = 21, firstHelpRow = 22, helpRowCount = 3;
constexpr int messageRow = Screen::rows;
constexpr int identificationFieldColumn = 30, answerFieldColumn = 60;
// The allowed values are listed in one column, right of the widest field of the page.
constexpr int identificationHintColumn = 52, answerHintColumn = 67;
constexpr int reviewGridRow = 6, reviewGridRows = 15, reviewColumnWidth = 27;
constexpr int reviewFieldOffset = 14;  // from the start of a grid column to its field
// Where a warning that EDT cannot be read stands: a row no page uses.
constexpr int questionWarningRow = 3, reviewWarningRow = 5;
constexpr int saveButtonRow = 21, saveButtonColumn = 31;
constexpr std::string_view saveButtonText = "  SAVE THIS PERSON  ";

constexpr int titleForeground = 15, titleBackground = 1;
constexpr int fieldForeground = 0, fieldBackground = 7;
constexpr int currentForeground = 15, skippedForeground = 8, messageForeground = 14;
constexpr int warningForeground = 15, warningBackground = 4;
constexpr unsigned char separatorChar = 196;

constexpr std::string_view questionKeys =
    "\x18\x19 ENTER TAB: move   PgUp PgDn: page   F10: review and save   ESC: quit";
constexpr std::string_view reviewKeys =
    "\x18\x19\x1b\x1a ENTER: move   PgUp: questions   F10 or ENTER on SAVE: save   ESC: quit";
constexpr std::string_view saveButtonHelp =
    "ENTER saves this person at the end of HDATA. Every answer above can still be changed: move "
    "to it with the arrow keys.";

const std::string escapeKey(1, key::escape);

// Where the cells of a field begin on a page.
struct Placement {
    int field;
    int row;
    int column;
};

int lineCount(std::string_view text) {
    return 1 + int(std::count(text.begin(), text.end(), '\n'));
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (;;) {
        const auto nl = text.find('\n');
        lines.push_back(text.substr(0, nl));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

// The questions of a page one under the other, the field on the last line of its question,
// with an empty line between questions when the page has room for them.
std::vector<Placement> questionPlacements(int page) {
    std::vector<int> fields;
    int lines = 0;
    for (int f = 0; f < fieldCount; ++f) {
        if (definitionOf(f).page != page) continue;
        fields.push_back(f);
        lines += lineCount(definitionOf(f).question);
    }
    const int rowsAvailable = lastQuestionRow - firstQuestionRow + 1;
    const int gap = lines + int(fields.size()) - 1 <= rowsAvailable ? 1 : 0;
    const int column = page == 1 ? identificationFieldColumn : answerFieldColumn;
    std::vector<Placement> out;
    int row = firstQuestionRow;
    for (int f : fields) {
        row += lineCount(definitionOf(f).question) - 1;
        out.push_back({f, row, column});
        row += 1 + gap;
    }
    return out;
}

// The review page: the identification on rows 3 and 4, the answers in three columns.
std::vector<Placement> reviewPlacements() {
    std::vector<Placement> out = {
        {field::nameText1, 3, 7}, {field::nameText2, 3, 28}, {field::idText, 3, 57},
        {field::sexCode, 4, 7},   {field::raceCode, 4, 34},
    };
    for (int answer = 1; answer <= answerCount; ++answer) {
        const int gridColumn = (answer - 1) / reviewGridRows;
        const int row = reviewGridRow + (answer - 1) % reviewGridRows;
        out.push_back(
            {answerField(answer), row, 1 + gridColumn * reviewColumnWidth + reviewFieldOffset});
    }
    return out;
}

const std::vector<Placement>& placementsOf(int page) {
    static const std::vector<std::vector<Placement>> pages = [] {
        std::vector<std::vector<Placement>> all(pageCount + 1);
        for (int p = 1; p <= questionPageCount; ++p)
            all[std::size_t(p)] = questionPlacements(p);
        all[reviewPage] = reviewPlacements();
        return all;
    }();
    return pages[std::size_t(page)];
}

const Placement* placementOf(int page, int field) {
    for (const auto& p : placementsOf(page)) {
        if (p.field == field) return &p;
    }
    return nullptr;
}

// A place on the form: a field of a page, or the save button of the review page.
struct Position {
    int page;
    int field;
};

struct FormState {
    int page = 1;
    int field = field::nameText1;  // or saveButton
    FieldEdit edit;
    std::string message;     // shown on row 25 until the next key
    FieldLimits limits;      // the fields as this diskette's EDT narrows them
    std::string edtProblem;  // why EDT could not be read, when it could not
};

const FieldDefinition& definitionFor(FormState& s, const PersonEntry& person, int f) {
    return s.limits.definition(person, f);
}

// Reads EDT again: the appraisal reads it for every record, so the form takes it as it is now.
void loadEdt(FormState& s) {
    EdtFile edt = readEdtFile();
    s.edtProblem = edt.problem;
    if (edt.limits != s.limits.limits()) s.limits = FieldLimits(edt.limits);
}

void moveTo(FormState& s, const PersonEntry& person, Position to) {
    s.page = to.page;
    s.field = to.field;
    s.edit = to.field == saveButton ? FieldEdit{}
                                    : beginEdit(definitionFor(s, person, to.field),
                                                person.value[std::size_t(to.field)]);
}

// The first (or last) question of a page that is asked of this person.
std::optional<int> firstApplicable(const PersonEntry& person, int page, bool fromEnd) {
    const auto& list = placementsOf(page);
    for (int i = 0; i < int(list.size()); ++i) {
        const int f = list[std::size_t(fromEnd ? int(list.size()) - 1 - i : i)].field;
        if (applies(person, f)) return f;
    }
    return std::nullopt;
}

// The nearest questionnaire page from `page` on in `direction` that holds a question for this
// person; past the last one is the review page.
std::optional<Position> pageFrom(const PersonEntry& person, int page, int direction,
                                 bool lastField) {
    for (int p = page; p >= 1 && p <= questionPageCount; p += direction) {
        if (auto f = firstApplicable(person, p, lastField)) return Position{p, *f};
    }
    if (direction > 0) return Position{reviewPage, saveButton};
    return std::nullopt;
}

// The next (or previous) question in reading order, over the page ends.
std::optional<Position> stepFrom(const FormState& s, const PersonEntry& person, int direction) {
    if (s.field == saveButton) {
        if (direction > 0) return std::nullopt;
        if (auto f = firstApplicable(person, reviewPage, true)) return Position{reviewPage, *f};
        return std::nullopt;
    }
    const auto& list = placementsOf(s.page);
    int index = 0;
    while (list[std::size_t(index)].field != s.field)
        ++index;
    for (int i = index + direction; i >= 0 && i < int(list.size()); i += direction) {
        if (applies(person, list[std::size_t(i)].field))
            return Position{s.page, list[std::size_t(i)].field};
    }
    if (s.page == reviewPage) {
        if (direction > 0) return Position{reviewPage, saveButton};
        return std::nullopt;
    }
    if (direction > 0) return pageFrom(person, s.page + 1, +1, false);
    if (s.page > 1) return pageFrom(person, s.page - 1, -1, true);
    return std::nullopt;
}

// On the review page, left and right in a number or choice field go to the column beside it.
std::optional<int> neighbourOnReview(int f, int direction) {
    const FieldDefinition& def = definitionOf(f);
    if (def.kind == FieldKind::text) return std::nullopt;
    if (def.answer == 0) {
        const int other = f + direction;
        if (other == field::sexCode || other == field::raceCode) return other;
        return std::nullopt;
    }
    const int answer = def.answer + direction * reviewGridRows;
    if (answer < 1 || answer > answerCount) return std::nullopt;
    return answerField(answer);
}

// The one rule for leaving a field, whichever key leaves it: not just after a refused key
// (the field says first what it holds), not with the mere start of a value, and not with a
// value that completes something EDT does not accept, unless the move goes to another of the
// answers that make it, to put it right there.
bool mayLeave(FormState& s, const PersonEntry& person, int destination) {
    if (s.field == saveButton) return true;
    const FieldDefinition& def = definitionFor(s, person, s.field);
    if (auto held = holdAfterRefusal(def, s.edit)) {
        s.message = *held;
        return false;
    }
    if (auto problem = leaveProblem(def, s.edit.text)) {
        s.message = *problem;
        return false;
    }
    if (!s.limits.limits()) return true;
    if (auto problem = problemOnLeaving(person, *s.limits.limits(), s.field)) {
        s.message = problem->message;
        return std::find(problem->inputs.begin(), problem->inputs.end(), destination) !=
               problem->inputs.end();
    }
    return true;
}

void leaveTo(FormState& s, const PersonEntry& person, std::optional<Position> to) {
    if (to && mayLeave(s, person, to->field)) moveTo(s, person, *to);
}

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    while (!text.empty() && text.front() == ' ')
        text.erase(0, 1);
    return text;
}

std::string personName(const PersonEntry& person) {
    return trimmed(person.value[field::nameText1] + " " + person.value[field::nameText2]);
}

std::string twoDigits(int n) {
    return n < 10 ? " " + std::to_string(n) : std::to_string(n);
}

void drawTitle(Screen& screen, std::string_view title, int page) {
    std::string left = " VIVORA DATA ENTRY   " + std::string(title);
    const std::string right =
        page > 0 ? "PAGE " + std::to_string(page) + " OF " + std::to_string(pageCount) + " " : "";
    left.resize(std::size_t(Screen::columns) - right.size(), ' ');
    putAt(screen, titleRow, 1, left + right, titleForeground, titleBackground);
}

void drawPersonRow(Screen& screen, const PersonEntry& person) {
    const std::string name = personName(person);
    const std::string& id = person.value[field::idText];
    std::string who = name.empty() && id.empty() ? "New person" : "Person: " + name;
    if (!id.empty()) who += "   Identification: " + id;
    putAt(screen, personRow, 1, who, normalForeground, normalBackground);
}

void drawMessageRow(Screen& screen, const std::string& message, std::string_view keys) {
    if (message.empty()) {
        putAt(screen, messageRow, 1, keys, normalForeground, normalBackground);
    } else {
        putAt(screen, messageRow, 1, message, messageForeground, 0);
    }
}

void drawEdtWarning(Screen& screen, const FormState& s, int row) {
    if (s.edtProblem.empty()) return;
    fillRow(screen, row, warningForeground, warningBackground);
    putAt(screen, row, 1, s.edtProblem + ": answers unchecked, saving waits for it",
          warningForeground, warningBackground);
}

// Draws a field's cells: the value (a choice by its key) in reverse video, or dashes for a
// question that is not asked.
void drawField(Screen& screen, const PersonEntry& person, FormState& s, const Placement& at) {
    const FieldDefinition& def = definitionFor(s, person, at.field);
    const int width = fieldWidth(def);
    if (!applies(person, at.field)) {
        putAt(screen, at.row, at.column, std::string(std::size_t(std::max(width, 2)), '-'),
              skippedForeground, normalBackground);
        return;
    }
    const std::string value = shownValue(def, person.value[std::size_t(at.field)]);
    const std::size_t first = at.field == s.field ? std::size_t(s.edit.firstShown) : 0;
    std::string shown = first < value.size() ? value.substr(first, std::size_t(width)) : "";
    shown.resize(std::size_t(width), ' ');
    putAt(screen, at.row, at.column, shown, fieldForeground, fieldBackground);
}

// The cursor of the current field: in a text at the insertion point, in a number after it.
void placeCursor(Screen& screen, const PersonEntry& person, FormState& s) {
    screen.setCursorVisible(true);
    if (s.field == saveButton) {
        screen.locate(saveButtonRow, saveButtonColumn);
        return;
    }
    const Placement* at = placementOf(s.page, s.field);
    if (!at) return;
    const FieldDefinition& def = definitionFor(s, person, s.field);
    const int width = fieldWidth(def);
    const int offset = def.kind == FieldKind::text ? s.edit.cursor - s.edit.firstShown
                                                   : std::min(int(s.edit.text.size()), width - 1);
    screen.locate(at->row, at->column + std::clamp(offset, 0, width - 1));
}

int labelForeground(const PersonEntry& person, const FormState& s, int f) {
    if (!applies(person, f)) return skippedForeground;
    return f == s.field ? currentForeground : normalForeground;
}

void drawHelp(Screen& screen, const std::vector<std::string>& lines) {
    int row = firstHelpRow;
    for (const auto& line : lines) {
        if (row >= firstHelpRow + helpRowCount) break;
        putAt(screen, row++, 1, line, normalForeground, normalBackground);
    }
}

void drawQuestionPage(Screen& screen, const PersonEntry& person, FormState& s) {
    drawTitle(screen, pageTitle(s.page), s.page);
    drawPersonRow(screen, person);
    drawEdtWarning(screen, s, questionWarningRow);

    for (const Placement& at : placementsOf(s.page)) {
        const FieldDefinition& def = definitionFor(s, person, at.field);
        const auto lines = splitLines(def.question);
        const int fg = labelForeground(person, s, at.field);
        int row = at.row - int(lines.size()) + 1;
        for (std::size_t i = 0; i < lines.size(); ++i, ++row) {
            std::string text = (i == 0 && def.answer > 0 ? twoDigits(def.answer) + ". " : "    ") +
                               std::string(lines[i]);
            if (i + 1 == lines.size()) {
                // Dots lead the eye from the question to its field.
                if (int(text.size()) <= at.column - 4) {
                    text += ' ';
                    while (int(text.size()) < at.column - 2)
                        text += '.';
                }
            }
            putAt(screen, row, 1, text, fg, normalBackground);
        }
        drawField(screen, person, s, at);
        if (applies(person, at.field)) {
            // The meaning of the value typed, else what the field takes.
            const std::string_view meaning = meaningOf(def, person.value[std::size_t(at.field)]);
            const std::string hint = def.kind == FieldKind::text ? "text, up to 255 characters"
                                     : meaning.empty()           ? allowedHint(def)
                                                                 : std::string(meaning);
            putAt(screen, at.row, s.page == 1 ? identificationHintColumn : answerHintColumn, hint,
                  normalForeground, normalBackground);
        }
    }
    putAt(screen, separatorRow, 1, std::string(Screen::columns, char(separatorChar)),
          normalForeground, normalBackground);
    drawHelp(screen, wrapItems(fieldHelp(definitionFor(s, person, s.field)), Screen::columns,
                               helpRowCount));
    drawMessageRow(screen, s.message, questionKeys);
}

// The question as one line of its own: "Q3: Height without shoes: inches".
std::string questionLine(const FieldDefinition& def) {
    std::string question(def.question);
    std::replace(question.begin(), question.end(), '\n', ' ');
    return def.answer > 0 ? "Q" + std::to_string(def.answer) + ": " + question : question;
}

void drawReviewPage(Screen& screen, const PersonEntry& person, FormState& s) {
    drawTitle(screen, "REVIEW AND SAVE", reviewPage);
    drawEdtWarning(screen, s, reviewWarningRow);
    auto label = [&](int f, int row, int column, std::string_view text) {
        putAt(screen, row, column, text, labelForeground(person, s, f), normalBackground);
    };
    label(field::nameText1, 3, 1, "Name");
    label(field::idText, 3, 50, "Ident.");
    label(field::sexCode, 4, 1, "Sex");
    label(field::raceCode, 4, 28, "Race");
    for (int answer = 1; answer <= answerCount; ++answer) {
        const int f = answerField(answer);
        const Placement* at = placementOf(reviewPage, f);
        label(f, at->row, at->column - reviewFieldOffset,
              twoDigits(answer) + " " + std::string(definitionOf(f).shortLabel));
    }
    for (const Placement& at : placementsOf(reviewPage)) {
        drawField(screen, person, s, at);
        const FieldDefinition& def = definitionFor(s, person, at.field);
        const std::string_view meaning = meaningOf(def, person.value[std::size_t(at.field)]);
        if (!meaning.empty() && applies(person, at.field)) {
            putAt(screen, at.row, at.column + fieldWidth(def) + 1, meaning, normalForeground,
                  normalBackground);
        }
    }
    putAt(screen, saveButtonRow, saveButtonColumn, saveButtonText,
          s.field == saveButton ? titleForeground : fieldForeground,
          s.field == saveButton ? titleBackground : fieldBackground);

    std::vector<std::string> help;
    if (s.field == saveButton) {
        help = wrapText(saveButtonHelp, Screen::columns, helpRowCount);
    } else {
        const FieldDefinition& def = definitionFor(s, person, s.field);
        // The question heads the help unless its values need all three rows.
        help = wrapItems(fieldHelp(def), Screen::columns, helpRowCount);
        if (int(help.size()) < helpRowCount) help.insert(help.begin(), questionLine(def));
    }
    drawHelp(screen, help);
    drawMessageRow(screen, s.message, reviewKeys);
}

void drawForm(Screen& screen, const PersonEntry& person, FormState& s) {
    screen.color(normalForeground, normalBackground);
    screen.clear();
    if (s.page == reviewPage) {
        drawReviewPage(screen, person, s);
    } else {
        drawQuestionPage(screen, person, s);
    }
    placeCursor(screen, person, s);
}

// Asks on row 25 before typed answers are thrown away; true when the program may end.
bool confirmQuit(Console& console, const PersonEntry& person) {
    if (isBlank(person)) return true;
    Screen& screen = console.screen();
    fillRow(screen, messageRow, warningForeground, warningBackground);
    putAt(screen, messageRow, 1,
          "Quit without saving? This person's answers are thrown away.  Y = quit  N = go on",
          warningForeground, warningBackground);
    for (;;) {
        const std::string k = console.waitKey("Y or N to the question whether to quit");
        if (k == "y" || k == "Y") return true;
        if (k == "n" || k == "N" || k == escapeKey) return false;
    }
}

// A question as the list of unanswered ones names it: "25 Systolic", "   Race".
std::string listedName(int f) {
    const FieldDefinition& def = definitionOf(f);
    return (def.answer > 0 ? twoDigits(def.answer) : std::string("  ")) + " " +
           std::string(def.shortLabel);
}

// The questions left empty, by what the appraisal will make of them. Returns true when the
// operator confirms the save with them empty; never when one of them cannot be left empty.
bool confirmUnanswered(Console& console, const PersonEntry& person, const SaveCheck& check) {
    constexpr int firstRow = 4, columnWidth = 20, columns = Screen::columns / columnWidth;
    struct Section {
        Unanswered kind;
        std::string_view heading;
    };
    static constexpr Section sections[] = {
        {Unanswered::needed,
         "Cannot be left empty: an empty answer would count as one, or reject the record"},
        {Unanswered::listedAsMissing, "Left empty: VITA1 lists them as missing answers"},
        {Unanswered::notUsed, "Left empty: the appraisal does not use them for this person"},
    };
    const bool refused = check.anyNeeded();
    Screen& screen = console.screen();
    screen.color(normalForeground, normalBackground);
    screen.clear();
    drawTitle(screen, "UNANSWERED QUESTIONS", 0);
    drawPersonRow(screen, person);
    int row = firstRow;
    for (const Section& section : sections) {
        std::vector<int> fields;
        for (const auto& q : check.unanswered) {
            if (q.kind == section.kind) fields.push_back(q.field);
        }
        if (fields.empty()) continue;
        putAt(screen, row++, 1, section.heading,
              section.kind == Unanswered::needed ? messageForeground : currentForeground,
              normalBackground);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            putAt(screen, row + int(i) / columns, 1 + int(i) % columns * columnWidth,
                  listedName(fields[i]), normalForeground, normalBackground);
        }
        row += (int(fields.size()) + columns - 1) / columns + 1;
    }
    drawMessageRow(screen, "",
                   refused ? "ENTER or ESC: back to the answers, to the first that cannot be "
                             "left empty"
                           : "Y = save with these questions left empty   N or ESC = back to "
                             "the answers");
    screen.setCursorVisible(false);
    for (;;) {
        const std::string k = console.waitKey("a key on the list of unanswered questions");
        if (refused) return false;
        if (k == "y" || k == "Y") return true;
        if (k == "n" || k == "N" || k == escapeKey) return false;
    }
}

// Checks the record against EDT and the questions left empty, then appends it.
bool saveIfComplete(Console& console, PersonEntry& person, FormState& s) {
    loadEdt(s);
    if (!s.limits.limits()) {
        s.message = "NOT SAVED: " + s.edtProblem + "; put it right and save again";
        return false;
    }
    const SaveCheck check = checkForSaving(person, *s.limits.limits());
    if (check.problem) {
        moveTo(s, person, {reviewPage, check.problem->field});
        s.message = check.problem->message;
        return false;
    }
    if (!check.unanswered.empty() && !confirmUnanswered(console, person, check)) {
        for (const auto& q : check.unanswered) {
            if (q.kind != Unanswered::needed) continue;
            moveTo(s, person, {reviewPage, q.field});
            s.message = "NOT SAVED: this question cannot be left empty";
            return false;
        }
        s.message = "Not saved: the questions left empty can still be answered";
        return false;
    }
    // The person stays in view under a prompt for a disk that cannot take the record.
    drawForm(console.screen(), person, s);
    try {
        appendRecordToHdata(console, formatAnswerRecord(person));
        return true;
    } catch (const OperationAbandoned&) {
        s.message = "NOT SAVED: HDATA could not be written. The answers are still here.";
        return false;
    }
}

void commitEdit(PersonEntry& person, const FormState& s) {
    if (s.field != saveButton) person.value[std::size_t(s.field)] = s.edit.text;
}

// One extended key (arrows, page keys, Home, End, Del, F10); true when the person is saved.
bool handleExtendedKey(Console& console, PersonEntry& person, FormState& s, char code) {
    const bool onField = s.field != saveButton;
    switch (code) {
        case key::up:
        case key::down:
            leaveTo(s, person, stepFrom(s, person, code == key::down ? +1 : -1));
            return false;
        case key::pageDown:
            if (s.page != reviewPage) leaveTo(s, person, pageFrom(person, s.page + 1, +1, false));
            return false;
        case key::pageUp:
            if (s.page == reviewPage) {
                leaveTo(s, person, pageFrom(person, questionPageCount, -1, false));
            } else if (s.page > 1) {
                leaveTo(s, person, pageFrom(person, s.page - 1, -1, false));
            }
            return false;
        case key::left:
        case key::right: {
            const int direction = code == key::right ? +1 : -1;
            if (!onField) return false;
            if (moveCursor(definitionFor(s, person, s.field), s.edit,
                           direction > 0 ? CursorMove::right : CursorMove::left))
                return false;
            if (s.page != reviewPage) return false;
            const auto other = neighbourOnReview(s.field, direction);
            if (other && applies(person, *other)) leaveTo(s, person, Position{reviewPage, *other});
            return false;
        }
        case key::home:
        case key::end:
            if (onField)
                moveCursor(definitionFor(s, person, s.field), s.edit,
                           code == key::home ? CursorMove::home : CursorMove::end);
            return false;
        case key::del:
            if (onField && eraseAt(definitionFor(s, person, s.field), s.edit).changed)
                commitEdit(person, s);
            return false;
        case key::f1 + 9:  // F10
            if (!mayLeave(s, person, saveButton)) return false;
            if (s.page == reviewPage) return saveIfComplete(console, person, s);
            moveTo(s, person, {reviewPage, saveButton});
            return false;
        default:
            return false;
    }
}

}  // namespace

void enterPerson(Console& console, PersonEntry& person) {
    FormState s;
    loadEdt(s);
    moveTo(s, person, {1, field::nameText1});
    for (;;) {
        drawForm(console.screen(), person, s);
        const std::string k = console.waitKey("the next key of the data-entry form");
        s.message.clear();
        if (k == escapeKey) {
            if (confirmQuit(console, person)) {
                console.screen().clear();
                console.end(0);
            }
            continue;
        }
        if (k.size() == 2 && k[0] == '\0') {
            if (handleExtendedKey(console, person, s, k[1])) return;
            continue;
        }
        const unsigned char ch = static_cast<unsigned char>(k[0]);
        if (ch == key::enter || ch == '\t') {
            if (s.field == saveButton) {
                if (ch == key::enter && saveIfComplete(console, person, s)) return;
            } else {
                leaveTo(s, person, stepFrom(s, person, +1));
            }
            continue;
        }
        if (s.field == saveButton) {
            s.message = "ENTER saves this person; the arrow keys go back to the answers";
            continue;
        }
        const FieldDefinition& def = definitionFor(s, person, s.field);
        const KeyOutcome outcome =
            ch == key::backspace ? eraseBefore(def, s.edit) : typeCharacter(def, s.edit, ch);
        if (outcome.changed) commitEdit(person, s);
        s.message = outcome.refusal;
    }
}

NextStep chooseNextStep(Console& console, const PersonEntry& saved) {
    static constexpr std::string_view choices[] = {
        "1  Enter another person",
        "2  Appraise now (start VITA1)",
        "3  Exit",
    };
    constexpr int firstChoiceRow = 9, choiceColumn = 5;
    std::string who = personName(saved);
    if (who.empty()) who = "the person";
    if (!saved.value[field::idText].empty()) who += " (" + saved.value[field::idText] + ")";
    int choice = 1;
    std::string message;
    Screen& screen = console.screen();
    for (;;) {
        screen.color(normalForeground, normalBackground);
        screen.clear();
        drawTitle(screen, "SAVED", 0);
        putAt(screen, 4, 1, "The answers of " + who + " are at the end of HDATA.", normalForeground,
              normalBackground);
        putAt(screen, 7, 1, "What next?", normalForeground, normalBackground);
        for (int i = 1; i <= 3; ++i) {
            const bool current = i == choice;
            putAt(screen, firstChoiceRow + i - 1, choiceColumn,
                  " " + std::string(choices[i - 1]) + " ",
                  current ? fieldForeground : normalForeground,
                  current ? fieldBackground : normalBackground);
        }
        drawMessageRow(screen, message, "1 2 3, or \x18\x19 and ENTER: choose   ESC: exit");
        screen.locate(firstChoiceRow + choice - 1, choiceColumn + 1);
        const std::string k = console.waitKey("a choice of what follows the save");
        message.clear();
        if (k == escapeKey) return NextStep::exit;
        if (k == key::extended(key::up) || k == key::extended(key::down)) {
            choice = std::clamp(choice + (k[1] == key::down ? 1 : -1), 1, 3);
            continue;
        }
        if (k == "1" || k == "2" || k == "3") {
            choice = k[0] - '0';
        } else if (k != std::string(1, key::enter)) {
            message = "Type 1, 2 or 3, or choose with the arrow keys and ENTER";
            continue;
        }
        if (choice == 1) return NextStep::anotherPerson;
        if (choice == 3) return NextStep::exit;
        try {
            console.retry([&] { console.startProgram("VITA1.EXE"); });
        } catch (const OperationAbandoned&) {
            message = "VITA1.EXE was not started";
        }
    }
}

void runDataEntry(Console& console) {
    console.setErrorHandler(diskPromptHandler(console));
    console.screen().setKeyLineVisible(false);
    for (;;) {
        PersonEntry person;
        enterPerson(console, person);
        if (chooseNextStep(console, person) == NextStep::exit) break;
    }
    console.screen().color(normalForeground, normalBackground);
    console.screen().clear();
    console.end(0);
}

}  // namespace dataentry
