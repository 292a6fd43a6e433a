#include "console/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "console/basic_error.h"
#include "console/basic_number.h"
#include "console/mbf.h"

namespace console {

FileTracker& fileTracker() {
    static FileTracker tracker;
    return tracker;
}

void FileTracker::opened(const std::string& name) {
    ++openCount;
    if (openCount > maxOpenCount) maxOpenCount = openCount;
    if (events) events->push_back("open " + name);
}

void FileTracker::closed(const std::string& name) {
    --openCount;
    if (events) events->push_back("close " + name);
}

namespace {

constexpr char endOfFileByte = 0x1A;

std::string readFd(int fd, const std::string& name) {
    std::string data;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            throw BasicError(diskErrorFromErrno(err), "reading " + name);
        }
        if (n == 0) break;
        data.append(buf, std::size_t(n));
    }
    return data;
}

}  // namespace

std::string readWholeFile(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw BasicError(diskErrorFromErrno(errno), "opening " + name);
    std::string data = readFd(fd, name);
    ::close(fd);
    return data;
}

void writeFileAtomically(const std::string& name, std::string_view contents) {
    const std::string temp = name + ".NEW";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw BasicError(diskErrorFromErrno(errno), "writing " + name);
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw BasicError(diskErrorFromErrno(err), "writing " + name);
    };
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        done += std::size_t(n);
    }
    if (::fsync(fd) != 0) fail(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw BasicError(diskErrorFromErrno(err), "writing " + name);
    }
    if (::rename(temp.c_str(), name.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw BasicError(diskErrorFromErrno(err), "writing " + name);
    }
    // Make the rename itself durable.
    const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// ---- Sequential files ----

namespace {

constexpr std::size_t sequentialPieceBytes = 1 << 16;

}  // namespace

SequentialFile::SequentialFile(std::string name) : name_(std::move(name)) {
    fd_ = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw BasicError(diskErrorFromErrno(errno), "opening " + name_);
    // A small file is read in one piece of its own size (and one more read finds its end).
    struct stat st {};
    const bool sized = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    pieceBytes_ =
        sized ? std::clamp<std::size_t>(std::size_t(st.st_size) + 1, 512, sequentialPieceBytes)
              : sequentialPieceBytes;
    window_.reset(new char[pieceBytes_]);
    fileTracker().opened(name_);
}

SequentialFile::~SequentialFile() {
    if (fd_ >= 0) ::close(fd_);
    fileTracker().closed(name_);
}

bool SequentialFile::load(std::size_t i) const {
    if (i >= end_) return false;
    windowStart_ = i;
    windowLength_ = 0;
    while (windowLength_ < pieceBytes_) {
        const ssize_t n = ::pread(fd_, window_.get() + windowLength_, pieceBytes_ - windowLength_,
                                  off_t(i + windowLength_));
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            windowLength_ = 0;
            throw BasicError(diskErrorFromErrno(err), "reading " + name_);
        }
        if (n == 0) {
            end_ = i + windowLength_;
            break;
        }
        windowLength_ += std::size_t(n);
    }
    const void* eof = std::memchr(window_.get(), endOfFileByte, windowLength_);
    if (eof) {
        windowLength_ = std::size_t(static_cast<const char*>(eof) - window_.get());
        end_ = std::min(end_, i + windowLength_);
    }
    return windowLength_ > 0;
}

bool SequentialFile::atEnd() const {
    return !has(pos_);
}

bool SequentialFile::atEndIgnoringBlanks() const {
    for (std::size_t i = pos_; has(i); ++i) {
        const char c = at(i);
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return true;
}

void SequentialFile::skipBlanks() {
    while (has(pos_) && (at(pos_) == ' ' || at(pos_) == '\t'))
        ++pos_;
}

// After an item: blanks, then one comma or one line end (CR LF, CR or LF).
void SequentialFile::skipSeparator() {
    skipBlanks();
    if (!has(pos_)) return;
    if (at(pos_) == ',') {
        ++pos_;
    } else if (at(pos_) == '\r') {
        ++pos_;
        if (has(pos_) && at(pos_) == '\n') ++pos_;
    } else if (at(pos_) == '\n') {
        ++pos_;
    }
}

namespace {

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

float SequentialFile::readNumber() {
    // Line ends before an item are skipped like blanks: items may be spread over lines freely.
    for (;;) {
        skipBlanks();
        if (has(pos_) && isLineEnd(at(pos_))) {
            ++pos_;
            continue;
        }
        break;
    }
    if (atEnd()) throw BasicError(error::inputPastEnd, "reading " + name_);
    std::string itemText;
    while (has(pos_) && at(pos_) != ',' && at(pos_) != ' ' && at(pos_) != '\t' &&
           !isLineEnd(at(pos_))) {
        itemText += at(pos_++);
    }
    const std::string_view item = itemText;
    skipSeparator();
    if (item.empty()) return 0.0f;  // an empty item between two commas reads as 0
    // Decimal text only: sign, digits, point, fraction, exponent (E or D).
    bool valid = true, digits = false;
    std::size_t i = 0, exponentAt = std::string_view::npos;
    if (i < item.size() && (item[i] == '+' || item[i] == '-')) ++i;
    while (i < item.size() && std::isdigit(static_cast<unsigned char>(item[i])))
        ++i, digits = true;
    if (i < item.size() && item[i] == '.') {
        ++i;
        while (i < item.size() && std::isdigit(static_cast<unsigned char>(item[i])))
            ++i, digits = true;
    }
    const auto isExponentMark = [](char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; };
    if (digits && i < item.size() && isExponentMark(item[i])) {
        exponentAt = i++;
        if (i < item.size() && (item[i] == '+' || item[i] == '-')) ++i;
        bool expDigits = false;
        while (i < item.size() && std::isdigit(static_cast<unsigned char>(item[i])))
            ++i, expDigits = true;
        valid = expDigits;
    }
    if (!digits || i != item.size()) valid = false;
    if (!valid) {
        throw BasicError(error::typeMismatch,
                         "reading " + name_ + ": not a number: " + std::string(item));
    }
    // The nearest double, then the nearest float to it (as strtod and a conversion would).
    std::string text(item[0] == '+' ? item.substr(1) : item);
    if (exponentAt != std::string_view::npos) text[exponentAt - (item[0] == '+')] = 'E';
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        value = std::strtod(text.c_str(), nullptr);  // beyond the double range
    }
    if (!(std::fabs(value) <= 3.4028235677973366e38)) {
        throw BasicError(error::overflow,
                         "reading " + name_ + ": number too large: " + std::string(item));
    }
    return float(value);
}

std::int16_t SequentialFile::readInteger() {
    const float value = readNumber();
    return toInt16(value, "reading " + name_);
}

std::string SequentialFile::readText() {
    for (;;) {
        skipBlanks();
        if (has(pos_) && isLineEnd(at(pos_))) {
            ++pos_;
            continue;
        }
        break;
    }
    if (atEnd()) throw BasicError(error::inputPastEnd, "reading " + name_);
    std::string text;
    if (at(pos_) == '"') {
        ++pos_;
        while (has(pos_) && at(pos_) != '"')
            text += at(pos_++);
        if (has(pos_)) ++pos_;  // the closing quote
        // Anything up to the separator after a closing quote is not part of the text.
        while (has(pos_) && at(pos_) != ',' && !isLineEnd(at(pos_)))
            ++pos_;
    } else {
        while (has(pos_) && at(pos_) != ',' && !isLineEnd(at(pos_)))
            text += at(pos_++);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.pop_back();
    }
    skipSeparator();
    if (text.size() > 255) text.resize(255);
    return text;
}

// ---- Random-access files ----

namespace {

// Contents of the random-access files by name, reused while the file on disk is unchanged,
// so that opening a table for every record costs an open and an fstat, not a read.
struct CachedContents {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    std::shared_ptr<const std::string> data;
};

std::map<std::string, CachedContents>& contentsCache() {
    static std::map<std::string, CachedContents> cache;
    return cache;
}

}  // namespace

namespace {

bool sameFile(const CachedContents& cached, const struct stat& st) {
    return cached.data && cached.device == st.st_dev && cached.inode == st.st_ino &&
           cached.size == st.st_size && cached.modified.tv_sec == st.st_mtim.tv_sec &&
           cached.modified.tv_nsec == st.st_mtim.tv_nsec;
}

}  // namespace

RandomFile::RandomFile(std::string name, int recordLength, WhenMissing whenMissing)
    : name_(std::move(name)), recordLength_(recordLength), current_(std::size_t(recordLength), 0) {
    const bool mustHoldRecords = whenMissing == WhenMissing::fileNotFound;
    const auto refuseEmpty = [&] {
        if (mustHoldRecords && contents_->empty()) {
            throw BasicError(error::fileNotFound, "opening " + name_ + " (empty)");
        }
    };
    // A table opened for every record: while the file on disk is the one read before, one stat
    // stands for the open, the fstat and the close.
    {
        struct stat st {};
        const auto cached = contentsCache().find(name_);
        if (cached != contentsCache().end() && ::stat(name_.c_str(), &st) == 0 &&
            S_ISREG(st.st_mode) && sameFile(cached->second, st)) {
            contents_ = cached->second.data;
            refuseEmpty();
            fileTracker().opened(name_);
            return;
        }
    }
    int fd = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && !mustHoldRecords) {
        fd = ::open(name_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    }
    if (fd < 0) throw BasicError(diskErrorFromErrno(errno), "opening " + name_);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        throw BasicError(diskErrorFromErrno(err), "opening " + name_);
    }
    CachedContents& cached = contentsCache()[name_];
    if (sameFile(cached, st)) {
        contents_ = cached.data;
    } else {
        auto data = std::make_shared<const std::string>(readFd(fd, name_));
        cached = CachedContents{st.st_dev, st.st_ino, st.st_size, st.st_mtim, data};
        contents_ = std::move(data);
    }
    ::close(fd);
    refuseEmpty();
    fileTracker().opened(name_);
}

RandomFile::~RandomFile() {
    fileTracker().closed(name_);
}

int RandomFile::recordCount() const {
    return int(contents_->size() / std::size_t(recordLength_));
}

void RandomFile::get(long recordNo) {
    // A record beyond the end (and, soundly, a record number below 1) reads as zero bytes.
    std::fill(current_.begin(), current_.end(), std::uint8_t(0));
    if (recordNo < 1) return;
    const std::size_t offset = std::size_t(recordNo - 1) * std::size_t(recordLength_);
    if (offset >= contents_->size()) return;
    const std::size_t n = std::min(std::size_t(recordLength_), contents_->size() - offset);
    std::memcpy(current_.data(), contents_->data() + offset, n);
}

std::string RandomFile::text(int offset, int length) const {
    return std::string(reinterpret_cast<const char*>(current_.data()) + offset,
                       std::size_t(length));
}

std::int16_t RandomFile::integer(int offset) const {
    return std::int16_t(std::uint16_t(current_[std::size_t(offset)]) |
                        std::uint16_t(current_[std::size_t(offset) + 1] << 8));
}

float RandomFile::mbf(int offset) const {
    return decodeMbf(current_.data() + offset);
}

}  // namespace console
