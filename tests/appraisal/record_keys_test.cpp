// The record numbers of the random-access tables against the general rounding of a real made
// whole: keys of every kind of float, halves of both signs, the edges of the range, and the
// values no key can take.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "appraisal/tables.h"
#include "console/basic_number.h"

namespace {

using namespace appraisal;

long wholeAsRounded(float key) {
    const double r = console::roundHalfAway(key);
    return std::fabs(r) < 1e9 ? long(r) : 0;
}
long wholeAsTruncated(float key) {
    const double t = std::trunc(key);
    return std::fabs(t) < 1e9 ? long(t) : 0;
}

std::vector<float> sampleKeys() {
    std::vector<float> keys = {0.0f,
                               -0.0f,
                               0.5f,
                               -0.5f,
                               1.5f,
                               -1.5f,
                               2.5f,
                               -2.5f,
                               0.49999997f,
                               -0.49999997f,
                               1e9f,
                               -1e9f,
                               999999936.0f,
                               -999999936.0f,
                               std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN(),
                               8388607.5f,
                               -8388607.5f,
                               16777216.0f,
                               3e9f};
    for (int i = -4000; i <= 4000; ++i) {
        const float v = float(i) / 8.0f;
        keys.insert(keys.end(), {v, std::nextafter(v, 1e30f), std::nextafter(v, -1e30f)});
    }
    for (float v = 1e-3f; v < 2e9f; v *= 1.37f)
        keys.insert(keys.end(), {v, -v, std::floor(v) + 0.5f, -(std::floor(v) + 0.5f)});
    return keys;
}

TEST(RecordKeys, EveryKeyIsMadeWholeAsTheGeneralRoundingMakesIt) {
    for (const float key : sampleKeys()) {
        // levelKey(1, v) is v itself, and smokingKey(1, c) is c: the key reaches the rounding
        // exactly as given.
        EXPECT_EQ(wholeAsRounded(key), levelRecordRounded(1, key)) << key;
        EXPECT_EQ(wholeAsTruncated(formats::levelKeyAsRecommended(1.0f, key)),
                  levelRecordTruncated(1, key))
            << key;
        EXPECT_EQ(wholeAsTruncated(key), smokingRecordTruncated(1, key)) << key;
        const float group = formats::groupAgeKey(1.0f, key);
        EXPECT_EQ(wholeAsRounded(group), topRecordNo(1, key)) << key;
    }
}

}  // namespace
