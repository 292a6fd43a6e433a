/*
 * Loads a table directory into one TableSet and appraises single answer records against it.
 * loadTableSet reads the sequential tables into Tables and the random-access ones into bytes,
 * decoded numbers and texts, all kept under the same index. From then on a MemoryHost serves the
 * computation's opens and reads out of the set, with no file access. appraiseRecord takes one
 * record through translation, checks and appraisal, and turns a rejection, an abandoned person or
 * a BasicError into a RecordResult as well.
 */
#include "appraisal/memory_tables.h"

#include <cstring>

#include "appraisal/answers.h"
#include "appraisal/risk.h"
#include "appraisal/tables.h"
#include "console/basic_error.h"
#include "console/basic_number.h"
#include "console/files.h"

namespace appraisal {

namespace {

// A table's place here is its index in the seven-entry arrays of TableSet, both when loadTableSet
// fills them and when MemoryHost looks a table up, so list and arrays must change together.
const formats::RandomTable* const randomTables[] = {
    &formats::rrskfct, &formats::rm2,     &formats::rwttab, &formats::rtop12,
    &formats::rdth,    &formats::rprthed, &formats::rsmohed};

std::size_t indexOf(const formats::RandomTable& table) {
    // Unrolled to a chain of compares: it is asked at every open and every text read.
#pragma GCC unroll 7
    for (std::size_t i = 0; i < std::size(randomTables); ++i) {
        // Compared by address: a copy of a table object would not match, so callers pass the
        // formats objects themselves.
        if (randomTables[i] == &table) return i;
    }
    return 0;
}

template <class Reader>
void readTable(const std::string& directory, const formats::SequentialTable& table, Reader reader) {
    console::SequentialFile file(directory + "/" + table.fileName);
    reader(file);
}

}  // namespace

std::unique_ptr<const TableSet> loadTableSet(const std::string& directory) {
    auto set = std::make_unique<TableSet>();
    Tables& t = set->tables;
    readTable(directory, formats::sysTab, [&](auto& f) { readSysTab(f, t); });
    readTable(directory, formats::diaTab, [&](auto& f) { readDiaTab(f, t); });
    readTable(directory, formats::m1, [&](auto& f) { readM1(f, t); });
    readTable(directory, formats::owTab, [&](auto& f) { readOwTab(f, t); });
    readTable(directory, formats::ageTab, [&](auto& f) { readAgeTab(f, t); });
    readTable(directory, formats::titles, [&](auto& f) { readTitles(f, t); });
    readTable(directory, formats::edt, [&](auto& f) { formats::readEdt(f, set->edtLimit); });
    for (std::size_t i = 0; i < std::size(randomTables); ++i) {
        const formats::RandomTable& table = *randomTables[i];
        // As VITA1 opens them: a missing or empty table is file not found.
        console::RandomFile file(directory + "/" + table.fileName, table.recordLength(),
                                 console::WhenMissing::fileNotFound);
        std::string& bytes = set->randomTables[i];
        set->recordLengths[i] = std::size_t(table.recordLength());
        for (int n = 1; n <= file.recordCount(); ++n) {
            file.get(n);
            bytes.append(reinterpret_cast<const char*>(file.record()),
                         std::size_t(table.recordLength()));
        }
        // A record cut short by the end of the file is kept as VITA1 reads it.
        const RecordBytes cutShort = cutShortRecord(file);
        bytes.append(reinterpret_cast<const char*>(cutShort.data()), cutShort.size());
        // Decoding takes a view of the bytes, so it follows the last append, which may move them.
        decodeTable(table, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                    set->decodedFields[i]);
        if (table.fields.size() == 1 && table.fields.front().kind == formats::FieldKind::text) {
            const std::size_t length = set->recordLengths[i];
            for (std::size_t at = 0; at + length <= bytes.size(); at += length) {
                set->texts[i].push_back(textOf(
                    {reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, length}, table));
            }
            // The text of an all-zero record serves for numbers outside the table, so textView
            // agrees there with a text read through readRecord.
            const std::vector<std::uint8_t> zeros(length);
            set->textBeyondEnd[i] = textOf(zeros, table);
            // The pointers are taken once texts[i] is whole, since a later push_back could move
            // its strings. They stay good because the set lives on the heap and cannot be copied.
            set->heldTexts.push_back(
                {&table, set->texts[i].data(), set->texts[i].size(), &set->textBeyondEnd[i]});
        }
        set->fieldCounts[i] = int(table.fields.size());
        const std::vector<float>& fields = set->decodedFields[i];
        // Without decoded numbers, decoded[i] keeps its null fields, which tells the computation
        // to read the records instead. Otherwise 120 values at 4 fields a record, say, give a
        // count of 30.
        if (!fields.empty()) {
            set->decoded[i] = {fields.data(), long(fields.size() / table.fields.size()),
                               set->fieldCounts[i]};
        }
    }
    return set;
}

DecodedTable MemoryHost::openTable(const formats::RandomTable& table) {
    return set_.decoded[indexOf(table)];
}

std::span<const std::uint8_t> MemoryHost::readRecord(const formats::RandomTable& table,
                                                     long recordNo) {
    const std::size_t i = indexOf(table);
    const std::string& bytes = set_.randomTables[i];
    const auto length = set_.recordLengths[i];
    // Records count from 1: with 200 bytes of 20-byte records, record 10 starts at byte 180 and
    // record 11 gets the zero bytes below.
    if (recordNo >= 1 && std::size_t(recordNo - 1) < bytes.size() / length) {
        return {reinterpret_cast<const std::uint8_t*>(bytes.data()) +
                    std::size_t(recordNo - 1) * length,
                length};
    }
    record_.fill(0);  // beyond the end: zero bytes
    // The view lies within the 64 bytes of record_, so a table's record length must not exceed
    // that.
    return {record_.data(), length};
}

std::int16_t MemoryHost::wholeOutOfRange(double value, std::string_view where) {
    // The error raised here ends the record: appraiseRecord catches it and marks the record
    // unreadable.
    return console::toInt16(value, where);
}

std::string MemoryHost::textAt(const formats::RandomTable& table, long recordNo) {
    return std::string(textView(table, recordNo));
}

std::string_view MemoryHost::readText(const formats::RandomTable& table, long recordNo) {
    text_ = textOf(readRecord(table, recordNo), table);
    return text_;
}

void appraiseRecord(MemoryHost& host, Storage& s, const AnswerRecord& answers, long recordNo,
                    RecordResult& result) {
    // The record may have been read into the storage's own answers.
    if (&answers != &s.answers) s.answers = answers;
    s.run.recordNo = std::int16_t(recordNo - 1);
    const auto textAt = [&](const formats::RandomTable& table, long n) {
        return host.textView(table, n);
    };
    try {
        translateAnswers(host, s.answers, s.person, s.run);
        // A failed check ends the record here: the result is taken from the state so far and
        // appraisePerson does not run.
        if (!checkRecord(host, s.person, s.checks, s.run)) {
            recordResultInto(result, s, s.answers, Outcome::rejected, textAt);
            return;
        }
        s.run.frameName[1] = "SMALL";
        s.run.frameName[2] = "MEDIUM";
        s.run.frameName[3] = "LARGE";
        const Outcome outcome = appraisePerson(host, s) ? Outcome::appraised : Outcome::abandoned;
        recordResultInto(result, s, s.answers, outcome, textAt);
    } catch (const console::BasicError& e) {
        // VITA1 would stop at this record and retry it until the operator gives up.
        result = unreadableRecord(s.answers, e.what());
    }
}

}  // namespace appraisal
