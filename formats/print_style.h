#pragma once
// PRINTSTY, the print-style record PRSETUP writes and VITA1 reads: three printer control codes
// and the number of copies of each report, and the sending of the codes to the printer.
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/files.h"

namespace formats {

inline constexpr std::string_view printStyleFileName = "PRINTSTY";

// The values as typed; no range test is made, so fractions and negatives stay as they are.
struct PrintStyle {
    float controlCode1 = 0;
    float controlCode2 = 0;
    float controlCode3 = 0;
    float copiesPerAppraisal = 1;
};

// The file's bytes: the four numbers in free form in 14-column zones (the last without its
// filler), CR LF, then the end-of-file byte.
std::string printStyleRecord(const PrintStyle& style);
// Reads the four numbers of an open PRINTSTY (blanks, commas and line ends separate them).
PrintStyle readPrintStyle(console::SequentialFile& file);

// Sends the three codes to the printer as bytes, each made whole, then CR LF: one statement,
// through the error handler (a code outside 0..255 is error 5).
void printControlCodes(console::Console& console, const PrintStyle& style);

}  // namespace formats
