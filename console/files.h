#pragma once
// Files of the default drive: sequential text files read item by item, text files written
// whole, and random-access files of fixed-length records. Names are plain DOS names taken
// from the current directory. Failures are BasicErrors with the disk's error numbers.
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// Counts the files the programs hold open, so that the suite's limits can be checked.
struct FileTracker {
    int openCount = 0;
    int maxOpenCount = 0;
    std::vector<std::string>* events = nullptr;  // "open NAME" / "close NAME", when set (tests)
    void opened(const std::string& name);
    void closed(const std::string& name);
};
FileTracker& fileTracker();

// A sequential text file opened for input. Items are separated by commas or line ends; blanks
// before an item are skipped; a byte 0x1A ends the file. The file is read in pieces as the
// items are taken, so that a long answer file costs no more memory than a short one.
class SequentialFile {
  public:
    // Error 53 when missing or not a regular file (a FIFO or a device is never waited on).
    explicit SequentialFile(std::string name);
    // The same items from bytes in memory (up to a 0x1A byte), named `name` in messages; not
    // counted by the file tracker, so that threads may each read their own. The bytes are read
    // where they lie (no copy): they must stay while the file is read.
    SequentialFile(std::string name, std::string_view bytes);
    // A temporary string would be gone before its bytes are read.
    template <class T>
    requires std::same_as<T, std::string> SequentialFile(std::string name, T&& bytes)
    = delete;
    ~SequentialFile();
    SequentialFile(const SequentialFile&) = delete;
    SequentialFile& operator=(const SequentialFile&) = delete;

    const std::string& name() const { return name_; }
    // The physical end or a 0x1A byte is next.
    bool atEnd() const;
    // Nothing but blanks and line ends remain before the end.
    bool atEndIgnoringBlanks() const;

    // A number item (decimal text with optional sign, point, fraction and exponent).
    // Error 62 at the end, 13 for an item that is not a number, 6 past the single range.
    float readNumber();
    // A number item made whole into a 16-bit integer (error 6 outside its range).
    std::int16_t readInteger();
    // `numbers.size()` number items in a row, each as readNumber() reads it.
    void readNumbers(std::span<float> numbers);
    // A text item: quoted (may hold commas) or up to the next comma or line end; 255 at most.
    std::string readText();
    // The same into `text`, whose room is reused; `text` is left as it was when the read fails.
    void readText(std::string& text);

    // What tells this file from another and from an earlier state of itself (device, inode,
    // size, time of change), so that what was read from it can be reused while it is the same;
    // empty for bytes in memory.
    const std::string& identity() const { return identity_ ? *identity_ : noIdentity(); }

    // The reading position, so that a failed read can be made again from where it began.
    std::size_t position() const { return pos_; }
    void seek(std::size_t position) { pos_ = position; }

  private:
    // Whether byte i of the file comes before its end (the physical end or the first 0x1A),
    // reading the piece that holds it when needed; at(i) is that byte.
    bool has(std::size_t i) const {
        return (i >= windowStart_ && i - windowStart_ < windowLength_) || load(i);
    }
    char at(std::size_t i) const { return window_[i - windowStart_]; }
    static const std::string& noIdentity();
    bool load(std::size_t i) const;
    void skipBlanks();
    // To the start of the next item; error 62 at the end.
    void skipToItem();
    void skipSeparator();
    std::string name_;
    int fd_ = -1;
    std::size_t pieceBytes_ = 0;
    // Bytes of the file from windowStart_, cut at a 0x1A: in buffer_, where the pieces are read,
    // in the contents kept of a small file, which it holds, or in the bytes given.
    const char* window_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::shared_ptr<const std::string> kept_;
    mutable std::size_t windowStart_ = 0;
    mutable std::size_t windowLength_ = 0;
    mutable std::size_t end_ = std::string::npos;  // the end, once a read has reached it
    std::size_t pos_ = 0;
    std::shared_ptr<const std::string> identity_;  // shared with what is kept of the file
    bool tracked_ = false;  // counted by the file tracker: a file of the disk
};

// Whole contents of a file (error 53 when missing or not a regular file).
std::string readWholeFile(const std::string& name);

// Replaces a file with new contents so that it is never seen half-written: the new contents go
// to a temporary created exclusively beside it, are flushed to disk and renamed into place,
// taking the old file's mode and owner. A name that is a symbolic link is written through to
// the file it points to. A read-only file is not replaced (70); anything but a regular file is
// refused (53). Temporaries left by a writer that was killed are removed on the next write.
void writeFileAtomically(const std::string& name, std::string_view contents);
// Tests: runs after the temporary is written and flushed, before it is renamed into place.
extern std::function<void(const std::string& temporary)> testHookBeforeRename;

// What opening a random-access file does when there is no such file.
enum class WhenMissing {
    createEmpty,   // as DOS does: an empty file is made
    fileNotFound,  // error 53, also for an empty file, and nothing is made
};

// Tests: tells whether a file system (by its statfs type) sends an event for every change, so
// that the contents of a random-access file there are reused while no event has come.
extern std::function<bool(long fileSystemType)> testHookFileSystemSendsEvents;

// Whether opens on this thread learn of changes from a signal and read the event queue only
// after one has come: the thread that first watched a file, where the signal can be had.
// Opens on other threads read the queue every time.
bool fileChangesSignalledHere();
// Tests: forgets the event queue and every watch, as a child made by fork does; the next open
// watches again, signalled on the thread that makes it.
void forgetFileWatches();

// A random-access file of fixed-length records. Opening a missing file creates it empty
// (unless told otherwise); a record beyond the end reads as zero bytes. The contents are taken
// when the file is opened.
class RandomFile {
  public:
    RandomFile(std::string name, int recordLength,
               WhenMissing whenMissing = WhenMissing::createEmpty);
    ~RandomFile();
    RandomFile(const RandomFile&) = delete;
    RandomFile& operator=(const RandomFile&) = delete;

    // Closes the file but keeps its name and what was read of it, so that it can be opened
    // again in place; nothing may be read of it until then.
    void close();
    // Opens the closed file again, as a new RandomFile of the same name would be opened: the
    // contents are taken anew, and while no change to the file has been told of, that is a
    // check with no search by name, no allocation and no system call.
    void reopen();
    bool isOpen() const { return open_; }

    const std::string& name() const { return name_; }
    int recordLength() const { return recordLength_; }
    int recordCount() const;

    // Reads record n (1-based) as the file's current record: a whole record where it lies in
    // the contents, one cut short by the end or beyond it (or numbered below 1) padded with zeros.
    void get(long recordNo) {
        const std::size_t index = std::size_t(recordNo) - 1;  // below 1: past every record
        if (index < wholeRecords_) {
            current_ = bytes_ + index * std::size_t(recordLength_);
            return;
        }
        getPastTheWholeRecords(recordNo);
    }
    // Fields of the current record, at byte offsets from its start.
    std::string text(int offset, int length) const;
    std::int16_t integer(int offset) const;
    float mbf(int offset) const;
    const std::uint8_t* record() const { return current_; }
    // The current record lies whole in the contents taken at the open: record() then stays
    // valid, whatever is read next, until the file is closed.
    // Inline, as the report asks it for every text it prints.
    bool recordStored() const { return current_ != padded_.data() && current_ != sharedZeros; }

  private:
    // Opens the file of the name, as the constructor and reopen() do.
    void open();
    // Takes `contents` as the open file's (error 53 for none where records are a must).
    void take(const std::shared_ptr<const std::string>& contents);
    void getPastTheWholeRecords(long recordNo);
    // A record of zero bytes, for a record beyond the end.
    const std::uint8_t* zeroRecord();
    // Enough zero bytes for a record of every table; a longer record gets a zeroed buffer of its
    // own.
    static constexpr std::size_t sharedZeroBytes = 256;
    static constexpr std::uint8_t sharedZeros[sharedZeroBytes] = {};
    std::string name_;
    int recordLength_;
    WhenMissing whenMissing_;
    bool open_ = false;
    std::size_t known_ = 0;  // where what was read of the file is kept, found once by name
    std::shared_ptr<const std::string> contents_;
    const std::uint8_t* bytes_ = nullptr;  // of contents_
    std::size_t wholeRecords_ = 0;         // in contents_
    // The current record: where it lies in contents_ when it is whole there, else in padded_
    // or in a shared block of zeros.
    const std::uint8_t* current_ = nullptr;
    std::vector<std::uint8_t> padded_;  // a record cut short by the end, zeros after its bytes
};

}  // namespace console
