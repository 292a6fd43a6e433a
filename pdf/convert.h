#pragma once
// The printer byte stream of a file as a PDF: a first pass over the stream measures its widest
// line and checks it, the second prints it page by page into the document.
#include <string>

#include "pdf/page_writer.h"
#include "pdf/printer_model.h"

namespace pdf {

// Reads the stream of `fd` from its start, as the printer with a carriage without end: the
// widest line, the pages with print on them, the codes it skips.
PrinterStats surveyPrinterStream(int fd, const PrinterProfile& profile);

// Prints the stream of `inputFd` from its start on the carriage and writes the PDF to `pdfFd`.
PrinterStats renderPrinterStream(int inputFd, int pdfFd, const PrinterProfile& profile,
                                 const CarriageSize& carriage, const std::string& title,
                                 const PngPreview& preview = {});

struct ConversionOptions {
    const PrinterProfile* profile = &defaultPrinterProfile();
    Carriage carriage = Carriage::automatic;
    PngPreview preview;
    bool force = false;  // convert also what does not look like printer output
};

struct ConversionResult {
    PrinterStats stats;
    const CarriageSize* carriage = nullptr;
};

// The stream looks like printer output when few of its bytes are codes the printer skips.
bool looksLikePrinterOutput(const PrinterStats& stats);

// Converts a printer file into a PDF that appears under `outputPath` only when complete (an
// existing file is replaced, keeping its mode and owner). Throws OutputError with a message
// for the operator: a missing or empty input, one that prints nothing or is cut short inside a
// control sequence, one that is not printer output (unless forced), a failed write.
ConversionResult convertPrinterFile(const std::string& inputPath, const std::string& outputPath,
                                    const ConversionOptions& options);

}  // namespace pdf
