#include "formats/table_files.h"

namespace formats {

void readEdt(console::SequentialFile& file, EdtLimits& limits) {
    readSequentialTable(file, edt, limits);
}

bool isValidValue(const EdtLimits& limits, int factorNo, int sexCode, float value) {
    if (factorNo < 1 || factorNo > factorCount || sexCode < 1 || sexCode > sexCount) return false;
    const auto& bounds = limits[std::size_t(factorNo)];
    return bounds[lowestAccepted][std::size_t(sexCode)] <= value &&
           value <= bounds[highestAccepted][std::size_t(sexCode)];
}

}  // namespace formats
