/*
 * Fills the start-up tables from sequential files, and turns the keys and raw bytes of the
 * random-access tables into record numbers and values. A lookup takes two steps: a key function
 * gives the record number, then a field function takes that record from an open table, using its
 * decoded floats when they are held and its bytes otherwise. Both routes give the same 1-based
 * arrays, with index 0 left at zero. Nothing is kept here between calls; results go to the
 * caller's storage or are returned.
 */
#include "appraisal/tables.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "console/basic_number.h"
#include "console/mbf.h"

namespace appraisal {

using console::Console;
using console::RandomFile;
using console::SequentialFile;

void readSysTab(SequentialFile& file, Tables& tables) {
    formats::readSequentialTable(file, formats::sysTab, tables.sysTab);
}
void readDiaTab(SequentialFile& file, Tables& tables) {
    formats::readSequentialTable(file, formats::diaTab, tables.diaTab);
}

// Each item index is a row and a column, both from 1. The column picks a member pointer from
// m1Columns, which counts from 0, so column 1 is entry 0. The integers are taken in the order
// forEachItem visits the items, which must match the file.
void readM1(SequentialFile& file, Tables& tables) {
    formats::forEachItem(formats::m1, [&](const formats::ItemIndex& i) {
        tables.m1[std::size_t(i[0])].*formats::m1Columns[std::size_t(i[1] - 1)] =
            file.readInteger();
    });
}

void readOwTab(SequentialFile& file, Tables& tables) {
    formats::readSequentialTable(file, formats::owTab, tables.owTab);
}

void readAgeTab(SequentialFile& file, Tables& tables) {
    // Cleared before the read, so that a read that does not finish cannot leave the old derived
    // figures marked as valid beside a partly changed ageTab.
    tables.ageReachedDerived = false;
    formats::readSequentialTable(file, formats::ageTab, tables.ageTab);
    deriveAgeReached(tables);
}

void deriveAgeReached(Tables& tables) {
    constexpr int lastAge = formats::ageTab.ranges[0].last;
    for (std::size_t g = 1; g <= formats::raceSexGroupCount; ++g) {
        auto& reached = tables.ageReached[g];
        // fmax returns the other operand when one is NaN, so this start value gives way to the
        // first real figure. Figures NaN, 2, 1.5, 3 give NaN, 2, 2, 3: once a number is found the
        // row never falls, which a search by halving relies on.
        float highest = std::numeric_limits<float>::quiet_NaN();
        for (int a = rules::firstRiskAge; a <= lastAge; ++a) {
            highest = std::fmax(highest, tables.ageTab[std::size_t(a)][g]);
            reached[std::size_t(a)] = highest;
        }
    }
    tables.ageReachedDerived = true;
}

void readTitles(SequentialFile& file, Tables& tables) {
    formats::readSequentialTable(file, formats::titles, tables.causeTitle);
}

void readEdt(SequentialFile& file, CheckResult& checks) {
    formats::readEdt(file, checks.edtLimit);
}

// ---- Keys ----

namespace {

// Drops the fraction towards zero: 12.9 gives 12 and -0.5 gives 0. The limit keeps the conversion
// within the range of long, and a NaN fails the comparison, so it gives 0 too.
long truncated(float value) {
    return std::fabs(value) < 1e9f ? long(value) : 0;
}

}  // namespace

long topRecordNo(float raceSexGroup, float age) {
    return roundedRecordNo(formats::groupAgeKey(raceSexGroup, age));
}

long rwtRecordNoFor(float heightInShoes, int sexCode) {
    return roundedRecordNo(formats::rwtKey(heightInShoes, sexCode));
}

// Differs from levelRecordRounded in both the key function and the way the key is made whole: a
// key of 12.6 gives record 12 here but would give 13 there.
long levelRecordTruncated(float factorNo, float value) {
    return truncated(formats::levelKeyAsRecommended(factorNo, value));
}

long smokingRecordRounded(float years, float smokingClass) {
    float a = float(console::roundHalfAway(years));
    // The years are made whole before the key is formed, so 0.4 becomes 0 and takes the row
    // lastYearsRow, while 0.5 becomes 1 and keeps its own row.
    if (a == 0.0f) a = float(formats::lastYearsRow);
    return roundedRecordNo(formats::smokingKey(a, smokingClass));
}

// Here the years enter the key as they are, with neither the rounding nor the replacement of zero
// that smokingRecordRounded does.
long smokingRecordTruncated(float years, float smokingClass) {
    return truncated(formats::smokingKey(years, smokingClass));
}

// ---- Fields of the current records ----

namespace {

// The 4-byte reals of a record, [1..N]. Field by field: a pass reads these for every row.
// One 4-byte real of a record at its field's place; a record cut short reads the field the
// general way (missing bytes as zero). The pass reads a field like this for every row.
float singleAt(const formats::Field& field, RecordBytes record) {
    if (std::size_t(field.offset + 4) <= record.size())
        return console::decodeMbf(record.data() + field.offset);
    return formats::singleField(field, record);
}

// A 2-byte integer of a record at its field's place, the same way.
std::int16_t integerAt(const formats::Field& field, RecordBytes record) {
    if (std::size_t(field.offset + 2) <= record.size()) {
        const std::uint8_t* b = record.data() + field.offset;
        // The low byte comes first. Going through the unsigned type keeps the bit pattern, so
        // bytes FE FF give 65534 and then -2.
        return std::int16_t(std::uint16_t(b[0] | (b[1] << 8)));
    }
    return formats::integerField(field, record);
}

template <std::size_t N>
std::array<float, N + 1> singlesOf(RecordBytes record, const formats::RandomTable& table) {
    std::array<float, N + 1> singles{};
    // A whole record, the usual case, takes one test of its length for all the fields.
    if (table.fields.size() >= N && std::size_t(table.recordLength()) <= record.size()) {
        for (std::size_t k = 1; k <= N; ++k)
            singles[k] = console::decodeMbf(record.data() + table.fields[k - 1].offset);
        return singles;
    }
    // Reached for a short record or a table with fewer than N fields; values without a field stay
    // 0.
    for (std::size_t k = 1; k <= N && k <= table.fields.size(); ++k)
        singles[k] = singleAt(table.fields[k - 1], record);
    return singles;
}

}  // namespace

std::string factorNameOf(RecordBytes rrskfct) {
    return textOf(rrskfct, formats::rrskfct);
}

std::array<float, formats::rwttabFields.size() + 1> desirableWeightsOf(RecordBytes rwttab) {
    return singlesOf<formats::rwttabFields.size()>(rwttab, formats::rwttab);
}

std::array<std::int16_t, formats::rtop12Fields.size() + 1> topCausesOf(RecordBytes rtop12) {
    std::array<std::int16_t, formats::rtop12Fields.size() + 1> causes{};
    // A whole record, the usual case, takes one test of its length for all the fields.
    if (std::size_t(formats::rtop12.recordLength()) <= rtop12.size()) {
        for (std::size_t j = 1; j < causes.size(); ++j) {
            const std::uint8_t* b = rtop12.data() + formats::rtop12.fields[j - 1].offset;
            causes[j] = std::int16_t(std::uint16_t(b[0] | (b[1] << 8)));
        }
        return causes;
    }
    for (std::size_t j = 1; j < causes.size(); ++j)
        causes[j] = integerAt(formats::rtop12.fields[j - 1], rtop12);
    return causes;
}

std::array<float, formats::rdthFields.size() + 1> dyingChancesOf(RecordBytes rdth) {
    return singlesOf<formats::rdthFields.size()>(rdth, formats::rdth);
}

namespace {

// Moves N values from places 0..N-1 to 1..N. The caller must pass a pointer to at least N floats,
// which holds when N is the field count of the table they were decoded from.
template <std::size_t N>
std::array<float, N + 1> decodedSinglesOf(const float* fields) {
    std::array<float, N + 1> singles{};
    for (std::size_t k = 1; k <= N; ++k)
        singles[k] = fields[k - 1];
    return singles;
}

}  // namespace

std::array<float, formats::rwttabFields.size() + 1> desirableWeightsOf(OpenTable& rwttab,
                                                                       long recordNo) {
    if (const float* fields = rwttab.decoded(recordNo))
        return decodedSinglesOf<formats::rwttabFields.size()>(fields);
    return desirableWeightsOf(rwttab.read(recordNo));
}

std::array<std::int16_t, formats::rtop12Fields.size() + 1> topCausesOf(OpenTable& rtop12,
                                                                       long recordNo) {
    // The decoded fields are floats even for this table of integers. Every 16-bit integer is exact
    // in a float, so converting back loses nothing.
    const float* fields = rtop12.decoded(recordNo);
    if (!fields) return topCausesOf(rtop12.read(recordNo));
    std::array<std::int16_t, formats::rtop12Fields.size() + 1> causes{};
    // Unrolled: the loop's own count and test cost more than its conversions.
#pragma GCC unroll 16
    for (std::size_t j = 1; j < causes.size(); ++j)
        causes[j] = std::int16_t(fields[j - 1]);
    return causes;
}

std::array<float, formats::rdthFields.size() + 1> dyingChancesOf(OpenTable& rdth, long recordNo) {
    if (const float* fields = rdth.decoded(recordNo))
        return decodedSinglesOf<formats::rdthFields.size()>(fields);
    return dyingChancesOf(rdth.read(recordNo));
}

// Asks for the record after the last counted one, which changes the file's current record. The
// result is a view of the file's own record, not a copy, so use it before the file reads another.
RecordBytes cutShortRecord(console::RandomFile& file) {
    file.get(file.recordCount() + 1);
    const RecordBytes record = recordOf(file);
    return std::any_of(record.begin(), record.end(), [](std::uint8_t b) { return b != 0; })
               ? record
               : RecordBytes{};
}

void decodeTable(const formats::RandomTable& table, std::span<const std::uint8_t> bytes,
                 std::vector<float>& decoded) {
    for (const formats::Field& field : table.fields) {
        // Both early returns come before anything is appended, so a table that does not qualify
        // leaves `decoded` as it was.
        if (field.kind == formats::FieldKind::text) return;
    }
    if (table.fields.size() > std::size_t(maxDecodedFields)) return;
    const auto length = std::size_t(table.recordLength());
    decoded.reserve(decoded.size() + bytes.size() / length * table.fields.size());
    // Stops before a piece shorter than a record: 300 bytes in records of 128 give those at 0 and
    // 128, and the last 44 bytes are left out. With 3 fields and `decoded` empty at the start,
    // field 1 of record 2 lands at index 3.
    for (std::size_t at = 0; at + length <= bytes.size(); at += length) {
        const RecordBytes record = bytes.subspan(at, length);
        for (const formats::Field& field : table.fields) {
            decoded.push_back(field.kind == formats::FieldKind::int16
                                  ? float(integerAt(field, record))
                                  : singleAt(field, record));
        }
    }
}

// Reads the first field only, so the table must have at least one, and it must be the text.
std::string textOf(RecordBytes record, const formats::RandomTable& table) {
    return formats::textField(table.fields.front(), record);
}

}  // namespace appraisal
