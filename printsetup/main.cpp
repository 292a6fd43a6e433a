/*
 * Registers the PDF printer, then runs the print setup dialogue.
 */
#include "console/process.h"
#include "printsetup/setup.h"

#include "pdf/pdf_printer.h"

int main() {
    pdf::registerPdfPrinter();
    return console::runProgram("PRSETUP.EXE", printsetup::runPrsetup);
}
