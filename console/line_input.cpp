/*
 * Asks the operator for a fixed count of numbers on one typed line, and asks again until the line
 * holds them. inputNumbers prints the prompt, gets the text from inputLine and hands it to
 * parseNumberLine, which splits it at commas and reads each field by itself. inputLine turns keys
 * into calls on a LineEditor, which keeps the text and works out screen cells from the place where
 * the line started. That place is fixed when the editor is built, so the prompt must be printed
 * before then.
 */
#include "console/line_input.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <utility>

#include "console/basic_number.h"

namespace console {

namespace {

constexpr unsigned largest16BitPattern = 0xFFFF;

// Overflow is kept apart from notNumber because a number that is too large prints an extra message
// before the redo.
enum class FieldResult { number, notNumber, overflow };

bool isDigitOfBase(char c, unsigned base) {
    // The cast matters because std::isxdigit is undefined for a negative char, and code-page-437
    // bytes from 128 up can be negative.
    if (base == 16) return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    return c >= '0' && c < char('0' + base);
}

unsigned digitValue(char c) {
    if (c >= '0' && c <= '9') return unsigned(c - '0');
    return unsigned(std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
}

// "&H1B", "&O33", "&33" (the text after the sign): a 16-bit pattern, so &HFFFF is -1.
FieldResult parseAmpersandNumber(std::string_view text, float& value) {
    std::size_t i = 1;  // after the ampersand
    unsigned base = 8;
    if (i < text.size() && (text[i] == 'H' || text[i] == 'h')) {
        base = 16;
        ++i;
    } else if (i < text.size() && (text[i] == 'O' || text[i] == 'o')) {
        ++i;
    }
    if (i == text.size()) return FieldResult::notNumber;
    unsigned pattern = 0;
    bool tooLarge = false;
    for (; i < text.size(); ++i) {
        if (!isDigitOfBase(text[i], base)) return FieldResult::notNumber;
        // Once past 16 bits the pattern stops growing, so it cannot wrap round. The loop still
        // goes on, because a bad character further along makes the field notNumber and not
        // overflow, as in &H12345G.
        if (!tooLarge) pattern = pattern * base + digitValue(text[i]);
        if (pattern > largest16BitPattern) tooLarge = true;
    }
    if (tooLarge) return FieldResult::overflow;
    // Two's complement: &H7FFF stays 32767, while &H8000 becomes 32768 - 65536 = -32768.
    value = float(pattern >= 0x8000 ? int(pattern) - 0x10000 : int(pattern));
    return FieldResult::number;
}

// One field with its blanks already removed.
FieldResult parseField(std::string_view field, float& value) {
    value = 0.0f;
    if (field.empty()) return FieldResult::number;
    const bool signed_ = field[0] == '+' || field[0] == '-';
    // The sign is applied after the 16-bit reading, so -&HFFFF gives 1. A signed decimal goes to
    // parseDecimal with its sign.
    if (signed_ && field.size() > 1 && field[1] == '&') {
        const FieldResult result = parseAmpersandNumber(field.substr(1), value);
        if (field[0] == '-') value = -value;
        return result;
    }
    if (field[0] == '&') return parseAmpersandNumber(field, value);
    const std::optional<double> decimal = parseDecimal(field);
    if (!decimal) return FieldResult::notNumber;
    if (!fitsSingle(*decimal)) return FieldResult::overflow;
    value = float(*decimal);
    return FieldResult::number;
}

}  // namespace

// A line without a comma is still one field, so ENTER alone answers 0 when one number is wanted
// and is refused when two are. "1,,3" gives 1, 0 and 3, and "1," gives two values.
NumberLine parseNumberLine(std::string_view line, std::size_t count) {
    std::string packed;
    for (char c : line) {
        if (c != ' ') packed.push_back(c);
    }
    NumberLine result;
    std::vector<float> values;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = packed.find(',', start);
        const std::size_t end = comma == std::string::npos ? packed.size() : comma;
        float value = 0.0f;
        const FieldResult field =
            parseField(std::string_view(packed).substr(start, end - start), value);
        // Stops at once but keeps an overflow found further left: "1E99,X" reports overflow,
        // "X,1E99" does not.
        if (field == FieldResult::notNumber) return result;
        if (field == FieldResult::overflow) result.overflow = true;
        values.push_back(value);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (result.overflow || values.size() != count) return result;
    result.wellFormed = true;
    result.values = std::move(values);
    return result;
}

namespace {

// The line being typed and where it stands on the screen. It never scrolls the screen while
// it is edited: it may run on from its start to the end of row 24 (of row 25 when it starts
// there).
class LineEditor {
  public:
    explicit LineEditor(Screen& screen) : screen_(screen) {
        // A prompt that filled its row leaves the line to start on the next one.
        if (screen_.wrapPending()) screen_.newLine();
        startRow_ = screen_.cursorRow();
        startColumn_ = screen_.cursorColumn();
        const int lastRow = std::max(startRow_, Screen::scrollRows);
        // Counts the cells from the start to the end of the last row allowed. With 80 columns and
        // 24 scrolling rows, a line starting at row 23, column 11 has 80 + 80 - 11 + 1 = 150.
        const int room =
            (lastRow - startRow_) * Screen::columns + Screen::columns - startColumn_ + 1;
        maxLength_ = std::min(maxInputLineLength, std::size_t(room));
    }

    const std::string& text() const { return text_; }

    void type(char c) {
        if (text_.size() >= maxLength_) return;
        text_.insert(cursor_, 1, c);
        redrawFrom(cursor_, 0);
        ++cursor_;
        placeCursor();
    }
    void backspace() {
        if (cursor_ == 0) return;
        --cursor_;
        text_.erase(cursor_, 1);
        // The rest of the text moves one cell left, so one blank covers the cell its last
        // character had.
        redrawFrom(cursor_, 1);
        placeCursor();
    }
    void deleteAtCursor() {
        if (cursor_ >= text_.size()) return;
        text_.erase(cursor_, 1);
        redrawFrom(cursor_, 1);
        placeCursor();
    }
    void erase() {
        // Taken before the text is cleared, as it is the number of cells to blank.
        const std::size_t shown = text_.size();
        text_.clear();
        cursor_ = 0;
        redrawFrom(0, shown);
        placeCursor();
    }
    void moveTo(std::size_t position) {
        cursor_ = std::min(position, text_.size());
        placeCursor();
    }
    std::size_t cursor() const { return cursor_; }

    // ENTER: the cursor goes to column 1 of the row after the line's last character.
    void finish() {
        // After editing in the middle the cursor may stand rows above the end, and the new line
        // would then start inside the text.
        moveTo(text_.size());
        screen_.newLine();
    }

  private:
    // Positions count from 0, columns from 1. For a line started at row 5, column 71 of 80,
    // position 9 is row 5, column 80 and position 10 is row 6, column 1.
    std::pair<int, int> cellOf(std::size_t position) const {
        const int linear = startColumn_ - 1 + int(position);
        return {startRow_ + linear / Screen::columns, linear % Screen::columns + 1};
    }

    // Writes the text from `from` on, then blanks over `erased` characters no longer there.
    void redrawFrom(std::size_t from, std::size_t erased) {
        // Leaves the screen cursor after the last cell written, so callers follow it with
        // placeCursor.
        const auto [row, column] = cellOf(from);
        screen_.locate(row, column);
        for (std::size_t i = from; i < text_.size(); ++i)
            screen_.put(static_cast<std::uint8_t>(text_[i]));
        for (std::size_t i = 0; i < erased; ++i)
            screen_.put(' ');
    }

    void placeCursor() {
        const auto [row, column] = cellOf(cursor_);
        if (cursor_ == text_.size() && cursor_ > 0 &&
            cellOf(cursor_ - 1).second == Screen::columns) {
            // After a character in the last column the cursor waits there, as after any print,
            // so that ENTER does not leave an empty row.
            const auto [lastRow, lastColumn] = cellOf(cursor_ - 1);
            screen_.locate(lastRow, lastColumn);
            screen_.put(static_cast<std::uint8_t>(text_.back()));
            return;
        }
        screen_.locate(row, column);
    }

    Screen& screen_;
    int startRow_ = 1;
    int startColumn_ = 1;
    std::size_t maxLength_ = 0;
    std::string text_;
    std::size_t cursor_ = 0;
};

}  // namespace

std::string inputLine(Console& console, std::string_view waitingFor) {
    LineEditor editor(console.screen());
    for (;;) {
        const std::string k = console.waitKey(waitingFor);
        if (k.size() == 2 && k[0] == '\0') {
            switch (k[1]) {
                case key::left:
                    // At 0 the subtraction would wrap to the largest size_t, which moveTo would
                    // clamp to the end of the text.
                    if (editor.cursor() > 0) editor.moveTo(editor.cursor() - 1);
                    break;
                case key::right:
                    editor.moveTo(editor.cursor() + 1);
                    break;
                case key::home:
                    editor.moveTo(0);
                    break;
                case key::end:
                    editor.moveTo(editor.text().size());
                    break;
                case key::del:
                    editor.deleteAtCursor();
                    break;
                default:
                    break;  // other extended keys do nothing in a line
            }
            continue;
        }
        if (k.size() != 1) continue;
        // Unsigned, so that bytes from 128 up pass the test for 32 and are typed, not dropped.
        const auto c = static_cast<unsigned char>(k[0]);
        if (c == key::enter) {
            editor.finish();
            return editor.text();
        }
        // 127 is tested here because the range below would otherwise type it as a character.
        if (c == key::backspace || c == 127) {
            editor.backspace();
        } else if (c == key::escape) {
            editor.erase();
        } else if (c >= 32) {
            editor.type(char(c));
        }
    }
}

std::vector<float> inputNumbers(Console& console, std::string_view prompt, std::size_t count) {
    Screen& screen = console.screen();
    std::string_view shown = prompt;
    while (!shown.empty() && shown.back() == ' ')
        shown.remove_suffix(1);
    const std::string waitingFor = "the answer to \"" + std::string(shown) + "\"";
    for (;;) {
        screen.print(prompt);
        // Each round builds a new editor, so a refused line is typed again from nothing.
        const NumberLine answer = parseNumberLine(inputLine(console, waitingFor), count);
        if (answer.wellFormed) return answer.values;
        if (answer.overflow) screen.printLine("Overflow");
        screen.printLine("?Redo from start");
    }
}

}  // namespace console
