#pragma once
// The note table and the two tunes played on the speaker.
#include "console/speaker.h"
#include "smoketest/state.h"

namespace smoketest {

// The frequency of the rest notes 0..6: too high to hear.
inline constexpr float restFrequency = 32767;

void buildNoteFrequencies(Table1<float, highestNote>& noteFrequency);
Tune encouragementNotes();
Tune warningNotes();

// Plays a tune: each note starts when the sound before it has ended and sounds while the
// program goes on; a one-tick rest follows each note, except after a note 0/1 when
// `restAfterShortRests` is false. Returns while the last rest sounds.
void playTune(console::Speaker& speaker, const Table1<float, highestNote>& noteFrequency,
              const Tune& tune, bool restAfterShortRests);
// On the happy-face screen.
void playEncouragementTune(WhySmoke& program);
// On the tombstone screen.
void playWarningTune(WhySmoke& program);

}  // namespace smoketest
