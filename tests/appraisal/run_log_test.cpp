// VITA1's run record on a test console: the row of each finished record, and of the person
// whose copies ESC cut short; the setting that turns it off or names files it cannot write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include "appraisal/run_log.h"
#include "appraisal/run_record.h"
#include "console/basic_number.h"
#include "console/cp437.h"
#include "tests/appraisal/run_helpers.h"

namespace {

using fixtures::AnswerLine;

AnswerLine person(const std::string& id, float age) {
    AnswerLine r;
    r.idText = id;
    r.answer[1] = age;
    r.answer[2] = 5;
    r.answer[3] = 8;
    r.answer[4] = 150;
    r.answer[5] = 3;
    return r;
}

// Sets VIVORA_RUNLOG for one run of the program in this process.
class RunLogSetting {
  public:
    explicit RunLogSetting(const char* value) { ::setenv("VIVORA_RUNLOG", value, 1); }
    ~RunLogSetting() { ::unsetenv("VIVORA_RUNLOG"); }
};

std::vector<std::vector<std::string>> rowsOf(const std::string& file) {
    return appraisal::readCsvRows(fixtures::readFile(file));
}

TEST(RunLog, ARowForEachRecordAsItIsFinished) {
    fixtures::Diskette disk;
    fixtures::neutralTables().write(".");
    fixtures::writeHdata(".", {person("OK-1", 40), person("YOUNG", 8), person("OK-2", 50)});
    fixtures::writePrintStyle(".", 0, 0, 0, 2);
    auto run = fixtures::runAppraisal();
    ASSERT_EQ(0, run.status);
    const auto rows = rowsOf("RUNLOG.CSV");
    ASSERT_EQ(4u, rows.size());
    EXPECT_EQ("run", rows[0][0]);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"OK-1", "appraised"}, {"YOUNG", "rejected"}, {"OK-2", "appraised"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ("HDATA", rows[i + 1][3]);
        EXPECT_EQ(std::to_string(i + 1), rows[i + 1][4]);
        EXPECT_EQ(expected[i].first, rows[i + 1][5]);
        EXPECT_EQ(expected[i].second, rows[i + 1][11]);
        EXPECT_EQ(rows[1][0], rows[i + 1][0]) << "one run";
        EXPECT_EQ("2026-12-20", rows[i + 1][1]);
    }
    EXPECT_EQ("*** THE VALUE OF  8 IS INVALID FOR FACTOR2", rows[2][12]);
    EXPECT_FALSE(std::filesystem::exists("RUNLOG.JSONL"));
}

// Another writer's incomplete line between two rows of one run, and a second run after it:
// every row of a run starts on a line of its own, also where the file ended at the run's own
// last row when it was seen before.
TEST(RunLog, AnotherWritersIncompleteLineBetweenRowsGetsItsLineEnd) {
    fixtures::Diskette disk;
    appraisal::AnswerRecord answers;
    answers.idText = "ID";
    const auto append = [](const std::string& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
    };
    const auto row = [&](appraisal::RunLog& log, long recordNo) {
        log.writeAtEnd(recordNo, appraisal::unreadableRecord(answers, "test"));
    };
    for (const auto& [name, format] : {std::pair{"R.CSV", appraisal::RowFormat::csv},
                                       std::pair{"R.JSONL", appraisal::RowFormat::jsonl}}) {
        const std::string lineEnd = format == appraisal::RowFormat::csv ? "\r\n" : "\n";
        {
            appraisal::RunLog log({{name, format}});
            log.setRun({"RUN", "2026-12-20", "10:00:00"});
            row(log, 1);
            row(log, 2);
            append(name, "PARTIAL");
            row(log, 3);
            row(log, 4);
            append(name, "CUT");
        }
        appraisal::RunLog next({{name, format}});
        next.setRun({"NEXT", "2026-12-20", "10:01:00"});
        row(next, 1);
        const std::string text = fixtures::readFile(name);
        EXPECT_NE(std::string::npos, text.find(lineEnd + "PARTIAL" + lineEnd)) << name;
        EXPECT_NE(std::string::npos, text.find(lineEnd + "CUT" + lineEnd)) << name;
        std::size_t lines = 0;
        for (std::size_t at = text.find('\n'); at != std::string::npos;
             at = text.find('\n', at + 1))
            ++lines;
        EXPECT_EQ(format == appraisal::RowFormat::csv ? 8u : 7u, lines) << name;
        EXPECT_EQ(lineEnd, text.substr(text.size() - lineEnd.size())) << name;
    }
}

// ESC at the poll before the first copy ends the program: the person was appraised, and the
// row is written on the way out.
TEST(RunLog, ThePersonWhoseCopiesEscCutShortHasARow) {
    fixtures::Diskette disk;
    fixtures::neutralTables().write(".");
    fixtures::writeHdata(".", {person("OK-1", 40), person("OK-2", 40)});
    fixtures::writePrintStyle(".", 0, 0, 0, 1);
    // The start-up poll and the record's poll drop their keys; the copy's poll finds ESC.
    auto run = fixtures::runAppraisal("xx\x1b");
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.console->startedProgram());
    const auto rows = rowsOf("RUNLOG.CSV");
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ("OK-1", rows[1][5]);
    EXPECT_EQ("appraised", rows[1][11]);
}

TEST(RunLog, TheSettingChoosesTheFilesOrNone) {
    struct Case {
        const char* setting;
        std::vector<std::string> made;
        int status;
    } cases[] = {
        {"off", {}, 0},
        {"A.CSV:B.jsonl", {"A.CSV", "B.jsonl"}, 0},
        {"RUNS.TXT", {}, 2},  // neither CSV nor JSON Lines: the run does not start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        fixtures::Diskette disk;
        fixtures::neutralTables().write(".");
        fixtures::writeHdata(".", {person("OK-1", 40)});
        fixtures::writePrintStyle(".", 0, 0, 0, 1);
        RunLogSetting setting(c.setting);
        auto run = fixtures::runAppraisal();
        EXPECT_EQ(c.status, run.status);
        for (const std::string& file : c.made)
            EXPECT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_FALSE(std::filesystem::exists("RUNLOG.CSV"));
        if (c.status != 0) {
            ASSERT_EQ(1u, run.console->messages().size());
            EXPECT_NE(std::string::npos, run.console->messages()[0].find("VIVORA_RUNLOG"));
            EXPECT_EQ("", run.console->printerBytes()) << "nothing printed";
        }
    }
}

// Texts of HDATA in a CSV row: a quote, a comma or a control byte quotes the field and quotes
// are doubled; bytes above 0x7f are code page 437 made UTF-8, quoted or not.
TEST(RunLog, CsvTextsAreQuotedOnlyWhenTheyMustBe) {
    struct Case {
        std::string text;
        std::string field;
    };
    const Case cases[] = {
        {"PLAIN TEXT", "PLAIN TEXT"},
        {"", ""},
        {"A\"B,C", "\"A\"\"B,C\""},
        {"\"", "\"\"\"\""},
        {"\x82, X", "\"\xc3\xa9, X\""},
        {"\x82", "\xc3\xa9"},
        {"CAF\x82 \"AU\" LAIT, \x9b", "\"CAF\xc3\xa9 \"\"AU\"\" LAIT, \xc2\xa2\""},
        {"TAB\tHERE", "\"TAB\tHERE\""},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Each kind of byte at every place of texts long enough to be taken eight bytes at a time.
    for (const auto& [byte, written] : std::vector<std::pair<char, std::string>>{
             {'"', "\"\""}, {',', ","}, {'\t', "\t"}, {'\x7f', "\x7f"}, {'\x82', "\xc3\xa9"}}) {
        for (std::size_t length = 1; length <= 24; ++length) {
            for (std::size_t at = 0; at < length; ++at) {
                std::string text(length, 'A'), field;
                text[at] = byte;
                field = std::string(at, 'A') + written + std::string(length - at - 1, 'A');
                if (byte != '\x82') field = "\"" + field + "\"";
                all.push_back({text, field});
            }
        }
    }
    for (const Case& c : all) {
        appraisal::RecordResult r;
        r.idText = c.text;
        r.sexCode = 1;
        r.raceCode = 2;
        r.age = 40;
        std::string tail;
        appraisal::appendRowTail(tail, appraisal::RowFormat::csv, r);
        EXPECT_EQ("," + c.field + ",,,1,2,40,rejected,", tail.substr(0, c.field.size() + 20))
            << c.text;
        // An ASCII text reads back as it was.
        if (c.text.find_first_of("\x82\x9b") == std::string::npos) {
            EXPECT_EQ(c.text, appraisal::readCsvRows(tail.substr(1))[0][0]) << c.text;
        }
    }
}

// The texts of recurring numbers kept from row to row are the ones written afresh: rows made
// again after thousands of other values (so that kept texts were replaced) and rows made on a
// thread that has kept nothing are the same bytes, in both formats.
TEST(RunLog, KeptNumberTextsAreTheFreshOnes) {
    const auto rowOf = [](float base, appraisal::RowFormat format) {
        appraisal::RecordResult r;
        r.outcome = appraisal::Outcome::appraised;
        r.age = base;
        r.weight = -base;
        r.desirableWeight = base * 1e-9f;
        r.percentOverweight = base * 3e7f;
        r.heightInches = 70;
        for (std::size_t rank = 0; rank < r.causes.size(); ++rank) {
            r.causes[rank].average = base + float(rank) * 0.001f;
            r.causes[rank].appraised = base / 7;
        }
        r.causes[3].average = std::numeric_limits<float>::infinity();
        r.causes[4].average = std::numeric_limits<float>::quiet_NaN();
        r.causes[5].average = -0.0f;
        std::string tail;
        appraisal::appendRowTail(tail, format, r);
        return tail;
    };
    const auto allRows = [&] {
        std::string rows;
        for (const auto format : {appraisal::RowFormat::csv, appraisal::RowFormat::jsonl}) {
            for (int i = 0; i < 5000; ++i)
                rows += rowOf(0.5f + float(i) * 1.37f, format);
        }
        return rows;
    };
    std::string fresh;
    std::thread([&] { fresh = allRows(); }).join();
    EXPECT_EQ(fresh, allRows());
    EXPECT_EQ(fresh, allRows());
}

}  // namespace

namespace {

// Rows with texts long enough to outgrow the room a row starts with, and lists that must be
// quoted (a comma or a quote in one item, a code-page-437 byte in another), written after
// bytes already in the buffer: the buffer keeps them, and every field reads back as the
// row's own words.
TEST(RunLog, LongAndQuotedTextsReadBackWhole) {
    for (const std::size_t length : {0u, 7u, 8u, 9u, 300u, 1000u, 1023u, 1024u, 1025u, 5000u}) {
        appraisal::RecordResult r;
        r.outcome = appraisal::Outcome::appraised;
        r.idText = std::string(length, 'I');
        r.nameText1 = std::string(length, '"');
        r.nameText2 = std::string(length / 2, '\x82') + "X";
        r.reasons = {std::string(length + 1, 'R'), "A, B", "C"};
        r.missing = {"SMOKING", std::string(length, '\x9b')};
        r.age = 40;
        r.ageDifference = -0.25f;
        r.totalRiskFactor = 0.5f;
        r.heightInches = 70;
        appraisal::RecommendationWords text;
        text.name = "SMOKING ";
        // A recommendation text is at most 20 characters, as the text files hold them.
        const std::string from(std::min<std::size_t>(length, 17), 'F');
        text.fromText = from + "   ";
        text.toText = "QUIT 1 YR, WAS \"20\" ";
        appraisal::RecommendationWords number;
        number.name = "SYSTOLIC";
        number.from = 165.4f;
        number.to = 139.5f;
        r.recommendations = {text, number};
        const std::string title(length, 'T');
        for (auto& c : r.causes) {
            c.title = title;
            c.average = 0.125f;
            c.appraised = -0.5f;
            c.achievable = 12345.67f;
        }
        std::string out = "PREFIX";
        appraisal::appendRowTail(out, appraisal::RowFormat::csv, r);
        ASSERT_EQ("PREFIX,", out.substr(0, 7));
        ASSERT_EQ("\r\n", out.substr(out.size() - 2));
        const auto rows = appraisal::readCsvRows(out.substr(7));
        ASSERT_EQ(1u, rows.size()) << length;
        const std::vector<std::string>& f = rows[0];
        ASSERT_EQ(72u, f.size()) << length;
        EXPECT_EQ(r.idText, f[0]);
        EXPECT_EQ(r.nameText1, f[1]);
        std::string utf8;
        for (std::size_t i = 0; i < length / 2; ++i)
            utf8 += "\xc3\xa9";
        EXPECT_EQ(utf8 + "X", f[2]);
        EXPECT_EQ("appraised", f[6]);
        EXPECT_EQ(std::string(length + 1, 'R') + "; A, B; C", f[7]);
        std::string cents;
        for (std::size_t i = 0; i < length; ++i)
            cents += "\xc2\xa2";
        EXPECT_EQ("SMOKING; " + cents, f[8]);
        EXPECT_EQ("-0.25", f[11]);
        EXPECT_EQ("0.5", f[12]);
        EXPECT_EQ("70", f[19]);
        EXPECT_EQ("SMOKING: " + from + " -> QUIT 1 YR, WAS \"20\"; SYSTOLIC: 165 -> 140", f[20]);
        for (std::size_t rank = 0; rank < 12; ++rank) {
            EXPECT_EQ(title, f[21 + 4 * rank]);
            EXPECT_EQ("0.125", f[22 + 4 * rank]);
            EXPECT_EQ("-0.5", f[23 + 4 * rank]);
            EXPECT_EQ("12345.67", f[24 + 4 * rank]);
        }
        EXPECT_EQ("12345.67", f[71]);
    }
}

}  // namespace

namespace {

// The titles of one cause number that differ from row to row (as two table sets give them),
// and titles of cause numbers no table holds: each row has its own titles.
TEST(RunLog, EachRowHasItsOwnCauseTitles) {
    const std::vector<int> causeNos = {0, 1, 1, 54, 53, -1, 55, 1000, 7, 7, 12, 2};
    for (int round = 0; round < 3; ++round) {
        for (const std::string& word : {std::string("HEART"), std::string("HEART ATTACK, \"MI\""),
                                        std::string(70, 'L'), std::string()}) {
            appraisal::RecordResult r;
            r.outcome = appraisal::Outcome::appraised;
            std::vector<std::string> titles;
            for (std::size_t rank = 0; rank < causeNos.size(); ++rank)
                titles.push_back(word.empty() ? word : word + std::to_string(rank % 3));
            // The views into the titles, once the list holds them all.
            for (std::size_t rank = 0; rank < causeNos.size(); ++rank) {
                r.causes[rank].cause = causeNos[rank];
                r.causes[rank].title = titles[rank];
            }
            std::string tail;
            appraisal::appendRowTail(tail, appraisal::RowFormat::csv, r);
            const auto rows = appraisal::readCsvRows(tail.substr(1));  // after the head's comma
            ASSERT_EQ(1u, rows.size());
            ASSERT_EQ(72u, rows[0].size());
            for (std::size_t rank = 0; rank < titles.size(); ++rank)
                EXPECT_EQ(titles[rank], rows[0][21 + 4 * rank]) << round << " " << rank;
        }
    }
}

}  // namespace

namespace {

// A cause's three chances where a change left some as they were (equal values, the same NaN,
// zero and minus zero side by side): each field is the number's own text.
TEST(RunLog, EqualChancesOfACauseEachHaveTheirText) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {0.125f, -0.5f, 12345.67f, 0.0f, -0.0f, 1e-5f, -1.234567e7f, nan, inf};
    const auto textOf = [](float v) -> std::string {
        if (!std::isfinite(v)) return "";
        std::string t = console::numberText(v);
        if (t[0] == '.') t.insert(0, "0");
        if (t.size() > 1 && t[0] == '-' && t[1] == '.') t.insert(1, "0");
        return t;
    };
    for (const float average : values) {
        for (const float appraised : values) {
            for (const float achievable : values) {
                appraisal::RecordResult r;
                r.outcome = appraisal::Outcome::appraised;
                for (auto& c : r.causes) {
                    c.average = average;
                    c.appraised = appraised;
                    c.achievable = achievable;
                }
                r.causes[5].achievable = average;
                std::string tail;
                appraisal::appendRowTail(tail, appraisal::RowFormat::csv, r);
                const auto f = appraisal::readCsvRows(tail.substr(1))[0];
                ASSERT_EQ(72u, f.size());
                for (std::size_t rank = 0; rank < 13; ++rank) {
                    const std::size_t at = rank < 12 ? 22 + 4 * rank : 69;
                    const auto& c = r.causes[rank];
                    EXPECT_EQ(textOf(c.average), f[at]);
                    EXPECT_EQ(textOf(c.appraised), f[at + 1]);
                    EXPECT_EQ(textOf(c.achievable), f[at + 2]);
                }
            }
        }
    }
}

}  // namespace

namespace {

// A text as a CSV field, byte by byte: bytes above 0x7f as their UTF-8 letters, quoted when it
// holds a quote (doubled), a comma, a control byte or DEL.
std::string csvFieldOf(const std::string& text) {
    std::string field;
    bool quoted = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            console::appendUtf8(field, console::cp437ToUnicode(byte));
            continue;
        }
        quoted = quoted || c == '"' || c == ',' || byte < 0x20 || byte == 0x7f;
        field += c;
        if (c == '"') field += '"';
    }
    return quoted ? "\"" + field + "\"" : field;
}

// Every byte value at every place of a text taken eight bytes at a time and in its tail, in a
// text field and in a list field: the bytes above 0x7f whose low bits are a quote, a comma, a
// control byte or DEL are code-page-437 letters, not reasons to quote.
TEST(RunLog, EachByteValueIsQuotedOrNotByItsOwnRule) {
    for (int value = 0; value < 256; ++value) {
        for (std::size_t at = 0; at < 19; ++at) {
            std::string text(19, 'A');
            text[at] = char(value);
            appraisal::RecordResult r;
            r.idText = text;
            r.reasons = {text};
            std::string tail;
            appraisal::appendRowTail(tail, appraisal::RowFormat::csv, r);
            const std::string field = csvFieldOf(text);
            ASSERT_EQ("," + field + ",", tail.substr(0, field.size() + 2)) << value << " " << at;
            const std::string reasons = ",rejected," + field + ",";
            ASSERT_NE(std::string::npos, tail.find(reasons)) << value << " " << at;
        }
    }
}

}  // namespace

namespace {

// List fields shorter than one 16-byte step (classified in 8-byte words, then bytes) and long
// enough for steps and a last step that overlaps the one before: every byte value at every
// place, alone and with a comma or a high byte elsewhere in the field, is quoted, doubled or
// made UTF-8 by the rule each byte has on its own.
TEST(RunLog, EveryPlaceOfALongListFieldFollowsItsBytesRule) {
    for (const std::size_t length : {13u, 16u, 17u, 31u, 45u}) {
        // Two items joined by "; ".
        const std::size_t first = length / 2 - 1;
        for (const auto& [other, otherAt] :
             std::vector<std::pair<char, std::size_t>>{{'B', 0},
                                                       {',', 2},
                                                       {',', length - 5},
                                                       {char(0x9b), 1},
                                                       {char(0x9b), length - 1}}) {
            for (int value = 0; value < 256; ++value) {
                for (std::size_t at = 0; at < length; ++at) {
                    // The separator; the other byte.
                    if (at == first || at == first + 1 || at == otherAt) continue;
                    std::string joined =
                        std::string(first, 'A') + "; " + std::string(length - first - 2, 'A');
                    if (otherAt != first && otherAt != first + 1) joined[otherAt] = other;
                    joined[at] = char(value);
                    appraisal::RecordResult r;
                    r.missing = {joined.substr(0, first), joined.substr(first + 2)};
                    std::string tail;
                    appraisal::appendRowTail(tail, appraisal::RowFormat::csv, r);
                    const std::string expected = ",rejected,," + csvFieldOf(joined) + ",";
                    ASSERT_NE(std::string::npos, tail.find(expected))
                        << length << ": " << value << " at " << at << " with " << int(other)
                        << " at " << otherAt;
                }
            }
        }
    }
}

}  // namespace

namespace {

// Record numbers counted up in the text of the one before are the numbers' own texts: across
// every carry up to 1,200,000, after a jump back or ahead, from 0 and from negative numbers, and
// on another thread, whose numbers do not meet this one's.
TEST(RunLog, RowHeadNumbersAreTheNumbersTexts) {
    const auto check = [](long from, long to) {
        for (long n = from;; ++n) {
            std::string out = "x";
            appraisal::appendRowHeadNumber(out, n);
            ASSERT_EQ("x" + std::to_string(n), out);
            if (n == to) break;
        }
    };
    check(1, 1'200'000);
    check(998, 1001);
    check(-12, 11);
    check(999'999'999'998, 1'000'000'000'001);
    check(std::numeric_limits<long>::max() - 1, std::numeric_limits<long>::max());
    check(std::numeric_limits<long>::min(), std::numeric_limits<long>::min() + 1);
    check(99, 101);
    std::thread other([&] { check(1, 1000); });
    check(5000, 6000);
    other.join();
    check(6001, 6002);
}

}  // namespace
