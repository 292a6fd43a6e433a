// Record layouts as data: the writer and the reader both follow the one layout, the fields of
// each kind are encoded as the table files hold them, and every table has its record length.
#include <gtest/gtest.h>

#include <cstdio>

#include "formats/smoke.h"
#include "formats/table_files.h"

namespace {

using formats::Field;
using formats::FieldKind;

std::string hex(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(c));
        out += (out.empty() ? "" : " ") + std::string(buf);
    }
    return out;
}

TEST(RecordLayout, TheLengthsOfTheTableFiles) {
    const std::pair<const formats::RandomTable*, int> cases[] = {
        {&formats::rrskfct, 8},  {&formats::rm2, 28},   {&formats::rwttab, 12},
        {&formats::rtop12, 28},  {&formats::rdth, 56},  {&formats::rprthed, 20},
        {&formats::rsmohed, 20}, {&formats::smoke, 66},
    };
    for (const auto& [table, length] : cases)
        EXPECT_EQ(length, table->recordLength()) << table->fileName;
}

// The encodings of the table files: texts as they stand, integers low byte first, reals as
// 4-byte reals with the exponent last.
TEST(RecordLayout, EachKindOfFieldAsTheFileHoldsIt) {
    const std::string rm2 = formats::writeRecord(
        formats::rm2.fields, {formats::mbfValue(1), formats::mbfValue(5), formats::mbfValue(-57),
                              formats::mbfValue(7000), formats::mbfValue(0),
                              formats::mbfValue(0.5f), formats::mbfValue(-1)});
    EXPECT_EQ("00 00 00 81 00 00 20 83 00 00 E4 86 00 C0 5A 8D 00 00 00 00 00 00 00 80 00 00 80 81",
              hex(rm2));
    std::vector<formats::Value> causes;
    for (const int c : {1, -1, 32767, -32768, 256, 0, 0, 0, 0, 0, 0, 0, 0, 7})
        causes.push_back(formats::integerValue(std::int16_t(c)));
    EXPECT_EQ("01 00 FF FF FF 7F 00 80 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 07 00",
              hex(formats::writeRecord(formats::rtop12.fields, causes)));
    // A text is padded with blanks, or cut to its field.
    EXPECT_EQ("ALCOHOL ",
              formats::writeRecord(formats::rrskfct.fields, {formats::textValue("ALCOHOL")}));
    EXPECT_EQ("SEATBELT",
              formats::writeRecord(formats::rrskfct.fields, {formats::textValue("SEATBELTS")}));
    EXPECT_THROW(formats::mbfValue(3e38f), std::range_error);
    EXPECT_THROW(formats::writeRecord(formats::rrskfct.fields, {}), std::invalid_argument);
}

// A layout changed in its one place: the writer puts each field where the layout says and the
// reader takes it from there, gaps included.
TEST(RecordLayout, AChangedLayoutChangesTheWriterAndTheReaderAlike) {
    constexpr std::array variant{
        Field{"large", 0, 4, FieldKind::mbfSingle},
        Field{"code", 6, 2, FieldKind::int16},  // bytes 4 and 5 belong to no field
        Field{"label", 8, 5, FieldKind::text},
        Field{"small", 13, 4, FieldKind::mbfSingle},
    };
    EXPECT_EQ(17, formats::recordLength(variant));
    const std::vector<formats::Value> values = {formats::mbfValue(7000), formats::integerValue(-2),
                                                formats::textValue("AB"), formats::mbfValue(1)};
    const std::string bytes = formats::writeRecord(variant, values);
    EXPECT_EQ("00 C0 5A 8D 00 00 FE FF 41 42 20 20 20 00 00 00 81", hex(bytes));
    const auto back = formats::readRecord(variant, bytes);
    ASSERT_EQ(4u, back.size());
    EXPECT_EQ(7000.0f, back[0].single());
    EXPECT_EQ(-2, back[1].integer);
    EXPECT_EQ("AB   ", back[2].text);
    EXPECT_EQ(1.0f, back[3].single());
    EXPECT_EQ(values[0].mbf, back[0].mbf);
}

// A record cut short by the end of the file: the bytes that are not there read as zero bytes.
TEST(RecordLayout, MissingBytesReadAsZeroBytes) {
    const auto values =
        formats::readRecord(formats::rwttab.fields, std::string("\0\0\x50\x87\0", 5));
    EXPECT_EQ(104.0f, values[0].single());
    EXPECT_EQ(0.0f, values[1].single());
    EXPECT_EQ((console::MbfBytes{0, 0, 0, 0}), values[2].mbf);
    EXPECT_EQ(std::string(8, '\0'), formats::readRecord(formats::rrskfct.fields, "").front().text);
}

TEST(RecordKeys, RecordNumbersOfThePersonsValues) {
    struct Case {
        long key, expected;
        const char* what;
    } cases[] = {
        {formats::groupAgeKey(1L, 10L), 1, "white man aged 10"},
        {formats::groupAgeKey(2L, 10L), 67, "white woman aged 10"},
        {formats::groupAgeKey(4L, 75L), 264, "black woman aged 75"},
        {formats::rwtKey(69L, 1), 12, "man of 68 inches, 69 in shoes"},
        {formats::rwtKey(66L, 2), 36, "woman of 64 inches, 66 in shoes"},
        {formats::rwtKey(58L, 2), 28, "women's first record"},
        {formats::levelKey(15L, 3L), 101, "factor 15, value 3"},
        {formats::levelKeyAsRecommended(15L, 3L), 101, "factor 15, value 3"},
        {formats::smokingKey(4L, 4L), 22, "4 years, class 4"},
        {formats::smokingKey(10L, 2L), 56, "10 years, class 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.key) << c.what;
    // The two forms of the level key are evaluated in their own order in single precision.
    EXPECT_EQ(7.0f * (15.0f - 1.0f) + 3.9f, formats::levelKey(15.0f, 3.9f));
    EXPECT_EQ(7.0f * 15.0f + 3.9f - 7.0f, formats::levelKeyAsRecommended(15.0f, 3.9f));
}

TEST(SmokeFile, SuggestionRangesFollowEachOtherToRecord76) {
    int next = 1;
    for (int b = 1; b <= formats::suggestionBehaviourCount; ++b) {
        EXPECT_EQ(next, formats::suggestionRanges[std::size_t(b)].first) << b;
        next = formats::suggestionRanges[std::size_t(b)].last + 1;
    }
    EXPECT_EQ(77, next);
    EXPECT_EQ(76, formats::smoke.recordCount);
}

}  // namespace
