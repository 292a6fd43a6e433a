#pragma once
// A person appraised by hand for the report tests, and helpers that read printed lines by
// column the way the layouts give them.
#include <algorithm>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "appraisal/report.h"
#include "appraisal/state.h"
#include "console/console.h"
#include "tests/appraisal/run_helpers.h"
#include "tests/support/test_console.h"

namespace fixtures {

// A 45-year-old white man, 70 inches tall, 150 lbs (3 % over a desirable 145.6 lbs), who
// smokes nothing and got no recommendation; the twelve causes are 1..12 with 100 per 100,000
// each, his appraised chances 150 and achievable 120; no factor entered any cause.
inline std::unique_ptr<appraisal::Storage> fixturePerson() {
    namespace f = appraisal::f;
    auto s = std::make_unique<appraisal::Storage>();
    s->answers.nameText1 = "JOHN";
    s->answers.nameText2 = "DOE";
    s->answers.idText = "ID-1";
    s->run.frameName = {"", "SMALL", "MEDIUM", "LARGE"};
    for (int c = 1; c <= 52; ++c)
        s->tables.causeTitle[std::size_t(c)] = "TITLE " + std::to_string(c);
    s->tables.causeTitle[53] = "ALL OTHER CAUSES";
    s->tables.causeTitle[54] = "TOTAL";
    auto& factor = s->person.factor;
    factor[f::raceSexGroup] = 1;
    factor[f::age] = 45;
    factor[f::heightInShoes] = 71;
    factor[f::weight] = 150;
    factor[f::frameSize] = 2;
    factor[f::smokingClass] = 7;
    s->person.sexCode = 1;
    s->person.heightInches = 70;
    s->conditions.desirableWeight = {0, 135.4f, 145.6f, 158};
    auto& a = s->appraisal;
    a.appraisedValue = factor;
    for (int rank = 1; rank <= 12; ++rank) {
        s->passResult.topCause[std::size_t(rank)] = std::int16_t(rank);
        a.averageChance[std::size_t(rank)] = 100;
        a.appraisedChance[std::size_t(rank)] = 150;
        a.achievableChance[std::size_t(rank)] = 120;
        a.chanceDifference[std::size_t(rank)] = 30;
        a.appraisedTotalRisk[std::size_t(rank)] = 1.5f;
        a.achievableTotalRisk[std::size_t(rank)] = 1.2f;
    }
    a.averageChance[13] = a.appraisedChance[13] = a.achievableChance[13] = 1000;
    a.averageChanceTotal = 2200;
    a.appraisedChance[14] = 2800;
    a.achievableChanceTotal = 2440;
    a.chanceDifference[14] = 360;
    a.appraisedAge = 47.25f;
    a.achievableAge = 45.5f;
    a.ageDifference = 1.75f;
    a.percentOverweight = 3;
    return s;
}

// The printed lines of a byte stream (split at CR LF; a last line without CR LF is kept).
inline std::vector<std::string> printedLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            if (start < bytes.size()) lines.push_back(bytes.substr(start));
            return lines;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
}

// Columns from..to (1-based, both included) of a printed line; bytes below 32 take no column.
inline std::string columns(const std::string& line, int from, int to) {
    std::string printable;
    for (char c : line)
        if (static_cast<unsigned char>(c) >= 32) printable += c;
    if (int(printable.size()) < to) printable.resize(std::size_t(to), ' ');
    return printable.substr(std::size_t(from - 1), std::size_t(to - from + 1));
}

// A line built by placing texts at columns, as the layouts describe them.
class Row {
  public:
    Row& at(int column, const std::string& text) {
        if (int(line_.size()) >= column) throw std::logic_error("text placed over text");
        line_.resize(std::size_t(column - 1), ' ');
        line_ += text;
        return *this;
    }
    // Blanks up to the column (a field that ends in blanks).
    Row& through(int column) {
        line_.resize(std::max(line_.size(), std::size_t(column)), ' ');
        return *this;
    }
    const std::string& str() const { return line_; }
    operator std::string() const { return line_; }
    friend bool operator==(const Row& row, const std::string& line) { return row.line_ == line; }
    friend std::ostream& operator<<(std::ostream& out, const Row& row) {
        return out << '"' << row.line_ << '"';
    }

  private:
    std::string line_;
};

// A test console inside a diskette holding the neutral table set.
struct ReportBench {
    Diskette disk;
    std::unique_ptr<fixtures::TestConsole> console = fixtures::testConsole("VITA1.EXE");
    ReportBench() {
        neutralTables().write(".");
        console->printer().setWidth(132);
    }
    std::vector<std::string> lines() { return printedLines(console->printerBytes()); }
};

}  // namespace fixtures
