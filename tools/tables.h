#pragma once
// The fourteen table files of the appraisal program and the suggestion file SMOKE: for each,
// the columns of its source, how a row's keys give its place in the file, and how its values
// are written (number and text items of a sequential file, or fixed-length records).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/records.h"
#include "formats/sequential.h"
#include "tools/problems.h"

namespace tabletools {

using Keys = std::vector<long>;

enum class CellType {
    real,      // a number item of a sequential file, read as a single
    integer,   // a 16-bit integer: an item made whole, or a 2-byte field, low byte first
    mbf,       // a 4-byte real field
    text,      // a fixed-width text field, padded with blanks
    itemText,  // a quoted text item of a sequential file
};

struct Column {
    std::string_view name;
    CellType type;
    int width = 0;  // bytes of a text field; the longest text of a text item
};

// One value; the member used is the one of the column's type.
using Cell = formats::Value;

struct Row {
    int line = 0;  // line of the source that gave the row
    Keys keys;
    std::vector<Cell> cells;
};

// A table file as its source shows it: rows of keys and values. The file's shape (a
// sequential table) or record layout (a random-access one) comes from formats/; the source
// adds the names of its columns, how a row's keys give its place, and how a row is named.
struct Layout {
    const char* fileName = "";    // "SYSTAB"
    const char* sourceName = "";  // "systab.csv"
    std::vector<const char*> keyColumns;
    std::vector<Column> valueColumns;
    const formats::SequentialTable* shape = nullptr;  // a sequential file
    const formats::RandomTable* records = nullptr;    // a random-access file
    // Sequential files: the leading ranges of the shape that give a row; the other ranges,
    // in the read order, give its value columns.
    int keyRanges = 0;
    // Rows the file holds; 0 for a random-access file of records 1..n without gaps.
    int fixedCount = 0;
    // The row's place (record number - 1, or row of the read order) from its keys; nullopt with
    // `error` set when the keys are out of range or disagree with each other.
    std::function<std::optional<int>(const Keys& keys, std::string& error)> indexOf;
    std::function<Keys(int index)> keysOf;
    // The row named for messages: "white men aged 10".
    std::function<std::string(int index)> rowName;

    bool sequential() const { return shape != nullptr; }
    int recordLength() const { return records->recordLength(); }
    // The row and value column of an item of a sequential file.
    int rowOf(const formats::ItemIndex& index) const;
    int columnOf(const formats::ItemIndex& index) const;
};

// The people of a race-sex group 1..4 for messages: "white men".
const char* groupName(int raceSexGroup);

// All layouts, in the order the sources are read and the files written.
const std::vector<Layout>& layouts();
// The layout of a table file name, upper or lower case; null for an unknown name.
const Layout* layoutForFile(std::string_view fileName);

struct Table {
    const Layout* layout = nullptr;
    std::string path;  // the source or table file it came from
    int endLine = 0;   // last line of the source
    std::vector<std::optional<Row>> rows;

    int count() const { return int(rows.size()); }
    const Row& row(int index) const { return *rows[std::size_t(index)]; }
    const Cell& cell(int index, int column) const { return row(index).cells[std::size_t(column)]; }
    float mbfValue(int index, int column) const { return cell(index, column).single(); }
};

using TableSet = std::map<std::string, Table, std::less<>>;

// Reads and checks the shape of one source: header, fields, keys, value syntax and widths.
std::optional<Table> readSource(const Layout& layout, const std::string& path, Problems& problems);
// Reads every source of `directory`; nullopt when any of them is refused.
std::optional<TableSet> readSources(const std::string& directory, Problems& problems);

// The bytes of the table file.
std::string encodeTable(const Table& table);
// Reads a table file as the programs read it. Throws std::runtime_error with the reason when
// the file cannot be represented (too few items, records cut short).
Table decodeTableFile(const Layout& layout, const std::string& path);
// The source text of a table: header and one line per row.
std::string sourceText(const Table& table);

// Writes the file of every table of the set into `directory`, creating it when missing.
// Throws std::runtime_error naming the file that could not be written.
void writeTableFiles(const TableSet& set, const std::string& directory);

}  // namespace tabletools
