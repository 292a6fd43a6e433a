// vita1_throughput [N ...] [--runs R]: appraisals per second and peak memory of VITA1.EXE.
//
// Lays out a diskette in a temporary directory with the default tables (mktables on data/),
// writes N synthetic answer records that the tables accept, and runs VITA1.EXE on it as a
// process without a terminal: stdin from /dev/null, screen lines to /dev/null, the printer to
// LPT1.PRN in the diskette. Each N is run R times and the medians are reported. A run of an
// empty HDATA measures what every run costs apart from the records (the title pause of about
// a second, the loading of the tables, the run summary); it is subtracted from the rate.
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
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/basic_number.h"
#include "formats/answer_record.h"
#include "formats/print_style.h"

namespace {

namespace fs = std::filesystem;

struct RunFigures {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    long peakRssKb = 0;
    std::uintmax_t printerBytes = 0;
    long formFeeds = 0;
};

// One answer record of HDATA as the data-entry program writes it: 52 items, CR LF.
std::string answerRecord(int n, std::mt19937& random) {
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    formats::AnswerRecord record;
    auto& answer = record.answer;
    record.nameText1 = "NAME" + std::to_string(n);
    record.nameText2 = "SYNTHETIC";
    record.idText = "BENCH-" + std::to_string(n);
    record.sexCode = std::int16_t(pick(1, 2));
    record.raceCode = std::int16_t(pick(1, 2));
    answer[1] = float(pick(18, 75));  // age
    const int heightInches = pick(60, 75);
    answer[2] = float(heightInches / 12);
    answer[3] = float(heightInches % 12);
    answer[4] = float(pick(100, 260));  // pounds
    // Smoking: smokers and quitters say how much they smoke or smoked, quitters say when, so
    // that the class is 1..7.
    answer[5] = float(pick(1, 3));
    answer[6] = answer[5] <= 2 ? float(pick(1, 45)) : 0.0f;
    answer[9] = answer[5] == 2 ? float(pick(1, 12)) : 0.0f;
    // Drinking: a drinker (status 0 or 1) drinks at least one a week.
    answer[10] = float(pick(0, 3));
    if (answer[10] <= 1) {
        answer[11] = float(pick(1, 20));
        answer[12] = float(pick(0, 10));
        answer[13] = float(pick(0, 10));
    }
    answer[14] = float(pick(1, 3));
    answer[15] = float(pick(0, 1) == 0 ? 0 : pick(2, 30) * 1000);  // miles a year
    answer[16] = float(pick(1, 99));
    answer[17] = float(pick(1, 4));
    for (int i : {18, 19, 20, 21, 22, 23, 24})
        answer[std::size_t(i)] = float(pick(1, 3));
    answer[25] = float(pick(100, 180));  // systolic
    answer[26] = float(pick(60, 110));   // diastolic
    answer[27] = float(pick(0, 350));
    for (int i : {28, 29, 30, 31, 32, 41})
        answer[std::size_t(i)] = float(pick(1, 6));
    answer[33] = float(pick(1, 3));
    answer[34] = float(pick(1, 4));
    answer[35] = float(pick(1, 2));
    answer[36] = float(pick(1, 4));
    for (int i : {37, 38, 39, 40, 42, 43, 44})
        answer[std::size_t(i)] = float(pick(1, 2));

    return formats::answerRecordLine(record);
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void writeAnswers(const fs::path& disk, int records) {
    std::mt19937 random(19831);
    std::ofstream out(disk / "HDATA", std::ios::binary | std::ios::trunc);
    for (int n = 1; n <= records; ++n)
        out << answerRecord(n, random);
    out << '\x1a';
    if (!out) throw std::runtime_error("cannot write HDATA");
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
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(screenFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open("STDERR.TXT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    if (::wait4(pid, &status, 0, &usage) < 0) throw std::runtime_error("wait4 failed");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

RunFigures runVita1(const fs::path& disk, const fs::path& vita1,
                    const std::string& screenFile = "/dev/null") {
    fs::remove(disk / "LPT1.PRN");
    rusage usage{};
    const auto start = std::chrono::steady_clock::now();
    const int status = runProcess(disk, {vita1.string()}, screenFile, usage);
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
    figures.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    figures.peakRssKb = usage.ru_maxrss;
    const fs::path printer = disk / "LPT1.PRN";
    if (fs::exists(printer)) {
        figures.printerBytes = fs::file_size(printer);
        figures.formFeeds = countFormFeeds(printer);
    }
    return figures;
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

// Checks on a small run that every synthetic record is appraised and none rejected.
void checkRecordsAreAccepted(const fs::path& disk, const fs::path& vita1) {
    constexpr int sample = 500;
    writeAnswers(disk, sample);
    const std::string screen = (disk / "SCREEN.TXT").string();
    const RunFigures run = runVita1(disk, vita1, screen);
    std::ifstream in(screen);
    std::string line, appraised, rejected;
    while (std::getline(in, line)) {
        if (line.find("NUMBER APPRAISED") != std::string::npos) appraised = line;
        if (line.find("NUMBER REJECTED") != std::string::npos) rejected = line;
    }
    if (appraised != console::formatUsing("        NUMBER APPRAISED#######", {sample}) ||
        rejected != console::formatUsing("        NUMBER REJECTED #######", {0})) {
        throw std::runtime_error("synthetic records were not all appraised: '" + appraised + "' '" +
                                 rejected + "'");
    }
    if (run.formFeeds != 2 * sample) {
        throw std::runtime_error("expected " + std::to_string(2 * sample) + " form feeds, found " +
                                 std::to_string(run.formFeeds));
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            sizes.push_back(std::atoi(arg.c_str()));
        }
    }
    if (sizes.empty()) sizes = {1000, 10000, 100000};

    const fs::path bin = VIVORA_BIN_DIR;
    const fs::path vita1 = bin / "VITA1.EXE";
    const fs::path mktables = bin / "mktables";
    std::string pattern = (fs::temp_directory_path() / "vita1-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::cerr << "vita1_throughput: cannot make a temporary directory\n";
        return 1;
    }
    const fs::path disk = pattern;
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
        checkRecordsAreAccepted(disk, vita1);

        std::vector<RunFigures> emptyRuns;
        writeAnswers(disk, 0);
        for (int r = 0; r < runs; ++r)
            emptyRuns.push_back(runVita1(disk, vita1));
        const RunFigures base = medianOf(emptyRuns);
        std::printf(
            "VITA1.EXE, %d runs each, medians; an empty HDATA takes %.3f s (%.3f s CPU), "
            "peak %.1f MB\n",
            runs, base.wallSeconds, base.cpuSeconds, double(base.peakRssKb) / 1024);
        std::printf("%9s %10s %10s %14s %14s %11s %12s\n", "records", "wall s", "CPU s",
                    "appraisals/s", "per CPU s", "peak MB", "printer MB");
        for (int n : sizes) {
            writeAnswers(disk, n);
            std::vector<RunFigures> results;
            for (int r = 0; r < runs; ++r)
                results.push_back(runVita1(disk, vita1));
            const RunFigures m = medianOf(results);
            if (m.formFeeds != 2L * n) {
                throw std::runtime_error(std::to_string(n) + " records gave " +
                                         std::to_string(m.formFeeds) + " form feeds");
            }
            const double wall = m.wallSeconds - base.wallSeconds;
            const double cpu = m.cpuSeconds - base.cpuSeconds;
            std::printf("%9d %10.3f %10.3f %14.0f %14.0f %11.1f %12.1f\n", n, m.wallSeconds,
                        m.cpuSeconds, wall > 0 ? n / wall : 0.0, cpu > 0 ? n / cpu : 0.0,
                        double(m.peakRssKb) / 1024, double(m.printerBytes) / (1024 * 1024));
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::cerr << "vita1_throughput: " << e.what() << " (the diskette is kept in "
                  << disk.string() << ")\n";
        return 1;
    }
    std::error_code ignored;
    fs::remove_all(disk, ignored);
    return 0;
}
