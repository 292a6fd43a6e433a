// The sequential table files: each of the readers of SYSTAB, DIATAB, M1, OWTAB, AGETAB, TITLES
// and EDT on the input, also from behind a piece boundary of the reader; and the start-up load
// in a directory holding the input as every table, whose failed reads are made again as the
// error handler's retry makes them.
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "appraisal/state.h"
#include "appraisal/tables.h"
#include "console/basic_error.h"
#include "console/console.h"
#include "console/files.h"
#include "fuzz/support.h"
#include "tests/support/test_console.h"

namespace {

using appraisal::CheckResult;
using appraisal::Tables;
using console::BasicError;
using console::SequentialFile;

struct Reader {
    const char* fileName;
    std::function<void(SequentialFile&, Tables&, CheckResult&)> read;
};

const std::vector<Reader>& readers() {
    static const std::vector<Reader> all = {
        {"SYSTAB", [](SequentialFile& f, Tables& t, CheckResult&) { appraisal::readSysTab(f, t); }},
        {"DIATAB", [](SequentialFile& f, Tables& t, CheckResult&) { appraisal::readDiaTab(f, t); }},
        {"M1", [](SequentialFile& f, Tables& t, CheckResult&) { appraisal::readM1(f, t); }},
        {"OWTAB", [](SequentialFile& f, Tables& t, CheckResult&) { appraisal::readOwTab(f, t); }},
        {"AGETAB", [](SequentialFile& f, Tables& t, CheckResult&) { appraisal::readAgeTab(f, t); }},
        {"TITLES", [](SequentialFile& f, Tables& t, CheckResult&) { appraisal::readTitles(f, t); }},
        {"EDT", [](SequentialFile& f, Tables&, CheckResult& c) { appraisal::readEdt(f, c); }},
    };
    return all;
}

bool finite(float value) {
    return std::isfinite(value);
}

template <class Array>
void checkFinite(const Array& values, const char* table) {
    for (const auto& v : values) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, float>) {
            FUZZ_CHECK(finite(v), std::string(table) + " holds a number that is not finite");
        } else {
            checkFinite(v, table);
        }
    }
}

std::string bitsOf(const void* data, std::size_t size) {
    return std::string(static_cast<const char*>(data), size);
}

// Everything a reader left, as bytes, or its error and where it stopped.
std::string readTable(const Reader& reader, const std::string& path, std::size_t base) {
    SequentialFile file(path);
    fuzzing::startAt(file, base);
    Tables tables;
    CheckResult checks;
    try {
        reader.read(file, tables, checks);
    } catch (const BasicError& e) {
        const int n = e.number();
        FUZZ_CHECK(n == console::error::inputPastEnd || n == console::error::typeMismatch ||
                       n == console::error::overflow,
                   std::string(reader.fileName) + ": unexpected error " + std::to_string(n));
        return "error " + std::to_string(n) + " @" + std::to_string(file.position() - base);
    }
    checkFinite(tables.sysTab, "SYSTAB");
    checkFinite(tables.diaTab, "DIATAB");
    checkFinite(tables.owTab, "OWTAB");
    checkFinite(tables.ageTab, "AGETAB");
    checkFinite(checks.edtLimit, "EDT");
    std::string out =
        bitsOf(&tables.sysTab, sizeof tables.sysTab) +
        bitsOf(&tables.diaTab, sizeof tables.diaTab) + bitsOf(&tables.m1, sizeof tables.m1) +
        bitsOf(&tables.owTab, sizeof tables.owTab) + bitsOf(&tables.ageTab, sizeof tables.ageTab) +
        bitsOf(&checks.edtLimit, sizeof checks.edtLimit);
    for (const std::string& title : tables.causeTitle) {
        FUZZ_CHECK(title.size() <= 255, "a title is at most 255 characters");
        out += title + '\0';
    }
    return out + "@" + std::to_string(file.position() - base);
}

// The start-up load and the EDT load on the input as every table. The handler lets each
// failing read be made once more and ends the load at the second failure, which must be the
// same error as the first.
void loadAll(std::string_view bytes) {
    for (const Reader& reader : readers())
        fuzzing::writeScratchFile(reader.fileName, bytes);
    fuzzing::InScratchDirectory inScratch;
    auto console = fixtures::testConsole("VITA1.EXE");
    int firstError = 0;
    std::string firstWhere;
    console->setErrorHandler([&](const BasicError& e, int attempt) {
        if (attempt == 1) {
            firstError = e.number();
            firstWhere = e.where();
            return;
        }
        FUZZ_CHECK(e.number() == firstError && e.where() == firstWhere,
                   "a read made again fails otherwise: " + std::string(e.what()));
        throw console::ProgramEnd{1};
    });
    Tables tables;
    CheckResult checks;
    try {
        appraisal::loadSequentialTables(*console, tables);
        appraisal::loadEdt(*console, checks);
    } catch (const console::ProgramEnd&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t boundary = size == 0 ? 0 : (data[0] * 251u + size * 7u) % (size + 1);
    const std::string plain = fuzzing::writeScratchFile("TABLE", bytes);
    const std::string padded =
        fuzzing::writeScratchFile("TABLE.LONG", fuzzing::behindPieceBoundary(bytes, boundary));
    const std::size_t base = fuzzing::sequentialPieceBytes - boundary;
    for (const Reader& reader : readers()) {
        const std::string outcome = readTable(reader, plain, 0);
        FUZZ_CHECK(readTable(reader, padded, base) == outcome,
                   std::string(reader.fileName) + " reads otherwise across a piece boundary");
    }
    loadAll(bytes);
    return 0;
}
