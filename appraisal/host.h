#pragma once
// What the appraisal computation needs from the program that runs it: the random-access tables
// and EDT as its stages open and read them, the screen trace and the printer notes it writes,
// and how a value that does not fit a 16-bit integer is handled. VITA1 backs it with its files,
// its screen and its printer (console_host.h); the batch command with tables held in memory
// and no trace (memory_tables.h). The computation itself keeps no state outside the structs
// it is given, so both run the same functions on the same inputs and get the same results.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <utility>

#include "console/basic_number.h"
#include "console/printer.h"
#include "formats/records.h"
#include "formats/table_files.h"

namespace appraisal {

// A random-access table decoded once into numbers (reals, and integers held exactly): field k
// (1-based) of record n is fields[(n - 1) * fieldCount + k - 1]. Records outside 1..recordCount
// read as zeros, as the zero bytes of a record beyond the end do.
struct DecodedTable {
    const float* fields = nullptr;
    long recordCount = 0;
    int fieldCount = 0;
};
inline constexpr int maxDecodedFields = 16;

class Host {
  public:
    virtual ~Host() = default;

    // A stage opens a random-access table, reads records of it, and closes it. The open gives
    // the table's number fields decoded once, when the host holds them so (the batch command's
    // tables in memory, VITA1's kept files); none when the computation is to read the records.
    virtual DecodedTable openTable(const formats::RandomTable& table) = 0;
    virtual void closeTable(const formats::RandomTable& table) = 0;
    // Record n of an open table; a record beyond the end reads as zero bytes. The bytes stay
    // valid until the next read of the same table.
    virtual std::span<const std::uint8_t> readRecord(const formats::RandomTable& table,
                                                     long recordNo) = 0;
    // The per-record load of EDT: the limits as loaded for this record, held by the host until
    // its next load (handed by reference, as the 1,404 bytes would otherwise be copied a record).
    virtual const formats::EdtLimits& loadEdt() = 0;

    // Whether screen trace lines are wanted at all: when not, they are not even built. Asked
    // for every trace line, so it is a flag the host sets once, not a virtual call.
    bool tracing() const { return tracing_; }
    virtual void screenLine(std::string_view line) = 0;
    // A screen line its caller knows to be plain ASCII (bytes 32-126) with no blank after its
    // first `shownLength` bytes, as a line kept from one record to the next is: the screen need
    // not check it again.
    virtual void screenPlainLine(std::string_view line, std::size_t /*shownLength*/) {
        screenLine(line);
    }
    // A printer statement (a rejection line, a table error): built on a line of the printer's
    // line model, perhaps again when the printer fails.
    virtual void printStatement(const std::function<void(console::PrintLine&)>& build) = 0;

    // A real made whole into a 16-bit integer (error 6, overflow, when it does not fit). The
    // usual value, one that fits, is made whole here; the host handles the error its own way.
    std::int16_t whole(double value, std::string_view where) {
        if (const auto w = console::wholeInt16(value)) [[likely]]
            return *w;
        return wholeOutOfRange(value, where);
    }

  protected:
    explicit Host(bool tracing) : tracing_(tracing) {}
    // whole() of a value that does not fit (console::toInt16's error), as the host handles it.
    virtual std::int16_t wholeOutOfRange(double value, std::string_view where) = 0;

  private:
    bool tracing_;
};

// A random-access table held open by a stage, closed when the handle goes (also when the
// person is abandoned part-way or the program ends).
class OpenTable {
  public:
    OpenTable() = default;
    OpenTable(const OpenTable&) = delete;
    OpenTable& operator=(const OpenTable&) = delete;
    ~OpenTable() { close(); }

    void open(Host& host, const formats::RandomTable& table) {
        close();
        const DecodedTable decoded = host.openTable(table);
        host_ = &host;
        table_ = &table;
        fields_ = decoded.fields;
        recordCount_ = std::size_t(decoded.recordCount);
        fieldCount_ = std::size_t(decoded.fieldCount);
    }
    void close() {
        if (!host_) return;
        Host* host = std::exchange(host_, nullptr);
        host->closeTable(*table_);
    }
    bool isOpen() const { return host_ != nullptr; }
    std::span<const std::uint8_t> read(long recordNo) {
        return host_->readRecord(*table_, recordNo);
    }
    // The decoded fields of record n (zeros outside the table), or nullptr when the host has
    // not decoded the table and the record is to be read.
    const float* decoded(long recordNo) const {
        static constexpr std::array<float, maxDecodedFields> zeros{};
        if (!fields_) return nullptr;
        // 1..recordCount in one unsigned test (0 and below wrap to beyond it).
        if (std::size_t(recordNo) - 1 >= recordCount_) return zeros.data();
        return fields_ + (std::size_t(recordNo) - 1) * fieldCount_;
    }

    // The decoded fields of records 1..count, fieldCount to a record, when the host has
    // decoded the table and it holds that many records; else nullptr.
    const float* decodedRecords(long count, std::size_t fieldCount) const {
        const bool whole = recordCount_ >= std::size_t(count) && fieldCount_ == fieldCount;
        return whole ? fields_ : nullptr;
    }

  private:
    Host* host_ = nullptr;
    const formats::RandomTable* table_ = nullptr;
    // The decoded table, held as the reads of its records use it.
    const float* fields_ = nullptr;
    std::size_t recordCount_ = 0;
    std::size_t fieldCount_ = 0;
};

}  // namespace appraisal
