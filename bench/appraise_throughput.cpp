// appraise_throughput [N ...] [--runs R] [--jobs J] [--program APPRAISE] [--discard]: records
// per second of the batch command on one thread and on all cores, the speed-up, and peak memory.
//
// Lays out the default tables (mktables on data/) in a temporary directory, writes N varied
// synthetic answer records (about one in ten rejected), and runs build/bin/appraise on them,
// the rows (CSV) to a file beside them, R times for each thread count; the medians are
// reported. A run on an empty answer file (loading the tables, starting the threads) is
// subtracted from the wall time. With --discard the rows go to /dev/null: the command's own work,
// without the copy into the page cache and the fsync of the file that replaces ROWS.CSV.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/synthetic_answers.h"

namespace {

namespace fs = std::filesystem;

bench::Usage run(const fs::path& dir, const std::vector<std::string>& argv, bool quiet = false) {
    const auto start = std::chrono::steady_clock::now();
    rusage usage{};
    const int status = bench::runChild(dir, argv, usage, "", quiet ? "/dev/null" : "");
    bench::Usage u;
    u.status = status;
    u.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    u.cpuSeconds = bench::cpuSecondsOf(usage);
    u.peakRssKb = usage.ru_maxrss;
    if (u.status != 0)
        throw std::runtime_error("appraise ended with status " + std::to_string(u.status));
    return u;
}

bench::Usage medianRun(const fs::path& dir, const std::vector<std::string>& argv, int runs) {
    std::vector<bench::Usage> all;
    for (int r = 0; r < runs; ++r)
        all.push_back(run(dir, argv));
    const auto middle = [&](auto member) {
        std::vector<double> v;
        for (const auto& u : all)
            v.push_back(double(u.*member));
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    bench::Usage m;
    m.wallSeconds = middle(&bench::Usage::wallSeconds);
    m.cpuSeconds = middle(&bench::Usage::cpuSeconds);
    m.peakRssKb = long(middle(&bench::Usage::peakRssKb));
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    int runs = 3;
    int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    fs::path appraise = fs::path(VIVORA_BIN_DIR) / "appraise";
    std::string rows = "ROWS.CSV";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--jobs" && i + 1 < argc) {
            cores = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--program" && i + 1 < argc) {
            appraise = fs::absolute(argv[++i]);
        } else if (arg == "--discard") {
            rows = "/dev/null";
        } else if (!arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos) {
            sizes.push_back(std::atoi(arg.c_str()));
        } else {
            std::cerr << "usage: appraise_throughput [N ...] [--runs R] [--jobs J] "
                         "[--program APPRAISE] [--discard]\n";
            return 2;
        }
    }
    if (sizes.empty()) sizes = {100000, 1000000};
    const fs::path mktables = fs::path(VIVORA_BIN_DIR) / "mktables";
    std::string pattern = (fs::temp_directory_path() / "appraise-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::cerr << "appraise_throughput: cannot make a temporary directory\n";
        return 1;
    }
    const fs::path dir = pattern;
    try {
        run(dir, {mktables.string(), VIVORA_DATA_DIR, dir.string()}, true);
        const auto command = [&](int jobs) {
            return std::vector<std::string>{appraise.string(), "--jobs", std::to_string(jobs),
                                            "--output",        rows,     "HDATA"};
        };
        bench::writeAnswers(dir / "HDATA", 0);
        const double base1 = medianRun(dir, command(1), runs).wallSeconds;
        const double baseAll = medianRun(dir, command(cores), runs).wallSeconds;
        std::printf(
            "%s, rows to %s, %d runs each, medians; %d cores, load average %s; an empty answer "
            "file takes %.3f s (1 thread), %.3f s (%d)\n",
            appraise.string().c_str(), rows.c_str(), runs, cores, bench::loadAverage().c_str(),
            base1, baseAll, cores);
        std::printf("%9s %8s %12s %10s %8s %12s %10s %9s %9s\n", "records", "1: wall", "records/s",
                    "peak MB", "N: wall", "records/s", "peak MB", "speed-up", "of cores");
        for (int n : sizes) {
            bench::writeAnswers(dir / "HDATA", n);
            const bench::Usage one = medianRun(dir, command(1), runs);
            const bench::Usage all = medianRun(dir, command(cores), runs);
            const double rateOne = n / std::max(1e-9, one.wallSeconds - base1);
            const double rateAll = n / std::max(1e-9, all.wallSeconds - baseAll);
            std::printf("%9d %8.3f %12.0f %10.1f %8.3f %12.0f %10.1f %9.2f %9.2f\n", n,
                        one.wallSeconds, rateOne, double(one.peakRssKb) / 1024, all.wallSeconds,
                        rateAll, double(all.peakRssKb) / 1024, rateAll / rateOne,
                        rateAll / rateOne / cores);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::cerr << "appraise_throughput: " << e.what() << "\n";
        return 1;
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return 0;
}
