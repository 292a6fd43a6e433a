#pragma once
// Programs of the suite as processes: a shell command, a wait for a condition, and a real 80x25
// terminal under a tmux server of the test's own.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fixture_tables.h"
#include "tests/support/program_process.h"

namespace fixtures {

// Runs a shell command; returns its exit status.
inline int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string shellQuoted(const std::string& s) {
    return "'" + s + "'";
}

// Waits for a condition, checking every 50 ms; false after `seconds`.
template <class Condition>
bool eventually(Condition condition, double seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// Runs a program found on PATH with its arguments, without a shell; returns what it wrote on
// stdout (its stderr is dropped). posix_spawn does not copy the test process, which is large
// under the sanitizers: a look at the screen costs the same in both builds.
inline std::string commandOutput(const std::vector<std::string>& argv) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buffer, std::size_t(n));
    }
    ::close(out[0]);
    if (spawned == 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return text;
}

// A tmux client in control mode: commands go to the server and their output comes back over
// two pipes, with no process started per command (what the time of a key to the screen is
// measured by). It neither resizes the window nor receives the pane's output.
class TmuxControl {
  public:
    TmuxControl(const std::string& socket, const std::string& session) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> argv = {
            "tmux", "-L", socket, "-C", "attach", "-t", session, "-f", "ignore-size,no-output"};
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        if (posix_spawnp(&pid_, "tmux", &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        commands_ = in[1];
        replies_ = ::fdopen(out[0], "r");
    }
    ~TmuxControl() {
        if (commands_ >= 0) ::close(commands_);
        if (replies_) std::fclose(replies_);
        // The server holds the client's pipes too and does not always end it at their end.
        if (pid_ > 0) ::kill(pid_, SIGTERM);
        if (pid_ > 0) {
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    TmuxControl(const TmuxControl&) = delete;
    TmuxControl& operator=(const TmuxControl&) = delete;

    // Runs one command; its output, or an empty text when the client is gone.
    std::string run(const std::string& command) {
        const std::string line = command + "\n";
        if (commands_ < 0 || ::write(commands_, line.data(), line.size()) < 0) return {};
        // Blocks of the client's own commands carry the flag 1 in their %begin line; other
        // lines are notifications.
        std::string output;
        bool inBlock = false;
        char* text = nullptr;
        std::size_t size = 0;
        for (ssize_t n; replies_ && (n = ::getline(&text, &size, replies_)) > 0;) {
            const std::string reply(text, std::size_t(n));
            if (!inBlock) {
                inBlock = reply.starts_with("%begin ") && reply.ends_with(" 1\n");
                continue;
            }
            if (reply.starts_with("%end ") || reply.starts_with("%error ")) break;
            output += reply;
        }
        std::free(text);
        return output;
    }

  private:
    pid_t pid_ = -1;
    int commands_ = -1;
    std::FILE* replies_ = nullptr;
};

// One 80x25 pane without a status line, running `program` (a file of the directory, started
// as ./NAME) in `directory`. A shell around it notes the program's process id and exit status
// in files and then stays, so that the pane and what it showed remain: tmux does not always
// mark an ended pane dead, and it drops what a dead pane showed.
class TerminalSession {
  public:
    TerminalSession(const std::string& directory, const std::string& program)
        : socket_("vivora-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++)),
          directory_(directory) {
        // What an earlier session of the directory noted would pass for this one's.
        for (const char* note : {"/.PID", "/.EXIT", "/.STTY"})
            std::remove((directory_ + note).c_str());
        writeFile(directory_ + "/.tmux.conf",
                  "set -g status off\nset -g default-terminal screen\n");
        // The terminal's modes as the program left them go to .STTY before its status. What
        // libfaketime left under the program's process id (an earlier process of the same id)
        // would make it fail.
        writeFile(directory_ + "/.run.sh",
                  "sh -c 'echo $$ > .PID; rm -f /dev/shm/faketime_shm_$$ "
                  "/dev/shm/sem.faketime_sem_$$; exec ./" +
                      program +
                      "'\nstatus=$?\nstty -a > .STTY 2>&1\n"
                      "echo $status > .EXIT\nsleep 60\n");
        tmux("-f " + shellQuoted(directory_ + "/.tmux.conf") +
             " new-session -d -s run -x 80 -y 25 -c " + shellQuoted(directory_) +
             " -e LANG=C.UTF-8 'sh .run.sh'");
    }
    ~TerminalSession() {
        control_.reset();
        tmux("kill-server >/dev/null 2>&1");
        // A program killed with the server leaves what libfaketime made for it.
        const std::string pid = readFile(directory_ + "/.PID");
        if (!pid.empty()) removeFakeTimeMemory(std::atoi(pid.c_str()));
        // The server's socket file stays behind otherwise.
        shell("rm -f /tmp/tmux-" + std::to_string(::getuid()) + "/" + socket_);
    }
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Keys by tmux's names, separated by blanks ("Enter", "BSpace Left", "Escape", "F10"), or
    // literal text.
    void keys(const std::string& names) {
        std::vector<std::string> argv = {"send-keys", "-t", "run"};
        std::istringstream in(names);
        for (std::string name; in >> name;)
            argv.push_back(name);
        direct(argv);
    }
    void type(const std::string& text) { direct({"send-keys", "-t", "run", "-l", text}); }

    std::string screen() { return direct({"capture-pane", "-p", "-t", "run"}); }
    bool shows(const std::string& text, double seconds = 20) {
        return eventually([&] { return screen().find(text) != std::string::npos; }, seconds);
    }
    // Whether the pane shows the terminal's alternate screen (where a full-screen program is).
    bool onAlternateScreen() {
        return direct({"display-message", "-p", "-t", "run", "#{alternate_on}"}) == "1\n";
    }
    // Resizes the window, as a person dragging its corner would.
    void resize(int columns, int rows) {
        tmux("resize-window -t run -x " + std::to_string(columns) + " -y " + std::to_string(rows));
    }
    // A control-mode client of the session's server (made at the first call).
    TmuxControl& control() {
        if (!control_) control_ = std::make_unique<TmuxControl>(socket_, "run");
        return *control_;
    }
    // `stty -a` in the pane once the program has ended (after exitStatus() has seen it end).
    std::string ttyModesAfter() { return readFile(directory_ + "/.STTY"); }
    // The process id the program was started with.
    std::string programPid() {
        std::string pid;
        eventually([&] { return !(pid = readFile(directory_ + "/.PID")).empty(); });
        return pid.empty() ? pid : pid.substr(0, pid.size() - 1);
    }
    // The program's exit status once it has ended, or -1 after `seconds`.
    int exitStatus(double seconds = 20) {
        std::string status;
        const bool ended = eventually(
            [&] {
                status = readFile(directory_ + "/.EXIT");
                return !status.empty() && status.back() == '\n';
            },
            seconds);
        return ended ? std::stoi(status) : -1;
    }

  private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    int tmux(const std::string& arguments) { return shell("tmux -L " + socket_ + " " + arguments); }
    // tmux run without a shell: what is called for every key and every look at the screen.
    std::string direct(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"tmux", "-L", socket_});
        return commandOutput(arguments);
    }
    std::string socket_;
    std::string directory_;
    std::unique_ptr<TmuxControl> control_;
};

}  // namespace fixtures
