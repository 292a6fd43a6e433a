#include "appraisal/wording.h"

#include <cmath>

#include "appraisal/rules.h"
#include "appraisal/tables.h"
#include "console/basic_number.h"

namespace appraisal {

static_assert(formats::rrskfctFields[0].width <= int(WordText::capacity) &&
              formats::rprthedFields[0].width <= int(WordText::capacity) &&
              formats::rsmohedFields[0].width <= int(WordText::capacity));

namespace {

long truncatedRecord(float value) {
    const double t = std::trunc(value);
    return std::fabs(t) < 1e9 ? long(t) : 0;
}

// The entry of a 1-based factor table at a real index made whole, or 0 (none) for an index
// outside the table: its value then reads as 0, as an unset entry's does.
std::size_t entryAt(float factorNo) {
    const double k = console::roundHalfAway(factorNo);
    return k >= 1 && k <= factorCount ? std::size_t(k) : 0;
}

}  // namespace

RecommendationWords recommendationWords(const Storage& s, float k, const TextAt& textAt) {
    const Table1<float, factorCount>& appraised = s.appraisal.appraisedValue;
    const Table1<float, factorCount>& achievable = s.person.factor;
    RecommendationWords w;
    w.factorNo = k;
    w.name.assign(textAt(formats::rrskfct, truncatedRecord(k)));
    const std::size_t entry = entryAt(k);
    w.from = entry ? appraised[entry] : 0.0f;
    w.to = entry ? achievable[entry] : 0.0f;
    switch (rules::recommendationLineFor(k)) {
        case rules::RecommendationLine::smoking:
            // The line carries the fixed word instead of the name it reads.
            w.name = "SMOKING";
            // From the row of ten years since quitting to the row of one year.
            w.fromText.assign(textAt(
                formats::rsmohed,
                smokingRecordTruncated(float(formats::lastYearsRow), appraised[f::smokingClass])));
            w.toText.assign(textAt(formats::rsmohed,
                                   smokingRecordTruncated(1.0f, achievable[f::smokingClass])));
            break;
        case rules::RecommendationLine::levelTexts:
            w.fromText.assign(textAt(formats::rprthed, levelRecordTruncated(k, w.from)));
            w.toText.assign(textAt(formats::rprthed, levelRecordTruncated(k, w.to)));
            break;
        case rules::RecommendationLine::pressure:
        case rules::RecommendationLine::weight:
            break;
    }
    return w;
}

}  // namespace appraisal
