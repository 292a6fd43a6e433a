// The number forms: free form, zones, templates with their rounding and "%" overflow, and the
// conversions to whole numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "console/basic_error.h"
#include "console/basic_number.h"

namespace {

using console::formatUsing;
using console::freeForm;

TEST(FreeForm, ShortestSevenDigitForm) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {45, " 45 "},
        {0, " 0 "},
        {0.5f, " .5 "},
        {-0.5f, "-.5 "},
        {-57, "-57 "},
        {1.5f, " 1.5 "},
        {1000, " 1000 "},
        {7000, " 7000 "},
        {9999999, " 9999999 "},
        {10000000, " 1E+07 "},
        {12345678, " 1.234568E+07 "},
        {0.0000001f, " .0000001 "},  // last digit 7 places after the point: still fixed
        {0.00000015f, " 1.5E-07 "},
        {1.0f / 3.0f, " .3333333 "},
        {2.0f / 3.0f, " .6666667 "},
        {0.65f, " .65 "},  // stored as 0.64999998, read as a person reads it
        {2.54f, " 2.54 "},
        {100.0f / 7.0f, " 14.28571 "},
        {1e20f, " 1E+20 "},
        {-1.25e-10f, "-1.25E-10 "},
        {3.4e38f, " 3.4E+38 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, freeForm(c.value)) << c.value;
}

TEST(FreeForm, HalvesRoundAwayFromZeroAtTheSeventhDigit) {
    // 1234566.5 and 1234567.5 are exact in single precision: both go away from zero.
    EXPECT_EQ(" 1234567 ", freeForm(1234566.5f));
    EXPECT_EQ(" 1234568 ", freeForm(1234567.5f));
    EXPECT_EQ("-1234567 ", freeForm(-1234566.5f));
    EXPECT_EQ(" 1E+07 ", freeForm(9999999.5f));
}

TEST(FreeForm, NegativeZeroIsZero) {
    EXPECT_EQ(" 0 ", freeForm(-0.0f));
    EXPECT_EQ("0", console::numberText(-0.0f));
    EXPECT_EQ(" 0.0", formatUsing("##.#", {-0.0f}));
    EXPECT_EQ("[0   ]", formatUsing("[\\  \\]", {-0.0f}));
}

TEST(FreeForm, Integers) {
    EXPECT_EQ(" 3 ", freeForm(3));
    EXPECT_EQ("-32768 ", freeForm(-32768));
    EXPECT_EQ(" 12 ", freeForm(12));
}

TEST(Zones, PaddingToTheNextFourteenColumnZone) {
    EXPECT_EQ(10, console::zonePadding(4));   // " 27 " ends at column 4
    EXPECT_EQ(14, console::zonePadding(14));  // ending exactly on a zone: a whole zone
    EXPECT_EQ(1, console::zonePadding(27));
}

TEST(Templates, NumericFields) {
    struct Case {
        const char* tmpl;
        float value;
        const char* text;
    } cases[] = {
        {"#.#", 0.5f, "0.5"},
        {"#.#", 0.65f, "0.7"},  // the decimal .65 rounds up, not its binary .6499999
        {"#.#", 0.95f, "1.0"},
        {"#.#", 0.04f, "0.0"},
        {"#.#", -0.04f, "0.0"},  // a value that rounds to zero has no sign
        {"#.#", -0.5f, "-.5"},   // the sign takes the only position before the point
        {"##.##", -0.5f, "-0.50"},
        {"###.#", 1.25f, "  1.3"},
        {"###.#", 2.35f, "  2.4"},
        {"####.#", 54.25f, "  54.3"},
        {"##", 7, " 7"},
        {"#####", 0, "    0"},
        {"#####", 11788, "11788"},
        {"#####", -321.5f, " -322"},
        {"##########", 20, "        20"},
        {".##", 0.5f, ".50"},
        {"###", 999.4f, "999"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, formatUsing(c.tmpl, {c.value})) << c.tmpl << " " << c.value;
}

TEST(Templates, OverflowPrintsPercentAndShiftsTheRestOfTheLine) {
    EXPECT_EQ("%1000", formatUsing("###", {1000}));
    EXPECT_EQ("|%100000 |", formatUsing("|##### |", {100000}));
    EXPECT_EQ("%999.5", formatUsing("##.#", {999.5f}));
    EXPECT_EQ("%-10", formatUsing("##", {-10}));
    EXPECT_EQ("%10.00", formatUsing("#.##", {9.999f}));  // rounding carries into a new digit
    EXPECT_EQ("AGE: %100% OVER", formatUsing("AGE: ##% OVER", {100}));
}

TEST(Templates, TextFieldsCutOrPad) {
    EXPECT_EQ("[MEDIUM  ]", formatUsing("[\\      \\]", {"MEDIUM"}));
    EXPECT_EQ("[ABCDEFGH]", formatUsing("[\\      \\]", {"ABCDEFGHIJK"}));
    EXPECT_EQ("[AB]", formatUsing("[\\\\]", {"ABC"}));
}

TEST(Templates, LongLiteralsAndWideTextFieldsComeWhole) {
    // Literals and blank fills longer than 16 characters, and a last literal of 1 to 40.
    for (std::size_t n = 0; n <= 40; ++n) {
        const std::string lead(n, '-'), tail(n, '=');
        const std::string field = "\\" + std::string(n, ' ') + "\\";
        EXPECT_EQ(lead + "AB" + std::string(n, ' ') + "|" + tail,
                  formatUsing(lead + field + "|" + tail, {"AB"}))
            << n;
        EXPECT_EQ(lead + std::string(n, ' ') + "  7" + tail,
                  formatUsing(lead + std::string(n + 3, '#') + tail, {7}))
            << n;
    }
}

TEST(Templates, ATemplateBufferFilledWithOtherTextIsReadAgain) {
    std::string buffer = "A ## B";
    EXPECT_EQ("A  5 B", formatUsing(buffer, {5}));
    buffer.replace(0, buffer.size(), "C #.#");  // same place, same length, other fields
    EXPECT_EQ("C 2.5", formatUsing(buffer, {2.5f}));
}

TEST(Templates, FieldsFillLeftToRightAndLiteralsFollowTheLastValue) {
    EXPECT_EQ("        NUMBER INPUT         25",
              formatUsing("        NUMBER INPUT ##########", {25}));
    EXPECT_EQ(
        "  FOR HEIGHT 70 INCHES AND MEDIUM   FRAME, 190 LBS. IS APPROXIMATELY  27% "
        "OVERWEIGHT  - - - DESIRABLE WEIGHT IS 150 LBS.",
        formatUsing("  FOR HEIGHT ## INCHES AND \\      \\ FRAME, ### LBS. IS APPROXIMATELY  "
                    "##% OVERWEIGHT  - - - DESIRABLE WEIGHT IS ### LBS.",
                    {70, "MEDIUM", 190, 27, 150}));
    // Literal characters of the report's templates: "|", "/", ",", "-", ".".
    EXPECT_EQ("| 140/ 90  1.2/1.0 |", formatUsing("| ###/###  #.#/#.# |", {140, 90, 1.2f, 1.0f}));
    // Fewer values than fields: printing stops at the next field.
    EXPECT_EQ("A  1 B ", formatUsing("A ## B ## C", {1}));
}

TEST(DecimalGrammar, ShortRunsOfDigitsAreTheirValue) {
    // One to nine digits, leading zeros included, against strtod; the bytes next to '0' and '9'
    // (and one past ASCII) anywhere make it no number, as any other letter does.
    std::vector<std::string> texts = {"0", "7", "00", "000000009", "999999999", "4294967295"};
    for (std::uint32_t n = 1; n < 1000000000; n = n * 7 + 3)
        texts.push_back(std::to_string(n));
    for (const std::string& text : texts) {
        const std::optional<double> parsed = console::parseDecimal(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), *parsed) << text;
        EXPECT_FALSE(std::signbit(*parsed)) << text;
        for (std::size_t at = 0; at < text.size(); ++at) {
            for (const char bad : {'/', ':', '\x80', ' '}) {
                std::string wrong = text;
                wrong[at] = bad;
                EXPECT_FALSE(console::parseDecimal(wrong).has_value()) << wrong;
            }
        }
    }
}

TEST(WholeNumbers, RoundingHalvesAwayFromZeroAsTheLibraryDoes) {
    const double huge = 4503599627370496.0;  // 2^52: from here on every double is whole
    for (const double v : {0.0,
                           -0.0,
                           0.3,
                           -0.3,
                           0.5,
                           -0.5,
                           0.49999999999999994,
                           1.5,
                           2.5,
                           -2.5,
                           32767.5,
                           -32768.5,
                           huge - 0.5,
                           -(huge - 0.5),
                           huge + 1,
                           1e300,
                           std::nextafter(0.5, 0.0),
                           std::nextafter(-1.5, 0.0),
                           5e-324,
                           double(INFINITY),
                           -double(INFINITY)}) {
        const double got = console::roundHalfAway(v), want = std::round(v);
        EXPECT_EQ(want, got) << v;
        EXPECT_EQ(std::signbit(want), std::signbit(got)) << v;
    }
    EXPECT_TRUE(std::isnan(console::roundHalfAway(NAN)));
}

TEST(WholeNumbers, RoundingAndRanges) {
    EXPECT_EQ(3, console::toInt16(2.5));
    EXPECT_EQ(-3, console::toInt16(-2.5));
    EXPECT_EQ(32767, console::toInt16(32767.4));
    EXPECT_EQ(16, console::toByte(15.5));
    EXPECT_EQ(0, console::toByte(0.4));
    auto errorOf = [](auto f) {
        try {
            f();
        } catch (const console::BasicError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(6, errorOf([] { console::toInt16(32767.5); }));
    EXPECT_EQ(6, errorOf([] { console::toInt16(-40000); }));
    EXPECT_EQ(5, errorOf([] { console::toByte(300); }));
    EXPECT_EQ(5, errorOf([] { console::toByte(-1); }));
    EXPECT_EQ(6, errorOf([] { console::toByte(1e6); }));
}

}  // namespace
