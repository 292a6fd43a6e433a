// The note table and the two tunes as the exact tones they send to the speaker.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "smoketest/tunes.h"
#include "tests/smoketest/helpers.h"
#include "tests/support/test_console.h"

namespace {

using Tones = std::vector<std::pair<int, int>>;
// This value in place of a frequency means silence. It is also what the note table must hold for
// notes 0 to 6.
constexpr int rest = 32767;

// The rounded frequencies of the notes the tunes use.
const std::map<int, int> noteHz = {{0, rest}, {30, 147}, {35, 196}, {37, 221}, {39, 248}, {40, 262},
                                   {42, 294}, {44, 330}, {45, 350}, {46, 371}, {47, 393}, {49, 441},
                                   {51, 495}, {52, 525}, {54, 589}, {56, 661}};

// The tones of a tune written as "n/d n/d ...", with the one-tick rest after each note
// (after a 0/1 too, or not).
Tones expectedTones(const std::string& notes, bool restAfterShortRests) {
    Tones tones;
    std::istringstream in(notes);
    std::string item;
    while (in >> item) {
        // An item such as 42/8 is note 42 for 8 ticks. The parts before and after the slash are
        // read separately.
        const int n = std::stoi(item.substr(0, item.find('/')));
        const int d = std::stoi(item.substr(item.find('/') + 1));
        // at() throws for a note that noteHz doesn't list, so a mistyped note can't pass
        // unnoticed.
        tones.emplace_back(noteHz.at(n), d);
        // With the flag false, only 0/1 goes without the extra rest; 0/5 and 42/1 still get it.
        // "42/1 0/1" then gives three tones, and four with the flag true.
        if (restAfterShortRests || !(n == 0 && d == 1)) tones.emplace_back(rest, 1);
    }
    return tones;
}

const char* encouragement =
    "42/1 0/1 42/1 0/1 42/1 0/1 47/1 0/5 51/1 0/3 42/1 0/1 42/1 0/1 42/1 0/1 47/1 0/5 51/1 0/5 "
    "30/1 0/1 30/1 0/1 35/1 0/3 47/1 0/1 47/1 0/1 46/1 0/1 46/1 0/1 44/1 0/1 44/1 0/1 42/8 0/2 "
    "42/1 0/1 42/1 0/1 42/1 0/1 46/1 0/5 49/1 0/3 42/1 0/1 42/1 0/1 42/1 0/1 46/1 0/5 49/1 0/5 "
    "37/1 0/1 37/1 0/1 30/1 0/3 54/2 56/2 54/2 52/2 51/2 49/2 47/8";
const char* warning =
    "49/8 49/8 51/12 0/4 49/8 49/8 51/12 0/4 49/8 51/8 52/8 51/8 49/8 51/4 49/4 45/16 44/8 40/8 "
    "44/8 45/8 44/8 44/4 40/4 39/16 49/8 49/8 51/12 0/4 49/8 49/8 51/12 0/4 40/8 44/8 45/8 49/8 "
    "51/4 49/4 45/8 44/16";

// Tones with the time (in ticks from the start) each one was handed to the sound backend.
class TimedRecording : public console::AudioOutput {
  public:
    // Keeps references to the clock and both vectors, so they must outlive this object. Start
    // times count from the moment of construction.
    TimedRecording(console::Clock& clock, Tones& tones, std::vector<double>& startTicks)
        : clock_(clock), tones_(tones), startTicks_(startTicks), origin_(clock.now()) {}
    void tone(int frequencyHz, double seconds) override {
        // The backend receives seconds. Rounding turns them back into whole ticks, which can be
        // compared exactly.
        tones_.emplace_back(frequencyHz, int(std::lround(seconds * console::ticksPerSecond)));
        startTicks_.push_back((clock_.now() - origin_) * console::ticksPerSecond);
    }

  private:
    console::Clock& clock_;
    Tones& tones_;
    std::vector<double>& startTicks_;
    double origin_;
};

struct Played {
    Tones tones;
    std::vector<double> startTicks;
    double returnedAtTick = 0;
    bool stillSounding = false;
};

Played play(const smoketest::Tune& tune, bool restAfterShortRests) {
    smoketest::Tables tables;
    smoketest::buildNoteFrequencies(tables.noteFrequency);
    // Declared before the speaker, because the recorder inside the speaker writes into these
    // vectors until the speaker is destroyed.
    Played p;
    fixtures::VirtualClock clock;
    const double origin = clock.now();
    console::Speaker speaker(clock, std::make_unique<TimedRecording>(clock, p.tones, p.startTicks));
    smoketest::playTune(speaker, tables.noteFrequency, tune, restAfterShortRests);
    // Both readings are taken straight after playTune returns, since they describe that moment:
    // how much time has passed and whether a tone is still under way.
    p.returnedAtTick = (clock.now() - origin) * console::ticksPerSecond;
    p.stillSounding = speaker.busy();
    return p;
}

int totalTicks(const Tones& tones) {
    int total = 0;
    for (const auto& t : tones)
        total += t.second;
    return total;
}

TEST(NoteTable, RestsAndTheNotesOfTheTunes) {
    smoketest::Table1<float, smoketest::highestNote> f{};
    smoketest::buildNoteFrequencies(f);
    for (int n = 0; n <= 6; ++n)
        EXPECT_EQ(32767.0f, f[n]) << n;
    // From note 7 on the frequency is 36.8 · 2^((n−6)/12). Note 42 gives 36.8 · 2^3 = 294.4, which
    // rounds to 294.
    for (const auto& [n, hz] : noteHz) {
        if (n > 0) {
            EXPECT_EQ(hz, std::lround(f[n])) << "note " << n;
        }
    }
    EXPECT_NEAR(36.8 * std::pow(2.0, 1.0 / 12), f[7], 1e-3);
    EXPECT_NEAR(36.8 * std::pow(2.0, 82.0 / 12), f[88], 0.5);
}

TEST(Tunes, EncouragementTuneSendsItsNotesWithRestsExceptAfterShortRests) {
    const Played p = play(smoketest::encouragementNotes(), false);
    EXPECT_EQ(expectedTones(encouragement, false), p.tones);
    // 73 notes and 51 rests: 22 of the 73 items are 0/1 and get no rest of their own.
    EXPECT_EQ(73u + 51u, p.tones.size());
    // The notes themselves last 126 ticks, and each of the 51 added rests lasts one more.
    EXPECT_EQ(126 + 51, totalTicks(p.tones));
}

TEST(Tunes, WarningTuneSendsItsNotesEachWithARest) {
    const Played p = play(smoketest::warningNotes(), true);
    EXPECT_EQ(expectedTones(warning, true), p.tones);
    // 40 notes with a rest after each. They last 320 ticks and 40 ticks.
    EXPECT_EQ(80u, p.tones.size());
    EXPECT_EQ(320 + 40, totalTicks(p.tones));
}

// Each tone starts when the one before it has ended; the program goes on during the last rest.
TEST(Tunes, TonesFollowEachOtherAndTheLastRestSoundsOn) {
    const Played p = play(smoketest::warningNotes(), true);
    // The running sum of the earlier lengths is when the next tone is due, so both a gap and an
    // overlap would show up.
    double expectedStart = 0;
    for (std::size_t i = 0; i < p.tones.size(); ++i) {
        EXPECT_NEAR(expectedStart, p.startTicks[i], 1e-6) << "tone " << i;
        expectedStart += p.tones[i].second;
    }
    // The whole tune takes 360 ticks, but playTune returns when the last one-tick rest begins. The
    // speaker is therefore still busy at tick 359.
    EXPECT_NEAR(360 - 1, p.returnedAtTick, 1e-6);
    EXPECT_TRUE(p.stillSounding);
}

}  // namespace
