// The batch pipeline: whatever the number of threads, the same rows in input order, the same
// counts and the same problems, over files of many pieces, missing, empty and ended early.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "batch/pipeline.h"
#include "tests/support/temp_directory.h"

namespace {

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeWhole(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Appraised {
    std::string rows;
    batch::BatchResult result;
};

Appraised appraise(const appraisal::TableSet& tables, int jobs,
                   const std::vector<std::string>& inputs, const std::string& dir) {
    const std::string path = dir + "/rows-" + std::to_string(jobs);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_LE(0, fd);
    batch::RowOutput output(fd, path);
    Appraised run;
    run.result = batch::appraiseFiles(tables, {"run", "2026-12-21", "10:00:00"},
                                      appraisal::RowFormat::csv, jobs, inputs, output);
    ::close(fd);
    run.rows = readWhole(path);
    return run;
}

TEST(BatchPipeline, EveryThreadCountGivesTheRowsOfOneInTheirOrder) {
    std::string dir = ::testing::TempDir() + "pipeline-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(dir.data()));
    fixtures::removeWhenTheTestsEnd(dir);
    std::string one = readWhole(std::string(DATA_DIRECTORY) + "/HDATA");
    while (!one.empty() && one.back() == '\x1a')
        one.pop_back();
    // Far more pieces than threads; a file that ends at its end-of-file byte with bytes after it,
    // and a record cut short at the end of a file.
    std::string many;
    for (int i = 0; i < 120; ++i)
        many += one;
    writeWhole(dir + "/MANY", many);
    writeWhole(dir + "/EMPTY", "");
    writeWhole(dir + "/ENDED", one + one + "\x1a" + one);
    writeWhole(dir + "/CUT", one + one.substr(0, 40));
    const std::vector<std::string> inputs = {dir + "/MANY",  dir + "/NONE", dir + "/EMPTY",
                                             dir + "/ENDED", dir + "/CUT",  dir + "/MANY"};
    const auto tables = appraisal::loadTableSet(TABLES_DIRECTORY);

    const Appraised alone = appraise(*tables, 1, inputs, dir);
    EXPECT_EQ(long(25 * (120 + 2 + 1 + 120) + 1), alone.result.records);
    EXPECT_EQ(1, alone.result.unreadable);
    ASSERT_EQ(1u, alone.result.problems.size());
    EXPECT_NE(std::string::npos, alone.result.problems[0].find("cannot open " + dir + "/NONE"));
    for (const int jobs : {2, 3, 8, 15, 40}) {
        SCOPED_TRACE(std::to_string(jobs) + " threads");
        const Appraised run = appraise(*tables, jobs, inputs, dir);
        EXPECT_TRUE(run.rows == alone.rows);
        EXPECT_EQ(alone.result.records, run.result.records);
        EXPECT_EQ(alone.result.unreadable, run.result.unreadable);
        EXPECT_EQ(alone.result.problems, run.result.problems);
    }
}

}  // namespace
