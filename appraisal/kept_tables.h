#pragma once
// The files of the appraisal's random-access tables, kept between VITA1's opens of each table
// (one set per thread): closed, and opened again in place, so that the open of an unchanged
// table is a check.
#include <optional>

#include "console/files.h"
#include "formats/table_files.h"

namespace appraisal {

// The file kept for `table`, empty until the table is first opened on this thread. Whoever
// opens it closes it again; while it is open, another reader opens a file of its own.
std::optional<console::RandomFile>& keptTableFile(const formats::RandomTable& table);

}  // namespace appraisal
