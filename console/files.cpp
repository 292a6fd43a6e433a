#include "console/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <climits>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "console/basic_error.h"
#include "console/basic_number.h"
#include "console/current_directory.h"
#include "console/file_change_signal.h"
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

// Opens a file for reading without ever waiting on it: a FIFO or a device named like a data
// file would block the open or the reads, so anything but a regular file is refused (53).
int openRegularForReading(const std::string& name, struct stat& st) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw BasicError(diskErrorFromErrno(errno), "opening " + name);
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        throw BasicError(diskErrorFromErrno(err), "opening " + name);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw BasicError(error::fileNotFound, "opening " + name + ": not a regular file");
    }
    return fd;
}

}  // namespace

std::string readWholeFile(const std::string& name) {
    struct stat st {};
    const int fd = openRegularForReading(name, st);
    std::string data = readFd(fd, name);
    ::close(fd);
    return data;
}

std::function<void(const std::string& temporary)> testHookBeforeRename;

namespace {

constexpr int maxSymbolicLinks = 40;
constexpr std::string_view temporarySuffix = ".tmp";
constexpr std::size_t temporaryRandomCharacters = 8;

// The directory part of a path with its slash ("" for a plain name).
std::string directoryPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string basePart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a write of `name` replaces: the name itself, or the end of its chain of symbolic
// links, so that a linked HDATA is written through to the file it stands for.
std::string writeTargetOf(const std::string& name) {
    std::string path = name;
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT) return path;  // a new file, also where a link points to nothing
            throw BasicError(diskErrorFromErrno(errno), "writing " + name);
        }
        if (!S_ISLNK(st.st_mode)) return path;
        if (links == maxSymbolicLinks) {
            throw BasicError(diskErrorFromErrno(ELOOP),
                             "writing " + name + ": too many symbolic links");
        }
        std::string link(std::size_t(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0) throw BasicError(diskErrorFromErrno(errno), "writing " + name);
        link.resize(std::size_t(n));
        path = !link.empty() && link[0] == '/' ? link : directoryPart(path) + link;
    }
}

bool isAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Temporaries are ".NAME.XXXXXXXX.tmp" beside the file, XXXXXXXX random letters and digits.
std::string temporaryName(const std::string& base) {
    static constexpr char alphabet[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    unsigned char random[temporaryRandomCharacters];
    std::size_t got = 0;
    while (got < sizeof random) {
        const ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw BasicError(diskErrorFromErrno(errno), "writing " + base);
        got += std::size_t(n);
    }
    std::string name = "." + base + ".";
    for (unsigned char r : random)
        name += alphabet[r % (sizeof alphabet - 1)];
    return name + std::string(temporarySuffix);
}

bool isTemporaryName(std::string_view entry, const std::string& base) {
    const std::size_t prefix = base.size() + 2;
    if (entry.size() != prefix + temporaryRandomCharacters + temporarySuffix.size()) return false;
    if (entry[0] != '.' || entry.substr(1, base.size()) != base || entry[prefix - 1] != '.') {
        return false;
    }
    if (!entry.ends_with(temporarySuffix)) return false;
    const std::string_view random = entry.substr(prefix, temporaryRandomCharacters);
    return std::all_of(random.begin(), random.end(), isAlphanumeric);
}

// A writer holds a lock on its temporary until the rename; a temporary nobody holds was left
// by a writer that was killed, and is removed. Links and other odd entries are left alone.
void removeStaleTemporaries(const std::string& directory, const std::string& base) {
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name, base)) continue;
        const int fd =
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlinkat(dirFd, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

// Gives the new file the old one's owner and group, as far as this user may: a group the user
// belongs to is kept even where the owner cannot be.
void keepOwner(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
        // Neither may be kept: the file becomes this user's, with the old mode.
    }
}

}  // namespace

void writeFileAtomically(const std::string& name, std::string_view contents) {
    const std::string where = "writing " + name;
    const std::string target = writeTargetOf(name);
    struct stat old {};
    const bool replacing = ::lstat(target.c_str(), &old) == 0;
    if (replacing) {
        if (!S_ISREG(old.st_mode)) {
            throw BasicError(error::fileNotFound, where + ": not a regular file");
        }
        // The rename would go around a read-only file: it stays as it is (70).
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            throw BasicError(diskErrorFromErrno(errno), where);
        }
    }
    const std::string directory = directoryPart(target);
    const std::string base = basePart(target);
    removeStaleTemporaries(directory, base);

    // Created exclusively (never through a link planted under the name); a new file gets the
    // usual mode from the umask, a replacement starts private and takes the old mode below.
    std::string temp;
    int fd = -1;
    for (int attempt = 0;; ++attempt) {
        if (attempt == 100) throw BasicError(diskErrorFromErrno(EEXIST), where);
        temp = directory + temporaryName(base);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    replacing ? 0600 : 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            throw BasicError(diskErrorFromErrno(errno), where);
        }
        // Locked, the temporary is a live writer's to any cleaner; where the file system has no
        // locks, cleaners leave every temporary alone.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        // A cleaner that came between the open and the lock has removed it: start again.
        struct stat mine {};
        struct stat named {};
        if (::fstat(fd, &mine) == 0 && ::lstat(temp.c_str(), &named) == 0 &&
            mine.st_ino == named.st_ino && mine.st_dev == named.st_dev) {
            break;
        }
        ::close(fd);
    }
    auto fail = [&](int err) {
        ::unlink(temp.c_str());
        ::close(fd);
        throw BasicError(diskErrorFromErrno(err), where);
    };
    if (replacing) {
        keepOwner(fd, old);
        if (::fchmod(fd, old.st_mode & 07777) != 0) fail(errno);
    }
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
    if (testHookBeforeRename) testHookBeforeRename(temp);
    // The lock is held over the rename, so that no cleaner takes the temporary for stale.
    if (::rename(temp.c_str(), target.c_str()) != 0) fail(errno);
    ::close(fd);
    // Makes the rename durable. The new contents are in place already: a failure here is not
    // reported, since a retry would add an HDATA record twice.
    const int dir =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// ---- What was read of files ----

std::function<bool(long fileSystemType)> testHookFileSystemSendsEvents;

namespace {

// Contents of files by name, reused while the file on disk is unchanged, so that opening a
// table for every record costs one cheap check, not an open and a read.
struct CachedContents {
    std::string name;
    bool sequential = false;  // read as a sequential file, not as random-access records
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    std::shared_ptr<const std::string> data;
    std::shared_ptr<const std::string> identity;  // of a sequential file, as its open found it
    // Watched for changes: while no event has come for the file or for its name in its
    // directory, and the current directory is the one it was opened in, it is the file read.
    bool watched = false;
    int fileWatch = -1;
    int directoryWatch = -1;
    std::string base;      // the name within its directory, as the directory's events give it
    std::string openedIn;  // the current directory at the open, for a name that depends on it
    std::uint64_t directoryChanges = 0;  // the count of changes of it when openedIn was right
};

// Where the file system tells of every change by events: local file systems. A network share
// changed by another machine sends none, and FUSE file systems may not, so those are stat-ed.
bool sendsEvents(long type) {
    if (testHookFileSystemSendsEvents) return testHookFileSystemSendsEvents(type);
    switch (type) {
        case EXT4_SUPER_MAGIC:  // also ext2 and ext3
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case TMPFS_MAGIC:
        case RAMFS_MAGIC:
        case F2FS_SUPER_MAGIC:
        case OVERLAYFS_SUPER_MAGIC:
            return true;
        default:
            return false;
    }
}

constexpr std::uint32_t fileEvents =
    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW;
constexpr std::uint32_t directoryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                          IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Set by the handler of fileChangeSignal: an event has been queued since the queue was last
// read. The kernel raises the signal on the thread that made the queue inside the system call
// that makes the change, and it is handled before that thread runs on.
std::atomic<bool> changeSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// This thread is the one signalled: its opens read the queue only after a signal. Any other
// thread reads it at every open.
thread_local bool signalledHere = false;

void noteChange(int) {
    changeSignalled.store(true, std::memory_order_relaxed);
}

// Has the kernel signal this thread whenever an event is queued on `fd`; false, with the
// signal's handling as it was, where that cannot be had (someone else handles the signal, the
// thread blocks it, or the descriptor takes no owner).
bool signalChangesHere(int fd) {
    struct sigaction old {};
    if (::sigaction(fileChangeSignal, nullptr, &old) != 0) return false;
    const bool ours = !(old.sa_flags & SA_SIGINFO) && old.sa_handler == noteChange;
    if (!ours && ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL)) return false;
    sigset_t blocked;
    if (::pthread_sigmask(SIG_BLOCK, nullptr, &blocked) != 0 ||
        sigismember(&blocked, fileChangeSignal)) {
        return false;
    }
    if (!ours) {
        struct sigaction action {};
        action.sa_handler = noteChange;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        if (::sigaction(fileChangeSignal, &action, nullptr) != 0) return false;
    }
    const f_owner_ex owner{F_OWNER_TID, ::gettid()};
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETSIG, fileChangeSignal) != 0 ||
        ::fcntl(fd, F_SETOWN_EX, &owner) != 0 || ::fcntl(fd, F_SETFL, flags | O_ASYNC) != 0) {
        if (!ours) ::sigaction(fileChangeSignal, &old, nullptr);
        return false;
    }
    return true;
}

class ContentsCache {
  public:
    ~ContentsCache() {
        if (events_ >= 0) ::close(events_);
    }

    CachedContents* find(const std::string& name, bool sequential) {
        for (CachedContents& entry : entries_)
            if (entry.name == name && entry.sequential == sequential) return &entry;
        return nullptr;
    }
    CachedContents& entry(const std::string& name, bool sequential) {
        return entries_[indexOf(name, sequential)];
    }
    // The entry's place, which it keeps: entries are never removed.
    std::size_t indexOf(const std::string& name, bool sequential) {
        if (CachedContents* found = find(name, sequential))
            return std::size_t(found - entries_.data());
        entries_.emplace_back();
        entries_.back().name = name;
        entries_.back().sequential = sequential;
        return entries_.size() - 1;
    }
    CachedContents& at(std::size_t index) { return entries_[index]; }

    // No change has been told of since the entry's contents were taken. On the signalled
    // thread nothing is asked of the system until a signal has come; elsewhere the event
    // queue is read. A relative name also needs the current directory it was opened in: known
    // the same while no chdir has been made, else asked for.
    bool unchanged(CachedContents& entry) {
        if (!entry.watched) return false;
        if (!signalledHere || changeSignalled.load(std::memory_order_relaxed)) takeEvents();
        if (!entry.watched) return false;
        if (entry.openedIn.empty()) return true;
        const std::uint64_t changes = currentDirectoryChanges();
        if (changes == entry.directoryChanges && currentDirectoryChangesCounted()) return true;
        char path[PATH_MAX];
        if (!::getcwd(path, sizeof path) || std::string_view(path) != entry.openedIn) return false;
        entry.directoryChanges = changes;  // back in the same directory
        return true;
    }

    // Starts watching `name` before its contents are taken, so that no change after them is
    // missed; false where no watch can be had (the file is then stat-ed at every open).
    bool watch(CachedContents& entry) {
        entry.watched = false;
        if (events_ == -2) return false;
        if (events_ < 0) {
            events_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            if (events_ < 0) {
                events_ = -2;  // none to be had: not tried again
                return false;
            }
            // A child made by fork must not take for its own a queue signalled to its parent.
            static const bool forgetsInChildren =
                ::pthread_atfork(nullptr, nullptr, forgetWatchesInChild) == 0;
            signalledHere = forgetsInChildren && signalChangesHere(events_);
        }
        takeEvents();  // what has come so far is older than the stat that follows
        const std::string directory = directoryPart(entry.name);
        entry.base = basePart(entry.name);
        entry.fileWatch = ::inotify_add_watch(events_, entry.name.c_str(), fileEvents);
        entry.directoryWatch = ::inotify_add_watch(
            events_, directory.empty() ? "." : directory.c_str(), directoryEvents);
        entry.directoryChanges = currentDirectoryChanges();
        entry.openedIn = entry.name.starts_with('/') ? std::string() : currentDirectory();
        return entry.fileWatch >= 0 && entry.directoryWatch >= 0 &&
               (entry.name.starts_with('/') || !entry.openedIn.empty());
    }

    // Gives up the event queue and every watch: what was read is checked again at the next
    // open, and the next watch makes a queue of its own, signalled on the thread that makes it.
    void forgetWatches() {
        if (events_ >= 0) ::close(events_);
        if (events_ != -2) events_ = -1;
        for (CachedContents& entry : entries_) {
            if (!entry.watched) continue;
            entry.watched = false;
            entry.data.reset();  // events not yet read may have told of a change
        }
        signalledHere = false;
        changeSignalled.store(false);
    }

  private:
    // A child made by fork shares the queue, whose signals go to the parent: it reads none of
    // the parent's events, and is given a queue of its own when it opens a file.
    static void forgetWatchesInChild();

    // Reads every event that has come and forgets the contents they concern. The signal's note
    // is cleared first: an event queued after it is read by the next open.
    void takeEvents() {
        changeSignalled.store(false);
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(events_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;  // EAGAIN: nothing more
            for (ssize_t at = 0; at < n;) {
                inotify_event event{};
                std::memcpy(&event, buffer + at, sizeof event);
                const std::string_view changed =
                    event.len > 0 ? std::string_view(buffer + at + sizeof event) : "";
                for (CachedContents& entry : entries_) {
                    if ((event.mask & IN_Q_OVERFLOW) || event.wd == entry.fileWatch ||
                        (event.wd == entry.directoryWatch &&
                         (changed.empty() || changed == entry.base))) {
                        entry.watched = false;
                    }
                }
                at += ssize_t(sizeof event + event.len);
            }
        }
    }

  public:
    // Whether the changes of the file just read are told of by events: a regular file under its
    // own name (not a link, whose target may change elsewhere) on a file system that sends an
    // event for every change.
    static bool eventsTell(const std::string& name, const struct stat& st) {
        struct statfs fs {};
        struct stat link {};
        return ::statfs(name.c_str(), &fs) == 0 && sendsEvents(long(fs.f_type)) &&
               ::lstat(name.c_str(), &link) == 0 && S_ISREG(link.st_mode) &&
               link.st_ino == st.st_ino && link.st_dev == st.st_dev;
    }

  private:
    static std::string currentDirectory() {
        char path[PATH_MAX];
        return ::getcwd(path, sizeof path) ? std::string(path) : std::string();
    }

    int events_ = -1;  // the inotify descriptor; -2 when none can be had
    std::vector<CachedContents> entries_;
};

// Random-access files and small sequential files, told apart by the entries' kind, so that a
// name opened both ways cannot mix; one event queue serves both.
ContentsCache& contentsCache() {
    static ContentsCache cache;
    return cache;
}

void ContentsCache::forgetWatchesInChild() {
    contentsCache().forgetWatches();
}

bool sameFile(const CachedContents& cached, const struct stat& st) {
    return cached.data && cached.device == st.st_dev && cached.inode == st.st_ino &&
           cached.size == st.st_size && cached.modified.tv_sec == st.st_mtim.tv_sec &&
           cached.modified.tv_nsec == st.st_mtim.tv_nsec;
}

}  // namespace

bool fileChangesSignalledHere() {
    return signalledHere;
}

void forgetFileWatches() {
    contentsCache().forgetWatches();
}

// ---- Sequential files ----

namespace {

constexpr std::size_t sequentialPieceBytes = 1 << 16;
// A sequential file up to this size is read whole at its open and its contents are kept.
constexpr std::size_t smallSequentialBytes = 1 << 14;

}  // namespace

SequentialFile::SequentialFile(std::string name) : name_(std::move(name)) {
    // A small file opened again and again (EDT, for every record) is taken from what was read
    // of it while no change to it has been told of.
    ContentsCache& cache = contentsCache();
    if (CachedContents* known = cache.find(name_, true); known && cache.unchanged(*known)) {
        // Read where they are kept: they never change, and this file holds them while open.
        kept_ = known->data;
        window_ = kept_->data();
        pieceBytes_ = kept_->size();
        windowLength_ = kept_->size();
        end_ = kept_->size();
        identity_ = known->identity;
        tracked_ = true;
        fileTracker().opened(name_);
        return;
    }
    CachedContents& cached = cache.entry(name_, true);
    cached.data.reset();
    const bool watching = cache.watch(cached);
    // A small file is read in one piece of its own size (and one more read finds its end).
    struct stat st {};
    fd_ = openRegularForReading(name_, st);
    pieceBytes_ = std::clamp<std::size_t>(std::size_t(st.st_size) + 1, 512, sequentialPieceBytes);
    identity_ = std::make_shared<const std::string>(
        std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
        std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + ":" +
        std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ctim.tv_nsec));
    buffer_.reset(new char[pieceBytes_]);
    window_ = buffer_.get();
    if (std::size_t(st.st_size) < smallSequentialBytes) {
        // Read whole at the open, and kept when it is all there.
        try {
            load(0);
        } catch (...) {
            ::close(fd_);
            throw;
        }
        if (end_ == windowLength_) {
            cached.data = std::make_shared<const std::string>(window_, windowLength_);
            cached.identity = identity_;
            cached.watched = watching && ContentsCache::eventsTell(name_, st);
        }
    }
    tracked_ = true;
    fileTracker().opened(name_);
}

SequentialFile::SequentialFile(std::string name, std::string_view bytes) : name_(std::move(name)) {
    const std::size_t eof = bytes.find(endOfFileByte);
    if (eof != std::string_view::npos) bytes = bytes.substr(0, eof);
    pieceBytes_ = bytes.size();
    window_ = bytes.data();
    windowLength_ = bytes.size();
    end_ = bytes.size();
}

const std::string& SequentialFile::noIdentity() {
    static const std::string none;
    return none;
}

SequentialFile::~SequentialFile() {
    if (fd_ >= 0) ::close(fd_);
    if (tracked_) fileTracker().closed(name_);  // not for bytes given in memory
}

bool SequentialFile::load(std::size_t i) const {
    if (i >= end_ || fd_ < 0) return false;
    windowStart_ = i;
    windowLength_ = 0;
    while (windowLength_ < pieceBytes_) {
        const ssize_t n = ::pread(fd_, buffer_.get() + windowLength_, pieceBytes_ - windowLength_,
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
    const void* eof = std::memchr(window_, endOfFileByte, windowLength_);
    if (eof) {
        windowLength_ = std::size_t(static_cast<const char*>(eof) - window_);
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

bool isItemEnd(char c) {
    return c == ',' || c == ' ' || c == '\t' || isLineEnd(c);
}

// The place of the quote that closes a quoted text starting at `first` of the `length` bytes at
// `w`, or npos when the item there is not quoted or its text does not end within them.
std::size_t closingQuote(const char* w, std::size_t length, std::size_t first) {
    if (w[first] != '"') return std::string::npos;
    const void* quote = std::memchr(w + first + 1, '"', length - first - 1);
    return quote ? std::size_t(static_cast<const char*>(quote) - w) : std::string::npos;
}

}  // namespace

// Line ends before an item are skipped like blanks: items may be spread over lines freely.
void SequentialFile::skipToItem() {
    for (;;) {
        skipBlanks();
        if (!has(pos_) || !isLineEnd(at(pos_))) break;
        ++pos_;
    }
    if (atEnd()) throw BasicError(error::inputPastEnd, "reading " + name_);
}

namespace {

// The usual number item at w[at] within the `length` bytes read: up to nine digits alone, then
// a comma or a line end. The place after it, with its value; 0 for any other item.
inline std::size_t usualNumberEnd(const char* w, std::size_t at, std::size_t length, float& value) {
    // Most answers are one digit and a comma.
    if (at + 1 < length) {
        if (const unsigned digit = unsigned(w[at] - '0'); digit < 10u && w[at + 1] == ',') {
            value = float(digit);
            return at + 2;
        }
    }
    const std::size_t last = std::min(length, at + 9);
    std::size_t i = at;
    // Digits alone are the whole number they spell, as the decimal grammar reads them.
    std::uint32_t digits = 0;
    while (i < last && unsigned(w[i] - '0') < 10u)
        digits = digits * 10 + unsigned(w[i++] - '0');
    if (i == at || i >= length) return 0;
    std::size_t next = i + 1;
    if (w[i] == '\r') {
        if (next >= length || w[next] != '\n') return 0;
        ++next;
    } else if (w[i] != ',' && w[i] != '\n') {
        return 0;
    }
    value = float(double(digits));
    return next;
}

}  // namespace

void SequentialFile::readNumbers(std::span<float> numbers) {
    // The window is held in locals across the usual items; only another item, read by
    // readNumber(), may move it.
    for (std::size_t k = 0; k < numbers.size();) {
        const char* const w = window_;
        const std::size_t start = windowStart_;
        const std::size_t length = windowLength_;
        if (pos_ >= start && pos_ - start < length) {
            std::size_t at = pos_ - start;
            for (; k < numbers.size(); ++k) {
                const std::size_t next = usualNumberEnd(w, at, length, numbers[k]);
                if (next == 0) break;
                at = next;
            }
            pos_ = start + at;
        }
        if (k < numbers.size()) numbers[k++] = readNumber();
    }
}

float SequentialFile::readNumber() {
    if (pos_ >= windowStart_) {
        float value = 0;
        const std::size_t next = usualNumberEnd(window_, pos_ - windowStart_, windowLength_, value);
        if (next != 0) {
            pos_ = windowStart_ + next;
            return value;
        }
    }
    // Another item that lies, with the comma or line end after it, within the bytes read, with
    // no blanks around it, is read where it stands. Anything else is read the general way below.
    if (pos_ >= windowStart_ && pos_ - windowStart_ < windowLength_) {
        const char* const w = window_;
        const std::size_t first = pos_ - windowStart_;
        std::size_t i = first;
        while (i < windowLength_ && !isItemEnd(w[i]))
            ++i;
        if (i > first && i < windowLength_ && w[i] != ' ' && w[i] != '\t') {
            std::size_t next = i + 1;
            if (w[i] == '\r') next = next < windowLength_ && w[next] == '\n' ? next + 1 : 0;
            const std::optional<double> value =
                next != 0 ? parseDecimal(std::string_view(w + first, i - first)) : std::nullopt;
            if (value && fitsSingle(*value)) {
                pos_ = windowStart_ + next;
                return float(*value);
            }
        }
    }
    skipToItem();
    const auto endsItem = isItemEnd;
    // An item that lies within the bytes read is taken where it stands; one that runs on past
    // them is gathered piece by piece.
    std::string gathered;
    std::string_view item;
    {
        const std::size_t first = pos_;
        std::size_t i = pos_;
        while (i - windowStart_ < windowLength_ && !endsItem(window_[i - windowStart_]))
            ++i;
        if (i - windowStart_ < windowLength_ || i == end_) {
            item = std::string_view(window_ + (first - windowStart_), i - first);
            pos_ = i;
        } else {
            while (has(pos_) && !endsItem(at(pos_)))
                gathered += at(pos_++);
            item = gathered;
        }
    }
    if (item.empty()) {
        skipSeparator();
        return 0.0f;  // an empty item between two commas reads as 0
    }
    // The item is read before the separator is passed, which may move the bytes it views.
    const std::optional<double> value = parseDecimal(item);
    if (value && fitsSingle(*value)) {
        skipSeparator();
        return float(*value);
    }
    const std::string itemText(item);
    skipSeparator();
    if (!value) {
        throw BasicError(error::typeMismatch,
                         "reading " + name_ + ": not a number: " + shownItem(itemText));
    }
    throw BasicError(error::overflow,
                     "reading " + name_ + ": number too large: " + shownItem(itemText));
}

std::int16_t SequentialFile::readInteger() {
    const float value = readNumber();
    // Made whole as toInt16 does; the message is only built for the error.
    const double whole = roundHalfAway(value);
    if (whole >= -32768.0 && whole <= 32767.0) return std::int16_t(whole);
    return toInt16(value, "reading " + name_);
}

std::string SequentialFile::readText() {
    std::string text;
    readText(text);
    return text;
}

void SequentialFile::readText(std::string& into) {
    // The usual item: a quoted text at the position, its closing quote followed by a comma or a
    // line end, within the bytes read.
    if (pos_ >= windowStart_ && pos_ - windowStart_ < windowLength_) {
        const char* const w = window_;
        const std::size_t first = pos_ - windowStart_;
        if (const std::size_t close = closingQuote(w, windowLength_, first);
            close != std::string::npos) {
            std::size_t next = close + 1;
            if (next < windowLength_ && (w[next] == ',' || w[next] == '\n')) {
                ++next;
            } else if (next + 1 < windowLength_ && w[next] == '\r' && w[next + 1] == '\n') {
                next += 2;
            } else {
                next = 0;
            }
            if (next != 0) {
                // Appended to the emptied text: a plain copy into its room, where assign takes
                // the general replacing path.
                into.clear();
                into.append(w + first + 1, std::min<std::size_t>(close - first - 1, 255));
                pos_ = windowStart_ + next;
                return;
            }
        }
    }
    skipToItem();
    std::string text;
    // A text that ends within the bytes read is taken in one piece.
    if (pos_ >= windowStart_) {
        const char* const w = window_;
        const std::size_t first = pos_ - windowStart_;
        if (w[first] == '"') {
            if (const std::size_t close = closingQuote(w, windowLength_, first);
                close != std::string::npos) {
                text.assign(w + first + 1, std::min<std::size_t>(close - first - 1, 255));
                pos_ = windowStart_ + close + 1;
                // Anything up to the separator after a closing quote is not part of the text.
                while (has(pos_) && at(pos_) != ',' && !isLineEnd(at(pos_)))
                    ++pos_;
                skipSeparator();
                into = std::move(text);
                return;
            }
        } else {
            std::size_t i = first;
            while (i < windowLength_ && w[i] != ',' && !isLineEnd(w[i]))
                ++i;
            if (i < windowLength_) {
                std::size_t last = i;
                while (last > first && (w[last - 1] == ' ' || w[last - 1] == '\t'))
                    --last;
                text.assign(w + first, std::min<std::size_t>(last - first, 255));
                pos_ = windowStart_ + i;
                skipSeparator();
                into = std::move(text);
                return;
            }
        }
    }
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
    into = std::move(text);
}

// ---- Random-access files ----

RandomFile::RandomFile(std::string name, int recordLength, WhenMissing whenMissing)
    : name_(std::move(name)), recordLength_(recordLength), whenMissing_(whenMissing) {
    current_ = zeroRecord();
    known_ = contentsCache().indexOf(name_, false);
    open();
}

RandomFile::~RandomFile() {
    if (open_) fileTracker().closed(name_);
}

void RandomFile::close() {
    if (!open_) return;
    open_ = false;
    fileTracker().closed(name_);
}

void RandomFile::reopen() {
    if (open_) close();
    open();
}

void RandomFile::take(const std::shared_ptr<const std::string>& contents) {
    if (whenMissing_ == WhenMissing::fileNotFound && contents->empty()) {
        throw BasicError(error::fileNotFound, "opening " + name_ + " (empty)");
    }
    // Opened again on the contents it had, the file has its view of them already.
    if (contents != contents_) {
        contents_ = contents;
        bytes_ = reinterpret_cast<const std::uint8_t*>(contents_->data());
        wholeRecords_ = contents_->size() / std::size_t(recordLength_);
    }
    current_ = zeroRecord();
    open_ = true;
    fileTracker().opened(name_);
}

void RandomFile::open() {
    const bool mustHoldRecords = whenMissing_ == WhenMissing::fileNotFound;
    ContentsCache& cache = contentsCache();
    CachedContents& cached = cache.at(known_);
    // A table opened for every record: while no change to it has been told of, the contents
    // read before are the file's.
    // A change told of by an event is read again even where size and time stay the same.
    const bool changeToldOf = cached.watched;
    if (cache.unchanged(cached)) {
        take(cached.data);
        return;
    }
    if (changeToldOf) cached.data.reset();
    const bool watching = cache.watch(cached);
    // Without events: one stat shows whether it is the file read before.
    {
        struct stat st {};
        if (::stat(name_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && sameFile(cached, st)) {
            cached.watched = watching && ContentsCache::eventsTell(name_, st);
            take(cached.data);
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
    if (!sameFile(cached, st)) {
        cached.data = std::make_shared<const std::string>(readFd(fd, name_));
        cached.device = st.st_dev;
        cached.inode = st.st_ino;
        cached.size = st.st_size;
        cached.modified = st.st_mtim;
    }
    ::close(fd);
    cached.watched = watching && ContentsCache::eventsTell(name_, st);
    take(cached.data);
}

int RandomFile::recordCount() const {
    return int(wholeRecords_);
}

const std::uint8_t* RandomFile::zeroRecord() {
    const auto length = std::size_t(recordLength_);
    if (length <= sharedZeroBytes) return sharedZeros;
    padded_.assign(length, 0);
    return padded_.data();
}

// A record cut short by the end reads as its bytes and zeros after them; a record beyond the
// end (and, soundly, a record number below 1) reads as zero bytes.
void RandomFile::getPastTheWholeRecords(long recordNo) {
    const auto length = std::size_t(recordLength_);
    const std::size_t size = contents_->size();
    // Compared as a record count: a huge record number times the length would wrap.
    if (recordNo >= 1 && std::size_t(recordNo - 1) == wholeRecords_ && size % length != 0) {
        padded_.assign(length, 0);
        std::memcpy(padded_.data(), bytes_ + wholeRecords_ * length, size % length);
        current_ = padded_.data();
        return;
    }
    current_ = zeroRecord();
}

std::string RandomFile::text(int offset, int length) const {
    return std::string(reinterpret_cast<const char*>(current_) + offset, std::size_t(length));
}

std::int16_t RandomFile::integer(int offset) const {
    return std::int16_t(std::uint16_t(current_[std::size_t(offset)]) |
                        std::uint16_t(current_[std::size_t(offset) + 1] << 8));
}

float RandomFile::mbf(int offset) const {
    return decodeMbf(current_ + offset);
}

}  // namespace console
