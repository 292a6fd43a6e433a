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

// A value of a 1-based table taken at a real index made whole; an index outside the table
// reads as 0, as an unset entry does.
float valueAt(const Table1<float, factorCount>& values, float factorNo) {
    const double k = console::roundHalfAway(factorNo);
    if (!(k >= 1 && k <= factorCount)) return 0.0f;
    return values[std::size_t(k)];
}

}  // namespace

RecommendationWords recommendationWords(const Storage& s, float k, const TextAt& textAt) {
    const Table1<float, factorCount>& appraised = s.appraisal.appraisedValue;
    const Table1<float, factorCount>& achievable = s.person.factor;
    RecommendationWords w;
    w.factorNo = k;
    w.name = textAt(formats::rrskfct, truncatedRecord(k));
    w.from = valueAt(appraised, k);
    w.to = valueAt(achievable, k);
    switch (rules::recommendationLineFor(k)) {
        case rules::RecommendationLine::smoking:
            // The line carries the fixed word instead of the name it reads.
            w.name = "SMOKING";
            // From the row of ten years since quitting to the row of one year.
            w.fromText = textAt(
                formats::rsmohed,
                smokingRecordTruncated(float(formats::lastYearsRow), appraised[f::smokingClass]));
            w.toText =
                textAt(formats::rsmohed, smokingRecordTruncated(1.0f, achievable[f::smokingClass]));
            break;
        case rules::RecommendationLine::levelTexts:
            w.fromText = textAt(formats::rprthed, levelRecordTruncated(k, w.from));
            w.toText = textAt(formats::rprthed, levelRecordTruncated(k, w.to));
            break;
        case rules::RecommendationLine::pressure:
        case rules::RecommendationLine::weight:
            break;
    }
    return w;
}

}  // namespace appraisal
