#include "console/current_directory.h"

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<std::uint64_t> directoryChanges{0};

}  // namespace

// The C library's calls, made as the system calls they are, and counted once the change is
// made: a count taken before the current directory is asked for is never newer than the answer.
extern "C" int chdir(const char* path) noexcept {
    const long result = ::syscall(SYS_chdir, path);
    directoryChanges.fetch_add(1);
    return int(result);
}

extern "C" int fchdir(int fd) noexcept {
    const long result = ::syscall(SYS_fchdir, fd);
    directoryChanges.fetch_add(1);
    return int(result);
}

namespace console {

std::uint64_t currentDirectoryChanges() {
    return directoryChanges.load(std::memory_order_acquire);
}

bool currentDirectoryChangesCounted() {
    // Shared libraries (the C++ library's current_path among them) call the definitions the
    // program's dynamic symbols name; these are the ones only where those are the counting ones.
    static const bool counted =
        ::dlsym(RTLD_DEFAULT, "chdir") == reinterpret_cast<void*>(&::chdir) &&
        ::dlsym(RTLD_DEFAULT, "fchdir") == reinterpret_cast<void*>(&::fchdir);
    return counted;
}

}  // namespace console
