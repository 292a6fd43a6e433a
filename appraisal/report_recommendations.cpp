// The recommendations section: the COMPLIANCE banner, one line per change of condition or
// lifestyle that the achievable figures assume, the closing rule and the homicide and suicide
// notes. It opens the report's three text files for the rest of the copy.
#include <algorithm>
#include <cmath>
#include <string>

#include "appraisal/report.h"
#include "appraisal/tables.h"
#include "appraisal/wording.h"
#include "console/basic_number.h"

namespace appraisal {

using console::Console;
using console::PrintLine;
using console::UsingValue;

namespace {

// Prints the changes behind the achievable figures, or a notice that there are none, between the
// banner and the closing rule. printRecommendations opens the report files and leaves them open in
// `files`, since the detail page reads the same ones and the closing notes close them. For each
// recommended factor, printRecommendationLine fetches the wording through a callback into those
// files, stores it in files.words when that is set, and fills the template that fits the kind of
// factor.
constexpr std::string_view complianceBanner =
    "*******************************************************  COMPLIANCE  "
    "*******************************************************";
constexpr std::string_view closingRule =
    "******************************====***====******************************";
constexpr std::string_view smokingLineTemplate =
    "                                   SMOKING      FROM: \\                    \\    TO: "
    "\\                    \\";
constexpr std::string_view pressureLineTemplate =
    "                                  \\        \\    FROM:               ### MM.     TO:     "
    "         ### MM.";
constexpr std::string_view weightLineTemplate =
    "                                  \\        \\    FROM:              ### LBS.     TO:     "
    "        ### LBS.";
constexpr std::string_view textLineTemplate =
    "                                  \\        \\    FROM: \\                    \\    TO: "
    "\\                    \\";
static_assert(complianceBanner.size() == 124 && closingRule.size() == 71);
// Lines with two wordings are 106 characters wide and lines with two numbers 104, so an edit that
// lengthens or shortens one of these templates stops the build.
static_assert(smokingLineTemplate.size() == 106 && textLineTemplate.size() == 106);
static_assert(pressureLineTemplate.size() == 104 && weightLineTemplate.size() == 104);

// The line templates parsed once.
struct RecommendationTemplates {
    console::UsingTemplate smoking = console::parseUsing(smokingLineTemplate);
    console::UsingTemplate pressure = console::parseUsing(pressureLineTemplate);
    console::UsingTemplate weight = console::parseUsing(weightLineTemplate);
    console::UsingTemplate levelTexts = console::parseUsing(textLineTemplate);
};
const RecommendationTemplates& recommendationTemplates() {
    // Parsed when the first recommendation line is printed and kept until the program ends; a
    // report without recommendations does not need them.
    static const RecommendationTemplates templates;
    return templates;
}

// The factor number k arrives as a float and decides two things: the words, through
// recommendationWords, and the template, through recommendationLineFor.
void printRecommendationLine(Console& console, const Storage& s, ReportFiles& files, float k) {
    std::string text;  // a text cut short, viewed by the words until the next read
    // The callback picks the open file by table, and a table that is neither rrskfct nor rprthed
    // is read from rsmohed. The pointers are dereferenced without a test, so all three files must
    // be open before this call.
    RecommendationWords words = recommendationWords(
        s, k, [&](const formats::RandomTable& table, long recordNo) -> std::string_view {
            // The tables are told apart by the object, never by the address of a name.
            console::RandomFile& file = &table == &formats::rrskfct   ? *files.rrskfct
                                        : &table == &formats::rprthed ? *files.rprthed
                                                                      : *files.rsmohed;
            return reportTextInto(text, console, file, table, recordNo);
        });
    // The words are kept for the run record before the line is printed.
    const RecommendationWords& w = files.words ? files.words->emplace_back(words) : words;
    const RecommendationTemplates& t = recommendationTemplates();
    switch (rules::recommendationLineFor(k)) {
        case rules::RecommendationLine::smoking:
            console.lprint([&](PrintLine& l) {
                // The texts are passed as views into w, which is either the copy just stored or
                // the local words; both last until the line is printed. SMOKING is part of the
                // template, so the name is not passed.
                l.formatted(t.smoking, {UsingValue::view(w.fromText), UsingValue::view(w.toText)})
                    .endLine();
            });
            break;
        case rules::RecommendationLine::pressure:
            console.lprint([&](PrintLine& l) {
                // The two pressures are passed as numbers and only the name as text: a change from
                // 160 to 140 prints as 160 MM. and 140 MM.
                l.formatted(t.pressure, {UsingValue::view(w.name), w.from, w.to}).endLine();
            });
            break;
        case rules::RecommendationLine::weight:
            console.lprint([&](PrintLine& l) {
                l.formatted(t.weight, {UsingValue::view(w.name), w.from, w.to}).endLine();
            });
            break;
        case rules::RecommendationLine::levelTexts:
            console.lprint([&](PrintLine& l) {
                l.formatted(t.levelTexts, {UsingValue::view(w.name), UsingValue::view(w.fromText),
                                           UsingValue::view(w.toText)})
                    .endLine();
            });
            break;
    }
}

}  // namespace

void printRecommendations(Console& console, const Storage& s, ReportFiles& files) {
    const Appraisal& a = s.appraisal;
    printEmptyLine(console);
    console.lprint([](PrintLine& l) { l.fixedText(complianceBanner).endLine(); });
    // Opening goes through the error handler, so the order of these steps decides what has been
    // printed if an open fails: the banner comes before the first two files and an empty line
    // before the third.
    files.open(console, formats::rrskfct);
    files.open(console, formats::rprthed);
    printEmptyLine(console);
    files.open(console, formats::rsmohed);

    // The files have been opened even when there is nothing to recommend, because the detail page
    // that follows still looks up its texts in them.
    if (a.recommendationCount == 0) {
        console.lprint([](PrintLine& l) {
            l.fixedText(
                "                  ALL LIFESTYLE FACTORS ANALYZED BY THE COMPUTER PROGRAM ARE "
                "WITHIN ACCEPTED LIMITS,");
            l.endLine();
        });
        printEmptyLine(console);
        console.lprint([](PrintLine& l) {
            l.tab(45).fixedText("AND THEREFORE NO CHANGES HAVE BEEN RECOMMENDED.").endLine();
        });
        printEmptyLine(console);
    } else {
        printEmptyLine(console);
        console.lprint([](PrintLine& l) {
            l.tab(2).fixedText(
                "* AVERAGE CHANCES OF DYING ARE BASED ON 1975-1977 U. S. MORTALITY "
                "DATA.  (MORVAN VERSION 1.1)");
            l.endLine();
        });
        console.lprint([](PrintLine& l) {
            l.tab(2).fixedText(
                "* APPRAISED AGE ( OR 'HEALTH AGE' ) IS AN ESTIMATE OF HOW HEALTHY YOU "
                "ARE COMPARED TO OTHERS OF YOUR RACE AND SEX.");
            l.endLine();
        });
        console.lprint([](PrintLine& l) {
            l.tab(2).fixedText(
                "* ACHIEVABLE AGE IS AN ESTIMATE OF HOW HEALTHY YOU COULD BE BY MAKING "
                "THE FOLLOWING CHANGES IN YOUR CONDITION/LIFESTYLE:");
            l.endLine();
        });
        // The change rules can fire at most 13 times; the list has 15 places.
        const int count = std::min<int>(a.recommendationCount, 15);
        // The list is read from entry 1, so a count of 3 prints entries 1, 2 and 3 in list order,
        // and a count above 15 stops at entry 15.
        for (int i = 1; i <= count; ++i)
            printRecommendationLine(console, s, files, a.recommendedFactor[i]);
    }

    // Printed whether or not there were changes. It starts at column 34 and is 71 characters long,
    // so it ends at column 104.
    console.lprint([](PrintLine& l) { l.tab(34).fixedText(closingRule).endLine(); });
    // Each note depends on its own flag being exactly 1, not on the other flag or on whether
    // changes were recommended.
    if (s.passResult.homicideFlag == 1) {
        console.lprint([](PrintLine& l) {
            l.fixedText(
                "* NOTE -- HOMICIDE RISK IS PARTLY BASED ON HIGH-RISK ACTIVITIES INCLUDING USE "
                "OF WEAPONS, ENCOUNTERS WITH STRANGERS");
            l.endLine();
        });
        console.lprint([](PrintLine& l) {
            l.tab(12).fixedText("AND THE AMOUNT OF CONTACT WITH HIGH-CRIME AREAS.").endLine();
        });
    }
    if (s.passResult.suicideFlag == 1) {
        console.lprint([](PrintLine& l) {
            l.fixedText(
                "* NOTE -- SUICIDE RISK IS PARTLY BASED ON ANSWERS TO QUESTIONS ABOUT PHYSICAL "
                "HEALTH, LIFE SATISFACTION, SOCIAL TIES, HOURS");
            l.endLine();
        });
        console.lprint([](PrintLine& l) {
            l.tab(12)
                .fixedText("OF SLEEP, RECENT LOSS OR MISFORTUNE AND MARITAL STATUS.")
                .endLine();
        });
    }
}

}  // namespace appraisal
