// VITA1's run record against what its reports print, and the run record's files: whole rows
// after a kill, appended to and never damaged, and a failure to write them that is not silent.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "console/basic_number.h"
#include "tests/e2e/batch_fixture.h"
#include "tests/support/program_process.h"

namespace {

using fixtures::DefaultDiskette;
using fixtures::Json;
using fixtures::JsonReader;

std::string trimmed(std::string text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// The record blocks of the printer file: each report copy and each rejection note ends with a
// form feed and a line end.
std::vector<std::string> recordBlocks(const std::string& printed) {
    std::vector<std::string> blocks;
    std::size_t start = printed.find("\r\n") + 2;  // after the control codes
    for (;;) {
        const std::size_t end = printed.find("\x0c\r\n", start);
        if (end == std::string::npos) break;
        blocks.push_back(printed.substr(start, end - start));
        start = end + 3;
    }
    return blocks;
}

std::vector<std::string> linesOf(const std::string& block) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= block.size()) {
        const std::size_t end = block.find("\r\n", start);
        lines.push_back(block.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return lines;
}

float number(const Json& value) {
    return std::stof(value.text);
}

std::string field(float value, int width, int decimals) {
    return console::formatNumericField(value, width, decimals, decimals > 0);
}

// Every record of the bundled answer file: the rejection lines of the rejected, and for the
// appraised the cause rows, the ages, the recommendations and the missing answers, each as
// its report prints it, parsed back and compared field by field.
TEST(RunRecord, EqualsWhatTheReportsPrint) {
    DefaultDiskette disk;
    ASSERT_EQ(0, disk.runVita1()) << disk.file("err.log");
    const std::vector<std::string> blocks = recordBlocks(disk.file("LPT1.PRN"));
    bool ended = false;
    const std::vector<std::string> rows = fixtures::endedLines(disk.file("RUNLOG.JSONL"), ended);
    ASSERT_TRUE(ended);
    ASSERT_EQ(25u, rows.size());
    ASSERT_EQ(rows.size(), blocks.size());
    const auto csv = appraisal::readCsvRows(disk.file("RUNLOG.CSV"));
    ASSERT_EQ(26u, csv.size());
    const std::vector<std::string>& header = csv[0];
    const auto column = [&](const std::string& name) {
        return std::size_t(std::find(header.begin(), header.end(), name) - header.begin());
    };
    int appraised = 0, rejected = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Json row = JsonReader::parse(rows[r]);
        const std::vector<std::string> lines = linesOf(blocks[r]);
        const std::string id = row["id"].text;
        SCOPED_TRACE(id);
        EXPECT_EQ(std::to_string(r + 1), row["record"].text);
        EXPECT_EQ(id, csv[r + 1][column("id")]);
        EXPECT_EQ(row["outcome"].text, csv[r + 1][column("outcome")]);
        if (row["outcome"].text == "rejected") {
            ++rejected;
            std::string printed;
            for (const std::string& line : lines) {
                if (trimmed(line).empty()) continue;
                printed += (printed.empty() ? "" : " ") + trimmed(line);
            }
            std::string reasons;
            for (const Json& reason : row["reasons"].items)
                reasons += (reasons.empty() ? "" : " ") + reason.text;
            EXPECT_EQ(printed, reasons);
            EXPECT_FALSE(reasons.empty());
            continue;
        }
        ASSERT_EQ("appraised", row["outcome"].text);
        ++appraised;
        EXPECT_NE(std::string::npos, lines[1].find(id)) << "the title line names the person";

        // The twelve cause rows, the remaining causes and the total.
        std::vector<std::string> causeRows;
        for (const std::string& line : lines) {
            if (line.size() >= 107 && line[15] == '|' && line[22] == '|' && line[57] == '|' &&
                line[66] == '|' && line[67] == '|' && line[16] != '-')
                causeRows.push_back(line);
        }
        ASSERT_EQ(14u, causeRows.size());
        const Json& causes = row["causes"];
        ASSERT_EQ(13u, causes.items.size());
        for (std::size_t k = 0; k < 13; ++k) {
            const Json& c = causes.items[k];
            const std::string& line = causeRows[k];
            EXPECT_EQ(trimmed(c["title"].text.substr(0, k < 12 ? 34 : 31)),
                      trimmed(line.substr(k < 12 ? 23 : 26, k < 12 ? 34 : 31)));
            EXPECT_EQ(field(number(c["average"]), 5, 0), line.substr(60, 5));
            EXPECT_EQ(field(number(c["appraised"]), 5, 0), line.substr(71, 5));
            EXPECT_EQ(field(number(c["achievable"]), 5, 0), line.substr(83, 5));
        }
        EXPECT_EQ(field(number(row["average_chance_total"]), 5, 0), causeRows[13].substr(60, 5));
        EXPECT_EQ(field(number(row["appraised_chance_total"]), 5, 0), causeRows[13].substr(71, 5));
        EXPECT_EQ(field(number(row["achievable_chance_total"]), 5, 0), causeRows[13].substr(83, 5));

        // The ages line.
        const auto ages = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind(std::string(54, ' ') + "AGE:", 0) == 0;
        });
        ASSERT_NE(lines.end(), ages);
        EXPECT_EQ(field(number(row["age"]), 2, 0), ages->substr(63, 2));
        EXPECT_EQ(field(number(row["appraised_age"]), 6, 1), ages->substr(70, 6));
        EXPECT_EQ(field(number(row["achievable_age"]), 6, 1), ages->substr(82, 6));
        EXPECT_EQ(field(number(row["age_difference"]), 6, 1), ages->substr(96, 6));

        // The recommendations, between the last note and the closing rule.
        const Json& recommendations = row["recommendations"];
        auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind(" * ACHIEVABLE AGE", 0) == 0;
        });
        if (recommendations.items.empty()) {
            EXPECT_EQ(lines.end(), first);
            EXPECT_NE(std::string::npos, blocks[r].find("ALL LIFESTYLE FACTORS ANALYZED"));
        } else {
            ASSERT_NE(lines.end(), first);
            for (std::size_t i = 0; i < recommendations.items.size(); ++i) {
                const Json& w = recommendations.items[i];
                const std::string& line = *(first + 1 + long(i));
                SCOPED_TRACE(line);
                if (line.find(" MM.") != std::string::npos) {
                    EXPECT_EQ(w["name"].text, trimmed(line.substr(34, 10)));
                    EXPECT_EQ(field(number(w["from"]), 3, 0), line.substr(68, 3));
                    EXPECT_EQ(field(number(w["to"]), 3, 0), line.substr(97, 3));
                } else if (line.find(" LBS.") != std::string::npos) {
                    EXPECT_EQ(w["name"].text, trimmed(line.substr(34, 10)));
                    EXPECT_EQ(field(number(w["from"]), 3, 0), line.substr(67, 3));
                    EXPECT_EQ(field(number(w["to"]), 3, 0), line.substr(96, 3));
                } else {
                    EXPECT_EQ(w["name"].text, trimmed(line.substr(34, 10)));
                    EXPECT_EQ(w["from_text"].text, trimmed(line.substr(54, 22)));
                    EXPECT_EQ(w["to_text"].text, trimmed(line.substr(84, 22)));
                }
            }
            const std::string& after = *(first + 1 + long(recommendations.items.size()));
            EXPECT_EQ(std::string(33, ' ') + "******************************====***=",
                      after.substr(0, 71));
        }

        // The missing answers at the end of the closing notes.
        std::vector<std::string> missing;
        const auto notice = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("THESE QUESTIONS CONCERN THE FOLLOWING CONDITIONS:") != std::string::npos;
        });
        if (notice != lines.end()) {
            for (auto it = notice + 1; it != lines.end() && !it->empty(); ++it)
                missing.push_back(trimmed(*it));
        }
        std::vector<std::string> recorded;
        for (const Json& name : row["missing"].items)
            recorded.push_back(name.text);
        EXPECT_EQ(missing, recorded);
        EXPECT_EQ(row["appraised_age"].text, csv[r + 1][column("appraised_age")]);
    }
    EXPECT_EQ(20, appraised);
    EXPECT_EQ(5, rejected);
}

// Rows are written whole as each record is finished: a run killed part-way leaves only lines
// that parse, each ended, and a later run appends to the same files.
TEST(RunRecord, AKilledRunKeepsWholeRowsAndTheNextRunAppends) {
    std::string answers;
    for (int i = 0; i < 400; ++i)
        answers += fixtures::bundledAnswers();
    DefaultDiskette disk(answers);
    {
        fixtures::ProcessOptions options;
        options.directory = disk.dir;
        options.program = "VITA1.EXE";
        options.environment = {"VIVORA_RUNLOG=RUNLOG.CSV:RUNLOG.JSONL"};
        fixtures::ProgramProcess vita1(options);
        const bool started = fixtures::eventually([&] {
            std::error_code ec;
            return std::filesystem::file_size(disk.dir + "/RUNLOG.JSONL", ec) > 20000 && !ec;
        });
        ASSERT_TRUE(started);
        ::kill(vita1.pid(), SIGKILL);
        EXPECT_EQ(128 + SIGKILL, vita1.wait());
    }
    const std::string csvBefore = disk.file("RUNLOG.CSV");
    const std::string jsonBefore = disk.file("RUNLOG.JSONL");
    // A SIGKILL can stop the kernel between two pages of the one write of a row: then, and only
    // then, the last row is cut, and the file ends at a multiple of the page size.
    const auto pageSize = std::size_t(::sysconf(_SC_PAGESIZE));
    const auto cutByTheKill = [&](const std::string& text) {
        return !text.empty() && text.back() != '\n' && text.size() % pageSize == 0;
    };
    for (const std::string* text : {&csvBefore, &jsonBefore}) {
        const std::string whole =
            cutByTheKill(*text) ? text->substr(0, text->rfind('\n') + 1) : *text;
        bool ended = false;
        const auto lines = fixtures::endedLines(whole, ended);
        EXPECT_TRUE(ended) << "the last row is whole, or cut at a page by the kill: "
                           << text->size() << " bytes";
        EXPECT_LT(lines.size(), 10000u) << "killed before the end";
        if (text == &jsonBefore) {
            for (const std::string& line : lines)
                EXPECT_NO_THROW(JsonReader::parse(line)) << line;
        } else {
            const auto rows = appraisal::readCsvRows(whole);
            for (const auto& row : rows)
                EXPECT_EQ(rows[0].size(), row.size());
        }
    }

    // A writer elsewhere left a last line without its end: the next run's rows start on a line
    // of their own, after everything that was there.
    fixtures::writeFile(disk.dir + "/HDATA", fixtures::bundledAnswers() + "\x1a");
    fixtures::writeFile(disk.dir + "/RUNLOG.JSONL", jsonBefore + "{\"cut\":");
    ASSERT_EQ(0, disk.runVita1()) << disk.file("err.log");
    const std::string csvAfter = disk.file("RUNLOG.CSV");
    const std::string jsonAfter = disk.file("RUNLOG.JSONL");
    ASSERT_EQ(csvBefore, csvAfter.substr(0, csvBefore.size()));
    ASSERT_EQ(jsonBefore + "{\"cut\":\n", jsonAfter.substr(0, jsonBefore.size() + 8));
    std::string csvAdded = csvAfter.substr(csvBefore.size());
    if (cutByTheKill(csvBefore)) {  // the rows start on a line of their own
        ASSERT_EQ('\n', csvAdded.front());
        csvAdded.erase(0, 1);
    }
    const auto added = appraisal::readCsvRows(csvAdded);
    ASSERT_EQ(25u, added.size()) << "no second header";
    EXPECT_EQ("1", added[0][4]);
    EXPECT_NE(appraisal::readCsvRows(csvBefore)[1][0], added[0][0]) << "a run of its own";
    bool ended = false;
    const auto jsonAdded = fixtures::endedLines(jsonAfter.substr(jsonBefore.size() + 8), ended);
    ASSERT_EQ(25u, jsonAdded.size());
    for (const std::string& line : jsonAdded)
        EXPECT_NO_THROW(JsonReader::parse(line));
}

// A run record that cannot be written stops the run through the error handler, like a full
// diskette: without a key the program ends with status 2 naming the file, and with ESC it
// does not end as if it had succeeded. The report printed before is delivered.
TEST(RunRecord, AFailureToWriteItIsNotSilent) {
    struct Case {
        const char* what;
        const char* keys;
        int status;
        const char* message;
    } cases[] = {
        {"no key can come", "", 2,
         "error 61 (disk full) writing RUNLOG.CSV: No space left on device (HDATA record 1)"},
        {"ESC twice", "\x1b\x1b", 1, "the run record lacks the row of HDATA record 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DefaultDiskette disk;
        std::filesystem::create_symlink("/dev/full", disk.dir + "/RUNLOG.CSV");  // a full disk
        fixtures::ProcessOptions options;
        options.directory = disk.dir;
        options.program = "VITA1.EXE";
        options.environment = {"VIVORA_RUNLOG=RUNLOG.CSV"};
        fixtures::ProgramProcess vita1(options);
        ASSERT_TRUE(vita1.shows("DISK IF FULL AND PROGRAM IS UNABLE TO CONTINUE"));
        if (*c.keys) vita1.type(c.keys);
        vita1.closeInput();
        EXPECT_EQ(c.status, vita1.wait());
        const std::string errors = vita1.errors();
        EXPECT_NE(std::string::npos, errors.find(c.message)) << errors;
        EXPECT_EQ(1, std::count(errors.begin(), errors.end(), '\n')) << errors;
        const std::string printed = disk.file("LPT1.PRN");
        EXPECT_NE(std::string::npos, printed.find("HD-01")) << "the report is delivered";
        EXPECT_EQ(std::string::npos, printed.find("HD-02"));
    }
}

// The record loop gathers the printer's bytes across records, but its first poll delivers the
// control codes: a printer that cannot be reached stops the run before any record is appraised,
// so no row stands for a report that was never printed.
TEST(RunRecord, APrinterThatCannotBeReachedIsMetBeforeTheFirstRow) {
    DefaultDiskette disk;
    fixtures::ProcessOptions options;
    options.directory = disk.dir;
    options.program = "VITA1.EXE";
    options.environment = {"VIVORA_RUNLOG=RUNLOG.CSV",
                           "VIVORA_PRINTER=" + disk.dir + "/MISSING/LPT1.PRN"};
    fixtures::ProgramProcess vita1(options);
    ASSERT_TRUE(vita1.shows("PRINTER NOT READY"));
    vita1.closeInput();
    EXPECT_EQ(2, vita1.wait());
    const std::string errors = vita1.errors();
    for (const char* part :
         {"No such file or directory (HDATA record 1)", "5 bytes of 1 statement not printed"}) {
        EXPECT_NE(std::string::npos, errors.find(part)) << errors;
    }
    EXPECT_FALSE(std::filesystem::exists(disk.dir + "/RUNLOG.CSV"));
}

}  // namespace
