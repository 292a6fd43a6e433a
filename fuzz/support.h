#pragma once
// What the fuzz harnesses share: a private scratch directory for the parsers that read named
// files, and the check that turns a broken property into a finding.
#include <string>
#include <string_view>

#include "console/files.h"

namespace fuzzing {

// A directory of this process alone, made on first use and removed when the process exits.
const std::string& scratchDirectory();

// Writes `bytes` as the file `name` of the scratch directory and returns its path. Every write
// gets a modification time of its own, so that a reader that keeps a file's contents while
// its size and time are unchanged sees each new input.
std::string writeScratchFile(const std::string& name, std::string_view bytes);

// While it lives the current directory is the scratch directory, for the readers that take
// plain DOS names; the directory the process was started in is made current again after.
class InScratchDirectory {
  public:
    InScratchDirectory();
    ~InScratchDirectory();
    InScratchDirectory(const InScratchDirectory&) = delete;
    InScratchDirectory& operator=(const InScratchDirectory&) = delete;

  private:
    int previous_ = -1;
};

// The bytes of a sequential file again, after enough blanks that the byte at `position` is the
// first of the reader's second piece: the same items, read across a piece boundary when the
// reading starts at the blanks' end with the first piece taken (startAt).
std::string behindPieceBoundary(std::string_view bytes, std::size_t position);
inline constexpr std::size_t sequentialPieceBytes = 1 << 16;  // the reader's piece
void startAt(console::SequentialFile& file, std::size_t position);

// A printable form of bytes for messages: control bytes and bytes above 126 as \xNN.
std::string shown(std::string_view bytes);

// A property that does not hold: the message on stderr, the scratch directory removed, and
// an abort, which libFuzzer records as a crash and a replay test as a failure.
[[noreturn]] void propertyFailed(const char* file, int line, const std::string& what);

}  // namespace fuzzing

#define FUZZ_CHECK(condition, what)                                            \
    do {                                                                       \
        if (!(condition)) fuzzing::propertyFailed(__FILE__, __LINE__, (what)); \
    } while (0)
