// vita1_throughput [N ...] [--runs R] [--program VITA1] [--keep DIR]: the speed of VITA1.EXE
// and its distance from the cost of its own output.
//
// Lays out a diskette in a temporary directory (or DIR, which is kept) with the default tables
// (mktables on data/), writes N varied synthetic answer records (about one in ten rejected),
// and runs VITA1.EXE on it as a process without a terminal: stdin from /dev/null, the screen
// log to SCREEN.LOG and the printer to LPT1.PRN in the diskette. Each N is run R times and the
// medians are reported. A run of an empty HDATA measures what every run costs apart from the
// records (the title pause of about a second, the loading of the tables, the run summary); it
// is subtracted. The floor is the CPU time of copying the same printer and screen bytes with
// plain buffered writes (a child that reads them in 64 KB pieces and fwrites them to new files
// beside them, from copies laid down the same way); the ratio is VITA1's CPU time for the
// records over the floor.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/synthetic_answers.h"
#include "console/basic_number.h"
#include "formats/print_style.h"

namespace {

namespace fs = std::filesystem;

struct RunFigures {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    long peakRssKb = 0;
    std::uintmax_t printerBytes = 0;
    std::uintmax_t screenBytes = 0;
    long formFeeds = 0;
};

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

long countFormFeeds(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    long count = 0;
    while (in) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        count += std::count(buffer.data(), buffer.data() + in.gcount(), '\x0c');
    }
    return count;
}

// Runs a program in `dir` without a terminal; its screen lines go to `screenFile`.
int runProcess(const fs::path& dir, const std::vector<std::string>& argv,
               const std::string& screenFile, rusage& usage) {
    return bench::runChild(dir, argv, usage, "/dev/null", screenFile, "STDERR.TXT");
}

void removeOutputs(const fs::path& disk) {
    for (const char* name : {"LPT1.PRN", "SCREEN.LOG", "RUNLOG.CSV", "RUNLOG.JSONL"})
        fs::remove(disk / name);
}

RunFigures runVita1(const fs::path& disk, const fs::path& vita1) {
    removeOutputs(disk);
    rusage usage{};
    const auto start = std::chrono::steady_clock::now();
    const int status = runProcess(disk, {vita1.string()}, (disk / "SCREEN.LOG").string(), usage);
    const auto end = std::chrono::steady_clock::now();
    if (status != 0) {
        std::ifstream err(disk / "STDERR.TXT");
        std::string message;
        std::getline(err, message);
        throw std::runtime_error("VITA1.EXE ended with status " + std::to_string(status) + ": " +
                                 message);
    }
    RunFigures figures;
    figures.wallSeconds = std::chrono::duration<double>(end - start).count();
    figures.cpuSeconds = bench::cpuSecondsOf(usage);
    figures.peakRssKb = usage.ru_maxrss;
    const fs::path printer = disk / "LPT1.PRN";
    if (fs::exists(printer)) {
        figures.printerBytes = fs::file_size(printer);
        figures.formFeeds = countFormFeeds(printer);
    }
    figures.screenBytes = fs::file_size(disk / "SCREEN.LOG");
    return figures;
}

// Copies `from` to `to` in 64 KB pieces with plain buffered writes; false on a failure.
bool copyInPieces(const fs::path& from, const fs::path& to) {
    static char piece[1 << 16];
    const int in = ::open(from.c_str(), O_RDONLY);
    std::FILE* out = std::fopen(to.c_str(), "wb");
    bool ok = in >= 0 && out != nullptr;
    while (ok) {
        const ssize_t n = ::read(in, piece, sizeof piece);
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = std::fwrite(piece, 1, std::size_t(n), out) == std::size_t(n);
    }
    if (out != nullptr && std::fclose(out) != 0) ok = false;
    if (in >= 0) ::close(in);
    return ok;
}

// The floor: the CPU time of a child that copies the printer file's and the screen log's bytes
// with plain buffered writes to new files. Its sources are copies the benchmark first lays down in
// 64 KB pieces: reading a file back costs about a third more when it was written in small pieces,
// and the floor is a property of the bytes, the same whatever build wrote them.
double floorCpuSeconds(const fs::path& disk) {
    const std::pair<const char*, const char*> files[] = {{"LPT1.PRN", "FLOOR.PRN"},
                                                         {"SCREEN.LOG", "FLOOR.LOG"}};
    for (const auto& [written, copy] : files) {
        if (!copyInPieces(disk / written, disk / (std::string(copy) + ".SRC")))
            throw std::runtime_error(std::string("cannot copy ") + written);
    }
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        for (const auto& [written, copy] : files) {
            if (!copyInPieces(disk / (std::string(copy) + ".SRC"), disk / copy)) ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the floor copy failed");
    for (const auto& [written, copy] : files) {
        fs::remove(disk / copy);
        fs::remove(disk / (std::string(copy) + ".SRC"));
    }
    return bench::cpuSecondsOf(usage);
}

template <class T>
T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

RunFigures medianOf(const std::vector<RunFigures>& runs) {
    std::vector<double> wall, cpu;
    std::vector<long> rss;
    for (const RunFigures& r : runs) {
        wall.push_back(r.wallSeconds);
        cpu.push_back(r.cpuSeconds);
        rss.push_back(r.peakRssKb);
    }
    RunFigures m = runs.front();
    m.wallSeconds = median(wall);
    m.cpuSeconds = median(cpu);
    m.peakRssKb = median(rss);
    return m;
}

std::string summaryLine(const fs::path& screen, const std::string& start) {
    std::ifstream in(screen);
    std::string line, found;
    while (std::getline(in, line)) {
        if (line.rfind(start, 0) == 0) found = line;
    }
    return found;
}

// Checks on a small run that the synthetic records meant to be appraised are, and the others
// rejected: the run summary's counts and the form feeds (two per report, one per rejection).
void checkRecordsAreTakenAsMeant(const fs::path& disk, const fs::path& vita1) {
    constexpr int sample = 500;
    const int rejected = bench::writeAnswers(disk / "HDATA", sample);
    const RunFigures run = runVita1(disk, vita1);
    const std::string appraisedLine = summaryLine(disk / "SCREEN.LOG", "        NUMBER APPRAISED");
    const std::string rejectedLine = summaryLine(disk / "SCREEN.LOG", "        NUMBER REJECTED");
    if (appraisedLine !=
            console::formatUsing("        NUMBER APPRAISED#######", {sample - rejected}) ||
        rejectedLine != console::formatUsing("        NUMBER REJECTED #######", {rejected})) {
        throw std::runtime_error("synthetic records were not taken as meant: '" + appraisedLine +
                                 "' '" + rejectedLine + "'");
    }
    if (run.formFeeds != 2 * (sample - rejected) + rejected) {
        throw std::runtime_error("unexpected count of form feeds: " +
                                 std::to_string(run.formFeeds));
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    int runs = 3;
    fs::path vita1 = fs::path(VIVORA_BIN_DIR) / "VITA1.EXE";
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--program" && i + 1 < argc) {
            vita1 = fs::absolute(argv[++i]);
        } else if (arg == "--keep" && i + 1 < argc) {
            keep = argv[++i];
        } else if (!arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos) {
            sizes.push_back(std::atoi(arg.c_str()));
        } else {
            std::cerr << "usage: vita1_throughput [N ...] [--runs R] [--program VITA1.EXE] "
                         "[--keep DIR]\n";
            return 2;
        }
    }
    if (sizes.empty()) sizes = {1000, 10000, 100000};

    const fs::path mktables = fs::path(VIVORA_BIN_DIR) / "mktables";
    fs::path disk;
    if (keep.empty()) {
        std::string pattern = (fs::temp_directory_path() / "vita1-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::cerr << "vita1_throughput: cannot make a temporary directory\n";
            return 1;
        }
        disk = pattern;
    } else {
        disk = fs::absolute(keep);
        fs::create_directories(disk);
    }
    try {
        rusage usage{};
        if (runProcess(disk, {mktables.string(), VIVORA_DATA_DIR, disk.string()}, "/dev/null",
                       usage) != 0) {
            throw std::runtime_error("mktables failed on " + std::string(VIVORA_DATA_DIR));
        }
        // The print style: codes 0, 0, 0 and one copy.
        writeFile(disk / formats::printStyleFileName, formats::printStyleRecord({0, 0, 0, 1}));
        writeFile(disk / "VITAIN1.EXE", "#!/bin/sh\nexit 0\n");
        fs::permissions(disk / "VITAIN1.EXE", fs::perms::owner_all);
        checkRecordsAreTakenAsMeant(disk, vita1);

        std::vector<RunFigures> emptyRuns;
        bench::writeAnswers(disk / "HDATA", 0);
        for (int r = 0; r < runs; ++r)
            emptyRuns.push_back(runVita1(disk, vita1));
        const RunFigures base = medianOf(emptyRuns);
        std::printf(
            "%s, %d runs each, medians; load average %s; an empty HDATA takes %.3f s (%.3f s "
            "CPU), peak %.1f MB\n",
            vita1.string().c_str(), runs, bench::loadAverage().c_str(), base.wallSeconds,
            base.cpuSeconds, double(base.peakRssKb) / 1024);
        std::printf("%9s %9s %9s %11s %11s %9s %8s %8s %10s %9s\n", "records", "wall s", "CPU s",
                    "records/s", "per CPU s", "floor s", "ratio", "peak MB", "printer MB",
                    "screen MB");
        for (int n : sizes) {
            const int rejected = bench::writeAnswers(disk / "HDATA", n);
            std::vector<RunFigures> results;
            std::vector<double> floors;
            for (int r = 0; r < runs; ++r) {
                results.push_back(runVita1(disk, vita1));
                floors.push_back(floorCpuSeconds(disk));
            }
            const RunFigures m = medianOf(results);
            if (m.formFeeds != 2L * (n - rejected) + rejected) {
                throw std::runtime_error(std::to_string(n) + " records gave " +
                                         std::to_string(m.formFeeds) + " form feeds");
            }
            const double wall = m.wallSeconds - base.wallSeconds;
            const double cpu = m.cpuSeconds - base.cpuSeconds;
            const double floor = median(floors);
            std::printf("%9d %9.3f %9.3f %11.0f %11.0f %9.3f %8.2f %8.1f %10.1f %9.1f\n", n,
                        m.wallSeconds, m.cpuSeconds, wall > 0 ? n / wall : 0.0,
                        cpu > 0 ? n / cpu : 0.0, floor, floor > 0 ? cpu / floor : 0.0,
                        double(m.peakRssKb) / 1024, double(m.printerBytes) / (1024 * 1024),
                        double(m.screenBytes) / (1024 * 1024));
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::cerr << "vita1_throughput: " << e.what() << " (the diskette is kept in "
                  << disk.string() << ")\n";
        return 1;
    }
    if (keep.empty()) {
        std::error_code ignored;
        fs::remove_all(disk, ignored);
    }
    return 0;
}
