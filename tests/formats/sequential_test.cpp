// Sequential table shapes as data: the item counts and read orders of the tables, the lines
// the suite writes, and a shape changed in its one place read and written alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "formats/table_files.h"
#include "tests/support/fixture_tables.h"

namespace {

using formats::ItemIndex;
using formats::SequentialTable;

std::vector<ItemIndex> itemsOf(const SequentialTable& table) {
    std::vector<ItemIndex> items;
    formats::forEachItem(table, [&](const ItemIndex& index) { items.push_back(index); });
    return items;
}

TEST(SequentialShape, ItemCountsAndReadOrdersOfTheTables) {
    struct Case {
        const SequentialTable* table;
        int items;
        std::vector<std::pair<int, ItemIndex>> at;  // item number (from 1) -> its indices
    } cases[] = {
        // coefficient 1 of age column 1 with its six pressure classes, then column 2, ...
        {&formats::sysTab, 120, {{1, {1, 1, 1}}, {6, {1, 6, 1}}, {7, {2, 1, 1}}, {61, {1, 1, 2}}}},
        {&formats::diaTab, 120, {{60, {10, 6, 1}}, {120, {10, 6, 2}}}},
        {&formats::m1, 560, {{1, {1, 1}}, {5, {1, 5}}, {6, {2, 1}}, {560, {112, 5}}}},
        {&formats::owTab, 172, {{2, {1, 2}}, {3, {2, 1}}}},
        {&formats::ageTab, 300, {{1, {5, 1}}, {4, {5, 4}}, {5, {6, 1}}, {300, {79, 4}}}},
        {&formats::titles, 54, {{1, {1}}, {54, {54}}}},
        // the upper bounds for men, the lower bounds for men, then the same for women
        {&formats::edt, 152, {{1, {1, 1, 1}}, {38, {38, 1, 1}}, {39, {1, 2, 1}}, {77, {1, 1, 2}}}},
    };
    for (const Case& c : cases) {
        const auto items = itemsOf(*c.table);
        ASSERT_EQ(std::size_t(c.items), items.size()) << c.table->fileName;
        EXPECT_EQ(c.items, c.table->itemCount()) << c.table->fileName;
        for (const auto& [number, index] : c.at)
            EXPECT_EQ(index, items[std::size_t(number - 1)]) << c.table->fileName << " " << number;
    }
}

TEST(SequentialShape, FilesAreWrittenInLinesOfTheInnermostLoop) {
    std::array<std::array<std::int16_t, 6>, 113> m1{};
    m1[1] = {0, 4, 22, 0, 0, 0};
    m1[2] = {0, 5, 27, 0, 0, 0};
    const std::string bytes = formats::writeSequentialTable(formats::m1, m1);
    EXPECT_EQ(0u, bytes.find("4,22,0,0,0\r\n5,27,0,0,0\r\n0,0,0,0,0\r\n"));
    EXPECT_EQ("0,0,0,0,0\r\n\x1a", bytes.substr(bytes.size() - 12));

    formats::EdtLimits edt{};
    edt[1][1][1] = 4, edt[2][1][1] = 75, edt[11][1][1] = .5f;
    const std::string edtBytes = formats::writeSequentialTable(formats::edt, edt);
    // Ten items to a line, the 38 of a bound and sex in four lines.
    EXPECT_EQ(0u, edtBytes.find("4,75,0,0,0,0,0,0,0,0\r\n.5,0,0,0,0,0,0,0,0,0\r\n"
                                "0,0,0,0,0,0,0,0,0,0\r\n0,0,0,0,0,0,0,0\r\n0,"));

    std::array<std::string, 55> titles{};
    titles[1] = "TUBERCULOSIS";
    titles[54] = "TOTAL, ALL CAUSES";
    const std::string titleBytes = formats::writeSequentialTable(formats::titles, titles);
    EXPECT_EQ(0u, titleBytes.find("\"TUBERCULOSIS\"\r\n\"\"\r\n"));
    EXPECT_EQ("\"TOTAL, ALL CAUSES\"\r\n\x1a", titleBytes.substr(titleBytes.size() - 22));
    titles[2] = "A \"QUOTED\" TITLE";
    EXPECT_THROW(formats::writeSequentialTable(formats::titles, titles), std::invalid_argument);
}

// A shape changed in its one place (another read order, other ranges): what the writer puts
// in the file the reader takes back to the same places.
TEST(SequentialShape, AChangedShapeChangesTheWriterAndTheReaderAlike) {
    constexpr SequentialTable variant{
        "VARIANT", formats::ItemKind::real, {{{"a", 2, 3}, {"b", 1, 3}}}, 2, {1, 0}, 0};
    std::array<std::array<float, 4>, 4> table{};
    for (int a = 2; a <= 3; ++a) {
        for (int b = 1; b <= 3; ++b)
            table[std::size_t(a)][std::size_t(b)] = float(10 * a + b) + 0.5f;
    }
    const std::string bytes = formats::writeSequentialTable(variant, table);
    // b is the outer loop now: a run of a for each b, one run to a line.
    EXPECT_EQ("21.5,31.5\r\n22.5,32.5\r\n23.5,33.5\r\n\x1a", bytes);

    const std::string dir = fixtures::makeTempDirectory("variant");
    fixtures::writeFile(dir + "/VARIANT", bytes);
    console::SequentialFile file(dir + "/VARIANT");
    std::array<std::array<float, 4>, 4> back{};
    formats::readSequentialTable(file, variant, back);
    EXPECT_EQ(table, back);
    std::filesystem::remove_all(dir);

    // A table held in arrays of another shape is refused, not read into the wrong places.
    std::array<float, 4> flat{};
    EXPECT_THROW(formats::writeSequentialTable(variant, flat), std::logic_error);
}

TEST(SequentialShape, NumberItemsAreTheShortestTextThatReadsBackAsTheSameSingle) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {0.5f, ".5"},
        {-2.5f, "-2.5"},
        {1e7f, "1E+07"},
        {0, "0"},
        {0.123456789f, "0.12345679"},
        {16777216, "16777216"},
        {1e-5f, ".00001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, formats::itemNumberText(c.value)) << c.value;
}

TEST(EdtLimits, AValueIsValidBetweenItsBoundsBothIncluded) {
    formats::EdtLimits limits{};
    limits[2][formats::highestAccepted][1] = 75;
    limits[2][formats::lowestAccepted][1] = 10;
    limits[2][formats::highestAccepted][2] = 70;
    limits[2][formats::lowestAccepted][2] = 12;
    struct Case {
        int factorNo, sexCode;
        float value;
        bool valid;
    } cases[] = {
        {2, 1, 10, true},  {2, 1, 75, true}, {2, 1, 9.99f, false}, {2, 1, 75.01f, false},
        {2, 2, 10, false}, {2, 2, 70, true}, {2, 2, 71, false},    {3, 1, 0, true},
        {3, 1, 1, false},  {0, 1, 0, false}, {39, 1, 0, false},    {2, 3, 40, false},
        {2, 0, 40, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.valid, formats::isValidValue(limits, c.factorNo, c.sexCode, c.value))
            << "factor " << c.factorNo << ", sex " << c.sexCode << ", value " << c.value;
    }
}

}  // namespace
