// The input checks: the sex code and factors 2..38 against the accepted ranges of EDT.
#include <algorithm>

#include "appraisal/answers.h"
#include "appraisal/tables.h"

namespace appraisal {

using console::Console;
using console::PrintLine;

namespace {

// People of this age or older get the age letter, and any invalid value rejects them.
constexpr float letterAge = 76.0f;

bool isCritical(int factorNo) {
    return std::find(criticalFactors.begin(), criticalFactors.end(), factorNo) !=
           criticalFactors.end();
}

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
    if (age >= letterAge) printAgeLetter(console, age);

    checks.rejectFlag = 0;
    checks.missingCount = 0;

    if (person.sexCode != 1 && person.sexCode != 2) {
        printInvalidValue(console, int(person.sexCode), factorNameFor(console, *rrskfct, 1));
        person.sexCode = 1;
        checks.rejectFlag = 1;
    }

    for (int n = 2; n <= factorCount && checks.rejectFlag == 0; ++n) {
        const float value = person.factor[n];
        if (formats::isValidValue(checks.edtLimit, n, person.sexCode, value)) continue;
        if (age >= letterAge) {
            // The age letter stands as the reason.
            checks.rejectFlag = 1;
        } else if (isCritical(n)) {
            printInvalidValue(console, value, factorNameFor(console, *rrskfct, n));
            checks.rejectFlag = 1;
        } else {
            person.factor[n] = 0;
            ++checks.missingCount;
            checks.missingFactorName[checks.missingCount] = factorNameFor(console, *rrskfct, n);
        }
    }

    run.rejectedCount = std::int16_t(run.rejectedCount + checks.rejectFlag);
    return checks.rejectFlag == 0;
}

}  // namespace appraisal
