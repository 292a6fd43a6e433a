// tabdump FILE: prints a table file as its CSV source.
// tabdump TABLE_DIR SOURCE_DIR: writes the sources of the table files found in TABLE_DIR.
// Random-access files compile back byte for byte; a sequential file whose line layout is not
// the one mktables writes compiles back to the same values in mktables' layout, and is noted.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "console/files.h"
#include "tools/tables.h"

namespace {

using tabletools::Layout;
using tabletools::Table;

Table dump(const Layout& layout, const std::string& path) {
    Table table = tabletools::decodeTableFile(layout, path);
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
    fs::create_directories(sourceDir, error);
    int dumped = 0, failed = 0;
    for (const Layout& layout : tabletools::layouts()) {
        std::string found;
        for (const auto& entry : fs::directory_iterator(tableDir, error)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && tabletools::layoutForFile(name) == &layout) {
                found = entry.path().string();
                break;
            }
        }
        if (found.empty()) {
            std::cerr << "tabdump: " << tableDir << " has no " << layout.fileName << "\n";
            continue;
        }
        try {
            const std::string text = tabletools::sourceText(dump(layout, found));
            const std::string out = sourceDir + "/" + layout.sourceName;
            std::ofstream file(out, std::ios::binary | std::ios::trunc);
            file << text;
            file.close();
            if (!file) throw std::runtime_error(out + ": cannot be written");
            ++dumped;
        } catch (const std::exception& e) {
            std::cerr << "tabdump: " << e.what() << "\n";
            ++failed;
        }
    }
    if (dumped == 0 && failed == 0) {
        std::cerr << "tabdump: no table files in " << tableDir << "\n";
        return 1;
    }
    return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3) return dumpDirectory(argv[1], argv[2]);
    if (argc != 2) {
        std::cerr << "usage: tabdump FILE\n       tabdump TABLE_DIR SOURCE_DIR\n";
        return 2;
    }
    const std::string path = argv[1];
    const Layout* layout =
        tabletools::layoutForFile(std::filesystem::path(path).filename().string());
    if (layout == nullptr) {
        std::cerr << "tabdump: " << path << ": not the name of a table file (";
        for (const Layout& l : tabletools::layouts()) {
            std::cerr << l.fileName << (&l == &tabletools::layouts().back() ? ")\n" : ", ");
        }
        return 2;
    }
    try {
        std::cout << tabletools::sourceText(dump(*layout, path));
    } catch (const std::exception& e) {
        std::cerr << "tabdump: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
