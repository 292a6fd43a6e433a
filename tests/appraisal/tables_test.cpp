// Table loading and the record numbers of the random-access tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <optional>

#include "appraisal/console_host.h"
#include "appraisal/memory_tables.h"
#include "appraisal/tables.h"
#include "console/basic_error.h"
#include "console/basic_number.h"
#include "tests/appraisal/run_helpers.h"
#include "tests/support/test_console.h"

namespace {

// Neutral tables whose number tables hold a different value in every record.
fixtures::TableSet variedNumberTables() {
    auto set = fixtures::neutralTables();
    for (int n = 1; n <= 112; ++n)
        set.rm2[std::size_t(n)] = {0, 0.1f * float(n), -2.5f, 1e-7f, 3e9f, 1, 0.93f, float(n)};
    for (int n = 1; n <= 264; ++n) {
        set.topCause[std::size_t(n)][1] = std::int16_t(n % 52 + 1);
        set.topCause[std::size_t(n)][14] = std::int16_t(-n);
        set.dyingChance[std::size_t(n)][13] = 1234.5f + float(n);
    }
    return set;
}

using namespace appraisal;

TEST(TableKeys, RecordNumbersOfTheRandomAccessTables) {
    EXPECT_EQ(1, topRecordNo(1, 10));  // white man aged 10
    EXPECT_EQ(66, topRecordNo(1, 75));
    EXPECT_EQ(67, topRecordNo(2, 10));
    EXPECT_EQ(264, topRecordNo(4, 75));    // black woman aged 75
    EXPECT_EQ(12, rwtRecordNoFor(69, 1));  // man 5 ft 7 in, 69 inches in shoes
    EXPECT_EQ(36, rwtRecordNoFor(66, 2));  // woman 5 ft 4 in, 66 inches in shoes
    EXPECT_EQ(1, rwtRecordNoFor(58, 1));
    EXPECT_EQ(28, rwtRecordNoFor(58, 2));
    EXPECT_EQ(101, levelRecordRounded(15, 3));
    EXPECT_EQ(98, levelRecordRounded(15, 0));  // value 0: the record before the factor's first
    EXPECT_EQ(102, levelRecordRounded(15, 3.5f));
    EXPECT_EQ(101, levelRecordTruncated(15, 3.9f));
    EXPECT_EQ(6 * 9 + 2, smokingRecordRounded(0, 2));  // 0 years is row 10
    EXPECT_EQ(6 * 3 + 4, smokingRecordRounded(4, 4));
}

// A table whose numbers are spread over lines in any way loads the same values.
TEST(TableLoading, ItemsMaySpreadOverLinesInAnyWay) {
    fixtures::Diskette disk;
    std::string oneLine, onePerLine, mixed;
    for (int i = 1; i <= 172; ++i) {
        const std::string n = std::to_string(i) + ".5";
        oneLine += n + (i < 172 ? "," : "\r\n");
        onePerLine += n + "\r\n";
        mixed += n + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? " , " : ",");
    }
    for (const std::string& text : {oneLine, onePerLine, mixed}) {
        fixtures::writeFile("OWTAB", text + "\x1a");
        console::SequentialFile file("OWTAB");
        Tables tables;
        readOwTab(file, tables);
        EXPECT_EQ(1.5f, tables.owTab[1][1]);
        EXPECT_EQ(2.5f, tables.owTab[1][2]);
        EXPECT_EQ(172.5f, tables.owTab[86][2]);
    }
}

TEST(TableLoading, ReadOrdersPutEachItemInItsPlace) {
    fixtures::Diskette disk;
    auto set = fixtures::neutralTables();
    set.sysTab[3][4][2] = 0.25f;
    set.m1[40] = {0, 12, 3, 1, 9, 4};
    set.ageTab[79][4] = 77777;
    set.edt[38][2][2] = 1;
    set.causeTitle[53] = "ALL OTHER, REMAINING";
    set.write(".");
    auto console = fixtures::testConsole();
    Tables tables;
    loadSequentialTables(*console, tables);
    CheckResult checks;
    loadEdt(*console, checks);
    EXPECT_EQ(0.25f, tables.sysTab[3][4][2]);
    EXPECT_EQ(1.0f, tables.sysTab[3][4][1]);
    EXPECT_EQ((formats::M1Row{12, 3, 1, 9, 4}), tables.m1[40]);
    EXPECT_EQ(77777.0f, tables.ageTab[79][4]);
    EXPECT_EQ(1.0f, checks.edtLimit[38][2][2]);
    EXPECT_EQ(75.0f, checks.edtLimit[2][1][1]);
    EXPECT_EQ("ALL OTHER, REMAINING", tables.causeTitle[53]);
    EXPECT_EQ("TOTAL", tables.causeTitle[54]);
}

TEST(TableRecords, FieldsOfEachRandomAccessTable) {
    fixtures::Diskette disk;
    auto set = fixtures::neutralTables();
    set.rm2[2] = {0, 2.8f, 0.93f, 0.65f, 1, 1, 1, 1};
    set.topCause[264][12] = 52;
    set.dyingChance[264][13] = 1234.5f;
    set.factorName[15] = "WEIGHT";
    set.write(".");
    console::RandomFile rm2("RM2", formats::rm2.recordLength());
    rm2.get(2);
    EXPECT_EQ(0.93f, rm2FieldOf(rm2, 2));
    EXPECT_EQ(2.8f, rm2FieldOf(rm2, 1));
    console::RandomFile rtop12("RTOP12", formats::rtop12.recordLength());
    rtop12.get(264);
    EXPECT_EQ(52, topCausesOf(rtop12)[12]);
    console::RandomFile rdth("RDTH", formats::rdth.recordLength());
    rdth.get(264);
    EXPECT_EQ(1234.5f, dyingChancesOf(rdth)[13]);
    console::RandomFile names("RRSKFCT", formats::rrskfct.recordLength());
    names.get(15);
    EXPECT_EQ("WEIGHT  ", factorNameOf(names));
    names.get(39);  // beyond the end: zero bytes
    EXPECT_EQ(std::string(8, '\0'), factorNameOf(names));
}

// A record cut short anywhere reads its missing bytes as zeros, in the fields read directly
// from their place as in the general field reader; negative and large integers keep their sign.
TEST(TableRecords, FieldsOfARecordCutShortAtEveryLength) {
    std::vector<std::uint8_t> record(
        std::size_t(std::max(formats::rtop12.recordLength(), formats::rdth.recordLength())));
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = std::uint8_t(0x35 + i * 37);
    record[1] = 0xff;  // the first cause is negative
    for (std::size_t length = 0; length <= record.size(); ++length) {
        const RecordBytes top(record.data(),
                              std::min(length, std::size_t(formats::rtop12.recordLength())));
        const auto causes = topCausesOf(top);
        for (std::size_t j = 1; j < causes.size(); ++j)
            EXPECT_EQ(formats::integerField(formats::rtop12.fields[j - 1], top), causes[j])
                << "field " << j << " of " << length << " bytes";
        const RecordBytes deaths(record.data(),
                                 std::min(length, std::size_t(formats::rdth.recordLength())));
        const auto chances = dyingChancesOf(deaths);
        for (std::size_t j = 1; j < chances.size(); ++j)
            EXPECT_EQ(formats::singleField(formats::rdth.fields[j - 1], deaths), chances[j]);
    }
    EXPECT_EQ(std::int16_t(-203), topCausesOf(RecordBytes(record))[1]);  // 0xff35
}

// The batch command's tables, decoded once, give every field of every record as the record read
// from the file does, also for the record numbers outside the table (zero bytes).
TEST(TableRecords, DecodedTablesGiveTheFieldsOfTheRecordsRead) {
    fixtures::Diskette disk;
    auto set = variedNumberTables();
    set.write(".");
    const auto tables = loadTableSet(".");
    MemoryHost host(*tables);
    struct Case {
        const formats::RandomTable& table;
        long lastRecord;
    };
    for (const Case& c : {Case{formats::rm2, 112}, Case{formats::rwttab, long(set.rwtTab.size())},
                          Case{formats::rtop12, 264}, Case{formats::rdth, 264}}) {
        SCOPED_TRACE(c.table.fileName);
        console::RandomFile file(c.table.fileName, c.table.recordLength());
        OpenTable table;
        table.open(host, c.table);
        ASSERT_NE(nullptr, table.decoded(1));
        for (long n = -1; n <= c.lastRecord + 2; ++n) {
            file.get(n);
            if (&c.table == &formats::rm2) {
                for (int k = 1; k <= 7; ++k)
                    ASSERT_EQ(rm2FieldOf(file, k), rm2FieldOf(table, n, k)) << n;
            } else if (&c.table == &formats::rwttab) {
                ASSERT_EQ(desirableWeightsOf(file), desirableWeightsOf(table, n)) << n;
            } else if (&c.table == &formats::rtop12) {
                ASSERT_EQ(topCausesOf(file), topCausesOf(table, n)) << n;
            } else {
                ASSERT_EQ(dyingChancesOf(file), dyingChancesOf(table, n)) << n;
            }
        }
    }
    // The texts, kept by record, as the records read give them.
    for (const formats::RandomTable* texts :
         {&formats::rrskfct, &formats::rprthed, &formats::rsmohed}) {
        console::RandomFile file(texts->fileName, texts->recordLength());
        for (long n = -1; n <= file.recordCount() + 2; ++n) {
            file.get(n);
            ASSERT_EQ(textOf(file, *texts), host.textAt(*texts, n)) << texts->fileName << n;
        }
    }
}

// VITA1's hosts keep each table's file from one open to the next. A host that opens a table
// another host holds open gets a file of its own; a host that goes closes what it holds; and a
// change to a table between two opens is seen at the second.
TEST(TableFiles, EachHostHoldsItsOwnOpenOfATable) {
    fixtures::Diskette disk;
    auto set = fixtures::neutralTables();
    set.rm2[5][3] = 2.5f;
    set.write(".");
    auto console = fixtures::testConsole("VITA1.EXE");
    std::vector<std::string> events;
    console::fileTracker().events = &events;
    const int before = console::fileTracker().openCount;
    const auto fieldOf = [](ConsoleHost& host) {
        return rm2FieldOf(host.readRecord(formats::rm2, 5), 3);
    };
    {
        ConsoleHost first(*console);
        first.openTable(formats::rm2);
        {
            ConsoleHost second(*console);
            second.openTable(formats::rm2);
            EXPECT_EQ(before + 2, console::fileTracker().openCount);
            EXPECT_EQ(2.5f, fieldOf(first));
            EXPECT_EQ(2.5f, fieldOf(second));
            second.closeTable(formats::rm2);
            second.openTable(formats::rm2);
            EXPECT_EQ(2.5f, fieldOf(second));
        }
        EXPECT_EQ(before + 1, console::fileTracker().openCount);
        EXPECT_EQ(2.5f, fieldOf(first));
        set.rm2[5][3] = -4.0f;
        set.write(".");
        first.closeTable(formats::rm2);
        first.openTable(formats::rm2);
        EXPECT_EQ(-4.0f, fieldOf(first));
        ConsoleHost third(*console);
        third.openTable(formats::rm2);
        EXPECT_EQ(-4.0f, fieldOf(third));
    }
    console::fileTracker().events = nullptr;
    EXPECT_EQ(before, console::fileTracker().openCount);
    const std::vector<std::string> expected = {"open RM2",  "open RM2",  "close RM2", "open RM2",
                                               "close RM2", "close RM2", "open RM2",  "open RM2",
                                               "close RM2", "close RM2"};
    EXPECT_EQ(expected, events);
}

}  // namespace

// VITA1's hosts hand out the number tables decoded whole while they hold the kept file: every
// field as the record read from the file gives it, a record cut short by the end of the file
// included, and a change to a table between two opens is seen at the second. The batch
// command's tables, loaded from the same files, give the same fields.
TEST(TableFiles, DecodedKeptTablesAreTheRecordsOfTheFileAsItIsAtTheOpen) {
    fixtures::Diskette disk;
    auto set = variedNumberTables();
    auto console = fixtures::testConsole("VITA1.EXE");
    const auto expectRecordsRead = [&](const formats::RandomTable& t, Host& host) {
        SCOPED_TRACE(t.fileName);
        console::RandomFile file(t.fileName, t.recordLength());
        OpenTable table;
        table.open(host, t);
        ASSERT_NE(nullptr, table.decoded(1));
        for (long n = -1; n <= file.recordCount() + 2; ++n) {
            file.get(n);
            if (&t == &formats::rm2) {
                for (int k = 1; k <= 7; ++k)
                    ASSERT_EQ(rm2FieldOf(file, k), rm2FieldOf(table, n, k)) << n;
            } else if (&t == &formats::rwttab) {
                ASSERT_EQ(desirableWeightsOf(file), desirableWeightsOf(table, n)) << n;
            } else if (&t == &formats::rtop12) {
                ASSERT_EQ(topCausesOf(file), topCausesOf(table, n)) << n;
            } else {
                ASSERT_EQ(dyingChancesOf(file), dyingChancesOf(table, n)) << n;
            }
        }
    };
    const formats::RandomTable* const numberTables[] = {&formats::rm2, &formats::rwttab,
                                                        &formats::rtop12, &formats::rdth};
    // Whole records; then each table changed in place (same size) and cut short by a record's
    // part, of nonzero bytes and of zero bytes.
    for (const std::string& tail :
         {std::string(), std::string(), std::string("\x81\x40\x7f", 3), std::string(5, '\0')}) {
        set.rm2[7][2] += 1.0f;
        set.topCause[9][3] = std::int16_t(set.topCause[9][3] + 1);
        set.rwtTab[3][1] += 2.0f;
        set.dyingChance[11][4] += 0.5f;
        set.write(".");
        for (const formats::RandomTable* t : numberTables) {
            if (!tail.empty()) {
                std::ofstream(t->fileName, std::ios::binary | std::ios::app) << tail;
            }
            ConsoleHost host(*console);
            expectRecordsRead(*t, host);
        }
        const auto loaded = loadTableSet(".");
        MemoryHost batch(*loaded);
        for (const formats::RandomTable* t : numberTables) {
            SCOPED_TRACE("batch");
            expectRecordsRead(*t, batch);
        }
    }
}

// A real made whole by a host is console::toInt16's answer, the 16-bit bounds and the halves
// included; a value that does not fit is error 6 with the place named (the batch command's
// host, which passes the error on).
TEST(Hosts, WholeIsTheSixteenBitIntegerOrErrorSix) {
    const double values[] = {0.0,
                             0.49,
                             0.5,
                             -0.5,
                             2.5,
                             -2.5,
                             32767.0,
                             32767.49,
                             32767.5,
                             -32768.0,
                             -32768.49,
                             -32768.5,
                             65535.0,
                             1e10,
                             -1e300,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    const TableSet set;
    MemoryHost host(set);
    fixtures::Diskette disk;
    auto console = fixtures::testConsole("VITA1.EXE");
    ConsoleHost vita1(*console);
    for (const double v : values) {
        SCOPED_TRACE(v);
        std::optional<std::int16_t> expected;
        try {
            expected = console::toInt16(v, "here");
        } catch (const console::BasicError&) {
        }
        if (expected) {
            EXPECT_EQ(*expected, host.whole(v, "here"));
            EXPECT_EQ(*expected, vita1.whole(v, "here"));
            continue;
        }
        try {
            host.whole(v, "computing the age class");
            ADD_FAILURE() << "no error";
        } catch (const console::BasicError& e) {
            EXPECT_EQ(console::error::overflow, e.number());
            EXPECT_EQ("computing the age class", e.where());
        }
    }
}
