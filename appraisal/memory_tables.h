#pragma once
// The tables of a table directory held in memory, loaded once and then only read (shared by
// the threads of the batch command), and the appraisal of one answer record on them: no
// trace, no printer, no pauses.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "appraisal/host.h"
#include "appraisal/run_record.h"
#include "appraisal/state.h"

namespace appraisal {

struct TableSet {
    TableSet() = default;
    TableSet(const TableSet&) = delete;  // `decoded` points into its own decodedFields
    TableSet& operator=(const TableSet&) = delete;
    Tables tables;
    formats::EdtLimits edtLimit{};
    // The bytes of each random-access table, in the order of ConsoleHost's tables.
    std::array<std::string, 7> randomTables;
    std::array<std::size_t, 7> recordLengths{};
    // The tables of number fields decoded (empty for the tables of texts).
    std::array<std::vector<float>, 7> decodedFields;
    std::array<int, 7> fieldCounts{};
    std::array<DecodedTable, 7> decoded{};  // the decoded fields as the host hands them out
    // The texts of the tables of one text field, by record, and the text beyond their end.
    std::array<std::vector<std::string>, 7> texts;
    std::array<std::string, 7> textBeyondEnd;
    // The tables of one text field with their texts, which textView looks through first.
    struct HeldTexts {
        const formats::RandomTable* table;
        const std::string* texts;  // the first of `count`, of texts[i] once it is whole
        std::size_t count;
        const std::string* beyondEnd;
    };
    std::vector<HeldTexts> heldTexts;
};

// Loads every table file of `directory`. Throws console::BasicError naming the file that is
// missing (53), empty, or cannot be read as its format says.
std::unique_ptr<const TableSet> loadTableSet(const std::string& directory);

// The host of one thread on a table set.
class MemoryHost : public Host {
  public:
    explicit MemoryHost(const TableSet& set) : Host(false), set_(set) {}
    DecodedTable openTable(const formats::RandomTable& table) override;
    void closeTable(const formats::RandomTable&) override {}
    std::span<const std::uint8_t> readRecord(const formats::RandomTable& table,
                                             long recordNo) override;
    const formats::EdtLimits& loadEdt() override { return set_.edtLimit; }
    void screenLine(std::string_view) override {}
    void screenPlainLine(std::string_view, std::size_t) override {}
    void printStatement(const std::function<void(console::PrintLine&)>&) override {}

    // A text of a report text file, as the report reads it.
    std::string textAt(const formats::RandomTable& table, long recordNo);
    // The same text, viewed: valid until the next call (the texts of a table of one text
    // field are the table set's own, kept for the run).
    std::string_view textView(const formats::RandomTable& table, long recordNo) {
        for (const TableSet::HeldTexts& held : set_.heldTexts) {
            if (held.table != &table) continue;
            // One unsigned compare: a record number below 1 wraps past every count.
            const auto at = std::size_t(recordNo) - 1;
            return at < held.count ? held.texts[at] : *held.beyondEnd;
        }
        return readText(table, recordNo);
    }

  protected:
    std::int16_t wholeOutOfRange(double value, std::string_view where) override;

  private:
    // The text of a table of other fields, read into text_ (out of the way of textView).
    [[gnu::noinline]] std::string_view readText(const formats::RandomTable& table, long recordNo);

    const TableSet& set_;
    std::string text_;  // the last text read from a table of other fields
    std::array<std::uint8_t, 64> record_{};
};

// The computation of one answer record as VITA1's record loop runs it, from the translation to
// the results its report prints; `recordNo` is the record's number in its file. A value that
// does not fit a 16-bit integer (error 6) makes the record unreadable, with the reason. The
// result goes into `result`, whose room is reused from record to record.
void appraiseRecord(MemoryHost& host, Storage& storage, const AnswerRecord& answers, long recordNo,
                    RecordResult& result);

}  // namespace appraisal
