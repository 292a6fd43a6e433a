#pragma once
// What the appraisal makes of an answer record: the factor record its answers translate into,
// and how the EDT limits judge that record (rejected, or factors dropped as missing answers).
// The appraisal runs both on every record of HDATA; the data-entry program runs them on the
// answers being typed, so that it refuses what the appraisal would reject or drop.
#include <array>
#include <cstdint>
#include <optional>

#include "console/table1.h"
#include "formats/answer_record.h"
#include "formats/factors.h"
#include "formats/table_files.h"

namespace formats {

using FactorRecord = console::Table1<float, factorCount>;

// The six answers the points rule grades, and their points by value 1..6 (row i is the i-th
// of those answers; row and value 0 are not used).
inline constexpr std::array<int, 7> pointsAnswers = {0, 28, 29, 30, 31, 32, 41};
inline constexpr std::array<std::array<std::int16_t, 7>, 7> answerPoints = {{
    {0, 0, 0, 0, 0, 0, 0},
    {0, 1, 2, 3, 5, 3, 3},  // answer 28
    {0, 1, 5, 9, 5, 5, 5},  // answer 29
    {0, 2, 5, 8, 5, 5, 5},  // answer 30
    {0, 4, 2, 2, 4, 3, 3},  // answer 31
    {0, 6, 9, 3, 5, 5, 5},  // answer 32
    {0, 2, 1, 4, 5, 4, 3},  // answer 41
}};

struct Translation {
    FactorRecord factor{};
    std::int16_t raceCode = 1;  // 2 black; every other code is taken as 1
    // Answers 11 + 12 + 13 when the drinking rule adds them up (made whole by the caller,
    // which owns the overflow error of a sum beyond 16 bits).
    std::optional<float> drinksAdded;
    std::int16_t pointsTotal = 0;
};

// The factor record of an answer record, factor by factor as the appraisal's translation
// builds it.
Translation translateAnswerRecord(const AnswerRecord& answers);

// ---- The input checks ----

// The factors whose invalid value rejects a record: age, height, weight, smoking class.
inline constexpr std::array<int, 4> criticalFactors = {factor::age, factor::heightInShoes,
                                                       factor::weight, factor::smokingClass};
// From this age on the person gets the age letter, and any invalid value rejects the record.
inline constexpr float letterAge = 76.0f;
// The checks judge factors 2..38; the race-sex group is made from the codes themselves.
inline constexpr int firstCheckedFactor = factor::age;

bool isCriticalFactor(int factorNo);

enum class FactorVerdict {
    valid,
    dropped,  // set to 0 and listed as a missing answer
    rejects,  // rejects the whole record
};

struct RecordVerdict {
    // Neither 1 nor 2: the record is rejected and no factor is judged.
    bool sexInvalid = false;
    // Every factor 2..38, also those after the first rejection (where the checks stop).
    std::array<FactorVerdict, factorCount + 1> factorVerdict{};
    int firstRejecting = 0;  // the lowest factor that rejects the record, or 0
    // The person is of the letter age: an invalid value rejects without a line of its own.
    bool ageLetter = false;
    bool rejected() const { return sexInvalid || firstRejecting != 0; }
};

// How the input checks judge a translated record against the EDT limits for its sex.
RecordVerdict judgeRecord(const EdtLimits& limits, int sexCode, const FactorRecord& values);

}  // namespace formats
