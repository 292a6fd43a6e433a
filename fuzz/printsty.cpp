// PRINTSTY as VITA1 reads it at start-up: four numbers, then the control codes sent to the
// printer. A style that reads is written again as PRSETUP writes it and must read back to
// the same numbers in their printed form; a failed read made again fails the same way.
#include <cmath>
#include <cstdint>
#include <string>

#include "appraisal/driver.h"
#include "appraisal/state.h"
#include "console/basic_error.h"
#include "console/basic_number.h"
#include "console/console.h"
#include "formats/print_style.h"
#include "fuzz/support.h"
#include "printsetup/setup.h"
#include "tests/support/test_console.h"

namespace {

using console::BasicError;

struct StyleRead {
    bool read = false;
    appraisal::RunState run;
};

// Reads PRINTSTY from the scratch directory; the handler lets the read be made once more and
// ends at the second failure, which must be the first one again.
StyleRead readStyle(std::string_view bytes) {
    fuzzing::writeScratchFile("PRINTSTY", bytes);
    fuzzing::InScratchDirectory inScratch;
    auto console = fixtures::testConsole("VITA1.EXE");
    int firstError = 0;
    console->setErrorHandler([&](const BasicError& e, int attempt) {
        const int n = e.number();
        FUZZ_CHECK(n == console::error::inputPastEnd || n == console::error::typeMismatch ||
                       n == console::error::overflow,
                   "unexpected error " + std::to_string(n));
        if (attempt == 1) {
            firstError = n;
            return;
        }
        FUZZ_CHECK(n == firstError, "a read made again fails otherwise");
        throw console::ProgramEnd{1};
    });
    StyleRead result;
    try {
        appraisal::readPrintStyle(*console, result.run);
        result.read = true;
    } catch (const console::ProgramEnd&) {
    }
    return result;
}

// The bytes sent for the codes: each rounded, halves away from zero, must be 0..255.
void checkControlCodes(const formats::PrintStyle& style) {
    auto console = fixtures::testConsole("VITA1.EXE");
    std::string expected;
    bool sendable = true;
    for (const float code : {style.controlCode1, style.controlCode2, style.controlCode3}) {
        const double rounded = std::round(double(code));
        if (!(rounded >= 0 && rounded <= 255)) sendable = false;
        if (sendable) expected += char(int(rounded));
    }
    try {
        formats::printControlCodes(*console, style);
        FUZZ_CHECK(sendable, "codes outside 0..255 were sent");
        console->printer().push();
        FUZZ_CHECK(console->printerBytes() == expected + "\r\n", "the control-code bytes");
    } catch (const BasicError& e) {
        FUZZ_CHECK(!sendable, "sendable codes failed: " + std::string(e.what()));
        FUZZ_CHECK(e.number() == console::error::illegalFunctionCall ||
                       e.number() == console::error::overflow,
                   "a code out of range is error 5 or 6");
        console->printer().push();
        FUZZ_CHECK(console->printerBytes().empty(), "a failed statement sends nothing");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const StyleRead style = readStyle(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!style.read) return 0;
    const formats::PrintStyle& read = style.run.printStyle;
    const float numbers[] = {read.controlCode1, read.controlCode2, read.controlCode3,
                             read.copiesPerAppraisal};
    for (const float value : numbers)
        FUZZ_CHECK(std::isfinite(value), "a print-style number is finite");
    checkControlCodes(read);

    // Written as PRSETUP writes it, the style reads back as the same printed numbers.
    const StyleRead again = readStyle(formats::printStyleRecord(read));
    FUZZ_CHECK(again.read, "PRSETUP's record of a style does not read: " +
                               fuzzing::shown(formats::printStyleRecord(read)));
    const formats::PrintStyle& reread = again.run.printStyle;
    const float numbersAgain[] = {reread.controlCode1, reread.controlCode2, reread.controlCode3,
                                  reread.copiesPerAppraisal};
    for (std::size_t i = 0; i < 4; ++i) {
        FUZZ_CHECK(console::freeForm(numbersAgain[i]) == console::freeForm(numbers[i]),
                   "number " + std::to_string(i + 1) + " reads back as " +
                       console::freeForm(numbersAgain[i]) + ", written " +
                       console::freeForm(numbers[i]));
    }
    return 0;
}
