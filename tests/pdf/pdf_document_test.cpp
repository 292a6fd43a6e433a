// The suite's own printouts as PDF documents, read back with the PDF tools of Debian
// (poppler-utils): the text line for line, the pages, the embedded font, and a page drawn as a
// PNG against the expected image.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/convert.h"
#include "printsetup/setup.h"
#include "smoketest/report.h"
#include "smoketest/scoring.h"
#include "tests/smoketest/helpers.h"
#include "tests/support/test_console.h"

namespace {

namespace fs = std::filesystem;

const fs::path sourceDir = VIVORA_SOURCE_DIR;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A command's standard output; the test fails when it does not succeed.
std::string output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return out;
}

std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find(separator, at)) != std::string::npos;
         at = end + separator.size())
        parts.push_back(text.substr(at, end - at));
    parts.push_back(text.substr(at));
    return parts;
}

// The lines with print on them, without trailing blanks and without the margin that all share.
std::vector<std::string> printedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string pages = text;
    std::replace(pages.begin(), pages.end(), '\x0c', '\n');
    for (std::string line : split(pages, "\n")) {
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty()) lines.push_back(line);
    }
    std::size_t margin = std::string::npos;
    for (const auto& line : lines)
        margin = std::min(margin, line.find_first_not_of(' '));
    for (auto& line : lines)
        line.erase(0, margin);
    return lines;
}

// The printed lines of a printer stream without escape sequences as text: control bytes out,
// line ends and form feeds as line breaks.
std::vector<std::string> streamLines(const std::string& bytes) {
    std::string text;
    for (char c : bytes) {
        if (c == '\n' || c == '\x0c') {
            text += '\n';
        } else if (static_cast<unsigned char>(c) >= 32) {
            text += c;
        }
    }
    return printedLines(text);
}

// The words of each line, blanks between them made one.
std::vector<std::string> words(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) {
        std::istringstream in(line);
        std::string word, joined;
        while (in >> word)
            joined += (joined.empty() ? "" : " ") + word;
        out.push_back(joined);
    }
    return out;
}

struct Document {
    std::string info;
    std::string fonts;
    std::string text;
    pdf::ConversionResult result;
};

class PdfDocument : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pdf-test-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Converts the stream and reads the document back; `pitchPoints` is the character width
    // that pdftotext lays the text out by (0: its own estimate).
    Document convert(const std::string& name, const std::string& bytes, double pitchPoints,
                     pdf::PngPreview preview = {}) {
        const fs::path input = dir_ / (name + ".prn");
        const fs::path pdf = dir_ / (name + ".pdf");
        writeFile(input, bytes);
        pdf::ConversionOptions options;
        options.preview = std::move(preview);
        Document d;
        d.result = pdf::convertPrinterFile(input, pdf, options);
        d.info = output("pdfinfo '" + pdf.string() + "'");
        d.fonts = output("pdffonts '" + pdf.string() + "'");
        const std::string fixed =
            pitchPoints > 0 ? " -fixed " + std::to_string(pitchPoints) : std::string();
        d.text = output("pdftotext -layout" + fixed + " '" + pdf.string() + "' -");
        return d;
    }

    fs::path dir_;
};

std::string infoField(const std::string& info, const std::string& field) {
    for (const auto& line : split(info, "\n")) {
        if (line.starts_with(field + ":")) {
            std::string value = line.substr(field.size() + 1);
            return value.substr(value.find_first_not_of(' '));
        }
    }
    return {};
}

// The fonts pdffonts lists, each once with its "emb" column: "DejaVuSansMono yes". The columns
// after the name are the type (one or two words), the encoding, emb, sub, uni and the object.
std::vector<std::string> embeddedFonts(const std::string& fonts) {
    std::vector<std::string> out;
    const auto lines = split(fonts, "\n");
    for (std::size_t i = 2; i < lines.size(); ++i) {
        std::istringstream in(lines[i]);
        std::vector<std::string> columns;
        for (std::string column; in >> column;)
            columns.push_back(column);
        if (columns.size() < 7) continue;
        const std::string& name = columns.front();
        const std::string font =
            name.substr(name.find('+') + 1) + " " + columns[columns.size() - 5];
        if (std::find(out.begin(), out.end(), font) == out.end()) out.push_back(font);
    }
    return out;
}

TEST_F(PdfDocument, Vita1ReportInEachPrintStyleOfTheSetUpScreen) {
    // The golden report of a whole VITA1 run; it begins with the three codes of PRINTSTY.
    const std::string report =
        readFile(sourceDir / "tests/appraisal/golden/report_fixture_person.prn");
    ASSERT_EQ(std::string("\0\0\0\r\n", 5), report.substr(0, 5));
    struct Case {
        const char* what;
        std::string codes;
        double pitchPoints;
        std::string_view carriage;
        const char* pageSize;
        std::vector<std::string> fonts;
    };
    const Case cases[] = {
        {"15: compressed, 132 columns on the narrow carriage",
         std::string("\x0f\0\0", 3),
         4.2,
         "narrow",
         "612 x 792 pts (letter)",
         {"DejaVuSansMono yes"}},
        {"27 69: emphasized pica on the wide carriage",
         std::string("\x1b\x45\0", 3),
         7.2,
         "wide",
         "1071 x 792 pts",
         {"DejaVuSansMono-Bold yes"}},
        {"27 84: emphasized as on the second family",
         std::string("\x1bT\0", 3),
         7.2,
         "wide",
         "1071 x 792 pts",
         {"DejaVuSansMono-Bold yes"}},
        {"0 0 0: pica on the wide carriage",
         std::string("\0\0\0", 3),
         7.2,
         "wide",
         "1071 x 792 pts",
         {"DejaVuSansMono yes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = c.codes + report.substr(3);
        const Document d = convert("vita1", bytes, c.pitchPoints);
        EXPECT_EQ(c.carriage, d.result.carriage->name);
        EXPECT_EQ(0u, d.result.stats.skippedCodes);
        // The summary page of 56 lines and the detail page of 37; the line after the last
        // form feed is paper fed out, no page.
        EXPECT_EQ("2", infoField(d.info, "Pages"));
        EXPECT_EQ(c.pageSize, infoField(d.info, "Page size"));
        EXPECT_EQ(c.fonts, embeddedFonts(d.fonts));
        EXPECT_EQ(streamLines(report), printedLines(d.text));
        EXPECT_EQ(2, std::count(d.text.begin(), d.text.end(), '\x0c'));  // one after each page
    }
}

TEST_F(PdfDocument, PrsetupSampleInTheStyleItsCodesSelect) {
    struct Case {
        const char* what;
        printsetup::PrintStyle style;
        double pitchPoints;
        std::string_view carriage;
        std::vector<std::string> fonts;
    };
    const Case cases[] = {
        {"15, 0, 0", {15, 0, 0, 1}, 4.2, "narrow", {"DejaVuSansMono yes"}},
        {"27, 69, 0", {27, 69, 0, 1}, 7.2, "narrow", {"DejaVuSansMono-Bold yes"}},
        {"27, 84, 0", {27, 84, 0, 1}, 7.2, "narrow", {"DejaVuSansMono-Bold yes"}},
        {"27, 87, 1: double width needs the wide carriage",
         {27, 87, 1, 1},
         14.4,
         "wide",
         {"DejaVuSansMono yes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto console = fixtures::testConsole("PRSETUP.EXE");
        printsetup::printSample(*console, c.style);
        const Document d = convert("sample", console->printerBytes(), c.pitchPoints);
        EXPECT_EQ(c.carriage, d.result.carriage->name);
        EXPECT_EQ("1", infoField(d.info, "Pages"));
        EXPECT_EQ(c.fonts, embeddedFonts(d.fonts));
        EXPECT_EQ(
            std::vector<std::string>{"IS THIS THE STYLE OF PRINT YOU WANT YOUR VIVORA TO BE IN?"},
            printedLines(d.text));
    }
}

// The suggestion records of the fixture SMOKE: their number and a rule to 66 bytes.
void writeSmokeFile() {
    std::ofstream out("SMOKE", std::ios::binary);
    for (int r = 1; r <= 76; ++r) {
        std::string text = "SUGGESTION " + std::to_string(r) + " ";
        text.resize(66, '-');
        out << text;
    }
}

std::string whysmokeReport() {
    testing_smoke::TempDirectory dir;
    writeSmokeFile();
    testing_smoke::FlowProgram f;
    smoketest::WhySmoke program(*f.console);
    smoketest::startUp(program);
    smoketest::resetTestRun(program);
    program.questionnaire.answer[1] = "ALICE   ";
    const int scores[] = {9, 12, 11, 3, 15, 7};
    for (int b = 1; b <= 6; ++b) {
        program.scores.score[b] = std::int16_t(scores[b - 1]);
        program.scores.behaviourOrder[b] = std::int16_t(b);
    }
    smoketest::rankScores(program.scores);
    EXPECT_TRUE(f.runStage(program, smoketest::printReport));
    return f.printer->bytes;
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

Image readPng(const fs::path& path) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    Image image;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(surface);
        image.width = cairo_image_surface_get_width(surface);
        image.height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < image.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
            image.pixels.insert(image.pixels.end(), row, row + image.width);
        }
    }
    cairo_surface_destroy(surface);
    return image;
}

// How many pixels differ by more than a quarter of the scale in any colour.
long differingPixels(const Image& a, const Image& b) {
    long count = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            const int pa = int((a.pixels[i] >> shift) & 0xff);
            const int pb = int((b.pixels[i] >> shift) & 0xff);
            if (std::abs(pa - pb) > 64) {
                ++count;
                break;
            }
        }
    }
    return count;
}

TEST_F(PdfDocument, WhysmokeReportWithItsPitchChanges) {
    const std::string bytes = whysmokeReport();
    ASSERT_NE(std::string::npos, bytes.find("\x1f     WHY DO YOU SMOKE"));
    const fs::path previews = dir_ / "png";
    const Document d = convert("whysmoke", bytes, 0, {previews.string(), 72});
    // Double-width title, compressed credits and score heading, pica lines: 7 inches at most.
    EXPECT_EQ("narrow", d.result.carriage->name);
    EXPECT_EQ(0u, d.result.stats.skippedCodes);
    // A form feed before the 34th counted suggestion line; the last one ends the report.
    EXPECT_EQ("2", infoField(d.info, "Pages"));
    EXPECT_EQ(std::vector<std::string>{"DejaVuSansMono yes"}, embeddedFonts(d.fonts));
    // The pitch changes inside lines: the words come back line by line, the gaps pdftotext's.
    EXPECT_EQ(words(streamLines(bytes)), words(printedLines(d.text)));

    const Image expected = readPng(sourceDir / "tests/pdf/golden/whysmoke_page1.png");
    const Image got = readPng(previews / "page-0001.png");
    ASSERT_EQ(612, expected.width);
    ASSERT_EQ(expected.width, got.width);
    ASSERT_EQ(expected.height, got.height);
    EXPECT_LT(differingPixels(expected, got), long(got.pixels.size() / 1000));
    EXPECT_TRUE(fs::exists(previews / "page-0002.png"));
    EXPECT_FALSE(fs::exists(previews / "page-0003.png"));
}

TEST_F(PdfDocument, EveryPrintedCharacterOfTheCodePageHasItsGlyph) {
    // Bytes 32..126 and 128..255 as lines of 32, in both weights; pdftotext gives back their
    // Unicode characters.
    std::string bytes, expected;
    for (int weight = 0; weight < 2; ++weight) {
        bytes += weight ? "\x1b"
                          "E"
                        : "";
        for (int b = 32; b < 256; ++b) {
            if (b == 127) continue;
            bytes += char(b);
            if (b != 255) console::appendUtf8(expected, console::cp437ToUnicode(std::uint8_t(b)));
            if ((b + 1) % 32 == 0) bytes += "\r\n";
        }
        bytes += "\r\n";
    }
    const Document d = convert("glyphs", bytes, 7.2);
    std::string text;
    for (char c : d.text) {
        if (c != ' ' && c != '\n' && c != '\x0c') text += c;
    }
    std::string expectedText;
    for (char c : expected) {
        if (c != ' ') expectedText += c;
    }
    // U+00A0 (byte 255) is a blank on paper and in the text.
    EXPECT_EQ(expectedText, text);
    EXPECT_EQ((std::vector<std::string>{"DejaVuSansMono yes", "DejaVuSansMono-Bold yes"}),
              embeddedFonts(d.fonts));
}

}  // namespace
