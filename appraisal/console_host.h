#pragma once
// VITA1's side of the appraisal computation: its tables are the files of the current
// directory, opened and read through the error handler as each stage asks, its trace goes to
// the screen and its notes to the printer.
#include <array>
#include <memory>

#include "appraisal/host.h"
#include "console/console.h"
#include "console/files.h"

namespace appraisal {

class ConsoleHost : public Host {
  public:
    explicit ConsoleHost(console::Console& console)
        : Host(true), console_(console), screen_(console.screen()) {}
    ~ConsoleHost() override;
    ConsoleHost(const ConsoleHost&) = delete;
    ConsoleHost& operator=(const ConsoleHost&) = delete;

    DecodedTable openTable(const formats::RandomTable& table) override;
    void closeTable(const formats::RandomTable& table) override;
    std::span<const std::uint8_t> readRecord(const formats::RandomTable& table,
                                             long recordNo) override;
    const formats::EdtLimits& loadEdt() override;

    void screenLine(std::string_view line) override { screen_.printLine(line); }
    void screenPlainLine(std::string_view line, std::size_t shownLength) override {
        screen_.printPlainLine(line, shownLength);
    }
    void printStatement(const std::function<void(console::PrintLine&)>& build) override {
        console_.lprint(build);
    }

    console::Console& console() { return console_; }

  protected:
    std::int16_t wholeOutOfRange(double value, std::string_view where) override;

  private:
    // The place of a table: the one found last is kept, as a pass reads one table many times
    // in a row, and that test is made inline.
    std::size_t placeOf(const formats::RandomTable& table) {
        if (&table == lastTable_) [[likely]]
            return lastIndex_;
        return findPlace(table);
    }
    std::size_t findPlace(const formats::RandomTable& table);
    // Closes the table at a place, if this host holds it open.
    void closePlace(std::size_t i);

    console::Console& console_;
    console::Screen& screen_;  // the console's, where the trace goes a line at a time
    // EDT as last read, with the identity of the file it was read from: the file is opened for
    // every record, and read again only when it is not the same file.
    std::string edtIdentity_;
    formats::EdtLimits edtRead_{};
    // One place per random-access table of the computation, in the order of formats::: the
    // table's file while this host holds it open. That is the file kept for the table from one
    // open to the next, or one of its own while the kept one is open elsewhere.
    std::array<console::RandomFile*, 7> files_{};
    std::array<std::unique_ptr<console::RandomFile>, 7> ownFiles_;
    // The table found last and its place.
    const formats::RandomTable* lastTable_ = nullptr;
    std::size_t lastIndex_ = 0;
};

}  // namespace appraisal
