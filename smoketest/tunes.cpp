/*
 * Turns lists of note numbers and tick lengths into calls on the speaker. The frequency table and
 * the note lists are built separately and read from the program's tables, so both must be filled
 * before a tune is started. Each tune's play function shows the screen first, then hands the
 * speaker, table and list to one common loop, which looks up the notes and puts rests between
 * them.
 */
#include "smoketest/tunes.h"

#include <cmath>

#include "console/basic_number.h"

namespace smoketest {

// From note 7 up each step is a semitone above 36.8: note 18 gives 73.6 and note 42, three octaves
// above note 6, gives 294.4.
void buildNoteFrequencies(Table1<float, highestNote>& noteFrequency) {
    // The twelfth root of two from the single-precision value of 1/12, as the table was made.
    const float twelfthRootOfTwo = std::pow(2.0f, 1.0f / 12.0f);
    for (int n = 0; n <= highestNote; ++n) {
        noteFrequency[n] =
            n <= 6 ? restFrequency : 36.8f * std::pow(twelfthRootOfTwo, float(n - 6));
    }
}

Tune encouragementNotes() {
    return {{42, 1}, {0, 1},  {42, 1}, {0, 1}, {42, 1}, {0, 1}, {47, 1}, {0, 5},  {51, 1}, {0, 3},
            {42, 1}, {0, 1},  {42, 1}, {0, 1}, {42, 1}, {0, 1}, {47, 1}, {0, 5},  {51, 1}, {0, 5},
            {30, 1}, {0, 1},  {30, 1}, {0, 1}, {35, 1}, {0, 3}, {47, 1}, {0, 1},  {47, 1}, {0, 1},
            {46, 1}, {0, 1},  {46, 1}, {0, 1}, {44, 1}, {0, 1}, {44, 1}, {0, 1},  {42, 8}, {0, 2},
            {42, 1}, {0, 1},  {42, 1}, {0, 1}, {42, 1}, {0, 1}, {46, 1}, {0, 5},  {49, 1}, {0, 3},
            {42, 1}, {0, 1},  {42, 1}, {0, 1}, {42, 1}, {0, 1}, {46, 1}, {0, 5},  {49, 1}, {0, 5},
            {37, 1}, {0, 1},  {37, 1}, {0, 1}, {30, 1}, {0, 3}, {54, 2}, {56, 2}, {54, 2}, {52, 2},
            {51, 2}, {49, 2}, {47, 8}};
}

Tune warningNotes() {
    return {{49, 8}, {49, 8}, {51, 12}, {0, 4},  {49, 8}, {49, 8}, {51, 12}, {0, 4},
            {49, 8}, {51, 8}, {52, 8},  {51, 8}, {49, 8}, {51, 4}, {49, 4},  {45, 16},
            {44, 8}, {40, 8}, {44, 8},  {45, 8}, {44, 8}, {44, 4}, {40, 4},  {39, 16},
            {49, 8}, {49, 8}, {51, 12}, {0, 4},  {49, 8}, {49, 8}, {51, 12}, {0, 4},
            {40, 8}, {44, 8}, {45, 8},  {49, 8}, {51, 4}, {49, 4}, {45, 8},  {44, 16}};
}

void playTune(console::Speaker& speaker, const Table1<float, highestNote>& noteFrequency,
              const Tune& tune, bool restAfterShortRests) {
    const int restHz = int(restFrequency);
    for (const Note& note : tune) {
        speaker.sound(int(console::roundHalfAway(noteFrequency[note.n])), note.ticks);
        // With the flag false, {42, 1}, {0, 1} takes 3 ticks; with it true the extra rest makes it
        // 4.
        const bool shortRest = note.n == 0 && note.ticks == 1;
        if (restAfterShortRests || !shortRest) speaker.sound(restHz, 1);
    }
}

void playEncouragementTune(WhySmoke& program) {
    program.console.present();  // the screen is shown while the tune plays
    playTune(*program.speaker, program.tables.noteFrequency, program.tables.encouragementTune,
             false);
}

void playWarningTune(WhySmoke& program) {
    program.console.present();
    // The warning notes hold no one-tick rest, so the flag does not change how they sound as they
    // stand.
    playTune(*program.speaker, program.tables.noteFrequency, program.tables.warningTune, true);
}

}  // namespace smoketest
