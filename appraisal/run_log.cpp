#include "appraisal/run_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/basic_error.h"

namespace appraisal {

std::vector<RunLogFile> runLogFilesOf(const char* setting, std::string& problem) {
    const std::string text = setting ? setting : "";
    if (text.empty()) return {{"RUNLOG.CSV", RowFormat::csv}};
    if (text == "off") return {};
    std::vector<RunLogFile> files;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(':', start);
        const std::string path = text.substr(start, end == std::string::npos ? end : end - start);
        RunLogFile file{path, RowFormat::csv};
        if (path.empty() || !rowFormatOfFile(path, file.format)) {
            problem = "VIVORA_RUNLOG names \"" + path +
                      "\": the run record is a .csv or a .jsonl file (or off)";
            return {};
        }
        files.push_back(file);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return files;
}

struct RunLog::Open {
    int fd = -1;
    long lastRecord = 0;    // the record whose row the file holds last (0: none yet)
    off_t endOfRow = -1;    // the size the file had after this run's last row, as far as seen
    std::string headStart;  // the head of this run's rows up to the record number
};

RunLog::RunLog(std::vector<RunLogFile> files) : files_(std::move(files)), open_(files_.size()) {}

RunLog::~RunLog() {
    for (Open& o : open_) {
        if (o.fd >= 0) ::close(o.fd);
    }
}

const std::vector<RunLogFile>& RunLog::files() const {
    return files_;
}

void RunLog::setRun(RunInfo run) {
    run_ = std::move(run);
    for (Open& o : open_)
        o.headStart.clear();
}

namespace {

// The size of a file opened for appending. One lseek is cheaper than a stat; a file that
// cannot seek (a pipe) has its size from the stat, as before.
off_t sizeOf(int fd) {
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size >= 0 || errno != ESPIPE) return size;
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? st.st_size : -1;
}

}  // namespace

void RunLog::writeRow(long recordNo, const RecordResult& result) {
    for (std::size_t i = 0; i < files_.size(); ++i) {
        Open& o = open_[i];
        if (o.lastRecord == recordNo) continue;  // written before a later file failed
        const RunLogFile& file = files_[i];
        const auto fail = [&](int err) {
            throw console::BasicError(console::diskErrorFromErrno(err),
                                      "writing " + file.path + ": " + std::strerror(err));
        };
        if (o.fd < 0) {
            // Read as well, to see whether the last line is whole.
            o.fd = ::open(file.path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
            if (o.fd < 0 && errno == EACCES)
                o.fd = ::open(file.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
            if (o.fd < 0) fail(errno);
        }
        const off_t size = sizeOf(o.fd);
        if (size < 0) fail(errno);
        thread_local std::string bytes;  // one buffer for the rows of the run
        bytes.clear();
        if (size == 0) {
            if (file.format == RowFormat::csv) bytes = csvHeader();
        } else if (size != o.endOfRow) {
            // A last line left incomplete by a writer that died gets its line end first, so
            // that every row of this run stands on a line of its own; a file that ends where
            // this run's last row ended ends with that row's line end.
            char last = '\n';
            if (::pread(o.fd, &last, 1, size - 1) == 1 && last != '\n')
                bytes = file.format == RowFormat::csv ? "\r\n" : "\n";
        }
        if (o.headStart.empty()) appendRowHeadStart(o.headStart, file.format, run_, "HDATA");
        bytes += o.headStart;
        appendRowHeadNumber(bytes, recordNo);
        appendRowTail(bytes, file.format, result);
        const ssize_t n = ::write(o.fd, bytes.data(), bytes.size());
        if (n == ssize_t(bytes.size())) {
            o.lastRecord = recordNo;
            o.endOfRow = size + n;
            continue;
        }
        const int err = n < 0 ? errno : ENOSPC;
        // Part of a row: cut back to where the file ended, unless another writer added to it.
        struct stat after {};
        if (n > 0 && ::fstat(o.fd, &after) == 0 && after.st_size == size + n) {
            if (::ftruncate(o.fd, size) != 0) {
                // the partial row stays; the next row starts on a line of its own
            }
        }
        fail(err);
    }
}

void RunLog::write(console::Console& console, long recordNo, const RecordResult& result) {
    if (!enabled()) return;
    unwritten_ = "the row of HDATA record " + std::to_string(recordNo);
    console.retry([&] { writeRow(recordNo, result); });
    unwritten_.clear();
}

void RunLog::writeAtEnd(long recordNo, const RecordResult& result) {
    if (!enabled()) return;
    try {
        writeRow(recordNo, result);
    } catch (const console::BasicError& e) {
        unwritten_ = "the row of HDATA record " + std::to_string(recordNo) + " (" + e.what() + ")";
    }
}

}  // namespace appraisal
