#pragma once
// Small drawing helpers of the data-entry screens.
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace dataentry {

inline constexpr int normalForeground = 7, normalBackground = 0;

// Writes a text at a row and column in the given colours, cut at the right edge of the row.
void putAt(console::Screen& screen, int row, int column, std::string_view text, int foreground,
           int background);
// Fills a whole row with blanks in the given colours.
void fillRow(console::Screen& screen, int row, int foreground, int background);
// Breaks a text into lines of at most `width` characters at blanks; at most `maxLines` lines.
std::vector<std::string> wrapText(std::string_view text, int width, int maxLines);
// The same for a text of items separated by three blanks ("1 = yes   2 = no"): a line breaks
// only between items, and an item too long for a line of its own breaks at blanks.
std::vector<std::string> wrapItems(std::string_view text, int width, int maxLines);

}  // namespace dataentry
