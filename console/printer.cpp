#include "console/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "console/basic_error.h"
#include "console/cp437.h"

namespace console {

// ---- The line model ----

namespace {

// The bytes of the statement last sent, kept for the next one: a report is a few hundred
// statements, and each would otherwise take and give back memory of its own.
thread_local std::string spareLineBytes;

}  // namespace

void StatementBytes::grow(std::size_t count) {
    buffer_.resize(std::max(buffer_.size() * 2, end_ + count + 256));
}

void StatementBytes::moveOpenTo(std::size_t size) {
    const std::size_t open = end_ - size_;
    if (open > 0 && size != size_) {
        if (buffer_.size() - size < open) buffer_.resize(size + open + 256);
        std::memmove(buffer_.data() + size, buffer_.data() + size_, open);
    }
    size_ = size;
    end_ = size + open;
}

void StatementBytes::add(std::string_view statement) {
    const std::size_t size = size_;
    room(statement.size());
    moveOpenTo(size + statement.size());
    std::memcpy(buffer_.data() + size, statement.data(), statement.size());
    ends_.push_back(size_);
}

void StatementBytes::keepFirst(std::size_t statements) {
    ends_.resize(statements);
    moveOpenTo(ends_.empty() ? 0 : ends_.back());
}

std::size_t StatementBytes::wholeStatementsIn(std::size_t count) const {
    const auto it = std::upper_bound(ends_.begin(), ends_.end(), count);
    return it == ends_.begin() ? 0 : *(it - 1);
}

void StatementBytes::dropFirst(std::size_t count) {
    if (count == 0) return;
    std::memmove(buffer_.data(), buffer_.data() + count, end_ - count);
    size_ -= count;
    end_ -= count;
    auto it = std::upper_bound(ends_.begin(), ends_.end(), count);
    ends_.erase(ends_.begin(), it);
    for (auto& e : ends_)
        e -= count;
}

// Moving the spare in and out costs less than swapping two strings.
PrintLine::PrintLine(int startColumn, int width)
    : own_(std::move(spareLineBytes)), column_(startColumn), width_(width) {}

PrintLine::~PrintLine() {
    if (own_.capacity() > spareLineBytes.size()) spareLineBytes = own_.release();
}

PrintLine::PrintLine(const PrintLine& other) : column_(other.column_), width_(other.width_) {
    own_.append(other.bytes());
}

PrintLine& PrintLine::operator=(const PrintLine& other) {
    if (this == &other) return *this;
    const std::string bytes(other.bytes());
    bytes_ = &own_;
    own_.startOpen();
    own_.append(bytes);
    column_ = other.column_;
    width_ = other.width_;
    return *this;
}

void PrintLine::put(char c) {
    *room(1) = c;
    bytes_->took(1);
    if (static_cast<unsigned char>(c) < 32) return;
    ++column_;
    if (column_ > width_) {
        append("\r\n");
        column_ = 1;
    }
}

void PrintLine::putAll(std::string_view text, bool plain) {
    // Printable bytes that end before the line's width go in at once.
    if (column_ + int(text.size()) <= width_ && (plain || !hasControlByte(text))) {
        append(text);
        column_ += int(text.size());
        return;
    }
    for (char c : text)
        put(c);
}

void PrintLine::putItem(std::string_view item, bool plain) {
    if (column_ > 1 && column_ - 1 + int(item.size()) > width_) endLine();
    putAll(item, plain);
}

void PrintLine::putAgain(std::size_t added) {
    const std::string text(room(added), added);
    for (char c : text)
        put(c);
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
    return placeFormatted(usingTemplateOf(tmpl), values, count);
}

Printer::Printer(std::unique_ptr<PrinterTarget> target)
    : target_(std::move(target)), room_(target_ ? target_->statementRoom() : nullptr) {}

void Printer::sendToTarget(const PrintLine& line) {
    const std::size_t size = line.bytes().size();
    try {
        if (line.builtIn(room_)) {
            target_->writeOpen();
        } else {
            target_->write(line.bytes());
        }
    } catch (const BasicError& e) {
        rejected_ = true;
        rejectedBytes_ = size;
        lastFailure_ = e.what();
        throw;
    }
    rejected_ = false;
    column_ = line.column();
}

void Printer::push() {
    try {
        target_->push();
    } catch (const BasicError& e) {
        lastFailure_ = e.what();
        jobFailed_ = true;
        throw;
    }
}

void Printer::endJob() {
    try {
        target_->endJob();
    } catch (const BasicError& e) {
        lastFailure_ = e.what();
        jobFailed_ = true;
        throw;
    }
    jobFailed_ = false;
}

void Printer::printLine(std::string_view text) {
    PrintLine line = begin();
    line.text(text).endLine();
    send(line);
}

Backlog Printer::undelivered() const {
    Backlog backlog = target_->heldBack();
    if (rejected_) {
        backlog.bytes += rejectedBytes_;
        ++backlog.statements;
    }
    return backlog;
}

std::string describe(const Backlog& backlog) {
    return std::to_string(backlog.bytes) + (backlog.bytes == 1 ? " byte of " : " bytes of ") +
           std::to_string(backlog.statements) +
           (backlog.statements == 1 ? " statement" : " statements");
}

// ---- Targets ----

namespace {

std::string reason(int err) {
    return std::strerror(err);
}

// A line printer port: out of paper is "no space"; a port that is gone or refused (a printer
// unplugged) is not ready either; a time-out is 24; any other failure a device fault.
int deviceErrorFromErrno(int err) {
    switch (err) {
        case ENOSPC:
        case EPIPE:
        case ENOENT:
        case ENXIO:
        case ENODEV:
        case EACCES:
        case EPERM:
            return error::outOfPaper;
        case ETIMEDOUT:
        case EAGAIN:
            return error::deviceTimeout;
        default:
            return error::deviceFault;
    }
}

// Writes all bytes or reports how far it got.
std::size_t writeAll(int fd, std::string_view bytes, int& err) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return done;
        }
        done += std::size_t(n);
    }
    return done;
}

// A printer file, appended to and never truncated. Statements are gathered and written in
// large pieces; a write that fails part-way is cut back to the last whole statement, so the
// file never keeps part of one, and the rest stays gathered for the next push.
class FilePrinterTarget : public PrinterTarget {
  public:
    // A statement that leaves the gathered bytes under the push threshold is closed in place by
    // the printer: writeOpen would only close it.
    explicit FilePrinterTarget(std::string path) : path_(std::move(path)) {
        pending_.closeInPlaceBelow(pushThreshold);
    }
    ~FilePrinterTarget() override {
        if (fd_ >= 0) ::close(fd_);
    }

    void write(std::string_view bytes) override {
        pending_.add(bytes);
        pushWhenFull();
    }
    StatementBytes* statementRoom() override { return &pending_; }
    void writeOpen() override {
        pending_.closeOpen();
        pushWhenFull();
    }

    void push() override {
        if (pending_.bytes().empty()) return;
        if (fd_ < 0) {
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (fd_ < 0) fail(errno);
        }
        int err = 0;
        const std::size_t written = writeAll(fd_, pending_.bytes(), err);
        if (written == pending_.bytes().size()) {
            pending_.clear();
            return;
        }
        const std::size_t whole = pending_.wholeStatementsIn(written);
        // Appending leaves the offset at the end of what was written: the push began there less
        // the bytes written, which is found only when a write has failed.
        const off_t end = written > whole ? ::lseek(fd_, 0, SEEK_CUR) : -1;
        const off_t before = end < 0 ? -1 : end - off_t(written);
        if (written > whole && (before < 0 || ::ftruncate(fd_, before + off_t(whole)) != 0)) {
            err = errno;  // part of a statement stays in the file; say why
        }
        pending_.dropFirst(whole);
        fail(err != 0 ? err : EIO);
    }

    // The file is closed at the end of a job and opened again for the next one.
    void endJob() override {
        push();
        if (fd_ < 0) return;
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0 && errno != EINTR) fail(errno);
    }

    Backlog heldBack() const override { return pending_.backlog(); }

  private:
    static constexpr std::size_t pushThreshold = 1 << 16;

    // Pushes once enough is gathered; on a failure the statement just taken is given back.
    void pushWhenFull() {
        if (pending_.bytes().size() < pushThreshold) return;
        try {
            push();
        } catch (const BasicError&) {
            pending_.dropLast();  // the newest comes last: not delivered, the caller sends it again
            throw;
        }
    }

    // Every failure of a printer file is "not ready", so the operator is shown what to fix.
    [[noreturn]] void fail(int err) {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));  // the next push opens it again
        throw BasicError(error::outOfPaper, "printing to " + path_ + ": " + reason(err));
    }

    std::string path_;
    StatementBytes pending_;
    int fd_ = -1;
};

// A printer device (a Linux line-printer port, or a FIFO): every statement goes out at once.
class DevicePrinterTarget : public PrinterTarget {
  public:
    // A FIFO whose reader has gone gives EPIPE (not ready) instead of ending the program.
    explicit DevicePrinterTarget(std::string path) : path_(std::move(path)) {
        ::signal(SIGPIPE, SIG_IGN);
    }
    ~DevicePrinterTarget() override {
        if (fd_ >= 0) ::close(fd_);
    }
    void write(std::string_view bytes) override {
        if (fd_ < 0) {
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd_ < 0) fail(errno);
        }
        int err = 0;
        if (writeAll(fd_, bytes, err) != bytes.size()) fail(err);
    }

  private:
    // The port is opened again for the retry: an unplugged printer comes back as a new device.
    [[noreturn]] void fail(int err) {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
        throw BasicError(deviceErrorFromErrno(err), "printing to " + path_ + ": " + reason(err));
    }

    std::string path_;
    int fd_ = -1;
};

// A pipe to a spooler command, the operator's own printer setting run by sh -c. A job is
// delivered when the command has read all of it and ended with status 0; until then its bytes
// are kept, and a failed job is sent whole to the command started again for the retry.
class PipePrinterTarget : public PrinterTarget {
  public:
    explicit PipePrinterTarget(std::string command) : command_(std::move(command)) {}
    ~PipePrinterTarget() override { stopCommand(); }

    void write(std::string_view bytes) override {
        endLongJob(bytes.size());
        job_.add(bytes);
        pushWhenFull();
    }
    StatementBytes* statementRoom() override { return &job_; }
    void writeOpen() override {
        endLongJob(job_.open().size());
        job_.closeOpen();
        pushWhenFull();
    }

    void push() override {
        if (pid_ < 0 && sent_ == job_.bytes().size()) return;
        if (pid_ < 0) startCommand();
        while (sent_ < job_.bytes().size()) {
            const ssize_t n =
                ::write(toCommand_, job_.bytes().data() + sent_, job_.bytes().size() - sent_);
            if (n >= 0) {
                sent_ += std::size_t(n);
                continue;
            }
            if (errno == EINTR) continue;
            if (errno != EAGAIN) failJob("the pipe to the command failed: " + reason(errno));
            // The pipe is full: wait for the command to read, or to end.
            if (commandEnded()) failJob(howItEnded(false));
            pollfd p{toCommand_, POLLOUT, 0};
            ::poll(&p, 1, 100);
        }
        if (commandEnded()) failJob(howItEnded(false));
    }

    void endJob() override {
        if (pid_ < 0 && job_.bytes().empty()) return;
        push();
        ::close(std::exchange(toCommand_, -1));  // end of input: the command finishes the job
        while (::waitpid(pid_, &exitStatus_, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        const std::string failure = howItEnded(true);
        if (!failure.empty()) failJob(failure);
        stopCommand();
        job_.clear();
    }

    Backlog heldBack() const override { return job_.backlog(); }

  private:
    static constexpr std::size_t pushThreshold = 1 << 16;
    static constexpr std::size_t jobLimitBytes = std::size_t(16) << 20;

    // A very long job is ended at a statement and the rest goes to a new job, so that the
    // bytes kept for a retry stay bounded.
    void endLongJob(std::size_t statementBytes) {
        if (!job_.bytes().empty() && job_.bytes().size() + statementBytes > jobLimitBytes) endJob();
    }
    void pushWhenFull() {
        if (job_.bytes().size() - sent_ < pushThreshold) return;
        try {
            push();
        } catch (const BasicError&) {
            job_.dropLast();
            throw;
        }
    }

    void startCommand() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) failJob("no pipe: " + reason(errno));
        pipeRead_ = fds[0];
        toCommand_ = fds[1];
        ::fcntl(toCommand_, F_SETFL, O_NONBLOCK);
        // The command's output and error output go to a deleted temporary file, away from the
        // screen; its last line tells the operator why a job failed.
        std::string name =
            (std::filesystem::temp_directory_path() / "vivora-spool-XXXXXX").string();
        output_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (output_ >= 0) {
            ::unlink(name.c_str());
        } else {
            output_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeRead_, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output_, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output_, STDERR_FILENO);
        // The program ignores these two; the command gets them as usual.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGXFSZ);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        char sh[] = "sh", dashC[] = "-c";
        char* argv[] = {sh, dashC, command_.data(), nullptr};
        pid_t pid = -1;
        const int err = ::posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (err != 0) failJob("cannot start /bin/sh: " + reason(err));
        pid_ = pid;
        sent_ = 0;
    }

    bool commandEnded() {
        int status = 0;
        if (pid_ < 0 || ::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        pid_ = -1;
        exitStatus_ = status;
        return true;
    }

    // Why the ended command has not delivered the job; empty when it has. `inputEnded`: it was
    // given the end of its input.
    std::string howItEnded(bool inputEnded) const {
        if (WIFSIGNALED(exitStatus_)) return "signal " + std::to_string(WTERMSIG(exitStatus_));
        if (WEXITSTATUS(exitStatus_) != 0) {
            return "exit status " + std::to_string(WEXITSTATUS(exitStatus_));
        }
        int unread = 0;
        if (::ioctl(pipeRead_, FIONREAD, &unread) != 0) unread = 0;
        if (unread > 0) {
            return "the command ended without reading " + std::to_string(unread) + " of the " +
                   std::to_string(sent_) + " bytes";
        }
        return inputEnded ? "" : "the command ended before the end of the job";
    }

    // The last line the command wrote, with control bytes shown as '?' and cut to a line.
    std::string lastOutputLine() const {
        struct stat st {};
        if (output_ < 0 || ::fstat(output_, &st) != 0 || st.st_size <= 0) return {};
        constexpr off_t tailBytes = 4096;
        const off_t from = std::max<off_t>(0, st.st_size - tailBytes);
        std::string tail(std::size_t(st.st_size - from), '\0');
        const ssize_t n = ::pread(output_, tail.data(), tail.size(), from);
        tail.resize(n > 0 ? std::size_t(n) : 0);
        while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r' || tail.back() == ' '))
            tail.pop_back();
        std::string line = tail.substr(tail.find_last_of('\n') + 1);
        for (char& c : line) {
            if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
        }
        constexpr std::size_t longest = 160;
        if (line.size() > longest) line = line.substr(0, longest) + "...";
        return line;
    }

    // The job is kept whole for the retry, which starts the command again.
    [[noreturn]] void failJob(const std::string& why) {
        const std::string said = lastOutputLine();
        stopCommand();
        throw BasicError(error::outOfPaper, "printing to the command \"" + command_ + "\": " + why +
                                                (said.empty() ? "" : ": " + said));
    }

    // A command still running is killed first, so that it does not print part of a job.
    void stopCommand() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
            pid_ = -1;
        }
        if (toCommand_ >= 0) ::close(std::exchange(toCommand_, -1));
        if (pipeRead_ >= 0) ::close(std::exchange(pipeRead_, -1));
        if (output_ >= 0) ::close(std::exchange(output_, -1));
        sent_ = 0;
    }

    std::string command_;
    StatementBytes job_;
    std::size_t sent_ = 0;  // bytes of the job written to the running command
    pid_t pid_ = -1;
    int exitStatus_ = 0;
    int toCommand_ = -1;
    int pipeRead_ = -1;  // kept open to count what the command left unread
    int output_ = -1;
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
