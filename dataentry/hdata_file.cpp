#include "dataentry/hdata_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "console/basic_error.h"
#include "console/files.h"

namespace dataentry {

namespace {

constexpr char endOfFileByte = 0x1A;

// Holds an exclusive lock on the current directory, so that two data-entry programs working
// in it cannot both read the old HDATA and each replace it without the other's record.
class DirectoryLock {
  public:
    DirectoryLock() : fd_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        // A file system without locks still gets the record; only the guard is lost.
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~DirectoryLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

  private:
    int fd_;
};

// The old contents of HDATA, or nothing when there is no HDATA yet.
std::string readOldHdata() {
    if (::access(hdataFileName, F_OK) != 0 && errno == ENOENT) return {};
    return console::readWholeFile(hdataFileName);
}

}  // namespace

std::string appendedHdata(std::string_view oldContents, std::string_view recordLine) {
    const std::size_t eof = oldContents.find(endOfFileByte);
    const std::string_view data = oldContents.substr(0, eof);
    std::string out(data);
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += "\r\n";
    out += recordLine;
    out += endOfFileByte;
    if (eof != std::string_view::npos) out += oldContents.substr(eof + 1);
    return out;
}

void appendRecordToHdata(console::Console& console, std::string_view recordLine) {
    console.retry([&] {
        DirectoryLock lock;
        const std::string oldContents = readOldHdata();
        console::writeFileAtomically(hdataFileName, appendedHdata(oldContents, recordLine));
    });
}

}  // namespace dataentry
