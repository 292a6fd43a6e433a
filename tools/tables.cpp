#include "tools/tables.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "console/basic_error.h"
#include "console/basic_number.h"
#include "console/files.h"
#include "tools/source_text.h"

namespace tabletools {

namespace {

const char* const groupNames[] = {"", "white men", "white women", "black men", "black women"};

// First and last record of each behaviour's suggestions in SMOKE.
constexpr int firstSuggestion[] = {0, 1, 10, 20, 34, 50, 65};
constexpr int lastSuggestion[] = {0, 9, 19, 33, 49, 64, 76};

std::string rangeText(long low, long high) {
    return std::to_string(low) + ".." + std::to_string(high);
}

bool inRange(long value, long low, long high, const char* name, std::string& error) {
    if (value >= low && value <= high) return true;
    error = std::string(name) + " " + std::to_string(value) + " is not " + rangeText(low, high);
    return false;
}

std::vector<Column> columns(std::initializer_list<const char*> names, CellType type) {
    std::vector<Column> out;
    for (const char* name : names)
        out.push_back(Column{name, type, 0});
    return out;
}

// A table whose single key runs from `low` to `high`.
void singleKey(Layout& layout, const char* key, long low, long high, const char* noun) {
    layout.keyColumns = {key};
    layout.fixedCount = int(high - low + 1);
    layout.indexOf = [=](const Keys& keys, std::string& error) -> std::optional<int> {
        if (!inRange(keys[0], low, high, key, error)) return std::nullopt;
        return int(keys[0] - low);
    };
    layout.keysOf = [=](int index) { return Keys{index + low}; };
    layout.rowName = [=](int index) {
        return std::string(noun) + " " + std::to_string(index + low);
    };
}

Layout pressureTable(const char* fileName, const char* sourceName) {
    Layout t;
    t.fileName = fileName;
    t.sourceName = sourceName;
    t.keyColumns = {"age_column", "pressure_class"};
    t.valueColumns = columns({"top_risk", "rise"}, CellType::real);
    t.sequential = true;
    t.fixedCount = 60;
    t.columnMajor = true;
    t.itemsPerLine = 6;
    t.indexOf = [](const Keys& keys, std::string& error) -> std::optional<int> {
        if (!inRange(keys[0], 1, 10, "age_column", error) ||
            !inRange(keys[1], 1, 6, "pressure_class", error)) {
            return std::nullopt;
        }
        return int((keys[0] - 1) * 6 + keys[1] - 1);
    };
    t.keysOf = [](int index) { return Keys{index / 6 + 1, index % 6 + 1}; };
    t.rowName = [](int index) {
        return "age column " + std::to_string(index / 6 + 1) + ", pressure class " +
               std::to_string(index % 6 + 1);
    };
    return t;
}

// RTOP12 and RDTH: record 66 x group + age - 75, ages 10..75 of the four race-sex groups.
void groupAgeKeys(Layout& t) {
    t.keyColumns = {"group", "age"};
    t.indexOf = [](const Keys& keys, std::string& error) -> std::optional<int> {
        if (!inRange(keys[0], 1, 4, "group", error) || !inRange(keys[1], 10, 75, "age", error)) {
            return std::nullopt;
        }
        return int(66 * keys[0] + keys[1] - 75 - 1);
    };
    t.keysOf = [](int index) { return Keys{index / 66 + 1, index % 66 + 10}; };
    t.rowName = [](int index) {
        const int group = index / 66 + 1;
        return std::string(group <= 4 ? groupNames[group] : "group " + std::to_string(group)) +
               " aged " + std::to_string(index % 66 + 10);
    };
}

std::vector<Layout> makeLayouts() {
    std::vector<Layout> all;

    all.push_back(pressureTable("SYSTAB", "systab.csv"));
    all.push_back(pressureTable("DIATAB", "diatab.csv"));

    Layout m1;
    m1.fileName = "M1";
    m1.sourceName = "m1.csv";
    singleKey(m1, "row", 1, 112, "row");
    m1.valueColumns =
        columns({"cause", "factor", "sex", "age_limit", "age_kind"}, CellType::integer);
    m1.sequential = true;
    all.push_back(m1);

    Layout ow;
    ow.fileName = "OWTAB";
    ow.sourceName = "owtab.csv";
    ow.keyColumns = {"row", "percent_over"};
    ow.fixedCount = 86;
    ow.indexOf = [](const Keys& keys, std::string& error) -> std::optional<int> {
        if (!inRange(keys[0], 1, 86, "row", error)) return std::nullopt;
        if (keys[1] != keys[0] - 11) {
            error = "row " + std::to_string(keys[0]) + " stands for " +
                    std::to_string(keys[0] - 11) + " percent over, not " + std::to_string(keys[1]);
            return std::nullopt;
        }
        return int(keys[0] - 1);
    };
    ow.keysOf = [](int index) { return Keys{index + 1, index - 10}; };
    ow.rowName = [](int index) { return "row " + std::to_string(index + 1); };
    ow.valueColumns = columns({"col1", "col2"}, CellType::real);
    ow.sequential = true;
    all.push_back(ow);

    Layout age;
    age.fileName = "AGETAB";
    age.sourceName = "agetab.csv";
    singleKey(age, "age", 5, 79, "age");
    age.valueColumns = columns({"g1", "g2", "g3", "g4"}, CellType::real);
    age.sequential = true;
    all.push_back(age);

    Layout titles;
    titles.fileName = "TITLES";
    titles.sourceName = "titles.csv";
    singleKey(titles, "cause", 1, 54, "cause");
    titles.valueColumns = {Column{"title", CellType::itemText, 255}};
    titles.sequential = true;
    all.push_back(titles);

    Layout edt;
    edt.fileName = "EDT";
    edt.sourceName = "edt.csv";
    singleKey(edt, "factor", 1, 38, "factor");
    edt.valueColumns =
        columns({"male_high", "male_low", "female_high", "female_low"}, CellType::real);
    edt.sequential = true;
    edt.columnMajor = true;
    edt.itemsPerLine = 10;
    all.push_back(edt);

    Layout names;
    names.fileName = "RRSKFCT";
    names.sourceName = "factors.csv";
    singleKey(names, "factor", 1, 38, "factor");
    names.valueColumns = {Column{"name", CellType::text, 8}};
    all.push_back(names);

    Layout rm2;
    rm2.fileName = "RM2";
    rm2.sourceName = "rm2.csv";
    singleKey(rm2, "row", 1, 112, "row");
    rm2.valueColumns = columns({"v1", "v2", "v3", "v4", "v5", "v6", "v7"}, CellType::mbf);
    all.push_back(rm2);

    Layout wt;
    wt.fileName = "RWTTAB";
    wt.sourceName = "rwttab.csv";
    wt.keyColumns = {"record", "sex", "height_in_shoes"};
    wt.indexOf = [](const Keys& keys, std::string& error) -> std::optional<int> {
        if (!inRange(keys[1], 1, 2, "sex", error)) return std::nullopt;
        const long record = keys[2] - (keys[1] == 1 ? 57 : 30);
        if (record < 1) {
            error = "no record can hold " + std::string(keys[1] == 1 ? "men" : "women") + " " +
                    std::to_string(keys[2]) + " inches in shoes";
            return std::nullopt;
        }
        if (keys[0] != record) {
            error = std::string(keys[1] == 1 ? "men" : "women") + " " + std::to_string(keys[2]) +
                    " inches in shoes are record " + std::to_string(record) + ", not " +
                    std::to_string(keys[0]);
            return std::nullopt;
        }
        return int(record - 1);
    };
    // Men's records come first (58 inches in shoes is record 1), women's from record 28.
    wt.keysOf = [](int index) {
        const long record = index + 1;
        return record <= 27 ? Keys{record, 1, record + 57} : Keys{record, 2, record + 30};
    };
    wt.rowName = [](int index) { return "record " + std::to_string(index + 1); };
    wt.valueColumns = columns({"small", "medium", "large"}, CellType::mbf);
    all.push_back(wt);

    Layout top;
    top.fileName = "RTOP12";
    top.sourceName = "rtop12.csv";
    groupAgeKeys(top);
    top.valueColumns = columns(
        {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "c10", "c11", "c12", "c13", "c14"},
        CellType::integer);
    all.push_back(top);

    Layout dth;
    dth.fileName = "RDTH";
    dth.sourceName = "rdth.csv";
    groupAgeKeys(dth);
    dth.valueColumns = columns(
        {"d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9", "d10", "d11", "d12", "d13", "d14"},
        CellType::mbf);
    all.push_back(dth);

    Layout levels;
    levels.fileName = "RPRTHED";
    levels.sourceName = "levels.csv";
    levels.keyColumns = {"factor", "value"};
    levels.indexOf = [](const Keys& keys, std::string& error) -> std::optional<int> {
        if (!inRange(keys[0], 1, 38, "factor", error) || !inRange(keys[1], 1, 7, "value", error)) {
            return std::nullopt;
        }
        return int(7 * (keys[0] - 1) + keys[1] - 1);
    };
    levels.keysOf = [](int index) { return Keys{index / 7 + 1, index % 7 + 1}; };
    levels.rowName = [](int index) {
        return "factor " + std::to_string(index / 7 + 1) + ", value " +
               std::to_string(index % 7 + 1);
    };
    levels.valueColumns = {Column{"text", CellType::text, 20}};
    all.push_back(levels);

    Layout smoking;
    smoking.fileName = "RSMOHED";
    smoking.sourceName = "smoking_texts.csv";
    smoking.keyColumns = {"record", "years", "class"};
    smoking.indexOf = [](const Keys& keys, std::string& error) -> std::optional<int> {
        if (!inRange(keys[1], 1, 10, "years", error) || !inRange(keys[2], 1, 7, "class", error)) {
            return std::nullopt;
        }
        const long record = 6 * (keys[1] - 1) + keys[2];
        if (keys[0] != record) {
            error = "years " + std::to_string(keys[1]) + ", class " + std::to_string(keys[2]) +
                    " are record " + std::to_string(record) + ", not " + std::to_string(keys[0]);
            return std::nullopt;
        }
        return int(record - 1);
    };
    // Six classes to a row of years; the last row (years 10) also holds class 7.
    smoking.keysOf = [](int index) {
        const long record = index + 1;
        const long years = std::min<long>((record - 1) / 6 + 1, 10);
        return Keys{record, years, record - 6 * (years - 1)};
    };
    smoking.rowName = [](int index) { return "record " + std::to_string(index + 1); };
    smoking.valueColumns = {Column{"text", CellType::text, 20}};
    all.push_back(smoking);

    Layout smoke;
    smoke.fileName = "SMOKE";
    smoke.sourceName = "smoke.csv";
    smoke.keyColumns = {"record", "behaviour"};
    smoke.fixedCount = 76;
    auto behaviourOf = [](long record) {
        int b = 1;
        while (b < 6 && record > lastSuggestion[b])
            ++b;
        return b;
    };
    smoke.indexOf = [=](const Keys& keys, std::string& error) -> std::optional<int> {
        if (!inRange(keys[0], 1, 76, "record", error)) return std::nullopt;
        const int b = behaviourOf(keys[0]);
        if (keys[1] != b) {
            error = "record " + std::to_string(keys[0]) + " belongs to behaviour " +
                    std::to_string(b) + " (records " +
                    rangeText(firstSuggestion[b], lastSuggestion[b]) + "), not " +
                    std::to_string(keys[1]);
            return std::nullopt;
        }
        return int(keys[0] - 1);
    };
    smoke.keysOf = [=](int index) { return Keys{index + 1, behaviourOf(index + 1)}; };
    smoke.rowName = [](int index) { return "record " + std::to_string(index + 1); };
    smoke.valueColumns = {Column{"text", CellType::text, 66}};
    all.push_back(smoke);

    return all;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::optional<Cell> parseCell(const Column& column, const std::string& field, std::string& error) {
    const std::string quoted = "\"" + field + "\"";
    Cell cell;
    switch (column.type) {
        case CellType::real: {
            const auto value = parseNumber(field);
            if (!value) {
                error = quoted + " is not a number";
                return std::nullopt;
            }
            if (!console::fitsSingle(*value)) {
                error = quoted + " is too large for a single";
                return std::nullopt;
            }
            cell.real = float(*value);
            if (*value != 0 && std::fabs(cell.real) < FLT_MIN) {
                error = quoted + " is too small for a single";
                return std::nullopt;
            }
            return cell;
        }
        case CellType::integer: {
            const auto value = parseInteger(field);
            if (!value) {
                error = quoted + " is not a whole number in -32768..32767";
                return std::nullopt;
            }
            cell.integer = std::int16_t(*value);
            return cell;
        }
        case CellType::mbf: {
            if (field.rfind("mbf:", 0) == 0) {
                const std::string hex = field.substr(4);
                if (hex.size() != 8 ||
                    hex.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
                    error = quoted + " must give four bytes in hex after mbf:";
                    return std::nullopt;
                }
                for (int i = 0; i < 4; ++i) {
                    cell.mbf[std::size_t(i)] = std::uint8_t(
                        std::strtol(hex.substr(std::size_t(2 * i), 2).c_str(), nullptr, 16));
                }
                return cell;
            }
            const auto value = parseNumber(field);
            if (!value) {
                error = quoted + " is not a number";
                return std::nullopt;
            }
            const auto bytes = console::encodeMbf(*value);
            if (!bytes) {
                error = quoted + " is too large for a 4-byte real";
                return std::nullopt;
            }
            if (*value != 0 && (*bytes)[3] == 0) {
                error = quoted + " is too small for a 4-byte real";
                return std::nullopt;
            }
            cell.mbf = *bytes;
            return cell;
        }
        case CellType::text:
        case CellType::itemText: {
            const auto text = unescapeText(field, error);
            if (!text) return std::nullopt;
            if (column.type == CellType::itemText &&
                text->find_first_of(std::string("\"\r\n\x1a", 4)) != std::string::npos) {
                error = quoted + ": a text item cannot hold a quote, a line end or byte 0x1A";
                return std::nullopt;
            }
            if (int(text->size()) > column.width) {
                error = quoted + " is " + std::to_string(text->size()) +
                        " characters; the field holds " + std::to_string(column.width);
                return std::nullopt;
            }
            cell.text = *text;
            return cell;
        }
    }
    return std::nullopt;
}

std::string formatCell(const Column& column, const Cell& cell) {
    switch (column.type) {
        case CellType::real:
            return sourceNumberText(cell.real);
        case CellType::integer:
            return std::to_string(cell.integer);
        case CellType::mbf:
            return mbfSourceText(cell.mbf.data());
        case CellType::text: {
            // Trailing blanks are the field's padding.
            std::string text = cell.text;
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            return escapeText(text);
        }
        case CellType::itemText:
            return escapeText(cell.text);
    }
    return {};
}

std::string itemText(const Column& column, const Cell& cell) {
    switch (column.type) {
        case CellType::real:
            return itemNumberText(cell.real);
        case CellType::integer:
            return std::to_string(cell.integer);
        default:
            return "\"" + cell.text + "\"";
    }
}

// Visits the items of a sequential table in the order the programs read them.
template <class Visit>
void forEachItem(const Layout& layout, int rowCount, Visit visit) {
    const int valueCount = int(layout.valueColumns.size());
    if (layout.columnMajor) {
        for (int v = 0; v < valueCount; ++v) {
            for (int r = 0; r < rowCount; ++r)
                visit(r, v);
        }
    } else {
        for (int r = 0; r < rowCount; ++r) {
            for (int v = 0; v < valueCount; ++v)
                visit(r, v);
        }
    }
}

}  // namespace

int Layout::recordLength() const {
    int length = 0;
    for (const Column& c : valueColumns) {
        length += c.type == CellType::mbf ? 4 : c.type == CellType::integer ? 2 : c.width;
    }
    return length;
}

const std::vector<Layout>& layouts() {
    static const std::vector<Layout> all = makeLayouts();
    return all;
}

const Layout* layoutForFile(std::string_view fileName) {
    const std::string name = upper(fileName);
    for (const Layout& layout : layouts()) {
        if (name == layout.fileName) return &layout;
    }
    return nullptr;
}

float Table::mbfValue(int index, int column) const {
    return console::decodeMbf(cell(index, column).mbf);
}

std::optional<Table> readSource(const Layout& layout, const std::string& path, Problems& problems) {
    const auto csv = readCsv(path, problems);
    if (!csv) return std::nullopt;
    std::vector<std::string> header(layout.keyColumns.begin(), layout.keyColumns.end());
    for (const Column& c : layout.valueColumns)
        header.push_back(c.name);
    if (csv->header != header) {
        std::string expected;
        for (const auto& name : header)
            expected += (expected.empty() ? "" : ",") + name;
        problems.add(path, csv->headerLine, "the header row must be " + expected);
        return std::nullopt;
    }

    Table table;
    table.layout = &layout;
    table.path = path;
    table.endLine = csv->lastLine;
    std::vector<int> firstLine;  // by index: the line that first gave the row
    bool ok = true;
    const std::size_t keyCount = layout.keyColumns.size();
    for (const CsvLine& line : csv->lines) {
        auto fail = [&](const std::string& what) {
            problems.add(path, line.number, what);
            ok = false;
        };
        if (line.fields.size() != header.size()) {
            fail(std::to_string(line.fields.size()) + " fields; a row has " +
                 std::to_string(header.size()));
            continue;
        }
        Keys keys;
        for (std::size_t k = 0; k < keyCount; ++k) {
            const auto value = parseInteger(line.fields[k]);
            if (!value) {
                fail(std::string(layout.keyColumns[k]) + " \"" + line.fields[k] +
                     "\" is not a whole number");
                break;
            }
            keys.push_back(*value);
        }
        if (keys.size() != keyCount) continue;
        std::string error;
        const auto index = layout.indexOf(keys, error);
        if (!index) {
            fail(error);
            continue;
        }
        if (std::size_t(*index) >= firstLine.size()) {
            firstLine.resize(std::size_t(*index) + 1, 0);
            table.rows.resize(std::size_t(*index) + 1);
        }
        if (firstLine[std::size_t(*index)] != 0) {
            fail(layout.rowName(*index) + " is given again (first on line " +
                 std::to_string(firstLine[std::size_t(*index)]) + ")");
            continue;
        }
        firstLine[std::size_t(*index)] = line.number;
        Row row;
        row.line = line.number;
        row.keys = keys;
        bool rowOk = true;
        for (std::size_t v = 0; v < layout.valueColumns.size(); ++v) {
            const Column& column = layout.valueColumns[v];
            auto cell = parseCell(column, line.fields[keyCount + v], error);
            if (!cell) {
                fail(std::string(column.name) + " " + error);
                rowOk = false;
                continue;
            }
            row.cells.push_back(std::move(*cell));
        }
        if (rowOk) table.rows[std::size_t(*index)] = std::move(row);
    }

    const std::size_t count =
        layout.fixedCount > 0 ? std::size_t(layout.fixedCount) : firstLine.size();
    if (count == 0) {
        problems.add(path, table.endLine, "no rows");
        return std::nullopt;
    }
    firstLine.resize(count, 0);
    table.rows.resize(count);
    int missing = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (firstLine[i] != 0) continue;
        if (++missing <= 5) {
            std::string what = "no row for " + layout.rowName(int(i));
            if (layout.fixedCount == 0) {
                what += ": the records run from 1 to " + std::to_string(count) + " without gaps";
            }
            problems.add(path, table.endLine, what);
        }
    }
    if (missing > 5) {
        problems.add(path, table.endLine, std::to_string(missing - 5) + " more rows are missing");
    }
    if (!ok || missing > 0) return std::nullopt;
    return table;
}

std::optional<TableSet> readSources(const std::string& directory, Problems& problems) {
    TableSet set;
    bool ok = true;
    for (const Layout& layout : layouts()) {
        auto table = readSource(layout, directory + "/" + layout.sourceName, problems);
        if (table) {
            set.emplace(layout.fileName, std::move(*table));
        } else {
            ok = false;
        }
    }
    if (!ok) return std::nullopt;
    return set;
}

std::string encodeTable(const Table& table) {
    const Layout& layout = *table.layout;
    std::string out;
    if (layout.sequential) {
        // A line holds the items of one row, or of one column cut into lines of itemsPerLine.
        const int runLength = layout.columnMajor ? table.count() : int(layout.valueColumns.size());
        const int perLine = layout.itemsPerLine > 0 ? layout.itemsPerLine : runLength;
        int inRun = 0;
        forEachItem(layout, table.count(), [&](int r, int v) {
            if (inRun % perLine != 0) out += ',';
            out += itemText(layout.valueColumns[std::size_t(v)], table.cell(r, v));
            ++inRun;
            if (inRun % perLine == 0 || inRun == runLength) out += "\r\n";
            if (inRun == runLength) inRun = 0;
        });
        out += '\x1a';
        return out;
    }
    for (int r = 0; r < table.count(); ++r) {
        for (std::size_t v = 0; v < layout.valueColumns.size(); ++v) {
            const Column& column = layout.valueColumns[v];
            const Cell& cell = table.cell(r, int(v));
            switch (column.type) {
                case CellType::mbf:
                    out.append(reinterpret_cast<const char*>(cell.mbf.data()), 4);
                    break;
                case CellType::integer: {
                    const auto bits = std::uint16_t(cell.integer);
                    out += char(bits & 0xFF);
                    out += char(bits >> 8);
                    break;
                }
                default:
                    out += cell.text;
                    out.append(std::size_t(column.width) - cell.text.size(), ' ');
                    break;
            }
        }
    }
    return out;
}

Table decodeTableFile(const Layout& layout, const std::string& path) {
    Table table;
    table.layout = &layout;
    table.path = path;
    const std::size_t valueCount = layout.valueColumns.size();
    if (layout.sequential) {
        table.rows.resize(std::size_t(layout.fixedCount));
        for (int r = 0; r < layout.fixedCount; ++r) {
            table.rows[std::size_t(r)] = Row{0, layout.keysOf(r), std::vector<Cell>(valueCount)};
        }
        int item = 0;
        try {
            console::SequentialFile file(path);
            forEachItem(layout, layout.fixedCount, [&](int r, int v) {
                ++item;
                Cell& cell = table.rows[std::size_t(r)]->cells[std::size_t(v)];
                switch (layout.valueColumns[std::size_t(v)].type) {
                    case CellType::real:
                        cell.real = file.readNumber();
                        break;
                    case CellType::integer:
                        cell.integer = file.readInteger();
                        break;
                    default:
                        cell.text = file.readText();
                        break;
                }
            });
        } catch (const console::BasicError& e) {
            if (item == 0) throw std::runtime_error(path + ": cannot be read");
            throw std::runtime_error(path + ": item " + std::to_string(item) + " of " +
                                     std::to_string(layout.fixedCount * int(valueCount)) + ": " +
                                     console::errorName(e.number()));
        }
        return table;
    }
    std::string bytes;
    try {
        bytes = console::readWholeFile(path);
    } catch (const console::BasicError&) {
        throw std::runtime_error(path + ": cannot be read");
    }
    const auto length = std::size_t(layout.recordLength());
    if (bytes.size() % length != 0) {
        throw std::runtime_error(path + ": " + std::to_string(bytes.size()) +
                                 " bytes are not a whole number of " + std::to_string(length) +
                                 "-byte records");
    }
    for (std::size_t offset = 0; offset < bytes.size(); offset += length) {
        Row row;
        row.keys = layout.keysOf(int(offset / length));
        std::size_t at = offset;
        for (const Column& column : layout.valueColumns) {
            Cell cell;
            if (column.type == CellType::mbf) {
                for (std::size_t i = 0; i < 4; ++i)
                    cell.mbf[i] = std::uint8_t(bytes[at + i]);
                at += 4;
            } else if (column.type == CellType::integer) {
                cell.integer = std::int16_t(std::uint16_t(std::uint8_t(bytes[at])) |
                                            std::uint16_t(std::uint8_t(bytes[at + 1]) << 8));
                at += 2;
            } else {
                cell.text = bytes.substr(at, std::size_t(column.width));
                at += std::size_t(column.width);
            }
            row.cells.push_back(std::move(cell));
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

std::string sourceText(const Table& table) {
    const Layout& layout = *table.layout;
    std::vector<std::string> fields(layout.keyColumns.begin(), layout.keyColumns.end());
    for (const Column& c : layout.valueColumns)
        fields.push_back(c.name);
    std::string out = csvLine(fields) + "\n";
    for (int r = 0; r < table.count(); ++r) {
        fields.clear();
        for (const long key : table.row(r).keys)
            fields.push_back(std::to_string(key));
        for (std::size_t v = 0; v < layout.valueColumns.size(); ++v) {
            fields.push_back(formatCell(layout.valueColumns[v], table.cell(r, int(v))));
        }
        out += csvLine(fields) + "\n";
    }
    return out;
}

void writeTableFiles(const TableSet& set, const std::string& directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    for (const auto& [name, table] : set) {
        const std::string path = directory + "/" + name;
        const std::string bytes = encodeTable(table);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.close();
        if (!out) throw std::runtime_error(path + ": cannot be written");
    }
}

}  // namespace tabletools
