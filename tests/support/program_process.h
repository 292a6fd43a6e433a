#pragma once
// A program of the suite as a process without a terminal: keys written to its stdin while it
// runs, its stdout and stderr collected, and the faults a test injects from outside (an
// ordinary user's permissions, a file-size limit that can be lifted while it runs).
#include <sys/resource.h>
#include <sys/types.h>

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fixtures {

struct ProcessOptions {
    std::string directory;                 // the current directory, where the program is
    std::string program;                   // started as ./NAME
    std::vector<std::string> environment;  // NAME=VALUE, added to the test's own
    std::optional<rlim_t> fileSizeLimit;   // RLIMIT_FSIZE in bytes
    bool asOrdinaryUser = false;           // user and group 65534 when the test runs as root
};

// libfaketime, preloaded into a program that then starts another one or is killed, leaves its
// shared memory in /dev/shm under the program's process id; this removes it.
void removeFakeTimeMemory(pid_t pid);

class ProgramProcess {
  public:
    explicit ProgramProcess(const ProcessOptions& options);
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    void type(const std::string& keys);
    void closeInput();
    // Waits until stdout holds `text` at least `times` times; false after `seconds`.
    bool shows(const std::string& text, int times = 1, double seconds = 30);
    int count(const std::string& text);
    // The exit status (128 + n when killed by signal n), or -1 when it has not ended after
    // `seconds`; the process is then killed.
    int wait(double seconds = 30);
    std::string output();
    std::string errors();
    void setFileSizeLimit(rlim_t bytes);
    pid_t pid() const { return pid_; }

  private:
    void collect(int fd, std::string& into);
    void joinOutputWhenEnded();
    pid_t pid_ = -1;
    int input_ = -1;
    int status_ = -1;
    std::mutex mutex_;
    std::string output_, errors_;
    std::thread outputReader_, errorReader_;
};

}  // namespace fixtures
