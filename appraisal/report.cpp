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

std::string_view reportTextInto(std::string& into, console::Console&, console::RandomFile& file,
                                const formats::RandomTable& table, long recordNo) {
    // A record is taken from the contents read at the open: nothing can fail for the handler.
    file.get(recordNo);
    const auto record = recordOf(file);
    const formats::Field& field = table.fields.front();
    // As the text field reads it: the bytes the record holds, NULs past its end.
    const auto offset = std::size_t(field.offset);
    const std::size_t present =
        offset < record.size() ? std::min(std::size_t(field.width), record.size() - offset) : 0;
    // A text that lies whole in a stored record is viewed where it is: it stays until the file
    // is closed.
    if (present == std::size_t(field.width) && file.recordStored())
        return {reinterpret_cast<const char*>(record.data()) + offset, present};
    into.assign(std::size_t(field.width), '\0');
    if (present > 0)
        into.replace(0, present, reinterpret_cast<const char*>(record.data()) + offset, present);
    return into;
}

float valueAtFactor(const Table1<float, factorCount>& values, float factorNo) {
    const double k = console::roundHalfAway(factorNo);
    if (!(k >= 1 && k <= factorCount)) return 0.0f;
    return values[std::size_t(k)];
}

}  // namespace appraisal
