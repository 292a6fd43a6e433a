#include "tools/checks.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "appraisal/rules.h"
#include "console/basic_number.h"
#include "formats/table_files.h"
#include "tools/source_text.h"

namespace tabletools {

namespace {

namespace factor = formats::factor;
namespace rules = appraisal::rules;

const char* const sexNames[] = {"", "men", "women"};

// "21, 25 and 26": the causes of a rule table, in rising order.
template <class Entries>
std::string causeList(const Entries& entries) {
    std::vector<int> causes;
    for (const auto& entry : entries)
        causes.push_back(entry.cause);
    std::sort(causes.begin(), causes.end());
    std::string out;
    for (std::size_t i = 0; i < causes.size(); ++i) {
        if (i > 0) out += i + 1 == causes.size() ? " and " : ", ";
        out += std::to_string(causes[i]);
    }
    return out;
}

template <class Entries>
bool listsCause(const Entries& entries, int cause) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const auto& entry) { return entry.cause == cause; });
}

// The limits of EDT as the program loads them, from the table's rows.
formats::EdtLimits limitsOf(const Table& edt) {
    formats::EdtLimits limits{};
    const Layout& layout = *edt.layout;
    formats::forEachItem(formats::edt, [&](const formats::ItemIndex& i) {
        limits[std::size_t(i[0])][std::size_t(i[1])][std::size_t(i[2])] =
            edt.cell(layout.rowOf(i), layout.columnOf(i)).real;
    });
    return limits;
}

formats::M1Row m1RowOf(const Table& m1, int index) {
    formats::M1Row row;
    for (std::size_t c = 0; c < formats::m1Columns.size(); ++c)
        row.*formats::m1Columns[c] = m1.cell(index, int(c)).integer;
    return row;
}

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
    Checker(const TableSet& set, Problems& problems)
        : set_(set), problems_(problems), limits_(limitsOf(table(formats::edt.fileName))) {}

    void run() {
        checkBounds();
        checkPrintable();
        checkM1();
        checkLeadingCauses();
        checkRiskAges();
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
    Bounds bounds(int factorNo, int sex) const {
        if (factorNo == factor::raceSexGroup) return Bounds{1, formats::raceSexGroupCount};
        const auto& limit = limits_[std::size_t(factorNo)];
        return Bounds{limit[formats::lowestAccepted][std::size_t(sex)],
                      limit[formats::highestAccepted][std::size_t(sex)]};
    }

    // The row of EDT that gives a factor's limits.
    int edtRow(int factorNo) const { return factorNo - formats::edt.ranges[0].first; }

    std::string range(int factorNo, int sex) const {
        const Bounds b = bounds(factorNo, sex);
        return number(b.low) + ".." + number(b.high);
    }
    std::string accepted(int factorNo, int sex) const {
        return range(factorNo, sex) + " for " + sexNames[sex];
    }

    void checkBounds() {
        const Table& edt = table(formats::edt.fileName);
        for (int factorNo = factor::age; factorNo <= formats::factorCount; ++factorNo) {
            for (int sex = 1; sex <= formats::sexCount; ++sex) {
                const Bounds b = bounds(factorNo, sex);
                if (b.low > b.high) {
                    add(edt, edtRow(factorNo),
                        std::string("the lowest value accepted for ") + sexNames[sex] + ", " +
                            number(b.low) + ", is above the highest, " + number(b.high));
                }
            }
        }
    }

    // Each figure against the narrowest report field that shows it.
    void checkPrintable() {
        const Table& rm2 = table(formats::rm2.fileName);
        for (int r = 0; r < rm2.count(); ++r) {
            for (int v = 0; v < int(formats::rm2Fields.size()); ++v) {
                const float value = rm2.mbfValue(r, v);
                if (!fits(value, 5, 1)) {
                    add(rm2, r,
                        "v" + std::to_string(v + 1) + " " + number(value) +
                            " does not print in the ###.# field of a partial risk");
                }
            }
        }
        const Table& ow = table(formats::owTab.fileName);
        for (int r = 0; r < ow.count(); ++r) {
            for (int c = 0; c < formats::owTab.ranges[1].count(); ++c) {
                if (!fits(ow.cell(r, c).real, 5, 1)) {
                    add(ow, r,
                        "col" + std::to_string(c + 1) + " " + number(ow.cell(r, c).real) +
                            " does not print in the ###.# field of a partial risk");
                }
            }
        }
        for (const char* name : {formats::sysTab.fileName, formats::diaTab.fileName}) {
            const Table& bp = table(name);
            for (int r = 0; r < bp.count(); ++r) {
                if (!fits(bp.cell(r, 0).real, 3, 1)) {
                    add(bp, r,
                        "top_risk " + number(bp.cell(r, 0).real) +
                            " does not print in the #.# field of a blood-pressure partial risk");
                }
            }
        }
        const Table& dth = table(formats::rdth.fileName);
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
        const Table& wt = table(formats::rwttab.fileName);
        for (int r = 0; r < wt.count(); ++r) {
            for (int v = 0; v < int(formats::rwttabFields.size()); ++v) {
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
        const Table& titles = table(formats::titles.fileName);
        for (int r = 0; r < titles.count(); ++r) {
            // The cause column of the detail page is 32 wide, the label of the two closing
            // rows of the summary table 31.
            const std::size_t width = r < formats::causeCount ? 32 : 31;
            const std::string& title = titles.cell(r, 0).text;
            if (title.size() > width) {
                add(titles, r,
                    "\"" + title + "\" is " + std::to_string(title.size()) +
                        " characters; the report shows " + std::to_string(width));
            }
        }
    }

    void checkM1() {
        const Table& m1 = table(formats::m1.fileName);
        std::vector<bool> evaluable(std::size_t(m1.count()), false);
        for (int r = 0; r < m1.count(); ++r) {
            const formats::M1Row m1Row = m1RowOf(m1, r);
            const int cause = m1Row.cause, factorNo = m1Row.factor, sex = m1Row.sex;
            const std::string row = "row " + std::to_string(r + 1) + ": ";
            bool ok = true;
            auto fail = [&](const std::string& what) {
                add(m1, r, row + what);
                ok = false;
            };
            if (cause < 1 || cause > formats::causeCount) {
                fail("cause " + std::to_string(cause) + " is not 1.." +
                     std::to_string(formats::causeCount));
            }
            if (factorNo < 1 || factorNo > formats::factorCount) {
                fail("factor " + std::to_string(factorNo) + " is not 1.." +
                     std::to_string(formats::factorCount));
                continue;
            }
            if (sex < 0 || sex > formats::sexCount) {
                fail("sex " + std::to_string(sex) + " is not 0 (both), 1 or 2");
            }
            if (rules::ageDependence(m1Row, 0) == rules::AgeTest::tableError) {
                fail("age_kind " + std::to_string(m1Row.ageKind) + " is not 1, 2 or 3");
            }
            const rules::Method method = rules::methodFor(factorNo);
            if (method == rules::Method::weight && !listsCause(rules::weightCauses, cause)) {
                fail("weight rows can be evaluated for causes " + causeList(rules::weightCauses) +
                     " only");
            }
            if (method == rules::Method::smoking && !listsCause(rules::smokingCauses, cause)) {
                fail("smoking rows can be evaluated for causes " + causeList(rules::smokingCauses) +
                     " only");
            }
            if (rules::readsRm2Category(method)) {
                // The value made whole picks one of the RM2 fields.
                const long categories = long(formats::rm2Fields.size());
                for (int s = 1; s <= formats::sexCount; ++s) {
                    if (sex != 0 && sex != s) continue;
                    const Bounds b = bounds(factorNo, s);
                    if (b.never()) continue;
                    if (whole(b.high) > categories || whole(b.low) < 0) {
                        fail("factor " + std::to_string(factorNo) +
                             " is looked up by category in RM2 values 1.." +
                             std::to_string(categories) + ", but EDT accepts " +
                             accepted(factorNo, s));
                        break;
                    }
                }
            }
            evaluable[std::size_t(r)] = ok;
        }

        // Their RM2 records also multiply the total risks of the pairs' causes.
        for (const rules::MultiplierPair& m : rules::multiplierPairs) {
            const formats::M1Row m1Row = m1RowOf(m1, m.rm2Record - 1);
            if (m1Row.cause != m.cause || m1Row.factor != m.factorNo) {
                add(m1, m.rm2Record - 1,
                    "row " + std::to_string(m.rm2Record) + " must tie factor " +
                        std::to_string(m.factorNo) + " to cause " + std::to_string(m.cause) +
                        ": RM2 record " + std::to_string(m.rm2Record) +
                        " multiplies the total risk of cause " + std::to_string(m.cause));
            }
        }

        // At most maxFactorsPerCause rows of one cause can be evaluated for one person.
        std::set<int> reported;
        for (int s = 1; s <= formats::sexCount; ++s) {
            const Bounds ages = bounds(factor::age, s);
            // Ages far beyond the tables' are reported by checkAges.
            if (ages.low > ages.high || ages.high - ages.low > 200 || std::fabs(ages.low) > 1e6 ||
                std::fabs(ages.high) > 1e6) {
                continue;
            }
            const int firstClass = int(std::trunc(ages.low / 5.0f));
            const int lastClass = int(std::trunc(ages.high / 5.0f));
            for (int ageClass = firstClass; ageClass <= lastClass; ++ageClass) {
                std::vector<int> counts(formats::causeCount + 1, 0);
                for (int r = 0; r < m1.count(); ++r) {
                    if (!evaluable[std::size_t(r)]) continue;
                    const formats::M1Row m1Row = m1RowOf(m1, r);
                    if (m1Row.sex != 0 && m1Row.sex != s) continue;
                    if (bounds(m1Row.factor, s).never()) continue;
                    if (rules::ageDependence(m1Row, ageClass) != rules::AgeTest::applies) continue;
                    const int cause = m1Row.cause;
                    if (++counts[std::size_t(cause)] == rules::maxFactorsPerCause + 1 &&
                        reported.insert(cause).second) {
                        const float from = std::max(ages.low, float(5 * ageClass));
                        const float to = std::min(ages.high, float(5 * ageClass + 4));
                        add(m1, r,
                            "cause " + std::to_string(cause) + " has " +
                                std::to_string(rules::maxFactorsPerCause + 1) + " rows for " +
                                sexNames[s] + " aged " + number(from) + "-" + number(to) +
                                "; at most " + std::to_string(rules::maxFactorsPerCause) +
                                " rows of a cause can be evaluated for one person");
                    }
                }
            }
        }
    }

    void checkLeadingCauses() {
        const Table& top = table(formats::rtop12.fileName);
        const Table& dth = table(formats::rdth.fileName);
        const Table& ages = table(formats::ageTab.fileName);
        if (top.count() != dth.count()) {
            add(dth, -1,
                "RDTH has " + std::to_string(dth.count()) + " records and RTOP12 " +
                    std::to_string(top.count()) + "; both hold one record per group and age");
        }
        for (int r = 0; r < std::min(top.count(), dth.count()); ++r) {
            const std::string who = top.layout->rowName(r) + ": ";
            for (int j = 0; j < 12; ++j) {
                const int cause = top.cell(r, j).integer;
                if (cause < 1 || cause > formats::causeCount) {
                    add(top, r,
                        who + "c" + std::to_string(j + 1) + " " + std::to_string(cause) +
                            " is not a cause 1.." + std::to_string(formats::causeCount));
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
            const int group = int(top.row(r).keys[0]), age = int(top.row(r).keys[1]);
            const float average = ages.cell(age - formats::ageTab.ranges[0].first, group - 1).real;
            if (std::fabs(double(total) - double(average)) > 0.5) {
                add(dth, r,
                    who + "d1..d13 add up to " + number(total) + ", but AGETAB gives " +
                        number(average) + " for " + groupName(group) + " aged " +
                        std::to_string(age));
            }
        }
    }

    // The risk age of a total below the figure of the first age searched is interpolated from
    // the age before; the same figure at both ages would divide by zero.
    void checkRiskAges() {
        const Table& ages = table(formats::ageTab.fileName);
        const int firstRow = rules::firstRiskAge - formats::ageTab.ranges[0].first;
        for (int g = 0; g < formats::raceSexGroupCount; ++g) {
            const float below = ages.cell(firstRow - 1, g).real;
            const float first = ages.cell(firstRow, g).real;
            if (below == first) {
                add(ages, firstRow - 1,
                    "g" + std::to_string(g + 1) + " " + number(below) + " at age " +
                        std::to_string(rules::firstRiskAge - 1) + " is the figure of age " +
                        std::to_string(rules::firstRiskAge) + ": the risk age of " +
                        groupName(g + 1) + " whose total chance is below it divides by zero");
            }
        }
    }

    // RWTTAB record of every height in shoes that EDT accepts.
    void checkHeights() {
        const Table& edt = table(formats::edt.fileName);
        const Table& wt = table(formats::rwttab.fileName);
        for (int s = 1; s <= formats::sexCount; ++s) {
            const Bounds b = bounds(factor::heightInShoes, s);
            if (b.low > b.high || b.high - b.low > 1000) continue;
            const long lastRecord = whole(formats::rwtKey(b.high, s));
            for (long record = whole(formats::rwtKey(b.low, s)); record <= lastRecord; ++record) {
                const long height = record - formats::rwtKey(0L, s);
                const std::string what =
                    "EDT accepts heights in shoes of " + accepted(factor::heightInShoes, s) + ": " +
                    sexNames[s] + " " + std::to_string(height) +
                    " inches in shoes would read RWTTAB record " + std::to_string(record);
                if (record < 1 || record > wt.count()) {
                    add(edt, edtRow(factor::heightInShoes),
                        what + "; rwttab.csv has records 1.." + std::to_string(wt.count()));
                    break;
                }
                const Keys& keys = wt.row(int(record - 1)).keys;
                if (keys[1] != s) {
                    add(edt, edtRow(factor::heightInShoes),
                        what + ", which holds the weights of " + sexNames[keys[1]] + " " +
                            std::to_string(keys[2]) + " inches in shoes");
                    break;
                }
            }
        }
    }

    // RTOP12 and RDTH records of every group and age that EDT accepts.
    void checkAges() {
        const Table& edt = table(formats::edt.fileName);
        const Table& top = table(formats::rtop12.fileName);
        const int count = std::min(top.count(), table(formats::rdth.fileName).count());
        for (int group = 1; group <= formats::raceSexGroupCount; ++group) {
            const int s = group % 2 == 1 ? 1 : 2;
            const Bounds b = bounds(factor::age, s);
            if (b.low > b.high || b.high - b.low > 1000) continue;
            const long lastRecord = whole(formats::groupAgeKey(float(group), b.high));
            for (long record = whole(formats::groupAgeKey(float(group), b.low));
                 record <= lastRecord; ++record) {
                const long age = record - formats::groupAgeKey(long(group), 0L);
                const std::string what = "EDT accepts ages " + accepted(factor::age, s) + ": " +
                                         groupName(group) + " aged " + std::to_string(age) +
                                         " would read RTOP12 and RDTH record " +
                                         std::to_string(record);
                if (record < 1 || record > count) {
                    add(edt, edtRow(factor::age),
                        what + "; the tables have records 1.." + std::to_string(count));
                    break;
                }
                if (top.row(int(record - 1)).keys[0] != group) {
                    add(edt, edtRow(factor::age),
                        what + ", which holds " + top.layout->rowName(int(record - 1)));
                    break;
                }
            }
        }
    }

    // RSMOHED records of the smoking lines: years since quitting (0 read as the last row) by
    // class on the detail page, and the rows the recommendation of stopping reads.
    void checkSmokingTexts() {
        const Table& edt = table(formats::edt.fileName);
        const Table& texts = table(formats::rsmohed.fileName);
        for (int s = 1; s <= formats::sexCount; ++s) {
            const Bounds years = bounds(factor::yearsSinceQuitting, s);
            const Bounds classes = bounds(factor::smokingClass, s);
            if (years.low > years.high || classes.low > classes.high ||
                years.high - years.low > 1000 || classes.high - classes.low > 1000) {
                continue;
            }
            const long firstClass = std::max(1L, whole(classes.low));
            const long lastClass = whole(classes.high);
            long highest = 0, lowest = 1;
            for (long a = whole(years.low); a <= whole(years.high); ++a) {
                const long row = a == 0 ? formats::lastYearsRow : a;
                for (long b = firstClass; b <= lastClass; ++b) {
                    highest = std::max(highest, formats::smokingKey(row, b));
                    lowest = std::min(lowest, formats::smokingKey(row, b));
                }
            }
            // The smokers the change rules make stop: their from-text is in the last row.
            const long highestSmoker = formats::highestSmokingClass - 1;
            if (firstClass <= highestSmoker && lastClass >= 1) {
                highest =
                    std::max(highest, formats::smokingKey(long(formats::lastYearsRow),
                                                          std::min(highestSmoker, lastClass)));
            }
            if (lowest < 1 || highest > texts.count()) {
                add(edt, edtRow(factor::yearsSinceQuitting),
                    "EDT accepts years since quitting " + range(factor::yearsSinceQuitting, s) +
                        " and smoking classes " + accepted(factor::smokingClass, s) +
                        ": the smoking lines would read RSMOHED record " +
                        std::to_string(lowest < 1 ? lowest : highest) +
                        "; smoking_texts.csv has records 1.." + std::to_string(texts.count()));
            }
        }
    }

    // RPRTHED wordings of the factors the detail page and the recommendations print as text.
    void checkLevels() {
        const Table& edt = table(formats::edt.fileName);
        const Table& m1 = table(formats::m1.fileName);
        const Table& levels = table(formats::rprthed.fileName);
        const long levelCount = formats::levelsPerFactor;
        std::vector<long> highestResult(formats::factorCount + 1, 0);
        std::vector<bool> inM1(formats::factorCount + 1, false);
        for (int r = 0; r < m1.count(); ++r) {
            const int factorNo = m1RowOf(m1, r).factor;
            if (factorNo >= 1 && factorNo <= formats::factorCount &&
                rules::methodFor(factorNo) == rules::Method::categoryLookup) {
                inM1[std::size_t(factorNo)] = true;
            }
        }
        std::vector<bool> printed = inM1;
        for (const rules::ChangeRule& rule : rules::changeRules) {
            if (rules::recommendationLineFor(float(rule.factorNo)) !=
                rules::RecommendationLine::levelTexts) {
                continue;
            }
            printed[std::size_t(rule.factorNo)] = true;
            highestResult[std::size_t(rule.factorNo)] = whole(rules::highestResult(rule));
        }
        for (int factorNo = 1; factorNo <= formats::factorCount; ++factorNo) {
            if (!printed[std::size_t(factorNo)]) continue;
            for (int s = 1; s <= formats::sexCount; ++s) {
                const Bounds b = bounds(factorNo, s);
                if (b.never() || b.low > b.high) continue;
                const long highestValue =
                    std::max(whole(b.high), highestResult[std::size_t(factorNo)]);
                // Category factors of M1 rows are reported with their rows.
                if (!inM1[std::size_t(factorNo)] &&
                    (whole(b.high) > levelCount || whole(b.low) < 0)) {
                    add(edt, edtRow(factorNo),
                        "the recommendations print factor " + std::to_string(factorNo) +
                            " by its seven RPRTHED wordings, but EDT accepts " +
                            accepted(factorNo, s));
                    break;
                }
                const long record =
                    formats::levelKey(long(factorNo), std::min(highestValue, levelCount));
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
    formats::EdtLimits limits_;
};

}  // namespace

void checkTableSet(const TableSet& set, Problems& problems) {
    Checker(set, problems).run();
}

}  // namespace tabletools
