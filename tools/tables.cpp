/*
 * Converts the appraisal tables between three forms: CSV sources, rows of typed cells in memory,
 * and the bytes of the table files. A Layout describes each table: its columns, its number of
 * rows, and functions that turn a row's keys into an index from 0 and back. readSource goes from
 * CSV to a Table and encodeTable from there to bytes; decodeTableFile and sourceText go the
 * opposite way. The layouts are built once, on the first call of layouts(), and tables keep
 * pointers to them. For each layout indexOf, keysOf and, in sequential files, rowOf must agree on
 * the row order, or values end up under the wrong keys.
 */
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
#include "formats/smoke.h"
#include "formats/table_files.h"
#include "tools/source_text.h"

namespace tabletools {

namespace {

std::string rangeText(long low, long high) {
    return std::to_string(low) + ".." + std::to_string(high);
}

// The error text is set only when the value is out of range; otherwise it keeps what it held. The
// bounds themselves are allowed.
bool inRange(long value, long low, long high, const char* name, std::string& error) {
    if (value >= low && value <= high) return true;
    error = std::string(name) + " " + std::to_string(value) + " is not " + rangeText(low, high);
    return false;
}

// The message uses the name passed in, which is the CSV column's name, and not the one stored in
// the range.
bool inRange(long value, const formats::IndexRange& range, const char* name, std::string& error) {
    return inRange(value, range.first, range.last, name, error);
}

// The columns of a sequential file, of the type its items have.
std::vector<Column> itemColumns(const formats::SequentialTable& shape,
                                std::initializer_list<const char*> names) {
    // parseCell checks this width for text items. Numeric columns get width 0, which is not looked
    // at.
    constexpr int longestTextItem = 255;
    std::vector<Column> out;
    for (const char* name : names) {
        switch (shape.kind) {
            case formats::ItemKind::real:
                out.push_back(Column{name, CellType::real, 0});
                break;
            case formats::ItemKind::int16:
                out.push_back(Column{name, CellType::integer, 0});
                break;
            case formats::ItemKind::text:
                out.push_back(Column{name, CellType::itemText, longestTextItem});
                break;
        }
    }
    return out;
}

// Splits the dimensions of the shape in two: the first keyRanges ranges number the rows, and the
// remaining ones are spread over the value columns. valueNames must therefore follow the order in
// which columnOf counts. The layout keeps the address of the shape, so the shape must outlive it.
Layout sequentialLayout(const formats::SequentialTable& shape, const char* sourceName,
                        int keyRanges, std::initializer_list<const char*> valueNames) {
    Layout t;
    t.fileName = shape.fileName;
    t.sourceName = sourceName;
    t.shape = &shape;
    t.keyRanges = keyRanges;
    t.valueColumns = itemColumns(shape, valueNames);
    // The number of rows is the product of the key ranges: ranges of 3 and 5 entries give 15 rows.
    t.fixedCount = 1;
    for (int i = 0; i < keyRanges; ++i)
        t.fixedCount *= shape.ranges[std::size_t(i)].count();
    // Rows times columns must cover the items exactly: 15 rows of 2 columns need 30 items. A wrong
    // list of names thus throws while the layouts are built, before a table is read or written.
    if (t.fixedCount * int(t.valueColumns.size()) != shape.itemCount()) {
        throw std::logic_error(std::string(shape.fileName) + ": the columns do not fit the shape");
    }
    return t;
}

// A random-access file: its columns are the fields of its records.
Layout randomLayout(const formats::RandomTable& records, const char* sourceName) {
    // As with a sequential shape, the address of the description is kept, and encoding and
    // decoding use its fields later. The columns are added in field order because cells are
    // matched to fields by position.
    Layout t;
    t.fileName = records.fileName;
    t.sourceName = sourceName;
    t.records = &records;
    // A count of 0 leaves the number of records open; readSource then takes it from the highest
    // record given.
    t.fixedCount = records.recordCount;
    for (const formats::Field& field : records.fields) {
        switch (field.kind) {
            case formats::FieldKind::text:
                t.valueColumns.push_back(Column{field.name, CellType::text, field.width});
                break;
            case formats::FieldKind::int16:
                t.valueColumns.push_back(Column{field.name, CellType::integer, 0});
                break;
            case formats::FieldKind::mbfSingle:
                t.valueColumns.push_back(Column{field.name, CellType::mbf, 0});
                break;
        }
    }
    return t;
}

// A table whose single key runs over `range`.
void singleKey(Layout& layout, const char* key, formats::IndexRange range, const char* noun) {
    // The functions capture by value because they are called long after this one has returned. The
    // two names are captured as pointers, so they must be string literals or live as long as the
    // layout.
    layout.keyColumns = {key};
    layout.indexOf = [=](const Keys& keys, std::string& error) -> std::optional<int> {
        if (!inRange(keys[0], range, key, error)) return std::nullopt;
        // Indexes start at 0 whatever the range starts at: in a range from 20, key 23 has index 3,
        // and keysOf turns 3 back into 23.
        return int(keys[0] - range.first);
    };
    layout.keysOf = [=](int index) { return Keys{index + range.first}; };
    layout.rowName = [=](int index) {
        return std::string(noun) + " " + std::to_string(index + range.first);
    };
}

// Records 1..count of a random-access table keyed by one number.
formats::IndexRange recordRange(const formats::RandomTable& records) {
    return formats::IndexRange{"record", 1, records.recordCount};
}

// Builds a layout with two keys, of which the pressure class varies fastest.
Layout pressureTable(const formats::SequentialTable& shape, const char* sourceName) {
    Layout t = sequentialLayout(shape, sourceName, 2, {"top_risk", "rise"});
    const formats::IndexRange columns = shape.ranges[0], classes = shape.ranges[1];
    t.keyColumns = {"age_column", "pressure_class"};
    t.indexOf = [=](const Keys& keys, std::string& error) -> std::optional<int> {
        if (!inRange(keys[0], columns, "age_column", error) ||
            !inRange(keys[1], classes, "pressure_class", error)) {
            return std::nullopt;
        }
        // With both ranges starting at 1 and 5 classes, age column 2 and class 3 give (2 - 1) * 5
        // + 3 - 1 = 7. rowOf gets the same number from the same ranges, which keeps source rows
        // and file items together.
        return int((keys[0] - columns.first) * classes.count() + keys[1] - classes.first);
    };
    // Undoes indexOf by division and remainder: with 5 classes, index 7 gives 7 / 5 + 1 = 2 and 7
    // % 5 + 1 = 3.
    t.keysOf = [=](int index) {
        return Keys{index / classes.count() + columns.first,
                    index % classes.count() + classes.first};
    };
    t.rowName = [=](int index) {
        return "age column " + std::to_string(index / classes.count() + columns.first) +
               ", pressure class " + std::to_string(index % classes.count() + classes.first);
    };
    return t;
}

// RTOP12 and RDTH: one record per race-sex group and age.
void groupAgeKeys(Layout& t) {
    // Ages run within a group, so the group comes from the division by recordsPerGroup and the age
    // from the remainder.
    t.keyColumns = {"group", "age"};
    t.indexOf = [](const Keys& keys, std::string& error) -> std::optional<int> {
        if (!inRange(keys[0], 1, formats::raceSexGroupCount, "group", error) ||
            !inRange(keys[1], formats::firstGroupAge, formats::lastGroupAge, "age", error)) {
            return std::nullopt;
        }
        // groupAgeKey gives a record number counted from 1, while rows are indexed from 0.
        return int(formats::groupAgeKey(keys[0], keys[1]) - 1);
    };
    t.keysOf = [](int index) {
        return Keys{index / formats::recordsPerGroup + 1,
                    index % formats::recordsPerGroup + formats::firstGroupAge};
    };
    t.rowName = [](int index) {
        const int group = index / formats::recordsPerGroup + 1;
        // groupName reads its array without a check, so an index beyond the last group is named by
        // its number instead.
        return std::string(group <= formats::raceSexGroupCount ? groupName(group)
                                                               : "group " + std::to_string(group)) +
               " aged " + std::to_string(index % formats::recordsPerGroup + formats::firstGroupAge);
    };
}

// The order in which the layouts are added is the order in which sources are read, directories are
// dumped and file names are listed.
std::vector<Layout> makeLayouts() {
    std::vector<Layout> all;

    all.push_back(pressureTable(formats::sysTab, "systab.csv"));
    all.push_back(pressureTable(formats::diaTab, "diatab.csv"));

    Layout m1 = sequentialLayout(formats::m1, "m1.csv", 1,
                                 {"cause", "factor", "sex", "age_limit", "age_kind"});
    singleKey(m1, "row", formats::m1.ranges[0], "row");
    all.push_back(m1);

    // The percentage follows from the row, so it is a second key that only makes the source
    // readable. Just the row counts as a key range of the shape, which is why singleKey does not
    // fit here.
    Layout ow = sequentialLayout(formats::owTab, "owtab.csv", 1, {"col1", "col2"});
    const formats::IndexRange owRows = formats::owTab.ranges[0];
    ow.keyColumns = {"row", "percent_over"};
    ow.indexOf = [=](const Keys& keys, std::string& error) -> std::optional<int> {
        if (!inRange(keys[0], owRows, "row", error)) return std::nullopt;
        // The row equal to owTabRowAtDesirableWeight stands for 0 percent, the next one for 1 and
        // the one before it for -1. A source line that disagrees is refused, since either number
        // could be the mistaken one.
        const long percent = keys[0] - formats::owTabRowAtDesirableWeight;
        if (keys[1] != percent) {
            error = "row " + std::to_string(keys[0]) + " stands for " + std::to_string(percent) +
                    " percent over, not " + std::to_string(keys[1]);
            return std::nullopt;
        }
        return int(keys[0] - owRows.first);
    };
    ow.keysOf = [=](int index) {
        const long row = index + owRows.first;
        return Keys{row, row - formats::owTabRowAtDesirableWeight};
    };
    ow.rowName = [=](int index) { return "row " + std::to_string(index + owRows.first); };
    all.push_back(ow);

    Layout age = sequentialLayout(formats::ageTab, "agetab.csv", 1, {"g1", "g2", "g3", "g4"});
    singleKey(age, "age", formats::ageTab.ranges[0], "age");
    all.push_back(age);

    Layout titles = sequentialLayout(formats::titles, "titles.csv", 1, {"title"});
    singleKey(titles, "cause", formats::titles.ranges[0], "cause");
    all.push_back(titles);

    Layout edt = sequentialLayout(formats::edt, "edt.csv", 1,
                                  {"male_high", "male_low", "female_high", "female_low"});
    singleKey(edt, "factor", formats::edt.ranges[0], "factor");
    all.push_back(edt);

    Layout names = randomLayout(formats::rrskfct, "factors.csv");
    singleKey(names, "factor", recordRange(formats::rrskfct), "factor");
    all.push_back(names);

    Layout rm2 = randomLayout(formats::rm2, "rm2.csv");
    singleKey(rm2, "row", recordRange(formats::rm2), "row");
    all.push_back(rm2);

    Layout wt = randomLayout(formats::rwttab, "rwttab.csv");
    // Sex and height determine the record; the record number is written as well and must match
    // them.
    wt.keyColumns = {"record", "sex", "height_in_shoes"};
    wt.indexOf = [](const Keys& keys, std::string& error) -> std::optional<int> {
        // The sex is checked first because rwtKey and the wording of the messages depend on it.
        if (!inRange(keys[1], 1, formats::sexCount, "sex", error)) return std::nullopt;
        const int sex = int(keys[1]);
        const long record = formats::rwtKey(keys[2], sex);
        const std::string people = sex == 1 ? "men" : "women";
        // Heights too small for the table give a number below 1, which would become a negative
        // index.
        if (record < 1) {
            error =
                "no record can hold " + people + " " + std::to_string(keys[2]) + " inches in shoes";
            return std::nullopt;
        }
        // Besides catching typing errors, this bounds the index: keys read from a source are at
        // most 32767, so a record equal to one cannot be larger.
        if (keys[0] != record) {
            error = people + " " + std::to_string(keys[2]) + " inches in shoes are record " +
                    std::to_string(record) + ", not " + std::to_string(keys[0]);
            return std::nullopt;
        }
        return int(record - 1);
    };
    // Men's records come first, women's after them.
    wt.keysOf = [](int index) {
        const long record = index + 1;
        const int sex = record <= formats::rwtRecordsPerSex ? 1 : 2;
        // The height is the record less the record that height 0 would have, which relies on
        // rwtKey adding a fixed offset for each sex. If that offset were -50 for men, record 10
        // would be height 60.
        return Keys{record, sex, record - formats::rwtKey(0L, sex)};
    };
    wt.rowName = [](int index) { return "record " + std::to_string(index + 1); };
    all.push_back(wt);

    Layout top = randomLayout(formats::rtop12, "rtop12.csv");
    groupAgeKeys(top);
    all.push_back(top);

    Layout dth = randomLayout(formats::rdth, "rdth.csv");
    groupAgeKeys(dth);
    all.push_back(dth);

    Layout levels = randomLayout(formats::rprthed, "levels.csv");
    levels.keyColumns = {"factor", "value"};
    levels.indexOf = [](const Keys& keys, std::string& error) -> std::optional<int> {
        if (!inRange(keys[0], 1, formats::factorCount, "factor", error) ||
            !inRange(keys[1], 1, formats::levelsPerFactor, "value", error)) {
            return std::nullopt;
        }
        // levelKey counts records from 1. The value varies fastest: with 8 levels per factor,
        // index 10 would be factor 2, value 3 in keysOf.
        return int(formats::levelKey(keys[0], keys[1]) - 1);
    };
    levels.keysOf = [](int index) {
        return Keys{index / formats::levelsPerFactor + 1, index % formats::levelsPerFactor + 1};
    };
    levels.rowName = [](int index) {
        return "factor " + std::to_string(index / formats::levelsPerFactor + 1) + ", value " +
               std::to_string(index % formats::levelsPerFactor + 1);
    };
    all.push_back(levels);

    Layout smoking = randomLayout(formats::rsmohed, "smoking_texts.csv");
    smoking.keyColumns = {"record", "years", "class"};
    smoking.indexOf = [](const Keys& keys, std::string& error) -> std::optional<int> {
        if (!inRange(keys[1], 1, formats::lastYearsRow, "years", error) ||
            !inRange(keys[2], 1, formats::highestSmokingClass, "class", error)) {
            return std::nullopt;
        }
        // Years and class determine the record, and the written record number must agree with
        // them.
        const long record = formats::smokingKey(keys[1], keys[2]);
        if (keys[0] != record) {
            error = "years " + std::to_string(keys[1]) + ", class " + std::to_string(keys[2]) +
                    " are record " + std::to_string(record) + ", not " + std::to_string(keys[0]);
            return std::nullopt;
        }
        return int(record - 1);
    };
    // A row of classes for each number of years; the last row also holds class 7.
    smoking.keysOf = [](int index) {
        const long record = index + 1;
        // Without the limit, a record after the last full row would start a row of its own. With 6
        // classes per row, the extra record would come out as class 1 of a row that does not
        // exist; the limit puts it back in the last row, as class 7.
        const long years =
            std::min<long>((record - 1) / formats::smokingClassesPerRow + 1, formats::lastYearsRow);
        return Keys{record, years, record - formats::smokingKey(years, 0L)};
    };
    smoking.rowName = [](int index) { return "record " + std::to_string(index + 1); };
    all.push_back(smoking);

    Layout smoke = randomLayout(formats::smoke, "smoke.csv");
    smoke.keyColumns = {"record", "behaviour"};
    // Finds the behaviour whose range holds the record by walking up from 1 until a range ends at
    // or after it. The ranges must be in rising order. The last behaviour is not tested, so it
    // also takes records beyond its end.
    auto behaviourOf = [](long record) {
        int b = 1;
        while (b < formats::suggestionBehaviourCount && record > formats::suggestionRanges[b].last)
            ++b;
        return b;
    };
    smoke.indexOf = [=](const Keys& keys, std::string& error) -> std::optional<int> {
        // Here the record alone gives the index. The behaviour is checked against it, and the
        // message names the records that the record's own behaviour covers.
        if (!inRange(keys[0], recordRange(formats::smoke), "record", error)) return std::nullopt;
        const int b = behaviourOf(keys[0]);
        if (keys[1] != b) {
            const formats::SuggestionRange range = formats::suggestionRanges[b];
            error = "record " + std::to_string(keys[0]) + " belongs to behaviour " +
                    std::to_string(b) + " (records " + rangeText(range.first, range.last) +
                    "), not " + std::to_string(keys[1]);
            return std::nullopt;
        }
        return int(keys[0] - 1);
    };
    // The capture copies behaviourOf into the function, which outlives the local variable.
    smoke.keysOf = [=](int index) { return Keys{index + 1, behaviourOf(index + 1)}; };
    smoke.rowName = [](int index) { return "record " + std::to_string(index + 1); };
    all.push_back(smoke);

    return all;
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes above 0x7F have where char is signed.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Turns one CSV field into the cell its column calls for and fills only the member of that type.
// On failure error holds the quoted field and the reason; the caller puts the column name in
// front.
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
            // The range is tested before the conversion, because converting a double that a float
            // cannot hold is undefined.
            if (!console::fitsSingle(*value)) {
                error = quoted + " is too large for a single";
                return std::nullopt;
            }
            cell.real = float(*value);
            // A nonzero number that ends as zero or as a denormal is refused instead of losing
            // digits silently: 1e-40 fails, while a written 0 passes.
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
            // The cast loses nothing, as parseInteger accepts only -32768..32767.
            cell.integer = std::int16_t(*value);
            return cell;
        }
        case CellType::mbf: {
            // This form gives the bytes directly, for values that no decimal number encodes to.
            // mbfSourceText writes it.
            if (field.rfind("mbf:", 0) == 0) {
                const std::string hex = field.substr(4);
                // Checking the length and the digits first means strtol below sees just valid
                // pairs.
                if (hex.size() != 8 ||
                    hex.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
                    error = quoted + " must give four bytes in hex after mbf:";
                    return std::nullopt;
                }
                // The pairs are in file order: "mbf:01020300" sets bytes 0 to 3 to 01, 02, 03 and
                // 00.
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
            // Byte 3 is the exponent, and an exponent of 0 means the value zero. A nonzero number
            // that gets it has become too small to hold.
            if (*value != 0 && (*bytes)[3] == 0) {
                error = quoted + " is too small for a 4-byte real";
                return std::nullopt;
            }
            cell.mbf = *bytes;
            return cell;
        }
        case CellType::text:
        case CellType::itemText: {
            // The escapes are resolved before the checks, so the width counts bytes and not source
            // characters: "\x41" takes one place, not four.
            const auto text = unescapeText(field, error);
            if (!text) return std::nullopt;
            // Text items of a sequential file have no fixed width and are delimited by such
            // characters, so one inside an item would end it early. Fields of random-access
            // records have a fixed width and may hold any byte.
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

// The opposite of parseCell: what it writes for a cell must parse back to the same cell, apart
// from padding blanks.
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
            // A field of blanks only becomes an empty field.
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            return escapeText(text);
        }
        case CellType::itemText:
            // Trailing blanks stay here, because an item without a fixed width has no padding.
            return escapeText(cell.text);
    }
    return {};
}

// The type of the cell member selects the overload that writes the item. Sequential layouts have
// no mbf columns, so the default case is text.
std::string itemText(const Column& column, const Cell& cell) {
    switch (column.type) {
        case CellType::real:
            return formats::itemText(cell.real);
        case CellType::integer:
            return formats::itemText(cell.integer);
        default:
            return formats::itemText(cell.text);
    }
}

}  // namespace

// Folds the key positions into one number, the last key varying fastest. For ranges 1..3 and 1..5,
// positions 2 and 3 give first 2 - 1 = 1 and then 1 * 5 + 3 - 1 = 7.
int Layout::rowOf(const formats::ItemIndex& index) const {
    int row = 0;
    for (int i = 0; i < keyRanges; ++i) {
        const formats::IndexRange& range = shape->ranges[std::size_t(i)];
        row = row * range.count() + index[std::size_t(i)] - range.first;
    }
    return row;
}

// Folds the remaining positions in the order the file's loops read them, so the range read last
// varies fastest. With two value ranges 1..2 read in turn, positions 2 and 1 give 1 * 2 + 0 =
// column 2. A table whose ranges are all keys has the single column 0.
int Layout::columnOf(const formats::ItemIndex& index) const {
    int column = 0;
    for (int loop = 0; loop < shape->rank; ++loop) {
        const auto position = std::size_t(shape->readOrder[std::size_t(loop)]);
        if (int(position) < keyRanges) continue;
        const formats::IndexRange& range = shape->ranges[position];
        column = column * range.count() + index[position] - range.first;
    }
    return column;
}

// Groups count from 1, so entry 0 is a filler. The number is not checked; callers must pass 0 to
// 4.
const char* groupName(int raceSexGroup) {
    static const char* const names[] = {"", "white men", "white women", "black men", "black women"};
    return names[raceSexGroup];
}

// The vector is built on the first call and not changed afterwards, so pointers to its elements
// stay valid for the rest of the run. Table::layout and the results of layoutForFile depend on
// that.
const std::vector<Layout>& layouts() {
    static const std::vector<Layout> all = makeLayouts();
    return all;
}

// Only the given name is put in capitals, so a layout's fileName must already be in capitals to be
// found. The result is null for any other name.
const Layout* layoutForFile(std::string_view fileName) {
    const std::string name = upper(fileName);
    for (const Layout& layout : layouts()) {
        if (name == layout.fileName) return &layout;
    }
    return nullptr;
}

// Checks a source completely and returns a table only if nothing was wrong. Problems in single
// lines are collected rather than ending the read, so one run reports as many as it can.
std::optional<Table> readSource(const Layout& layout, const std::string& path, Problems& problems) {
    const auto csv = readCsv(path, problems);
    if (!csv) return std::nullopt;
    std::vector<std::string> header(layout.keyColumns.begin(), layout.keyColumns.end());
    for (const Column& c : layout.valueColumns)
        header.push_back(std::string(c.name));
    // Names and order must both match, because the cells below are taken by position. With a
    // different header every line would be misread, so reading ends here.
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
    // Line numbers start at 1, which leaves 0 free to mean that the row has not been seen.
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
        // A key that failed to parse ended the loop early and has been reported already.
        if (keys.size() != keyCount) continue;
        std::string error;
        const auto index = layout.indexOf(keys, error);
        if (!index) {
            fail(error);
            continue;
        }
        // Lines may come in any order, so both vectors grow together to the highest index seen:
        // index 6 makes them 7 long, with the gaps left at 0.
        if (std::size_t(*index) >= firstLine.size()) {
            firstLine.resize(std::size_t(*index) + 1, 0);
            table.rows.resize(std::size_t(*index) + 1);
        }
        if (firstLine[std::size_t(*index)] != 0) {
            fail(layout.rowName(*index) + " is given again (first on line " +
                 std::to_string(firstLine[std::size_t(*index)]) + ")");
            continue;
        }
        // The row is marked before its cells are parsed, so a line with a bad cell is not reported
        // as a missing row too.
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
                // The other cells are still parsed to report their errors. The shortened row is
                // then dropped, as rowOk is false.
                continue;
            }
            row.cells.push_back(std::move(*cell));
        }
        if (rowOk) table.rows[std::size_t(*index)] = std::move(row);
    }

    // An open table has as many rows as its highest record number, so lines for records 1, 2 and 4
    // make 4 rows, of which record 3 is missing.
    const std::size_t count =
        layout.fixedCount > 0 ? std::size_t(layout.fixedCount) : firstLine.size();
    if (count == 0) {
        problems.add(path, table.endLine, "no rows");
        return std::nullopt;
    }
    // Extends a fixed table whose last rows were not given, so that the loop below finds them
    // missing.
    firstLine.resize(count, 0);
    table.rows.resize(count);
    int missing = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (firstLine[i] != 0) continue;
        // Counts every missing row but names just the first five: with 8 missing, five are named
        // and the last message says 3 more.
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

// Goes on after a table that fails, so the problems of all sources are collected before the set is
// refused. The set is keyed by the table file's name, which writeTableFiles uses as the output
// name.
std::optional<TableSet> readSources(const std::string& directory, Problems& problems) {
    TableSet set;
    bool ok = true;
    for (const Layout& layout : layouts()) {
        auto table = readSource(layout, directory + "/" + layout.sourceName, problems);
        if (table) {
            set.emplace(std::string(layout.fileName), std::move(*table));
        } else {
            ok = false;
        }
    }
    if (!ok) return std::nullopt;
    return set;
}

std::string encodeTable(const Table& table) {
    const Layout& layout = *table.layout;
    if (layout.sequential()) {
        // writeItems asks for the items in the file's order, and each is looked up by its row and
        // column. Table rows need not follow the order of the file.
        return formats::writeItems(*layout.shape, [&](const formats::ItemIndex& index) {
            const int column = layout.columnOf(index);
            return itemText(layout.valueColumns[std::size_t(column)],
                            table.cell(layout.rowOf(index), column));
        });
    }
    std::string out;
    // The position of a record in the file is its row index, so the records are simply joined in
    // row order.
    for (int r = 0; r < table.count(); ++r)
        out += formats::writeRecord(layout.records->fields, table.row(r).cells);
    return out;
}

// Reads a table file into rows with the keys their positions imply. Failures to read arrive as
// BasicError and leave as runtime_error with the path in front, which is what callers print.
Table decodeTableFile(const Layout& layout, const std::string& path) {
    Table table;
    table.layout = &layout;
    table.path = path;
    const std::size_t valueCount = layout.valueColumns.size();
    if (layout.sequential()) {
        table.rows.resize(std::size_t(layout.fixedCount));
        for (int r = 0; r < layout.fixedCount; ++r) {
            table.rows[std::size_t(r)] = Row{0, layout.keysOf(r), std::vector<Cell>(valueCount)};
        }
        // Declared outside the try so that the handler can tell how far reading got.
        int item = 0;
        try {
            console::SequentialFile file(path);
            formats::forEachItem(*layout.shape, [&](const formats::ItemIndex& index) {
                // Counted before the read, so after a failure it is the number of the item that
                // failed, from 1.
                ++item;
                Cell& cell = table.rows[std::size_t(layout.rowOf(index))]
                                 ->cells[std::size_t(layout.columnOf(index))];
                switch (layout.shape->kind) {
                    case formats::ItemKind::real:
                        cell.real = file.readNumber();
                        break;
                    case formats::ItemKind::int16:
                        cell.integer = file.readInteger();
                        break;
                    case formats::ItemKind::text:
                        cell.text = file.readText();
                        break;
                }
            });
        } catch (const console::BasicError& e) {
            // No item was started, so opening the file failed.
            if (item == 0) throw std::runtime_error(path + ": cannot be read");
            throw std::runtime_error(path + ": item " + std::to_string(item) + " of " +
                                     std::to_string(layout.shape->itemCount()) + ": " +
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
    // A remainder means a cut or foreign file: 130 bytes in records of 64 leave 2 over. An empty
    // file passes and gives a table without rows.
    if (bytes.size() % length != 0) {
        throw std::runtime_error(path + ": " + std::to_string(bytes.size()) +
                                 " bytes are not a whole number of " + std::to_string(length) +
                                 "-byte records");
    }
    for (std::size_t offset = 0; offset < bytes.size(); offset += length) {
        Row row;
        // The index follows from the offset: with records of 64 bytes, offset 128 is index 2. The
        // number of records is not compared with fixedCount here; tabdump notes a difference.
        row.keys = layout.keysOf(int(offset / length));
        row.cells = formats::readRecord(layout.records->fields,
                                        std::string_view(bytes).substr(offset, length));
        table.rows.push_back(std::move(row));
    }
    return table;
}

// Writes the header that readSource insists on, keys first and then values, followed by one line
// for each row in index order.
std::string sourceText(const Table& table) {
    const Layout& layout = *table.layout;
    std::vector<std::string> fields(layout.keyColumns.begin(), layout.keyColumns.end());
    for (const Column& c : layout.valueColumns)
        fields.push_back(std::string(c.name));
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
    // An error is not examined here; if the directory is unusable, opening the first file fails
    // and is reported below.
    std::filesystem::create_directories(directory, error);
    for (const auto& [name, table] : set) {
        const std::string path = directory + "/" + name;
        // Encoding comes before opening, since opening empties the file: an exception from
        // encoding leaves the old file as it was.
        const std::string bytes = encodeTable(table);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.close();
        // The check follows close so that failed flushes count. Files written before the failure
        // stay in place.
        if (!out) throw std::runtime_error(path + ": cannot be written");
    }
}

}  // namespace tabletools
