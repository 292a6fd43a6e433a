#pragma once
// The number input of the BASIC the programs were written in: a prompt, one line typed and
// edited at the cursor, and the numbers it holds, asked again until the line holds them all.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace console {

// A typed line is at most this long (the interpreter's line buffer), and never longer than
// fits from its start to the end of the screen.
inline constexpr std::size_t maxInputLineLength = 255;

// What one typed line holds when it must give `count` numbers.
struct NumberLine {
    bool wellFormed = false;    // exactly `count` fields, each a number that fits a single
    bool overflow = false;      // a number was too large: "Overflow" is shown before the redo
    std::vector<float> values;  // the numbers when well formed
};

// Reads the numbers of a line: fields separated by commas, blanks ignored anywhere (also
// between digits), an empty field 0; decimal numbers with an optional exponent (E or D),
// "&H" hexadecimal and "&O" or "&" octal numbers of 16 bits (&HFFFF is -1).
NumberLine parseNumberLine(std::string_view line, std::size_t count);

// Lets the operator type one line at the cursor and returns it (code-page-437 bytes) when
// ENTER is pressed; the cursor is then at column 1 of the row after the line. Typed
// characters are inserted at the cursor; backspace, DEL, the left and right arrows, HOME and
// END edit; ESC empties the line. `waitingFor` names the answer in the message given when no
// key can ever come.
std::string inputLine(Console& console, std::string_view waitingFor);

// Prints the prompt (no question mark is added) and reads `count` numbers from one line. A
// line that does not hold them prints "?Redo from start" and the prompt again on the next row;
// a number too large for a single prints "Overflow" before that.
std::vector<float> inputNumbers(Console& console, std::string_view prompt, std::size_t count);

}  // namespace console
