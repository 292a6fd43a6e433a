#include "console/basic_number.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "console/basic_error.h"

namespace console {

double roundHalfAway(double value) {
    return std::round(value);
}

std::int16_t toInt16(double value, std::string_view where) {
    const double r = roundHalfAway(value);
    if (!(r >= -32768.0 && r <= 32767.0)) throw BasicError(error::overflow, std::string(where));
    return std::int16_t(r);
}

std::uint8_t toByte(double value, std::string_view where) {
    const std::int16_t code = toInt16(value, where);
    if (code < 0 || code > 255) throw BasicError(error::illegalFunctionCall, std::string(where));
    return std::uint8_t(code);
}

Decimal7 toDecimal7(float value) {
    Decimal7 d;
    if (value == 0.0f || !std::isfinite(value)) return d;
    // glibc prints the exact binary value to the requested digits, so the eighth digit onward
    // decides the rounding of the exact value (halves away from zero).
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.60e", double(value));
    const char* p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    std::string digits;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') digits.push_back(*p);
    }
    int exponent = std::atoi(p + 1);
    const bool roundUp = digits[7] >= '5';
    digits.resize(7);
    if (roundUp) {
        int i = 6;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            digits.resize(7);
            ++exponent;
        } else {
            ++digits[i];
        }
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    d.digits = digits;
    d.pointPosition = exponent + 1;
    return d;
}

std::string numberText(float value) {
    const Decimal7 d = toDecimal7(value);
    if (d.digits.empty()) return "0";
    std::string out = d.negative ? "-" : "";
    const int nd = int(d.digits.size());
    const int before = d.pointPosition;  // digits before the point
    const int lastPlace = nd - before;   // places after the point of the last digit
    if (before <= 7 && lastPlace <= 7) {
        if (before <= 0) {
            out += '.';
            out.append(std::size_t(-before), '0');
            out += d.digits;
        } else if (nd <= before) {
            out += d.digits;
            out.append(std::size_t(before - nd), '0');
        } else {
            out += d.digits.substr(0, std::size_t(before));
            out += '.';
            out += d.digits.substr(std::size_t(before));
        }
        return out;
    }
    out += d.digits[0];
    if (nd > 1) {
        out += '.';
        out += d.digits.substr(1);
    }
    const int exponent = before - 1;
    char buf[24];
    std::snprintf(buf, sizeof buf, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + buf;
}

std::string freeForm(float value) {
    std::string text = numberText(value);
    if (text[0] != '-') text.insert(text.begin(), ' ');
    text += ' ';
    return text;
}

std::string freeForm(int value) {
    std::string text = std::to_string(value);
    if (value >= 0) text.insert(text.begin(), ' ');
    text += ' ';
    return text;
}

namespace {

// Adds one unit in the last place of a string of decimal digits.
void incrementDigits(std::string& digits) {
    int i = int(digits.size()) - 1;
    while (i >= 0 && digits[i] == '9')
        digits[i--] = '0';
    if (i < 0) {
        digits.insert(digits.begin(), '1');
    } else {
        ++digits[i];
    }
}

}  // namespace

std::string formatNumericField(float value, int width, int decimals, bool hasPoint) {
    const Decimal7 d = toDecimal7(value);
    // Whole part and fraction of the seven-digit decimal, then rounded to the field's places.
    std::string whole, fraction;
    if (d.pointPosition > 0) {
        whole = d.digits.substr(0, std::min<std::size_t>(d.digits.size(), d.pointPosition));
        whole.append(std::size_t(d.pointPosition) - whole.size(), '0');
        if (int(d.digits.size()) > d.pointPosition) fraction = d.digits.substr(d.pointPosition);
    } else {
        fraction = std::string(std::size_t(-d.pointPosition), '0') + d.digits;
    }
    if (int(fraction.size()) > decimals) {
        const bool up = fraction[std::size_t(decimals)] >= '5';
        fraction.resize(std::size_t(decimals));
        if (up) {
            std::string all = whole + fraction;
            incrementDigits(all);
            whole = all.substr(0, all.size() - fraction.size());
            fraction = all.substr(all.size() - fraction.size());
        }
    }
    fraction.append(std::size_t(decimals) - fraction.size(), '0');
    const auto firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? "" : whole.substr(firstNonZero);
    const bool isZero = whole.empty() && fraction.find_first_not_of('0') == std::string::npos;
    const bool negative = d.negative && !isZero;

    const int positionsBefore = width - (hasPoint ? decimals + 1 : 0);
    std::string body = whole;
    if (body.empty() && positionsBefore > 0) {
        // The "0" before the point, unless a minus sign needs its only position.
        if (!(negative && positionsBefore == 1)) body = "0";
    }
    if (negative) body.insert(body.begin(), '-');
    if (hasPoint) body += "." + fraction;
    if (int(body.size()) > width) {
        if (negative && whole.empty() && body.rfind("-.", 0) == 0) body.insert(1, "0");
        return "%" + body;
    }
    return std::string(std::size_t(width) - body.size(), ' ') + body;
}

namespace {

struct Field {
    enum Kind { none, numeric, text } kind = none;
    std::size_t start = 0, length = 0;
    int decimals = 0;
    bool hasPoint = false;
};

// Finds the next field at or after `pos`.
Field nextField(std::string_view t, std::size_t pos) {
    for (std::size_t i = pos; i < t.size(); ++i) {
        const char c = t[i];
        const bool pointStartsField = c == '.' && i + 1 < t.size() && t[i + 1] == '#';
        if (c == '#' || pointStartsField) {
            Field f{Field::numeric, i, 0, 0, false};
            std::size_t j = i;
            while (j < t.size()) {
                if (t[j] == '#') {
                    if (f.hasPoint) ++f.decimals;
                } else if (t[j] == '.' && !f.hasPoint && j + 1 < t.size() && t[j + 1] == '#') {
                    f.hasPoint = true;
                } else {
                    break;
                }
                ++j;
            }
            f.length = j - i;
            return f;
        }
        if (c == '\\') {
            std::size_t j = i + 1;
            while (j < t.size() && t[j] == ' ')
                ++j;
            if (j < t.size() && t[j] == '\\') return Field{Field::text, i, j - i + 1, 0, false};
        }
    }
    return Field{};
}

}  // namespace

std::string formatUsing(std::string_view tmpl, const UsingValue* values, std::size_t count) {
    std::string out;
    std::size_t pos = 0;
    for (std::size_t v = 0; v < count; ++v) {
        const Field f = nextField(tmpl, pos);
        if (f.kind == Field::none) break;
        out.append(tmpl.substr(pos, f.start - pos));
        if (f.kind == Field::numeric) {
            const float number = values[v].isText() ? 0.0f : values[v].number();
            out += formatNumericField(number, int(f.length), f.decimals, f.hasPoint);
        } else {
            std::string text =
                values[v].isText() ? values[v].text() : numberText(values[v].number());
            text.resize(f.length, ' ');
            out += text;
        }
        pos = f.start + f.length;
    }
    const Field rest = nextField(tmpl, pos);
    out.append(tmpl.substr(pos, (rest.kind == Field::none ? tmpl.size() : rest.start) - pos));
    return out;
}

std::string formatUsing(std::string_view tmpl, std::initializer_list<UsingValue> values) {
    return formatUsing(tmpl, values.begin(), values.size());
}

}  // namespace console
