#pragma once
// A bench for the stages of the risk computation: a diskette with a small table set, the same
// tables in memory, one person, and a test console whose printer is 132 columns wide.
#include <memory>
#include <string>
#include <vector>

#include "appraisal/console_host.h"
#include "appraisal/risk.h"
#include "tests/appraisal/run_helpers.h"
#include "tests/support/test_console.h"

namespace fixtures {

struct RiskBench {
    Diskette disk;
    TableSet set = neutralTables();
    std::unique_ptr<fixtures::TestConsole> console = fixtures::testConsole("VITA1.EXE");
    appraisal::ConsoleHost host{*console};
    std::unique_ptr<appraisal::Storage> storage = std::make_unique<appraisal::Storage>();
    std::vector<std::string> fileEvents;

    // A white man of 40, 5 feet 8 inches (69 inches in shoes), 150 pounds, medium frame:
    // exactly his desirable weight in the neutral tables.
    RiskBench() {
        console->printer().setWidth(132);
        auto& p = storage->person;
        p.sexCode = 1;
        p.factor[appraisal::f::raceSexGroup] = 1;
        p.factor[appraisal::f::age] = 40;
        p.factor[appraisal::f::heightInShoes] = 69;
        p.factor[appraisal::f::weight] = 150;
        p.factor[appraisal::f::frameSize] = 2;
        storage->run.recordNo = 7;
        storage->run.pass = 1;
        console::fileTracker().events = &fileEvents;
    }
    ~RiskBench() { console::fileTracker().events = nullptr; }

    appraisal::Storage& s() { return *storage; }
    float& factor(int n) { return storage->person.factor[n]; }

    // Writes the table files and puts the sequential tables in memory.
    void writeTables() {
        set.write(".");
        auto& t = storage->tables;
        t.sysTab = set.sysTab;
        t.diaTab = set.diaTab;
        for (std::size_t r = 1; r < t.m1.size(); ++r) {
            for (std::size_t c = 0; c < formats::m1Columns.size(); ++c)
                t.m1[r].*formats::m1Columns[c] = set.m1[r][c + 1];
        }
        t.owTab = set.owTab;
        t.ageTab = set.ageTab;
        for (int c = 1; c <= 54; ++c)
            t.causeTitle[std::size_t(c)] = set.causeTitle[std::size_t(c)];
        fileEvents.clear();
    }

    // The causes of every RTOP12 record, rank 1 first (ranks not given keep the neutral ones).
    void setLeadingCauses(const std::vector<int>& causes) {
        for (auto& record : set.topCause) {
            for (std::size_t j = 0; j < causes.size(); ++j)
                record[j + 1] = std::int16_t(causes[j]);
        }
    }

    // Screen lines written so far, trailing blanks removed.
    std::vector<std::string> screen() {
        console->screen().flushTranscript();
        return console->transcript();
    }
    std::string printer() { return console->printerBytes(); }
};

}  // namespace fixtures
