#include "console/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "console/basic_error.h"

namespace console {

// ---- The line model ----

void PrintLine::put(char c) {
    bytes_.push_back(c);
    if (static_cast<unsigned char>(c) < 32) return;
    ++column_;
    if (column_ > width_) {
        bytes_ += "\r\n";
        column_ = 1;
    }
}

void PrintLine::putAll(std::string_view text) {
    // Printable bytes that end before the line's width go in at once.
    const bool printable = std::all_of(text.begin(), text.end(),
                                       [](char c) { return static_cast<unsigned char>(c) >= 32; });
    if (printable && column_ + int(text.size()) <= width_) {
        bytes_ += text;
        column_ += int(text.size());
        return;
    }
    for (char c : text)
        put(c);
}

void PrintLine::putItem(std::string_view item) {
    if (column_ > 1 && column_ - 1 + int(item.size()) > width_) endLine();
    putAll(item);
}

PrintLine& PrintLine::tab(int column) {
    if (column < 1) column = 1;
    if (column > width_) column = width_;
    if (column_ > column) endLine();
    if (column_ < column) {  // blanks up to a column within the width: no break on the way
        bytes_.append(std::size_t(column - column_), ' ');
        column_ = column;
    }
    return *this;
}

PrintLine& PrintLine::text(std::string_view text) {
    putItem(text);
    return *this;
}

PrintLine& PrintLine::number(float value) {
    putItem(freeForm(value));
    return *this;
}

PrintLine& PrintLine::number(int value) {
    putItem(freeForm(value));
    return *this;
}

PrintLine& PrintLine::zone() {
    const int pad = zonePadding(column_ - 1);
    if (column_ - 1 + pad >= width_) return endLine();
    for (int i = 0; i < pad; ++i)
        put(' ');
    return *this;
}

PrintLine& PrintLine::raw(std::string_view bytes) {
    putAll(bytes);
    return *this;
}

PrintLine& PrintLine::spaces(int count) {
    for (int i = 0; i < count; ++i)
        put(' ');
    return *this;
}

PrintLine& PrintLine::formatted(std::string_view tmpl, std::initializer_list<UsingValue> values) {
    return formatted(tmpl, values.begin(), values.size());
}

PrintLine& PrintLine::formatted(std::string_view tmpl, const UsingValue* values,
                                std::size_t count) {
    // Filled in place; a line that needs the byte-by-byte model is taken out and put again.
    const std::size_t start = bytes_.size();
    appendUsing(bytes_, tmpl, values, count);
    const std::string_view added = std::string_view(bytes_).substr(start);
    const bool printable = std::all_of(added.begin(), added.end(),
                                       [](char c) { return static_cast<unsigned char>(c) >= 32; });
    if (printable && column_ + int(added.size()) <= width_) {
        column_ += int(added.size());
        return *this;
    }
    const std::string text(added);
    bytes_.resize(start);
    for (char c : text)
        put(c);
    return *this;
}

PrintLine& PrintLine::endLine() {
    bytes_ += "\r\n";
    column_ = 1;
    return *this;
}

Printer::Printer(std::unique_ptr<PrinterTarget> target) : target_(std::move(target)) {}

void Printer::send(const PrintLine& line) {
    target_->write(line.bytes());
    column_ = line.column();
}

void Printer::printLine(std::string_view text) {
    PrintLine line = begin();
    line.text(text).endLine();
    send(line);
}

bool Printer::flush() {
    return target_->flush();
}

// ---- Targets ----

void MemoryPrinterTarget::write(std::string_view data) {
    if (failNextWrites > 0) {
        --failNextWrites;
        throw BasicError(failWithError, "printing");
    }
    bytes.append(data);
}

namespace {

int printerErrorFromErrno(int err) {
    switch (err) {
        case ENOSPC:
            return error::outOfPaper;  // the line-printer driver's "out of paper"
        case ETIMEDOUT:
        case EAGAIN:
            return error::deviceTimeout;
        default:
            return error::deviceFault;
    }
}

// Writes all bytes or reports how far it got.
ssize_t writeAll(int fd, std::string_view bytes, int& err) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return ssize_t(done);
        }
        done += std::size_t(n);
    }
    return ssize_t(done);
}

// A printer file, appended to and never truncated. Complete statements are gathered and written
// in large pieces; a failed write is cut back so that the file never keeps part of a statement.
class FilePrinterTarget : public PrinterTarget {
  public:
    explicit FilePrinterTarget(std::string path) : path_(std::move(path)) {}
    ~FilePrinterTarget() override {
        flush();
        if (fd_ >= 0) ::close(fd_);
    }

    void write(std::string_view bytes) override {
        pending_.append(bytes);
        if (pending_.size() < flushThreshold) return;
        const int err = writePending();
        if (err != 0) {
            pending_.resize(pending_.size() - bytes.size());
            throw BasicError(printerErrorFromErrno(err), "printing to " + path_);
        }
    }

    bool flush() override { return writePending() == 0; }

  private:
    static constexpr std::size_t flushThreshold = 1 << 16;

    // Writes what is gathered; on a failure the file is cut back to where it was and the bytes
    // stay gathered. Returns 0 or the errno of the failure.
    int writePending() {
        if (pending_.empty()) return 0;
        if (fd_ < 0) {
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (fd_ < 0) return errno;
        }
        const off_t before = ::lseek(fd_, 0, SEEK_END);
        int err = 0;
        const ssize_t written = writeAll(fd_, pending_, err);
        if (written != ssize_t(pending_.size())) {
            if (written > 0 && before >= 0 && ::ftruncate(fd_, before) != 0) {
                err = errno;  // the cut failed too; report that
            }
            return err != 0 ? err : EIO;
        }
        pending_.clear();
        return 0;
    }
    std::string path_;
    std::string pending_;
    int fd_ = -1;
};

// A printer device (a Linux line-printer port): every statement goes out at once.
class DevicePrinterTarget : public PrinterTarget {
  public:
    explicit DevicePrinterTarget(std::string path) : path_(std::move(path)) {}
    ~DevicePrinterTarget() override {
        if (fd_ >= 0) ::close(fd_);
    }
    void write(std::string_view bytes) override {
        if (fd_ < 0) {
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd_ < 0) throw BasicError(printerErrorFromErrno(errno), "opening printer " + path_);
        }
        int err = 0;
        if (writeAll(fd_, bytes, err) != ssize_t(bytes.size())) {
            throw BasicError(printerErrorFromErrno(err), "printing to " + path_);
        }
    }

  private:
    std::string path_;
    int fd_ = -1;
};

// A pipe to a spooler command; the command is the operator's own printer setting.
class PipePrinterTarget : public PrinterTarget {
  public:
    explicit PipePrinterTarget(std::string command) : command_(std::move(command)) {}
    ~PipePrinterTarget() override {
        if (pipe_) ::pclose(pipe_);
    }
    void write(std::string_view bytes) override {
        if (!pipe_) {
            ::signal(SIGPIPE, SIG_IGN);
            pipe_ = ::popen(command_.c_str(), "w");
            if (!pipe_) throw BasicError(error::deviceFault, "starting printer command");
        }
        if (std::fwrite(bytes.data(), 1, bytes.size(), pipe_) != bytes.size() ||
            std::fflush(pipe_) != 0) {
            throw BasicError(error::deviceFault, "printing to " + command_);
        }
    }

  private:
    std::string command_;
    FILE* pipe_ = nullptr;
};

}  // namespace

namespace {

std::vector<std::pair<std::string, PrinterTargetFactory>>& targetFactories() {
    static std::vector<std::pair<std::string, PrinterTargetFactory>> factories;
    return factories;
}

}  // namespace

void registerPrinterTargetFactory(std::string prefix, PrinterTargetFactory factory) {
    targetFactories().emplace_back(std::move(prefix), std::move(factory));
}

std::unique_ptr<PrinterTarget> makePrinterTarget(const std::string& setting,
                                                 const std::string& programName) {
    for (const auto& [prefix, factory] : targetFactories()) {
        if (setting.starts_with(prefix)) return factory(setting.substr(prefix.size()), programName);
    }
    if (setting.empty()) return std::make_unique<FilePrinterTarget>("LPT1.PRN");
    if (setting[0] == '|') return std::make_unique<PipePrinterTarget>(setting.substr(1));
    struct stat st {};
    if (::stat(setting.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
        return std::make_unique<DevicePrinterTarget>(setting);
    }
    return std::make_unique<FilePrinterTarget>(setting);
}

}  // namespace console
