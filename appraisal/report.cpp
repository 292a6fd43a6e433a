// One copy of the appraisal report, and the text lookups its sections share.
#include "appraisal/report.h"

#include "appraisal/kept_tables.h"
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

ReportFiles::~ReportFiles() {
    close(rsmohed);
    close(rprthed);
    close(rrskfct);
}

console::RandomFile*& ReportFiles::placeOf(const formats::RandomTable& table) {
    // The tables are told apart by the object, never by the address of a name.
    return &table == &formats::rrskfct ? rrskfct : &table == &formats::rprthed ? rprthed : rsmohed;
}

std::size_t ReportFiles::slotOf(const console::RandomFile* const& file) const {
    return &file == &rrskfct ? 0 : &file == &rprthed ? 1 : 2;
}

void ReportFiles::open(console::Console& console, const formats::RandomTable& table) {
    console::RandomFile*& file = placeOf(table);
    close(file);
    file = &openTableFile(console, table, keptTableFile(table), own_[slotOf(file)]);
}

void ReportFiles::close(console::RandomFile*& file) {
    if (!file) return;
    file->close();
    file = nullptr;
    own_[slotOf(file)].reset();
}

void ReportFiles::close() {
    close(rrskfct);
    close(rprthed);
    close(rsmohed);
}

void printEmptyLine(console::Console& console) {
    console.lprint([](console::PrintLine& line) { line.endLine(); });
}

std::string_view reportTextCopied(std::string& into, const console::RandomFile& file,
                                  const formats::RandomTable& table) {
    const auto record = recordOf(file);
    const formats::Field& field = table.fields.front();
    // As the text field reads it: the bytes the record holds, NULs past its end.
    const auto offset = std::size_t(field.offset);
    const std::size_t present =
        offset < record.size() ? std::min(std::size_t(field.width), record.size() - offset) : 0;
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
