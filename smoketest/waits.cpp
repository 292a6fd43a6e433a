/*
 * Waits for keys, with an optional step before each poll, and handles device errors through the
 * same wait. The public waits differ in whether the smoke moves and whether ESC ends the program;
 * they share one helper that stores the key in lastKey, where the ESC test then reads it. The
 * error handler uses that helper too, so a key pressed at an error message replaces the one
 * lastKey held.
 */
#include "smoketest/waits.h"

#include <cctype>
#include <string>

#include "smoketest/pictures.h"

namespace smoketest {

using console::Console;

namespace {

const std::string escapeKey(1, console::key::escape);

// The key wait of the console, with the key kept in lastKey.
void awaitKey(WhySmoke& program, std::string_view waitingFor,
              const std::function<void()>& beforePoll) {
    program.lastKey.clear();
    program.lastKey = program.console.waitKey("a key at " + std::string(waitingFor), beforePoll);
}

void endOnEscape(WhySmoke& program) {
    if (program.lastKey == escapeKey) {
        program.console.screen().clear();
        program.console.end(0);
    }
}

struct ErrorMessage {
    int errorNumber;
    std::string_view text;
};

// A text may have at most 79 characters, because the handler blanks the row with 79 spaces; the
// longest here has 76.
constexpr ErrorMessage errorMessages[] = {
    {console::error::deviceTimeout,
     "system error DEVICE TIMEOUT please check equipment   HIT ANY KEY TO CONTINUE"},
    {console::error::outOfPaper,
     "PRINTER NOT READY PLEASE CHECK PRINTER AND HIT ANDY KEY TO CONTINUE"},
    {console::error::diskNotReady,
     "DISK DRIVE NOT READY PLEASE CHECK DISK DRIVE   HIT ANY KEY TO CONTINUE"},
};

}  // namespace

void plainWait(WhySmoke& program, std::string_view waitingFor) {
    awaitKey(program, waitingFor,
             [&] { smokeStep(program.console, program.smoke, program.random); });
}

void escapableWait(WhySmoke& program, std::string_view waitingFor) {
    plainWait(program, waitingFor);
    endOnEscape(program);
}

void stillWait(WhySmoke& program, std::string_view waitingFor,
               const std::function<void()>& beforePoll) {
    awaitKey(program, waitingFor, beforePoll);
    endOnEscape(program);
}

// Each round takes two keys but tests only the second poll: with three keys waiting, round one
// takes two, round two takes the third, finds nothing more and returns. lastKey is not touched.
void keyboardFlush(WhySmoke& program) {
    for (;;) {
        program.console.pollKey();
        if (program.console.pollKey().empty()) return;
    }
}

// The letter must be passed in upper case. The cast is needed because toupper is undefined for
// negative char values.
bool isKey(const std::string& key, char upperCaseLetter) {
    return key.size() == 1 && std::toupper(static_cast<unsigned char>(key[0])) == upperCaseLetter;
}

void activateErrorHandler(WhySmoke& program) {
    program.console.setErrorHandler([&program](const console::BasicError& e, int) {
        Console& console = program.console;
        console::Screen& screen = console.screen();
        const ErrorMessage* message = nullptr;
        for (const auto& m : errorMessages) {
            if (m.errorNumber == e.number()) message = &m;
        }
        // An unlisted error number leaves message null, and it is dereferenced below, so this
        // branch relies on fail not returning.
        if (!message) {
            screen.clear();
            console.fail(std::string(e.what()) + "; the program cannot go on", 1);
        }
        screen.locate(25, 1);
        screen.print(message->text);
        screen.flushTranscript();
        awaitKey(program, "an error message (" + std::string(e.what()) + ")", {});
        endOnEscape(program);  // the way out when the fault cannot be cleared
        screen.setTranscriptMuted(true);
        screen.locate(25, 1);
        screen.print(std::string(79, ' '));
        screen.setTranscriptMuted(false);
    });
}

}  // namespace smoketest
