#include "batch/pipeline.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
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

}  // namespace

void RowOutput::add(std::string_view bytes) {
    buffer_ += bytes;
    if (buffer_.size() >= (1u << 20)) flush();
}

void RowOutput::addRow(std::string_view headStart, long recordNo, std::string_view tail) {
    buffer_ += headStart;
    appraisal::appendRowHeadNumber(buffer_, recordNo);
    buffer_ += tail;
    if (buffer_.size() >= (1u << 20)) flush();
}

void RowOutput::flush() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("cannot write " + name_ + ": " + std::strerror(errno));
        done += std::size_t(n);
    }
    buffer_.clear();
}

PieceRows appraisePiece(appraisal::MemoryHost& host, appraisal::Storage& storage, RowFormat format,
                        const std::string& name, std::string_view bytes, bool lastPiece,
                        long firstRecordNo) {
    PieceRows rows;
    // A row is about six times its answer record: room for them at once, not by doubling.
    rows.tails.reserve(bytes.size() * 6 + 1024);
    rows.ends.reserve(bytes.size() / 64 + 16);
    console::SequentialFile file(name, bytes);
    long recordNo = firstRecordNo;
    const auto add = [&](const appraisal::RecordResult& result) {
        appraisal::appendRowTail(rows.tails, format, result);
        rows.ends.push_back(rows.tails.size());
        ++recordNo;
    };
    while (!file.atEnd() && !file.atEndIgnoringBlanks()) {
        const std::size_t start = file.position();
        appraisal::AnswerRecord answers;
        try {
            formats::readAnswerItems(file, answers);
        } catch (const console::BasicError& e) {
            const bool cutShort = e.number() == console::error::inputPastEnd;
            if (cutShort && !lastPiece) {
                rows.incompleteAt = start;
                break;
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
        const appraisal::RecordResult result =
            appraisal::appraiseRecord(host, storage, answers, recordNo);
        if (result.outcome == appraisal::Outcome::unreadable) ++rows.unreadable;
        if (result.outcome != appraisal::Outcome::rejected &&
            !storage.appraisal.tableErrors.empty())
            rows.renumber.emplace_back(rows.ends.size(), answers);
        add(result);
    }
    return rows;
}

BatchResult appraiseFiles(const appraisal::TableSet& tables, const appraisal::RunInfo& run,
                          RowFormat format, int jobs, const std::vector<std::string>& inputs,
                          RowOutput& output) {
    BatchResult result;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Piece> waiting;      // read, not yet taken by a worker
    std::map<long, Done> finished;  // appraised, not yet written
    long inFlight = 0;              // read and not yet written
    const long maxInFlight = 4L * jobs + 4;
    bool readingDone = false;
    bool stop = false;  // the output failed: everyone ends

    const auto nameOf = [&](std::size_t i) {
        return inputs[i] == "-" ? std::string("stdin") : inputs[i];
    };

    // The reader: pieces of whole lines, up to the end of each file or its 0x1A byte.
    std::thread reader([&] {
        struct Finish {
            std::mutex& mutex;
            std::condition_variable& changed;
            bool& readingDone;
            ~Finish() {
                std::lock_guard lock(mutex);
                readingDone = true;
                changed.notify_all();
            }
        } finish{mutex, changed, readingDone};
        long sequence = 0;
        const auto emit = [&](Piece piece) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return inFlight < maxInFlight || stop; });
            if (stop) return false;
            piece.sequence = sequence++;
            ++inFlight;
            waiting.push_back(std::move(piece));
            changed.notify_all();
            return true;
        };
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const bool isStdin = inputs[i] == "-";
            const int fd = isStdin ? STDIN_FILENO : ::open(inputs[i].c_str(), O_RDONLY | O_CLOEXEC);
            std::string carried;
            if (fd < 0) {
                std::lock_guard lock(mutex);
                result.problems.push_back("cannot open " + inputs[i] + ": " + std::strerror(errno));
            }
            bool ended = fd < 0;
            std::string buffer(pieceBytes, '\0');
            while (!ended) {
                const ssize_t n = ::read(fd, buffer.data(), buffer.size());
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    std::lock_guard lock(mutex);
                    result.problems.push_back("cannot read " + nameOf(i) + ": " +
                                              std::strerror(errno));
                }
                if (n <= 0) break;
                std::string_view got(buffer.data(), std::size_t(n));
                if (const std::size_t eof = got.find(endOfFileByte);
                    eof != std::string_view::npos) {
                    got = got.substr(0, eof);
                    ended = true;
                }
                carried += got;
                if (carried.size() < pieceBytes || ended) continue;
                const std::size_t lineEnd = carried.rfind('\n');
                if (lineEnd == std::string::npos) continue;
                Piece piece{0, i, carried.substr(0, lineEnd + 1), false};
                carried.erase(0, lineEnd + 1);
                if (!emit(std::move(piece))) return;
            }
            if (fd >= 0 && !isStdin) ::close(fd);
            if (!emit(Piece{0, i, std::move(carried), true})) return;
        }
    });

    std::vector<std::thread> workers;
    for (int w = 0; w < jobs; ++w) {
        workers.emplace_back([&] {
            appraisal::MemoryHost host(tables);
            auto storage = std::make_unique<appraisal::Storage>();
            storage->tables = tables.tables;
            for (;;) {
                Piece piece;
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return !waiting.empty() || readingDone || stop; });
                    if (stop || waiting.empty()) return;
                    piece = std::move(waiting.front());
                    waiting.pop_front();
                }
                PieceRows rows = appraisePiece(host, *storage, format, nameOf(piece.input),
                                               piece.bytes, piece.last, 1);
                std::lock_guard lock(mutex);
                const long sequence = piece.sequence;
                finished.emplace(sequence, Done{std::move(piece), std::move(rows)});
                changed.notify_all();
            }
        });
    }

    // The writer: pieces in their order, records numbered within their file.
    appraisal::MemoryHost host(tables);
    auto storage = std::make_unique<appraisal::Storage>();
    storage->tables = tables.tables;
    std::string headStart;  // of the rows of the current input
    std::string carried;    // the start of a record that ran on past its piece
    std::size_t currentInput = std::size_t(-1);
    long recordNo = 0;
    std::string failure;
    for (long next = 0;; ++next) {
        Done done;
        {
            std::unique_lock lock(mutex);
            changed.wait(
                lock, [&] { return finished.count(next) != 0 || (readingDone && inFlight == 0); });
            if (finished.count(next) == 0) break;
            done = std::move(finished.at(next));
            finished.erase(next);
        }
        const Piece& piece = done.piece;
        const std::string name = nameOf(piece.input);
        if (piece.input != currentInput) {
            currentInput = piece.input;
            recordNo = 0;
            carried.clear();
            headStart.clear();
            appraisal::appendRowHeadStart(headStart, format, run, name);
        }
        PieceRows& rows = done.rows;
        if (!carried.empty()) {
            // The piece does not start at a record: read the record begun before it again.
            rows = appraisePiece(host, *storage, format, name, carried + piece.bytes, piece.last,
                                 recordNo + 1);
        } else {
            for (auto& [index, answers] : rows.renumber) {
                const appraisal::RecordResult again =
                    appraisal::appraiseRecord(host, *storage, answers, recordNo + 1 + long(index));
                std::string tail;
                appraisal::appendRowTail(tail, format, again);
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
        if (!failure.empty()) stop = true;
        changed.notify_all();
        if (stop) break;
    }
    reader.join();
    for (std::thread& w : workers)
        w.join();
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
