/*
 * Compiles the EDT source table to a scratch file and reads it back with the ordinary reader, so
 * tests start from limits that went through the real file format. The other helpers change ranges
 * in such a table and write it out again.
 */
#include "tests/dataentry/helpers.h"

#include <stdexcept>

#include "console/files.h"
#include "formats/sequential.h"
#include "tools/tables.h"

namespace dataentry_test {

formats::EdtLimits deliveredEdt() {
    // Built on the first call only; each caller gets a copy, so changing it with setLimits leaves
    // later calls unaffected.
    static const formats::EdtLimits limits = [] {
        const tabletools::Layout& layout = *tabletools::layoutForFile("EDT");
        tabletools::Problems problems;
        const auto table =
            tabletools::readSource(layout, std::string(DATA_DIRECTORY) + "/edt.csv", problems);
        if (!table) throw std::runtime_error(problems.messages().front());
        const std::string dir = fixtures::makeTempDirectory("edt");
        fixtures::writeFile(dir + "/EDT", tabletools::encodeTable(*table));
        formats::EdtLimits out{};
        {
            // The inner block ends the reader's lifetime before its directory is removed.
            console::SequentialFile file(dir + "/EDT");
            formats::readEdt(file, out);
        }
        std::filesystem::remove_all(dir);
        return out;
    }();
    return limits;
}

void writeEdt(const formats::EdtLimits& limits, const std::string& directory) {
    fixtures::writeFile(directory + "/EDT", formats::writeSequentialTable(formats::edt, limits));
}

void setLimits(formats::EdtLimits& limits, int factorNo, float low, float high) {
    // Sex codes count from 1, so index 0 keeps its old value.
    for (int sex = 1; sex <= formats::sexCount; ++sex) {
        limits[std::size_t(factorNo)][formats::lowestAccepted][std::size_t(sex)] = low;
        limits[std::size_t(factorNo)][formats::highestAccepted][std::size_t(sex)] = high;
    }
}

}  // namespace dataentry_test
