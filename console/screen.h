#pragma once
// The 80x25 text screen as cells of a code-page-437 byte and an attribute. The cell model is
// the single source of truth: programs print into it and read it back; renderers only show it.
// The bytes and the attributes are kept in two planes, so that a row's text is there as it is.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace console {

// Attribute as the display adapter keeps it: bits 0-3 foreground, 4-6 background, 7 blink.
struct Attribute {
    static std::uint8_t make(int foreground, int background) {
        // Foreground 16..31 is 0..15 blinking.
        const int fg = foreground & 15;
        const bool blink = (foreground & 16) != 0;
        return std::uint8_t(fg | ((background & 7) << 4) | (blink ? 0x80 : 0));
    }
    static int foreground(std::uint8_t a) { return a & 15; }
    static int background(std::uint8_t a) { return (a >> 4) & 7; }
    static bool blink(std::uint8_t a) { return (a & 0x80) != 0; }
};

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

class Screen {
  public:
    static constexpr int rows = 25;
    static constexpr int columns = 80;
    static constexpr int scrollRows = 24;  // a new line on row 24 scrolls rows 1-24

    Screen();

    // Clears the screen in the current colours; cursor to row 1, column 1.
    void clear();
    // Cursor to a row and column (1-based).
    void locate(int row, int column);
    // Prints a text at the cursor: a text that does not fit the rest of the row and does not
    // start at column 1 begins on the next row; a longer text runs on into the next rows.
    void print(std::string_view text);
    // Ends the line: cursor to column 1 of the next row, scrolling rows 1-24 from row 24.
    void newLine();
    void printLine(std::string_view text);
    // printLine of a text its caller knows to be plain ASCII (bytes 32-126) with no blank
    // after its first `shownLength` bytes: a trace line kept from one record to the next.
    void printPlainLine(std::string_view text, std::size_t shownLength);
    // Writes one character at the cursor without the fit rule (for single cells).
    void put(std::uint8_t ch);

    // Colours for what is printed next: foreground 0-15 (+16 blinking), background 0-7.
    void color(int foreground, int background);
    std::uint8_t currentAttribute() const { return attr_; }

    int cursorRow() const { return row_; }
    int cursorColumn() const { return wrapPending_ ? columns : column_; }
    // The last column was just filled: the next character goes to column 1 of the next row.
    bool wrapPending() const { return wrapPending_; }

    // Reading back what is shown.
    Cell cell(int row, int column) const {
        const auto place = std::size_t(placeOf(row));
        if (column > extent_[place]) return Cell{' ', blankAttr_[place]};
        const std::size_t at = place * columns + std::size_t(column - 1);
        return Cell{chars_[at], attrs_[at]};
    }
    std::uint8_t charAt(int row, int column) const { return cell(row, column).ch; }
    // One row as code-page-437 bytes.
    std::string rowBytes(int row) const;
    // The whole screen as 25 lines of UTF-8 text, trailing blanks removed (for tests).
    std::string toString() const;

    // The function-key label line on row 25.
    void setKeyLineVisible(bool visible);
    bool keyLineVisible() const { return keyLineVisible_; }
    void setKeyLabel(int key, std::string_view label);  // key 1..10

    // Whether the cursor is shown (renderers read this).
    void setCursorVisible(bool visible) { cursorVisible_ = visible; }
    bool cursorVisible() const { return cursorVisible_; }

    // Counts changes, so renderers can tell whether anything is new.
    std::uint64_t version() const { return version_; }

    // A transcript of completed rows, for running without a terminal: the sink gets each row
    // (code-page-437 bytes, trailing blanks removed) when the cursor leaves it.
    using RowSink = std::function<void(const std::string& row)>;
    void setRowSink(RowSink sink) { rowSink_ = std::move(sink); }
    // The same without a copy of the row or a std::function call: a batch run's log takes a
    // row for every line. The sink is not owned; null detaches it.
    class TranscriptSink {
      public:
        virtual void takeRow(std::string_view row) = 0;

        // Free room a sink that gathers its lines may lend: a line printed whole goes there
        // as it is (plain ASCII, its line end after it) while a row's width and a line end
        // are left before `end`, instead of through takeRow. Both point at nothing when none.
        struct Room {
            char* next = nullptr;
            char* end = nullptr;
        };
        Room room;

      protected:
        ~TranscriptSink() = default;
    };
    static constexpr std::ptrdiff_t roomPerRow = columns + 1;
    void setTranscriptSink(TranscriptSink* sink) { transcriptSink_ = sink; }
    // Writes while muted (animations) do not reach the transcript.
    void setTranscriptMuted(bool muted) { muted_ = muted; }
    // Hands a row with unsent writes to the transcript (at the end of the program).
    void flushTranscript();

  private:
    // Rows 1-24 are kept as a ring, so that a scroll moves no cells: topRow_ is the place of
    // row 1 in it. Row 25 stays where it is.
    int placeOf(int row) const {
        int place = row - 1;
        if (row <= scrollRows) {
            place += topRow_;
            if (place >= scrollRows) place -= scrollRows;
        }
        return place;
    }
    std::size_t index(int row, int column) const {
        return std::size_t(placeOf(row) * columns + (column - 1));
    }
    // Cells of a row are written from one column to another: the blanks that were only implied
    // before them are made real, and the row's extent reaches the last.
    void widen(std::size_t place, int firstColumn, int lastColumn) {
        std::uint8_t& extent = extent_[place];
        if (firstColumn > extent + 1)
            fill(place * columns + extent, ' ', blankAttr_[place],
                 std::size_t(firstColumn - 1 - extent));
        if (lastColumn > extent) extent = std::uint8_t(lastColumn);
    }
    // The whole row at a place becomes blank in an attribute, without writing its cells.
    void blankRow(std::size_t place, std::uint8_t attr) {
        extent_[place] = 0;
        blankAttr_[place] = attr;
    }
    void emitRow();
    std::size_t scroll();
    void drawKeyLine();
    void advanceRow();
    void nextRow();
    void printInPieces(std::string_view text);
    void printShortLine(std::string_view text, std::size_t place);
    template <bool shortLine, bool knownPlain = false>
    void printWhole(std::string_view text, std::size_t place, std::size_t shownLength = 0);
    void handOnRow(std::string_view row, bool toRoom);

    void fill(std::size_t at, std::uint8_t ch, std::uint8_t attr, std::size_t count);

    std::array<std::uint8_t, rows * columns> chars_{};
    std::array<std::uint8_t, rows * columns> attrs_{};
    // Per place of a row: the cells up to this column are in the planes; the cells beyond it are
    // blanks in blankAttr_ whatever the planes hold, so a scroll or a clear writes no cells.
    std::array<std::uint8_t, rows> extent_{};
    std::array<std::uint8_t, rows> blankAttr_{};
    int topRow_ = 0;
    int row_ = 1;
    int rowPlace_ = 0;  // placeOf(row_), kept with it: every write at the cursor starts from it
    int column_ = 1;
    // The last column was filled; the next character starts a row. Only ever set with column_
    // at the last column.
    bool wrapPending_ = false;
    std::uint8_t attr_ = 0x07;
    bool keyLineVisible_ = false;
    std::array<std::string, 10> keyLabels_{};
    bool cursorVisible_ = true;
    std::uint64_t version_ = 0;
    RowSink rowSink_;
    TranscriptSink* transcriptSink_ = nullptr;
    std::string rowText_;                   // the row handed to rowSink_
    std::array<char, columns> unlentRoom_;  // where a line's copy for the log goes without room
    bool muted_ = false;
    bool rowPending_ = false;
};

}  // namespace console
