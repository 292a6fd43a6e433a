// The detail page: for each of the twelve leading causes, every factor that entered its total
// risk, as appraised and as achievable, in one of sixteen line layouts chosen by the line's
// place in the cause's block and by the kind of factor.
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "appraisal/report.h"
#include "appraisal/tables.h"

namespace appraisal {

using console::Console;
using console::PrintLine;
using console::UsingValue;

namespace {

// Turns the accumulated factors of each ranked cause into a block of fixed-width lines.
// printDetailPage walks the ranks, printCauseBlock finds the cause behind a rank and gives each of
// its factors a place, and printFactorLine joins the values from factorLineValues with the layout
// for the same place and kind. Those two must agree, because values are matched to fields purely
// by order. The texts come from the report files, whose pointers are used without a test, so
// printRecommendations must have opened them and printClosingNotes must not yet have closed them.
constexpr console::FixedText headLines[] = {
    " ------------------------------------------------------------------------------------------"
    "-------------------------------- ",
    "|                                            |               APPRAISAL              |       "
    "       ACHIEVABLE              |",
    "|                                            |--------------------------------------------"
    "---------------------------------|",
    "|          CAUSE OF DEATH                    |                   AS  PARTIAL TOTAL  |       "
    "                PARTIAL  TOTAL |",
    "|                                  CONDITION |            APPRAISED    RISK   RISK  |       "
    "      ACHIEVED    RISK    RISK |",
};
constexpr std::string_view ruleLine =
    "|-----------------------------------------------------------------------------------------"
    "---------------------------------|";

// Evaluated at compile time by the static_assert below, so an edit that changes the length of a
// head line or of the rule stops the build.
constexpr bool headLengthsHold() {
    for (console::FixedText line : headLines)
        if (line.text().size() != 124) return false;
    return ruleLine.size() == 124;
}
static_assert(headLengthsHold(), "the head lines are 124 characters");

// The numeric values of both enums index lineLayouts and its parsed form, so reordering them needs
// the same reordering of the rows there. A first line carries the cause title, a last line the
// total risks, a single line both and a middle line neither.
enum class Place { first, middle, last, single };
enum class Kind { text, pressure, smoking, number };

// A line of one template, or of two printed one after the other (then `second` is not empty).
struct LineLayout {
    std::string_view first;
    std::string_view second;
};

// [place][kind], kinds in the order text, pressure, smoking, number.
constexpr LineLayout lineLayouts[4][4] = {
    {
        {"| \\                              \\  \\      \\ | \\                  \\    ###.#       "
         " "
         "| \\                  \\    ###.#        |",
         ""},
        {"| \\                              \\  BL.PRESS |              ###/###  #.#/#.#        |",
         "              ###/###  #.#/#.#        |"},
        {"| \\                              \\  \\      \\ | \\                  \\   ####.#       "
         " "
         "| \\                  \\   ####.#        |",
         ""},
        {"| \\                              \\  \\      \\ |                 ####   ####.#        "
         "|",
         "                 ####   ####.#        |"},
    },
    {
        {"|                                   \\      \\ | \\                  \\    ###.#        "
         "| \\                  \\    ###.#        |",
         ""},
        {"|                                   BL.PRESS |              ###/###  #.#/#.#        |",
         "              ###/###  #.#/#.#        |"},
        {"|                                   \\      \\ | \\                  \\   ####.#        "
         "| \\                  \\   ####.#        |",
         ""},
        {"|                                   \\      \\ |                #####   ####.#        |",
         "                #####   ####.#        |"},
    },
    {
        {"|                                   \\      \\ | \\                  \\   ####.#   #.## "
         "| \\                  \\   ####.#   #.## |",
         ""},
        {"|                                   BL.PRESS |             ###/###   #.#/#.#  ##.## |",
         "             ###/###   #.#/#.#  ##.## |"},
        {"|                                   \\      \\ | \\                  \\    ###.#  ##.## "
         "| \\                  \\    ###.#  ##.## |",
         ""},
        {"|                                   \\      \\ |                  ###    ###.#  ##.## |",
         "                  ###    ###.#  ##.## |"},
    },
    {
        {"| \\                              \\  \\      \\ | \\                  \\    ###.#  "
         "##.## |",
         " \\                  \\    ###.#  ##.## |"},
        {"| \\                              \\  BL.PRESS |             ###/###   #.#/#.#  ##.## |",
         "             ###/###   #.#/#.#  ##.## |"},
        {"| \\                              \\  \\      \\ | \\                  \\    ###.#  "
         "##.## "
         "| \\                  \\    ###.#  ##.## |",
         ""},
        {"| \\                              \\  \\      \\ |                  ###    ###.#  ##.## "
         "|",
         "                  ###    ###.#  ##.## |"},
    },
};

// A line in two parts is cut just after the bar between the halves: 85 characters up to that bar
// and 39 after it make the same 124 as a single template.
constexpr bool layoutLengthsHold() {
    for (const auto& place : lineLayouts) {
        for (const LineLayout& layout : place) {
            const bool ok = layout.second.empty()
                                ? layout.first.size() == 124
                                : layout.first.size() == 85 && layout.second.size() == 39;
            if (!ok) return false;
        }
    }
    return true;
}
static_assert(layoutLengthsHold(), "every detail line is 124 characters");

// The layouts parsed once: a report prints a hundred factor lines. `both` is the two templates
// of a line as one: a line that fills every field of the first prints the same characters
// through it, in one fill instead of two.
struct ParsedLayout {
    console::UsingTemplate first;
    console::UsingTemplate second;
    console::UsingTemplate both;
};
// The table is built on the first call and kept until the program ends, so the returned reference
// stays valid. The language runs this initialisation once even when several threads call at the
// same time.
const ParsedLayout& parsedLayout(Place place, Kind kind) {
    static const auto parsed = [] {
        std::array<std::array<ParsedLayout, 4>, 4> layouts;
        for (std::size_t p = 0; p < 4; ++p) {
            for (std::size_t k = 0; k < 4; ++k) {
                const LineLayout& layout = lineLayouts[p][k];
                layouts[p][k] = {
                    console::parseUsing(layout.first), console::parseUsing(layout.second),
                    console::parseUsing(std::string(layout.first) + std::string(layout.second))};
            }
        }
        return layouts;
    }();
    return parsed[std::size_t(place)][std::size_t(kind)];
}

// Each factor is shown as its method evaluated it: by its wordings where it was looked up by
// category, by its values where it was measured.
Kind kindOf(int factorNo) {
    // There is no default label, so a compiler that checks enum switches can report a method added
    // later. A value outside the enumerators reaches the return after the switch and is laid out
    // as text.
    switch (rules::methodFor(factorNo)) {
        case rules::Method::bloodPressure:
            return Kind::pressure;
        case rules::Method::smoking:
            return Kind::smoking;
        case rules::Method::miles:
        case rules::Method::weight:
            return Kind::number;
        case rules::Method::categoryLookup:
            return Kind::text;
    }
    return Kind::text;
}

template <std::size_t... I>
std::array<UsingValue, sizeof...(I)> zeros(std::index_sequence<I...>) {
    return {(void(I), UsingValue(0.0f))...};
}

// The values of one factor line in field order: the appraised half, then from `split` on the
// achievable half. At most a title, four values and a total on each half.
struct LineValues {
    // The longest case is blood pressure as the only factor of a cause: title, two pressures, two
    // partial risks and a total make 6 values, and the achievable half adds 5 more without a
    // title, 11 in all. A layout with more fields needs a larger capacity.
    static constexpr std::size_t capacity = 11;
    std::array<UsingValue, capacity> values = zeros(std::make_index_sequence<capacity>());
    std::size_t count = 0;
    // Number of values up to the end of the appraised half, its total included; 6 in the blood
    // pressure case above.
    std::size_t split = 0;
    // Each text of a line has its own buffer (name, appraised wording, achievable wording),
    // because all the views are in use together when the line is printed. With one shared buffer a
    // later read could overwrite an earlier text.
    std::array<std::string, 3> texts;  // the line's texts where a record cannot be viewed
    void add(float value) { values[count++].setNumber(value); }
    void addView(std::string_view text) { values[count++].setView(text); }
};

// Reads the line's texts and gathers its values, with the cause title and the total risks
// where the place shows them.
// The line's values are gathered in buffers kept from line to line: a report prints a hundred
// of them.
const LineValues& factorLineValues(Console& console, const Storage& s, ReportFiles& files,
                                   Place place, int rank, int cause, int factorNo) {
    const Appraisal& a = s.appraisal;
    const Table1<float, factorCount>& achieved = s.person.factor;
    // An unknown factor number reads the value tables at entry 0 instead of outside them.
    const bool known = factorNo >= 1 && factorNo <= factorCount;
    const auto fi = std::size_t(known ? factorNo : 0);
    const auto ci = std::size_t(cause);
    const bool showsTitle = place == Place::first || place == Place::single;
    const bool showsTotals = place == Place::last || place == Place::single;
    // The returned reference points at this one object per thread, so its contents hold only until
    // the next call on the same thread. Resetting the two counters is enough, as values past count
    // are not printed.
    thread_local LineValues line;
    line.split = 0;
    line.count = 0;
    const auto add = [&](float value) { line.add(value); };
    const auto text = [&](std::size_t i, console::RandomFile& file,
                          const formats::RandomTable& table, long recordNo) {
        line.addView(reportTextInto(line.texts[i], console, file, table, recordNo));
    };
    if (showsTitle) line.addView(s.tables.causeTitle[ci]);
    // Has to run between the two halves of every kind: it adds the total where the place shows one
    // and marks the split even where it does not. Totals are indexed by rank but titles and
    // partial risks by cause, so if cause 5 holds rank 1, the line takes total 1 and the title and
    // partial risks of cause 5.
    const auto appraisedTotal = [&] {
        if (showsTotals) add(a.appraisedTotalRisk[std::size_t(rank)]);
        line.split = line.count;
    };
    const auto achievableTotal = [&] {
        if (showsTotals) add(a.achievableTotalRisk[std::size_t(rank)]);
    };
    switch (kindOf(factorNo)) {
        // Systolic and diastolic values share one line, so factorNo is not used for indexing here.
        // The condition name is part of the template and is not read from a file. Both pressures
        // go before both partial risks, to match ###/### followed by #.#/#.#.
        case Kind::pressure: {
            constexpr auto sys = std::size_t(f::systolicPressure);
            constexpr auto dia = std::size_t(f::diastolicPressure);
            add(a.appraisedValue[sys]);
            add(a.appraisedValue[dia]);
            add(a.appraisedPartialRisk[sys][ci]);
            add(a.appraisedPartialRisk[dia][ci]);
            appraisedTotal();
            add(achieved[sys]);
            add(achieved[dia]);
            add(a.partialRisk[sys][ci]);
            add(a.partialRisk[dia][ci]);
            break;
        }
        // The wording record depends on the years since quitting and the smoking class together,
        // once as appraised and once as achieved, while the partial risk is that of factorNo
        // alone.
        case Kind::smoking: {
            text(0, *files.rrskfct, formats::rrskfct, factorNo);
            text(1, *files.rsmohed, formats::rsmohed,
                 smokingRecordRounded(a.appraisedValue[f::yearsSinceQuitting],
                                      a.appraisedValue[f::smokingClass]));
            add(a.appraisedPartialRisk[fi][ci]);
            appraisedTotal();
            text(2, *files.rsmohed, formats::rsmohed,
                 smokingRecordRounded(achieved[f::yearsSinceQuitting], achieved[f::smokingClass]));
            add(a.partialRisk[fi][ci]);
            break;
        }
        case Kind::number: {
            text(0, *files.rrskfct, formats::rrskfct, factorNo);
            add(a.appraisedValue[fi]);
            add(a.appraisedPartialRisk[fi][ci]);
            appraisedTotal();
            add(achieved[fi]);
            add(a.partialRisk[fi][ci]);
            break;
        }
        case Kind::text: {
            text(0, *files.rrskfct, formats::rrskfct, factorNo);
            text(1, *files.rprthed, formats::rprthed,
                 levelRecordRounded(float(factorNo), a.appraisedValue[fi]));
            add(a.appraisedPartialRisk[fi][ci]);
            appraisedTotal();
            text(2, *files.rprthed, formats::rprthed,
                 levelRecordRounded(float(factorNo), achieved[fi]));
            add(a.partialRisk[fi][ci]);
            break;
        }
    }
    achievableTotal();
    return line;
}

void printFactorLine(Console& console, const Storage& s, ReportFiles& files, Place place, int rank,
                     int cause, int factorNo) {
    const LineValues& line = factorLineValues(console, s, files, place, rank, cause, factorNo);
    const Kind kind = kindOf(factorNo);
    const bool twoTemplates = !lineLayouts[int(place)][int(kind)].second.empty();
    const ParsedLayout& layout = parsedLayout(place, kind);
    const UsingValue* values = line.values.data();
    console.lprint([&](PrintLine& l) {
        if (!twoTemplates) {
            l.formatted(layout.first, values, line.count);
        } else if (line.split == layout.first.fields().size()) {
            // The joined template is right only when the appraised half fills the first part
            // exactly. A middle line of kind number has name, value and partial risk for 3 fields,
            // so split is 3 and the two achievable values run on into the second part.
            l.formatted(layout.both, values, line.count);
        } else {
            // With any other count each half goes to its own template, so the achievable values
            // still start at the first field of the second part.
            l.formatted(layout.first, values, line.split);
            l.formatted(layout.second, values + line.split, line.count - line.split);
        }
        l.endLine();
    });
}

void printCauseBlock(Console& console, const Storage& s, ReportFiles& files, int rank) {
    const int cause = s.passResult.topCause[std::size_t(rank)];
    // A cause number outside the causes has no evaluated factor.
    if (cause < 1 || cause > causeCount) return;
    const PassAccumulators& acc = s.accumulators;
    // The cap bounds the index into causeFactor. A cause without factors prints nothing, not even
    // the rule that closes a block.
    const int n = std::min<int>(acc.factorCount[std::size_t(cause)], maxFactorsPerCause);
    if (n <= 0) return;
    for (int j = 1; j <= n; ++j) {
        // The test for a single factor has to come first: a lone factor is both first and last,
        // and would otherwise print as first, without its totals. Three factors give first,
        // middle, last; two give first, last.
        const Place place = n == 1   ? Place::single
                            : j == 1 ? Place::first
                            : j == n ? Place::last
                                     : Place::middle;
        printFactorLine(console, s, files, place, rank, cause,
                        acc.causeFactor[std::size_t(j)][std::size_t(cause)]);
    }
    console.lprint([](PrintLine& l) { l.fixedText(ruleLine).endLine(); });
}

}  // namespace

void printDetailPage(Console& console, const Storage& s, ReportFiles& files) {
    const AnswerRecord& answers = s.answers;
    // The form feed goes out ahead of the heading on the same printer line, so the detail page
    // starts on a new page after the recommendations.
    console.lprint([&](PrintLine& l) {
        l.formFeed().tab(7).text(answers.idText).fixedText("    ").text(answers.nameText1);
        l.fixedText(",  ").text(answers.nameText2).tab(59).fixedText("* * * DETAIL * * *");
        l.tab(116).fixedText("DATE:").text(console.dateText()).endLine();
    });
    printEmptyLine(console);
    for (console::FixedText line : headLines)
        console.lprint([&](PrintLine& l) { l.fixedText(line).endLine(); });
    console.lprint([](PrintLine& l) { l.fixedText(ruleLine).endLine(); });
    for (int rank = 1; rank <= 12; ++rank)
        printCauseBlock(console, s, files, rank);
}

}  // namespace appraisal
