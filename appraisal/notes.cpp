/*
 * Turns a rejection or a table error into printer statements, handed one at a time to a callback,
 * and also into plain text. Both uses go through forEachStatement, so printed lines and kept words
 * come from the same statements. textOfNote lays each statement out on a fresh line, trims it and
 * joins what is left.
 */
#include "appraisal/notes.h"

#include <climits>

namespace appraisal {

using console::PrintLine;

void forEachStatement(const Rejection& r, const std::function<void(const Statement&)>& send) {
    if (r.kind == Rejection::Kind::ageLetter) {
        send([](PrintLine& l) { l.endLine(); });
        send([](PrintLine& l) { l.endLine(); });
        send([&](PrintLine& l) {
            l.tab(31)
                .fixedText("YOUR ACTUAL AGE WAS INDICATED AS")
                .number(r.value)
                .fixedText(".")
                .endLine();
        });
        send([](PrintLine& l) {
            l.tab(31).fixedText("THE COMPUTER HAS BEEN PROGRAMMED TO APPRAISE THE").endLine();
        });
        send([](PrintLine& l) {
            l.tab(31).fixedText("RISKS OF PEOPLE WITHIN THE AGES OF 10 THRU 75.").endLine();
        });
        send([](PrintLine& l) {
            l.tab(31)
                .fixedText("OUR BEST WISHES FOR MANY ADDITIONAL YEARS OF GOOD HEALTH.")
                .endLine();
        });
        return;
    }
    // Rejections of the other kinds get an empty line, then one line with the value and the
    // factor's name.
    send([](PrintLine& l) { l.endLine(); });
    send([&](PrintLine& l) {
        l.fixedText("*** THE VALUE OF ")
            .number(r.value)
            .fixedText("IS INVALID FOR ")
            .text(r.factorName)
            .endLine();
    });
}

void forEachStatement(const TableError& e, const std::function<void(const Statement&)>& send) {
    const char* wording = "";
    switch (e.kind) {
        case TableError::Kind::ageDependence:
            wording = ". AGE DEPEND. AND NOT 1,2 OR 3 FOR DISEASE ";
            break;
        case TableError::Kind::weight:
            wording = ". WEIGHT IS NOT A FACTOR OF DISEASE ";
            break;
        case TableError::Kind::smokingMan:
            wording = ". SMOKING IS NOT EFFECT DISEASE ";
            break;
        case TableError::Kind::smokingWoman:
            wording = ". SMOKING DOES NOT AFFECT DISEASE ";
            break;
    }
    // The age-dependence line has no blank after ROW; the others have one.
    const char* row = e.kind == TableError::Kind::ageDependence ? ". ROW" : ". ROW ";
    send([](PrintLine& l) { l.endLine(); });
    // This statement holds references to e and to the local wording and row, so send must run it
    // before returning and not keep it for later.
    send([&](PrintLine& l) {
        l.tab(10)
            .fixedText("*** ERROR; REC.NO.")
            .number(int(e.recordNo))
            .text(wording)
            .number(e.cause)
            .text(row)
            .number(e.row)
            .fixedText(" OF M1 TABLE.")
            .endLine();
    });
}

namespace {

// For an ageLetter rejection, the two empty statements add nothing and the other four become one
// text, joined by three single blanks.
template <class Note>
std::string textOfNote(const Note& note) {
    std::string text;
    forEachStatement(note, [&](const Statement& build) {
        PrintLine line(1, INT_MAX / 2);  // one unbroken line
        build(line);
        std::string bytes(line.bytes());
        while (!bytes.empty() &&
               (bytes.back() == '\n' || bytes.back() == '\r' || bytes.back() == ' '))
            bytes.pop_back();
        // Trailing blanks are already gone, so npos means that nothing was printed. The return
        // leaves only this callback; the statements after it still run.
        const std::size_t first = bytes.find_first_not_of(' ');
        if (first == std::string::npos) return;
        if (!text.empty()) text += ' ';
        text += bytes.substr(first);
    });
    return text;
}

}  // namespace

std::string noteText(const Rejection& rejection) {
    return textOfNote(rejection);
}

std::string noteText(const TableError& error) {
    return textOfNote(error);
}

}  // namespace appraisal
