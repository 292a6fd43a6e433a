#include "smoketest/flow.h"

#include "pdf/pdf_printer.h"

int main() {
    pdf::registerPdfPrinter();
    return console::runProgram("WHYSMOKE.EXE", smoketest::runWhySmoke);
}
