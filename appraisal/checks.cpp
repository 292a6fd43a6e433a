// The input checks: the sex code and factors 2..38 against the accepted ranges of EDT.
#include "appraisal/answers.h"
#include "appraisal/notes.h"
#include "appraisal/tables.h"

namespace appraisal {

namespace {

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
    const formats::EdtLimits& edtLimit = host.loadEdt();
    checks.rejections.clear();

    const float age = person.factor[f::age];
    if (age >= formats::letterAge)
        reject(host, checks, Rejection{Rejection::Kind::ageLetter, f::age, age, {}});

    checks.rejectFlag = 0;
    checks.missingCount = 0;
    const formats::RecordVerdict verdict =
        formats::judgeRecord(edtLimit, person.sexCode, person.factor);

    if (verdict.sexInvalid) {
        reject(host, checks,
               Rejection{Rejection::Kind::invalidValue, f::raceSexGroup, float(person.sexCode),
                         factorNameFor(rrskfct, f::raceSexGroup)});
        person.sexCode = 1;
        checks.rejectFlag = 1;
    }

    // The factors in order up to the first that rejects: the dropped ones set to 0 and named.
    // Most are valid, and are passed over with one test each.
    for (int n = 2; n <= factorCount && checks.rejectFlag == 0; ++n) {
        const formats::FactorVerdict v = verdict.factorVerdict[std::size_t(n)];
        if (v == formats::FactorVerdict::valid) [[likely]]
            continue;
        if (v == formats::FactorVerdict::rejects) {
            // At the letter age the age letter stands as the reason.
            if (!verdict.ageLetter) {
                reject(host, checks,
                       Rejection{Rejection::Kind::invalidValue, n, person.factor[n],
                                 factorNameFor(rrskfct, n)});
            }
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
