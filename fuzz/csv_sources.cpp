// The CSV sources of mktables: the input as the source of every table. A source that is
// refused has its problems named as "file:line: what"; one that is accepted compiles to a
// table file that reads back to the same bytes, its source as tabdump writes it compiles to
// the same file again, and the checks across the set run on it in place of the default one.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support.h"
#include "tools/checks.h"
#include "tools/problems.h"
#include "tools/tables.h"

namespace {

using tabletools::Layout;
using tabletools::Problems;
using tabletools::Table;
using tabletools::TableSet;

const TableSet& defaultSet() {
    static const TableSet set = [] {
        Problems problems;
        auto read = tabletools::readSources(VIVORA_DATA_DIR, problems);
        if (read) tabletools::checkTableSet(*read, problems);
        FUZZ_CHECK(read && problems.empty(), "the sources of data/ compile");
        return std::move(*read);
    }();
    return set;
}

int lineCount(std::string_view bytes) {
    int lines = 0;
    for (const char c : bytes)
        lines += c == '\n';
    return lines + (!bytes.empty() && bytes.back() != '\n');
}

// Problems added since `from` name the file, and a line of it when they name one.
void checkMessages(const Problems& problems, std::size_t from, const std::string& path, int lines) {
    const auto& messages = problems.messages();
    for (std::size_t i = from; i < messages.size(); ++i) {
        const std::string& m = messages[i];
        FUZZ_CHECK(m.rfind(path + ":", 0) == 0, "a problem names its file: " + m);
        const std::string rest = m.substr(path.size() + 1);
        if (rest.rfind(" ", 0) == 0) continue;  // "file: what"
        const std::size_t colon = rest.find(": ");
        FUZZ_CHECK(colon != std::string::npos && colon > 0, "file:line: what: " + m);
        const int line = std::stoi(rest.substr(0, colon));
        FUZZ_CHECK(line >= 1 && line <= std::max(1, lines), "the line of a problem: " + m);
    }
}

void checkAccepted(const Layout& layout, const Table& table) {
    const std::string bytes = tabletools::encodeTable(table);
    // The table file reads back as the programs read it, to the same bytes.
    const std::string file = fuzzing::writeScratchFile(layout.fileName, bytes);
    const Table decoded = tabletools::decodeTableFile(layout, file);
    FUZZ_CHECK(tabletools::encodeTable(decoded) == bytes,
               std::string(layout.fileName) + " does not read back to its bytes");
    // The source tabdump writes compiles to the same file.
    const std::string source = tabletools::sourceText(decoded);
    const std::string path =
        fuzzing::writeScratchFile(std::string("dumped-") + layout.sourceName, source);
    Problems problems;
    const auto again = tabletools::readSource(layout, path, problems);
    FUZZ_CHECK(again, std::string(layout.fileName) + ": the dumped source is refused: " +
                          (problems.empty() ? "" : problems.messages().front()));
    FUZZ_CHECK(tabletools::encodeTable(*again) == bytes,
               std::string(layout.fileName) + ": the dumped source compiles otherwise");
}

void checkSet(const Layout& layout, const Table& table) {
    TableSet set = defaultSet();
    set.at(layout.fileName) = table;
    Problems problems;
    tabletools::checkTableSet(set, problems);
    for (const std::string& m : problems.messages())
        FUZZ_CHECK(m.find(": ") != std::string::npos, "a problem of the checks: " + m);
}

// The layouts worth reading the input as: those whose header it holds near its start, and one
// more taken from its size, so that refused headers are read too. (Reading it as all fifteen
// would read the same lines fifteen times for little more.)
std::vector<const Layout*> layoutsFor(std::string_view bytes) {
    std::vector<const Layout*> chosen;
    const auto& all = tabletools::layouts();
    const std::string_view start = bytes.substr(0, 512);
    for (const Layout& layout : all) {
        std::string header;
        for (const char* key : layout.keyColumns)
            header += std::string(header.empty() ? "" : ",") + key;
        for (const auto& column : layout.valueColumns)
            header += "," + std::string(column.name);
        if (start.find(header) != std::string_view::npos) chosen.push_back(&layout);
    }
    const Layout* extra = &all[bytes.size() % all.size()];
    if (std::find(chosen.begin(), chosen.end(), extra) == chosen.end()) chosen.push_back(extra);
    return chosen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    defaultSet();
    const std::string path = fuzzing::writeScratchFile("source.csv", bytes);
    for (const Layout* layout : layoutsFor(bytes)) {
        Problems problems;
        const auto table = tabletools::readSource(*layout, path, problems);
        checkMessages(problems, 0, path, lineCount(bytes));
        FUZZ_CHECK(table.has_value() == problems.empty(),
                   "a source is refused exactly when a problem is named");
        if (!table) continue;
        checkAccepted(*layout, *table);
        checkSet(*layout, *table);
    }
    return 0;
}
