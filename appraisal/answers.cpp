#include "appraisal/answers.h"

#include "console/basic_number.h"

namespace appraisal {

using console::Console;
using console::SequentialFile;

void readAnswerRecord(Console& console, SequentialFile& hdata, AnswerRecord& a) {
    const std::size_t start = hdata.position();
    console.retry([&] {
        hdata.seek(start);
        formats::readAnswerItems(hdata, a);
    });
}

void translateAnswers(Console& console, const AnswerRecord& a, Person& p, RunState& run) {
    console.screen().printLine("TRANSLATE DATA FOR: " + a.idText + " ON FORM B");
    const formats::Translation t = formats::translateAnswerRecord(a);
    p.sexCode = a.sexCode;
    p.raceCode = t.raceCode;
    if (t.drinksAdded) {
        p.totalDrinks =
            console.retry([&] { return console::toInt16(*t.drinksAdded, "adding up drinks"); });
    }
    p.factor = t.factor;
    p.pointsTotal = t.pointsTotal;
    p.heightInches = console.retry([&] {
        return console::toInt16(p.factor[f::heightInShoes] - float(p.sexCode),
                                "computing the height");
    });
    ++run.recordNo;
    run.pass = 1;
}

}  // namespace appraisal
