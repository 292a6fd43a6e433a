#pragma once
// A file written beside its final name and put in place only when complete, so that no reader
// ever sees half a document under that name.
#include <functional>
#include <string>

namespace pdf {

class TemporaryFile {
  public:
    // Creates a new file in the directory of `finalPath`; throws OutputError when it cannot.
    explicit TemporaryFile(const std::string& finalPath);
    // Removes the file unless it was put in place. It is removed too when a signal (INT, TERM,
    // HUP) ends the process meanwhile.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

    // Completes the file and renames it over `finalPath`, keeping the mode and owner of the
    // file it replaces.
    void replace(const std::string& finalPath);
    // Completes the file and gives it the first name of nameFor(0), nameFor(1), ... that is
    // not taken, never replacing a file; returns that name.
    std::string placeAsNew(const std::function<std::string(int attempt)>& nameFor);

  private:
    void complete();
    std::string path_;
    int fd_ = -1;
    int slot_ = -1;
    bool placed_ = false;
};

// The directory part of a path ("." when there is none).
std::string directoryOf(const std::string& path);

}  // namespace pdf
