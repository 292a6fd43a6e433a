// appraise: the appraisal of answer files for pipelines and research.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "batch/options.h"
#include "batch/pipeline.h"
#include "console/basic_error.h"
#include "console/command_line.h"

namespace {

// Shared by the stderr messages, the usage error and the version line, so they all show one name.
constexpr const char* programName = "appraise";

// Messages go to stderr because stdout may be carrying the rows.
void say(const std::string& message) {
    std::fprintf(stderr, "%s\n",
                 console::oneLine(std::string(programName) + ": " + message).c_str());
}

// Called once per run, so the rows of all inputs share one id, date and time, taken from a single
// reading of the clock.
appraisal::RunInfo runInfoNow() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    ::localtime_r(&now, &t);
    char date[48], time[48], id[96];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    // The process id at the end tells apart runs started within the same second.
    std::snprintf(id, sizeof id, "%04d%02d%02d-%02d%02d%02d-%ld", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, long(::getpid()));
    return {id, date, time};
}

// The output file is written beside its name and renamed into place when complete, keeping the
// mode of a file it replaces; a failure leaves an earlier file as it was. A name that is not a
// regular file (a device, a FIFO) is written to as it is.
class OutputFile {
  public:
    explicit OutputFile(std::string path) : path_(std::move(path)) {
        struct stat st {};
        // A name that does not exist yet makes stat fail and takes the temporary-file path below.
        if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd_ < 0)
                throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno));
            direct_ = true;
            return;
        }
        const std::size_t slash = path_.rfind('/');
        const std::string dir = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
        // For out/rows.csv this is out/.rows.csv.XXXXXX, whose X's mkostemp replaces in place.
        // Staying in the same directory keeps both names on one file system, which rename needs.
        temp_ = dir + "." + path_.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
        fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
        if (fd_ < 0)
            throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno));
        struct stat old {};
        // mkostemp creates a file for its owner alone, so the mode has to be set; a new file gets
        // what a plain create would give, such as 0644 under a umask of 022.
        const mode_t mode = ::stat(path_.c_str(), &old) == 0 ? (old.st_mode & 07777)
                                                             : mode_t(0666 & ~currentUmask());
        ::fchmod(fd_, mode);
    }
    // Runs also when an exception unwinds main before commit, and then removes the temporary file.
    ~OutputFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_ && !direct_) ::unlink(temp_.c_str());
    }
    int fd() const { return fd_; }
    void commit() {
        if (direct_) {
            // close can report a write error that was held back. The exchange sets fd_ to -1 even
            // if close fails, so the destructor does not close the same number again.
            if (::close(std::exchange(fd_, -1)) != 0)
                throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno));
            committed_ = true;
            return;
        }
        // The order matters: the data is synced before the name points to it, and a failed step
        // stops the ones after it. committed_ then stays false and the destructor unlinks the
        // temporary file.
        if (::fsync(fd_) != 0 || ::close(std::exchange(fd_, -1)) != 0 ||
            ::rename(temp_.c_str(), path_.c_str()) != 0)
            throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno));
        committed_ = true;
    }

  private:
    static mode_t currentUmask() {
        // The umask can only be read by setting it. It belongs to the whole process, so it is put
        // back at once, and this runs before appraiseFiles starts its threads.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }
    std::string path_, temp_;
    int fd_ = -1;
    bool committed_ = false;
    bool direct_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    batch::Options options;
    try {
        options = batch::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& e) {
        return console::usageError(programName, e.what());
    }
    if (options.help) {
        std::printf("%s", batch::usageText);
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", console::versionLine(programName).c_str());
        return 0;
    }
    if (options.inputs.empty()) options.inputs.push_back("-");
    // hardware_concurrency may return 0 when the count is unknown; max turns that into one worker.
    const int jobs =
        options.jobs > 0 ? options.jobs : std::max(1, int(std::thread::hardware_concurrency()));

    // Loaded before the output is opened, so a bad table file ends the run without creating a
    // temporary file.
    std::unique_ptr<const appraisal::TableSet> tables;
    try {
        tables = appraisal::loadTableSet(options.tables);
    } catch (const console::BasicError& e) {
        say(std::string("the table files of ") + options.tables + ": " + e.what());
        return 2;
    }

    try {
        std::unique_ptr<OutputFile> file;
        if (!options.output.empty()) file = std::make_unique<OutputFile>(options.output);
        batch::RowOutput output(file ? file->fd() : STDOUT_FILENO,
                                file ? options.output : std::string("stdout"));
        if (options.format == appraisal::RowFormat::csv) output.add(appraisal::csvHeader());
        const batch::BatchResult result = batch::appraiseFiles(
            *tables, runInfoNow(), options.format, jobs, options.inputs, output);
        // appraiseFiles flushes the rows before it returns and throws if a write fails, so only
        // complete output is committed. Unreadable records do not prevent the commit; they only
        // make the exit status 1.
        if (file) file->commit();
        for (const std::string& problem : result.problems)
            say(problem);
        if (result.unreadable > 0)
            say(std::to_string(result.unreadable) + " of " + std::to_string(result.records) +
                " records could not be read; their rows say why");
        return result.problems.empty() && result.unreadable == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        say(e.what());
        return 2;
    }
}
