#pragma once
// A diskette with the default tables of data/ and an answer file, for VITA1 and appraise as
// processes, and the readers of what they write.
#include <filesystem>
#include <string>
#include <vector>

#include "appraisal/run_record.h"
#include "tests/e2e/json_reader.h"
#include "tests/support/terminal_session.h"

namespace fixtures {

// The bundled answer file: 20 persons to appraise and 5 to reject.
inline std::string bundledAnswers() {
    std::string bytes = readFile(std::string(DATA_DIRECTORY) + "/HDATA");
    while (!bytes.empty() && bytes.back() == '\x1a')
        bytes.pop_back();
    return bytes;
}

class DefaultDiskette {
  public:
    explicit DefaultDiskette(const std::string& answers = bundledAnswers())
        : dir(makeTempDirectory("runrecord")) {
        const int status = shell(std::string(MKTABLES_PROGRAM) + " " + shellQuoted(DATA_DIRECTORY) +
                                 " " + shellQuoted(dir) + " > /dev/null");
        if (status != 0) throw std::runtime_error("mktables failed");
        writeFile(dir + "/HDATA", answers + "\x1a");
        writePrintStyle(dir, 0, 0, 0, 1);
        std::filesystem::copy_file(VITA1_PROGRAM, dir + "/VITA1.EXE");
        writeFile(dir + "/VITAIN1.EXE", "#!/bin/sh\nexit 0\n");
        std::filesystem::permissions(dir + "/VITAIN1.EXE", std::filesystem::perms::owner_all);
    }
    ~DefaultDiskette() { std::filesystem::remove_all(dir); }

    // Runs VITA1 without a terminal, with the run record in `runlog`; its exit status.
    int runVita1(const std::string& runlog = "RUNLOG.CSV:RUNLOG.JSONL") const {
        return shell("cd " + shellQuoted(dir) + " && VIVORA_RUNLOG=" + shellQuoted(runlog) +
                     " ./VITA1.EXE < /dev/null > run.log 2> err.log");
    }
    // Runs appraise in the diskette; its exit status.
    int appraise(const std::string& arguments, const std::string& out = "out.txt") const {
        return shell("cd " + shellQuoted(dir) + " && " + APPRAISE_PROGRAM + " " + arguments +
                     " > " + out + " 2> err.log");
    }
    std::string file(const std::string& name) const { return readFile(dir + "/" + name); }

    std::string dir;
};

// The lines of a text without their line ends (CR LF or LF); every line must be ended.
inline std::vector<std::string> endedLines(const std::string& text, bool& allEnded) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    allEnded = true;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            allEnded = false;
            lines.push_back(text.substr(start));
            break;
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// A row without its first three fields (the run and its date and time), which differ from
// run to run: CSV fields, or the JSON members before "file".
inline std::string withoutRunFields(const std::string& row) {
    if (!row.empty() && row[0] == '{') {
        const std::size_t file = row.find("\"file\":");
        return file == std::string::npos ? row : row.substr(file);
    }
    std::size_t comma = 0;
    for (int i = 0; i < 3 && comma != std::string::npos; ++i)
        comma = row.find(',', comma + (i > 0));
    return comma == std::string::npos ? row : row.substr(comma + 1);
}

}  // namespace fixtures
