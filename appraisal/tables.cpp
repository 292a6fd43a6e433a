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

std::unique_ptr<RandomFile> openRandom(Console& console, const formats::RandomTable& table) {
    return console.retry([&] {
        return std::make_unique<RandomFile>(std::string(table.fileName), table.recordLength(),
                                            console::WhenMissing::fileNotFound);
    });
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

}  // namespace

void readSysTab(SequentialFile& file, Tables& tables) {
    formats::readSequentialTable(file, formats::sysTab, tables.sysTab);
}
void readDiaTab(SequentialFile& file, Tables& tables) {
    formats::readSequentialTable(file, formats::diaTab, tables.diaTab);
}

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
    formats::readSequentialTable(file, formats::ageTab, tables.ageTab);
}

void readTitles(SequentialFile& file, Tables& tables) {
    formats::readSequentialTable(file, formats::titles, tables.causeTitle);
}

void readEdt(SequentialFile& file, CheckResult& checks) {
    formats::readEdt(file, checks.edtLimit);
}

void loadSequentialTables(Console& console, Tables& tables) {
    auto& screen = console.screen();
    auto say = [&](const char* line) { screen.printLine(line); };
    auto open = [&](const formats::SequentialTable& table) {
        return openSequential(console, std::string(table.fileName));
    };
    {
        auto file = open(formats::sysTab);
        say("LOAD DATA TABLES INTO MEMORY");
        say("LOAD SYSTAB");
        readWhole(console, *file, [&](SequentialFile& f) { readSysTab(f, tables); });
    }
    {
        auto file = open(formats::diaTab);
        say("LOAD DIATAB");
        readWhole(console, *file, [&](SequentialFile& f) { readDiaTab(f, tables); });
    }
    {
        auto file = open(formats::m1);
        say("LOAD M1");
        readWhole(console, *file, [&](SequentialFile& f) { readM1(f, tables); });
    }
    say("LOAD OWTAB");
    {
        auto file = open(formats::owTab);
        readWhole(console, *file, [&](SequentialFile& f) { readOwTab(f, tables); });
    }
    say("LOAD AGETAB");
    {
        auto file = open(formats::ageTab);
        readWhole(console, *file, [&](SequentialFile& f) { readAgeTab(f, tables); });
    }
    say("LOAD TITLES");
    {
        auto file = open(formats::titles);
        readWhole(console, *file, [&](SequentialFile& f) { readTitles(f, tables); });
    }
}

void loadEdt(Console& console, CheckResult& checks) {
    auto file = openSequential(console, std::string(formats::edt.fileName));
    readWhole(console, *file, [&](SequentialFile& f) { readEdt(f, checks); });
}

// ---- Keys ----

namespace {

// Out-of-range keys become record 0, which reads as a record of zero bytes.
long whole(float value) {
    const double r = console::roundHalfAway(value);
    return std::fabs(r) < 1e9 ? long(r) : 0;
}

long truncated(float value) {
    const double t = std::trunc(value);
    return std::fabs(t) < 1e9 ? long(t) : 0;
}

}  // namespace

long topRecordNo(float raceSexGroup, float age) {
    return whole(formats::groupAgeKey(raceSexGroup, age));
}

long rwtRecordNoFor(float heightInShoes, int sexCode) {
    return whole(formats::rwtKey(heightInShoes, sexCode));
}

long levelRecordRounded(float factorNo, float value) {
    return whole(formats::levelKey(factorNo, value));
}

long levelRecordTruncated(float factorNo, float value) {
    return truncated(formats::levelKeyAsRecommended(factorNo, value));
}

long smokingRecordRounded(float years, float smokingClass) {
    float a = float(console::roundHalfAway(years));
    if (a == 0.0f) a = float(formats::lastYearsRow);
    return whole(formats::smokingKey(a, smokingClass));
}

long smokingRecordTruncated(float years, float smokingClass) {
    return truncated(formats::smokingKey(years, smokingClass));
}

// ---- Fields of the current records ----

namespace {

// The current record's bytes.
std::span<const std::uint8_t> recordOf(const RandomFile& file) {
    return {file.record(), std::size_t(file.recordLength())};
}

// The 4-byte reals of a record, [1..N]. Field by field: a pass reads these for every row.
template <std::size_t N>
std::array<float, N + 1> singlesOf(const RandomFile& file, const formats::RandomTable& table) {
    std::array<float, N + 1> singles{};
    for (std::size_t k = 1; k <= N && k <= table.fields.size(); ++k)
        singles[k] = formats::singleField(table.fields[k - 1], recordOf(file));
    return singles;
}

}  // namespace

std::string factorNameOf(const RandomFile& rrskfct) {
    return textOf(rrskfct, formats::rrskfct);
}

float rm2FieldOf(const RandomFile& rm2, int k) {
    return formats::singleField(formats::rm2.fields[std::size_t(k - 1)], recordOf(rm2));
}

std::array<float, formats::rwttabFields.size() + 1> desirableWeightsOf(const RandomFile& rwttab) {
    return singlesOf<formats::rwttabFields.size()>(rwttab, formats::rwttab);
}

std::array<std::int16_t, formats::rtop12Fields.size() + 1> topCausesOf(const RandomFile& rtop12) {
    std::array<std::int16_t, formats::rtop12Fields.size() + 1> causes{};
    for (std::size_t j = 1; j < causes.size(); ++j)
        causes[j] = formats::integerField(formats::rtop12.fields[j - 1], recordOf(rtop12));
    return causes;
}

std::array<float, formats::rdthFields.size() + 1> dyingChancesOf(const RandomFile& rdth) {
    return singlesOf<formats::rdthFields.size()>(rdth, formats::rdth);
}

std::string textOf(const RandomFile& file, const formats::RandomTable& table) {
    return formats::textField(table.fields.front(), recordOf(file));
}

}  // namespace appraisal
