#pragma once
// The pictures drawn with the block and line characters of code page 437, the smoke that rises
// from the cigarette while a screen waits for a key, and the flashing mouth of the happy face.
#include "console/console.h"
#include "smoketest/state.h"

namespace smoketest {

inline constexpr std::uint8_t smokeCharacter = 236;
inline constexpr int smokeColumn = 62;

// A white box with a cigarette at column 56, rows 1 to 12.
void drawCigaretteBox(console::Screen& screen);
// The title lettering from column 1, rows 1 to 19 (drawn after the box).
void drawTitlePicture(console::Screen& screen);
// At column 23, rows 1 to 12, black on white.
void drawHappyFace(console::Screen& screen);
// From column 1, rows 1 to 10.
void drawTombstone(console::Screen& screen);

// One step of the smoke column (before each poll of the plain and escapable waits).
void smokeStep(console::Console& console, SmokeState& smoke, const SeededUniform& random);
// One step of the mouth's flashing (before each poll of the printout question).
void mouthStep(console::Screen& screen, int& mouthCounter);

}  // namespace smoketest
