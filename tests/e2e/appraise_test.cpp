// appraise, the batch command: the same rows as VITA1's run record whatever the number of
// threads, and its command line and failures as one table.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/e2e/batch_fixture.h"

namespace {

using fixtures::DefaultDiskette;

// The bundled records many times over, each record spread over two lines, so that the answer
// file is read in several pieces and records run on from one piece into the next.
std::string manyRecordsOverTwoLines() {
    std::string one = fixtures::bundledAnswers(), spread;
    std::size_t start = 0;
    while (start < one.size()) {
        std::size_t end = one.find("\r\n", start);
        if (end == std::string::npos) end = one.size();
        std::string line = one.substr(start, end - start);
        std::size_t middle = 0;
        for (int commas = 0; commas < 25; ++commas)
            middle = line.find(',', middle + 1);
        spread += line.substr(0, middle + 1) + "\r\n" + line.substr(middle + 1) + "\r\n";
        start = end + 2;
    }
    std::string all;
    for (int i = 0; i < 24; ++i)
        all += spread;
    return all;
}

std::vector<std::string> rowsWithoutRunFields(const std::string& text) {
    bool ended = false;
    std::vector<std::string> rows = fixtures::endedLines(text, ended);
    EXPECT_TRUE(ended);
    for (std::string& row : rows)
        row = fixtures::withoutRunFields(row);
    return rows;
}

TEST(Appraise, GivesVita1sRowsWithOneThreadAndWithEight) {
    DefaultDiskette disk(manyRecordsOverTwoLines());
    ASSERT_EQ(0, disk.runVita1()) << disk.file("err.log");
    const auto csv = rowsWithoutRunFields(disk.file("RUNLOG.CSV"));
    const auto jsonl = rowsWithoutRunFields(disk.file("RUNLOG.JSONL"));
    ASSERT_EQ(601u, csv.size());
    ASSERT_EQ(600u, jsonl.size());
    for (const char* jobs : {"1", "8"}) {
        SCOPED_TRACE(std::string(jobs) + " threads");
        ASSERT_EQ(0, disk.appraise(std::string("--jobs ") + jobs + " HDATA"))
            << disk.file("err.log");
        EXPECT_EQ(csv, rowsWithoutRunFields(disk.file("out.txt")));
        ASSERT_EQ(0, disk.appraise(std::string("--format jsonl --jobs=") + jobs + " - < HDATA",
                                   "out.jsonl"))
            << disk.file("err.log");
        auto fromStdin = rowsWithoutRunFields(disk.file("out.jsonl"));
        // Standard input is named stdin in the rows.
        for (std::string& row : fromStdin) {
            const std::string name = "\"file\":\"stdin\"";
            ASSERT_EQ(0u, row.find(name));
            row.replace(0, name.size(), "\"file\":\"HDATA\"");
        }
        EXPECT_EQ(jsonl, fromStdin);
    }
}

// A thread reuses what it appraises with from record to record: each row is what the record
// gives alone, whatever came before it (appraised, rejected or unreadable), in both formats.
TEST(Appraise, EachRowIsWhatItsRecordGivesAlone) {
    const std::string bundled = fixtures::bundledAnswers();
    std::vector<std::string> records;
    for (std::size_t start = 0; start < bundled.size();) {
        std::size_t end = bundled.find("\r\n", start);
        if (end == std::string::npos) end = bundled.size();
        records.push_back(bundled.substr(start, end - start) + "\r\n");
        start = end + 2;
    }
    ASSERT_EQ(25u, records.size());
    // Read as far as the sex code: the row shows the texts read and nothing of the record
    // before it.
    records.insert(records.begin() + 3,
                   "\"A BROKEN RECORD WITH A LONG NAME\",\"SECOND\",\"\",\"BAD-1\",X,1,44\r\n");
    std::string all;
    for (const std::string& record : records)
        all += record;
    DefaultDiskette disk(all);
    // A row from its id on: the file and record number differ between the runs.
    const auto fromId = [](const std::string& row) {
        if (row.starts_with("{")) return row.substr(row.find("\"id\":"));
        return row.substr(row.find(',', row.find(',') + 1) + 1);
    };
    for (const char* format : {"csv", "jsonl"}) {
        SCOPED_TRACE(format);
        const std::string options = std::string("--jobs 1 --format ") + format;
        // An unreadable record makes the status 1.
        ASSERT_EQ(1, disk.appraise(options + " HDATA")) << disk.file("err.log");
        auto together = rowsWithoutRunFields(disk.file("out.txt"));
        const std::size_t header = std::string(format) == "csv" ? 1 : 0;
        ASSERT_EQ(records.size() + header, together.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE(records[i]);
            fixtures::writeFile(disk.dir + "/ONE", records[i]);
            ASSERT_EQ(i == 3 ? 1 : 0, disk.appraise(options + " ONE", "one.txt"))
                << disk.file("err.log");
            const auto alone = rowsWithoutRunFields(disk.file("one.txt"));
            ASSERT_EQ(1 + header, alone.size());
            std::string row = fromId(alone.back());
            // The unreadable record's reason names its file.
            if (const std::size_t at = row.find("reading ONE"); at != std::string::npos)
                row.replace(at, 11, "reading HDATA");
            EXPECT_EQ(row, fromId(together[i + header]));
        }
        EXPECT_NE(std::string::npos, together[3 + header].find("unreadable"));
    }
}

// Each case: the command line, what is on the diskette, the exit status, and words that
// stderr (or the rows) must hold.
TEST(Appraise, CommandLineAndFailures) {
    struct Case {
        const char* what;
        std::string arguments;
        std::function<void(const std::string& dir)> prepare;
        int status;
        std::string inErrors;
        std::string inRows;
        std::string out = "out.txt";  // where stdout goes
    };
    const auto nothing = [](const std::string&) {};
    const std::vector<Case> cases = {
        {"help", "--help", nothing, 0, "", "Usage: appraise [--tables DIR]"},
        {"version", "--version", nothing, 0, "", "appraise (PC VIVORA) 1.0"},
        {"an unknown option", "--fast HDATA", nothing, 2,
         "unknown option --fast\nTry 'appraise --help'", ""},
        {"a format it does not write", "--format xml HDATA", nothing, 2,
         "--format is csv or jsonl, not \"xml\"", ""},
        {"no threads", "--jobs 0 HDATA", nothing, 2, "--jobs is a number of threads", ""},
        {"threads not a number", "--jobs many HDATA", nothing, 2, "not \"many\"", ""},
        {"an option without its value", "HDATA --output", nothing, 2, "--output needs a value", ""},
        {"no table directory", "--tables nowhere HDATA", nothing, 2,
         "error 53 (file not found) opening nowhere/SYSTAB", ""},
        {"a table missing", "HDATA",
         [](const std::string& d) { std::filesystem::remove(d + "/RDTH"); }, 2,
         "error 53 (file not found) opening ./RDTH", ""},
        {"a table too short", "HDATA",
         [](const std::string& d) { fixtures::writeFile(d + "/M1", "1,2,3\r\n\x1a"); }, 2,
         "error 62 (input past end) reading ./M1", ""},
        {"an answer file missing", "HDATA NOFILE", nothing, 1, "cannot open NOFILE", ",HDATA,25,"},
        {"a record that cannot be read, and the next line read again", "HDATA",
         [](const std::string& d) {
             const std::string good = fixtures::bundledAnswers();
             const std::size_t second = good.find("\r\n") + 2;
             fixtures::writeFile(d + "/HDATA", good.substr(0, second) +
                                                   "\"A\",\"B\",\"C\",\"BAD-1\",1,1,"
                                                   "FORTY\r\n" +
                                                   good.substr(second) + "\x1a");
         },
         1, "1 of 26 records could not be read",
         ",HDATA,2,BAD-1,A,B,1,1,0,unreadable,error 13 (type mismatch) reading HDATA: not a "
         "number: FORTY,"},
        {"output to a full disk", "HDATA", nothing, 2, "cannot write stdout: No space left", "",
         "/dev/full"},
        {"an output file in no directory", "--output none/rows.csv HDATA", nothing, 2,
         "cannot write none/rows.csv", ""},
        {"a device as the output file", "--output /dev/full HDATA", nothing, 2,
         "cannot write /dev/full: No space left on device", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DefaultDiskette disk;
        c.prepare(disk.dir);
        EXPECT_EQ(c.status, disk.appraise(c.arguments, c.out)) << disk.file("err.log");
        const std::string errors = disk.file("err.log");
        if (!c.inErrors.empty()) {
            EXPECT_NE(std::string::npos, errors.find(c.inErrors)) << errors;
        } else if (c.status == 0) {
            EXPECT_EQ("", errors);
        }
        const std::string rows = c.out == "out.txt" ? disk.file("out.txt") : "";
        if (!c.inRows.empty()) {
            EXPECT_NE(std::string::npos, rows.find(c.inRows)) << rows;
        }
        if (c.status == 2 && c.arguments.find("--output") == std::string::npos) {
            EXPECT_EQ("", rows) << "no rows from a run that could not start";
        }
    }
}

// The output file is replaced only when complete, keeping the mode of the one it replaces.
TEST(Appraise, OutputFileIsReplacedWhole) {
    DefaultDiskette disk;
    fixtures::writeFile(disk.dir + "/rows.csv", "earlier rows\n");
    std::filesystem::permissions(disk.dir + "/rows.csv", std::filesystem::perms(0640));
    ASSERT_EQ(0, disk.appraise("--output rows.csv HDATA")) << disk.file("err.log");
    const auto rows = appraisal::readCsvRows(disk.file("rows.csv"));
    EXPECT_EQ(26u, rows.size());
    EXPECT_EQ(std::filesystem::perms(0640),
              std::filesystem::status(disk.dir + "/rows.csv").permissions());
    EXPECT_EQ("", disk.file("out.txt"));
    // A run that cannot start leaves the file as it was.
    EXPECT_EQ(2, disk.appraise("--tables nowhere --output rows.csv HDATA"));
    EXPECT_EQ(26u, appraisal::readCsvRows(disk.file("rows.csv")).size());
    int named = 0;
    for (const auto& entry : std::filesystem::directory_iterator(disk.dir))
        named += entry.path().filename().string().find("rows.csv") != std::string::npos;
    EXPECT_EQ(1, named) << "no temporary left behind";
}

}  // namespace
