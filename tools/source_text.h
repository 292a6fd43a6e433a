#pragma once
// The readable sources of the table files: CSV with a header row, blank lines and comment
// lines (first non-blank character "#") allowed. A field may be quoted to keep commas and
// blanks ("" stands for a quote). In text fields "\\" is a backslash and "\xNN" the byte NN,
// so that any byte of an old table file can be written in printable ASCII.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/problems.h"

namespace tabletools {

struct CsvLine {
    int number = 0;  // line number in the file, from 1
    std::vector<std::string> fields;
};

struct CsvFile {
    std::string path;
    int headerLine = 0;
    std::vector<std::string> header;
    std::vector<CsvLine> lines;  // the data lines
    int lastLine = 0;            // number of lines in the file
};

// Reads a source file; on failure the problems are added and nothing is returned.
std::optional<CsvFile> readCsv(const std::string& path, Problems& problems);
// Splits one line into fields; unquoted fields lose their surrounding blanks.
std::optional<std::vector<std::string>> splitCsvLine(std::string_view line, std::string& error);
// One field as written in a source: quoted when it holds a comma, a quote or outer blanks.
std::string csvField(std::string_view text);
std::string csvLine(const std::vector<std::string>& fields);

// The bytes a text field stands for.
std::optional<std::string> unescapeText(std::string_view field, std::string& error);
// A text's bytes written with escapes for backslashes and bytes outside printable ASCII.
std::string escapeText(std::string_view bytes);

// A decimal number as the programs read one (console::parseDecimal), within the range of a
// double.
std::optional<double> parseNumber(std::string_view text);
// A whole number in -32768..32767 written without point or exponent.
std::optional<long> parseInteger(std::string_view text);

// A single as written in a source: the digits of its number item in a table file
// (formats::itemNumberText), with a zero before a leading point.
std::string sourceNumberText(float value);
// A real field as written in a source: the shortest decimal that encodes to the same four
// bytes, or "mbf:" and the bytes in hex when no number does (exponent 0 with other bits set).
std::string mbfSourceText(const unsigned char* bytes);

}  // namespace tabletools
