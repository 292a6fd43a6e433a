#pragma once
// Synthetic answer files for the benchmarks: varied persons that the default tables of data/
// accept (men and women, smokers, recent and long-ago quitters, drinkers, answers out of range
// that are blanked), and about one in ten that the input checks reject (a wrong sex code, an
// age under 10 or over 75, a height or weight out of range). Deterministic from the seed.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/answer_record.h"

namespace bench {

namespace fs = std::filesystem;

// Why a synthetic record is meant to be rejected (none: it is meant to be appraised).
enum class Rejection { none, sexCode, young, old, height, weight };

struct SyntheticRecord {
    std::string line;  // one line of HDATA, CR LF
    Rejection rejection = Rejection::none;
};

inline SyntheticRecord syntheticRecord(int n, std::mt19937& random) {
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
    // that the class is 1..7; some quit less than ten years ago.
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
    // One in ten has an answer out of its range that is blanked (lungs, exercise or diabetes).
    if (pick(1, 10) == 1) answer[std::size_t(pick(0, 2) == 0 ? 21 : pick(0, 1) ? 20 : 19)] = 9;

    SyntheticRecord out;
    switch (pick(1, 50)) {
        case 1:
            record.sexCode = std::int16_t(pick(0, 1) == 0 ? 0 : 3);
            out.rejection = Rejection::sexCode;
            break;
        case 2:
            answer[1] = float(pick(3, 9));
            out.rejection = Rejection::young;
            break;
        case 3:
            answer[1] = float(pick(76, 95));  // the age letter
            out.rejection = Rejection::old;
            break;
        case 4:
            answer[2] = 4, answer[3] = float(pick(0, 6));  // under 58 inches in shoes
            out.rejection = Rejection::height;
            break;
        case 5:
            answer[4] = float(pick(0, 1) == 0 ? pick(20, 45) : pick(650, 900));
            out.rejection = Rejection::weight;
            break;
        default:
            break;
    }
    out.line = formats::answerRecordLine(record);
    return out;
}

// Writes HDATA with `records` synthetic records; returns how many are meant to be rejected.
inline int writeAnswers(const fs::path& file, int records, unsigned seed = 19831) {
    std::mt19937 random(seed);
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot write " + file.string());
    int rejected = 0;
    for (int n = 1; n <= records; ++n) {
        const SyntheticRecord r = syntheticRecord(n, random);
        rejected += r.rejection != Rejection::none;
        std::fwrite(r.line.data(), 1, r.line.size(), out);
    }
    std::fputc('\x1a', out);
    if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + file.string());
    return rejected;
}

struct Usage {
    int status = 0;
    double wallSeconds = 0;
    double cpuSeconds = 0;  // user + system
    long peakRssKb = 0;
};

// The machine's load average over the last minute, as the figures' context ("6.42").
inline std::string loadAverage() {
    double load[1] = {0};
    if (::getloadavg(load, 1) != 1) return "unknown";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", load[0]);
    return text;
}

// Runs argv[0] in `dir` and waits for it; returns its status (128 + the signal when killed) and
// fills `usage`. stdin, stdout and stderr go to the files named (stdout and stderr created or
// emptied), or stay the benchmark's own where the name is empty.
inline int runChild(const fs::path& dir, const std::vector<std::string>& argv, rusage& usage,
                    const std::string& in = "", const std::string& out = "",
                    const std::string& err = "") {
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        const auto redirect = [](const std::string& name, int flags, int fd) {
            if (name.empty()) return;
            const int opened = ::open(name.c_str(), flags, 0644);
            if (opened < 0 || ::dup2(opened, fd) < 0) ::_exit(127);
        };
        redirect(in, O_RDONLY, 0);
        redirect(out, O_WRONLY | O_CREAT | O_TRUNC, 1);
        redirect(err, O_WRONLY | O_CREAT | O_TRUNC, 2);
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

inline double cpuSecondsOf(const rusage& usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace bench
