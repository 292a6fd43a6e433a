/*
 * Spools one print job's raw bytes and turns them into a PDF when the job ends. Bytes gather in
 * memory, move in blocks to an unnamed temporary file, and are read from there twice: once to
 * measure the job and once to draw it. The finished document then goes under its final name and,
 * if a command is set, to the spooler. The spool is emptied only after the last of these steps
 * succeeds, so a job that fails on the way can be ended again. Failures reach the program as
 * BasicError.
 */
#include "pdf/pdf_printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/basic_error.h"
#include "pdf/convert.h"
#include "pdf/output_file.h"

// posix_spawn takes the environment as an argument, so the spooler command gets this program's own
// variables, PATH among them.
extern char** environ;

namespace pdf {

namespace {

// Pending bytes go to the spool file once this many have gathered, which saves a system call for
// every small print statement.
constexpr std::size_t spoolFlushBytes = 1 << 16;
// Once this much of the command's output is held, no further block is kept. The test comes before
// the append, so the text can pass this limit by nearly one read buffer.
constexpr std::size_t spoolOutputKeptBytes = 512;

// A full disk, a used-up quota and the file size limit all mean that no more can be stored, which
// the program sees as a printer without paper. Every other errno is a device fault.
int printerErrorFromErrno(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return console::error::outOfPaper;
        default:
            return console::error::deviceFault;
    }
}

// Follows symbolic links, so a link to a directory counts as one. A path that cannot be examined
// gives false, the same as one that does not exist.
bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Without a line end, find_first_of gives npos and substr returns the whole text.
std::string firstLine(const std::string& text) {
    const auto end = text.find_first_of("\r\n");
    return text.substr(0, end);
}

}  // namespace

// Only the first bar divides the setting, so the command may hold pipes itself: "out|a|b" gives
// the path "out" and the command "a|b". An empty path, as in "|lp", becomes the current directory.
PdfDestination parsePdfSetting(const std::string& argument) {
    PdfDestination d;
    const auto bar = argument.find('|');
    d.path = argument.substr(0, bar);
    if (bar != std::string::npos) d.spoolCommand = argument.substr(bar + 1);
    if (d.path.empty()) d.path = "./";
    return d;
}

// The stamp comes from the job's start and not from the present time, so each attempt at a name
// differs only in its number. For a file, "out.pdf" at attempt 2 gives "out-2.pdf".
std::string pdfJobName(const std::string& path, bool directory, std::string_view program,
                       const std::tm& started, int attempt) {
    const std::string number = attempt == 0 ? std::string() : "-" + std::to_string(attempt);
    if (directory) {
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &started);
        std::string dir = path;
        if (!dir.ends_with('/')) dir += '/';
        return dir + std::string(program) + "-" + stamp + number + ".pdf";
    }
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    // The last dot starts an extension only if it stands inside the file name and not at its
    // front. "a.b/out" and ".pdf" therefore get the number at the end, as "a.b/out-1" and
    // ".pdf-1".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot == (slash == std::string::npos ? 0 : slash + 1)) {
        return path + number;
    }
    return path.substr(0, dot) + number + path.substr(dot);
}

std::string runSpoolCommand(const std::string& command, const std::string& documentPath) {
    // Both pipe ends close on exec; the child keeps only the copies that the dup2 actions below
    // make, since dup2 clears that flag on the new descriptor.
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return std::string("cannot start it: ") + std::strerror(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    // The shell reads the operator's command; the path reaches the command as "$@".
    const std::string script = command + " \"$@\"";
    // The argument after the script becomes $0 and the path becomes $1, so "lp -d office" runs as
    // lp -d office "$@" and a path with spaces or quotes stays one argument.
    const char* argv[] = {"sh", "-c", script.c_str(), "sh", documentPath.c_str(), nullptr};
    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[4096];
        // Reads until the end of the pipe, which comes only when no process holds its write end.
        // That is why this process closed its own copy first; otherwise the loop would wait for
        // ever.
        for (;;) {
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            // Output beyond the limit is still read and dropped, because a command that fills the
            // pipe would block and never end.
            if (output.size() < spoolOutputKeptBytes) output.append(buffer, std::size_t(n));
        }
    }
    ::close(out[0]);
    // posix_spawn returns its error number instead of setting errno, hence strerror(spawned).
    if (spawned != 0) return std::string("cannot start it: ") + std::strerror(spawned);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::string("cannot wait for it: ") + std::strerror(errno);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    std::string what = WIFEXITED(status)
                           ? "it ended with exit status " + std::to_string(WEXITSTATUS(status))
                           : "it was ended by signal " + std::to_string(WTERMSIG(status));
    const std::string said = firstLine(output);
    if (!said.empty()) what += ": " + said;
    return what;
}

PdfPrinterTarget::PdfPrinterTarget(PdfDestination destination, std::string programName)
    : destination_(std::move(destination)), program_(std::move(programName)) {
    // Only an upper-case ".EXE" is removed. A name that is empty after that would give a document
    // name starting with a dash, so a fixed word takes its place.
    if (program_.ends_with(".EXE")) program_.resize(program_.size() - 4);
    if (program_.empty()) program_ = "PRINTER";
}

PdfPrinterTarget::~PdfPrinterTarget() {
    if (spoolFd_ >= 0) ::close(spoolFd_);
}

// Returns 0 or an errno. The pending bytes and spoolBytes_ change only after everything is
// written, so after a failure the next call writes the same bytes again at the same offset.
int PdfPrinterTarget::writePending() {
    if (pending_.empty()) return 0;
    if (spoolFd_ < 0) {
        // The spool has no name: whatever ends the program, it leaves nothing behind.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vivora-spool.XXXXXX";
        spoolFd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (spoolFd_ < 0) return errno;
        ::unlink(pattern.c_str());
    }
    std::size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t n = ::pwrite(spoolFd_, pending_.data() + done, pending_.size() - done,
                                   spoolBytes_ + off_t(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += std::size_t(n);
    }
    spoolBytes_ += off_t(pending_.size());
    pending_.clear();
    return 0;
}

void PdfPrinterTarget::write(std::string_view bytes) {
    // The first write of a job fixes the time used in the document's name.
    if (spoolBytes_ == 0 && pending_.empty()) {
        const std::time_t now = std::time(nullptr);
        ::localtime_r(&now, &started_);
    }
    pending_.append(bytes);
    if (pending_.size() >= spoolFlushBytes) {
        if (const int err = writePending(); err != 0) {
            // Takes back only the bytes of this call, so a caller that repeats the failed write
            // does not print them twice; bytes accepted earlier stay pending.
            pending_.resize(pending_.size() - bytes.size());
            throw console::BasicError(printerErrorFromErrno(err), "printing to the PDF spool");
        }
    }
    ++statements_;
}

void PdfPrinterTarget::push() {
    if (const int err = writePending(); err != 0) {
        throw console::BasicError(printerErrorFromErrno(err), "printing to the PDF spool");
    }
}

console::Backlog PdfPrinterTarget::heldBack() const {
    return {std::size_t(spoolBytes_) + pending_.size(), statements_};
}

void PdfPrinterTarget::clearSpool() {
    // The file is kept for the next job when it can be cut to nothing. If not, it is given up, so
    // old bytes cannot reach the next document.
    if (spoolFd_ >= 0 && ::ftruncate(spoolFd_, 0) != 0) {
        ::close(spoolFd_);  // a new spool is made for the next job
        spoolFd_ = -1;
    }
    spoolBytes_ = 0;
    statements_ = 0;
    pending_.clear();
}

void PdfPrinterTarget::printDocument() {
    const PrinterProfile& profile = defaultPrinterProfile();
    // The first pass finds the number of pages and the widest line; the carriage must be known
    // before the second pass can draw.
    const PrinterStats survey = surveyPrinterStream(spoolFd_, profile);
    if (survey.pages == 0) return;  // only control codes: no paper came out
    // A name that ends in .pdf is the document's; any other path is a directory for them.
    std::string suffix = destination_.path.substr(
        destination_.path.size() - std::min<std::size_t>(4, destination_.path.size()));
    for (char& c : suffix)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // The ending is compared in lower case, so "OUT.PDF" is a file, but an existing directory
    // named "x.pdf" is still used as a directory.
    const bool directory =
        destination_.path.ends_with('/') || isDirectory(destination_.path) || suffix != ".pdf";
    // EEXIST is accepted because the directory may have appeared since the test just before.
    if (directory && !isDirectory(destination_.path) &&
        ::mkdir(destination_.path.c_str(), 0777) != 0 && errno != EEXIST) {
        throw OutputError("cannot make " + destination_.path + ": " + std::strerror(errno), errno);
    }
    const auto nameFor = [&](int attempt) {
        return pdfJobName(destination_.path, directory, program_, started_, attempt);
    };
    TemporaryFile document(nameFor(0));
    const CarriageSize& carriage = carriageFor(Carriage::automatic, survey.widestLineUnits);
    renderPrinterStream(spoolFd_, document.fd(), profile, carriage, program_ + " printout");
    placed_ = document.placeAsNew(nameFor);
    if (survey.skippedCodes > 0) {
        std::fprintf(stderr, "%s: the printer skipped %llu control codes it does not know: %s\n",
                     program_.c_str(), static_cast<unsigned long long>(survey.skippedCodes),
                     skippedCodesSummary(survey).c_str());
    }
}

void PdfPrinterTarget::endJob() {
    if (const int err = writePending(); err != 0) {
        throw console::BasicError(printerErrorFromErrno(err), "printing to the PDF spool");
    }
    if (spoolBytes_ == 0 && placed_.empty()) return;
    // A filled placed_ means an earlier call made the document but could not hand it on; this call
    // then goes straight to the command instead of printing a second copy.
    if (placed_.empty()) {
        try {
            printDocument();
        } catch (const OutputError& e) {
            throw console::BasicError(console::error::outOfPaper,
                                      std::string("writing the PDF: ") + e.what());
        }
        // Nothing was placed because the job held no printable page, so it ends without a
        // document.
        if (placed_.empty()) {
            clearSpool();
            return;
        }
    }
    if (!destination_.spoolCommand.empty()) {
        const std::string failure = runSpoolCommand(destination_.spoolCommand, placed_);
        if (!failure.empty()) {
            throw console::BasicError(
                console::error::outOfPaper,
                "handing " + placed_ + " to `" + destination_.spoolCommand + "`: " + failure);
        }
    }
    // Reached only when the command took the document or none is set. Clearing placed_ lets the
    // next job make its own document.
    documents_.push_back(placed_);
    placed_.clear();
    clearSpool();
}

void registerPdfPrinter() {
    console::registerPrinterTargetFactory(
        "pdf:", [](const std::string& argument, const std::string& programName) {
            return std::make_unique<PdfPrinterTarget>(parsePdfSetting(argument), programName);
        });
}

}  // namespace pdf
