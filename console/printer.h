#pragma once
// The printer LPT1: as a byte stream with the line model the programs print by: a column that
// counts printable bytes, a settable width with the automatic break, the column tab, the fit
// rule for plain items, free-form numbers and template lines. One print statement is built as a
// PrintLine and sent whole; when the target fails, nothing of it is kept and it can be sent again.
#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/basic_number.h"
#include "console/cp437.h"

namespace console {

// What a target has taken but not yet delivered: whole statements.
struct Backlog {
    std::size_t bytes = 0;
    int statements = 0;
};
// "1234 bytes of 3 statements".
std::string describe(const Backlog& backlog);

// Bytes written in place with room past them: whole statements, then the statement being built
// (the open one). A print statement keeps its bytes in one of its own; a target that gathers
// statements lends its own, so that a statement is built where it is gathered, with no copy.
class StatementBytes {
  public:
    StatementBytes() = default;
    explicit StatementBytes(std::string buffer) : buffer_(std::move(buffer)) {}

    std::string_view bytes() const { return {buffer_.data(), size_}; }  // the whole statements
    std::string_view open() const { return {buffer_.data() + size_, end_ - size_}; }
    Backlog backlog() const { return {size_, int(ends_.size())}; }

    // Where `count` more bytes of the open statement go; took() counts them in.
    [[gnu::always_inline]] char* room(std::size_t count) {
        if (buffer_.size() - end_ < count) grow(count);
        return buffer_.data() + end_;
    }
    void took(std::size_t count) { end_ += count; }
    [[gnu::always_inline]] void append(std::string_view bytes) {
        std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
        end_ += bytes.size();
    }
    void startOpen() { end_ = size_; }
    // The open statement becomes the last whole one.
    void closeOpen() {
        size_ = end_;
        ends_.push_back(size_);
    }
    // The owner (a target) lets the printer close the open statement itself while the whole
    // statements then stay under `bytes`: the owner would do nothing more with it (no push).
    void closeInPlaceBelow(std::size_t bytes) { closeInPlaceBelow_ = bytes; }
    // Closes the open statement when the owner lets it (see closeInPlaceBelow).
    bool closeInPlace() {
        if (end_ >= closeInPlaceBelow_) return false;
        closeOpen();
        return true;
    }
    // A whole statement, put before the open one.
    void add(std::string_view statement);
    void dropLast() { keepFirst(ends_.size() - 1); }
    // How many bytes the whole statements among the first `count` bytes take.
    std::size_t wholeStatementsIn(std::size_t count) const;
    // Forgets the first `count` bytes, which end a statement.
    void dropFirst(std::size_t count);
    void clear() { keepFirst(0); }

    // The buffer, given back to be kept for another statement.
    std::string release() { return std::move(buffer_); }
    std::size_t capacity() const { return buffer_.size(); }

  private:
    void grow(std::size_t count);
    // Keeps the first `statements` whole statements; the open one follows them.
    void keepFirst(std::size_t statements);
    // The open statement moved to follow `size` bytes of whole statements.
    void moveOpenTo(std::size_t size);

    std::string buffer_;                 // the whole statements, the open one, then room
    std::size_t size_ = 0;               // the whole statements
    std::size_t end_ = 0;                // the end of the open statement
    std::vector<std::size_t> ends_;      // where each whole statement ends
    std::size_t closeInPlaceBelow_ = 0;  // 0: every statement goes to the owner
};

// Where the printer's bytes go. A target takes one statement at a time: it delivers it at once,
// or holds it back to push out later with others (for speed). Every failure to deliver is a
// BasicError (27 not ready, 25 device fault, 24 time-out); what was not delivered stays held
// back in whole statements, and the next push sends each of them exactly once.
class PrinterTarget {
  public:
    virtual ~PrinterTarget() = default;
    // Takes one statement, or throws having kept none of it.
    virtual void write(std::string_view bytes) = 0;
    // Pushes out what is held back.
    virtual void push() {}
    // Ends a printer job: everything delivered and confirmed (a spooler command has ended
    // well). Called before another program is started and at the end of the program.
    virtual void endJob() { push(); }
    virtual Backlog heldBack() const { return {}; }
    // Where the next statement can be built in place, in what the target gathers, the same for
    // the target's life; null for a target that takes statements only by write().
    virtual StatementBytes* statementRoom() { return nullptr; }
    // Takes the open statement of statementRoom() as write() takes one.
    virtual void writeOpen() {}
};

// Makes the target for a setting that starts with a registered prefix ("pdf:"): it gets the
// rest of the setting and the name of the program that prints.
using PrinterTargetFactory = std::function<std::unique_ptr<PrinterTarget>(
    const std::string& argument, const std::string& programName)>;
// Lets a program offer a printer target from a library that the console does not link.
void registerPrinterTargetFactory(std::string prefix, PrinterTargetFactory factory);

// Chooses the target from a setting: a registered prefix, a file path (appended to), a device
// path, or "|command" for a spooler pipe. Empty means the file LPT1.PRN in the current directory.
std::unique_ptr<PrinterTarget> makePrinterTarget(const std::string& setting,
                                                 const std::string& programName = {});

class Printer;

// A text fixed when the program is built and checked then to hold no control byte (below 32):
// a print statement takes it without looking at its bytes again.
class FixedText {
  public:
    consteval FixedText(std::string_view text) : text_(text) {
        for (char c : text)
            if (isControlByte(static_cast<unsigned char>(c)))
                throw "a fixed text holds no control byte";
    }
    consteval FixedText(const char* text) : FixedText(std::string_view(text)) {}
    constexpr FixedText() = default;  // the empty text
    constexpr std::string_view text() const { return text_; }

  private:
    std::string_view text_;
};

// Fixed texts at fixed columns, as a line of tabs and texts prints them. Laid out once when the
// program is built, as from column 1: a report prints such lines by the dozen, and from column 1
// within the width the whole line is copied at once.
struct TabbedText {
    int column;  // 1-based, where the text starts
    FixedText text;
};
struct TabbedLine {
    static constexpr std::size_t room = 160;
    template <std::size_t N>
    consteval TabbedLine(const TabbedText (&texts)[N]) : count(N) {
        if (N > std::size(items)) throw "a tabbed line holds up to 8 texts";
        int column = 1;
        for (std::size_t i = 0; i < N; ++i) {
            items[i] = texts[i];
            if (texts[i].column < column) throw "a tabbed line's texts follow one another";
            if (texts[i].column + int(texts[i].text.text().size()) > int(room) + 1)
                throw "a tabbed line fits its room";
            for (; column < texts[i].column; ++column)
                chars[std::size_t(column - 1)] = ' ';
            for (char c : texts[i].text.text())
                chars[std::size_t(column++ - 1)] = c;
        }
        length = std::size_t(column - 1);
    }
    std::string_view laidOut() const { return {chars, length}; }

    TabbedText items[8] = {};
    std::size_t count = 0;
    char chars[room] = {};
    std::size_t length = 0;
};

// The bytes of one print statement, laid out from the printer's current column.
class PrintLine {
  public:
    explicit PrintLine(int startColumn, int width);
    ~PrintLine();
    // A copy keeps the bytes in its own buffer, also those of a line built in a target's room.
    PrintLine(const PrintLine& other);
    PrintLine& operator=(const PrintLine& other);

    // Column tab (1-based). Inline: a report tabs some forty times a copy, mostly to fixed
    // columns.
    PrintLine& tab(int column) {
        if (column < 1) column = 1;
        if (column > width_) column = width_;
        if (column_ > column) endLine();
        if (column_ < column) {  // blanks up to a column within the width: no break on the way
            const auto count = std::size_t(column - column_);
            // Blanks written 16 at a time into the room past them: cheaper than a call to memset
            // for the few dozen a tab takes.
            static constexpr char blanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                                ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
            char* const to = room(count + sizeof blanks);
            for (std::size_t i = 0; i < count; i += sizeof blanks)
                std::memcpy(to + i, blanks, sizeof blanks);
            bytes_->took(count);
            column_ = column;
        }
        return *this;
    }
    PrintLine& text(std::string_view text);  // a plain text item (fit rule)
    // The same, for a text checked when built. Inline: a report prints fifty a copy, nearly all
    // of them ending before the width, and those are copied at once.
    PrintLine& fixedText(FixedText text) {
        const std::string_view t = text.text();
        if (column_ + int(t.size()) > width_) {
            putItem(t, true);
            return *this;
        }
        append(t);
        column_ += int(t.size());
        return *this;
    }
    // The tabs and texts of `line`; from column 1 with room before the width (so no tab is cut
    // and no text breaks), its laid-out characters at once.
    PrintLine& tabbed(const TabbedLine& line) {
        if (column_ == 1 && int(line.length) < width_) {
            append(line.laidOut());
            column_ += int(line.length);
            return *this;
        }
        for (std::size_t i = 0; i < line.count; ++i)
            tab(line.items[i].column).fixedText(line.items[i].text);
        return *this;
    }
    PrintLine& number(float value);  // a free-form number item (fit rule)
    PrintLine& number(int value);
    PrintLine& zone();                       // the comma: blanks to the next 14-column zone
    PrintLine& raw(std::string_view bytes);  // bytes as they are; those below 32 take no column
    PrintLine& spaces(int count);
    PrintLine& formatted(std::string_view tmpl, std::initializer_list<UsingValue> values);
    PrintLine& formatted(std::string_view tmpl, const UsingValue* values, std::size_t count);
    // A parsed template, filled in place. Inline: a report fills sixty a copy.
    PrintLine& formatted(const UsingTemplate& tmpl, std::initializer_list<UsingValue> values) {
        return placeFormatted(tmpl, values.begin(), values.size());
    }
    PrintLine& formatted(const UsingTemplate& tmpl, const UsingValue* values, std::size_t count) {
        return placeFormatted(tmpl, values, count);
    }
    PrintLine& formFeed() { return raw("\x0c"); }
    PrintLine& endLine() {  // carriage return and line feed
        std::memcpy(room(2), "\r\n", 2);
        bytes_->took(2);
        column_ = 1;
        return *this;
    }

    // Empties the statement to be built again from a column: in its own buffer, or as the
    // open statement of `room` (a target's room, see PrinterTarget::statementRoom).
    void restart(int startColumn, int width, StatementBytes* room = nullptr) {
        bytes_ = room ? room : &own_;
        bytes_->startOpen();
        column_ = startColumn;
        width_ = width;
    }

    int column() const { return column_; }
    std::string_view bytes() const { return bytes_->open(); }
    // The line is built in `room`.
    bool builtIn(const StatementBytes* room) const { return bytes_ == room; }

  private:
    // Where `count` more bytes go, past the statement's bytes.
    char* room(std::size_t count) { return bytes_->room(count); }
    void append(std::string_view bytes) { bytes_->append(bytes); }
    void put(char c);
    // `plain`: the text is known to hold no control byte.
    void putAll(std::string_view text, bool plain = false);
    void putItem(std::string_view item, bool plain = false);
    // Fills the template past the statement's bytes and takes it into the line model; a line
    // that needs the byte-by-byte model (a break, a control byte) is put again.
    PrintLine& placeFormatted(const UsingTemplate& tmpl, const UsingValue* values,
                              std::size_t count) {
        char* const start = room(tmpl.room());
        const UsingWritten written = writeUsing(start, tmpl, values, count);
        const auto added = std::size_t(written.end - start);
        if (column_ + int(added) <= width_ && !written.control) {
            bytes_->took(added);
            column_ += int(added);
            return *this;
        }
        putAgain(added);
        return *this;
    }
    // Puts the `added` characters written past the statement's bytes byte by byte.
    [[gnu::noinline]] void putAgain(std::size_t added);
    StatementBytes own_;
    StatementBytes* bytes_ = &own_;  // where the statement is the open one
    int column_;
    int width_;
};

class Printer {
  public:
    explicit Printer(std::unique_ptr<PrinterTarget> target);

    int width() const { return width_; }
    void setWidth(int columns) { width_ = columns; }
    int column() const { return column_; }  // next column to be printed, 1-based

    // A new statement starting at the current column.
    PrintLine begin() const { return PrintLine(column_, width_); }
    // The same in a statement kept for reuse.
    void beginInto(PrintLine& line) const { line.restart(column_, width_); }
    // The same built in place where the target gathers, when it does; only one such statement
    // is built at a time, and statements sent meanwhile go before it.
    void beginInPlace(PrintLine& line) const { line.restart(column_, width_, room_); }
    // Sends the statement whole; on a failure the column stays as it was and the error is thrown.
    // Inline: a statement built in the target's room that the target lets close there needs no
    // call to the target, and a report sends a hundred statements (forced: out of line, GCC
    // saved and restored registers around the few instructions of a statement closed).
    [[gnu::always_inline]] void send(const PrintLine& line) {
        if (line.builtIn(room_) && room_->closeInPlace()) {
            rejected_ = false;
            column_ = line.column();
            return;
        }
        sendToTarget(line);
    }
    // A statement made of one text followed by a line end.
    void printLine(std::string_view text);
    // The target's push and end of job (see PrinterTarget).
    void push();
    void endJob();
    // What has not been delivered: the statements held back and one that failed to be taken.
    Backlog undelivered() const;
    // The last failure of the target, as a message names it.
    const std::string& lastFailure() const { return lastFailure_; }
    // The last push or end of job failed and no job has ended well since: also for a target
    // that does not count what it holds back.
    bool jobFailed() const { return jobFailed_; }

    PrinterTarget& target() { return *target_; }

  private:
    void sendToTarget(const PrintLine& line);

    std::unique_ptr<PrinterTarget> target_;
    StatementBytes* room_;  // the target's statementRoom()
    int width_ = 80;
    int column_ = 1;
    bool rejected_ = false;  // the last statement sent failed
    std::size_t rejectedBytes_ = 0;
    std::string lastFailure_;
    bool jobFailed_ = false;
};

}  // namespace console
