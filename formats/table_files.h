#pragma once
// The table files of the appraisal program: the shapes of the seven sequential tables, the
// record layouts of the seven random-access tables, the formulas that give a record number
// from a person's values, and the EDT limits with the test of a value against them.
#include <array>
#include <cstdint>
#include <string_view>

#include "console/files.h"
#include "console/table1.h"
#include "formats/factors.h"
#include "formats/records.h"
#include "formats/sequential.h"

namespace formats {

// ---- Sequential tables (read whole at start-up; EDT for every record) ----

// SYSTAB and DIATAB: [age column][pressure class][coefficient], coefficient 1 the partial risk
// at the top of the class, 2 its rise across it; read coefficient first.
constexpr SequentialTable pressureTable(const char* fileName) {
    return SequentialTable{
        .fileName = fileName,
        .kind = ItemKind::real,
        .ranges = {{{"ageColumn", 1, 10}, {"pressureClass", 1, 6}, {"coefficient", 1, 2}}},
        .rank = 3,
        .readOrder = {2, 0, 1},
        .itemsPerLine = 6};
}
inline constexpr SequentialTable sysTab = pressureTable("SYSTAB");
inline constexpr SequentialTable diaTab = pressureTable("DIATAB");
// M1: [row][column], the columns of M1Row.
inline constexpr SequentialTable m1{.fileName = "M1",
                                    .kind = ItemKind::int16,
                                    .ranges = {{{"row", 1, 112}, {"column", 1, 5}}},
                                    .rank = 2,
                                    .readOrder = {0, 1},
                                    .itemsPerLine = 0};
// OWTAB: [row][column]; row = percent over the desirable weight + owTabRowAtDesirableWeight.
inline constexpr SequentialTable owTab{.fileName = "OWTAB",
                                       .kind = ItemKind::real,
                                       .ranges = {{{"row", 1, 86}, {"column", 1, 2}}},
                                       .rank = 2,
                                       .readOrder = {0, 1},
                                       .itemsPerLine = 0};
// AGETAB: [age][raceSexGroup]; ages below 5 are not in the file.
inline constexpr SequentialTable ageTab{
    .fileName = "AGETAB",
    .kind = ItemKind::real,
    .ranges = {{{"age", 5, 79}, {"raceSexGroup", 1, raceSexGroupCount}}},
    .rank = 2,
    .readOrder = {0, 1},
    .itemsPerLine = 0};
// TITLES: [cause], the causes and then the labels of the summary's last two rows.
inline constexpr SequentialTable titles{.fileName = "TITLES",
                                        .kind = ItemKind::text,
                                        .ranges = {{{"cause", 1, cause::totalTitle}}},
                                        .rank = 1,
                                        .readOrder = {0},
                                        .itemsPerLine = 1};
// EDT: [factor][bound][sexCode]; read sexCode first, then bound.
inline constexpr SequentialTable edt{
    .fileName = "EDT",
    .kind = ItemKind::real,
    .ranges = {{{"factor", 1, factorCount}, {"bound", 1, 2}, {"sexCode", 1, sexCount}}},
    .rank = 3,
    .readOrder = {2, 1, 0},
    .itemsPerLine = 10};

inline constexpr int m1RowCount = m1.ranges[0].last;
inline constexpr int owTabRowCount = owTab.ranges[0].last;
inline constexpr int owTabRowAtDesirableWeight = 11;

// One row of M1: which factor affects which cause of death, for whom.
struct M1Row {
    std::int16_t cause = 0;
    std::int16_t factor = 0;
    std::int16_t sex = 0;       // 0 both sexes, else the sexCode the row applies to
    std::int16_t ageLimit = 0;  // 0 no age condition, else an age class
    std::int16_t ageKind = 0;   // how the age class is compared with the limit (below)
    friend bool operator==(const M1Row&, const M1Row&) = default;
};
// The columns 1..5 of a row, in file order.
inline constexpr std::array<std::int16_t M1Row::*, 5> m1Columns = {
    &M1Row::cause, &M1Row::factor, &M1Row::sex, &M1Row::ageLimit, &M1Row::ageKind};
static_assert(m1Columns.size() == std::size_t(m1.ranges[1].count()));
// The age kinds: the row applies while the age class is at most, equals, or is at least the
// limit. Any other kind with a limit is a table error.
namespace ageKind {
inline constexpr std::int16_t atMost = 1, equal = 2, atLeast = 3;
}

// The EDT limits, [factor 1..38][bound 1..2][sexCode 1..2].
using EdtLimits = std::array<std::array<std::array<float, 3>, 3>, factorCount + 1>;
inline constexpr int highestAccepted = 1;  // bound 1
inline constexpr int lowestAccepted = 2;   // bound 2
void readEdt(console::SequentialFile& file, EdtLimits& limits);
// Whether EDT accepts `value` of factor `factorNo` for sex `sexCode` (both bounds included);
// a factor or sex the table has no limits for accepts nothing.
// The same for a factor and a sex known to be in the table, as a loop over the factors asks.
inline bool isWithinLimits(const EdtLimits& limits, std::size_t factorNo, std::size_t sexCode,
                           float value) {
    const auto& bounds = limits[factorNo];
    return bounds[lowestAccepted][sexCode] <= value && value <= bounds[highestAccepted][sexCode];
}
inline bool isValidValue(const EdtLimits& limits, int factorNo, int sexCode, float value) {
    if (factorNo < 1 || factorNo > factorCount || sexCode < 1 || sexCode > sexCount) return false;
    return isWithinLimits(limits, std::size_t(factorNo), std::size_t(sexCode), value);
}

// ---- Random-access tables (one record at a time by record number) ----

inline constexpr auto rrskfctFields = std::array{Field{"name", 0, 8, FieldKind::text}};
inline constexpr auto rm2Fields =
    fieldsInRow<7>({"v1", "v2", "v3", "v4", "v5", "v6", "v7"}, FieldKind::mbfSingle);
inline constexpr auto rwttabFields =
    fieldsInRow<3>({"small", "medium", "large"}, FieldKind::mbfSingle);
inline constexpr auto rtop12Fields = fieldsInRow<14>(
    {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "c10", "c11", "c12", "c13", "c14"},
    FieldKind::int16);
inline constexpr auto rdthFields = fieldsInRow<14>(
    {"d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9", "d10", "d11", "d12", "d13", "d14"},
    FieldKind::mbfSingle);
inline constexpr auto rprthedFields = std::array{Field{"text", 0, 20, FieldKind::text}};
inline constexpr auto rsmohedFields = std::array{Field{"text", 0, 20, FieldKind::text}};

inline constexpr RandomTable rrskfct{"RRSKFCT", rrskfctFields, factorCount};  // by factor number
inline constexpr RandomTable rm2{"RM2", rm2Fields, m1RowCount};               // by M1 row
inline constexpr RandomTable rwttab{"RWTTAB", rwttabFields, 0};               // rwtKey
inline constexpr RandomTable rtop12{"RTOP12", rtop12Fields, 0};               // groupAgeKey
inline constexpr RandomTable rdth{"RDTH", rdthFields, 0};                     // groupAgeKey
inline constexpr RandomTable rprthed{"RPRTHED", rprthedFields, 0};            // levelKey
inline constexpr RandomTable rsmohed{"RSMOHED", rsmohedFields, 0};            // smokingKey

// ---- Record numbers ----
// Each formula is written once for any number type: the programs evaluate it in single
// precision and make the result whole as their Parts say, the tools in whole numbers.

// RTOP12 and RDTH: 66 records per race-sex group, for ages 10..75.
inline constexpr int firstGroupAge = 10, lastGroupAge = 75;
inline constexpr int recordsPerGroup = lastGroupAge - firstGroupAge + 1;
template <class Number>
constexpr Number groupAgeKey(Number raceSexGroup, Number age) {
    return raceSexGroup * Number(recordsPerGroup) + age -
           Number(recordsPerGroup + firstGroupAge - 1);
}
static_assert(groupAgeKey(1, 10) == 1 && groupAgeKey(4, 75) == 264);

// RWTTAB: men's records from 1 for 58 inches in shoes, women's from 28 for 58 inches.
inline constexpr int menHeightOffset = 57, womenHeightOffset = 30;
inline constexpr int firstHeightInShoes = menHeightOffset + 1;
inline constexpr int rwtRecordsPerSex = menHeightOffset - womenHeightOffset;
template <class Number>
constexpr Number rwtKey(Number heightInShoes, int sexCode) {
    return heightInShoes - Number(sexCode == 1 ? menHeightOffset : womenHeightOffset);
}
static_assert(rwtKey(69, 1) == 12 && rwtKey(66, 2) == 36);

// RPRTHED: seven records per factor, for the values 1..7. The detail page evaluates the first
// form, the recommendations the second (they differ in the order of operations).
inline constexpr int levelsPerFactor = 7;
template <class Number>
constexpr Number levelKey(Number factorNo, Number value) {
    return Number(levelsPerFactor) * (factorNo - Number(1)) + value;
}
template <class Number>
constexpr Number levelKeyAsRecommended(Number factorNo, Number value) {
    return Number(levelsPerFactor) * factorNo + value - Number(levelsPerFactor);
}
static_assert(levelKey(15, 3) == 101 && levelKeyAsRecommended(15, 3) == 101);

// RSMOHED: a row of six smoking classes for each number of years since quitting, 1..10 (0 is
// read as 10); the row of 10 years also holds class 7.
inline constexpr int smokingClassesPerRow = 6;
inline constexpr int highestSmokingClass = 7;  // not smoking (never, or for ten years and more)
inline constexpr int lastYearsRow = 10;
template <class Number>
constexpr Number smokingKey(Number years, Number smokingClass) {
    return Number(smokingClassesPerRow) * (years - Number(1)) + smokingClass;
}
static_assert(smokingKey(10, 7) == 61);

}  // namespace formats
