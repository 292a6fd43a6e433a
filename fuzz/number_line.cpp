// The number input of PRSETUP: the parser of a typed line, and the line typed key by key at
// the prompts (the input's bytes are the keys; a zero byte and the next byte are an extended
// key). Before every key the screen must show the line as a model of the editing has it: the
// text from where the line starts, blanks after it, the cursor at its place.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "console/clock.h"
#include "console/console.h"
#include "console/line_input.h"
#include "console/printer.h"
#include "console/speaker.h"
#include "fuzz/support.h"
#include "tests/support/test_console.h"

namespace {

using console::Screen;

void checkParse(std::string_view line) {
    std::size_t commas = 0;
    for (const char c : line)
        commas += c == ',';
    int wellFormedCounts = 0;
    std::vector<float> values;
    for (const std::size_t count : {std::size_t(1), std::size_t(2), std::size_t(3), commas + 1}) {
        const auto parsed = console::parseNumberLine(line, count);
        if (!parsed.wellFormed) continue;
        FUZZ_CHECK(count == commas + 1, "a line holds one number more than it has commas");
        FUZZ_CHECK(!parsed.overflow && parsed.values.size() == count, "a well-formed line");
        for (const float v : parsed.values)
            FUZZ_CHECK(std::isfinite(v), "a number of the line is finite");
        if (wellFormedCounts++ > 0) FUZZ_CHECK(parsed.values == values, "the same line");
        values = parsed.values;
    }
}

// The line being typed as the editing keys make it.
struct LineModel {
    int startRow = 0, startColumn = 0;
    std::size_t maxLength = 0;
    std::string text;
    std::size_t cursor = 0;

    void start(const Screen& screen) {
        startRow = screen.cursorRow();
        startColumn = screen.cursorColumn();
        text.clear();
        cursor = 0;
        // From its start to the end of row 24, or of row 25 when it starts there; 255 at most.
        const int lastRow = std::max(startRow, Screen::scrollRows);
        const int room = (lastRow - startRow) * Screen::columns + Screen::columns - startColumn + 1;
        maxLength = std::min(console::maxInputLineLength, std::size_t(room));
    }
    // Applies a key; true for ENTER.
    bool apply(const std::string& k) {
        if (k.size() == 2) {
            switch (k[1]) {
                case console::key::left:
                    if (cursor > 0) --cursor;
                    break;
                case console::key::right:
                    cursor = std::min(cursor + 1, text.size());
                    break;
                case console::key::home:
                    cursor = 0;
                    break;
                case console::key::end:
                    cursor = text.size();
                    break;
                case console::key::del:
                    if (cursor < text.size()) text.erase(cursor, 1);
                    break;
                default:
                    break;
            }
            return false;
        }
        const auto c = static_cast<unsigned char>(k[0]);
        if (c == console::key::enter) return true;
        if (c == console::key::backspace || c == 127) {
            if (cursor > 0) text.erase(--cursor, 1);
        } else if (c == console::key::escape) {
            text.clear();
            cursor = 0;
        } else if (c >= 32 && text.size() < maxLength) {
            text.insert(cursor++, 1, char(c));
        }
        return false;
    }
    std::pair<int, int> cellOf(std::size_t position) const {
        const int linear = startColumn - 1 + int(position);
        return {startRow + linear / Screen::columns, linear % Screen::columns + 1};
    }
    void check(const Screen& screen) const {
        for (std::size_t i = 0; i < maxLength; ++i) {
            const auto [row, column] = cellOf(i);
            const auto shown = screen.charAt(row, column);
            const auto expected = i < text.size() ? std::uint8_t(text[i]) : std::uint8_t(' ');
            FUZZ_CHECK(shown == expected, "cell " + std::to_string(i) + " of the line shows " +
                                              std::to_string(shown) + ", not " +
                                              std::to_string(expected) + "; line \"" +
                                              fuzzing::shown(text) + "\"");
        }
        // After a character in the last column the cursor waits on it.
        auto [row, column] = cellOf(cursor);
        if (cursor == text.size() && cursor > 0 && cellOf(cursor - 1).second == Screen::columns) {
            std::tie(row, column) = cellOf(cursor - 1);
        }
        FUZZ_CHECK(screen.cursorRow() == row && screen.cursorColumn() == column,
                   "the cursor is at " + std::to_string(screen.cursorRow()) + "," +
                       std::to_string(screen.cursorColumn()) + ", not " + std::to_string(row) +
                       "," + std::to_string(column));
    }
};

// Gives the keys one at a time, checking the line against the model before each; when all are
// given, the next poll ends the dialogue.
class CheckingKeys : public console::KeySource {
  public:
    explicit CheckingKeys(std::deque<std::string> keys) : keys_(std::move(keys)) {}
    void watch(const Screen& screen) { screen_ = &screen; }

    void pump(console::Keyboard& keyboard) override {
        if (!keyboard.empty()) return;
        if (!started_) {
            line_.start(*screen_);
            started_ = true;
        }
        line_.check(*screen_);
        if (keys_.empty()) throw console::ProgramEnd{0};
        std::string k = std::move(keys_.front());
        keys_.pop_front();
        if (line_.apply(k)) {
            lines_.push_back(line_.text);
            started_ = false;  // the next line starts where the cursor is at its first poll
        }
        keyboard.push(std::move(k));
    }
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    std::deque<std::string> keys_;
    const Screen* screen_ = nullptr;
    LineModel line_;
    bool started_ = false;
    std::vector<std::string> lines_;
};

std::deque<std::string> keysOf(std::string_view bytes) {
    std::deque<std::string> keys;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0' && i + 1 < bytes.size()) {
            keys.push_back(console::key::extended(bytes[++i]));
        } else {
            keys.push_back(std::string(1, bytes[i]));
        }
    }
    return keys;
}

// The keys typed at a prompt at row `row`, column 1, asking for `count` numbers.
void typeAtPrompt(std::string_view bytes, int row, std::string_view prompt, std::size_t count) {
    console::ConsoleParts parts;
    parts.clock = std::make_unique<fixtures::VirtualClock>();
    parts.printer = std::make_unique<fixtures::MemoryPrinterTarget>();
    parts.audio = std::make_unique<console::NullAudioOutput>();
    parts.renderer = std::make_unique<fixtures::NullRenderer>();
    auto keys = std::make_unique<CheckingKeys>(keysOf(bytes));
    CheckingKeys& checking = *keys;
    parts.keys = std::move(keys);
    console::Console console("PRSETUP.EXE", std::move(parts));
    checking.watch(console.screen());
    console.screen().locate(row, 1);
    std::vector<float> values;
    bool answered = false;
    try {
        values = console::inputNumbers(console, prompt, count);
        answered = true;
    } catch (const console::ProgramEnd&) {
    }
    if (answered) {
        FUZZ_CHECK(!checking.lines().empty(), "an answer without a line");
        const auto parsed = console::parseNumberLine(checking.lines().back(), count);
        FUZZ_CHECK(parsed.wellFormed && parsed.values == values, "the answer is the last line");
        FUZZ_CHECK(console.screen().cursorColumn() == 1, "ENTER leaves the cursor at column 1");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkParse(bytes);
    typeAtPrompt(bytes, 15, "PLEASE ENTER THE PRINTER CONTROL CODES 0,0,0 ", 3);
    typeAtPrompt(bytes, 24, "PLEASE ENTER THE NUMBER OF COPIES YOU WANT FOR EACH APPRAISAL ", 1);
    typeAtPrompt(bytes, 25, "COPIES ", 1);
    return 0;
}
