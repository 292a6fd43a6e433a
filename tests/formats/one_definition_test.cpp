// One definition of each table file: the table compiler describes every file by the layout
// object the program reads it with, and what the compiler writes from data/ the program reads
// back value for value.
#include <gtest/gtest.h>

#include <filesystem>

#include "appraisal/tables.h"
#include "formats/smoke.h"
#include "tests/appraisal/run_helpers.h"
#include "tests/support/test_console.h"
#include "tests/tools/tool_fixture.h"

namespace {

// The first test compares addresses, not contents: an equal copy of a layout would fail, since a
// change to the program's layout must reach the compiler without a second edit. The second test
// then runs the data through both sides: the checked sources are written as table files, the
// program's own loaders and field readers take them in, and each value is compared with its source
// cell. Reals are compared exactly, without a tolerance.
TEST(OneDefinition, TheCompilerTakesTheLayoutObjectsTheProgramsRead) {
    const std::pair<const char*, const formats::SequentialTable*> shapes[] = {
        {"SYSTAB", &formats::sysTab}, {"DIATAB", &formats::diaTab}, {"M1", &formats::m1},
        {"OWTAB", &formats::owTab},   {"AGETAB", &formats::ageTab}, {"TITLES", &formats::titles},
        {"EDT", &formats::edt},
    };
    for (const auto& [name, shape] : shapes) {
        const tabletools::Layout* layout = tabletools::layoutForFile(name);
        ASSERT_NE(nullptr, layout) << name;
        EXPECT_EQ(shape, layout->shape) << name;
    }
    const std::pair<const char*, const formats::RandomTable*> records[] = {
        {"RRSKFCT", &formats::rrskfct}, {"RM2", &formats::rm2},     {"RWTTAB", &formats::rwttab},
        {"RTOP12", &formats::rtop12},   {"RDTH", &formats::rdth},   {"RPRTHED", &formats::rprthed},
        {"RSMOHED", &formats::rsmohed}, {"SMOKE", &formats::smoke},
    };
    for (const auto& [name, table] : records) {
        const tabletools::Layout* layout = tabletools::layoutForFile(name);
        ASSERT_NE(nullptr, layout) << name;
        EXPECT_EQ(table, layout->records) << name;
        // The sizes must agree before the loop, which indexes both lists with one counter. The
        // names are then compared in order, so two swapped columns fail even though the count is
        // right.
        ASSERT_EQ(table->fields.size(), layout->valueColumns.size()) << name;
        for (std::size_t i = 0; i < table->fields.size(); ++i)
            EXPECT_EQ(table->fields[i].name, layout->valueColumns[i].name) << name;
    }
    // The 7 sequential and 8 random-access tables make 15, so a layout added to the compiler but
    // not listed here fails.
    EXPECT_EQ(std::size(shapes) + std::size(records), tabletools::layouts().size());
}

TEST(OneDefinition, WhatTheCompilerWritesTheProgramReadsValueForValue) {
    fixtures::Diskette disk;
    const tabletools::TableSet set = toolfixture::checkedSources(toolfixture::defaultSources);
    // The loaders below read these files, so writing must come first.
    tabletools::writeTableFiles(set, ".");
    // Finds the source cell of an item through the layout's own mapping from item index to row and
    // column, so the test holds no second idea of the order.
    const auto& cellOf = [&](const char* name, const formats::ItemIndex& index) {
        const tabletools::Table& table = set.at(name);
        return table.cell(table.layout->rowOf(index), table.layout->columnOf(index));
    };

    auto console = fixtures::testConsole("VITA1.EXE");
    appraisal::Tables tables;
    appraisal::loadSequentialTables(*console, tables);
    appraisal::CheckResult checks;
    appraisal::loadEdt(*console, checks);
    // Counts the comparisons, because a walk that visits too few items would otherwise pass
    // unnoticed.
    int compared = 0;
    // Every item of the sequential tables, in the program's tables.
    formats::forEachItem(formats::sysTab, [&](const formats::ItemIndex& i) {
        EXPECT_EQ(cellOf("SYSTAB", i).real, tables.sysTab[i[0]][i[1]][i[2]]);
        EXPECT_EQ(cellOf("DIATAB", i).real, tables.diaTab[i[0]][i[1]][i[2]]);
        compared += 2;
    });
    formats::forEachItem(formats::edt, [&](const formats::ItemIndex& i) {
        EXPECT_EQ(cellOf("EDT", i).real, checks.edtLimit[i[0]][i[1]][i[2]]);
        ++compared;
    });
    formats::forEachItem(formats::owTab, [&](const formats::ItemIndex& i) {
        EXPECT_EQ(cellOf("OWTAB", i).real, tables.owTab[i[0]][i[1]]);
        ++compared;
    });
    formats::forEachItem(formats::ageTab, [&](const formats::ItemIndex& i) {
        EXPECT_EQ(cellOf("AGETAB", i).real, tables.ageTab[i[0]][i[1]]);
        ++compared;
    });
    formats::forEachItem(formats::m1, [&](const formats::ItemIndex& i) {
        // The second index counts columns from 1 and m1Columns holds member pointers from 0, so
        // column 1 takes element 0.
        EXPECT_EQ(cellOf("M1", i).integer,
                  tables.m1[i[0]].*formats::m1Columns[std::size_t(i[1] - 1)]);
        ++compared;
    });
    formats::forEachItem(formats::titles, [&](const formats::ItemIndex& i) {
        EXPECT_EQ(cellOf("TITLES", i).text, tables.causeTitle[i[0]]);
        ++compared;
    });
    // 1478 items in all; a table that changes its size needs its term changed here.
    EXPECT_EQ(120 + 120 + 152 + 172 + 300 + 560 + 54, compared);

    // Every record of the random-access tables, through the program's field readers.
    const auto eachRecord = [&](const formats::RandomTable& layout, const auto& check) {
        const tabletools::Table& table = set.at(layout.fileName);
        auto file = appraisal::openRandom(*console, layout);
        for (int r = 0; r < table.count(); ++r) {
            file->get(r + 1);
            check(*file, table.row(r).cells);
        }
        // With no rows the loop would compare nothing and still pass.
        EXPECT_LT(0, table.count()) << layout.fileName;
    };
    eachRecord(formats::rrskfct, [](const console::RandomFile& f, const auto& cells) {
        // The source text has no padding but the program returns the full 8-byte field, so
        // "ALCOHOL" needs one blank. The subtraction is unsigned and relies on texts of at most 8
        // characters.
        EXPECT_EQ(cells[0].text + std::string(8 - cells[0].text.size(), ' '),
                  appraisal::factorNameOf(f));
    });
    eachRecord(formats::rm2, [](const console::RandomFile& f, const auto& cells) {
        for (std::size_t k = 1; k <= formats::rm2Fields.size(); ++k)
            EXPECT_EQ(cells[k - 1].single(), appraisal::rm2FieldOf(f, int(k)));
    });
    eachRecord(formats::rwttab, [](const console::RandomFile& f, const auto& cells) {
        const auto weights = appraisal::desirableWeightsOf(f);
        // The program's arrays are used from element 1 and the cells from 0, here and in the two
        // checks after this one.
        for (std::size_t k = 1; k <= 3; ++k)
            EXPECT_EQ(cells[k - 1].single(), weights[k]);
    });
    eachRecord(formats::rtop12, [](const console::RandomFile& f, const auto& cells) {
        const auto causes = appraisal::topCausesOf(f);
        for (std::size_t j = 1; j <= 14; ++j)
            EXPECT_EQ(cells[j - 1].integer, causes[j]);
    });
    eachRecord(formats::rdth, [](const console::RandomFile& f, const auto& cells) {
        const auto chances = appraisal::dyingChancesOf(f);
        for (std::size_t j = 1; j <= 14; ++j)
            EXPECT_EQ(cells[j - 1].single(), chances[j]);
    });
    // Both text tables share one reader, which is told the layout; their fields are 20 bytes wide.
    for (const formats::RandomTable* texts : {&formats::rprthed, &formats::rsmohed}) {
        eachRecord(*texts, [&](const console::RandomFile& f, const auto& cells) {
            EXPECT_EQ(cells[0].text + std::string(20 - cells[0].text.size(), ' '),
                      appraisal::textOf(f, *texts));
        });
    }
}

}  // namespace
