#include "console/screen.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/cp437.h"

namespace console {

Screen::Screen() {
    clear();
}

void Screen::fill(std::size_t at, std::uint8_t ch, std::uint8_t attr, std::size_t count) {
    std::memset(&chars_[at], ch, count);
    std::memset(&attrs_[at], attr, count);
}

void Screen::clear() {
    if (rowPending_) emitRow();
    chars_.fill(' ');
    attrs_.fill(attr_);
    extent_.fill(0);
    topRow_ = 0;
    row_ = 1;
    column_ = 1;
    wrapPending_ = false;
    if (keyLineVisible_) drawKeyLine();
    ++version_;
}

void Screen::locate(int row, int column) {
    row = std::clamp(row, 1, rows);
    column = std::clamp(column, 1, columns);
    if (row != row_ && rowPending_) emitRow();
    row_ = row;
    column_ = column;
    wrapPending_ = false;
}

namespace {

constexpr std::uint64_t eightBlanks = 0x2020202020202020ull;

}  // namespace

void Screen::emitRow() {
    rowPending_ = false;
    if (!transcriptSink_ && !rowSink_) return;
    // Trailing blanks are cut, eight bytes at a time while whole groups are blank.
    const std::size_t place = std::size_t(placeOf(row_));
    const char* text = reinterpret_cast<const char*>(&chars_[place * columns]);
    int length = extent_[place];
    while (length >= 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, text + length - 8, sizeof eight);
        if (eight != eightBlanks) break;
        length -= 8;
    }
    while (length > 0 && text[length - 1] == ' ')
        --length;
    const std::string_view row(text, std::size_t(length));
    if (transcriptSink_) transcriptSink_->takeRow(row);
    if (rowSink_) {
        rowText_.assign(row);
        rowSink_(rowText_);
    }
}

void Screen::scroll() {
    topRow_ = topRow_ + 1 == scrollRows ? 0 : topRow_ + 1;
    fill(index(scrollRows, 1), ' ', attr_, columns);
    extent_[std::size_t(placeOf(scrollRows))] = 0;
    ++version_;
}

// Moves the cursor to column 1 of the next row, scrolling at the bottom of the text area.
void Screen::advanceRow() {
    column_ = 1;
    wrapPending_ = false;
    if (row_ >= scrollRows) {
        scroll();
        row_ = scrollRows;
    } else {
        ++row_;
    }
}

void Screen::newLine() {
    if (!muted_) emitRow();
    advanceRow();
}

void Screen::printLine(std::string_view text) {
    // A batch run's log is a line at a time on a blank row from its first column: the row
    // then ends as the text does, so the transcript takes the text without reading the row back.
    const std::size_t place = std::size_t(placeOf(row_));
    if (column_ != 1 || wrapPending_ || muted_ || extent_[place] != 0 || text.empty() ||
        text.size() > std::size_t(columns)) {
        print(text);
        newLine();
        return;
    }
    const std::size_t at = place * columns;
    std::memcpy(&chars_[at], text.data(), text.size());
    std::memset(&attrs_[at], attr_, text.size());
    extent_[place] = std::uint8_t(text.size());
    version_ += text.size();
    rowPending_ = false;
    std::size_t length = text.size();
    while (length > 0 && text[length - 1] == ' ')
        --length;
    const std::string_view row = text.substr(0, length);
    if (transcriptSink_) transcriptSink_->takeRow(row);
    if (rowSink_) {
        rowText_.assign(row);
        rowSink_(rowText_);
    }
    advanceRow();
}

void Screen::put(std::uint8_t ch) {
    if (wrapPending_) {
        if (!muted_) emitRow();
        advanceRow();
    }
    const std::size_t at = index(row_, column_);
    chars_[at] = ch;
    attrs_[at] = attr_;
    widen(row_, column_);
    if (!muted_) rowPending_ = true;
    ++version_;
    if (column_ == columns) {
        wrapPending_ = true;
    } else {
        ++column_;
    }
}

void Screen::print(std::string_view text) {
    // The usual case, a text that fits the rest of the row, goes in at once.
    if (!wrapPending_ && int(text.size()) <= columns - column_ + 1 && !text.empty()) {
        const std::size_t place = std::size_t(placeOf(row_));
        const std::size_t at = place * columns + std::size_t(column_ - 1);
        std::memcpy(&chars_[at], text.data(), text.size());
        std::memset(&attrs_[at], attr_, text.size());
        column_ += int(text.size());
        std::uint8_t& extent = extent_[place];
        if (column_ - 1 > extent) extent = std::uint8_t(column_ - 1);
        if (!muted_) rowPending_ = true;
        version_ += text.size();
        if (column_ > columns) {
            column_ = columns;
            wrapPending_ = true;
        }
        return;
    }
    const int left = columns - cursorColumn() + (wrapPending_ ? 0 : 1);
    if ((cursorColumn() > 1 || wrapPending_) && int(text.size()) > left) {
        newLine();
    }
    // What fits the rest of the row goes in at once; the rest runs on character by character.
    std::size_t done = 0;
    if (!wrapPending_ && !text.empty()) {
        done = std::min(text.size(), std::size_t(columns - column_ + 1));
        const std::size_t at = index(row_, column_);
        std::memcpy(&chars_[at], text.data(), done);
        std::memset(&attrs_[at], attr_, done);
        widen(row_, column_ + int(done) - 1);
        if (!muted_) rowPending_ = true;
        version_ += done;
        column_ += int(done);
        if (column_ > columns) {
            column_ = columns;
            wrapPending_ = true;
        }
    }
    for (char c : text.substr(done))
        put(static_cast<std::uint8_t>(c));
}

void Screen::color(int foreground, int background) {
    attr_ = Attribute::make(foreground, background);
}

std::string Screen::rowBytes(int row) const {
    return std::string(reinterpret_cast<const char*>(&chars_[index(row, 1)]), columns);
}

std::string Screen::toString() const {
    std::string out;
    for (int r = 1; r <= rows; ++r) {
        std::string line = rowBytes(r);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += cp437ToUtf8(line);
        if (r < rows) out += '\n';
    }
    return out;
}

void Screen::setKeyLineVisible(bool visible) {
    keyLineVisible_ = visible;
    if (visible) {
        drawKeyLine();
    } else {
        fill(index(rows, 1), ' ', attr_, columns);
        extent_[std::size_t(placeOf(rows))] = 0;
    }
    ++version_;
}

void Screen::setKeyLabel(int key, std::string_view label) {
    if (key < 1 || key > 10) return;
    keyLabels_[std::size_t(key - 1)] = std::string(label);
    if (keyLineVisible_) drawKeyLine();
}

// Ten labels of six characters each, the key number first, the label in reverse video.
void Screen::drawKeyLine() {
    fill(index(rows, 1), ' ', 0x07, columns);
    for (int k = 0; k < 10; ++k) {
        const int start = k * 8 + 1;
        const std::string number = std::to_string(k + 1);
        int c = start;
        for (char ch : number) {
            chars_[index(rows, c)] = std::uint8_t(ch);
            attrs_[index(rows, c++)] = 0x07;
        }
        std::string label = keyLabels_[std::size_t(k)].substr(0, 6);
        label.resize(6, ' ');
        for (char ch : label) {
            if (c > columns) break;
            chars_[index(rows, c)] = std::uint8_t(ch);
            attrs_[index(rows, c++)] = 0x70;
        }
    }
    extent_[std::size_t(placeOf(rows))] = columns;
    ++version_;
}

void Screen::flushTranscript() {
    if (rowPending_) emitRow();
}

}  // namespace console
