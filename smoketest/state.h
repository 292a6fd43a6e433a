#pragma once
// The program-wide state of the smoking self-test: the tables built at start-up, the state of
// one test run, and the devices. Tables indexed by number are 1-based as the names they carry
// (index 0 is not used).
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/table1.h"

namespace smoketest {

inline constexpr int itemCount = 20;
inline constexpr int behaviourCount = 6;
inline constexpr int highestNote = 88;

using console::Table1;

inline constexpr int textField = 1;
inline constexpr int ratingField = 2;

// Where one questionnaire item is typed.
struct Field {
    int fieldRow = 0;
    int fieldColumn = 0;
    int fieldLength = 0;
    int fieldKind = 0;
};

// A note of a tune: an index into noteFrequency and a length in timer ticks.
struct Note {
    int n = 0;
    int ticks = 0;
};
using Tune = std::vector<Note>;

// Built once at start-up, in this order.
struct Tables {
    Table1<float, highestNote> noteFrequency{};  // index 0..88
    Table1<int, behaviourCount> firstSuggestion{};
    Table1<int, behaviourCount> lastSuggestion{};
    Table1<std::string, behaviourCount> behaviourName{};
    Table1<Field, itemCount> field{};
    Tune encouragementTune;
    Tune warningTune;
};

// The questionnaire of one test run.
struct QuestionnaireState {
    Table1<std::string, itemCount> answer{};
    int currentItem = 1;  // 21: the last item has been passed
    int cursorPos = 0;    // 0-based in the current field
    int pageShown = 0;    // 0: no page drawn yet
};

// The smoke rising from the cigarette in the box.
struct SmokeState {
    static constexpr Table1<std::uint8_t, 10> blankCells() {
        Table1<std::uint8_t, 10> cells{};
        cells.fill(' ');
        return cells;
    }
    Table1<std::uint8_t, 10> smokeCell = blankCells();  // cell i is shown at row 11 - i
    int puffInterval = 0;
    int puffCounter = 0;
};

// Behaviour scores, ranked from the highest.
struct Scores {
    Table1<std::int16_t, behaviourCount> score{};
    Table1<std::int16_t, behaviourCount> behaviourOrder{};
};

// A uniform number in [0, 1) from a generator seeded with the given seconds of the clock.
using SeededUniform = std::function<double(int seedSeconds)>;
double seededUniform(int seedSeconds);

struct WhySmoke {
    explicit WhySmoke(console::Console& c) : console(c), speaker(&c.speaker()) {}

    console::Console& console;
    console::Speaker* speaker;  // the console's own; tests put a recording one in
    SeededUniform random = seededUniform;
    Tables tables;
    std::string lastKey;  // the last key read, shared by the key waits and the error handler
    QuestionnaireState questionnaire;
    SmokeState smoke;
    Scores scores;
    int mouthCounter = 0;
};

}  // namespace smoketest
