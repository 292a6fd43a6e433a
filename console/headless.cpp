// Running without a terminal: the screen as text lines on stdout, keys from stdin.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "console/backends.h"
#include "console/cp437.h"

namespace console {

namespace {

class HeadlessRenderer : public Renderer {
  public:
    HeadlessRenderer() { std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16); }
    ~HeadlessRenderer() override { handOver(); }

    // A batch run hands over a row for each line of its log: the lines are gathered here and
    // handed to stdout in large pieces, plain ASCII as it is, other rows converted.
    void writeRow(const std::string& row) {
        if (isPlainAscii(row)) {
            lines_ += row;
        } else {
            appendCp437AsUtf8(lines_, row);
        }
        lines_ += '\n';
        if (lines_.size() >= handOverBytes) handOver();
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
    static constexpr std::size_t handOverBytes = 1 << 15;

    void handOver() {
        if (lines_.empty()) return;
        std::fwrite(lines_.data(), 1, lines_.size(), stdout);
        lines_.clear();
    }

    std::chrono::steady_clock::time_point lastFlush_{};
    std::string lines_;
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
    screen.setRowSink([headless](const std::string& row) { headless->writeRow(row); });
}

std::unique_ptr<KeySource> makeStdinKeySource() {
    return std::make_unique<StdinKeySource>();
}

}  // namespace console
