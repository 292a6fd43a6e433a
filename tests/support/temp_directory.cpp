/*
 * Keeps a list of directories and deletes them when a static object is destroyed at normal process
 * exit. Each directory is first made writable from the top down, since entries cannot be removed
 * from a read-only one, and a mutex guards additions from several threads.
 */
#include "tests/support/temp_directory.h"

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace fixtures {

namespace {

namespace fs = std::filesystem;

// A test may leave a directory it cannot write; its owner can make it writable again.
void makeWritable(const fs::path& directory) {
    std::error_code ignored;
    fs::permissions(directory, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (fs::directory_iterator it(directory, ignored), end; it != end; it.increment(ignored)) {
        // Links inside the tree are not followed, so permissions outside it stay as they are.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) makeWritable(it->path());
    }
}

struct Leftovers {
    const pid_t owner = ::getpid();
    std::mutex mutex;
    std::vector<std::string> directories;
    ~Leftovers() {
        if (::getpid() != owner) return;
        for (const std::string& directory : directories) {
            std::error_code ignored;
            makeWritable(directory);
            fs::remove_all(directory, ignored);
        }
    }
};

Leftovers& leftovers() {
    static Leftovers all;
    return all;
}

}  // namespace

void removeWhenTheTestsEnd(const std::string& directory) {
    Leftovers& all = leftovers();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.directories.push_back(directory);
}

}  // namespace fixtures
