// Table files as tabdump reads them, also ones from an old diskette: the input as the file of
// every table. A random-access file whose records all have their place in the table dumps to a
// source that compiles back byte for byte; any file that reads dumps to a source that compiles
// to a file reading back to the same values.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz/support.h"
#include "tools/problems.h"
#include "tools/tables.h"

namespace {

using tabletools::Layout;
using tabletools::Problems;
using tabletools::Table;

// Every record of the table has a row the source can name.
bool recordsHavePlaces(const Layout& layout, const Table& table) {
    if (layout.fixedCount > 0 && table.count() != layout.fixedCount) return false;
    if (table.count() == 0) return false;
    for (int i = 0; i < table.count(); ++i) {
        std::string error;
        const auto index = layout.indexOf(layout.keysOf(i), error);
        if (!index || *index != i) return false;
    }
    return true;
}

// A text item of TITLES that VITA1 reads but a source cannot give: mktables writes every text
// item quoted, so one holding a quote or a line end (possible in an unquoted or a quoted item
// of an old file) has no source. tabdump dumps it without a word; left to the table tools.
bool holdsUnwritableText(const Table& table) {
    for (int r = 0; r < table.count(); ++r) {
        for (const auto& cell : table.row(r).cells) {
            if (cell.text.find_first_of("\"\r\n") != std::string::npos) return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const Layout& layout : tabletools::layouts()) {
        const std::string file = fuzzing::writeScratchFile(layout.fileName, bytes);
        Table table;
        try {
            table = tabletools::decodeTableFile(layout, file);
        } catch (const std::runtime_error&) {
            continue;  // too few items, or records cut short: tabdump says so
        }
        if (!recordsHavePlaces(layout, table) || holdsUnwritableText(table)) continue;
        const std::string source = tabletools::sourceText(table);
        const std::string path = fuzzing::writeScratchFile(layout.sourceName, source);
        Problems problems;
        const auto compiled = tabletools::readSource(layout, path, problems);
        FUZZ_CHECK(compiled, std::string(layout.fileName) + ": the dumped source is refused: " +
                                 (problems.empty() ? "" : problems.messages().front()));
        const std::string bytesAgain = tabletools::encodeTable(*compiled);
        if (!layout.sequential()) {
            FUZZ_CHECK(bytesAgain == bytes,
                       std::string(layout.fileName) + " does not compile back byte for byte");
            continue;
        }
        // A sequential file compiles to mktables' layout, which reads as the same values.
        const std::string rewritten = fuzzing::writeScratchFile(layout.fileName, bytesAgain);
        const Table reread = tabletools::decodeTableFile(layout, rewritten);
        FUZZ_CHECK(tabletools::sourceText(reread) == source,
                   std::string(layout.fileName) + " compiles to other values");
    }
    return 0;
}
