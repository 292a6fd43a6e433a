#pragma once
// The number forms every program of the suite prints: the free form of a plain item, print
// zones, and formatted-line templates with numeric and text fields. Rounding is done on the
// value's decimal form (seven significant digits, halves away from zero), as a reader sees it.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace console {

// Nearest whole number, halves away from zero (as std::round, inline: the risk computation
// rounds every table figure it looks up). Below 2^52 the fraction is exact; above, every
// double is whole.
inline double roundHalfAway(double value) {
    const double magnitude = std::fabs(value);
    if (!(magnitude < 4503599627370496.0)) return value;
    double whole = double(std::int64_t(magnitude));
    if (magnitude - whole >= 0.5) whole += 1.0;
    return std::copysign(whole, value);
}

// A real made whole into a 16-bit integer, when it fits -32768..32767.
inline std::optional<std::int16_t> wholeInt16(double value) {
    const double r = roundHalfAway(value);
    if (!(r >= -32768.0 && r <= 32767.0)) return std::nullopt;
    return std::int16_t(r);
}
// The same, where a value that does not fit is error 6 (overflow).
std::int16_t toInt16(double value, std::string_view where = "converting a number");
// A real made whole into a character code; error 6 past the integer range, error 5 outside 0..255.
std::uint8_t toByte(double value, std::string_view where = "converting a character code");

// The decimal numbers of the suite, as a data file, a typed line and a table source write them:
// an optional sign, digits with an optional point and fraction (one digit at least), and an
// optional exponent (E or D, either case, an optional sign and digits); no blanks. The result is
// the nearest double (infinite beyond the range of a double), or nothing for any other text.
std::optional<double> parseDecimal(std::string_view text);

// Up to half a unit in the last place above the largest single, a value still rounds to it;
// beyond it is too large for a single (error 6, "Overflow").
inline constexpr double singleOverflowMagnitude = 3.4028235677973366e38;
inline bool fitsSingle(double value) {
    return value <= singleOverflowMagnitude && value >= -singleOverflowMagnitude;
}

// A value rounded to seven significant digits: value = 0.d1d2d3... x 10^pointPosition.
struct Decimal7 {
    bool negative = false;
    std::string digits;     // significant digits, no trailing zeros; empty for zero
    int pointPosition = 0;  // digits before the decimal point (may be <= 0)
};
Decimal7 toDecimal7(float value);

// The number without sign position and trailing blank: "45", ".5", "-1.5", "1E+07".
std::string numberText(float value);
// The free form of a plain item: sign position, numberText, one trailing blank (" 45 ", "-.5 ").
std::string freeForm(float value);
std::string freeForm(int value);
// The same, appended to `out` (a log line of several numbers is built in one buffer).
void appendFreeForm(std::string& out, float value);
// Room the free form of a float may take.
inline constexpr std::size_t freeFormRoom = 19;
// The free forms of the whole numbers 0..255 (the cause, factor, class and row numbers of the
// trace lines), made once by the free form itself.
struct SmallWholeForms {
    static constexpr unsigned count = 256;
    std::array<std::array<char, 8>, count> text{};
    std::array<std::uint8_t, count> length{};
    SmallWholeForms();
    static const SmallWholeForms& made() {
        static const SmallWholeForms forms;
        return forms;
    }
};
// The free form of any other value, through the forms of the values seen last (per thread).
char* writeSeenFreeForm(char* p, float value);
// The free form written at `p`, which has room for freeFormRoom characters; returns the end.
// A small whole number is copied from its made form and the forms of other recent values are
// kept, so a recurring value costs a copy. Inline: the trace lines write thousands a record.
inline char* writeFreeFormKept(char* p, float value) {
    if (value >= 0.0f && value < float(SmallWholeForms::count)) {
        const auto i = unsigned(value);
        if (std::bit_cast<std::uint32_t>(float(i)) == std::bit_cast<std::uint32_t>(value)) {
            const SmallWholeForms& small = SmallWholeForms::made();
            std::memcpy(p, small.text[i].data(), 8);  // within freeFormRoom
            return p + small.length[i];
        }
    }
    return writeSeenFreeForm(p, value);
}
// numberText appended to `out`.
void appendNumberText(std::string& out, float value);
// numberText written at `p`, which has room for 16 characters; returns the end.
char* writeNumberText(char* p, float value);

// Blanks that follow an item ending at `column0` (counted from 0) up to the next 14-column zone.
inline int zonePadding(int column0) {
    return 14 - column0 % 14;
}
// Numbers in free form on one line from column 0, each but the last followed by blanks to the
// next 14-column zone (as a line of items separated by commas prints them).
std::string zonedNumbers(std::initializer_list<float> values);

// One value of a formatted line: a number for a "#" field or a text for a "\  \" field. A
// text is always read through one pointer and size (its own copy or one held elsewhere), so
// filling a field takes no dispatch on how the text is held.
class UsingValue {
  public:
    UsingValue(float v) : number_(v) {}
    UsingValue(double v) : number_(float(v)) {}
    UsingValue(int v) : number_(float(v)) {}
    UsingValue(std::string_view v) { own(v); }
    UsingValue(const std::string& v) { own(v); }
    UsingValue(const char* v) { own(v); }
    // A text held elsewhere, which must outlive the value (a line's texts in a buffer reused).
    static UsingValue view(std::string_view v) {
        UsingValue value(0.0f);
        value.setView(v);
        return value;
    }
    // The value made again in place, as the constructor or view() makes it: a slot kept from
    // line to line is set with no temporary and no copy.
    void setNumber(float v) {
        if (owned_) owned_.reset();
        number_ = v;
        isText_ = false;
        data_ = nullptr;
        size_ = 0;
    }
    void setView(std::string_view v) {
        if (owned_) owned_.reset();
        number_ = 0.0f;
        isText_ = true;
        data_ = v.data();
        size_ = v.size();
    }
    UsingValue(const UsingValue& other)
        : number_(other.number_), isText_(other.isText_), data_(other.data_), size_(other.size_) {
        if (other.owned_) own(other.text());
    }
    // The owned characters move with their buffer, which stays where it is.
    UsingValue(UsingValue&& other) noexcept = default;
    // Inline only for the values that own nothing, as a report's line values are.
    UsingValue& operator=(const UsingValue& other) {
        if (owned_ || other.owned_) return assignOwned(other);
        number_ = other.number_;
        isText_ = other.isText_;
        data_ = other.data_;
        size_ = other.size_;
        return *this;
    }
    UsingValue& operator=(UsingValue&& other) noexcept = default;
    ~UsingValue() = default;

    bool isText() const { return isText_; }
    float number() const { return number_; }
    // The number, or 0 for a text (as a numeric field takes it).
    float numberOrZero() const { return number_; }
    std::string_view text() const { return {data_, size_}; }

  private:
    void own(std::string_view v);  // copies the text into owned_
    UsingValue& assignOwned(const UsingValue& other);

    float number_ = 0.0f;  // 0 for a text
    bool isText_ = false;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    std::unique_ptr<char[]> owned_;  // the characters of a text given by value
};

// A template's fields in order, found once by parseUsing: a program that fills the same
// template line after line keeps it parsed (a report's fixed templates are static).
class UsingTemplate {
  public:
    struct Field {
        enum Kind : std::uint8_t { none, numeric, text } kind = none;
        bool hasPoint = false;
        int decimals = 0;
        std::uint64_t keptShape = 0;  // a numeric field's key among the fields kept
        std::size_t literal = 0;      // characters before the field, from the end of the one before
        std::size_t length = 0;
    };
    // Literals and blanks are copied 16 bytes at a time: the text has this many blanks after
    // the template's characters.
    static constexpr std::size_t copyChunk = 16;
    // Room a numeric field may take beyond its template positions: a "%", a sign, the point and
    // the forty whole digits of the largest float.
    static constexpr std::size_t fieldSlack = 43;

    std::string_view characters() const { return {text_.data(), text_.size() - copyChunk}; }
    std::span<const Field> fields() const { return {fields_.data(), fieldCount_}; }
    // No literal holds a control byte (below 32): only a text value can bring one into a line.
    bool plainLiterals() const { return plainLiterals_; }
    // The template with copyChunk blanks after it.
    const char* padded() const { return text_.data(); }
    // Room the line may take with every field filled (usingRoom), found when parsed: enough
    // for any count of values, and no sum at each line.
    std::size_t room() const { return room_; }

  private:
    friend UsingTemplate parseUsing(std::string_view tmpl);
    std::string text_ = std::string(copyChunk, ' ');
    // Up to the first text that holds no field, then one of kind none whose literal is the rest
    // of the template: a line is filled by walking the list without a test for its end.
    std::vector<Field> fields_ = std::vector<Field>(1);
    bool plainLiterals_ = true;
    std::size_t fieldCount_ = 0;  // fields_ but the last, kept apart from its size (no sums)
    std::size_t room_ = copyChunk;
};
UsingTemplate parseUsing(std::string_view tmpl);
// The parsed form kept for a template given as text (parsed again when the text has changed).
const UsingTemplate& usingTemplateOf(std::string_view tmpl);
// Room the line of a template filled with `count` values may take, as writeUsing writes it.
inline std::size_t usingRoom(const UsingTemplate& tmpl, std::size_t count) {
    return tmpl.characters().size() + std::min(count, tmpl.fields().size()) * tmpl.fieldSlack +
           tmpl.copyChunk;
}

// Fills a template's fields from left to right and returns the printed characters. A number
// too wide for its field prints as "%" and the number, shifting the rest of the line. After the
// last value the literals up to the next field (or the end) are printed.
std::string formatUsing(std::string_view tmpl, std::initializer_list<UsingValue> values);
std::string formatUsing(std::string_view tmpl, const UsingValue* values, std::size_t count);
// The same, appended to `out`; returns whether the characters appended hold a control byte
// (below 32).
bool appendUsing(std::string& out, std::string_view tmpl, const UsingValue* values,
                 std::size_t count);
// The same for a parsed template.
bool appendUsing(std::string& out, const UsingTemplate& tmpl, const UsingValue* values,
                 std::size_t count);
// The end of a line written by writeUsing, and whether its characters hold a control byte
// (returned in two registers: the caller tests it at once).
struct UsingWritten {
    char* end;
    bool control;
};
// The same written at `p`, which has usingRoom(tmpl, count) bytes.
UsingWritten writeUsing(char* p, const UsingTemplate& tmpl, const UsingValue* values,
                        std::size_t count);

// One numeric field: `width` positions of which `decimals` after the point ("###.#" is 5, 1).
std::string formatNumericField(float value, int width, int decimals, bool hasPoint);

}  // namespace console
