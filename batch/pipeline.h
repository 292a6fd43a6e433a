#pragma once
// The batch appraisal: answer files read in pieces that end at a line end, each piece appraised
// by one of the worker threads, and the rows written in input order. A piece holds whole
// lines; a record that runs on past the end of its piece is read again, with the next piece,
// in order. Pieces in flight are bounded, so memory does not grow with the records.
#include <memory>
#include <string>
#include <vector>

#include "appraisal/memory_tables.h"
#include "appraisal/run_record.h"

namespace batch {

// Where the rows go: a file descriptor written in large pieces. A failed write throws
// std::runtime_error saying why.
class RowOutput {
  public:
    explicit RowOutput(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    void add(std::string_view bytes);
    // A row: the head's start for its file, its record number, and its tail.
    void addRow(std::string_view headStart, long recordNo, std::string_view tail);
    void flush();

  private:
    // At least `bytes` of room at the end of the buffer, where the next bytes go.
    char* room(std::size_t bytes) {
        if (capacity_ - size_ < bytes) grow(bytes);
        return buffer_.get() + size_;
    }
    void grow(std::size_t bytes);

    int fd_;
    std::string name_;
    // Written into directly (not a string, which fills what it is made to hold).
    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0, capacity_ = 0;
};

struct BatchResult {
    long records = 0;
    long unreadable = 0;                // rows of records that could not be read
    std::vector<std::string> problems;  // answer files that could not be opened or read
};

BatchResult appraiseFiles(const appraisal::TableSet& tables, const appraisal::RunInfo& run,
                          appraisal::RowFormat format, int jobs,
                          const std::vector<std::string>& inputs, RowOutput& output);

// The rows of the records in `bytes` (whole lines of answer file `name`), numbered from
// `firstRecordNo`; what a worker does with a piece. With `lastPiece` a record cut short by the
// end is an unreadable row; otherwise it is left for the next piece (`incompleteAt`).
struct PieceRows {
    std::string tails;              // the rows without their heads, one after the other
    std::vector<std::size_t> ends;  // where each row's tail ends in `tails`
    // Rows that print the record number (a table error's line), to be made again once the
    // number is known: the row's index and its answers.
    std::vector<std::pair<std::size_t, appraisal::AnswerRecord>> renumber;
    std::size_t incompleteAt = std::string::npos;
    long unreadable = 0;
};
// What one thread appraises with: its host, its storage (which the records are read into) and
// the result it fills, all reused from record to record.
struct Appraiser {
    explicit Appraiser(const appraisal::TableSet& tables);
    appraisal::MemoryHost host;
    std::unique_ptr<appraisal::Storage> storage;
    appraisal::RecordResult result;
};
// The rows are made in `rows`, emptied first; its buffers are reused from piece to piece.
void appraisePiece(Appraiser& appraiser, appraisal::RowFormat format, const std::string& name,
                   std::string_view bytes, bool lastPiece, long firstRecordNo, PieceRows& rows);

}  // namespace batch
