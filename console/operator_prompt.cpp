#include "console/operator_prompt.h"

namespace console {

ErrorHandler operatorPromptHandler(Console& console, std::vector<PromptMessage> messages) {
    return [&console, messages = std::move(messages)](const BasicError& e, int attempt) {
        Screen& screen = console.screen();
        screen.clear();
        if (console.pollKey() == std::string(1, key::escape)) console.end(0);
        const PromptMessage* message = nullptr;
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
        for (bool first = true;; first = false) {
            // The message is written again at the same place on every poll; only the first
            // writing goes to a transcript.
            screen.setTranscriptMuted(!first);
            screen.locate(1, 5);
            screen.printLine(message->text);
            screen.setTranscriptMuted(false);
            if (!console.pollKey().empty()) return;
            if (!console.keysCanArrive()) {
                std::string what = e.what();
                if (!console.context().empty()) what += " (" + console.context() + ")";
                console.fail("waiting for a key after " + what +
                             ", but no key can come: the input is closed");
            }
            console.tick();
        }
    };
}

}  // namespace console
