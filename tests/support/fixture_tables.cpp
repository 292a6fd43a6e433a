/*
 * Builds the data files that tests read, and gives tests a few helpers for files, directories and
 * user rights. neutralTables fills a TableSet with plain, predictable values; a test can change
 * entries before TableSet::write encodes the tables and stores each under the file name of its
 * format description. Encoding is left to the formats library, while the helpers here choose which
 * records go in and in what order. writeHdata and writePrintStyle add the answer file and the
 * print style file, which are not part of a TableSet.
 */
#include "tests/support/fixture_tables.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "formats/answer_record.h"
#include "formats/print_style.h"
#include "formats/table_files.h"
#include "tests/support/temp_directory.h"

namespace fixtures {

namespace {

// A random-access file of records 1..n from the values of each record.
template <class Records, class ValuesOf>
std::string randomFile(const formats::RandomTable& table, const Records& records, std::size_t first,
                       std::size_t last, ValuesOf valuesOf) {
    // Records are joined in order with nothing between them, so position in the file is the only
    // thing that identifies one. If last is below first, the result is empty.
    std::string out;
    for (std::size_t r = first; r <= last; ++r)
        out += formats::writeRecord(table.fields, valuesOf(records[r]));
    return out;
}

// The values of a record of one kind of field, from a 1-based array of its fields.
template <class Array>
std::vector<formats::Value> singles(const Array& fields, std::size_t count) {
    // Element 0 of the array is unused, so field k of the record comes from fields[k].
    std::vector<formats::Value> values;
    for (std::size_t k = 1; k <= count; ++k)
        values.push_back(formats::mbfValue(fields[k]));
    return values;
}

// Writes one record for every number from 1 to the highest key. Numbers absent from the map get an
// empty text, so later records keep their places: keys 1 and 3 give three records.
std::string textRecords(const formats::RandomTable& table,
                        const std::map<int, std::string>& texts) {
    // A std::map is sorted by key, so its last entry has the highest record number. An empty map
    // gives an empty file.
    const int last = texts.empty() ? 0 : texts.rbegin()->first;
    std::string out;
    for (int r = 1; r <= last; ++r) {
        const auto it = texts.find(r);
        out += formats::writeRecord(table.fields,
                                    {formats::textValue(it == texts.end() ? "" : it->second)});
    }
    return out;
}

}  // namespace

// Replaces a file that already exists. A failed open is caught by the same check as a failed
// write, because writing to an unopened stream also sets its error state.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that can't be opened reads as an empty string, with no exception.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the body without root's rights, since root passes file permission checks that would stop an
// ordinary user. If the tests don't run as root, the body is simply called.
void asOrdinaryUser(const std::function<void()>& body) {
    if (::geteuid() != 0) {
        body();
        return;
    }
    constexpr uid_t nobody = 65534;
    // The group has to change first: once the effective user is no longer root, the process may
    // not change its group any more.
    if (::setegid(nobody) != 0 || ::seteuid(nobody) != 0) throw std::runtime_error("seteuid");
    try {
        body();
    } catch (...) {
        // Goes back in the opposite order, because root's user id is needed to restore the group.
        // Seteuid left the saved id at 0, which is what makes the return possible. If it fails,
        // the process stops rather than run later tests as the wrong user.
        if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
        throw;
    }
    if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
}

std::vector<std::string> directoryEntries(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives entries in no particular order, so they are sorted to let tests
    // compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::string makeTempDirectory(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the six X characters in place, so afterwards the pattern holds the real
    // path.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    removeWhenTheTestsEnd(pattern);
    return pattern;
}

// The directory must already exist, because opening a file for writing doesn't create one.
void TableSet::write(const std::string& dir) const {
    const std::string d = dir + "/";
    auto sequential = [&](const formats::SequentialTable& shape, const auto& table) {
        writeFile(d + shape.fileName, formats::writeSequentialTable(shape, table));
    };
    sequential(formats::sysTab, sysTab);
    sequential(formats::diaTab, diaTab);
    // The fixture's rows keep column 0 unused, as the table's 1-based columns.
    sequential(formats::m1, m1);
    sequential(formats::owTab, owTab);
    sequential(formats::ageTab, ageTab);
    sequential(formats::titles, causeTitle);
    sequential(formats::edt, edt);

    auto random = [&](const formats::RandomTable& table, const std::string& bytes) {
        writeFile(d + table.fileName, bytes);
    };
    const std::size_t factors = std::size_t(formats::factorCount);
    random(formats::rrskfct,
           randomFile(formats::rrskfct, factorName, 1, factors, [](const std::string& name) {
               return std::vector<formats::Value>{formats::textValue(name)};
           }));
    // The number of records is the row count of m1, and the width of each comes from the field
    // list of rm2.
    random(formats::rm2, randomFile(formats::rm2, rm2, 1, std::size_t(formats::m1RowCount),
                                    [](const auto& fields) {
                                        return singles(fields, formats::rm2Fields.size());
                                    }));
    std::string weights;
    // These rows count from 0, unlike the other tables, so every row is written and w[0] is its
    // first field.
    for (const auto& w : rwtTab) {
        weights += formats::writeRecord(
            formats::rwttab.fields,
            {formats::mbfValue(w[0]), formats::mbfValue(w[1]), formats::mbfValue(w[2])});
    }
    random(formats::rwttab, weights);
    // Element 0 is unused and not counted. The same number is used for dyingChance below, which
    // gives both files equally many records.
    const std::size_t groupAges = topCause.size() - 1;
    random(formats::rtop12,
           randomFile(formats::rtop12, topCause, 1, groupAges, [](const auto& causes) {
               std::vector<formats::Value> values;
               for (std::size_t j = 1; j < causes.size(); ++j)
                   values.push_back(formats::integerValue(causes[j]));
               return values;
           }));
    random(formats::rdth,
           randomFile(formats::rdth, dyingChance, 1, groupAges, [](const auto& chances) {
               return singles(chances, formats::rdthFields.size());
           }));
    random(formats::rprthed, textRecords(formats::rprthed, levelText));
    random(formats::rsmohed, textRecords(formats::rsmohed, smokingText));
}

TableSet neutralTables() {
    TableSet t;
    for (int j = 1; j <= 10; ++j)
        for (int c = 1; c <= 6; ++c) {
            t.sysTab[j][c][1] = 1.0f;
            t.diaTab[j][c][1] = 1.0f;
        }
    for (int r = 1; r <= 112; ++r)
        for (int k = 1; k <= 7; ++k)
            t.rm2[r][k] = 1.0f;
    for (int r = 1; r <= 86; ++r)
        t.owTab[r][1] = t.owTab[r][2] = 1.0f;
    // Rows differ by 100 while the four groups are equal, so a result shows which row was read:
    // row 10 holds 1000, row 5 holds 500 and row 79 holds 7900.
    for (int a = 5; a <= 79; ++a)
        for (int g = 1; g <= 4; ++g)
            t.ageTab[a][g] = float(1000 + (a - 10) * 100);
    for (int c = 1; c <= 52; ++c)
        t.causeTitle[std::size_t(c)] = "TITLE " + std::to_string(c);
    t.causeTitle[53] = "ALL OTHER CAUSES";
    t.causeTitle[54] = "TOTAL";
    for (int f = 1; f <= 38; ++f) {
        t.factorName[std::size_t(f)] = "FACTOR" + std::to_string(f);
        for (int s = 1; s <= 2; ++s) {
            // The first entry is the upper bound and the second the lower one. 0 to 10000 is wide
            // enough for ordinary answers.
            t.edt[f][1][s] = 10000;
            t.edt[f][2][s] = 0;
        }
        for (int v = 1; v <= 7; ++v) {
            // Seven texts in a row for each factor. Factor 2, value 3 is record 7 · 1 + 3 = 10,
            // and the last one is 7 · 37 + 7 = 266.
            t.levelText[7 * (f - 1) + v] = "F" + std::to_string(f) + " VALUE " + std::to_string(v);
        }
    }
    // The critical factors get bounds a real table would have.
    for (int s = 1; s <= 2; ++s) {
        // These replace the wide bounds set above, so this loop must come after that one. Factor
        // 2, for instance, now runs from 10 to 75.
        t.edt[2][1][s] = 75;
        t.edt[2][2][s] = 10;
        t.edt[14][1][s] = 84;
        t.edt[14][2][s] = 58;
        t.edt[15][1][s] = 600;
        t.edt[15][2][s] = 50;
        t.edt[19][1][s] = 7;
        t.edt[19][2][s] = 1;
    }
    for (int r = 1; r <= 60; ++r) {
        t.smokingText[r] = "SMOKING " + std::to_string(r);
    }
    t.rwtTab.assign(60, {140.0f, 150.0f, 160.0f});
    for (int r = 1; r <= 264; ++r) {
        for (int j = 1; j <= 12; ++j) {
            t.topCause[r][j] = std::int16_t(j);
            t.dyingChance[r][j] = 100.0f;
        }
        t.topCause[r][13] = 13;
        t.topCause[r][14] = 14;
        t.dyingChance[r][13] = 1000.0f;
        // Twelve entries of 100 and one of 1000 add up to 2200, so entry 14 is the sum of the
        // thirteen before it.
        t.dyingChance[r][14] = 2200.0f;
    }
    return t;
}

std::string hdataLine(const AnswerLine& r) {
    formats::AnswerRecord record;
    record.nameText1 = r.nameText1;
    record.nameText2 = r.nameText2;
    record.idText = r.idText;
    record.sexCode = std::int16_t(r.sexCode);
    record.raceCode = std::int16_t(r.raceCode);
    // Copies the whole answer array, so the record's array must have room for at least as many
    // elements.
    std::copy(r.answer.begin(), r.answer.end(), record.answer.begin());
    return formats::answerRecordLine(record);
}

void writeHdata(const std::string& dir, const std::vector<AnswerLine>& records) {
    std::string bytes;
    for (const auto& r : records)
        bytes += hdataLine(r);
    // Byte 1A is the DOS end-of-file mark. It comes once after the last record, and is the whole
    // file when there are no records.
    bytes += '\x1a';
    writeFile(dir + "/HDATA", bytes);
}

void writePrintStyle(const std::string& dir, float c1, float c2, float c3, float copies) {
    writeFile(dir + "/" + std::string(formats::printStyleFileName),
              formats::printStyleRecord({c1, c2, c3, copies}));
}

}  // namespace fixtures
