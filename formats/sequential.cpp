/*
 * Builds the bytes of a sequential table file. writeItems takes the order of the items from
 * forEachItem and their texts from a callback, and adds only the commas, line ends and end-of-file
 * byte itself.
 */
#include "formats/sequential.h"

#include <cstdio>

#include "console/basic_number.h"

namespace formats {

namespace {

constexpr std::size_t longestTextItem = 255;

// As the programs read a number item: the decimal value made single.
bool readsBackAs(const std::string& text, float value) {
    const auto read = console::parseDecimal(text);
    return read && float(*read) == value;
}

}  // namespace

std::string itemNumberText(float value) {
    std::string text = console::numberText(value);
    if (readsBackAs(text, value)) return text;
    // Nine significant digits are enough to tell any two singles apart, so the search stops there.
    for (int precision = 8; precision <= 9; ++precision) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.*G", precision, double(value));
        text = buf;
        if (readsBackAs(text, value)) break;
    }
    return text;
}

std::string itemText(float value) {
    return itemNumberText(value);
}

std::string itemText(std::int16_t value) {
    return std::to_string(value);
}

std::string itemText(const std::string& text) {
    if (text.find_first_of(std::string("\"\r\n\x1a", 4)) != std::string::npos ||
        text.size() > longestTextItem) {
        throw std::invalid_argument("no text item can hold \"" + text + "\"");
    }
    return "\"" + text + "\"";
}

std::string writeItems(const SequentialTable& table,
                       const std::function<std::string(const ItemIndex&)>& itemTextAt) {
    const IndexRange& innermost = table.innermost();
    const auto innermostPosition = std::size_t(table.readOrder[std::size_t(table.rank - 1)]);
    const int perLine = table.itemsPerLine > 0 ? table.itemsPerLine : innermost.count();
    std::string out;
    forEachItem(table, [&](const ItemIndex& index) {
        // Counted from the start of the innermost loop, so each new run begins a new line. EDT's
        // 38 factors at 10 a line give lines of 10, 10, 10 and 8; the last is ended by the test
        // for the range's last index.
        const int inRun = index[innermostPosition] - innermost.first;
        if (inRun % perLine != 0) out += ',';
        out += itemTextAt(index);
        if ((inRun + 1) % perLine == 0 || index[innermostPosition] == innermost.last) out += "\r\n";
    });
    out += '\x1a';
    return out;
}

}  // namespace formats
