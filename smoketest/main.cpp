/*
 * Registers the PDF printer first, then runs the smoke test under the console with SDL sound.
 */
#include "console/audio_sdl.h"
#include "console/process.h"
#include "pdf/pdf_printer.h"
#include "smoketest/flow.h"

int main() {
    pdf::registerPdfPrinter();
    return console::runProgram("WHYSMOKE.EXE", smoketest::runWhySmoke, true,
                               console::openSdlAudioOutput);
}
