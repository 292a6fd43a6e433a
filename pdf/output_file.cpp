/*
 * Writes a file under a temporary dot name in the target's directory and renames it once its bytes
 * are on disk. A TemporaryFile creates and registers the file, the caller writes through fd(), and
 * then replace or placeAsNew completes and moves it; without that the destructor deletes it. The
 * registry of paths is shared by the temporaries of the process so that a signal handler can
 * delete them too. It has no lock, so callers must not create or destroy temporaries on several
 * threads at once.
 */
#include "pdf/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pdf/page_writer.h"

namespace pdf {

namespace {

// The temporary files of the process, for the signal handler: plain storage it can read.
constexpr int maxTemporaries = 8;
char temporaryPaths[maxTemporaries][PATH_MAX];
volatile sig_atomic_t temporaryInUse[maxTemporaries];
int temporariesOpen = 0;
constexpr int cleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previousActions[std::size(cleanedSignals)];

// Keeps to unlink, sigaction and raise, which POSIX allows in a handler. The raised signal is
// blocked while this handler runs, so the restored action gets it on return.
void removeTemporariesAndEnd(int signalNumber) {
    for (int i = 0; i < maxTemporaries; ++i) {
        if (temporaryInUse[i]) ::unlink(temporaryPaths[i]);
    }
    // The handler that was there before (or the default) then gets the signal.
    for (std::size_t i = 0; i < std::size(cleanedSignals); ++i) {
        if (cleanedSignals[i] == signalNumber)
            ::sigaction(signalNumber, &previousActions[i], nullptr);
    }
    ::raise(signalNumber);
}

// Returns the slot, or -1 when the path is too long or every slot is taken; such a file still
// works, but a signal does not remove it.
int registerTemporary(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < maxTemporaries; ++i) {
        if (temporaryInUse[i]) continue;
        std::memcpy(temporaryPaths[i], path.c_str(), path.size() + 1);
        // Set after the path is copied, so the handler does not meet a half-written name.
        temporaryInUse[i] = 1;
        // Only the first temporary installs the handlers: a second installation would save this
        // handler as its own previous action.
        if (temporariesOpen++ == 0) {
            struct sigaction action {};
            action.sa_handler = removeTemporariesAndEnd;
            sigemptyset(&action.sa_mask);
            for (std::size_t s = 0; s < std::size(cleanedSignals); ++s)
                ::sigaction(cleanedSignals[s], &action, &previousActions[s]);
        }
        return i;
    }
    return -1;
}

void unregisterTemporary(int slot) {
    if (slot < 0) return;
    temporaryInUse[slot] = 0;
    if (--temporariesOpen == 0) {
        for (std::size_t s = 0; s < std::size(cleanedSignals); ++s)
            ::sigaction(cleanedSignals[s], &previousActions[s], nullptr);
    }
}

std::string errorText(int err) {
    return std::strerror(err);
}

}  // namespace

std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

TemporaryFile::TemporaryFile(const std::string& finalPath) {
    const auto slash = finalPath.rfind('/');
    const std::string base = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    const std::string dir =
        slash == std::string::npos ? std::string() : finalPath.substr(0, slash + 1);
    // For out/a.pdf this is out/.a.pdf.XXXXXX. The directory is the same because rename cannot
    // cross file systems; mkostemp puts the real suffix into the string itself.
    std::string pattern = dir + "." + base + ".XXXXXX";
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
        const int err = errno;
        throw OutputError("cannot write " + finalPath + ": " + errorText(err), err);
    }
    path_ = pattern;
    slot_ = registerTemporary(path_);
    // A new file gets the mode any new file of the operator gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
}

// The slot is freed last, so a signal before the unlink still finds the file registered.
TemporaryFile::~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!placed_) ::unlink(path_.c_str());
    unregisterTemporary(slot_);
}

// Syncs before the rename, and closes even when the sync failed; a later call returns at once.
// EINVAL means the file does not support syncing and is let pass.
void TemporaryFile::complete() {
    if (fd_ < 0) return;
    const int synced = ::fsync(fd_);
    const int err = errno;
    const int closed = ::close(fd_);
    fd_ = -1;
    if (synced != 0 && err != EINVAL)
        throw OutputError("cannot write " + path_ + ": " + errorText(err), err);
    if (closed != 0) throw OutputError("cannot write " + path_ + ": " + errorText(errno), errno);
}

void TemporaryFile::replace(const std::string& finalPath) {
    struct stat old {};
    if (::stat(finalPath.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode))
            throw OutputError("cannot write " + finalPath + ": it is a directory", EISDIR);
        ::fchmod(fd_, old.st_mode & 07777);
        if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
            // Only the owner's group may be out of reach; the file stays the operator's own.
        }
    }
    // Mode and owner had to be set before this, as it closes the descriptor.
    complete();
    if (::rename(path_.c_str(), finalPath.c_str()) != 0) {
        const int err = errno;
        throw OutputError("cannot write " + finalPath + ": " + errorText(err), err);
    }
    placed_ = true;
}

// RENAME_NOREPLACE makes the test for a free name and the move one step, so a file that appears
// meanwhile is not overwritten. Only EEXIST leads on to the next number.
std::string TemporaryFile::placeAsNew(const std::function<std::string(int attempt)>& nameFor) {
    complete();
    constexpr int attempts = 10000;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::string name = nameFor(attempt);
        if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            placed_ = true;
            return name;
        }
        int err = errno;
        if (err == EINVAL || err == ENOSYS) {
            // A file system without the exclusive rename: a hard link is exclusive too.
            if (::link(path_.c_str(), name.c_str()) == 0) {
                ::unlink(path_.c_str());
                placed_ = true;
                return name;
            }
            err = errno;
        }
        if (err != EEXIST) throw OutputError("cannot write " + name + ": " + errorText(err), err);
    }
    throw OutputError("cannot write " + nameFor(0) + ": every numbered name is taken", EEXIST);
}

}  // namespace pdf
