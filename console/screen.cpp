#include "console/screen.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/cp437.h"

namespace console {

Screen::Screen() {
    clear();
}

void Screen::clear() {
    if (rowPending_) emitRow();
    for (auto& c : cells_)
        c = Cell{' ', attr_};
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

void Screen::emitRow() {
    rowPending_ = false;
    if (!rowSink_) return;
    // Trailing blanks are cut, four cells at a time while whole groups are blank.
    const Cell* cells = &cells_[std::size_t(index(row_, 1))];
    int length = columns;
    static_assert(sizeof(Cell) == 2 && offsetof(Cell, ch) == 0 &&
                  std::endian::native == std::endian::little);
    constexpr std::uint64_t characterBytes = 0x00ff00ff00ff00ffull;
    constexpr std::uint64_t fourBlanks = 0x0020002000200020ull;
    while (length >= 4) {
        std::uint64_t four = 0;
        std::memcpy(&four, cells + length - 4, sizeof four);
        if ((four & characterBytes) != fourBlanks) break;
        length -= 4;
    }
    while (length > 0 && cells[length - 1].ch == ' ')
        --length;
    // One buffer for every row: a batch run hands over a row for each line of its log.
    rowText_.resize(std::size_t(length));
    char* text = rowText_.data();
    int c = 0;
    // The characters of four cells at a time, taken out of their attribute bytes.
    for (; c + 4 <= length; c += 4) {
        std::uint64_t four = 0;
        std::memcpy(&four, cells + c, sizeof four);
        four &= characterBytes;
        four = (four | (four >> 8)) & 0x0000ffff0000ffffull;
        four = (four | (four >> 16)) & 0x00000000ffffffffull;
        const auto chars = std::uint32_t(four);
        std::memcpy(text + c, &chars, sizeof chars);
    }
    for (; c < length; ++c)
        text[c] = char(cells[c].ch);
    rowSink_(rowText_);
}

void Screen::scroll() {
    topRow_ = topRow_ + 1 == scrollRows ? 0 : topRow_ + 1;
    const auto bottom = cells_.begin() + index(scrollRows, 1);
    std::fill(bottom, bottom + columns, Cell{' ', attr_});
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

void Screen::put(std::uint8_t ch) {
    if (wrapPending_) {
        if (!muted_) emitRow();
        advanceRow();
    }
    cells_[index(row_, column_)] = Cell{ch, attr_};
    if (!muted_) rowPending_ = true;
    ++version_;
    if (column_ == columns) {
        wrapPending_ = true;
    } else {
        ++column_;
    }
}

void Screen::print(std::string_view text) {
    const int left = columns - cursorColumn() + (wrapPending_ ? 0 : 1);
    if ((cursorColumn() > 1 || wrapPending_) && int(text.size()) > left) {
        newLine();
    }
    // What fits the rest of the row goes in at once; the rest runs on character by character.
    std::size_t done = 0;
    if (!wrapPending_ && !text.empty()) {
        done = std::min(text.size(), std::size_t(columns - column_ + 1));
        Cell* cells = &cells_[std::size_t(index(row_, column_))];
        for (std::size_t i = 0; i < done; ++i)
            cells[i] = Cell{static_cast<std::uint8_t>(text[i]), attr_};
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
    std::string out(columns, ' ');
    for (int c = 1; c <= columns; ++c)
        out[std::size_t(c - 1)] = char(cell(row, c).ch);
    return out;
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
        for (int c = 1; c <= columns; ++c)
            cells_[index(rows, c)] = Cell{' ', attr_};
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
    for (int c = 1; c <= columns; ++c)
        cells_[index(rows, c)] = Cell{' ', 0x07};
    for (int k = 0; k < 10; ++k) {
        const int start = k * 8 + 1;
        const std::string number = std::to_string(k + 1);
        int c = start;
        for (char ch : number)
            cells_[index(rows, c++)] = Cell{std::uint8_t(ch), 0x07};
        std::string label = keyLabels_[std::size_t(k)].substr(0, 6);
        label.resize(6, ' ');
        for (char ch : label) {
            if (c > columns) break;
            cells_[index(rows, c++)] = Cell{std::uint8_t(ch), 0x70};
        }
    }
    ++version_;
}

void Screen::flushTranscript() {
    if (rowPending_) emitRow();
}

}  // namespace console
