/*
 * Translates between the raw bytes of a record and a list of values, guided by a layout. Reading
 * goes from readRecord through readField to the function for the field's kind, and each of these
 * relies on presentBytes to stop at the end of a short record. Writing builds the whole record at
 * once and matches values to fields by position only, so values must stay in layout order.
 */
#include "formats/records.h"

#include <algorithm>
#include <stdexcept>

namespace formats {

Value mbfValue(float value) {
    const auto bytes = console::encodeMbf(value);
    // The range is tested here, when the value is made, so writeRecord can copy the four bytes
    // unchecked.
    if (!bytes) throw std::range_error("a 4-byte real cannot hold " + std::to_string(value));
    Value v;
    v.mbf = *bytes;
    return v;
}

Value integerValue(std::int16_t value) {
    Value v;
    v.integer = value;
    return v;
}

Value textValue(std::string text) {
    Value v;
    v.text = std::move(text);
    return v;
}

namespace {

// How many of the field's bytes the record holds (a record may end before it).
std::size_t presentBytes(const Field& field, std::span<const std::uint8_t> record) {
    const auto offset = std::size_t(field.offset);
    // The offset is tested first because the unsigned subtraction would wrap round. In a 6-byte
    // record a 4-byte field at offset 4 has 2 bytes present, and one at offset 8 has none.
    return offset < record.size() ? std::min(std::size_t(field.width), record.size() - offset) : 0;
}

// The first bytes of a number field, zero where the record ends.
template <std::size_t N>
std::array<std::uint8_t, N> numberBytes(const Field& field, std::span<const std::uint8_t> record) {
    std::array<std::uint8_t, N> bytes{};
    std::copy_n(record.begin() + field.offset, std::min(presentBytes(field, record), N),
                bytes.begin());
    return bytes;
}

}  // namespace

std::string textField(const Field& field, std::span<const std::uint8_t> record) {
    std::string text(reinterpret_cast<const char*>(record.data()) + field.offset,
                     presentBytes(field, record));
    // Missing bytes become zero bytes, not the blanks writeRecord pads with, so the text is always
    // exactly the field's width.
    text.resize(std::size_t(field.width), '\0');
    return text;
}

std::int16_t integerField(const Field& field, std::span<const std::uint8_t> record) {
    const auto bytes = numberBytes<2>(field, record);
    // Joined as unsigned and then reinterpreted, so the sign comes from the high byte: FE FF gives
    // 0xFFFE, which is -2.
    return std::int16_t(std::uint16_t(bytes[0] | (bytes[1] << 8)));
}

console::MbfBytes mbfField(const Field& field, std::span<const std::uint8_t> record) {
    return numberBytes<4>(field, record);
}

Value readField(const Field& field, std::span<const std::uint8_t> record) {
    Value value;
    switch (field.kind) {
        case FieldKind::text:
            value.text = textField(field, record);
            break;
        case FieldKind::int16:
            value.integer = integerField(field, record);
            break;
        case FieldKind::mbfSingle:
            value.mbf = mbfField(field, record);
            break;
    }
    return value;
}

std::vector<Value> readRecord(RecordLayout layout, std::span<const std::uint8_t> record) {
    std::vector<Value> values;
    values.reserve(layout.size());
    for (const Field& field : layout)
        values.push_back(readField(field, record));
    return values;
}

std::vector<Value> readRecord(RecordLayout layout, std::string_view record) {
    return readRecord(
        layout, std::span(reinterpret_cast<const std::uint8_t*>(record.data()), record.size()));
}

std::string writeRecord(RecordLayout layout, const std::vector<Value>& values) {
    if (values.size() != layout.size()) {
        throw std::invalid_argument(std::to_string(values.size()) + " values for a record of " +
                                    std::to_string(layout.size()) + " fields");
    }
    // The length reaches the furthest field end, which keeps the writes below inside the buffer as
    // long as a number field's width fits its kind: they put 2 or 4 bytes whatever the width says.
    std::string record(std::size_t(recordLength(layout)), '\0');
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const Field& field = layout[i];
        const Value& value = values[i];
        char* at = record.data() + field.offset;
        switch (field.kind) {
            case FieldKind::text: {
                // Cut first, then padded: at width 8, "AGE" gains five blanks and a ten-character
                // text loses its last two.
                std::string text = value.text.substr(0, std::size_t(field.width));
                text.resize(std::size_t(field.width), ' ');
                text.copy(at, text.size());
                break;
            }
            case FieldKind::int16: {
                const auto bits = std::uint16_t(value.integer);
                at[0] = char(bits & 0xFF);
                at[1] = char(bits >> 8);
                break;
            }
            case FieldKind::mbfSingle:
                for (std::size_t b = 0; b < 4; ++b)
                    at[b] = char(value.mbf[b]);
                break;
        }
    }
    return record;
}

}  // namespace formats
