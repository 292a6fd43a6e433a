#pragma once
// The printer as a PDF document per program run: VIVORA_PRINTER=pdf:FILE-OR-DIR, and with
// "|COMMAND" after it the finished document is handed to a spooler command (such as lp).
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "console/printer.h"

namespace pdf {

struct PdfDestination {
    std::string path;          // a file whose name ends in .pdf, else a directory
    std::string spoolCommand;  // empty: none
};

// "DIR", "FILE.pdf", "DIR|lp -d office": the path before the first '|', the command after it.
PdfDestination parsePdfSetting(const std::string& argument);

// The name of a job's document, attempt 0 first and a numbered one for each later attempt: in a
// directory PROGRAM-YYYYMMDD-HHMMSS.pdf then PROGRAM-YYYYMMDD-HHMMSS-1.pdf, ...; a file name as
// it stands, then with -1, -2, ... before its extension.
std::string pdfJobName(const std::string& path, bool isDirectory, std::string_view program,
                       const std::tm& started, int attempt);

// Runs `command` through the shell with the document's path as its last argument (never part
// of the command line the shell reads), input from /dev/null and its output kept. Returns an
// empty text when it succeeded, else what went wrong.
std::string runSpoolCommand(const std::string& command, const std::string& documentPath);

// Gathers a job's bytes in a spool file that nothing else sees; the job's end prints them into
// a PDF on the carriage that fits its widest line, puts the document in place under a name no
// earlier document has, and hands it to the spooler command.
class PdfPrinterTarget : public console::PrinterTarget {
  public:
    PdfPrinterTarget(PdfDestination destination, std::string programName);
    ~PdfPrinterTarget() override;

    void write(std::string_view bytes) override;
    void push() override;
    void endJob() override;
    // The whole job is undelivered until its document is in place and handed on.
    console::Backlog heldBack() const override;

    // The documents of the jobs ended so far.
    const std::vector<std::string>& documents() const { return documents_; }

  private:
    int writePending();
    void printDocument();
    void clearSpool();

    PdfDestination destination_;
    std::string program_;
    std::string pending_;
    int spoolFd_ = -1;
    off_t spoolBytes_ = 0;
    int statements_ = 0;  // taken since the job began
    std::tm started_{};
    std::string placed_;  // the job's document once it is in place, until the spooler took it
    std::vector<std::string> documents_;
};

// Offers "pdf:" in VIVORA_PRINTER to the program's console.
void registerPdfPrinter();

}  // namespace pdf
