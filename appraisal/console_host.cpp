// VITA1's tables, trace and notes for the appraisal computation, and the stages run on its
// console.
#include "appraisal/console_host.h"

#include <optional>
#include <stdexcept>

#include "appraisal/answers.h"
#include "appraisal/kept_tables.h"
#include "appraisal/risk.h"
#include "appraisal/tables.h"
#include "console/basic_number.h"

namespace appraisal {

using console::Console;
using console::RandomFile;
using console::SequentialFile;

// ---- The files ----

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

// ---- The host ----

namespace {

// VITA1 opens and closes each table for every record, through a new host for each stage. The
// file of each table is kept here between the opens, closed, and opened again in place: the
// open of an unchanged table is then a check.
thread_local std::array<std::optional<RandomFile>, 7> keptFiles;

// The tables of the kept files, in the order of formats::.
constexpr const formats::RandomTable* keptTables[] = {
    &formats::rrskfct, &formats::rm2,     &formats::rwttab, &formats::rtop12,
    &formats::rdth,    &formats::rprthed, &formats::rsmohed};
static_assert(std::size(keptTables) == std::tuple_size_v<decltype(keptFiles)>);

// The number fields of a kept file decoded whole, with the contents they were decoded from:
// a table unchanged from one open to the next is not decoded again, and the walk reads its
// fields with no record read. The contents are told by where record 1 lies and how many
// records there are: the kept file holds those bytes until its next open, which is made here
// (the other reader of kept files, the report, opens only tables of texts), so they cannot
// have been freed and the place reused by other contents in between.
struct KeptDecode {
    const std::uint8_t* firstRecord = nullptr;
    int recordCount = 0;
    std::vector<float> fields;
    DecodedTable decoded;
};
thread_local std::array<KeptDecode, 7> keptDecodes;

// The decoded fields of a kept file just opened, decoded again when its contents are new.
DecodedTable decodedKeptFile(const formats::RandomTable& table, RandomFile& file,
                             KeptDecode& kept) {
    const int count = file.recordCount();
    if (count == 0) return {};  // no record lies in the contents: nothing to tell them by
    file.get(1);
    if (file.record() == kept.firstRecord && count == kept.recordCount) return kept.decoded;
    kept = KeptDecode{};
    const auto length = std::size_t(table.recordLength());
    decodeTable(table, {file.record(), std::size_t(count) * length}, kept.fields);
    if (!kept.fields.empty()) {
        long records = count;
        if (const RecordBytes cutShort = cutShortRecord(file); !cutShort.empty()) {
            decodeTable(table, cutShort, kept.fields);
            ++records;
        }
        kept.decoded = {kept.fields.data(), records, int(table.fields.size())};
    }
    file.get(1);
    kept.firstRecord = file.record();
    kept.recordCount = count;
    return kept.decoded;
}

[[noreturn]] void notATableOfTheAppraisal(const formats::RandomTable& table) {
    throw std::logic_error(std::string("not a table of the appraisal: ") + table.fileName);
}

}  // namespace

ConsoleHost::~ConsoleHost() {
    for (RandomFile* file : files_)
        if (file) file->close();
}

std::size_t ConsoleHost::findPlace(const formats::RandomTable& table) {
    static_assert(std::size(keptTables) == std::tuple_size_v<decltype(files_)>);
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (keptTables[i] == &table) {
            lastTable_ = &table;
            lastIndex_ = i;
            return i;
        }
    }
    notATableOfTheAppraisal(table);
}

DecodedTable ConsoleHost::openTable(const formats::RandomTable& table) {
    const std::size_t i = placeOf(table);
    closePlace(i);
    files_[i] = &openTableFile(console_, table, keptFiles[i], ownFiles_[i]);
    // A file of its own, while the kept one is open elsewhere, is read record by record.
    return files_[i] == &*keptFiles[i] ? decodedKeptFile(table, *files_[i], keptDecodes[i])
                                       : DecodedTable{};
}

void ConsoleHost::closeTable(const formats::RandomTable& table) {
    closePlace(placeOf(table));
}

void ConsoleHost::closePlace(std::size_t i) {
    if (!files_[i]) return;
    files_[i]->close();
    files_[i] = nullptr;
    ownFiles_[i].reset();
}

std::span<const std::uint8_t> ConsoleHost::readRecord(const formats::RandomTable& table,
                                                      long recordNo) {
    // No retry: the contents are in memory since the open, so a get cannot fail.
    RandomFile& file = *files_[placeOf(table)];
    file.get(recordNo);
    return recordOf(file);
}

const formats::EdtLimits& ConsoleHost::loadEdt() {
    // Opened for every record: in place, as openSequential opens it.
    std::optional<SequentialFile> file;
    console_.retry([&] { file.emplace(std::string(formats::edt.fileName)); });
    if (!file->identity().empty() && file->identity() == edtIdentity_) return edtRead_;
    // The identity is dropped first: a read that ends the program half done leaves no limits
    // that pass for the file's.
    edtIdentity_.clear();
    readWhole(console_, *file, [&](SequentialFile& f) { formats::readEdt(f, edtRead_); });
    edtIdentity_ = file->identity();
    return edtRead_;
}

std::int16_t ConsoleHost::wholeOutOfRange(double value, std::string_view where) {
    return console_.retry([&] { return console::toInt16(value, where); });
}

// ---- The stages on VITA1's console ----

void readAnswerRecord(Console& console, SequentialFile& hdata, AnswerRecord& a) {
    const std::size_t start = hdata.position();
    console.retry([&] {
        hdata.seek(start);
        formats::readAnswerItems(hdata, a);
    });
}

void loadEdt(Console& console, CheckResult& checks) {
    checks.edtLimit = ConsoleHost(console).loadEdt();
}

void translateAnswers(Console& console, const AnswerRecord& answers, Person& person,
                      RunState& run) {
    ConsoleHost host(console);
    translateAnswers(host, answers, person, run);
}

bool checkRecord(Console& console, Person& person, CheckResult& checks, RunState& run) {
    ConsoleHost host(console);
    return checkRecord(host, person, checks, run);
}

bool appraisePerson(Console& console, Storage& storage) {
    ConsoleHost host(console);
    return appraisePerson(host, storage);
}

RandomFile& openTableFile(Console& console, const formats::RandomTable& table,
                          std::optional<RandomFile>& kept, std::unique_ptr<RandomFile>& own) {
    if (!kept) {
        console.retry([&] {
            kept.emplace(std::string(table.fileName), table.recordLength(),
                         console::WhenMissing::fileNotFound);
        });
        return *kept;
    }
    if (!kept->isOpen()) {
        console.retry([&] { kept->reopen(); });
        return *kept;
    }
    own = openRandom(console, table);
    return *own;
}

// The kept file of a table, for a reader without a host (the report).
std::optional<RandomFile>& keptTableFile(const formats::RandomTable& table) {
    for (std::size_t i = 0; i < keptFiles.size(); ++i)
        if (keptTables[i] == &table) return keptFiles[i];
    notATableOfTheAppraisal(table);
}

}  // namespace appraisal
