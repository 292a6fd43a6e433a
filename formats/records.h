#pragma once
// The records of the random-access files: a record layout is data (one Field per field, with
// its byte offset and width), and readRecord and writeRecord are the only code that knows where
// a field lies. The programs, the table compiler, the dumper and the test fixtures all go
// through them.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/mbf.h"

namespace formats {

// One value of a table file; the member used is the one of its field's or item's kind.
struct Value {
    float real = 0;            // a number item of a sequential file
    std::int16_t integer = 0;  // an integer item, or a 2-byte field
    console::MbfBytes mbf{};   // a 4-byte real field, as its bytes stand in the file
    std::string text;          // a text item, or a fixed-width text field

    // The real a 4-byte field holds.
    float single() const { return console::decodeMbf(mbf); }
};

// A 4-byte real field holding `value`; throws std::range_error when the format cannot hold it.
Value mbfValue(float value);
Value integerValue(std::int16_t value);
Value textValue(std::string text);

enum class FieldKind {
    text,       // the bytes as they stand, padded with blanks when written
    int16,      // two's complement, low byte first
    mbfSingle,  // the 4-byte real of the tables (console/mbf.h)
};

struct Field {
    std::string_view name;
    int offset;  // from the start of the record
    int width;   // bytes
    FieldKind kind;
};

using RecordLayout = std::span<const Field>;

// Bytes of one record: up to the end of its last field.
constexpr int recordLength(RecordLayout layout) {
    int length = 0;
    for (const Field& field : layout)
        length = field.offset + field.width > length ? field.offset + field.width : length;
    return length;
}

constexpr int widthOf(FieldKind kind, int textWidth = 0) {
    return kind == FieldKind::int16 ? 2 : kind == FieldKind::mbfSingle ? 4 : textWidth;
}

// Fields of one kind laid end to end from the start of the record, named as given.
template <std::size_t N>
constexpr std::array<Field, N> fieldsInRow(const std::array<std::string_view, N>& names,
                                           FieldKind kind, int textWidth = 0) {
    std::array<Field, N> fields{};
    int offset = 0;
    for (std::size_t i = 0; i < N; ++i) {
        fields[i] = Field{names[i], offset, widthOf(kind, textWidth), kind};
        offset += fields[i].width;
    }
    return fields;
}

// The fields of a record, in layout order. Bytes missing at the end of `record` read as zero
// bytes, as a record beyond the end of a file does.
std::vector<Value> readRecord(RecordLayout layout, std::span<const std::uint8_t> record);
std::vector<Value> readRecord(RecordLayout layout, std::string_view record);
// One field of a record, the same way: its value, or the value of its kind alone.
Value readField(const Field& field, std::span<const std::uint8_t> record);
std::string textField(const Field& field, std::span<const std::uint8_t> record);
std::int16_t integerField(const Field& field, std::span<const std::uint8_t> record);
console::MbfBytes mbfField(const Field& field, std::span<const std::uint8_t> record);
inline float singleField(const Field& field, std::span<const std::uint8_t> record) {
    return console::decodeMbf(mbfField(field, record));
}

// The bytes of a record from its values in layout order: texts padded with blanks or cut to
// their width, bytes that no field covers zero. Throws std::invalid_argument when the number of
// values is not the number of fields.
std::string writeRecord(RecordLayout layout, const std::vector<Value>& values);

// A random-access file: its name, its record layout and how many records it holds.
struct RandomTable {
    const char* fileName;
    RecordLayout fields;
    int recordCount;  // 0: records 1..n, as many as the file holds
    constexpr int recordLength() const { return formats::recordLength(fields); }
};

}  // namespace formats
