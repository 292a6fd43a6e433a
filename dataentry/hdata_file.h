#pragma once
// Adding an answer record to the answer file HDATA without ever losing what it holds.
#include <string>
#include <string_view>

#include "console/console.h"

namespace dataentry {

inline constexpr const char* hdataFileName = "HDATA";

// The contents of HDATA with one record added: the old bytes up to its end-of-file byte (0x1A)
// stay as they are, a line end is added when the last line has none, then the record, then the
// end-of-file byte and whatever followed the old one.
std::string appendedHdata(std::string_view oldContents, std::string_view recordLine);

// Appends the record to HDATA in the current directory: the new file is written beside the old
// one, flushed to disk and renamed into place (writeFileAtomically: mode and owner kept, a link
// written through), so that a failure leaves the old file whole. A read-only HDATA is not
// replaced (error 70). Failures go through the console's error handler, which shows its prompt
// and has the whole append made again.
void appendRecordToHdata(console::Console& console, std::string_view recordLine);

}  // namespace dataentry
