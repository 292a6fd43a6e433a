// The input checks: the sex code and factors 2..38 against the accepted ranges of EDT.
#include "appraisal/answers.h"
#include "appraisal/tables.h"

namespace appraisal {

using console::Console;
using console::PrintLine;

namespace {

std::string factorNameFor(Console& console, console::RandomFile& rrskfct, int factorNo) {
    getRecord(console, rrskfct, factorNo);
    return factorNameOf(rrskfct);
}

void printAgeLetter(Console& console, float age) {
    console.lprint([](PrintLine& l) { l.endLine(); });
    console.lprint([](PrintLine& l) { l.endLine(); });
    console.lprint([&](PrintLine& l) {
        l.tab(31).text("YOUR ACTUAL AGE WAS INDICATED AS").number(age).text(".").endLine();
    });
    console.lprint([](PrintLine& l) {
        l.tab(31).text("THE COMPUTER HAS BEEN PROGRAMMED TO APPRAISE THE").endLine();
    });
    console.lprint([](PrintLine& l) {
        l.tab(31).text("RISKS OF PEOPLE WITHIN THE AGES OF 10 THRU 75.").endLine();
    });
    console.lprint([](PrintLine& l) {
        l.tab(31).text("OUR BEST WISHES FOR MANY ADDITIONAL YEARS OF GOOD HEALTH.").endLine();
    });
}

template <class Number>
void printInvalidValue(Console& console, Number value, const std::string& factorName) {
    console.lprint([](PrintLine& l) { l.endLine(); });
    console.lprint([&](PrintLine& l) {
        l.text("*** THE VALUE OF ")
            .number(value)
            .text("IS INVALID FOR ")
            .text(factorName)
            .endLine();
    });
}

}  // namespace

bool checkRecord(Console& console, Person& person, CheckResult& checks, RunState& run) {
    console.screen().printLine("CHECK INPUT DATA FOR ERRORS");
    auto rrskfct = openRandom(console, formats::rrskfct);
    loadEdt(console, checks);

    const float age = person.factor[f::age];
    if (age >= formats::letterAge) printAgeLetter(console, age);

    checks.rejectFlag = 0;
    checks.missingCount = 0;
    const formats::RecordVerdict verdict =
        formats::judgeRecord(checks.edtLimit, person.sexCode, person.factor);

    if (verdict.sexInvalid) {
        printInvalidValue(console, int(person.sexCode), factorNameFor(console, *rrskfct, 1));
        person.sexCode = 1;
        checks.rejectFlag = 1;
    }

    // The factors in order up to the first that rejects: the dropped ones set to 0 and named.
    for (int n = 2; n <= factorCount && checks.rejectFlag == 0; ++n) {
        switch (verdict.factorVerdict[std::size_t(n)]) {
            case formats::FactorVerdict::valid:
                break;
            case formats::FactorVerdict::rejects:
                // At the letter age the age letter stands as the reason.
                if (!verdict.ageLetter) {
                    printInvalidValue(console, person.factor[n],
                                      factorNameFor(console, *rrskfct, n));
                }
                checks.rejectFlag = 1;
                break;
            case formats::FactorVerdict::dropped:
                person.factor[n] = 0;
                ++checks.missingCount;
                checks.missingFactorName[checks.missingCount] = factorNameFor(console, *rrskfct, n);
                break;
        }
    }

    run.rejectedCount = std::int16_t(run.rejectedCount + checks.rejectFlag);
    return checks.rejectFlag == 0;
}

}  // namespace appraisal
