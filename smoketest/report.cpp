/*
 * Prints the report from scores that are already ranked and from the first-name answer.
 * printReport sends the heading, the ranked scores and then the suggestions of the leading
 * behaviours, which it reads record by record from the SMOKE file using the ranges that
 * buildSuggestionRanges filled in. It counts suggestion lines to decide on page breaks and ends
 * the printer job last.
 */
#include "smoketest/report.h"

#include <memory>
#include <string>

#include "console/files.h"
#include "formats/smoke.h"

namespace smoketest {

using console::PrintLine;

namespace {

std::string styleByte(char b) {
    return std::string(1, b);
}

}  // namespace

void buildSuggestionRanges(Table1<int, behaviourCount>& firstSuggestion,
                           Table1<int, behaviourCount>& lastSuggestion) {
    // The loop uses one index for both sides, so the file format and the program must agree on the
    // number of behaviours. The ranges are indexed by behaviour, not by rank.
    static_assert(formats::suggestionBehaviourCount == behaviourCount);
    for (int b = 1; b <= behaviourCount; ++b) {
        firstSuggestion[b] = formats::suggestionRanges[b].first;
        lastSuggestion[b] = formats::suggestionRanges[b].last;
    }
}

int suggestionCountFor(const Scores& scores) {
    constexpr int highScore = 11;
    // Works on ranked scores, highest first, so the last high score found from the end gives the
    // count. Scores 14, 12, 11, 9, 8, 5 give 3, while 14, 9, 8, 7, 6, 5 fall through to the
    // minimum of 2.
    for (int k = behaviourCount; k >= 3; --k) {
        if (scores.score[k] >= highScore) return k;
    }
    return 2;
}

void printReport(WhySmoke& program) {
    console::Console& console = program.console;
    const Tables& tables = program.tables;
    const Scores& scores = program.scores;
    const auto step = [&console](auto&& build) { console.lprint(build); };
    const auto lineEnd = [&] { step([](PrintLine& l) { l.endLine(); }); };
    const auto style = [&](char b) { step([b](PrintLine& l) { l.raw(styleByte(b)); }); };

    std::unique_ptr<console::RandomFile> smoke;
    // A missing SMOKE is created empty, and its lines print as zero bytes.
    console.retry([&] {
        // The pointer is set after the file has been opened, so a failed attempt leaves it empty.
        smoke = std::make_unique<console::RandomFile>(std::string(formats::smoke.fileName),
                                                      formats::smoke.recordLength());
    });

    for (int i = 0; i < 4; ++i)
        lineEnd();
    style(emphasisStyleByte);
    step([](PrintLine& l) { l.tab(6).text("WHY DO YOU SMOKE").endLine(); });
    lineEnd();
    style(normalStyleByte);
    step([](PrintLine& l) { l.text(reportMakerLine1).endLine(); });
    step([](PrintLine& l) { l.text(reportMakerLine2).endLine(); });
    lineEnd();
    // The width is set before the credit line, which at 99 characters is the longest of the
    // heading.
    console.printer().setWidth(reportWidthColumns);
    style(compactStyleByte);
    step([](PrintLine& l) { l.text(reportNotice).endLine(); });
    step([](PrintLine& l) { l.text(reportCredit).endLine(); });
    style(normalStyleByte);
    lineEnd();
    // There is no line end here, so the name in the next step lands on the same line.
    step([](PrintLine& l) { l.tab(5).text("THIS IS PREPARED FOR "); });
    step([&](PrintLine& l) {
        l.raw(styleByte(emphasisStyleByte))
            .text(program.questionnaire.answer[1])
            .raw(styleByte(normalStyleByte))
            .endLine();
    });
    const std::string date = console.dateText();
    step([&](PrintLine& l) {
        l.text(" WE HOPE THIS HELPS YOU STOP SMOKING    ").text(date).endLine();
    });
    lineEnd();
    style(compactStyleByte);
    step([](PrintLine& l) {
        l.tab(14).text(" YOUR SCORE                    THE REASON YOU SMOKE").endLine();
    });
    style(normalStyleByte);
    for (int k = 1; k <= behaviourCount; ++k) {
        step([&](PrintLine& l) {
            l.tab(5)
                .number(k)
                .text(".  ")
                .number(int(scores.score[k]))
                .text("     ")
                .text(tables.behaviourName[scores.behaviourOrder[k]])
                .endLine();
        });
    }
    step([](PrintLine& l) {
        l.raw(styleByte(compactStyleByte))
            .text("ANY SCORE 11 AND ABOVE IS HIGH; ANY SCORE 7 AND BELOW IS LOW.")
            .endLine();
    });
    style(normalStyleByte);
    step(
        [](PrintLine& l) { l.text("HERE ARE SOME SUGGESTIONS ON HOW TO STOP SMOKING").endLine(); });
    lineEnd();

    // This equals the 25 lines ended above, blank ones included. A line added to or taken from the
    // heading needs the constant changed as well.
    int reportLineCount = linesBeforeSuggestions;
    const int suggestionCount = suggestionCountFor(scores);
    for (int k = 1; k <= suggestionCount; ++k) {
        const int b = scores.behaviourOrder[k];
        // Both ends of the range belong to it.
        for (int r = tables.firstSuggestion[b]; r <= tables.lastSuggestion[b]; ++r) {
            // Counting from 25, the first page takes 33 suggestion lines before the count reaches
            // 58 and breaks. Later pages start at 0 and take 58. The blank lines after a behaviour
            // and at the top of a page are not counted.
            if (reportLineCount > lastLineOfPage) {
                step([](PrintLine& l) { l.formFeed().endLine(); });
                reportLineCount = 0;
                for (int i = 0; i < 3; ++i)
                    lineEnd();
            }
            // The record has to be fetched before the buffer is read, since the fields are taken
            // from that buffer.
            smoke->get(r);
            const std::string line =
                formats::readRecord(formats::smoke.fields,
                                    std::span(smoke->record(), std::size_t(smoke->recordLength())))
                    .front()
                    .text;
            step([&](PrintLine& l) { l.spaces(4).raw(line).endLine(); });
            ++reportLineCount;
        }
        lineEnd();
    }
    smoke.reset();
    step([](PrintLine& l) { l.formFeed().endLine(); });
    // The title comes back for the next user only with the report on the printer.
    console.endPrinterJob();
}

}  // namespace smoketest
