#include "dataentry/disk_prompt.h"

#include <string_view>

#include "dataentry/screen_text.h"

namespace dataentry {

namespace {

struct PromptMessage {
    int errorNumber;
    std::string_view text;
};

// The suite's wording of the disk and file conditions the data-entry program can meet.
constexpr PromptMessage promptMessages[] = {
    {console::error::fileNotFound,
     "FILE NOT FOUND ON DISKETT PLEASE MAKE SURE PROPER DISKETTES ARE BEING USED THEN HIT ANY KEY "
     "TO CONTINUE"},
    {console::error::diskFull,
     "DISK IF FULL AND PROGRAM IS UNABLE TO CONTINUE CHECK DISKETTES AND HIT ANY KEY TO CONTINUE"},
    {console::error::writeProtected,
     "DISK IS WRITE PROTECTED REMOVE WRITE PROTECT TAB AND HIT ANY KEY TO CONTINUE"},
    {console::error::diskNotReady,
     "DISK DRIVE NOT READY PLEASE CHECK DISK DRIVE AND HIT ANY KEY TO CONTUNUE"},
};

constexpr int promptFirstRow = 22;
constexpr int promptForeground = 15, promptBackground = 4;

std::string messageFor(const console::BasicError& e) {
    for (const auto& m : promptMessages) {
        if (m.errorNumber == e.number()) return std::string(m.text);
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
