/*
 * Reads and writes the text form of the table sources: CSV lines, escaped bytes and numbers.
 * readCsv takes a file line by line, drops blank and comment lines, and hands the rest to
 * splitCsvLine, keeping line numbers so that later messages can point at the source. Escapes are
 * left in the fields until unescapeText is called on them. csvField, csvLine and escapeText go the
 * other way and produce text that these readers take back, while mbfSourceText turns stored
 * four-byte numbers into decimals that encode to the same bytes. Parsers return an empty optional
 * on bad input; readCsv also records the reason in Problems.
 */
#include "tools/source_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "console/basic_number.h"
#include "console/mbf.h"
#include "formats/sequential.h"

namespace tabletools {

void Problems::add(const std::string& path, int line, const std::string& what) {
    if (line > 0) {
        messages_.push_back(path + ":" + std::to_string(line) + ": " + what);
    } else {
        messages_.push_back(path + ": " + what);
    }
}

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string hexByte(unsigned char c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", c);
    return buf;
}

}  // namespace

// Walks the line once with i, one field per pass of the outer loop. Blanks around a field are
// dropped, but those inside quotes stay. An empty line gives one empty field, and error is set
// only when nothing is returned.
std::optional<std::vector<std::string>> splitCsvLine(std::string_view line, std::string& error) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        std::string field;
        if (i < line.size() && line[i] == '"') {
            ++i;
            for (;;) {
                if (i >= line.size()) {
                    error = "a quoted field has no closing quote";
                    return std::nullopt;
                }
                if (line[i] == '"') {
                    // A doubled quote inside a quoted field stands for one quote character; a
                    // single one closes the field.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            while (i < line.size() && isBlank(line[i]))
                ++i;
            if (i < line.size() && line[i] != ',') {
                error =
                    "text after the closing quote of field " + std::to_string(fields.size() + 1);
                return std::nullopt;
            }
        } else {
            const std::size_t start = i;
            while (i < line.size() && line[i] != ',')
                ++i;
            field = std::string(trimmed(line.substr(start, i - start)));
        }
        fields.push_back(std::move(field));
        // The end is tested before the comma is skipped, so "a," goes round once more and yields a
        // second, empty field.
        if (i >= line.size()) break;
        ++i;  // the comma
    }
    return fields;
}

// Keeps reading after a bad line so that one run reports the faults of the whole file, but then
// returns nothing, so callers don't get a partly read table.
std::optional<CsvFile> readCsv(const std::string& path, Problems& problems) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problems.add(path, 0, "cannot be read");
        return std::nullopt;
    }
    CsvFile file;
    file.path = path;
    bool ok = true;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        // The file is opened in binary mode, so the carriage return of a CRLF ending is still
        // there and would fail the printable check below.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        const std::string_view content = trimmed(text);
        // Skipped lines still count in number, and they may hold bytes that the check below
        // refuses. A first field in quotes may begin with #, because the line then starts with the
        // quote.
        if (content.empty() || content.front() == '#') continue;
        bool printable = true;
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            // A tab is below 0x20, so it is refused here too, although the splitter would treat it
            // as a blank.
            if (byte < 0x20 || byte > 0x7E) {
                problems.add(path, number,
                             "byte 0x" + hexByte(byte) +
                                 " is not printable ASCII; write it as \\x" + hexByte(byte));
                printable = false;
                break;
            }
        }
        if (!printable) {
            ok = false;
            continue;
        }
        std::string error;
        auto fields = splitCsvLine(text, error);
        if (!fields) {
            problems.add(path, number, error);
            ok = false;
            continue;
        }
        // Zero means no header has been stored yet. If the real header was refused, the next good
        // line lands here, which does no harm because ok is already false.
        if (file.headerLine == 0) {
            file.headerLine = number;
            file.header = std::move(*fields);
        } else {
            file.lines.push_back(CsvLine{number, std::move(*fields)});
        }
    }
    file.lastLine = number;
    if (file.headerLine == 0) {
        problems.add(path, number > 0 ? number : 1, "no header row");
        return std::nullopt;
    }
    if (!ok) return std::nullopt;
    return file;
}

// Quotes just the fields that would otherwise change on reading: those with commas or quotes, with
// blanks at either end, or with a leading # that could turn the line into a comment.
std::string csvField(std::string_view text) {
    const bool quote =
        text.find_first_of(",\"") != std::string_view::npos ||
        (!text.empty() && (isBlank(text.front()) || isBlank(text.back()) || text.front() == '#'));
    if (!quote) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string csvLine(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        out += csvField(fields[i]);
    }
    return out;
}

std::optional<std::string> unescapeText(std::string_view field, std::string& error) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        if (i + 1 < field.size() && field[i + 1] == '\\') {
            out += '\\';
            ++i;
            continue;
        }
        if (i + 3 < field.size() && field[i + 1] == 'x' && std::isxdigit(uint8_t(field[i + 2])) &&
            std::isxdigit(uint8_t(field[i + 3]))) {
            out += char(std::strtol(std::string(field.substr(i + 2, 2)).c_str(), nullptr, 16));
            i += 3;
            continue;
        }
        error = "a backslash must start \\\\ or \\xNN";
        return std::nullopt;
    }
    return out;
}

// The inverse of unescapeText. Its output is printable ASCII, as readCsv demands, and the
// backslash itself must be doubled to be read back.
std::string escapeText(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (byte < 0x20 || byte > 0x7E) {
            out += "\\x" + hexByte(byte);
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<double> parseNumber(std::string_view text) {
    const std::optional<double> value = console::parseDecimal(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

// Accepts an optional sign and decimal digits within the signed 16-bit range.
std::optional<long> parseInteger(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == text.size()) return std::nullopt;
    for (std::size_t j = i; j < text.size(); ++j) {
        if (!std::isdigit(uint8_t(text[j]))) return std::nullopt;
    }
    // Limits the digits before strtol so that the value fits a long. Leading zeros count: 000012
    // is accepted, 0000012 is not.
    if (text.size() - i > 6) return std::nullopt;
    const long value = std::strtol(std::string(text).c_str(), nullptr, 10);
    if (value < -32768 || value > 32767) return std::nullopt;
    return value;
}

namespace {

// Changes .5 to 0.5 and -.5 to -0.5; other text passes through.
std::string withLeadingZero(std::string text) {
    if (text.rfind(".", 0) == 0) return "0" + text;
    if (text.rfind("-.", 0) == 0) return "-0" + text.substr(1);
    return text;
}

}  // namespace

std::string sourceNumberText(float value) {
    return withLeadingZero(formats::itemNumberText(value));
}

// Looks for a decimal that encodes to exactly these four bytes, and falls back to their hex form
// when there is none. The last byte is the exponent, and the mantissa is stored low byte first.
std::string mbfSourceText(const unsigned char* bytes) {
    console::MbfBytes original{bytes[0], bytes[1], bytes[2], bytes[3]};
    if (bytes[3] != 0) {
        // The value exactly, as a double: 24-bit mantissa times a power of two.
        const std::uint32_t mantissa = 0x800000u | (std::uint32_t(bytes[2] & 0x7F) << 16) |
                                       (std::uint32_t(bytes[1]) << 8) | bytes[0];
        // The top mantissa bit is implied, and its place in bytes[2] holds the sign. For 00 00 00
        // 81 the mantissa is 2^23 and the exponent 129 - 152 = -23, which gives 1.
        double value = std::ldexp(double(mantissa), int(bytes[3]) - 152);
        if (bytes[2] & 0x80) value = -value;
        auto encodesBack = [&](const std::string& text) {
            const auto parsed = parseNumber(text);
            return parsed && console::encodeMbf(*parsed) == original;
        };
        // The smallest exponents reach below the normal float range, where the cast can lose
        // mantissa bits; those values go on to the loop below.
        if (float(value) == value) {
            const std::string text = sourceNumberText(float(value));
            if (encodesBack(text)) return text;
        }
        // Tries the fewest digits first, so the shortest text from 8 digits up that restores the
        // bytes wins.
        for (int precision = 8; precision <= 17; ++precision) {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.*G", precision, value);
            if (encodesBack(buf)) return withLeadingZero(buf);
        }
    } else if ((bytes[0] | bytes[1] | bytes[2]) == 0) {
        return "0";
    }
    // Also reached with a zero exponent and other bits set: 01 00 00 00 becomes mbf:01000000,
    // because writing 0 would lose the set bit.
    return "mbf:" + hexByte(bytes[0]) + hexByte(bytes[1]) + hexByte(bytes[2]) + hexByte(bytes[3]);
}

}  // namespace tabletools
