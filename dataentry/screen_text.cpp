/*
 * Writes clipped, coloured text to the screen and breaks long text into lines that fit. putAt,
 * which fillRow also uses, sets the normal colours again after printing, so its colours do not
 * carry over into later output. wrapText breaks at blanks; wrapItems packs whole items onto lines
 * and turns to wrapText for an item too wide for one.
 */
#include "dataentry/screen_text.h"

namespace dataentry {

using console::Screen;

void putAt(Screen& screen, int row, int column, std::string_view text, int foreground,
           int background) {
    if (column < 1 || column > Screen::columns || text.empty()) return;
    screen.locate(row, column);
    screen.color(foreground, background);
    // Keeps the text inside the row: with 80 columns, text at column 71 is cut to 10 characters.
    screen.print(text.substr(0, std::size_t(Screen::columns - column + 1)));
    screen.color(normalForeground, normalBackground);
}

void fillRow(Screen& screen, int row, int foreground, int background) {
    putAt(screen, row, 1, std::string(Screen::columns, ' '), foreground, background);
}

std::vector<std::string> wrapText(std::string_view text, int width, int maxLines) {
    std::vector<std::string> lines;
    while (!text.empty() && int(lines.size()) < maxLines) {
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        if (text.empty()) break;
        std::size_t cut = text.size();
        if (int(text.size()) > width) {
            // The search starts at index width, so a word that exactly fills the line stays whole:
            // width 5 cuts "hello world" at 5. Without a blank the word itself is split.
            cut = text.rfind(' ', std::size_t(width));
            if (cut == std::string_view::npos || cut == 0) cut = std::size_t(width);
        }
        std::string line(text.substr(0, cut));
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        lines.push_back(std::move(line));
        text.remove_prefix(cut);
    }
    return lines;
}

std::vector<std::string> wrapItems(std::string_view text, int width, int maxLines) {
    constexpr std::string_view separator = "   ";
    std::vector<std::string> lines;
    std::string line;
    auto flush = [&] {
        if (!line.empty()) lines.push_back(line);
        line.clear();
    };
    while (!text.empty()) {
        const auto end = text.find(separator);
        std::string_view item = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 3);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        if (item.empty()) continue;
        if (!line.empty() && int(line.size() + separator.size() + item.size()) <= width) {
            line += std::string(separator) + std::string(item);
        } else if (int(item.size()) <= width) {
            flush();
            line = std::string(item);
        } else {
            flush();
            for (auto& piece : wrapText(item, width, maxLines))
                lines.push_back(std::move(piece));
        }
    }
    flush();
    // A split item can bring up to maxLines lines of its own on top of earlier ones, so the total
    // is cut here.
    if (int(lines.size()) > maxLines) lines.resize(std::size_t(maxLines));
    return lines;
}

}  // namespace dataentry
