// The detail page: for each of the twelve leading causes, every factor that entered its total
// risk, as appraised and as achievable, in one of sixteen line layouts chosen by the line's
// place in the cause's block and by the kind of factor.
#include <algorithm>
#include <string>
#include <vector>

#include "appraisal/report.h"
#include "appraisal/tables.h"

namespace appraisal {

using console::Console;
using console::PrintLine;
using console::UsingValue;

namespace {

constexpr std::string_view headLines[] = {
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

constexpr bool headLengthsHold() {
    for (std::string_view line : headLines)
        if (line.size() != 124) return false;
    return ruleLine.size() == 124;
}
static_assert(headLengthsHold(), "the head lines are 124 characters");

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

// Each factor is shown as its method evaluated it: by its wordings where it was looked up by
// category, by its values where it was measured.
Kind kindOf(int factorNo) {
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

// The values of one factor line in field order: the appraised half, then from `split` on the
// achievable half.
struct LineValues {
    std::vector<UsingValue> values;
    std::size_t split = 0;
};

// Reads the line's texts and gathers its values, with the cause title and the total risks
// where the place shows them.
LineValues factorLineValues(Console& console, const Storage& s, ReportFiles& files, Place place,
                            int rank, int cause, int factorNo) {
    const Appraisal& a = s.appraisal;
    const Table1<float, factorCount>& achieved = s.person.factor;
    const bool known = factorNo >= 1 && factorNo <= factorCount;
    const auto fi = std::size_t(known ? factorNo : 0);
    const auto ci = std::size_t(cause);
    const bool showsTitle = place == Place::first || place == Place::single;
    const bool showsTotals = place == Place::last || place == Place::single;
    LineValues line;
    auto& v = line.values;
    v.reserve(12);
    if (showsTitle) v.emplace_back(s.tables.causeTitle[ci]);
    const auto appraisedTotal = [&] {
        if (showsTotals) v.emplace_back(a.appraisedTotalRisk[std::size_t(rank)]);
        line.split = v.size();
    };
    const auto achievableTotal = [&] {
        if (showsTotals) v.emplace_back(a.achievableTotalRisk[std::size_t(rank)]);
    };
    switch (kindOf(factorNo)) {
        case Kind::pressure: {
            constexpr auto sys = std::size_t(f::systolicPressure);
            constexpr auto dia = std::size_t(f::diastolicPressure);
            v.insert(v.end(), {a.appraisedValue[sys], a.appraisedValue[dia],
                               a.appraisedPartialRisk[sys][ci], a.appraisedPartialRisk[dia][ci]});
            appraisedTotal();
            v.insert(v.end(), {achieved[sys], achieved[dia], a.partialRisk[sys][ci],
                               a.partialRisk[dia][ci]});
            break;
        }
        case Kind::smoking: {
            v.emplace_back(reportTextAt(console, *files.rrskfct, formats::rrskfct, factorNo));
            v.emplace_back(
                reportTextAt(console, *files.rsmohed, formats::rsmohed,
                             smokingRecordRounded(a.appraisedValue[f::yearsSinceQuitting],
                                                  a.appraisedValue[f::smokingClass])));
            v.emplace_back(a.appraisedPartialRisk[fi][ci]);
            appraisedTotal();
            v.emplace_back(reportTextAt(
                console, *files.rsmohed, formats::rsmohed,
                smokingRecordRounded(achieved[f::yearsSinceQuitting], achieved[f::smokingClass])));
            v.emplace_back(a.partialRisk[fi][ci]);
            break;
        }
        case Kind::number: {
            v.emplace_back(reportTextAt(console, *files.rrskfct, formats::rrskfct, factorNo));
            v.emplace_back(a.appraisedValue[fi]);
            v.emplace_back(a.appraisedPartialRisk[fi][ci]);
            appraisedTotal();
            v.emplace_back(achieved[fi]);
            v.emplace_back(a.partialRisk[fi][ci]);
            break;
        }
        case Kind::text: {
            v.emplace_back(reportTextAt(console, *files.rrskfct, formats::rrskfct, factorNo));
            v.emplace_back(reportTextAt(console, *files.rprthed, formats::rprthed,
                                        levelRecordRounded(float(factorNo), a.appraisedValue[fi])));
            v.emplace_back(a.appraisedPartialRisk[fi][ci]);
            appraisedTotal();
            v.emplace_back(reportTextAt(console, *files.rprthed, formats::rprthed,
                                        levelRecordRounded(float(factorNo), achieved[fi])));
            v.emplace_back(a.partialRisk[fi][ci]);
            break;
        }
    }
    achievableTotal();
    return line;
}

void printFactorLine(Console& console, const Storage& s, ReportFiles& files, Place place, int rank,
                     int cause, int factorNo) {
    const LineValues line = factorLineValues(console, s, files, place, rank, cause, factorNo);
    const LineLayout& layout = lineLayouts[int(place)][int(kindOf(factorNo))];
    const UsingValue* values = line.values.data();
    console.lprint([&](PrintLine& l) {
        if (layout.second.empty()) {
            l.formatted(layout.first, values, line.values.size());
        } else {
            l.formatted(layout.first, values, line.split);
            l.formatted(layout.second, values + line.split, line.values.size() - line.split);
        }
        l.endLine();
    });
}

void printCauseBlock(Console& console, const Storage& s, ReportFiles& files, int rank) {
    const int cause = s.passResult.topCause[std::size_t(rank)];
    // A cause number outside the causes has no evaluated factor.
    if (cause < 1 || cause > causeCount) return;
    const PassAccumulators& acc = s.accumulators;
    const int n = std::min<int>(acc.factorCount[std::size_t(cause)], maxFactorsPerCause);
    if (n <= 0) return;
    for (int j = 1; j <= n; ++j) {
        const Place place = n == 1   ? Place::single
                            : j == 1 ? Place::first
                            : j == n ? Place::last
                                     : Place::middle;
        printFactorLine(console, s, files, place, rank, cause,
                        acc.causeFactor[std::size_t(j)][std::size_t(cause)]);
    }
    console.lprint([](PrintLine& l) { l.text(ruleLine).endLine(); });
}

}  // namespace

void printDetailPage(Console& console, const Storage& s, ReportFiles& files) {
    const AnswerRecord& answers = s.answers;
    console.lprint([&](PrintLine& l) {
        l.formFeed().tab(7).text(answers.idText).text("    ").text(answers.nameText1);
        l.text(",  ").text(answers.nameText2).tab(59).text("* * * DETAIL * * *");
        l.tab(116).text("DATE:").text(console.dateText()).endLine();
    });
    printEmptyLine(console);
    for (std::string_view line : headLines)
        console.lprint([&](PrintLine& l) { l.text(line).endLine(); });
    console.lprint([](PrintLine& l) { l.text(ruleLine).endLine(); });
    for (int rank = 1; rank <= 12; ++rank)
        printCauseBlock(console, s, files, rank);
}

}  // namespace appraisal
