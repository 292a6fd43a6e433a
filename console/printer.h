#pragma once
// The printer LPT1: as a byte stream with the line model the programs print by: a column that
// counts printable bytes, a settable width with the automatic break, the column tab, the fit
// rule for plain items, free-form numbers and template lines. One print statement is built as a
// PrintLine and sent whole; when the target fails, nothing of it is kept and it can be sent again.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/basic_number.h"

namespace console {

// Where the printer's bytes go. write() either takes all the bytes or throws a BasicError
// (27 out of paper, 25 device fault, 24 time-out) having kept none of them.
class PrinterTarget {
  public:
    virtual ~PrinterTarget() = default;
    virtual void write(std::string_view bytes) = 0;
    // Pushes out bytes a target may hold back; false when that failed (they are kept and the
    // next write reports the failure).
    virtual bool flush() { return true; }
    // Ends the print job: a target that delivers whole jobs (a document, a spooled file) delivers
    // it now. Throws a BasicError when that fails; the job is kept and can be ended again.
    virtual void endJob() {}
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

// A target that keeps the bytes in memory (tests), with an optional failure to inject.
class MemoryPrinterTarget : public PrinterTarget {
  public:
    void write(std::string_view bytes) override;
    std::string bytes;
    int failNextWrites = 0;  // how many of the next writes fail
    int failWithError = 27;  // the error number they fail with
};

class Printer;

// The bytes of one print statement, laid out from the printer's current column.
class PrintLine {
  public:
    explicit PrintLine(int startColumn, int width) : column_(startColumn), width_(width) {}

    PrintLine& tab(int column);              // column tab (1-based)
    PrintLine& text(std::string_view text);  // a plain text item (fit rule)
    PrintLine& number(float value);          // a free-form number item (fit rule)
    PrintLine& number(int value);
    PrintLine& zone();                       // the comma: blanks to the next 14-column zone
    PrintLine& raw(std::string_view bytes);  // bytes as they are; those below 32 take no column
    PrintLine& spaces(int count);
    PrintLine& formatted(std::string_view tmpl, std::initializer_list<UsingValue> values);
    PrintLine& formatted(std::string_view tmpl, const UsingValue* values, std::size_t count);
    PrintLine& formFeed() { return raw("\x0c"); }
    PrintLine& endLine();  // carriage return and line feed

    int column() const { return column_; }
    const std::string& bytes() const { return bytes_; }

  private:
    void put(char c);
    void putAll(std::string_view text);
    void putItem(std::string_view item);
    std::string bytes_;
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
    // Sends the statement whole; on a failure the column stays as it was and the error is thrown.
    void send(const PrintLine& line);
    // A statement made of one text followed by a line end.
    void printLine(std::string_view text);
    bool flush();

    PrinterTarget& target() { return *target_; }

  private:
    std::unique_ptr<PrinterTarget> target_;
    int width_ = 80;
    int column_ = 1;
};

}  // namespace console
