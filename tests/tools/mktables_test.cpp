// The table compiler: the default set and its exact bytes, how values are encoded, and the
// refusal of each kind of bad source with the place and the reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/files.h"
#include "tests/tools/tool_fixture.h"

namespace {

using namespace tabletools;

std::string hexBytes(const std::string& bytes, std::size_t offset, std::size_t count) {
    std::string out;
    for (std::size_t i = offset; i < offset + count && i < bytes.size(); ++i) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(bytes[i]));
        out += (out.empty() ? "" : " ") + std::string(buf);
    }
    return out;
}

const std::map<std::string, std::string>& defaults() {
    static const auto files = toolfixture::compiled(toolfixture::defaultSources);
    return files;
}

TEST(DefaultTables, RandomAccessFilesHoldTheKnownEncodings) {
    struct Case {
        const char* file;
        std::size_t offset;
        const char* bytes;
        const char* what;
    } cases[] = {
        {"RM2", 0, "8F C2 75 80", "row 1, v1 0.96"},
        {"RM2", 12, "00 00 00 81", "row 1, v4 1"},
        {"RM2", 28, "33 33 33 82", "row 2, v1 2.8"},
        {"RWTTAB", 0, "00 00 50 87 00 00 5E 87 00 00 70 87", "men 58 inches: 104, 111, 120"},
        {"RWTTAB", 20, "00 00 77 87", "men 59 inches, large frame: 123.5"},
        {"RTOP12", 0, "26 00 2B 00", "white men aged 10: causes 38, 43"},
        {"RTOP12", 263 * 28, "1A 00 19 00 15 00", "black women aged 75: causes 26, 25, 21"},
        {"RDTH", 0, "00 00 13 89", "white men aged 10: 294 per 100,000"},
        {"RRSKFCT", 16, "41 4C 43 4F 48 4F 4C 20", "factor 3: ALCOHOL and a blank"},
        {"RSMOHED", 60 * 20, "4E 4F 4E 2D 53 4D 4F 4B 45 52 20", "record 61: NON-SMOKER"},
        {"SMOKE", 0, "53 4D 4F 4B 49 4E 47", "record 1 begins SMOKING"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.bytes,
                  hexBytes(defaults().at(c.file), c.offset, (std::string(c.bytes).size() + 1) / 3))
            << c.file << ": " << c.what;
    }
    const std::pair<const char*, std::size_t> sizes[] = {
        {"RRSKFCT", 38 * 8}, {"RM2", 112 * 28},     {"RWTTAB", 54 * 12},  {"RTOP12", 264 * 28},
        {"RDTH", 264 * 56},  {"RPRTHED", 266 * 20}, {"RSMOHED", 61 * 20}, {"SMOKE", 76 * 66},
    };
    for (const auto& [file, size] : sizes)
        EXPECT_EQ(size, defaults().at(file).size()) << file;
}

TEST(DefaultTables, SequentialFilesAreItemsInTheReadOrder) {
    const auto& files = defaults();
    EXPECT_EQ(0u, files.at("SYSTAB").find(".792,1.393,2.264,3.315,4.334,5.133\r\n.779,"));
    EXPECT_EQ(0u, files.at("EDT").find("4,75,7,3,3,3,50000,4,0,300\r\n160,"));
    EXPECT_EQ(0u, files.at("M1").find("4,22,0,0,0\r\n5,27,0,0,0\r\n"));
    EXPECT_EQ(0u, files.at("AGETAB").find("520,290,710,388\r\n578,"));
    EXPECT_EQ(0u, files.at("TITLES").find("\"TUBERCULOSIS\"\r\n\"SEPTICEMIA\"\r\n"));
    const std::string& titles = files.at("TITLES");
    EXPECT_EQ("\"TOTAL, ALL CAUSES\"\r\n\x1a", titles.substr(titles.size() - 22));
    for (const char* name : {"SYSTAB", "DIATAB", "M1", "OWTAB", "AGETAB", "TITLES", "EDT"}) {
        const std::string& bytes = files.at(name);
        EXPECT_EQ(bytes.size() - 1, bytes.find('\x1a')) << name << ": one end mark, at the end";
        EXPECT_EQ(std::string::npos, bytes.find("\n\n")) << name;
        std::size_t bareLineFeeds = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) ++bareLineFeeds;
        }
        EXPECT_EQ(0u, bareLineFeeds) << name;
    }
}

// A source made of one spoilt row and neutral rows, read and encoded on its own.
std::string encodedSource(const char* fileName, const std::string& text) {
    const std::string dir = fixtures::makeTempDirectory("encode");
    const Layout& layout = *layoutForFile(fileName);
    fixtures::writeFile(dir + "/" + layout.sourceName, text);
    Problems problems;
    const auto table = readSource(layout, dir + "/" + layout.sourceName, problems);
    if (!table) throw std::runtime_error(problems.messages().front());
    return encodeTable(*table);
}

TEST(Encoding, RealFieldsAreMbfRoundedToNearest) {
    std::string text =
        "row,v1,v2,v3,v4,v5,v6,v7\n"
        // 1 + 3/4 of a unit in the last place rounds up, 1 + 1/2 unit to even
        "1,1,5,-57,7000,0.1,1.0000000894069671630859375,1.000000059604644775390625\n"
        "2,0,-0.5,1.7e38,1e-38,123.456,mbf:12345600,0.93\n";
    for (int row = 3; row <= 112; ++row)
        text += std::to_string(row) + ",1,1,1,1,1,1,1\n";
    const std::string bytes = encodedSource("RM2", text);
    EXPECT_EQ("00 00 00 81 00 00 20 83 00 00 E4 86 00 C0 5A 8D CD CC 4C 7D 01 00 00 81 00 00 00 81",
              hexBytes(bytes, 0, 28));
    EXPECT_EQ("00 00 00 00 00 00 80 80 9E C9 7F FF DD C7 59 02 79 E9 76 87 12 34 56 00 7B 14 6E 80",
              hexBytes(bytes, 28, 28));
}

TEST(Encoding, IntegerFieldsAreLowByteFirst) {
    const std::string bytes =
        encodedSource("RTOP12",
                      "group,age,c1,c2,c3,c4,c5,c6,c7,c8,c9,c10,c11,c12,c13,c14\n"
                      "1,10,1,-1,32767,-32768,0,256,3,4,5,6,7,8,9,10\n");
    EXPECT_EQ("01 00 FF FF FF 7F 00 80 00 00 00 01 03 00", hexBytes(bytes, 0, 14));
    EXPECT_EQ(28u, bytes.size());
}

TEST(Encoding, NumberItemsReadBackAsTheSameSingles) {
    const double values[] = {0.5, 1e7, 0.123456789, -2.5, 1e-5, 16777217, 3.4e38, 0};
    std::string text = "age_column,pressure_class,top_risk,rise\n";
    int i = 0;
    for (int column = 1; column <= 10; ++column) {
        for (int pressureClass = 1; pressureClass <= 6; ++pressureClass, ++i) {
            char row[80];
            std::snprintf(row, sizeof row, "%d,%d,%.17g,%.17g\n", column, pressureClass,
                          values[i % 8], values[(i + 3) % 8]);
            text += row;
        }
    }
    const std::string bytes = encodedSource("SYSTAB", text);
    EXPECT_EQ(0u, bytes.find(".5,1E+07,0.12345679,-2.5,.00001,16777216\r\n"));
    const std::string dir = fixtures::makeTempDirectory("items");
    fixtures::writeFile(dir + "/SYSTAB", bytes);
    console::SequentialFile file(dir + "/SYSTAB");
    for (int coefficient = 0; coefficient < 2; ++coefficient) {
        for (int k = 0; k < 60; ++k) {
            EXPECT_EQ(float(values[(k + 3 * coefficient) % 8]), file.readNumber()) << k;
        }
    }
}

// One kind of bad source: lines replaced (or deleted, `to` null; or the file removed, `from`
// null), and the message expected, in `file` at the line that reads `atLine` (empty: the
// last edited line; "$": the last line of the file).
struct Edit {
    const char* file;
    const char* from;
    const char* to;
};
struct BadSource {
    std::vector<Edit> edits;
    const char* file;
    const char* atLine;
    const char* message;
};

std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void writeLines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::trunc);
    for (const auto& line : lines)
        out << line << "\n";
}

TEST(BadSources, AreRefusedWithThePlaceAndTheReason) {
    const BadSource cases[] = {
        // shapes and items
        {{{"m1.csv", "row,cause,factor,sex,age_limit,age_kind", "row,cause,factor,sex,age_limit"}},
         "m1.csv",
         "",
         "the header row must be row,cause,factor,sex,age_limit,age_kind"},
        {{{"m1.csv", "5,6,19,1,11,2", "5,6,19,1,11"}}, "m1.csv", "", "5 fields; a row has 6"},
        {{{"systab.csv", "1,3,2.264,0.871", nullptr}},
         "systab.csv",
         "$",
         "no row for age column 1, pressure class 3"},
        {{{"agetab.csv", "79,68322,55691,64762,54243", "80,68322,55691,64762,54243"}},
         "agetab.csv",
         "",
         "age 80 is not 5..79"},
        {{{"rm2.csv", "3,3.08,2.05,1.23,0.62,0.41,0.31,0.25",
           "1,3.08,2.05,1.23,0.62,0.41,0.31,0.25"}},
         "rm2.csv",
         "",
         "row 1 is given again (first on line"},
        {{{"rm2.csv", "1,0.96,1.73,1.92,1,1,1,1", "1,0.96,1.7.3,1.92,1,1,1,1"}},
         "rm2.csv",
         "",
         "v2 \"1.7.3\" is not a number"},
        {{{"rtop12.csv", "1,10,38,43,51,52,40,17,33,37,42,16,41,18,39,28",
           "1,10,38,43.5,51,52,40,17,33,37,42,16,41,18,39,28"}},
         "rtop12.csv",
         "",
         "c2 \"43.5\" is not a whole number"},
        {{{"smoking_texts.csv", "61,10,7,NON-SMOKER", nullptr}},
         "edt.csv",
         "20,9,0,9,0",
         "would read RSMOHED record 61; smoking_texts.csv has records 1..60"},
        {{{"smoking_texts.csv", "17,3,5,\"QUIT 3 YR, WAS CIGAR\"", nullptr}},
         "smoking_texts.csv",
         "$",
         "no row for record 17: the records run from 1 to 61"},
        {{{"titles.csv", nullptr, nullptr}}, "titles.csv", nullptr, "cannot be read"},
        // texts
        {{{"factors.csv", "3,ALCOHOL", "3,ALCOHOLIC"}},
         "factors.csv",
         "",
         "name \"ALCOHOLIC\" is 9 characters; the field holds 8"},
        {{{"titles.csv", "34,EMPHYSEMA AND CHRONIC BRONCHITIS",
           "34,EMPHYSEMA AND CHRONIC BRONCHITISS"}},
         "titles.csv",
         "",
         "is 33 characters; the report shows 32"},
        {{{"titles.csv", "1,TUBERCULOSIS", "1,\"TUBER\"\"CULOSIS\""}},
         "titles.csv",
         "",
         "a text item cannot hold a quote"},
        {{{"titles.csv", "1,TUBERCULOSIS", "1,TUBERCUL\xc3\x96SIS"}},
         "titles.csv",
         "",
         "byte 0xC3 is not printable ASCII; write it as \\xC3"},
        {{{"levels.csv", "3,7,NON-DRINKER", "3,7,NON\\DRINKER"}},
         "levels.csv",
         "",
         "a backslash must start"},
        {{{"smoke.csv", "4,1,- Take a brisk walk or climb a few flights of stairs.",
           "4,1,- Take a brisk walk or climb a few flights of stairs every morning."}},
         "smoke.csv",
         "",
         "is 67 characters; the field holds 66"},
        {{{"smoke.csv", "10,2,SMOKING FOR SOMETHING TO HANDLE (HANDLING)",
           "10,1,SMOKING FOR SOMETHING TO HANDLE (HANDLING)"}},
         "smoke.csv",
         "",
         "record 10 belongs to behaviour 2 (records 10..19), not 1"},
        {{{"rwttab.csv", "5,1,62,116,123.5,133.5", "5,1,63,116,123.5,133.5"}},
         "rwttab.csv",
         "",
         "men 63 inches in shoes are record 6, not 5"},
        // values representable and printable where the report shows them
        {{{"agetab.csv", "79,68322,55691,64762,54243", "79,68322,55691,64762,1e39"}},
         "agetab.csv",
         "",
         "g4 \"1e39\" is too large for a single"},
        {{{"rdth.csv", "1,10,294,108,63,53,47,31,21,18,18,17,14,14,300,998",
           "1,10,294,108,63,53,47,31,21,18,18,17,14,14,300,1e39"}},
         "rdth.csv",
         "",
         "d14 \"1e39\" is too large for a 4-byte real"},
        {{{"rm2.csv", "1,0.96,1.73,1.92,1,1,1,1", "1,0.96,1000,1.92,1,1,1,1"}},
         "rm2.csv",
         "",
         "v2 1000 does not print in the ###.# field of a partial risk"},
        {{{"systab.csv", "1,6,5.133,0.799", "1,6,10,0.799"}},
         "systab.csv",
         "",
         "top_risk 10 does not print in the #.# field"},
        {{{"rwttab.csv", "1,1,58,104,111,120", "1,1,58,104,1000,120"}},
         "rwttab.csv",
         "",
         "medium 1000 does not print in the ### field of the desirable weight"},
        {{{"rwttab.csv", "1,1,58,104,111,120", "1,1,58,0,111,120"}},
         "rwttab.csv",
         "",
         "small 0 is not above 0"},
        // M1 rows the methods can evaluate
        {{{"m1.csv", "27,21,15,0,0,0", "27,40,15,0,0,0"}},
         "m1.csv",
         "",
         "row 27: weight rows can be evaluated for causes 21, 25 and 26 only"},
        {{{"m1.csv", "3,6,19,1,9,1", "3,25,19,1,9,1"}},
         "m1.csv",
         "",
         "row 3: smoking rows can be evaluated for causes 6, 26, 28, 29, 33 and 34 only"},
        {{{"m1.csv", "3,6,19,1,9,1", "3,6,19,1,9,4"}},
         "m1.csv",
         "",
         "row 3: age_kind 4 is not 1, 2 or 3"},
        {{{"m1.csv", "38,25,3,1,0,0", "38,25,3,3,0,0"}},
         "m1.csv",
         "",
         "row 38: sex 3 is not 0 (both), 1 or 2"},
        {{{"m1.csv", "35,25,12,0,0,0", "35,25,11,0,0,0"}},
         "m1.csv",
         "",
         "row 35: factor 11 is looked up by category in RM2 values 1..7, but EDT accepts "
         "40..160 for men"},
        {{{"m1.csv", "2,5,27,0,0,0", "2,6,27,0,0,0"}},
         "m1.csv",
         "",
         "row 2 must tie factor 27 to cause 5"},
        {{{"m1.csv", "53,27,12,0,0,0", "53,26,12,0,0,0"},
          {"m1.csv", "54,27,13,0,0,0", "54,26,13,0,0,0"},
          {"m1.csv", "55,27,22,0,0,0", "55,26,22,0,0,0"},
          {"m1.csv", "56,27,21,0,0,0", "56,26,21,0,0,0"}},
         "m1.csv",
         "",
         "cause 26 has 11 rows for men aged 10-14; at most 10 rows"},
        // the risk age: interpolated between ages 9 and 10, which must differ
        {{{"agetab.csv", "9,859,388,1159,532", "9,998,388,1159,532"}},
         "agetab.csv",
         "",
         "g1 998 at age 9 is the figure of age 10: the risk age of white men whose total chance "
         "is below it divides by zero"},
        {{{"agetab.csv", "9,859,388,1159,532", "9,859,388,1159,587"}},
         "agetab.csv",
         "",
         "g4 587 at age 9 is the figure of age 10"},
        // leading causes sorted and adding up to AGETAB
        {{{"rdth.csv", "1,10,294,108,63,53,47,31,21,18,18,17,14,14,300,998",
           "1,10,294,63,108,53,47,31,21,18,18,17,14,14,300,998"}},
         "rdth.csv",
         "",
         "white men aged 10: d3 108 is above d2 63"},
        {{{"rdth.csv", "1,10,294,108,63,53,47,31,21,18,18,17,14,14,300,998",
           "1,10,294,108,63,53,47,31,21,18,18,17,14,14,301,998"}},
         "rdth.csv",
         "",
         "d1..d13 add up to 999, but AGETAB gives 998 for white men aged 10"},
        {{{"rtop12.csv", "1,10,38,43,51,52,40,17,33,37,42,16,41,18,39,28",
           "1,10,38,38,51,52,40,17,33,37,42,16,41,18,39,28"}},
         "rtop12.csv",
         "",
         "white men aged 10: c2 repeats cause 38 of c1"},
        {{{"rtop12.csv", "1,10,38,43,51,52,40,17,33,37,42,16,41,18,39,28",
           "1,10,38,43,60,52,40,17,33,37,42,16,41,18,39,28"}},
         "rtop12.csv",
         "",
         "c3 60 is not a cause 1..52"},
        // every record an accepted answer record reaches
        {{{"edt.csv", "14,84,58,84,58", "14,85,58,84,58"}},
         "edt.csv",
         "",
         "EDT accepts heights in shoes of 58..85 for men: men 85 inches in shoes would read "
         "RWTTAB record 28, which holds the weights of women 58 inches in shoes"},
        {{{"edt.csv", "2,75,10,75,10", "2,76,10,75,10"}},
         "edt.csv",
         "",
         "white men aged 76 would read RTOP12 and RDTH record 67, which holds white women aged 10"},
        {{{"edt.csv", "2,75,10,75,10", "2,75,9,75,10"}},
         "edt.csv",
         "",
         "white men aged 9 would read RTOP12 and RDTH record 0; the tables have records 1..264"},
        {{{"edt.csv", "16,3,1,3,1", "16,1,3,3,1"}},
         "edt.csv",
         "",
         "the lowest value accepted for men, 3, is above the highest, 1"},
        {{{"levels.csv", "38,1,\"RISK HIST, NO PAP\"", nullptr},
          {"levels.csv", "38,2,\"RISK HIST, YRLY PAP\"", nullptr},
          {"levels.csv", "38,3,NO PAP IN PAST YEAR", nullptr},
          {"levels.csv", "38,4,PAP IN PAST YEAR", nullptr},
          {"levels.csv", "38,5,", nullptr},
          {"levels.csv", "38,6,", nullptr},
          {"levels.csv", "38,7,", nullptr}},
         "levels.csv",
         "$",
         "the report reads record 263 (factor 38, value 4), but levels.csv has records 1..259"},
    };
    for (const BadSource& c : cases) {
        const std::string dir = toolfixture::copyOfDefaultSources();
        int editedLine = 0;
        for (const Edit& e : c.edits) {
            const std::string path = dir + "/" + e.file;
            if (e.from == nullptr) {
                std::filesystem::remove(path);
                continue;
            }
            auto lines = linesOf(path);
            const auto at = std::find(lines.begin(), lines.end(), e.from);
            ASSERT_NE(lines.end(), at) << e.file << " has no line " << e.from;
            editedLine = int(at - lines.begin()) + 1;
            if (e.to == nullptr) {
                lines.erase(at);
            } else {
                *at = e.to;
            }
            writeLines(path, lines);
        }
        std::string where = dir + "/" + c.file;
        if (c.atLine != nullptr) {
            const auto lines = linesOf(where);
            int line = editedLine;
            if (std::string(c.atLine) == "$") {
                line = int(lines.size());
            } else if (*c.atLine != '\0') {
                line = int(std::find(lines.begin(), lines.end(), c.atLine) - lines.begin()) + 1;
            }
            where += ":" + std::to_string(line);
        }
        where += ": ";

        Problems problems;
        const auto set = readSources(dir, problems);
        if (set) checkTableSet(*set, problems);
        std::string all;
        bool found = false;
        for (const auto& m : problems.messages()) {
            all += "  " + m + "\n";
            found = found || (m.rfind(where, 0) == 0 && m.find(c.message) != std::string::npos);
        }
        EXPECT_TRUE(found) << "expected " << where << "..." << c.message << "\ngot:\n" << all;
    }
}

}  // namespace
