#pragma once
// The words of a recommendation, defined once for the report and the run record: the factor's
// name and, for the lines that print texts, the wording of the appraised and of the achievable
// value, read from RRSKFCT, RPRTHED and RSMOHED by the record numbers of the report.
#include <functional>
#include <string>

#include "appraisal/state.h"
#include "formats/records.h"

namespace appraisal {

struct RecommendationWords {
    float factorNo = 0;
    std::string name;      // as the line prints it: RRSKFCT's 8 characters, or SMOKING
    std::string fromText;  // 20 characters (smoking and text lines; empty for the others)
    std::string toText;
    float from = 0, to = 0;  // the appraised and the achievable value
};

// Reads a text of a report text file by record number.
using TextAt = std::function<std::string(const formats::RandomTable& table, long recordNo)>;

// The words of recommendation `factorNo` of the person (the factor number as the results hold
// it, a real). Reads the name first, then the from-text and the to-text.
RecommendationWords recommendationWords(const Storage& storage, float factorNo,
                                        const TextAt& textAt);

}  // namespace appraisal
