#pragma once
// The factors computed from measured values rather than looked up by category: miles a year,
// blood pressure, weight and smoking for recent quitters, and the weight set-up of each pass.
#include "appraisal/risk.h"

namespace appraisal {

// Opens RWTTAB and computes the person's desirable weight and overweight row (every pass).
void weightSetUp(Host& host, Storage& storage, PassFiles& files);

void milesMethod(Host& host, Storage& storage, int cause);
void bloodPressureMethod(Host& host, Storage& storage, int row, int cause);
// A cause other than 21, 25 and 26 prints a table error and goes on with column 1.
void weightMethod(Host& host, Storage& storage, int row, int cause);
// False when the person is abandoned: a recent quitter's row for a cause smoking has no rule for.
bool smokingMethod(Host& host, Storage& storage, PassFiles& files, int row, int cause);

// The RWTTAB record of a height. Heights beyond the table (58 to 84 inches in shoes, records
// 1..27 for men and 28..54 for women) take the nearest height it holds.
long rwtRecordWithinTable(float heightInShoes, int sexCode);
// The desirableWeight entry of a frame size; a size other than 1..3 is taken as medium.
int frameIndexFor(float frameSize);
// Cause 26 for a man who quit recently, by age. Ages between the fixed points (46-49, 51-54,
// 56-59) take the value of their five-year class, as the other age rules do.
float menQuitterHeartRisk(float ageBy5, std::int16_t ageClass);

}  // namespace appraisal
