/*
 * Draws the fixed pictures and moves the two small animations, the rising smoke and the flashing
 * mouth. The pictures are tables of text rows that one helper places on the screen, and the draw
 * functions leave the normal colours set when they return. The animation steps keep no state of
 * their own: the caller passes in the smoke state or the mouth counter, and a call advances it by
 * one step. Both steps mute the transcript while they draw, so that repeated frames do not fill
 * it.
 */
#include "smoketest/pictures.h"

#include <random>
#include <string>
#include <string_view>

#include "console/cp437.h"

namespace smoketest {

using console::Screen;

namespace {

constexpr int normalForeground = 7, normalBackground = 0;

// Picture rows are written in UTF-8 here and shown as their code-page-437 bytes.
void drawRows(Screen& screen, int firstRow, int column, const std::string_view* rows, int count) {
    // Each row gets its own locate, because a printed line ends there and the next one has to
    // start again at `column`. The conversion is needed since a block character takes three bytes
    // in UTF-8 but one cell on the screen.
    for (int i = 0; i < count; ++i) {
        screen.locate(firstRow + i, column);
        screen.printLine(console::utf8ToCp437(rows[i]));
    }
}

// The rows are 24 characters wide, so from column 56 the box ends at column 79. The ∞ signs stand
// at the seventh character, which is column 62, the column that smokeStep draws over.
constexpr std::string_view cigaretteBox[12] = {
    "                        ", "      ∞                 ", "                        ",
    "      ∞     ┌≈≈≈≈≈≈≈    ", "           ( -▓▓▓▓▓▓≈   ", "      ∞    │ ° ▒▒▒▒▒▒≈  ",
    "      ∞   <      ? ▒▒≈  ", "           ┐  ░░    )   ", "      ∞▄▄▄▄▄>-     /    ",
    "            ╙--│  │     ", "                        ", "                        ",
};

constexpr std::string_view titlePicture[19] = {
    "                                           ",
    "             █           █  █   █  █   █   ",
    "              █    █    █   █▄▄▄█   █ █    ",
    "               █  █ █  █    █   █    █     ",
    "                ██   ██     █   █    █     ",
    "                                            ",
    "                                               ",
    "     █▀█    █▀▀█       █   █    █▀▀█   █      █  ",
    "     █  █  █    █       █ █    █    █  █      █  ",
    "     █  █  █    █        █     █    █   █    █   ",
    "     █▄█    █▄▄█         █      █▄▄█     ████    ",
    "                                                 ",
    "                                                 ",
    "         ▄▀▀♥       ██     ██          █▀█     █  █    █▀▀▀▀    ???   ",
    "        █          █  █   █  █        █   █    █ █     █       ?    ? ",
    "         ▀▄       █    █ █    █      █     █   ██      █           ?  ",
    "           ▀▄    █      █      █     █     █   █ █     █▀▀▀       ?   ",
    "           ▄▀    █             █      █   █    █  █    █          ?   ",
    "        ♥▄▀     █               █      █▄█     █   █   █▄▄▄▄      ♥",
};

constexpr std::string_view happyFace[12] = {
    "                                        ", "             ≈≈ ▄▄▄▄▄▄▄▄≈≈              ",
    "           æ▐▀▀▀▓▓▓▓▓▓▓▓▀▀▀▀▌           ", "           █░░░░        ░░░░█           ",
    "         ▐▀  ≈≈≈      ≈≈≈    ▀▌         ", "         ▐    @        @      ▌         ",
    "         █         ⌡          █         ", "         ▐▄  ▒▒          ▒▒  ▄▌         ",
    "           ▌    ««▄▄▄««      ▌          ", "           ▀▄              ▄▀           ",
    "             ▀▀▄▄▄vvvv▄▄▄▀▀             ", "                  ▀▀▀▀                  ",
};

// showTombstone writes the name and coloured hearts over this picture at fixed positions, for
// example the heart at row 2, column 55. Shifting a row here means shifting those positions too.
constexpr std::string_view tombstone[10] = {
    "                            ▄██████▄                                           ",
    "                           █        █                 ♥                        ",
    "                          █ HERE     █          ♥     █                        ",
    "                         ██   LIES   ██         ▀▄  ▄▀                         ",
    "                         ██          ██           ▀█                           ",
    "                         ██          ██          ♥ █                           ",
    "                         ██  DIED    ██         ♥╩═█                           ",
    "                         ██  19??    ██            █                           ",
    "██████████████████████████████████████████████████████████████████████████████ ",
    "██████████████████████████████████████████████████████████████████████████████ ",
};

}  // namespace

void drawCigaretteBox(Screen& screen) {
    // Kept out of a text transcript: the rows reach it with the texts drawn beside the box.
    screen.setTranscriptMuted(true);
    screen.color(0, 7);
    drawRows(screen, 1, 56, cigaretteBox, 12);
    screen.color(normalForeground, normalBackground);
    screen.setTranscriptMuted(false);
}

void drawTitlePicture(Screen& screen) {
    screen.color(normalForeground, normalBackground);
    drawRows(screen, 1, 1, titlePicture, 19);
}

void drawHappyFace(Screen& screen) {
    screen.color(0, 7);
    drawRows(screen, 1, 23, happyFace, 12);
    screen.color(normalForeground, normalBackground);
}

void drawTombstone(Screen& screen) {
    screen.color(normalForeground, normalBackground);
    drawRows(screen, 1, 1, tombstone, 10);
}

double seededUniform(int seedSeconds) {
    // A new generator is made per call, so the same second gives the same number. Dropping the low
    // 8 of 32 bits leaves 0 to 16777215, and dividing by 2^24 then gives a value from 0 up to but
    // not including 1.
    std::mt19937 generator(static_cast<std::uint32_t>(seedSeconds));
    return double(generator() >> 8) / double(1u << 24);
}

void smokeStep(console::Console& console, SmokeState& smoke, const SeededUniform& random) {
    // An interval of 0 means that a new one must be drawn. With x below 1, v starts as 0 to 9, and
    // values above 5 are halved: 0.73 gives 7, then 3. A drawn 0 stays "not drawn", so the next
    // step draws again.
    if (smoke.puffInterval == 0) {
        const double x = random(console.secondsOfMinute());
        int v = int(10.0 * x);
        if (v > 5) v = int(v * 0.5);
        smoke.puffInterval = v;
    }
    // The counter may already have passed a newly drawn interval. Wrapping it after 5 lets it meet
    // any interval from 0 to 5 in the end.
    if (smoke.puffCounter > 5) smoke.puffCounter = 0;
    std::uint8_t newCell = ' ';
    if (smoke.puffCounter == smoke.puffInterval) {
        newCell = smokeCharacter;
        smoke.puffInterval = 0;
        smoke.puffCounter = 0;
    }
    // Cells are copied from the top down, so that each one is read before it is overwritten. The
    // new cell enters at 2, and a puff reaches cell 10 eight steps later and is dropped on the
    // next.
    for (int i = 10; i >= 3; --i)
        smoke.smokeCell[i] = smoke.smokeCell[i - 1];
    smoke.smokeCell[2] = newCell;
    smoke.smokeCell[1] = ' ';

    Screen& screen = console.screen();
    screen.setTranscriptMuted(true);
    screen.color(0, 7);
    // Cell 1 is the lowest, at row 10, and cell 10 the highest, at row 1.
    for (int i = 1; i <= 10; ++i) {
        screen.locate(11 - i, smokeColumn);
        screen.put(smoke.smokeCell[i]);
    }
    screen.color(normalForeground, normalBackground);
    screen.setTranscriptMuted(false);
    ++smoke.puffCounter;
}

void mouthStep(Screen& screen, int& mouthCounter) {
    // One cycle takes 52 calls: counts 0 to 24 draw the marks, 25 leaves them as they are, 26 to
    // 50 blank them, and 51 just starts over. The two pairs at columns 39 and 44 lie on the «
    // marks in row 9 of the happy face.
    if (mouthCounter > 50) {
        mouthCounter = 0;
        return;
    }
    if (mouthCounter != 25) {
        const std::string pair = mouthCounter < 25 ? "\xAE\xAE" : "  ";
        screen.setTranscriptMuted(true);
        screen.color(normalForeground, normalBackground);
        screen.locate(9, 39);
        screen.print(pair);
        screen.locate(9, 44);
        screen.print(pair);
        screen.setTranscriptMuted(false);
    }
    ++mouthCounter;
}

}  // namespace smoketest
