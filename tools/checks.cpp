#include "tools/checks.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "console/basic_number.h"
#include "tools/source_text.h"

namespace tabletools {

namespace {

constexpr int ageFactor = 2;
constexpr int milesFactor = 7;
constexpr int pressureFactor = 10;
constexpr int heightFactor = 14;
constexpr int weightFactor = 15;
constexpr int smokingFactor = 19;
constexpr int yearsFactor = 20;

const char* const sexNames[] = {"", "men", "women"};
const char* const groupNames[] = {"", "white men", "white women", "black men", "black women"};

// The change rules that print their factor with RPRTHED wordings, and the highest value each
// can give.
struct TextRule {
    int factor;
    int highestResult;
};
constexpr TextRule textRules[] = {{18, 6}, {3, 6}, {38, 4}, {35, 6}, {13, 2},
                                  {17, 3}, {8, 4}, {27, 3}, {6, 4}};

// Bounds beyond any record number are held at a billion, so that a wild EDT is reported, not
// converted out of the range of a long.
constexpr double wholeLimit = 1e9;

long whole(double value) {
    return long(std::clamp(console::roundHalfAway(value), -wholeLimit, wholeLimit));
}

std::string number(float value) {
    return sourceNumberText(value);
}

bool fits(float value, int width, int decimals) {
    return console::formatNumericField(value, width, decimals, decimals > 0)[0] != '%';
}

class Checker {
  public:
    Checker(const TableSet& set, Problems& problems) : set_(set), problems_(problems) {}

    void run() {
        checkBounds();
        checkPrintable();
        checkM1();
        checkLeadingCauses();
        checkHeights();
        checkAges();
        checkSmokingTexts();
        checkLevels();
    }

  private:
    struct Bounds {
        float low = 0, high = 0;
        bool never() const { return low == 0 && high == 0; }  // always 0: the factor is unused
    };

    const Table& table(const char* name) const { return set_.find(name)->second; }

    void add(const Table& t, int index, const std::string& what) {
        problems_.add(t.path, index >= 0 ? t.row(index).line : t.endLine, what);
    }

    // The values of a factor that EDT accepts for a sex; factor 1 is not checked and holds the
    // race-sex group the translation makes.
    Bounds bounds(int factor, int sex) const {
        if (factor == 1) return Bounds{1, 4};
        const Table& edt = table("EDT");
        const int high = sex == 1 ? 0 : 2;
        return Bounds{edt.cell(factor - 1, high + 1).real, edt.cell(factor - 1, high).real};
    }

    std::string range(int factor, int sex) const {
        const Bounds b = bounds(factor, sex);
        return number(b.low) + ".." + number(b.high);
    }
    std::string accepted(int factor, int sex) const {
        return range(factor, sex) + " for " + sexNames[sex];
    }

    void checkBounds() {
        const Table& edt = table("EDT");
        for (int factor = 2; factor <= 38; ++factor) {
            for (int sex = 1; sex <= 2; ++sex) {
                const Bounds b = bounds(factor, sex);
                if (b.low > b.high) {
                    add(edt, factor - 1,
                        std::string("the lowest value accepted for ") + sexNames[sex] + ", " +
                            number(b.low) + ", is above the highest, " + number(b.high));
                }
            }
        }
    }

    // Each figure against the narrowest report field that shows it.
    void checkPrintable() {
        const Table& rm2 = table("RM2");
        for (int r = 0; r < rm2.count(); ++r) {
            for (int v = 0; v < 7; ++v) {
                const float value = rm2.mbfValue(r, v);
                if (!fits(value, 5, 1)) {
                    add(rm2, r,
                        "v" + std::to_string(v + 1) + " " + number(value) +
                            " does not print in the ###.# field of a partial risk");
                }
            }
        }
        const Table& ow = table("OWTAB");
        for (int r = 0; r < ow.count(); ++r) {
            for (int c = 0; c < 2; ++c) {
                if (!fits(ow.cell(r, c).real, 5, 1)) {
                    add(ow, r,
                        "col" + std::to_string(c + 1) + " " + number(ow.cell(r, c).real) +
                            " does not print in the ###.# field of a partial risk");
                }
            }
        }
        for (const char* name : {"SYSTAB", "DIATAB"}) {
            const Table& bp = table(name);
            for (int r = 0; r < bp.count(); ++r) {
                if (!fits(bp.cell(r, 0).real, 3, 1)) {
                    add(bp, r,
                        "top_risk " + number(bp.cell(r, 0).real) +
                            " does not print in the #.# field of a blood-pressure partial risk");
                }
            }
        }
        const Table& dth = table("RDTH");
        for (int r = 0; r < dth.count(); ++r) {
            for (int v = 0; v < 13; ++v) {
                const float value = dth.mbfValue(r, v);
                if (value < 0 || !fits(value, 5, 0)) {
                    add(dth, r,
                        "d" + std::to_string(v + 1) + " " + number(value) +
                            (value < 0 ? " is below 0" : " does not print in the ##### field") +
                            " of a chance per 100,000");
                }
            }
        }
        const Table& wt = table("RWTTAB");
        for (int r = 0; r < wt.count(); ++r) {
            for (int v = 0; v < 3; ++v) {
                const float value = wt.mbfValue(r, v);
                if (!(value > 0) || !fits(value, 3, 0)) {
                    add(wt, r,
                        std::string(wt.layout->valueColumns[std::size_t(v)].name) + " " +
                            number(value) +
                            (value > 0
                                 ? " does not print in the ### field of the desirable weight"
                                 : " is not above 0: the overweight percentage divides by it"));
                }
            }
        }
        const Table& titles = table("TITLES");
        for (int r = 0; r < titles.count(); ++r) {
            // The cause column of the detail page is 32 wide, the label of the two closing
            // rows of the summary table 31.
            const std::size_t width = r < 52 ? 32 : 31;
            const std::string& title = titles.cell(r, 0).text;
            if (title.size() > width) {
                add(titles, r,
                    "\"" + title + "\" is " + std::to_string(title.size()) +
                        " characters; the report shows " + std::to_string(width));
            }
        }
    }

    bool ageConditionHolds(int limit, int kind, int ageClass) const {
        if (limit == 0) return true;
        if (kind == 1) return ageClass <= limit;
        if (kind == 2) return ageClass == limit;
        return ageClass >= limit;
    }

    void checkM1() {
        const Table& m1 = table("M1");
        const std::set<int> weightCauses{21, 25, 26};
        const std::set<int> smokingCauses{6, 26, 28, 29, 33, 34};
        std::vector<bool> evaluable(std::size_t(m1.count()), false);
        for (int r = 0; r < m1.count(); ++r) {
            const int cause = m1.cell(r, 0).integer, factor = m1.cell(r, 1).integer;
            const int sex = m1.cell(r, 2).integer, limit = m1.cell(r, 3).integer;
            const int kind = m1.cell(r, 4).integer;
            const std::string row = "row " + std::to_string(r + 1) + ": ";
            bool ok = true;
            auto fail = [&](const std::string& what) {
                add(m1, r, row + what);
                ok = false;
            };
            if (cause < 1 || cause > 52) fail("cause " + std::to_string(cause) + " is not 1..52");
            if (factor < 1 || factor > 38) {
                fail("factor " + std::to_string(factor) + " is not 1..38");
                continue;
            }
            if (sex < 0 || sex > 2) {
                fail("sex " + std::to_string(sex) + " is not 0 (both), 1 or 2");
            }
            if (limit != 0 && (kind < 1 || kind > 3)) {
                fail("age_kind " + std::to_string(kind) + " is not 1, 2 or 3");
            }
            if (factor == weightFactor && !weightCauses.count(cause)) {
                fail("weight rows can be evaluated for causes 21, 25 and 26 only");
            }
            if (factor == smokingFactor && !smokingCauses.count(cause)) {
                fail("smoking rows can be evaluated for causes 6, 26, 28, 29, 33 and 34 only");
            }
            if (factor != milesFactor && factor != pressureFactor && factor != weightFactor) {
                // Looked up by category: the value made whole picks one of seven RM2 fields.
                for (int s = 1; s <= 2; ++s) {
                    if (sex != 0 && sex != s) continue;
                    const Bounds b = bounds(factor, s);
                    if (b.never()) continue;
                    if (whole(b.high) > 7 || whole(b.low) < 0) {
                        fail("factor " + std::to_string(factor) +
                             " is looked up by category in RM2 values 1..7, but EDT accepts " +
                             accepted(factor, s));
                        break;
                    }
                }
            }
            evaluable[std::size_t(r)] = ok;
        }

        // RM2 records 2 and 20 multiply the total risks of causes 5 and 10 (factors 27, 35).
        const struct { int row, cause, factor; } multipliers[] = {{2, 5, 27}, {20, 10, 35}};
        for (const auto& m : multipliers) {
            if (m1.cell(m.row - 1, 0).integer != m.cause ||
                m1.cell(m.row - 1, 1).integer != m.factor) {
                add(m1, m.row - 1,
                    "row " + std::to_string(m.row) + " must tie factor " +
                        std::to_string(m.factor) + " to cause " + std::to_string(m.cause) +
                        ": RM2 record " + std::to_string(m.row) + " multiplies the total risk of " +
                        "cause " + std::to_string(m.cause));
            }
        }

        // At most ten rows of one cause can be evaluated for one person.
        std::set<int> reported;
        for (int s = 1; s <= 2; ++s) {
            const Bounds ages = bounds(ageFactor, s);
            // Ages far beyond the tables' are reported by checkAges.
            if (ages.low > ages.high || ages.high - ages.low > 200 || std::fabs(ages.low) > 1e6 ||
                std::fabs(ages.high) > 1e6) {
                continue;
            }
            const int firstClass = int(std::trunc(ages.low / 5.0f));
            const int lastClass = int(std::trunc(ages.high / 5.0f));
            for (int ageClass = firstClass; ageClass <= lastClass; ++ageClass) {
                std::vector<int> counts(53, 0);
                for (int r = 0; r < m1.count(); ++r) {
                    if (!evaluable[std::size_t(r)]) continue;
                    const int cause = m1.cell(r, 0).integer, factor = m1.cell(r, 1).integer;
                    const int sex = m1.cell(r, 2).integer;
                    if (sex != 0 && sex != s) continue;
                    if (bounds(factor, s).never()) continue;
                    if (!ageConditionHolds(m1.cell(r, 3).integer, m1.cell(r, 4).integer,
                                           ageClass)) {
                        continue;
                    }
                    if (++counts[std::size_t(cause)] == 11 && reported.insert(cause).second) {
                        const float from = std::max(ages.low, float(5 * ageClass));
                        const float to = std::min(ages.high, float(5 * ageClass + 4));
                        add(m1, r,
                            "cause " + std::to_string(cause) + " has 11 rows for " + sexNames[s] +
                                " aged " + number(from) + "-" + number(to) +
                                "; at most 10 rows of a cause can be evaluated for one person");
                    }
                }
            }
        }
    }

    void checkLeadingCauses() {
        const Table& top = table("RTOP12");
        const Table& dth = table("RDTH");
        const Table& ages = table("AGETAB");
        if (top.count() != dth.count()) {
            add(dth, -1,
                "RDTH has " + std::to_string(dth.count()) + " records and RTOP12 " +
                    std::to_string(top.count()) + "; both hold one record per group and age");
        }
        for (int r = 0; r < std::min(top.count(), dth.count()); ++r) {
            const std::string who = top.layout->rowName(r) + ": ";
            for (int j = 0; j < 12; ++j) {
                const int cause = top.cell(r, j).integer;
                if (cause < 1 || cause > 52) {
                    add(top, r,
                        who + "c" + std::to_string(j + 1) + " " + std::to_string(cause) +
                            " is not a cause 1..52");
                }
                for (int i = 0; i < j; ++i) {
                    if (top.cell(r, i).integer == cause) {
                        add(top, r,
                            who + "c" + std::to_string(j + 1) + " repeats cause " +
                                std::to_string(cause) + " of c" + std::to_string(i + 1));
                    }
                }
            }
            float total = 0;
            for (int j = 0; j < 13; ++j) {
                const float chance = dth.mbfValue(r, j);
                if (j > 0 && j < 12 && chance > dth.mbfValue(r, j - 1)) {
                    add(dth, r,
                        who + "d" + std::to_string(j + 1) + " " + number(chance) + " is above d" +
                            std::to_string(j) + " " + number(dth.mbfValue(r, j - 1)) +
                            "; the twelve leading causes run from the most frequent down");
                }
                total += chance;
            }
            const int group = r / 66 + 1, age = r % 66 + 10;
            const float average = ages.cell(age - 5, group - 1).real;
            if (std::fabs(double(total) - double(average)) > 0.5) {
                add(dth, r,
                    who + "d1..d13 add up to " + number(total) + ", but AGETAB gives " +
                        number(average) + " for " + groupNames[group] + " aged " +
                        std::to_string(age));
            }
        }
    }

    // RWTTAB record of every height in shoes that EDT accepts.
    void checkHeights() {
        const Table& edt = table("EDT");
        const Table& wt = table("RWTTAB");
        for (int s = 1; s <= 2; ++s) {
            const Bounds b = bounds(heightFactor, s);
            if (b.low > b.high || b.high - b.low > 1000) continue;
            const float offset = s == 1 ? 57.0f : 30.0f;
            for (long record = whole(b.low - offset); record <= whole(b.high - offset); ++record) {
                const std::string what =
                    "EDT accepts heights in shoes of " + accepted(heightFactor, s) + ": " +
                    sexNames[s] + " " + std::to_string(record + long(offset)) +
                    " inches in shoes would read RWTTAB record " + std::to_string(record);
                if (record < 1 || record > wt.count()) {
                    add(edt, heightFactor - 1,
                        what + "; rwttab.csv has records 1.." + std::to_string(wt.count()));
                    break;
                }
                const Keys& keys = wt.row(int(record - 1)).keys;
                if (keys[1] != s) {
                    add(edt, heightFactor - 1,
                        what + ", which holds the weights of " + sexNames[keys[1]] + " " +
                            std::to_string(keys[2]) + " inches in shoes");
                    break;
                }
            }
        }
    }

    // RTOP12 and RDTH records of every group and age that EDT accepts.
    void checkAges() {
        const Table& edt = table("EDT");
        const Table& top = table("RTOP12");
        const int count = std::min(top.count(), table("RDTH").count());
        for (int group = 1; group <= 4; ++group) {
            const int s = group % 2 == 1 ? 1 : 2;
            const Bounds b = bounds(ageFactor, s);
            if (b.low > b.high || b.high - b.low > 1000) continue;
            const float base = float(group) * 66.0f - 75.0f;
            for (long record = whole(base + b.low); record <= whole(base + b.high); ++record) {
                const std::string what =
                    "EDT accepts ages " + accepted(ageFactor, s) + ": " + groupNames[group] +
                    " aged " + std::to_string(record - 66 * group + 75) +
                    " would read RTOP12 and RDTH record " + std::to_string(record);
                if (record < 1 || record > count) {
                    add(edt, ageFactor - 1,
                        what + "; the tables have records 1.." + std::to_string(count));
                    break;
                }
                if (top.row(int(record - 1)).keys[0] != group) {
                    add(edt, ageFactor - 1,
                        what + ", which holds " + top.layout->rowName(int(record - 1)));
                    break;
                }
            }
        }
    }

    // RSMOHED records of the smoking lines: years since quitting (0 read as 10) by class, and
    // the recommendation's rows 10 and 1.
    void checkSmokingTexts() {
        const Table& edt = table("EDT");
        const Table& texts = table("RSMOHED");
        for (int s = 1; s <= 2; ++s) {
            const Bounds years = bounds(yearsFactor, s);
            const Bounds classes = bounds(smokingFactor, s);
            if (years.low > years.high || classes.low > classes.high ||
                years.high - years.low > 1000 || classes.high - classes.low > 1000) {
                continue;
            }
            const long firstClass = std::max(1L, whole(classes.low));
            const long lastClass = whole(classes.high);
            long highest = 0, lowest = 1;
            for (long a = whole(years.low); a <= whole(years.high); ++a) {
                const long row = a == 0 ? 10 : a;
                for (long b = firstClass; b <= lastClass; ++b) {
                    highest = std::max(highest, 6 * (row - 1) + b);
                    lowest = std::min(lowest, 6 * (row - 1) + b);
                }
            }
            if (firstClass <= 6 && lastClass >= 1) {
                highest = std::max(highest, 54 + std::min(6L, lastClass));
            }
            if (lowest < 1 || highest > texts.count()) {
                add(edt, yearsFactor - 1,
                    "EDT accepts years since quitting " + range(yearsFactor, s) +
                        " and smoking classes " + accepted(smokingFactor, s) +
                        ": the smoking lines would read RSMOHED record " +
                        std::to_string(lowest < 1 ? lowest : highest) +
                        "; smoking_texts.csv has records 1.." + std::to_string(texts.count()));
            }
        }
    }

    // RPRTHED wordings of the factors the detail page and the recommendations print as text.
    void checkLevels() {
        const Table& edt = table("EDT");
        const Table& m1 = table("M1");
        const Table& levels = table("RPRTHED");
        std::vector<int> highestResult(39, 0);
        std::vector<bool> inM1(39, false);
        for (int r = 0; r < m1.count(); ++r) {
            const int factor = m1.cell(r, 1).integer;
            if (factor >= 1 && factor <= 38 && factor != milesFactor && factor != pressureFactor &&
                factor != weightFactor && factor != smokingFactor) {
                inM1[std::size_t(factor)] = true;
            }
        }
        std::vector<bool> printed = inM1;
        for (const TextRule& rule : textRules) {
            printed[std::size_t(rule.factor)] = true;
            highestResult[std::size_t(rule.factor)] = rule.highestResult;
        }
        for (int factor = 1; factor <= 38; ++factor) {
            if (!printed[std::size_t(factor)]) continue;
            for (int s = 1; s <= 2; ++s) {
                const Bounds b = bounds(factor, s);
                if (b.never() || b.low > b.high) continue;
                const long highestValue =
                    std::max(whole(b.high), long(highestResult[std::size_t(factor)]));
                // Category factors of M1 rows are reported with their rows.
                if (!inM1[std::size_t(factor)] && (whole(b.high) > 7 || whole(b.low) < 0)) {
                    add(edt, factor - 1,
                        "the recommendations print factor " + std::to_string(factor) +
                            " by its seven RPRTHED wordings, but EDT accepts " +
                            accepted(factor, s));
                    break;
                }
                const long record = 7L * (factor - 1) + std::min(highestValue, 7L);
                if (record > levels.count()) {
                    add(levels, -1,
                        "the report reads record " + std::to_string(record) + " (" +
                            levels.layout->rowName(int(record - 1)) + "), but levels.csv " +
                            "has records 1.." + std::to_string(levels.count()));
                    break;
                }
            }
        }
    }

    const TableSet& set_;
    Problems& problems_;
};

}  // namespace

void checkTableSet(const TableSet& set, Problems& problems) {
    Checker(set, problems).run();
}

}  // namespace tabletools
