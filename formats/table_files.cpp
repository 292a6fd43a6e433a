/*
 * Loads the EDT limits through the shared table reader, leaving index 0 untouched.
 */
#include "formats/table_files.h"

namespace formats {

void readEdt(console::SequentialFile& file, EdtLimits& limits) {
    readSequentialTable(file, edt, limits);
}

}  // namespace formats
