/*
 * Converts a print style to and from its file form and sends its codes to the printer, keeping one
 * fixed order of the four numbers.
 */
#include "formats/print_style.h"

#include "console/basic_number.h"

namespace formats {

std::string printStyleRecord(const PrintStyle& style) {
    return console::zonedNumbers({style.controlCode1, style.controlCode2, style.controlCode3,
                                  style.copiesPerAppraisal}) +
           "\r\n\x1a";
}

PrintStyle readPrintStyle(console::SequentialFile& file) {
    PrintStyle style;
    style.controlCode1 = file.readNumber();
    style.controlCode2 = file.readNumber();
    style.controlCode3 = file.readNumber();
    style.copiesPerAppraisal = file.readNumber();
    return style;
}

void printControlCodes(console::Console& console, const PrintStyle& style) {
    console.lprint([&](console::PrintLine& line) {
        // All three codes are converted before the line gets any of them, so one that fails leaves
        // none half sent.
        const char codes[3] = {
            char(console::toByte(style.controlCode1, "sending control code 1")),
            char(console::toByte(style.controlCode2, "sending control code 2")),
            char(console::toByte(style.controlCode3, "sending control code 3")),
        };
        // The length is given because a code of 0 is a valid byte and would end a plain C string.
        line.raw(std::string_view(codes, 3)).endLine();
    });
}

}  // namespace formats
