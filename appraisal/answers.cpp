/*
 * Turns one answer record into the person's factors: a trace line goes out first when tracing,
 * then the formats translation is copied field by field into the person, and the run moves to the
 * next record number and pass 1.
 */
#include "appraisal/answers.h"

#include <algorithm>
#include <string_view>

namespace appraisal {

void translateAnswers(Host& host, const AnswerRecord& a, Person& p, RunState& run) {
    if (host.tracing()) {
        // Built in a buffer on the stack; an identification too long for it takes a string.
        constexpr std::string_view head = "TRANSLATE DATA FOR: ", tail = " ON FORM B";
        char line[128];
        if (head.size() + a.idText.size() + tail.size() <= sizeof line) {
            char* end = std::copy(head.begin(), head.end(), line);
            end = std::copy(a.idText.begin(), a.idText.end(), end);
            end = std::copy(tail.begin(), tail.end(), end);
            host.screenLine(std::string_view(line, std::size_t(end - line)));
        } else {
            host.screenLine(std::string(head) + a.idText + std::string(tail));
        }
    }
    const formats::Translation t = formats::translateAnswerRecord(a);
    p.sexCode = a.sexCode;
    p.raceCode = t.raceCode;
    // With no drinks to add, totalDrinks keeps the value it had before the call.
    if (t.drinksAdded) p.totalDrinks = host.whole(*t.drinksAdded, "adding up drinks");
    p.factor = t.factor;
    p.pointsTotal = t.pointsTotal;
    // Needs p.factor already filled above: 70 inches in shoes gives 69 for sex code 1.
    p.heightInches =
        host.whole(p.factor[f::heightInShoes] - float(p.sexCode), "computing the height");
    ++run.recordNo;
    run.pass = 1;
}

}  // namespace appraisal
