#pragma once
// Helpers for running the suite's programs as processes in a temporary diskette directory.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/fixture_tables.h"

namespace e2e {

// Runs a shell command; returns its exit status.
inline int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string shellQuoted(const std::string& s) {
    return "'" + s + "'";
}

// A tmux server of its own, so that tests running at the same time do not meet.
class Tmux {
  public:
    explicit Tmux(const std::string& directory)
        : socket_("vivora-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++)),
          directory_(directory) {}
    ~Tmux() { shell("tmux -L " + socket_ + " kill-server >/dev/null 2>&1"); }

    // Starts `command` in an 80x25 terminal; its exit status is written to the file EXIT.
    void start(const std::string& command) {
        const std::string script =
            "cd " + shellQuoted(directory_) + " && " + command + "; echo $? > EXIT; sleep 30";
        shell("tmux -L " + socket_ + " -f /dev/null new-session -d -x 80 -y 25 " +
              "-e LANG=C.UTF-8 -e TERM=xterm-256color " + shellQuoted(script));
    }
    void keys(const std::string& tmuxKeys) {
        shell("tmux -L " + socket_ + " send-keys " + tmuxKeys);
    }
    std::string screen() {
        const std::string file = directory_ + "/.capture";
        shell("tmux -L " + socket_ + " capture-pane -p > " + shellQuoted(file));
        return fixtures::readFile(file);
    }
    // Waits until the screen shows `text`; false after `seconds`.
    bool waitFor(const std::string& text, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Waits until the program has ended; its exit status, or -1 after `seconds`.
    int waitForExit(double seconds = 10) {
        const std::string file = directory_ + "/EXIT";
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (std::filesystem::exists(file)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return std::stoi(fixtures::readFile(file));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

  private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::string socket_;
    std::string directory_;
};

}  // namespace e2e
