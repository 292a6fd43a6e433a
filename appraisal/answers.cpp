#include "appraisal/answers.h"

namespace appraisal {

void translateAnswers(Host& host, const AnswerRecord& a, Person& p, RunState& run) {
    if (host.tracing()) host.screenLine("TRANSLATE DATA FOR: " + a.idText + " ON FORM B");
    const formats::Translation t = formats::translateAnswerRecord(a);
    p.sexCode = a.sexCode;
    p.raceCode = t.raceCode;
    if (t.drinksAdded) p.totalDrinks = host.whole(*t.drinksAdded, "adding up drinks");
    p.factor = t.factor;
    p.pointsTotal = t.pointsTotal;
    p.heightInches =
        host.whole(p.factor[f::heightInShoes] - float(p.sexCode), "computing the height");
    ++run.recordNo;
    run.pass = 1;
}

}  // namespace appraisal
