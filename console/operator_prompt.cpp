/*
 * Builds the handler that shows the operator a message for a failed device or disk operation and
 * waits for a key. A caller picks wordings by error number through suitePromptMessages and passes
 * them to operatorPromptHandler, which returns a closure that holds them. Returning from that
 * closure lets the failed operation be tried again.
 */
#include "console/operator_prompt.h"

namespace console {

namespace {

constexpr struct {
    int errorNumber;
    const char* text;
} suiteWording[] = {
    {error::deviceTimeout,
     "system error DEVICE TIMEOUT please make sure all equipment is on hit any key to continue"},
    {error::outOfPaper, "PRINTER NOT READY PLEASE CHECK PRINTER AND HIT ANY KEY TO CONTINUE"},
    {error::fileNotFound,
     "FILE NOT FOUND ON DISKETT PLEASE MAKE SURE PROPER DISKETTES ARE BEING USED THEN HIT ANY KEY "
     "TO CONTINUE"},
    {error::diskFull,
     "DISK IF FULL AND PROGRAM IS UNABLE TO CONTINUE CHECK DISKETTES AND HIT ANY KEY TO CONTINUE"},
    {error::writeProtected,
     "DISK IS WRITE PROTECTED REMOVE WRITE PROTECT TAB AND HIT ANY KEY TO CONTINUE"},
    {error::diskNotReady,
     "DISK DRIVE NOT READY PLEASE CHECK DISK DRIVE AND HIT ANY KEY TO CONTUNUE"},
};

}  // namespace

// An empty text stands for no wording, and suitePromptMessages relies on it to skip a number.
std::string suitePromptMessage(int errorNumber) {
    for (const auto& w : suiteWording) {
        if (w.errorNumber == errorNumber) return w.text;
    }
    return {};
}

std::vector<PromptMessage> suitePromptMessages(std::initializer_list<int> errorNumbers) {
    std::vector<PromptMessage> messages;
    for (int number : errorNumbers) {
        std::string text = suitePromptMessage(number);
        if (!text.empty()) messages.push_back({number, std::move(text)});
    }
    return messages;
}

ErrorHandler operatorPromptHandler(Console& console, std::vector<PromptMessage> messages) {
    // The console is captured by reference and must outlive the handler. The messages belong to
    // the closure, so the pointer found below stays valid through the wait.
    return [&console, messages = std::move(messages)](const BasicError& e, int attempt) {
        Screen& screen = console.screen();
        screen.clear();
        if (console.pollKey() == std::string(1, key::escape)) console.end(0);
        const PromptMessage* message = nullptr;
        // The first entry with the number wins; a later one for the same error is not reached.
        for (const auto& m : messages) {
            if (m.errorNumber == e.number()) {
                message = &m;
                break;
            }
        }
        if (!message) {
            console.pauseBeforeSilentRetry(e, attempt);
            return;
        }
        std::string what = e.what();
        if (!console.context().empty()) what += " (" + console.context() + ")";
        bool first = true;
        // The message is written again at the same place before every poll; only the first
        // writing goes to a transcript.
        console.waitKey("a key after " + what, [&] {
            screen.setTranscriptMuted(!first);
            screen.locate(1, 5);
            screen.printLine(message->text);
            // Lifted after each writing, so that what is printed after the wait still reaches the
            // transcript.
            screen.setTranscriptMuted(false);
            first = false;
        });
    };
}

}  // namespace console
