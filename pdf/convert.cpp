/*
 * Turns a file of printer bytes into a PDF in two passes over the same descriptor. The survey pass
 * runs the printer model without a page writer, and its statistics decide whether the input is
 * refused and which carriage fits. The render pass runs the model again on that carriage with a
 * PageWriter behind it, writing to a temporary file that takes the output's name once the document
 * is finished. Both passes share feedFrom, which reads by offset and so needs a seekable input.
 */
#include "pdf/convert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "pdf/output_file.h"

namespace pdf {

namespace {

constexpr std::size_t readChunkBytes = 1 << 20;

// Feeds the printer the whole stream of `fd`, from its start.
void feedFrom(int fd, DotMatrixPrinter& printer) {
    std::vector<char> buffer(readChunkBytes);
    off_t offset = 0;
    for (;;) {
        // pread leaves the descriptor's own position alone, so the second pass starts at byte 0
        // again without a seek; a pipe fails here with ESPIPE.
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            throw OutputError(std::string("cannot read the printer stream: ") + std::strerror(err),
                              err);
        }
        if (n == 0) break;
        printer.feed(std::string_view(buffer.data(), std::size_t(n)));
        offset += n;
    }
    printer.finish();
}

// More than this share of skipped codes (and at least a few) is not printer output of text.
constexpr std::uint64_t skippedPerMilleAllowed = 10;
constexpr std::uint64_t skippedCodesAlwaysAllowed = 16;

}  // namespace

PrinterStats surveyPrinterStream(int fd, const PrinterProfile& profile) {
    DotMatrixPrinter printer(profile, 0, nullptr);
    feedFrom(fd, printer);
    return printer.stats();
}

PrinterStats renderPrinterStream(int inputFd, int pdfFd, const PrinterProfile& profile,
                                 const CarriageSize& carriage, const std::string& title,
                                 const PngPreview& preview) {
    PageWriter writer(pdfFd, carriage, title, preview);
    // Declared after the writer it points to, so it is destroyed first.
    DotMatrixPrinter printer(profile, carriage.printLineUnits, &writer);
    feedFrom(inputFd, printer);
    writer.finish();
    return printer.stats();
}

// A limit of 1 percent in whole numbers: of 5000 bytes, 50 skipped codes pass (50000 <= 50000) and
// 51 do not. The fixed allowance keeps short files from failing on a handful: 16 in 200 bytes
// pass.
bool looksLikePrinterOutput(const PrinterStats& stats) {
    return stats.skippedCodes <= skippedCodesAlwaysAllowed ||
           stats.skippedCodes * 1000 <= stats.bytes * skippedPerMilleAllowed;
}

ConversionResult convertPrinterFile(const std::string& inputPath, const std::string& outputPath,
                                    const ConversionOptions& options) {
    const int input = ::open(inputPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0) {
        const int err = errno;
        throw OutputError("cannot read " + inputPath + ": " + std::strerror(err), err);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{input};
    struct stat st {};
    // A directory opens read-only without an error, so it is told apart here, before the first
    // read.
    if (::fstat(input, &st) == 0 && S_ISDIR(st.st_mode)) {
        throw OutputError("cannot read " + inputPath + ": it is a directory", EISDIR);
    }

    const PrinterStats survey = surveyPrinterStream(input, *options.profile);
    const std::string profileName(options.profile->name);
    // Asked before the page count, since an empty file has no pages either and this message is the
    // plainer one.
    if (survey.bytes == 0) throw OutputError(inputPath + " is empty: there is nothing to print");
    if (survey.endsInsideSequence) {
        throw OutputError(inputPath +
                          " ends inside a control sequence: the printer stream is "
                          "cut short");
    }
    if (!options.force && !looksLikePrinterOutput(survey)) {
        throw OutputError(inputPath + " does not look like printer output: " +
                          std::to_string(survey.skippedCodes) + " of its " +
                          std::to_string(survey.bytes) + " bytes are codes the " + profileName +
                          " printer does not know (--force converts it all the same)");
    }
    if (survey.endsInsideSequence) {
        throw OutputError(inputPath +
                          " ends inside a control sequence: the printer stream is "
                          "cut short");
    }
    if (survey.pages == 0) {
        throw OutputError(inputPath + " prints nothing: it holds only control codes and blanks");
    }

    ConversionResult result;
    result.carriage = &carriageFor(options.carriage, survey.widestLineUnits);
    if (!options.preview.directory.empty() &&
        ::mkdir(options.preview.directory.c_str(), 0777) != 0 && errno != EEXIST) {
        const int err = errno;
        throw OutputError("cannot make " + options.preview.directory + ": " + std::strerror(err),
                          err);
    }
    // Made only once the survey has passed, so a refused input leaves an existing output as it
    // was.
    TemporaryFile output(outputPath);
    // Without a slash rfind gives npos, and npos + 1 wraps to 0: the whole name is the title.
    std::string title = inputPath.substr(inputPath.rfind('/') + 1);
    try {
        result.stats = renderPrinterStream(input, output.fd(), *options.profile, *result.carriage,
                                           title, options.preview);
    } catch (const OutputError& e) {
        throw OutputError(outputPath + ": " + e.what(), e.errorNumber());
    }
    output.replace(outputPath);
    return result;
}

}  // namespace pdf
