#include "appraisal/tables.h"

#include <cmath>

#include "console/basic_number.h"

namespace appraisal {

using console::Console;
using console::RandomFile;
using console::SequentialFile;

std::unique_ptr<SequentialFile> openSequential(Console& console, const std::string& name) {
    return console.retry([&] { return std::make_unique<SequentialFile>(name); });
}

std::unique_ptr<RandomFile> openRandom(Console& console, const std::string& name,
                                       int recordLength) {
    return console.retry([&] { return std::make_unique<RandomFile>(name, recordLength); });
}

void getRecord(Console& console, RandomFile& file, long recordNo) {
    console.retry([&] { file.get(recordNo); });
}

namespace {

// Reads a whole table; a failure makes the read again from where it began.
template <class Reader>
void readWhole(Console& console, SequentialFile& file, Reader reader) {
    const std::size_t start = file.position();
    console.retry([&] {
        file.seek(start);
        reader(file);
    });
}

void readCoefficientTable(SequentialFile& file,
                          std::array<std::array<std::array<float, 3>, 7>, 11>& table) {
    for (int coefficient = 1; coefficient <= 2; ++coefficient) {
        for (int column = 1; column <= 10; ++column) {
            for (int pressureClass = 1; pressureClass <= 6; ++pressureClass) {
                table[column][pressureClass][coefficient] = file.readNumber();
            }
        }
    }
}

}  // namespace

void readSysTab(SequentialFile& file, Tables& tables) {
    readCoefficientTable(file, tables.sysTab);
}
void readDiaTab(SequentialFile& file, Tables& tables) {
    readCoefficientTable(file, tables.diaTab);
}

void readM1(SequentialFile& file, Tables& tables) {
    for (int row = 1; row <= m1RowCount; ++row) {
        for (int column = 1; column <= 5; ++column)
            tables.m1[row][column] = file.readInteger();
    }
}

void readOwTab(SequentialFile& file, Tables& tables) {
    for (int row = 1; row <= 86; ++row) {
        for (int column = 1; column <= 2; ++column)
            tables.owTab[row][column] = file.readNumber();
    }
}

void readAgeTab(SequentialFile& file, Tables& tables) {
    for (int age = 5; age <= 79; ++age) {
        for (int group = 1; group <= 4; ++group)
            tables.ageTab[age][group] = file.readNumber();
    }
}

void readTitles(SequentialFile& file, Tables& tables) {
    for (int cause = 1; cause <= 54; ++cause)
        tables.causeTitle[cause] = file.readText();
}

void readEdt(SequentialFile& file, CheckResult& checks) {
    for (int sex = 1; sex <= 2; ++sex) {
        for (int bound = 1; bound <= 2; ++bound) {
            for (int factor = 1; factor <= factorCount; ++factor) {
                checks.edtLimit[factor][bound][sex] = file.readNumber();
            }
        }
    }
}

void loadSequentialTables(Console& console, Tables& tables) {
    auto& screen = console.screen();
    auto say = [&](const char* line) { screen.printLine(line); };
    {
        auto file = openSequential(console, "SYSTAB");
        say("LOAD DATA TABLES INTO MEMORY");
        say("LOAD SYSTAB");
        readWhole(console, *file, [&](SequentialFile& f) { readSysTab(f, tables); });
    }
    {
        auto file = openSequential(console, "DIATAB");
        say("LOAD DIATAB");
        readWhole(console, *file, [&](SequentialFile& f) { readDiaTab(f, tables); });
    }
    {
        auto file = openSequential(console, "M1");
        say("LOAD M1");
        readWhole(console, *file, [&](SequentialFile& f) { readM1(f, tables); });
    }
    say("LOAD OWTAB");
    {
        auto file = openSequential(console, "OWTAB");
        readWhole(console, *file, [&](SequentialFile& f) { readOwTab(f, tables); });
    }
    say("LOAD AGETAB");
    {
        auto file = openSequential(console, "AGETAB");
        readWhole(console, *file, [&](SequentialFile& f) { readAgeTab(f, tables); });
    }
    say("LOAD TITLES");
    {
        auto file = openSequential(console, "TITLES");
        readWhole(console, *file, [&](SequentialFile& f) { readTitles(f, tables); });
    }
}

void loadEdt(Console& console, CheckResult& checks) {
    auto file = openSequential(console, "EDT");
    readWhole(console, *file, [&](SequentialFile& f) { readEdt(f, checks); });
}

// ---- Keys ----

namespace {

// Out-of-range keys become record 0, which reads as a record of zero bytes.
long whole(float value) {
    const double r = console::roundHalfAway(value);
    return std::fabs(r) < 1e9 ? long(r) : 0;
}

}  // namespace

long topRecordNo(float raceSexGroup, float age) {
    return whole(raceSexGroup * 66.0f + age - 75.0f);
}

long rwtRecordNoFor(float heightInShoes, int sexCode) {
    return whole(sexCode == 1 ? heightInShoes - 57.0f : heightInShoes - 30.0f);
}

long levelRecordRounded(float factorNo, float value) {
    return whole(7.0f * (factorNo - 1.0f) + value);
}

long levelRecordTruncated(float factorNo, float value) {
    const double t = std::trunc(7.0f * factorNo + value - 7.0f);
    return std::fabs(t) < 1e9 ? long(t) : 0;
}

long smokingRecordRounded(float years, float smokingClass) {
    float a = float(console::roundHalfAway(years));
    if (a == 0.0f) a = 10.0f;
    return whole(6.0f * (a - 1.0f) + smokingClass);
}

// ---- Record layouts ----

std::string factorNameOf(const RandomFile& rrskfct) {
    return rrskfct.text(0, 8);
}

std::array<float, 8> rm2FieldsOf(const RandomFile& rm2) {
    std::array<float, 8> fields{};
    for (int k = 1; k <= 7; ++k)
        fields[k] = rm2.mbf((k - 1) * 4);
    return fields;
}

std::array<float, 4> desirableWeightsOf(const RandomFile& rwttab) {
    std::array<float, 4> weights{};
    for (int k = 1; k <= 3; ++k)
        weights[k] = rwttab.mbf((k - 1) * 4);
    return weights;
}

std::array<std::int16_t, 15> topCausesOf(const RandomFile& rtop12) {
    std::array<std::int16_t, 15> causes{};
    for (int j = 1; j <= 14; ++j)
        causes[j] = rtop12.integer((j - 1) * 2);
    return causes;
}

std::array<float, 15> dyingChancesOf(const RandomFile& rdth) {
    std::array<float, 15> chances{};
    for (int j = 1; j <= 14; ++j)
        chances[j] = rdth.mbf((j - 1) * 4);
    return chances;
}

std::string textOf(const RandomFile& file) {
    return file.text(0, file.recordLength());
}

}  // namespace appraisal
