// prn2pdf_throughput [PRINTER_FILE] [--reports N ...]: time and peak memory of prn2pdf.
//
// Makes printer files of N reports by repeating the reports of PRINTER_FILE (by default the
// golden report of a whole VITA1 run, with code 15 for compressed print), converts each with
// prn2pdf as a process and reports wall and CPU seconds, peak memory (the child's ru_maxrss)
// and the sizes. Memory that stays flat as N grows shows that pages are written as they
// complete.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The reports in a printer file: the summary pages, each the first of a report.
int countReports(const std::string& bytes) {
    int count = 0;
    for (std::size_t at = 0;
         (at = bytes.find("YOUR HEALTH RISK DATA HAVE BEEN", at)) != std::string::npos; ++at)
        ++count;
    return count;
}

struct Figures {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    long peakRssKb = 0;
};

Figures convert(const fs::path& input, const fs::path& output) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::execl(PRN2PDF_PROGRAM, "prn2pdf", input.c_str(), output.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) < 0) throw std::runtime_error("wait4 failed");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("prn2pdf failed");
    Figures f;
    f.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    f.peakRssKb = usage.ru_maxrss;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    std::string source =
        std::string(VIVORA_SOURCE_DIR) + "/tests/appraisal/golden/report_fixture_person.prn";
    bool compressed = true;
    std::vector<int> reportCounts;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--reports" && i + 1 < argc) {
            reportCounts.push_back(std::atoi(argv[++i]));
        } else {
            source = arg;
            compressed = false;
        }
    }
    if (reportCounts.empty()) reportCounts = {20, 1000, 10000};
    std::string reports = readFile(source);
    if (compressed && reports.size() > 3) reports[0] = '\x0f';  // PRINTSTY codes 15, 0, 0
    const int perCopy = countReports(reports);
    if (perCopy == 0) {
        std::fprintf(stderr, "no report in %s\n", source.c_str());
        return 1;
    }
    const fs::path dir =
        fs::temp_directory_path() / ("prn2pdf-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::printf("%9s %10s %8s %8s %8s %8s\n", "reports", "input MB", "wall s", "CPU s", "peak MB",
                "PDF MB");
    for (int n : reportCounts) {
        const fs::path input = dir / "LPT1.PRN";
        {
            std::ofstream out(input, std::ios::binary);
            for (int done = 0; done < n; done += perCopy)
                out << reports;
        }
        const fs::path output = dir / "report.pdf";
        const Figures f = convert(input, output);
        std::printf("%9d %10.1f %8.3f %8.3f %8.1f %8.1f\n", n, double(fs::file_size(input)) / 1e6,
                    f.wallSeconds, f.cpuSeconds, double(f.peakRssKb) / 1024.0,
                    double(fs::file_size(output)) / 1e6);
        std::fflush(stdout);
    }
    fs::remove_all(dir);
    return 0;
}
