#include "formats/records.h"

#include <stdexcept>

namespace formats {

Value mbfValue(float value) {
    const auto bytes = console::encodeMbf(value);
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

Value readField(const Field& field, std::span<const std::uint8_t> record) {
    const auto byteAt = [&](int i) -> std::uint8_t {
        const auto at = std::size_t(field.offset + i);
        return at < record.size() ? record[at] : std::uint8_t(0);
    };
    Value value;
    switch (field.kind) {
        case FieldKind::text:
            value.text.resize(std::size_t(field.width));
            for (int i = 0; i < field.width; ++i)
                value.text[std::size_t(i)] = char(byteAt(i));
            break;
        case FieldKind::int16:
            value.integer = std::int16_t(std::uint16_t(byteAt(0) | (byteAt(1) << 8)));
            break;
        case FieldKind::mbfSingle:
            for (int i = 0; i < 4; ++i)
                value.mbf[std::size_t(i)] = byteAt(i);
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
    std::string record(std::size_t(recordLength(layout)), '\0');
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const Field& field = layout[i];
        const Value& value = values[i];
        char* at = record.data() + field.offset;
        switch (field.kind) {
            case FieldKind::text: {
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
