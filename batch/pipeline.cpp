#include "batch/pipeline.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "console/basic_error.h"
#include "console/files.h"

namespace batch {

using appraisal::RowFormat;

namespace {

constexpr std::size_t pieceBytes = 1 << 16;  // about 250 records
constexpr char endOfFileByte = 0x1A;

struct Piece {
    long sequence = 0;
    std::size_t input = 0;  // index of the answer file
    std::string bytes;
    bool last = false;  // the last piece of its file
};

struct Done {
    Piece piece;
    PieceRows rows;
};

std::string inputName(const std::string& input) {
    return input == "-" ? "stdin" : input;
}

// The answer files in pieces of whole lines, up to the end of each file or its 0x1A byte; each
// file ends with a piece marked last (perhaps empty). Files that cannot be opened or read are
// noted in `problems`.
class PieceReader {
  public:
    PieceReader(const std::vector<std::string>& inputs, std::vector<std::string>& problems)
        : inputs_(inputs), problems_(problems), buffer_(pieceBytes, '\0') {}
    ~PieceReader() { closeInput(); }
    PieceReader(const PieceReader&) = delete;
    PieceReader& operator=(const PieceReader&) = delete;

    // The next piece into `piece`, whose buffer is reused; false after the last file's last.
    bool next(Piece& piece) {
        if (!open_) {
            if (input_ == inputs_.size()) return false;
            openInput();
        }
        while (!ended_) {
            const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0)
                problems_.push_back("cannot read " + inputName(inputs_[input_]) + ": " +
                                    std::strerror(errno));
            if (n <= 0) break;
            std::string_view got(buffer_.data(), std::size_t(n));
            if (const std::size_t eof = got.find(endOfFileByte); eof != std::string_view::npos) {
                got = got.substr(0, eof);
                ended_ = true;
            }
            carried_ += got;
            if (carried_.size() < pieceBytes || ended_) continue;
            const std::size_t lineEnd = carried_.rfind('\n');
            if (lineEnd == std::string::npos) continue;
            cut(piece, lineEnd + 1, false);
            return true;
        }
        closeInput();
        cut(piece, carried_.size(), true);
        open_ = false;
        ++input_;
        return true;
    }

  private:
    void openInput() {
        const std::string& name = inputs_[input_];
        isStdin_ = name == "-";
        fd_ = isStdin_ ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) problems_.push_back("cannot open " + name + ": " + std::strerror(errno));
        carried_.clear();
        open_ = true;
        ended_ = fd_ < 0;
    }
    void closeInput() {
        if (fd_ >= 0 && !isStdin_) ::close(fd_);
        fd_ = -1;
    }
    // The piece takes the bytes read up to `end`, and the rest stays for the next, in the
    // piece's old buffer.
    void cut(Piece& piece, std::size_t end, bool last) {
        piece.bytes.assign(carried_, end);
        carried_.resize(end);
        piece.bytes.swap(carried_);
        // A new piece's buffer gets its full room at once, not by doubling as the reads append.
        carried_.reserve(2 * pieceBytes);
        piece.sequence = sequence_++;
        piece.input = input_;
        piece.last = last;
    }

    const std::vector<std::string>& inputs_;
    std::vector<std::string>& problems_;
    std::string buffer_, carried_;
    std::size_t input_ = 0;
    long sequence_ = 0;
    int fd_ = -1;
    bool isStdin_ = false, open_ = false, ended_ = false;
};

}  // namespace

// The rows go out a megabyte at a time.
constexpr std::size_t flushBytes = 1u << 20;

void RowOutput::add(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
    size_ += bytes.size();
    if (size_ >= flushBytes) flush();
}

void RowOutput::addRow(std::string_view headStart, long recordNo, std::string_view tail) {
    char* const start = room(headStart.size() + appraisal::rowHeadNumberRoom + tail.size());
    char* p = start;
    std::memcpy(p, headStart.data(), headStart.size());
    p = appraisal::writeRowHeadNumber(p + headStart.size(), recordNo);
    std::memcpy(p, tail.data(), tail.size());
    size_ += std::size_t(p + tail.size() - start);
    if (size_ >= flushBytes) flush();
}

void RowOutput::grow(std::size_t bytes) {
    const std::size_t capacity = std::max({2 * capacity_, size_ + bytes, flushBytes + 65536});
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ != 0) std::memcpy(buffer.get(), buffer_.get(), size_);
    buffer_ = std::move(buffer);
    capacity_ = capacity;
}

void RowOutput::flush() {
    std::size_t done = 0;
    while (done < size_) {
        const ssize_t n = ::write(fd_, buffer_.get() + done, size_ - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("cannot write " + name_ + ": " + std::strerror(errno));
        done += std::size_t(n);
    }
    size_ = 0;
}

Appraiser::Appraiser(const appraisal::TableSet& tables)
    : host(tables), storage(std::make_unique<appraisal::Storage>()) {
    storage->tables = tables.tables;
}

void appraisePiece(Appraiser& appraiser, RowFormat format, const std::string& name,
                   std::string_view bytes, bool lastPiece, long firstRecordNo, PieceRows& rows) {
    appraisal::Storage& storage = *appraiser.storage;
    appraisal::RecordResult& result = appraiser.result;
    rows.tails.clear();
    rows.ends.clear();
    rows.renumber.clear();
    rows.incompleteAt = std::string::npos;
    rows.unreadable = 0;
    // A row is about six times its answer record: room for them at once, not by doubling.
    rows.tails.reserve(bytes.size() * 6 + 1024);
    rows.ends.reserve(bytes.size() / 64 + 16);
    console::SequentialFile file(name, bytes);
    long recordNo = firstRecordNo;
    const auto add = [&](const appraisal::RecordResult& r) {
        appraisal::appendRowTail(rows.tails, format, r);
        rows.ends.push_back(rows.tails.size());
        ++recordNo;
    };
    // Each record is read into the storage's answers, over the record before (a whole read sets
    // every item; their texts keep their room).
    appraisal::AnswerRecord& answers = storage.answers;
    while (!file.atEnd() && !file.atEndIgnoringBlanks()) {
        const std::size_t start = file.position();
        try {
            formats::readAnswerItems(file, answers);
        } catch (const console::BasicError& e) {
            const bool cutShort = e.number() == console::error::inputPastEnd;
            if (cutShort && !lastPiece) {
                rows.incompleteAt = start;
                break;
            }
            // An unreadable row shows only what was read of its own record: it is read again
            // into a fresh record, where it fails as it failed, at the same place.
            answers = appraisal::AnswerRecord{};
            file.seek(start);
            try {
                formats::readAnswerItems(file, answers);
            } catch (const console::BasicError&) {
            }
            // The record cannot be read: a row says why, and reading goes on at the next line.
            add(appraisal::unreadableRecord(answers, e.what()));
            ++rows.unreadable;
            if (cutShort) break;
            // The failing item may have taken the line end after it: then the next line
            // starts where reading stopped.
            const std::size_t at = file.position();
            if (at > 0 && (bytes[at - 1] == '\n' || bytes[at - 1] == '\r')) continue;
            const std::size_t lineEnd = bytes.find_first_of("\r\n", at);
            if (lineEnd == std::string_view::npos) break;
            file.seek(lineEnd + 1 + (bytes.substr(lineEnd, 2) == "\r\n" ? 1 : 0));
            continue;
        }
        appraisal::appraiseRecord(appraiser.host, storage, answers, recordNo, result);
        if (result.outcome == appraisal::Outcome::unreadable) ++rows.unreadable;
        if (result.outcome != appraisal::Outcome::rejected &&
            !storage.appraisal.tableErrors.empty())
            rows.renumber.emplace_back(rows.ends.size(), answers);
        add(result);
    }
}

BatchResult appraiseFiles(const appraisal::TableSet& tables, const appraisal::RunInfo& run,
                          RowFormat format, int jobs, const std::vector<std::string>& inputs,
                          RowOutput& output) {
    BatchResult result;
    std::mutex mutex;
    // One condition each for the workers (room for a piece) and the writer (the next piece in
    // order), so that a hand-off wakes only who can go on.
    std::condition_variable roomFreed, nextDone;
    // Pieces in flight (read, not yet written) number at most maxInFlight, so their sequence
    // numbers are apart by less than that: each has a slot of its own, by sequence modulo it.
    const long maxInFlight = 4L * jobs + 4;
    std::vector<std::unique_ptr<Done>> finished(static_cast<std::size_t>(maxInFlight));
    // Written pieces, kept with their buffers for the next ones: no allocation per piece.
    std::vector<std::unique_ptr<Done>> spare;
    long inFlight = 0;         // read and not yet written
    long next = 0;             // the sequence number the writer waits for
    bool readingDone = false;  // the last piece has been read
    bool stop = false;         // the output failed: everyone ends
    const auto slotOf = [&](long sequence) -> std::unique_ptr<Done>& {
        return finished[std::size_t(sequence % maxInFlight)];
    };

    const auto nameOf = [&](std::size_t i) { return inputName(inputs[i]); };

    // No reader thread: a worker that needs a piece reads it, one at a time, under its own lock,
    // so that reading goes on wherever a worker runs (a lone reader left waiting for a core stalls
    // every worker).
    std::mutex readMutex;
    PieceReader input(inputs, result.problems);
    const auto work = [&] {
        Appraiser appraiser(tables);
        for (;;) {
            std::unique_ptr<Done> done;
            {
                std::unique_lock lock(mutex);
                roomFreed.wait(lock, [&] { return inFlight < maxInFlight || readingDone || stop; });
                if (stop || readingDone) return;
                ++inFlight;
                if (!spare.empty()) {
                    done = std::move(spare.back());
                    spare.pop_back();
                }
            }
            if (!done) done = std::make_unique<Done>();
            bool read;
            {
                std::lock_guard lock(readMutex);
                read = input.next(done->piece);
            }
            if (!read) {
                std::lock_guard lock(mutex);
                --inFlight;
                readingDone = true;
                spare.push_back(std::move(done));
                roomFreed.notify_all();
                nextDone.notify_one();
                return;
            }
            const Piece& piece = done->piece;
            appraisePiece(appraiser, format, nameOf(piece.input), piece.bytes, piece.last, 1,
                          done->rows);
            std::lock_guard lock(mutex);
            const long sequence = piece.sequence;
            slotOf(sequence) = std::move(done);
            if (sequence == next) nextDone.notify_one();
        }
    };
    // Starting a thread costs about a millisecond (the starting thread zeroes the new one's
    // thread-local tables), so the workers start in a tree: worker w starts workers 2w+1 and
    // 2w+2 before its own work, and joins them after it.
    const std::function<void(int)> startWorker = [&](int w) {
        std::thread children[2];
        for (int c = 0; c < 2; ++c)
            if (const int child = 2 * w + 1 + c; child < jobs)
                children[c] = std::thread(std::cref(startWorker), child);
        work();
        for (std::thread& child : children)
            if (child.joinable()) child.join();
    };
    std::thread workers(startWorker, 0);

    // The writer: pieces in their order, records numbered within their file.
    Appraiser appraiser(tables);
    std::string headStart;  // of the rows of the current input
    std::string carried;    // the start of a record that ran on past its piece
    std::size_t currentInput = std::size_t(-1);
    long recordNo = 0;
    std::string failure;
    for (;;) {
        std::unique_ptr<Done> done;
        {
            std::unique_lock lock(mutex);
            nextDone.wait(lock, [&] { return slotOf(next) || (readingDone && inFlight == 0); });
            if (!slotOf(next)) break;
            done = std::move(slotOf(next));
        }
        const Piece& piece = done->piece;
        const std::string name = nameOf(piece.input);
        if (piece.input != currentInput) {
            currentInput = piece.input;
            recordNo = 0;
            carried.clear();
            headStart.clear();
            appraisal::appendRowHeadStart(headStart, format, run, name);
        }
        PieceRows& rows = done->rows;
        if (!carried.empty()) {
            // The piece does not start at a record: read the record begun before it again.
            appraisePiece(appraiser, format, name, carried + piece.bytes, piece.last, recordNo + 1,
                          rows);
        } else {
            for (auto& [index, answers] : rows.renumber) {
                appraisal::appraiseRecord(appraiser.host, *appraiser.storage, answers,
                                          recordNo + 1 + long(index), appraiser.result);
                std::string tail;
                appraisal::appendRowTail(tail, format, appraiser.result);
                const std::size_t from = index == 0 ? 0 : rows.ends[index - 1];
                const long grow = long(tail.size()) - long(rows.ends[index] - from);
                rows.tails.replace(from, rows.ends[index] - from, tail);
                for (std::size_t k = index; k < rows.ends.size(); ++k)
                    rows.ends[k] = std::size_t(long(rows.ends[k]) + grow);
            }
        }
        // What the rows were read from: the piece, after the record carried into it.
        carried = rows.incompleteAt == std::string::npos
                      ? std::string()
                      : (carried + piece.bytes).substr(rows.incompleteAt);
        std::size_t from = 0;
        for (const std::size_t end : rows.ends) {
            ++recordNo;
            const std::string_view tail(rows.tails.data() + from, end - from);
            from = end;
            if (failure.empty()) {
                try {
                    output.addRow(headStart, recordNo, tail);
                } catch (const std::exception& e) {
                    failure = e.what();
                }
            }
        }
        result.records += long(rows.ends.size());
        result.unreadable += rows.unreadable;
        std::lock_guard lock(mutex);
        --inFlight;
        ++next;
        spare.push_back(std::move(done));
        roomFreed.notify_one();
        if (!failure.empty()) {
            stop = true;
            roomFreed.notify_all();
            break;
        }
    }
    workers.join();
    if (failure.empty()) {
        try {
            output.flush();
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    if (!failure.empty()) throw std::runtime_error(failure);
    return result;
}

}  // namespace batch
