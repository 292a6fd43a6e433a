#include "dataentry/disk_prompt.h"

#include <string_view>

#include "console/operator_prompt.h"
#include "dataentry/screen_text.h"

namespace dataentry {

namespace {

constexpr int promptFirstRow = 22;
constexpr int promptForeground = 15, promptBackground = 4;

std::string messageFor(const console::BasicError& e) {
    // The suite's wording of the disk and file conditions the data-entry program can meet.
    switch (e.number()) {
        case console::error::fileNotFound:
        case console::error::diskFull:
        case console::error::writeProtected:
        case console::error::diskNotReady:
            return console::suitePromptMessage(e.number());
        default:
            break;
    }
    // Conditions without a message of the suite are shown too: an operator who is told
    // nothing cannot fix anything.
    return std::string(e.what()) + ": hit any key to try again";
}

}  // namespace

console::ErrorHandler diskPromptHandler(console::Console& console) {
    return [&console](const console::BasicError& e, int) {
        console::Screen& screen = console.screen();
        for (int row = promptFirstRow; row <= console::Screen::rows; ++row)
            fillRow(screen, row, promptForeground, promptBackground);
        int row = promptFirstRow;
        for (const auto& line : wrapText(messageFor(e), console::Screen::columns, 3))
            putAt(screen, row++, 1, line, promptForeground, promptBackground);
        putAt(screen, console::Screen::rows, 1,
              "Any key: try again      ESC: stop trying (the answers stay on the screen)",
              promptForeground, promptBackground);
        screen.locate(console::Screen::rows, 1);
        const std::string key = console.waitKey("a key after " + std::string(e.what()));
        if (key == std::string(1, console::key::escape)) throw OperationAbandoned{};
    };
}

}  // namespace dataentry
