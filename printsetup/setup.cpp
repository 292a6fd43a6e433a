/*
 * Runs a dialogue that collects three printer control codes and a copy count, saves them and
 * prints a sample line in the chosen style. One PrintStyle, owned by the main loop, links the
 * stages: the two asking stages fill it, the writing and sampling stages read it. Saving comes
 * before the sample, so a style the user then refuses is already on disk until the next pass
 * replaces it. The loop itself has no exit; the program is left from within it through console.end
 * or startProgram.
 */
#include "printsetup/setup.h"

#include <initializer_list>

#include "console/basic_number.h"
#include "console/files.h"
#include "console/line_input.h"
#include "console/operator_prompt.h"

namespace printsetup {

using console::Console;

namespace {

// Disk-drive-not-ready (71) has no message here: it is retried silently like unknown errors.
void activateErrorHandler(Console& console) {
    namespace e = console::error;
    console.setErrorHandler(console::operatorPromptHandler(
        console, console::suitePromptMessages({e::deviceTimeout, e::outOfPaper, e::fileNotFound,
                                               e::diskFull, e::writeProtected})));
}

// Empty strings are printed too; they make the blank rows in the texts.
void printLines(console::Screen& screen, std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines)
        screen.printLine(line);
}

}  // namespace

// Runs at the top of every pass, so the error handler and the hidden key line are set again after
// a refused sample or menu choice 2, and are in place before anything is written or printed.
void startDialogue(Console& console) {
    activateErrorHandler(console);
    console.screen().clear();
    console.screen().setKeyLineVisible(false);
}

void showIntroduction(Console& console) {
    auto& screen = console.screen();
    // The text has 20 lines, so at one row each it fills rows 4 to 23. Count the rows again before
    // adding a line.
    screen.locate(4, 10);
    printLines(screen, {
                           makerNotice,
                           "",
                           "",
                           "THIS PROGRAM ALLOWS YOU TO CHANGE THE PRINT STYLE OF THE ",
                           "VIVORA PROGRAM. CURRENTLY THE PRINTER IS ",
                           "SET TO THE DEFAULT FOR YOUR PRINTER",
                           "",
                           "",
                           "TO CHANGE THE PRINT STYLE THE MAIN PROGRAM HAS TO SEND A",
                           "CONTROL CODE TO THE PRINTER.  IT GETS THE CONTROL CODE",
                           "FROM A FILE YOU WILL CREATE ON THE DISK.  BEFORE STARTING",
                           "YOU WILL NEED TO KNOW THE DECIMAL CONTROL CODES FOR YOUR ",
                           "PRINTER. FOR EXAMPLE:",
                           "        IBM PRINTER NEEDS TO SEND A 15  FOR COMPRESSED PRINT",
                           "        IBM PRINTER NEEDS TO SEND A 27 AND 69 FOR EMPHASIZED PRINT",
                           "        OKIDATA PRINTER NEEDS TO SEND A 27 AND 84 FOR EMPHASIZED PRINT",
                           "",
                           "",
                           "AFTER YOU HAVE THE CONTROL CODES FOR YOUR PRINTER YOU CAN CONTINUE",
                           "ENTER Y=CONTINUE  N=ABORT PROGRAM AND GO BACK TO THE OPERATING SYSTEM",
                       });
}

bool waitYesNo(Console& console, std::string_view waitingFor) {
    for (;;) {
        // The key arrives as a string and is compared whole, so a key reported as several
        // characters matches neither answer.
        const std::string k = console.waitKey(waitingFor);
        if (k == "Y" || k == "y") return true;
        if (k == "N" || k == "n") return false;
    }
}

void askControlCodes(Console& console, PrintStyle& style) {
    auto& screen = console.screen();
    screen.clear();
    screen.locate(5, 1);
    printLines(screen, {
                           "YOU NEED TO ENTER THE CONTROL CODE(S) SEPARATED BY CAMMAS",
                           "IF YOU DO NOT NEED TO USE ALL THREE CONTROL CODES FILL THEM",
                           "IN WITH 0'S",
                           "        FOR EXAMPLE 15,0,0 WOULD BE THE CONTROL CODES FOR THE",
                           "            THE IBM PRINTER TO PRINT COMPRESSED PRINT",
                           "",
                           "        FOR EXAMPLE 27,84,0 WOULD BE THE CONTROL CODES FOR THE ",
                           "            OKIDATA PRINTER TO PRINT EMPHASIZED PRINT",
                           "",
                           "",
                       });
    const auto codes =
        console::inputNumbers(console, "PLEASE ENTER THE PRINTER CONTROL CODES 0,0,0 ", 3);
    // Three numbers were asked for, so indexes 0 to 2 are filled. The answer 27,69,0 gives 27, 69
    // and 0 in this order; the 0 stands for an unused code, as the screen text tells the user.
    style.controlCode1 = codes[0];
    style.controlCode2 = codes[1];
    style.controlCode3 = codes[2];
    screen.printLine(
        console::zonedNumbers({style.controlCode1, style.controlCode2, style.controlCode3}));
    // askCopies only moves the cursor and does not clear the screen, so it depends on this to
    // start on an empty one.
    screen.clear();
}

void askCopies(Console& console, PrintStyle& style) {
    auto& screen = console.screen();
    screen.locate(5, 1);
    // inputNumbers gives a list even for a single number, hence the [0].
    style.copiesPerAppraisal = console::inputNumbers(
        console, "PLEASE ENTER THE NUMBER OF COPIES YOU WANT FOR EACH APPRAISAL ", 1)[0];
    screen.printLine(console::freeForm(style.copiesPerAppraisal));
    // Comes after the echo: a typed 0 is shown as 0 but stored and written as 1. Zero is the only
    // value changed here.
    if (style.copiesPerAppraisal == 0) style.copiesPerAppraisal = 1;
}

// There is no key wait after this notice. It stays up while the file is written and the sample
// printed, and confirmStyle prints its question without clearing it.
void showFileNotice(Console& console) {
    auto& screen = console.screen();
    screen.clear();
    printLines(screen, {
                           "",
                           "",
                           "THE FILE PRINTSTY WILL BE WRITTEN TO THE DEFAULT DRIVE",
                           " THIS PROGRAM MUST THEREFORE BE RUN ON EACH DRIVE OR A COPY OF ",
                           "\" PRINTSTY \"COPIED TO EACH FLOPPY CONTAINING THE DATA TABLES",
                       });
}

void writePrintStyle(Console& console, const PrintStyle& style) {
    // Built once, outside the retry, so each attempt writes the same bytes.
    const std::string record = formats::printStyleRecord(style);
    // The new record goes beside the old file and is renamed over it, so a full disk or a
    // crash never leaves a PRINTSTY that VITA1 cannot read.
    console.retry(
        [&] { console::writeFileAtomically(std::string(formats::printStyleFileName), record); });
}

// The control codes have to go out before the text, or the sample would not show the style being
// judged. The sample line is 57 characters long and so fits the 80 columns set first.
void printSample(Console& console, const PrintStyle& style) {
    console.printer().setWidth(sampleWidthColumns);
    formats::printControlCodes(console, style);
    console.lprint([](console::PrintLine& line) {
        line.text("IS THIS THE STYLE OF PRINT YOU WANT YOUR VIVORA TO BE IN?").endLine();
    });
    // The screen says next that the sample has been printed.
    console.endPrinterJob();
}

bool confirmStyle(Console& console) {
    printLines(console.screen(), {
                                     "A SAMPLE OF THE PRINT STYLE HAS BEEN PRINTED ON YOUR PRINTER",
                                     "IS THIS IS THE CORRECT PRINT STYLE? ENTER Y=YES OR N=NO",
                                 });
    // "N" makes runPrsetup start again from the introduction, not just from the codes.
    return waitYesNo(console, "Y or N: is the sample in the right print style");
}

void showMenu(Console& console) {
    auto& screen = console.screen();
    screen.clear();
    printLines(screen, {
                           "YOU ARE NOW READY TO START USING THE VIVORA PROGRAM ",
                           "ENTER THE NUMBER OF YOUR SELECTION",
                           "",
                           "",
                           "       1= EXIT TO SYSTEM ",
                           "       2= REDO THIS PROGRAM TO SET UP THE PRINTER",
                           "       3= START SINGLE DRIVE VIVORA (the program   ",
                           "                  must be in the active (default) drive",
                           "       4= START INTERACTIVE DATA ENTRY PROGRAM (the program ",
                           "                  must be in the active (default) drive",
                       });
}

// Keys other than 1 to 4 are ignored and the menu is not redrawn. Choice 2 is the one that returns
// to the caller, which takes the return itself as the wish to start over.
void takeMenuChoice(Console& console) {
    for (;;) {
        const std::string k = console.waitKey("a menu choice 1 to 4");
        if (k == "1") console.end(0);  // the menu stays on the screen
        if (k == "2") return;
        if (k == "3" || k == "4") {
            // A named string outside the lambda, because the lambda captures it by reference and
            // it has to outlive every attempt. Should retry come back without another program
            // having taken over, the loop waits for the next key.
            const std::string program(k == "3" ? appraisalProgram : dataEntryProgram);
            console.retry([&] { console.startProgram(program); });
        }
    }
}

void runPrsetup(Console& console) {
    // Lives across the passes, but askControlCodes and askCopies set the codes and the copy count
    // anew before each write.
    PrintStyle style;
    for (;;) {
        startDialogue(console);
        showIntroduction(console);
        if (!waitYesNo(console, "Y or N at the introduction")) {
            // Leaving here clears the introduction first, unlike menu choice 1, which leaves its
            // screen standing.
            console.screen().clear();
            console.end(0);
        }
        askControlCodes(console, style);
        askCopies(console, style);
        showFileNotice(console);
        writePrintStyle(console, style);
        printSample(console, style);
        if (!confirmStyle(console)) continue;
        showMenu(console);
        // A return means choice 2, so falling off the end of the loop body begins the next pass.
        takeMenuChoice(console);
    }
}

}  // namespace printsetup
