#pragma once
// Small table sets for tests: every table of the appraisal program held in plain arrays,
// neutral unless a test sets what it needs, and written out in the files' exact layouts.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fixtures {

struct TableSet {
    // [age column 1..10][pressure class 1..6][coefficient 1..2]
    std::array<std::array<std::array<float, 3>, 7>, 11> sysTab{};
    std::array<std::array<std::array<float, 3>, 7>, 11> diaTab{};
    // m1 rows 1..112 of five columns (cause, factor, sex, age limit, age kind); rows not set are 0
    std::array<std::array<std::int16_t, 6>, 113> m1{};
    // RM2 records 1..112, fields 1..7
    std::array<std::array<float, 8>, 113> rm2{};
    // OWTAB rows 1..86, columns 1..2
    std::array<std::array<float, 3>, 87> owTab{};
    // AGETAB [age 5..79][group 1..4]
    std::array<std::array<float, 5>, 80> ageTab{};
    std::array<std::string, 55> causeTitle{};
    // EDT [factor 1..38][bound 1 high, 2 low][sex 1..2]
    std::array<std::array<std::array<float, 3>, 3>, 39> edt{};
    // RWTTAB records 1..n, desirable weight for small, medium, large frames
    std::vector<std::array<float, 3>> rwtTab;
    // RTOP12 and RDTH records 1..264: causes 1..14 and chances 1..14
    std::array<std::array<std::int16_t, 15>, 265> topCause{};
    std::array<std::array<float, 15>, 265> dyingChance{};
    std::array<std::string, 39> factorName{};  // RRSKFCT, 8 characters
    std::map<int, std::string> levelText;      // RPRTHED record -> 20 characters
    std::map<int, std::string> smokingText;    // RSMOHED record -> 20 characters

    // Writes the fourteen table files into a directory.
    void write(const std::string& directory) const;
};

// A neutral set: wide EDT ranges, every cause average, no m1 row, desirable weight 150 lbs,
// the twelve leading causes 1..12 with 100 per 100,000 each and 1000 for all others, an AGETAB
// that rises by 100 a year from 1000 at age 10, readable texts ("TITLE 7", "FACTOR7 ").
TableSet neutralTables();

// An answer record of HDATA as the data-entry program writes it.
struct AnswerLine {
    std::string nameText1 = "JANE", nameText2 = "DOE", idText = "ID-1";
    int sexCode = 1, raceCode = 1;
    std::array<float, 45> answer{};  // 1..44
};
std::string hdataLine(const AnswerLine& record);  // one record with CR LF
void writeHdata(const std::string& directory, const std::vector<AnswerLine>& records);
void writePrintStyle(const std::string& directory, float code1, float code2, float code3,
                     float copies);

// Runs `body` with the permissions of an ordinary user even when the tests run as root (who
// would ignore a read-only directory), switching the effective user back afterwards.
void asOrdinaryUser(const std::function<void()>& body);

// A fresh empty directory under the system's temporary directory, removed when the tests end.
std::string makeTempDirectory(const std::string& prefix);
void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
// The names in a directory, hidden ones included, sorted.
std::vector<std::string> directoryEntries(const std::string& directory);

}  // namespace fixtures
