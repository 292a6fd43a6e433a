#pragma once
// Printed pages as a PDF with the text kept as text, in DejaVu Sans Mono (embedded), and as PNG
// previews; both drawn by cairo.
#include <memory>
#include <stdexcept>
#include <string>

#include "pdf/printer_model.h"

namespace pdf {

// A document that cannot be made (a missing font, a failed write), with a message for the
// operator; `errorNumber` is the errno of a failed write, or 0.
class OutputError : public std::runtime_error {
  public:
    OutputError(const std::string& message, int errorNumber = 0)
        : std::runtime_error(message), errorNumber_(errorNumber) {}
    int errorNumber() const { return errorNumber_; }

  private:
    int errorNumber_;
};

// The font file of the printer's face, regular or bold: the standard path of the Debian package,
// else what fontconfig finds. Throws OutputError naming the package when there is none.
std::string printerFontFile(bool bold);

struct PngPreview {
    std::string directory;  // empty: no preview
    int dotsPerInch = 100;
};

class PageWriter : public PageSink {
  public:
    // Writes the PDF to `pdfFd` (not closed) for paper of the given carriage.
    PageWriter(int pdfFd, const CarriageSize& carriage, std::string title, PngPreview preview = {});
    ~PageWriter() override;
    void page(const PrintedPage& page) override;
    // Completes the document; throws OutputError when any write failed.
    void finish();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The name of the preview of page `number` ("page-0001.png").
std::string previewFileName(int number);

}  // namespace pdf
