/*
 * Starts a program with its stdin, stdout and stderr on three pipes, so that a test can drive it
 * without a terminal. The constructor forks and execs, then leaves one thread per output pipe
 * appending to a string under a mutex, while the test writes keys and searches what has arrived.
 * The stored status ties this together: it stays negative until the child is reaped, and once it
 * is set the readers are joined before their text is looked at.
 */
#include "tests/support/program_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace fixtures {

namespace {

// What libfaketime would find under this process's id, left by an earlier process of the same
// id, and refuse to make again; called in the child between fork and exec, so it only formats
// into its own buffers and unlinks.
void removeStaleFakeTimeMemoryOfThisProcess() {
    char digits[16];
    int n = 0;
    for (long pid = long(::getpid()); pid > 0 && n < 15; pid /= 10)
        digits[n++] = char('0' + pid % 10);
    for (const char* prefix : {"/dev/shm/faketime_shm_", "/dev/shm/sem.faketime_sem_"}) {
        char path[64];
        std::size_t at = 0;
        for (const char* p = prefix; *p; ++p)
            path[at++] = *p;
        for (int i = n - 1; i >= 0; --i)
            path[at++] = digits[i];
        path[at] = '\0';
        ::unlink(path);
    }
}

}  // namespace

ProgramProcess::ProgramProcess(const ProcessOptions& options) {
    // Everything the child needs is made before the fork: it only calls what is safe there.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    for (const std::string& setting : options.environment) {
        // The name keeps its '=', so TZ=UTC replaces an inherited TZ entry but leaves TZDIR alone.
        // Each setting must hold an '=': without one the name is empty and matches every entry.
        const std::string name = setting.substr(0, setting.find('=') + 1);
        std::erase_if(environment, [&](const std::string& e) { return e.starts_with(name); });
        environment.push_back(setting);
    }
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = "./" + options.program;
    char* argv[] = {path.data(), nullptr};
    const bool switchUser = options.asOrdinaryUser && ::geteuid() == 0;
    constexpr uid_t nobody = 65534;

    // Close-on-exec keeps these ends out of other programs the test process starts; a stray copy
    // of in[1] would keep this program from seeing the end of its input.
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::close_range(3, ~0u, 0);  // nothing the test process inherited reaches the program
        ::signal(SIGPIPE, SIG_DFL);
        ::signal(SIGXFSZ, SIG_DFL);
        if (options.fileSizeLimit) {
            // Only the soft limit is lowered; the hard one stays unlimited so that
            // setFileSizeLimit can raise it later.
            const rlimit limit{*options.fileSizeLimit, RLIM_INFINITY};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(121);
        }
        // Entered before the user switch, so parent directories closed to user 65534 do not
        // matter.
        if (::chdir(options.directory.c_str()) != 0) ::_exit(122);
        // Groups go first, because after setuid the process no longer has the right to change
        // them.
        if (switchUser &&
            (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
            ::_exit(123);
        }
        removeStaleFakeTimeMemoryOfThisProcess();
        ::execve(path.c_str(), argv, envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    input_ = in[1];
    // The readers start at once so that a program writing more than a pipe holds is not blocked
    // for good. They end when the last copy of the write end closes, which is why the parent
    // closed its own.
    outputReader_ = std::thread([this, fd = out[0]] { collect(fd, output_); });
    errorReader_ = std::thread([this, fd = err[0]] { collect(fd, errors_); });
}

void removeFakeTimeMemory(pid_t pid) {
    const std::string id = std::to_string(pid);
    ::unlink(("/dev/shm/faketime_shm_" + id).c_str());
    ::unlink(("/dev/shm/sem.faketime_sem_" + id).c_str());
}

ProgramProcess::~ProgramProcess() {
    // A set status means the child is reaped and its id may already belong to another process, so
    // the signal is sent only without one.
    if (status_ < 0) {
        ::kill(pid_, SIGKILL);
        wait(5);
    }
    removeFakeTimeMemory(pid_);
    closeInput();
    if (outputReader_.joinable()) outputReader_.join();
    if (errorReader_.joinable()) errorReader_.join();
}

void ProgramProcess::collect(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Locked for the append alone, not for the read that may block, so count() and output()
        // work while the program is silent.
        std::lock_guard<std::mutex> lock(mutex_);
        into.append(buffer, std::size_t(n));
    }
    ::close(fd);
}

void ProgramProcess::type(const std::string& keys) {
    std::size_t done = 0;
    while (input_ >= 0 && done < keys.size()) {
        const ssize_t n = ::write(input_, keys.data() + done, keys.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
}

void ProgramProcess::closeInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
}

int ProgramProcess::count(const std::string& text) {
    joinOutputWhenEnded();
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    // Matches do not overlap: "ana" is found once in "banana". The text must not be empty, or the
    // search would never move on.
    for (std::size_t at = output_.find(text); at != std::string::npos;
         at = output_.find(text, at + text.size()))
        ++n;
    return n;
}

bool ProgramProcess::shows(const std::string& text, int times, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (count(text) < times) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

int ProgramProcess::wait(double seconds) {
    // waitpid hands out a status only once, so later calls return the stored one.
    if (status_ >= 0) return status_;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            // The timeout itself is reported as -1, but later calls return 128 + 9 = 137.
            status_ = 128 + SIGKILL;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Once the program has ended, what it wrote last may still be in the pipe: the reader is
// joined (it ends at the pipe's end) so that the whole output is seen.
void ProgramProcess::joinOutputWhenEnded() {
    // Callers take mutex_ only after this returns: the reader needs it for its last append, so
    // joining under the lock would deadlock.
    if (status_ >= 0 && outputReader_.joinable()) outputReader_.join();
}

std::string ProgramProcess::output() {
    joinOutputWhenEnded();
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
}

std::string ProgramProcess::errors() {
    if (status_ >= 0 && errorReader_.joinable()) errorReader_.join();  // all of it
    std::lock_guard<std::mutex> lock(mutex_);
    return errors_;
}

void ProgramProcess::setFileSizeLimit(rlim_t bytes) {
    const rlimit limit{bytes, RLIM_INFINITY};
    if (::prlimit(pid_, RLIMIT_FSIZE, &limit, nullptr) != 0) {
        throw std::runtime_error(std::string("prlimit: ") + std::strerror(errno));
    }
}

}  // namespace fixtures
