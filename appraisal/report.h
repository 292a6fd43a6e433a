#pragma once
// The appraisal report: summary page, recommendations, detail page and closing notes.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "appraisal/state.h"
#include "appraisal/wording.h"
#include "console/console.h"
#include "console/files.h"
#include "formats/table_files.h"

namespace appraisal {

// The report's own texts whose lengths fix the layout around them.
inline constexpr std::string_view reportTitleText =
    "PC VIVORA PROGRAM (C) THE VIVORA TEAM.  FREE TO COPY FOR HEALTH EDUCATION USE";
static_assert(reportTitleText.size() == 77, "DATE: must fall to the next line at column 90");

inline constexpr std::array<std::string_view, 4> creditLines = {
    "RISK FACTORS AND WEIGHTS SET UP BY THE VIVORA TEAM AS MODEL-BASED APPROXIMATIONS OF "
    "MID-1970S U.S. MORTALITY MAGNITUDES.",
    "THE UNDERLYING COMPUTER PROGRAM WAS MADE BY THE VIVORA TEAM AS PC VIVORA, VERSION 1.1;  "
    "IT IS NOT VALIDATED FOR CLINICAL USE.",
    "PC VIVORA WAS ADAPTED TO RUN ON MICROCOMPUTERS BY THE VIVORA TEAM.  THIS PROGRAM AND ITS "
    "REPORTS MAY BE COPIED AND SHARED",
    "freely for health education, as long as they are not sold and this notice is kept with "
    "every copy.",
};
static_assert(creditLines[0].size() == 120 && creditLines[1].size() == 125 &&
              creditLines[2].size() == 121 && creditLines[3].size() == 98);

// The three report text files, opened by the recommendations section of each copy and closed
// by its closing notes. Each is the file kept for its table between the opens, opened again in
// place, or a file of its own while the kept one is open elsewhere.
struct ReportFiles {
    console::RandomFile* rrskfct = nullptr;  // file 2: factor names
    console::RandomFile* rprthed = nullptr;  // file 3: wording of each factor value
    console::RandomFile* rsmohed = nullptr;  // file 4: wording of the smoking state
    // When set, the recommendations section adds the words of each line it prints.
    std::vector<RecommendationWords>* words = nullptr;

    ReportFiles() = default;
    ReportFiles(const ReportFiles&) = delete;
    ReportFiles& operator=(const ReportFiles&) = delete;
    // Closes what is still open (the program ended part-way), last opened first.
    ~ReportFiles();

    // Opens one of the three tables, through the error handler.
    void open(console::Console& console, const formats::RandomTable& table);
    // Closes the three in their order.
    void close();

  private:
    console::RandomFile*& placeOf(const formats::RandomTable& table);
    void close(console::RandomFile*& file);
    std::size_t slotOf(const console::RandomFile* const& file) const;
    // The files of their own, in the order of the three.
    std::array<std::unique_ptr<console::RandomFile>, 3> own_;
};

// Prints one copy of the report of the person just appraised, ending with a form feed. The
// words of its recommendations are left in `words` when given.
void printReportCopy(console::Console& console, Storage& storage,
                     std::vector<RecommendationWords>* words = nullptr);

// The four sections of a copy, in their order.
void printSummaryPage(console::Console& console, const Storage& storage);
void printRecommendations(console::Console& console, const Storage& storage, ReportFiles& files);
void printDetailPage(console::Console& console, const Storage& storage, ReportFiles& files);
void printClosingNotes(console::Console& console, const Storage& storage, ReportFiles& files);

// An empty printer line.
void printEmptyLine(console::Console& console);

// The text lookup of the report: the text field of a record of an open report file, without a
// copy: a view of the record while the file stays open, or of `into`, a buffer the caller keeps
// for it (a record cut short or beyond the end), reused from call to call.
// Inline: a report looks up a hundred texts, nearly all of them whole in a stored record.
inline std::string_view reportTextInto(std::string& into, console::Console& console,
                                       console::RandomFile& file, const formats::RandomTable& table,
                                       long recordNo);
// The same for a text that is not whole in a stored record: copied into `into`.
std::string_view reportTextCopied(std::string& into, const console::RandomFile& file,
                                  const formats::RandomTable& table);

inline std::string_view reportTextInto(std::string& into, console::Console&,
                                       console::RandomFile& file, const formats::RandomTable& table,
                                       long recordNo) {
    // A record is taken from the contents read at the open: nothing can fail for the handler.
    file.get(recordNo);
    const formats::Field& field = table.fields.front();
    const auto offset = std::size_t(field.offset);
    const auto width = std::size_t(field.width);
    // Stored records stay where they are until the file is closed.
    if (offset + width <= std::size_t(file.recordLength()) && file.recordStored())
        return {reinterpret_cast<const char*>(file.record()) + offset, width};
    return reportTextCopied(into, file, table);
}

// A value of a 1-based table taken at a real index made whole; an index outside the table
// reads as 0, as an unset entry does.
float valueAtFactor(const Table1<float, factorCount>& values, float factorNo);

}  // namespace appraisal
