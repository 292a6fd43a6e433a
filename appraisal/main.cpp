/*
 * Registers the PDF printer, then runs runVita1 under the console.
 */
#include "appraisal/driver.h"
#include "console/process.h"

#include "pdf/pdf_printer.h"

int main() {
    pdf::registerPdfPrinter();
    return console::runProgram("VITA1.EXE", appraisal::runVita1);
}
