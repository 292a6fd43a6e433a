// tabdump FILE: prints a table file as its CSV source.
// tabdump TABLE_DIR SOURCE_DIR: writes the sources of the table files found in TABLE_DIR.
// Random-access files compile back byte for byte; a sequential file whose line layout is not
// the one mktables writes compiles back to the same values in mktables' layout, and is noted.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/command_line.h"
#include "console/files.h"
#include "tools/tables.h"

namespace {

using tabletools::Layout;
using tabletools::Table;

// Decodes the file, then encodes the result again and compares it with the file's own bytes, which
// shows any difference in layout. Both notes go to stderr and neither stops the dump; an exception
// from reading does.
Table dump(const Layout& layout, const std::string& path) {
    Table table = tabletools::decodeTableFile(layout, path);
    // A fixedCount of 0 means the table may have any number of records, so there is nothing to
    // compare. Sequential tables are left out because decoding gives them exactly fixedCount rows.
    if (!layout.sequential() && layout.fixedCount > 0 && table.count() != layout.fixedCount) {
        std::cerr << "tabdump: " << path << ": " << table.count() << " records; the appraisal "
                  << "tables hold " << layout.fixedCount << "\n";
    }
    if (tabletools::encodeTable(table) != console::readWholeFile(path)) {
        std::cerr << "tabdump: " << path << ": laid out unlike mktables' files; compiling the "
                  << "source gives the same values, not the same bytes\n";
    }
    return table;
}

int dumpDirectory(const std::string& tableDir, const std::string& sourceDir) {
    namespace fs = std::filesystem;
    std::error_code error;
    // A failure here is not reported at once: the output files then cannot be opened, and the
    // check after close reports that.
    fs::create_directories(sourceDir, error);
    int dumped = 0, failed = 0;
    for (const Layout& layout : tabletools::layouts()) {
        std::string found;
        // With the error code passed, a directory that cannot be opened gives an empty loop
        // instead of an exception, and the table counts as not found.
        for (const auto& entry : fs::directory_iterator(tableDir, error)) {
            const std::string name = entry.path().filename().string();
            // Comparing addresses works because layoutForFile returns a pointer into the same
            // static vector that the outer loop walks by reference; a copied Layout would not
            // match.
            if (entry.is_regular_file() && tabletools::layoutForFile(name) == &layout) {
                found = entry.path().string();
                break;
            }
        }
        if (found.empty()) {
            std::cerr << "tabdump: " << tableDir << " has no " << layout.fileName << "\n";
            continue;
        }
        // The try is inside the loop, so a table that fails is counted and the rest are still
        // written. The text is complete before the output is opened, so a table that cannot be
        // decoded leaves an existing source file untouched.
        try {
            const std::string text = tabletools::sourceText(dump(layout, found));
            const std::string out = sourceDir + "/" + layout.sourceName;
            std::ofstream file(out, std::ios::binary | std::ios::trunc);
            file << text;
            // Closing flushes the stream, so testing it afterwards also catches a write that fails
            // late, such as on a full disk.
            file.close();
            if (!file) throw std::runtime_error(out + ": cannot be written");
            ++dumped;
        } catch (const std::exception& e) {
            std::cerr << "tabdump: " << e.what() << "\n";
            ++failed;
        }
    }
    // A missing table alone is no failure; finding none at all is.
    if (dumped == 0 && failed == 0) {
        std::cerr << "tabdump: no table files in " << tableDir << "\n";
        return 1;
    }
    return failed == 0 ? 0 : 1;
}

using console::exitUsage;

constexpr std::string_view helpText =
    "Usage: tabdump FILE\n"
    "       tabdump TABLE_DIR SOURCE_DIR\n"
    "Prints the table file FILE (its name says which table it is: RM2, SYSTAB, ...) "
    "as the CSV\nsource mktables compiles, or writes the sources of every table "
    "file found in TABLE_DIR\ninto SOURCE_DIR (made when missing). A random-access "
    "file and SMOKE compile back byte for\nbyte; a sequential file laid out unlike "
    "mktables' files compiles back to the same values,\nand is noted on stderr.\n\n"
    "  -h, --help      show this help and exit\n"
    "  -V, --version   show the version and exit\n\n"
    "Exit status: 0 when every table is dumped, 1 when one cannot be read or "
    "written, 2 for a\nwrong command line or a name that is no table's.\n";

int usageError(const std::string& message) {
    return console::usageError("tabdump", message);
}

}  // namespace

int main(int argc, char** argv) {
    const console::PlainArguments command =
        console::readPlainArguments("tabdump", argc, argv, helpText, true);
    if (command.exitStatus) return *command.exitStatus;
    const std::vector<std::string>& args = command.arguments;
    if (args.size() == 2) return dumpDirectory(args[0], args[1]);
    if (args.size() != 1) return usageError("it takes a FILE, or a TABLE_DIR and a SOURCE_DIR");
    const std::string path = args[0];
    const Layout* layout =
        tabletools::layoutForFile(std::filesystem::path(path).filename().string());
    if (layout == nullptr) {
        std::cerr << "tabdump: " << path << ": not the name of a table file (";
        for (const Layout& l : tabletools::layouts()) {
            std::cerr << l.fileName << (&l == &tabletools::layouts().back() ? ")\n" : ", ");
        }
        return exitUsage;
    }
    try {
        // The whole text is built before anything is printed, so a failed decode leaves stdout
        // empty.
        std::cout << tabletools::sourceText(dump(*layout, path));
    } catch (const std::exception& e) {
        std::cerr << "tabdump: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
