/*
 * Gives the fuzz harnesses a scratch directory, a way to work inside it, inputs placed across a
 * read boundary, and printable failure messages. The directory is made at the first request, and
 * its path is shared state that file writing, directory changes and cleanup go through. Failures
 * end in abort, which skips atexit handlers, so they remove the directory themselves first.
 */
#include "fuzz/support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace fuzzing {

namespace {

// An empty path means no directory exists. The string is constructed before removeScratch is
// registered with atexit, so it is still alive when that handler runs.
std::string& scratchPath() {
    static std::string path;
    return path;
}

void removeScratch() {
    if (scratchPath().empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(scratchPath(), ignored);
    scratchPath().clear();
}

[[noreturn]] void systemFailed(const std::string& what) {
    std::fprintf(stderr, "fuzz harness: %s: %s\n", what.c_str(), std::strerror(errno));
    removeScratch();
    std::abort();
}

}  // namespace

const std::string& scratchDirectory() {
    if (scratchPath().empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vivora-fuzz-XXXXXX";
        // mkdtemp replaces the X's inside pattern, which then holds the real path.
        if (!::mkdtemp(pattern.data())) systemFailed("making a scratch directory");
        scratchPath() = pattern;
        std::atexit(removeScratch);
    }
    return scratchPath();
}

std::string writeScratchFile(const std::string& name, std::string_view bytes) {
    static long long writes = 0;
    const std::string path = scratchDirectory() + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) systemFailed("writing " + path);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) systemFailed("writing " + path);
        done += std::size_t(n);
    }
    ++writes;
    // The modification time is the write count in nanoseconds, so rewriting a name changes its
    // time even within one clock tick: the first write gets 0 s 1 ns.
    const timespec times[2] = {{0, UTIME_OMIT},
                               {time_t(writes / 1000000000), long(writes % 1000000000)}};
    if (::futimens(fd, times) != 0) systemFailed("setting the time of " + path);
    ::close(fd);
    return path;
}

InScratchDirectory::InScratchDirectory() {
    // Held open so that the destructor can return by descriptor, without needing a path.
    previous_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (previous_ < 0) systemFailed("opening the current directory");
    if (::chdir(scratchDirectory().c_str()) != 0) systemFailed("entering the scratch directory");
}

InScratchDirectory::~InScratchDirectory() {
    if (::fchdir(previous_) != 0) systemFailed("leaving the scratch directory");
    ::close(previous_);
}

std::string behindPieceBoundary(std::string_view bytes, std::size_t position) {
    // With position 3, the input's first three bytes end the first piece and the fourth starts the
    // next.
    std::string out(sequentialPieceBytes - std::min(position, bytes.size()), ' ');
    out.append(bytes);
    return out;
}

void startAt(console::SequentialFile& file, std::size_t position) {
    file.atEnd();  // takes the first piece, from the start of the file
    file.seek(position);
}

std::string shown(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // The backslash is escaped too, as \x5C, so an escape can't be confused with input text.
        if (b < 32 || b > 126 || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", b);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

void propertyFailed(const char* file, int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what.c_str());
    std::fflush(stderr);
    removeScratch();
    std::abort();
}

}  // namespace fuzzing
