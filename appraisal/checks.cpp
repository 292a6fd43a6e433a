// The input checks: the sex code and factors 2..38 against the accepted ranges of EDT.
#include <algorithm>

#include "appraisal/answers.h"
#include "appraisal/notes.h"
#include "appraisal/tables.h"

namespace appraisal {

namespace {

// People of this age or older get the age letter, and any invalid value rejects them.
constexpr float letterAge = 76.0f;

bool isCritical(int factorNo) {
    return std::find(criticalFactors.begin(), criticalFactors.end(), factorNo) !=
           criticalFactors.end();
}

std::string factorNameFor(OpenTable& rrskfct, int factorNo) {
    return factorNameOf(rrskfct.read(factorNo));
}

void reject(Host& host, CheckResult& checks, Rejection rejection) {
    forEachStatement(rejection, [&](const auto& build) { host.printStatement(build); });
    checks.rejections.push_back(std::move(rejection));
}

}  // namespace

bool checkRecord(Host& host, Person& person, CheckResult& checks, RunState& run) {
    if (host.tracing()) host.screenLine("CHECK INPUT DATA FOR ERRORS");
    OpenTable rrskfct;
    rrskfct.open(host, formats::rrskfct);
    host.loadEdt(checks.edtLimit);
    checks.rejections.clear();

    const float age = person.factor[f::age];
    if (age >= letterAge)
        reject(host, checks, Rejection{Rejection::Kind::ageLetter, f::age, age, {}});

    checks.rejectFlag = 0;
    checks.missingCount = 0;

    if (person.sexCode != 1 && person.sexCode != 2) {
        reject(host, checks,
               Rejection{Rejection::Kind::invalidValue, f::raceSexGroup, float(person.sexCode),
                         factorNameFor(rrskfct, f::raceSexGroup)});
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
            reject(host, checks,
                   Rejection{Rejection::Kind::invalidValue, n, value, factorNameFor(rrskfct, n)});
            checks.rejectFlag = 1;
        } else {
            person.factor[n] = 0;
            ++checks.missingCount;
            checks.missingFactorName[checks.missingCount] = factorNameFor(rrskfct, n);
        }
    }

    run.rejectedCount = std::int16_t(run.rejectedCount + checks.rejectFlag);
    return checks.rejectFlag == 0;
}

}  // namespace appraisal
