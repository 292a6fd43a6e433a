#pragma once
// The table files as the appraisal program reads them: the sequential tables loaded at
// start-up, and the records of the random-access tables (layouts and keys in formats/).
#include <array>
#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "appraisal/host.h"
#include "appraisal/state.h"
#include "console/console.h"
#include "console/files.h"
#include "console/mbf.h"
#include "formats/table_files.h"

namespace appraisal {

// Opens a sequential file for input, through the error handler (a missing file is error 53,
// retried after the operator's key).
std::unique_ptr<console::SequentialFile> openSequential(console::Console& console,
                                                        const std::string& name);
// Opens a random-access table, through the error handler. A missing or empty table is error
// 53 like a missing sequential one, and nothing is created: every figure of a report would
// otherwise come out as 0.
std::unique_ptr<console::RandomFile> openRandom(console::Console& console,
                                                const formats::RandomTable& table);
// Reads the record, through the error handler.
void getRecord(console::Console& console, console::RandomFile& file, long recordNo);

// Start-up load: SYSTAB, DIATAB, M1, OWTAB, AGETAB, TITLES in that order, with their screen lines.
void loadSequentialTables(console::Console& console, Tables& tables);
// The per-record load of EDT into edtLimit.
void loadEdt(console::Console& console, CheckResult& checks);

// Table readers on an open file (the read orders of the tables).
void readSysTab(console::SequentialFile& file, Tables& tables);
void readDiaTab(console::SequentialFile& file, Tables& tables);
void readM1(console::SequentialFile& file, Tables& tables);
void readOwTab(console::SequentialFile& file, Tables& tables);
void readAgeTab(console::SequentialFile& file, Tables& tables);
// Derives ageReached from ageTab (readAgeTab does it; a table filled in place may call it).
void deriveAgeReached(Tables& tables);
void readTitles(console::SequentialFile& file, Tables& tables);
void readEdt(console::SequentialFile& file, CheckResult& checks);

// Record numbers of the random-access tables (keys computed in single precision, then made
// whole as each table says).
// A key made whole: the nearest whole number, halves away from zero, worked out on the
// magnitude (the same as console::roundHalfAway for every float within range, without its
// general cases; adding the half is exact in double). Out-of-range keys become record 0,
// which reads as a record of zero bytes.
inline long roundedRecordNo(float key) {
    const double magnitude = std::fabs(double(key));
    if (!(magnitude < 1e9)) return 0;
    const long r = long(magnitude + 0.5);
    return std::signbit(key) ? -r : r;
}
long topRecordNo(float raceSexGroup, float age);        // RTOP12 and RDTH
long rwtRecordNoFor(float heightInShoes, int sexCode);  // RWTTAB
// RPRTHED, detail page: inline, as the page asks it twice for every row it shows.
inline long levelRecordRounded(float factorNo, float value) {
    return roundedRecordNo(formats::levelKey(factorNo, value));
}
long levelRecordTruncated(float factorNo, float value);        // RPRTHED, recommendations
long smokingRecordRounded(float years, float smokingClass);    // RSMOHED, detail page
long smokingRecordTruncated(float years, float smokingClass);  // RSMOHED, recommendations

// Fields of a record of each random-access table, 1-based.
using RecordBytes = std::span<const std::uint8_t>;
std::string factorNameOf(RecordBytes rrskfct);  // 8 characters
// rm2Field k, 1..7; inline, as a pass reads one for most rows.
inline float rm2FieldOf(RecordBytes rm2, int k) {
    const formats::Field& field = formats::rm2.fields[std::size_t(k - 1)];
    if (std::size_t(field.offset + 4) <= rm2.size())
        return console::decodeMbf(rm2.data() + field.offset);
    return formats::singleField(field, rm2);  // a record cut short: missing bytes read as zero
}
std::array<float, formats::rwttabFields.size() + 1> desirableWeightsOf(RecordBytes rwttab);
std::array<std::int16_t, formats::rtop12Fields.size() + 1> topCausesOf(RecordBytes rtop12);
std::array<float, formats::rdthFields.size() + 1> dyingChancesOf(RecordBytes rdth);
// The text of a record of a table of one text field: RRSKFCT, RPRTHED, RSMOHED.
std::string textOf(RecordBytes record, const formats::RandomTable& table);
// The record cut short by the end of an open file, as it reads (its bytes, then zeros); none
// when there is no such record or it is all zeros, as the records beyond it read.
RecordBytes cutShortRecord(console::RandomFile& file);
// The number fields of the whole records in `bytes` appended to `decoded`, each as the reader
// of its table decodes it (field k of record n at (n - 1) * fieldCount + k - 1); nothing for a
// table with a text field or more than maxDecodedFields fields.
void decodeTable(const formats::RandomTable& table, RecordBytes bytes, std::vector<float>& decoded);

// The same, of record n of a table a stage holds open: from the decoded fields when the host
// holds them, else from the record read.
inline float rm2FieldOf(OpenTable& rm2, long recordNo, int k) {
    if (const float* fields = rm2.decoded(recordNo)) return fields[k - 1];
    return rm2FieldOf(rm2.read(recordNo), k);
}
std::array<float, formats::rwttabFields.size() + 1> desirableWeightsOf(OpenTable& rwttab,
                                                                       long recordNo);
std::array<std::int16_t, formats::rtop12Fields.size() + 1> topCausesOf(OpenTable& rtop12,
                                                                       long recordNo);
std::array<float, formats::rdthFields.size() + 1> dyingChancesOf(OpenTable& rdth, long recordNo);

// The same, of the current record of an open file.
inline RecordBytes recordOf(const console::RandomFile& file) {
    return {file.record(), std::size_t(file.recordLength())};
}
inline std::string factorNameOf(const console::RandomFile& f) {
    return factorNameOf(recordOf(f));
}
inline float rm2FieldOf(const console::RandomFile& f, int k) {
    return rm2FieldOf(recordOf(f), k);
}
inline auto desirableWeightsOf(const console::RandomFile& f) {
    return desirableWeightsOf(recordOf(f));
}
inline auto topCausesOf(const console::RandomFile& f) {
    return topCausesOf(recordOf(f));
}
inline auto dyingChancesOf(const console::RandomFile& f) {
    return dyingChancesOf(recordOf(f));
}
inline std::string textOf(const console::RandomFile& f, const formats::RandomTable& table) {
    return textOf(recordOf(f), table);
}

}  // namespace appraisal
