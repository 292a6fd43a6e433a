#pragma once
// The files of the appraisal's random-access tables, kept between VITA1's opens of each table
// (one set per thread): closed, and opened again in place, so that the open of an unchanged
// table is a check.
#include <memory>
#include <optional>

#include "console/console.h"
#include "console/files.h"
#include "formats/table_files.h"

namespace appraisal {

// The file kept for `table`, empty until the table is first opened on this thread. Whoever
// opens it closes it again; while it is open, another reader opens a file of its own.
std::optional<console::RandomFile>& keptTableFile(const formats::RandomTable& table);

// Opens `table` through the error handler: its kept file `kept` (made on first use, else opened
// again in place), or, while that one is open elsewhere, a file of its own held in `own`.
console::RandomFile& openTableFile(console::Console& console, const formats::RandomTable& table,
                                   std::optional<console::RandomFile>& kept,
                                   std::unique_ptr<console::RandomFile>& own);

}  // namespace appraisal
