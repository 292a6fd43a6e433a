// One copy of the appraisal report, and the text lookups its sections share.
#include "appraisal/report.h"

#include "appraisal/tables.h"
#include "console/basic_number.h"

namespace appraisal {

void printReportCopy(console::Console& console, Storage& storage,
                     std::vector<RecommendationWords>* words) {
    ReportFiles files;  // closed on the way out also when the program ends part-way
    if (words) words->clear();
    files.words = words;
    printSummaryPage(console, storage);
    printRecommendations(console, storage, files);
    printDetailPage(console, storage, files);
    printClosingNotes(console, storage, files);
}

void printEmptyLine(console::Console& console) {
    console.lprint([](console::PrintLine& line) { line.endLine(); });
}

std::string reportTextAt(console::Console& console, console::RandomFile& file,
                         const formats::RandomTable& table, long recordNo) {
    getRecord(console, file, recordNo);
    return textOf(file, table);
}

float valueAtFactor(const Table1<float, factorCount>& values, float factorNo) {
    const double k = console::roundHalfAway(factorNo);
    if (!(k >= 1 && k <= factorCount)) return 0.0f;
    return values[std::size_t(k)];
}

}  // namespace appraisal
