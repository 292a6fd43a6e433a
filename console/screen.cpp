#include "console/screen.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "console/cp437.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    extent_.fill(0);
    blankAttr_.fill(attr_);
    topRow_ = 0;
    row_ = 1;
    rowPlace_ = 0;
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
    rowPlace_ = placeOf(row);
    column_ = column;
    wrapPending_ = false;
}

namespace {

constexpr std::uint64_t eightBlanks = 0x2020202020202020ull;

bool isPlainByte(std::uint8_t b) {
    return std::uint8_t(b - 32) < 95;
}

// Eight bytes at once: any byte below 32 or above 126 sets its top bit in the result.
std::uint64_t notPlainBytes(std::uint64_t w) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t tops = 0x8080808080808080ull;
    return (((w - 32 * ones) & ~w) | ((w + ones) | w)) & tops;
}

template <typename Word>
Word loadWord(const char* at) {
    Word w;
    std::memcpy(&w, at, sizeof w);
    return w;
}

template <typename Word>
void storeWord(void* at, Word w) {
    std::memcpy(at, &w, sizeof w);
}

// Copies n bytes (one to two words' worth) to the cells and to the log as a first and a last
// word, which overlap; returns the two words for the plain-ASCII check.
template <typename Word>
std::pair<Word, Word> copyEnds(const char* text, std::size_t n, std::uint8_t* cells, char* log) {
    const auto first = loadWord<Word>(text);
    const auto last = loadWord<Word>(text + n - sizeof(Word));
    storeWord(cells, first);
    storeWord(cells + n - sizeof(Word), last);
    storeWord(log, first);
    storeWord(log + n - sizeof(Word), last);
    return {first, last};
}

// copyLine for 1-7 bytes.
bool copyShortLine(const char* text, std::size_t n, std::uint8_t* cells, char* log) {
    if (n >= 4) {
        const auto [first, last] = copyEnds<std::uint32_t>(text, n, cells, log);
        return notPlainBytes(first | std::uint64_t(last) << 32) == 0;
    }
    const std::size_t middle = n / 2;
    const auto b0 = std::uint8_t(text[0]), b1 = std::uint8_t(text[middle]),
               b2 = std::uint8_t(text[n - 1]);
    cells[0] = b0;
    cells[middle] = b1;
    cells[n - 1] = b2;
    log[0] = char(b0);
    log[middle] = char(b1);
    log[n - 1] = char(b2);
    return isPlainByte(b0) && isPlainByte(b1) && isPlainByte(b2);
}

// Copies a line of 8-80 bytes to a row of cells and to the log at once, and tells whether
// every byte is plain ASCII (what the log can take as it is). Pieces overlap at the end.
[[gnu::always_inline]] inline bool copyLongLine(const char* text, std::size_t n,
                                                std::uint8_t* cells, char* log) {
#if defined(__SSE2__)
    // Whether the lanes seen hold no byte below 32 or above 126.
    const auto plainLanes = [](__m128i lowest, __m128i highest) {
        const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(lowest, _mm_set1_epi8(31)), lowest);
        const __m128i high = _mm_cmpeq_epi8(_mm_max_epu8(highest, _mm_set1_epi8(127)), highest);
        return _mm_movemask_epi8(_mm_or_si128(low, high)) == 0;
    };
    if (n >= 16) {
        __m128i lowest = _mm_set1_epi8(char(0xff));
        __m128i highest = _mm_setzero_si128();
        const auto piece = [&](std::size_t at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + at), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(log + at), v);
            lowest = _mm_min_epu8(lowest, v);
            highest = _mm_max_epu8(highest, v);
        };
        for (std::size_t at = 0; at + 16 < n; at += 16)
            piece(at);
        piece(n - 16);
        return plainLanes(lowest, highest);
    }
    const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text));
    const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + n - 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cells), first);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cells + n - 8), last);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(log), first);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(log + n - 8), last);
    const __m128i both = _mm_unpacklo_epi64(first, last);
    return plainLanes(both, both);
#else
    if (n >= 16) {
        std::memcpy(cells, text, n);
        std::memcpy(log, text, n);
        return isPlainAscii(std::string_view(text, n));
    }
    const auto [first, last] = copyEnds<std::uint64_t>(text, n, cells, log);
    return (notPlainBytes(first) | notPlainBytes(last)) == 0;
#endif
}

// Sets the attributes of 8-80 cells, in pieces that overlap at the end.
inline void fillLongAttributes(std::uint8_t* at, std::uint8_t attr, std::size_t n) {
#if defined(__SSE2__)
    if (n >= 16) {
        const __m128i sixteen = _mm_set1_epi8(char(attr));
        for (std::size_t i = 0; i + 16 < n; i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at + i), sixteen);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + n - 16), sixteen);
        return;
    }
#else
    if (n >= 16) {
        std::memset(at, attr, n);
        return;
    }
#endif
    const std::uint64_t eight = 0x0101010101010101ull * attr;
    storeWord(at, eight);
    storeWord(at + n - 8, eight);
}

// The same for 1-7 cells.
void fillShortAttributes(std::uint8_t* at, std::uint8_t attr, std::size_t n) {
    if (n >= 4) {
        const auto four = std::uint32_t(0x01010101u * attr);
        storeWord(at, four);
        storeWord(at + n - 4, four);
    } else {
        at[0] = at[n / 2] = at[n - 1] = attr;
    }
}

}  // namespace

void Screen::emitRow() {
    rowPending_ = false;
    if (!transcriptSink_ && !rowSink_) return;
    // Trailing blanks are cut, eight bytes at a time while whole groups are blank.
    const auto place = std::size_t(rowPlace_);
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

// Returns the place of the bottom row: the place of row 1 becomes it, blanked.
inline std::size_t Screen::scroll() {
    const auto bottom = std::size_t(topRow_);
    topRow_ = topRow_ + 1 == scrollRows ? 0 : topRow_ + 1;
    blankRow(bottom, attr_);
    ++version_;
    return bottom;
}

// Moves the cursor to column 1 of the next row, scrolling at the bottom of the text area.
inline void Screen::advanceRow() {
    column_ = 1;
    wrapPending_ = false;
    nextRow();
}

// The row part of advanceRow, for a line printed whole: its cursor is at column 1 already.
inline void Screen::nextRow() {
    if (row_ >= scrollRows) {
        rowPlace_ = int(scroll());
        row_ = scrollRows;
    } else {
        ++row_;
        rowPlace_ = placeOf(row_);
    }
}

void Screen::newLine() {
    if (!muted_) emitRow();
    advanceRow();
}

void Screen::printLine(std::string_view text) {
    // A batch run's log is a line at a time on a blank row from its first column: the row
    // then ends as the text does, so the line goes to the cells and the log in one pass.
    const auto place = std::size_t(rowPlace_);
    // 1-80 bytes in one test: an empty text wraps round to the largest size. A wrap is pending
    // only at the last column, so column 1 tells there is none.
    if (column_ != 1 || muted_ || extent_[place] != 0 || text.size() - 1 >= std::size_t(columns)) {
        printInPieces(text);
        return;
    }
    // The few lines under 8 bytes are done out of line: copying them takes registers that the
    // common lines would otherwise have to save and restore.
    if (text.size() < 8) {
        printShortLine(text, place);
        return;
    }
    printWhole<false>(text, place);
}

[[gnu::noinline]] void Screen::printShortLine(std::string_view text, std::size_t place) {
    printWhole<true>(text, place);
}

void Screen::printPlainLine(std::string_view text, std::size_t shownLength) {
    const auto place = std::size_t(rowPlace_);
    // 8-80 bytes in one test, as printLine's common case (column 1: no wrap pending).
    if (column_ != 1 || muted_ || extent_[place] != 0 ||
        text.size() - 8 > std::size_t(columns - 8)) {
        printLine(text);
        return;
    }
    printWhole<false, true>(text, place, shownLength);
}

// A line of 1-80 bytes (1-7 when `shortLine`, 8-80 otherwise) on a blank row from its first
// column; when `knownPlain`, a plain ASCII line shown to `shownLength`, neither checked again.
template <bool shortLine, bool knownPlain>
void Screen::printWhole(std::string_view text, std::size_t place, std::size_t shownLength) {
    const std::size_t n = text.size();
    const std::size_t at = place * columns;
    TranscriptSink::Room* const room = transcriptSink_ ? &transcriptSink_->room : nullptr;
    const bool lent = room && room->end - room->next >= roomPerRow;
    char* const log = lent ? room->next : unlentRoom_.data();
    const bool copiedPlain = shortLine ? copyShortLine(text.data(), n, &chars_[at], log)
                                       : copyLongLine(text.data(), n, &chars_[at], log);
    const bool plain = knownPlain || copiedPlain;
    if (shortLine) {
        fillShortAttributes(&attrs_[at], attr_, n);
    } else {
        fillLongAttributes(&attrs_[at], attr_, n);
    }
    extent_[place] = std::uint8_t(n);
    version_ += n;
    rowPending_ = false;
    std::size_t length = n;
    if (knownPlain) {
        length = shownLength;
    } else {
        while (length > 0 && text[length - 1] == ' ')
            --length;
    }
    if (lent && plain && !rowSink_) {
        room->next += length;
        *room->next++ = '\n';
        nextRow();
        return;
    }
    handOnRow(text.substr(0, length), lent && plain);
}

[[gnu::noinline]] void Screen::printInPieces(std::string_view text) {
    print(text);
    newLine();
}

// The rest of a line printed whole when a row sink watches or the line cannot go to the room.
void Screen::handOnRow(std::string_view row, bool toRoom) {
    if (toRoom) {  // the line is there already
        TranscriptSink::Room& room = transcriptSink_->room;
        room.next += row.size();
        *room.next++ = '\n';
    } else if (transcriptSink_) {
        transcriptSink_->takeRow(row);
    }
    if (rowSink_) {
        rowText_.assign(row);
        rowSink_(rowText_);
    }
    nextRow();
}

void Screen::put(std::uint8_t ch) {
    if (wrapPending_) {
        if (!muted_) emitRow();
        advanceRow();
    }
    const auto place = std::size_t(rowPlace_);
    const std::size_t at = place * columns + std::size_t(column_ - 1);
    chars_[at] = ch;
    attrs_[at] = attr_;
    widen(place, column_, column_);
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
        const auto place = std::size_t(rowPlace_);
        const std::size_t at = place * columns + std::size_t(column_ - 1);
        std::memcpy(&chars_[at], text.data(), text.size());
        std::memset(&attrs_[at], attr_, text.size());
        widen(place, column_, column_ + int(text.size()) - 1);
        column_ += int(text.size());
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
        const auto place = std::size_t(rowPlace_);
        const std::size_t at = place * columns + std::size_t(column_ - 1);
        std::memcpy(&chars_[at], text.data(), done);
        std::memset(&attrs_[at], attr_, done);
        widen(place, column_, column_ + int(done) - 1);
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
    const auto place = std::size_t(placeOf(row));
    std::string bytes(columns, ' ');
    std::memcpy(bytes.data(), &chars_[place * columns], extent_[place]);
    return bytes;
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
        blankRow(std::size_t(placeOf(rows)), attr_);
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
