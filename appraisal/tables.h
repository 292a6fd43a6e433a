#pragma once
// The table files: the sequential tables loaded at start-up, and the record numbers and
// record layouts of the random-access tables.
#include <array>
#include <memory>
#include <string>

#include "appraisal/state.h"
#include "console/console.h"
#include "console/files.h"

namespace appraisal {

// Record lengths of the random-access tables.
inline constexpr int rrskfctRecordLength = 8;
inline constexpr int rm2RecordLength = 28;
inline constexpr int rwttabRecordLength = 12;
inline constexpr int rtop12RecordLength = 28;
inline constexpr int rdthRecordLength = 56;
inline constexpr int rprthedRecordLength = 20;
inline constexpr int rsmohedRecordLength = 20;

// Opens a sequential file for input, through the error handler (a missing file is error 53,
// retried after the operator's key).
std::unique_ptr<console::SequentialFile> openSequential(console::Console& console,
                                                        const std::string& name);
// Opens a random-access file (a missing one is created empty), through the error handler.
std::unique_ptr<console::RandomFile> openRandom(console::Console& console, const std::string& name,
                                                int recordLength);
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
void readTitles(console::SequentialFile& file, Tables& tables);
void readEdt(console::SequentialFile& file, CheckResult& checks);

// Record numbers of the random-access tables (keys computed in single precision, then made
// whole as each table says).
long topRecordNo(float raceSexGroup, float age);             // RTOP12 and RDTH
long rwtRecordNoFor(float heightInShoes, int sexCode);       // RWTTAB
long levelRecordRounded(float factorNo, float value);        // RPRTHED, detail page
long levelRecordTruncated(float factorNo, float value);      // RPRTHED, recommendations
long smokingRecordRounded(float years, float smokingClass);  // RSMOHED, detail page

// Fields of the current record of each random-access table.
std::string factorNameOf(const console::RandomFile& rrskfct);                 // 8 characters
std::array<float, 8> rm2FieldsOf(const console::RandomFile& rm2);             // [1..7]
std::array<float, 4> desirableWeightsOf(const console::RandomFile& rwttab);   // [1..3]
std::array<std::int16_t, 15> topCausesOf(const console::RandomFile& rtop12);  // [1..14]
std::array<float, 15> dyingChancesOf(const console::RandomFile& rdth);        // [1..14]
std::string textOf(const console::RandomFile& file);                          // RPRTHED, RSMOHED

}  // namespace appraisal
