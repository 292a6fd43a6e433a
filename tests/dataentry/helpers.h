#pragma once
// Shared pieces of the data-entry tests: a current directory of its own, and keys typed ahead.
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "formats/table_files.h"
#include "tests/support/fixture_tables.h"
#include "tests/support/typed_keys.h"

namespace dataentry_test {

// A fresh empty directory that is the current directory while it lives.
class TempDirectory {
  public:
    TempDirectory()
        : path_(fixtures::makeTempDirectory("vitain1")),
          previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path_);
    }
    ~TempDirectory() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::filesystem::path previous_;
};

inline const std::string enter(1, console::key::enter);
inline const std::string escape(1, console::key::escape);
inline const std::string backspace(1, console::key::backspace);
inline const std::string up = console::key::extended(console::key::up);
inline const std::string down = console::key::extended(console::key::down);
inline const std::string left = console::key::extended(console::key::left);
inline const std::string right = console::key::extended(console::key::right);
inline const std::string pageUp = console::key::extended(console::key::pageUp);
inline const std::string pageDown = console::key::extended(console::key::pageDown);
inline const std::string del = console::key::extended(console::key::del);
inline const std::string f10 = console::key::extended(char(console::key::f1 + 9));

using fixtures::typeAhead;

// The EDT delivered with the suite, compiled from its source as the table compiler does.
formats::EdtLimits deliveredEdt();
// Writes an EDT holding `limits` into a directory, in the file's exact layout.
void writeEdt(const formats::EdtLimits& limits, const std::string& directory = ".");
// Sets the accepted range of a factor for both sexes.
void setLimits(formats::EdtLimits& limits, int factorNo, float low, float high);

}  // namespace dataentry_test
