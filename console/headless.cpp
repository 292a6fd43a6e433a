// Running without a terminal: the screen as text lines on stdout, keys from stdin.
#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/backends.h"
#include "console/cp437.h"

namespace console {

namespace {

// glibc keeps its own 4 KB buffer when setvbuf is given a size without a buffer, so stdout is
// lent one that lasts as long as the process: the log then leaves in writes of 64 KB.
char stdoutBuffer[1 << 16];

class HeadlessRenderer : public Renderer, public Screen::TranscriptSink {
  public:
    HeadlessRenderer() {
        std::setvbuf(stdout, stdoutBuffer, _IOFBF, sizeof stdoutBuffer);
        room = {lines_.data(), lines_.data() + lines_.size()};
    }
    ~HeadlessRenderer() override { handOver(); }
    HeadlessRenderer(const HeadlessRenderer&) = delete;  // the lent room points into lines_
    HeadlessRenderer& operator=(const HeadlessRenderer&) = delete;

    // A batch run's lines are gathered here and handed to stdout in large pieces: the screen
    // puts plain ASCII lines straight into the room lent to it, other rows come here.
    void takeRow(std::string_view row) override {
        if (row.size() > Screen::columns) {  // not from a screen row: handed over by itself
            handOver();
            converted_ = cp437ToUtf8(row) + '\n';
            std::fwrite(converted_.data(), 1, converted_.size(), stdout);
            return;
        }
        if (room.end - room.next < std::ptrdiff_t(longestRowBytes)) handOver();
        if (isPlainAscii(row)) {
            std::memcpy(room.next, row.data(), row.size());
            room.next += row.size();
        } else {
            converted_.clear();
            appendCp437AsUtf8(converted_, row);
            std::memcpy(room.next, converted_.data(), converted_.size());
            room.next += converted_.size();
        }
        *room.next++ = '\n';
    }

    // Lines are pushed out at most every 50 ms unless forced, so a fast batch run is not
    // slowed by a write per line and a watcher still sees the log move.
    void present(const Screen&, bool force) override {
        handOver();
        const auto now = std::chrono::steady_clock::now();
        if (force || now - lastFlush_ > std::chrono::milliseconds(50)) {
            std::fflush(stdout);
            lastFlush_ = now;
        }
    }

    void suspend() override {
        handOver();
        std::fflush(stdout);
    }

  private:
    // A row is at most a screen's width, each byte at most three bytes of UTF-8, and its line end.
    static constexpr std::size_t longestRowBytes = Screen::columns * 3 + 1;

    void handOver() {
        if (room.next == lines_.data()) return;
        std::fwrite(lines_.data(), 1, std::size_t(room.next - lines_.data()), stdout);
        room.next = lines_.data();
    }

    std::chrono::steady_clock::time_point lastFlush_{};
    // Not zeroed: only the bytes below room.next are ever read.
    std::array<char, 1 << 15> lines_;
    std::string converted_;
};

class StdinKeySource : public KeySource {
  public:
    void pump(Keyboard& keyboard) override {
        if (keyboard.closed()) return;
        for (;;) {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) return;
            if (!(p.revents & (POLLIN | POLLHUP))) {
                keyboard.setClosed(true);
                closed_ = true;
                return;
            }
            char buf[256];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) {
                keyboard.setClosed(true);
                closed_ = true;
                return;
            }
            decoder_.decode(std::string_view(buf, std::size_t(n)), keyboard);
        }
    }

    int inputDescriptor() const override { return closed_ ? -1 : STDIN_FILENO; }

  private:
    StdinKeyDecoder decoder_;
    bool closed_ = false;  // end of input: a closed stdin stays readable and must not wake waits
};

}  // namespace

void StdinKeyDecoder::decode(std::string_view bytes, Keyboard& keyboard) {
    for (const char c : bytes) {
        // A line end is ENTER; CR LF counts once.
        if (c == '\n') {
            if (!lastWasCr_) keyboard.push(std::string(1, key::enter));
            lastWasCr_ = false;
            continue;
        }
        lastWasCr_ = c == '\r';
        keyboard.push(std::string(1, c == '\r' ? key::enter : c));
    }
}

std::unique_ptr<Renderer> makeHeadlessRenderer() {
    return std::make_unique<HeadlessRenderer>();
}

void attachHeadlessTranscript(Renderer& renderer, Screen& screen) {
    auto* headless = dynamic_cast<HeadlessRenderer*>(&renderer);
    if (!headless) return;
    screen.setTranscriptSink(headless);
}

std::unique_ptr<KeySource> makeStdinKeySource() {
    return std::make_unique<StdinKeySource>();
}

}  // namespace console
