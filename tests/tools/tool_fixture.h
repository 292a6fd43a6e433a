#pragma once
// The default table sources of data/, read and compiled once per test, and copies of them
// that a test may spoil.
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "tests/support/fixture_tables.h"
#include "tools/checks.h"
#include "tools/tables.h"

namespace toolfixture {

inline const std::string defaultSources = VIVORA_DATA_DIR;

// A fresh copy of data/ in a temporary directory.
inline std::string copyOfDefaultSources() {
    const std::string dir = fixtures::makeTempDirectory("sources");
    for (const auto& entry : std::filesystem::directory_iterator(defaultSources)) {
        std::filesystem::copy_file(entry.path(),
                                   std::filesystem::path(dir) / entry.path().filename());
    }
    return dir;
}

// Reads and checks the sources of a directory; throws with every problem when refused.
inline tabletools::TableSet checkedSources(const std::string& dir) {
    tabletools::Problems problems;
    auto set = tabletools::readSources(dir, problems);
    if (set) tabletools::checkTableSet(*set, problems);
    if (!problems.empty()) {
        std::string all;
        for (const auto& m : problems.messages())
            all += m + "\n";
        throw std::runtime_error(all);
    }
    return std::move(*set);
}

// File name -> bytes of every table compiled from a directory's sources.
inline std::map<std::string, std::string> compiled(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& [name, table] : checkedSources(dir)) {
        files[name] = tabletools::encodeTable(table);
    }
    return files;
}

}  // namespace toolfixture
