#pragma once
// The run record: one row per answer record, in CSV (one header line, the headline figures
// flat) or JSON Lines (everything), the same from VITA1 and from the batch command. Texts of
// HDATA and of the table files are code-page-437 bytes; the rows are UTF-8.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "appraisal/state.h"
#include "appraisal/wording.h"

namespace appraisal {

enum class RowFormat { csv, jsonl };

// What VITA1 passes to the data-entry program it starts: the run that just ended, and the CSV
// file of the run record that holds its rows.
inline constexpr const char* runMarkerVariable = "VIVORA_LAST_RUN";
inline constexpr const char* runRecordVariable = "VIVORA_LAST_RUN_RECORD";

enum class Outcome { appraised, rejected, abandoned, unreadable };
std::string_view outcomeName(Outcome outcome);  // "appraised", "rejected", ...

// The run the rows belong to.
struct RunInfo {
    std::string id;    // the same for every row of one run
    std::string date;  // YYYY-MM-DD
    std::string time;  // HH:MM:SS, when the run started
};

struct CauseFigures {
    int cause = 0;
    std::string_view title;  // in the tables, which outlive the result
    float average = 0, appraised = 0, achievable = 0;
};

// What one answer record came to, as the report and the rejection lines print it.
struct RecordResult {
    std::string idText, nameText1, nameText2;
    int sexCode = 0, raceCode = 0;  // as read
    float age = 0;
    Outcome outcome = Outcome::rejected;
    std::vector<std::string> reasons;  // rejection lines, the table error that abandoned it,
                                       // or why the record could not be read
    std::vector<std::string> missing;  // names of the blanked factors
    std::vector<std::string> notes;    // table errors that did not stop the appraisal
    // An appraised person:
    float appraisedAge = 0, achievableAge = 0, ageDifference = 0;
    float totalRiskFactor = 0;
    float averageChanceTotal = 0, appraisedChanceTotal = 0, achievableChanceTotal = 0;
    float percentOverweight = 0, desirableWeight = 0, weight = 0;
    int heightInches = 0;
    std::array<CauseFigures, 13> causes{};  // ranks 1..12, then all other causes
    std::vector<RecommendationWords> recommendations;
};

// The result of the record the stages just finished; `words` are the recommendations' words
// (when the report was not printed, the factor numbers and values alone).
RecordResult recordResult(const Storage& storage, const AnswerRecord& answers, Outcome outcome,
                          std::vector<RecommendationWords> words);
// The same into `result`, whose texts and lists keep their room from record to record; the
// words of an appraised person's recommendations read through `textAt`.
void recordResultInto(RecordResult& result, const Storage& storage, const AnswerRecord& answers,
                      Outcome outcome, const TextAt& textAt);
// The words of every recommendation of an appraised person, read through `textAt`, into
// `words` (emptied first).
void allRecommendationWordsInto(std::vector<RecommendationWords>& words, const Storage& storage,
                                const TextAt& textAt);

// The CSV header line (with its line end).
std::string csvHeader();
// A row is its head (the run and the record number) and its tail (the rest, with the line
// end); the batch command formats tails on many threads and numbers them in order.
// The head names the answer file (VITA1's is HDATA) and the record's number in it.
// The head up to its record number, which ends it: the same for every row of one file.
void appendRowHeadStart(std::string& out, RowFormat format, const RunInfo& run,
                        std::string_view file);
// The record number that ends a head.
void appendRowHeadNumber(std::string& out, long recordNo);
// The same written at `p`, which has rowHeadNumberRoom bytes of room; returns its end.
inline constexpr std::size_t rowHeadNumberRoom = 20;
char* writeRowHeadNumber(char* p, long recordNo);
void appendRowTail(std::string& out, RowFormat format, const RecordResult& result);
// The row of a record that could not be read as an answer record.
RecordResult unreadableRecord(const AnswerRecord& partlyRead, std::string reason);

// The fields of each row of CSV text (RFC 4180: quoted fields may hold commas, quotes doubled
// and line ends); a last line without its line end is a row too.
std::vector<std::vector<std::string>> readCsvRows(std::string_view text);

// The format of a run-record file by its name: .csv, or .jsonl / .json / .ndjson; false for
// any other name.
bool rowFormatOfFile(std::string_view fileName, RowFormat& format);

}  // namespace appraisal
