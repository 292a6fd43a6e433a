#include "appraisal/risk.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "appraisal/conditions.h"
#include "appraisal/notes.h"
#include "appraisal/tables.h"
#include "console/basic_number.h"

namespace appraisal {

namespace {

constexpr int lastLeadingRank = 12;
constexpr int otherCausesRank = 13;
constexpr int totalRank = 14;

bool isMultiplierPair(int cause, int factorNo) {
    return rules::multiplierPairOf(cause, factorNo) != nullptr;
}

// The causes among the twelve of the pass, looked up by cause number for each row. A row
// whose cause or factor number lies outside 1..52 or 1..38 refers to nothing the program holds
// (an unset row reads as zeros); such a row never applies, and its cause is never leading.
std::array<bool, causeCount + 1> leadingCausesOf(const PassResult& result) {
    std::array<bool, causeCount + 1> leading{};
    for (int j = 1; j <= lastLeadingRank; ++j) {
        const int cause = result.topCause[j];
        if (cause >= 1 && cause <= causeCount) leading[std::size_t(cause)] = true;
    }
    return leading;
}

bool isLeadingCause(const std::array<bool, causeCount + 1>& leading, int cause) {
    return unsigned(cause) <= unsigned(causeCount) && leading[std::size_t(cause)];
}

bool isKnownFactor(int factorNo) {
    return unsigned(factorNo - 1) < unsigned(factorCount);
}

float rm2Field(OpenTable& rm2, int record, float factorValue) {
    return rm2FieldOf(rm2, record, categoryIndex(factorValue));
}

// Lists the row's factor under its cause. A cause has ten places; rows beyond the tenth still
// act on the risk but are not listed.
void listRowUnderCause(PassAccumulators& acc, int cause, int factorNo) {
    if (acc.factorCount[cause] >= maxFactorsPerCause) return;
    acc.factorCount[cause] = std::int16_t(acc.factorCount[cause] + 1);
    acc.causeFactor[acc.factorCount[cause]][cause] = std::int16_t(factorNo);
}

// Sums and counts start at 0, products at 1; index 0 is never written and stays 0.
// Whole-array stores of fixed size, which the compiler makes a few wide moves.
void resetAccumulators(PassAccumulators& acc) {
    static constexpr Table1<float, causeCount> freshProducts = [] {
        Table1<float, causeCount> products{};
        std::fill(products.begin() + 1, products.end(), 1.0f);
        return products;
    }();
    acc.aboveOneSum = {};
    acc.aboveOneCount = {};
    acc.atMostOneProduct = freshProducts;
    acc.factorCount = {};
}

// The reset of only the causes in `causes`.
void resetAccumulators(PassAccumulators& acc, RowInputs::Causes causes) {
    for (; causes != 0; causes &= causes - 1) {
        const auto c = std::size_t(std::countr_zero(causes));
        acc.aboveOneSum[c] = 0;
        acc.aboveOneCount[c] = 0;
        acc.atMostOneProduct[c] = 1;
        acc.factorCount[c] = 0;
    }
}

// The pass set-up but for the accumulators, which the walk resets.
void setUpPass(Host& host, Storage& s, PassFiles& files) {
    auto& a = s.appraisal;
    a.ageBy5 = s.person.factor[f::age] / 5.0f;
    a.ageClass = host.whole(std::trunc(a.ageBy5), "computing the age class");
    files.rm2.open(host, formats::rm2);
    weightSetUp(host, s, files);
    files.rtop12.open(host, formats::rtop12);
    const long record = topRecordNo(s.person.factor[f::raceSexGroup], s.person.factor[f::age]);
    const auto causes = topCausesOf(files.rtop12, record);
    std::copy(causes.begin(), causes.end(), s.passResult.topCause.begin());
    files.topCausesRecord = record;
}

// The total risk of a cause from its accumulators; a cause number the program holds no
// accumulators for (such as the 0 of an empty RTOP12 record) is taken at the average, 1.
float totalRiskOf(const PassAccumulators& acc, int cause) {
    if (cause < 1 || cause > causeCount) return 1.0f;
    return (acc.aboveOneSum[cause] - float(acc.aboveOneCount[cause])) + acc.atMostOneProduct[cause];
}

}  // namespace

void PassFiles::closeAtEndOfPass() {
    rtop12.close();
    topCausesRecord.reset();
    rdth.close();
    rm2.close();
}

namespace {

// The text of a trace line to the start of its buffer. Trace texts are short: they go as two
// pieces that overlap, without a call of the library's memcpy.
char* copyTraceText(char* p, std::string_view text) {
    const char* t = text.data();
    const std::size_t n = text.size();
    if (n > 16) {
        std::memcpy(p, t, n);
    } else if (n >= 8) {
        std::memcpy(p, t, 8);
        std::memcpy(p + n - 8, t + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(p, t, 4);
        std::memcpy(p + n - 4, t + n - 4, 4);
    } else if (n > 0) {
        p[0] = t[0];
        p[n / 2] = t[n / 2];
        p[n - 1] = t[n - 1];
    }
    return p + n;
}

// The line without the blanks after its last shown byte.
std::size_t shownLengthOf(std::string_view line) {
    std::size_t n = line.size();
    while (n > 0 && line[n - 1] == ' ')
        --n;
    return n;
}

// A trace line with numbers, built in one buffer on the stack; a line too long for it (no trace
// text is) takes a string. A line `plain` (its text checked when compiled) goes to the screen
// unchecked. Out of line: a line of text alone then goes on saving no registers.
[[gnu::noinline]] void writeNumberedTraceLine(Host& host, std::string_view text,
                                              std::initializer_list<float> numbers, bool plain) {
    constexpr std::size_t room = 256;
    if (text.size() + numbers.size() * console::freeFormRoom > room) {
        std::string line(text);
        for (const float n : numbers)
            console::appendFreeForm(line, n);
        host.screenLine(line);
        return;
    }
    char line[room];
    char* p = copyTraceText(line, text);
    for (const float n : numbers)
        p = console::writeFreeFormKept(p, n);
    const std::string_view built(line, std::size_t(p - line));
    if (plain) {
        host.screenPlainLine(built, shownLengthOf(built));
    } else {
        host.screenLine(built);
    }
}

}  // namespace

void writeTraceLine(Host& host, std::string_view text, std::initializer_list<float> numbers) {
    if (numbers.size() == 0) {
        host.screenLine(text);
        return;
    }
    writeNumberedTraceLine(host, text, numbers, false);
}

void writePlainTraceLine(Host& host, TraceText text, std::initializer_list<float> numbers) {
    if (numbers.size() == 0) {
        host.screenPlainLine(text.text, shownLengthOf(text.text));
        return;
    }
    writeNumberedTraceLine(host, text.text, numbers, true);
}

void reportTableError(Host& host, Storage& s, TableError error) {
    forEachStatement(error, [&](const Statement& build) { host.printStatement(build); });
    s.appraisal.tableErrors.push_back(error);
}

int categoryIndex(float factorValue) {
    // The nearest whole number, halves away from zero, without the library call: below 1.5
    // (or not a number) it is 1 or less, from 6.5 it is 7 or more, and between them adding
    // the half (exact in double) and cutting off gives it.
    const double v = factorValue;
    if (!(v >= 1.5)) return 1;
    if (v >= 6.5) return 7;
    return int(v + 0.5);
}

void keepAppraisedPartialRisks(Appraisal& a) {
    if (a.allCellsChanged) {
        a.appraisedPartialRisk = a.partialRisk;
    } else {
        for (int i = 0; i < a.changedCellCount; ++i) {
            const auto [n, c] = a.changedCells[std::size_t(i)];
            a.appraisedPartialRisk[n][c] = a.partialRisk[n][c];
        }
    }
    a.changedCellCount = 0;
    a.allCellsChanged = false;
}

namespace {

// The number lines of the category lookups, kept by row and category: the line stays the same
// while the cause, the factor and the RM2 field it shows are, so it is built once for them.
// The three are kept as one key, so that the usual case, the same line again, is one compare.
struct KeptLookupLine {
    static std::uint64_t keyOf(int cause, int factorNo, float v) {
        return std::uint64_t(std::uint16_t(cause)) << 48 |
               std::uint64_t(std::uint16_t(factorNo)) << 32 | std::bit_cast<std::uint32_t>(v);
    }
    std::uint64_t key = keyOf(-1, -1, 0.0f);
    std::uint8_t length = 0;
    std::uint8_t shownLength = 0;  // without the blank after the last number
    char text[3 * console::freeFormRoom];
};
using KeptLookupLines = std::array<KeptLookupLine, (m1RowCount + 1) * 8>;

// The lookup lines kept on this thread, made at its first traced lookup. A traced walk asks
// once a pass and hands them to each lookup.
KeptLookupLines& keptLookupLines() {
    thread_local std::unique_ptr<KeptLookupLines> kept;
    if (!kept) kept = std::make_unique<KeptLookupLines>();
    return *kept;
}

// Inline in both traced lookups: as a call it costs more than it does. `inRange` when the
// caller knows the row to be 1..m1RowCount and the category 1..7 (a planned row's lookup).
template <bool inRange>
[[gnu::always_inline]] inline void writeLookupLine(Host& host, KeptLookupLines& kept, int row,
                                                   int category, int cause, int factorNo, float v) {
    if (!inRange && (unsigned(row) > unsigned(m1RowCount) || unsigned(category) > 7u)) {
        writeTraceLine(host, "", {float(cause), float(factorNo), v});
        return;
    }
    KeptLookupLine& line = kept[std::size_t(row * 8 + category)];
    const std::uint64_t key = KeptLookupLine::keyOf(cause, factorNo, v);
    if (line.key != key) {
        char* p = console::writeFreeFormKept(line.text, float(cause));
        p = console::writeFreeFormKept(p, float(factorNo));
        p = console::writeFreeFormKept(p, v);
        line.length = std::uint8_t(p - line.text);
        line.shownLength = std::uint8_t(shownLengthOf({line.text, line.length}));
        line.key = key;
    }
    // Free-form numbers are plain ASCII.
    host.screenPlainLine(std::string_view(line.text, line.length), line.shownLength);
}

}  // namespace

namespace {

// The lookup's effect on the risk (a multiplier pair's is applied with the leading causes);
// made inline, as it runs for most rows of the walk.
[[gnu::always_inline]] inline void foldLookedUpRisk(Storage& s, int cause, int factorNo, float v) {
    setPartialRisk(s.appraisal, factorNo, cause, v);
    foldPartialRisk(s.accumulators, cause, v);
}

// The first trace line of every traced lookup.
constexpr std::string_view otherFactorsLine = "OTHER FACTORS";

// The lookup with its two trace lines, kept out of the walk so that the walk without a trace
// stays small.
[[gnu::noinline]] float tracedCategoryLookup(Host& host, Storage& s, PassFiles& files, int row,
                                             int cause, int factorNo, bool multiplierPair) {
    host.screenPlainLine(otherFactorsLine, otherFactorsLine.size());
    const int category = categoryIndex(s.person.factor[factorNo]);
    const float v = rm2FieldOf(files.rm2, row, category);
    writeLookupLine<false>(host, keptLookupLines(), row, category, cause, factorNo, v);
    if (!multiplierPair) foldLookedUpRisk(s, cause, factorNo, v);
    return v;
}

// The same for a planned row, read from the plan's entry: the walk hands over one reference
// instead of four values, and RM2 decoded whole is taken at the entry's place.
[[gnu::noinline]] float tracedPlannedLookup(Host& host, Storage& s, PassFiles& files,
                                            const float* wholeRm2, const RowPlan::Row& p,
                                            KeptLookupLines& kept) {
    host.screenPlainLine(otherFactorsLine, otherFactorsLine.size());
    const int category = categoryIndex(s.person.factor[p.factorNo]);
    const float v = wholeRm2 ? wholeRm2[p.rm2Place + std::size_t(category - 1)]
                             : rm2FieldOf(files.rm2, p.row, category);
    // A plan holds rows 1..m1RowCount, and categoryIndex gives 1..7.
    writeLookupLine<true>(host, kept, p.row, category, p.cause, p.factorNo, v);
    if (p.step != RowPlan::Step::multiplierPair) foldLookedUpRisk(s, p.cause, p.factorNo, v);
    return v;
}

// RM2 decoded whole (every M1 row a record), when the host holds it so: a lookup then takes
// its field without asking the open table each row.
const float* wholeRm2Of(const PassFiles& files) {
    return files.rm2.decodedRecords(m1RowCount, formats::rm2Fields.size());
}

// The RM2 field of a row for a factor value, from RM2 decoded whole when there is one.
inline float rm2FieldFor(PassFiles& files, const float* wholeRm2, int row, float factorValue) {
    const int k = categoryIndex(factorValue);
    if (wholeRm2)
        return wholeRm2[std::size_t(row - 1) * formats::rm2Fields.size() + std::size_t(k - 1)];
    return rm2FieldOf(files.rm2, row, k);
}

// categoryLookup with the host's wish for a trace and the row's being a multiplier pair
// known to the caller (the walk asks the host once a pass, not once a row); gives the value
// looked up.
inline float lookUpCategory(Host& host, Storage& s, PassFiles& files, const float* wholeRm2,
                            int row, int cause, int factorNo, bool tracing, bool multiplierPair) {
    if (tracing) return tracedCategoryLookup(host, s, files, row, cause, factorNo, multiplierPair);
    const float v = rm2FieldFor(files, wholeRm2, row, s.person.factor[factorNo]);
    if (!multiplierPair) foldLookedUpRisk(s, cause, factorNo, v);
    return v;
}

}  // namespace

void categoryLookup(Host& host, Storage& s, PassFiles& files, int row, int cause, int factorNo) {
    lookUpCategory(host, s, files, wholeRm2Of(files), row, cause, factorNo, host.tracing(),
                   isMultiplierPair(cause, factorNo));
}

namespace {

bool planFits(const RowPlan& plan, const Storage& s) {
    const auto& top = s.passResult.topCause;
    // A compare of fixed size, which the compiler does inline.
    return plan.made && plan.sexCode == s.person.sexCode && plan.ageClass == s.appraisal.ageClass &&
           std::memcmp(plan.leadingCauses.data(), top.data() + 1, sizeof plan.leadingCauses) == 0;
}

// The place of a person's plan among the kept ones: from the leading causes, sex and age class.
std::size_t planPlace(const Storage& s, std::size_t places) {
    std::uint32_t h = std::uint32_t(s.person.sexCode) * 31u + std::uint32_t(s.appraisal.ageClass);
    for (int j = 1; j <= lastLeadingRank; ++j)
        h = h * 0x9E3779B1u + std::uint32_t(s.passResult.topCause[std::size_t(j)]);
    return (h ^ (h >> 15)) % places;
}

// What the walk does for a row of a known factor and a leading cause.
RowPlan::Step stepFor(int cause, int factorNo, rules::AgeTest age) {
    if (age == rules::AgeTest::tableError) return RowPlan::Step::tableError;
    switch (rules::methodFor(factorNo)) {
        case rules::Method::categoryLookup:
            return isMultiplierPair(cause, factorNo) ? RowPlan::Step::multiplierPair
                                                     : RowPlan::Step::categoryLookup;
        case rules::Method::miles:
            return RowPlan::Step::miles;
        case rules::Method::bloodPressure:
            return RowPlan::Step::bloodPressure;
        case rules::Method::weight:
            return RowPlan::Step::weight;
        case rules::Method::smoking:
            return RowPlan::Step::smoking;
    }
    return RowPlan::Step::categoryLookup;
}

// The rows the walk visits for the person (see RowPlan); only the test of the factor's value
// is left to the walk, as a value may change between the passes. With m1Known the caller
// knows m1 to be the one of the last call (the second pass of a person).
const RowPlan& rowPlanFor(Storage& s, bool m1Known) {
    static_assert(std::has_unique_object_representations_v<formats::M1Row>);
    RowPlans& kept = s.rowPlans;
    if (!m1Known &&
        (!kept.m1Kept || std::memcmp(kept.m1.data(), s.tables.m1.data(), sizeof kept.m1) != 0)) {
        for (RowPlan& p : kept.plans)
            p.made = false;
        kept.m1 = s.tables.m1;
        kept.m1Kept = true;
    }
    // Both passes of a person use one plan: the last one is tried before the place is worked out.
    if (planFits(kept.plans[kept.lastPlace], s)) return kept.plans[kept.lastPlace];
    const std::size_t place = planPlace(s, kept.plans.size());
    kept.lastPlace = std::uint16_t(place);
    RowPlan& plan = kept.plans[place];
    if (planFits(plan, s)) return plan;
    const auto& top = s.passResult.topCause;
    std::copy(top.begin() + 1, top.begin() + 1 + lastLeadingRank, plan.leadingCauses.begin());
    plan.sexCode = s.person.sexCode;
    plan.ageClass = s.appraisal.ageClass;
    plan.count = 0;
    plan.inputsNoted = false;
    const auto leading = leadingCausesOf(s.passResult);
    for (int row = 1; row <= m1RowCount; ++row) {
        const formats::M1Row& m1Row = kept.m1[std::size_t(row)];
        const int c = m1Row.cause;
        const int n = m1Row.factor;
        if (!isLeadingCause(leading, c) || !isKnownFactor(n)) continue;
        if (m1Row.sex != 0 && m1Row.sex != plan.sexCode) continue;
        const rules::AgeTest age = rules::ageDependence(m1Row, plan.ageClass);
        if (age == rules::AgeTest::skipped) continue;
        plan.rows[std::size_t(plan.count)] = {
            std::uint8_t(row), std::uint8_t(n), std::uint8_t(c), stepFor(c, n, age),
            std::uint16_t(std::size_t(row - 1) * formats::rm2Fields.size())};
        plan.count = std::int16_t(plan.count + 1);
    }
    plan.made = true;
    return plan;
}

}  // namespace

// A multiplier pair's factor is looked up by category, so its entry is set with the lookup.
static_assert(std::all_of(rules::multiplierPairs.begin(), rules::multiplierPairs.end(),
                          [](const rules::MultiplierPair& pair) {
                              return rules::methodFor(pair.factorNo) ==
                                     rules::Method::categoryLookup;
                          }));

namespace {

// The walk over the plan's rows. `fast` is the batch command's case, no trace and RM2 decoded
// whole, whose lookups then test for neither per row; `pass` tells its lookups which pass it
// is. With `someCauses` only the rows of the causes in `causes` are walked.
enum class KnownPass { neither, appraised, other };
template <bool fast, KnownPass pass = KnownPass::neither, bool someCauses = false>
bool walkPlan(Host& host, Storage& s, PassFiles& files, const RowPlan& plan, bool tracing,
              const float* wholeRm2, RowInputs::Causes causes = 0) {
    static_assert(!fast || pass != KnownPass::neither);
    const auto& factor = s.person.factor;
    // The count is read once: the stores of the walk could otherwise be taken to change it.
    const int count = plan.count;
    KeptLookupLines* const kept = tracing ? &keptLookupLines() : nullptr;
    for (int i = 0; i < count; ++i) {
        const RowPlan::Row& p = plan.rows[std::size_t(i)];
        if constexpr (someCauses) {
            if ((causes >> p.cause & 1) == 0) continue;
        }
        const int n = p.factorNo;
        const float value = factor[n];
        if (value == 0.0f) continue;
        const int c = p.cause;
        // Most rows are plain category lookups: they are told apart first.
        if (p.step == RowPlan::Step::categoryLookup) [[likely]] {
            if constexpr (fast) {
                const float v = wholeRm2[p.rm2Place + std::size_t(categoryIndex(value) - 1)];
                setPartialRiskIn<pass == KnownPass::appraised>(s.appraisal, n, c, v);
                foldPartialRisk(s.accumulators, c, v);
            } else if (tracing) {
                tracedPlannedLookup(host, s, files, wholeRm2, p, *kept);
            } else {
                lookUpCategory(host, s, files, wholeRm2, p.row, c, n, false, false);
            }
            listRowUnderCause(s.accumulators, c, n);
            continue;
        }
        const int row = p.row;
        switch (p.step) {
            case RowPlan::Step::tableError:
                reportTableError(host, s,
                                 {TableError::Kind::ageDependence, s.run.recordNo, c, row});
                return false;
            case RowPlan::Step::multiplierPair: {
                // The multiplier pairs get the entry the detail page shows, the value looked
                // up; their effect on the risk is applied with the leading causes.
                const float v =
                    tracing ? tracedPlannedLookup(host, s, files, wholeRm2, p, *kept)
                            : lookUpCategory(host, s, files, wholeRm2, row, c, n, false, true);
                setPartialRisk(s.appraisal, n, c, v);
                break;
            }
            case RowPlan::Step::miles:
                milesMethod(host, s, c);
                break;
            case RowPlan::Step::bloodPressure:
                bloodPressureMethod(host, s, row, c);
                break;
            case RowPlan::Step::weight:
                weightMethod(host, s, row, c);
                break;
            case RowPlan::Step::smoking:
                if (!smokingMethod(host, s, files, row, c)) return false;
                break;
            case RowPlan::Step::categoryLookup:
                break;
        }
        listRowUnderCause(s.accumulators, c, n);
    }
    return true;
}

// The place in changeRules of the rule that changes each factor; -1 where no rule does.
constexpr std::array<std::int8_t, factorCount + 1> changeRuleOfFactor = [] {
    std::array<std::int8_t, factorCount + 1> place{};
    place.fill(-1);
    for (std::size_t i = 0; i < rules::changeRules.size(); ++i) {
        auto& p = place[std::size_t(rules::changeRules[i].factorNo)];
        if (p < 0) p = std::int8_t(i);
    }
    return place;
}();

void noteFactor(RowInputs& inputs, int factorNo, RowInputs::Causes bit) {
    const int rule = changeRuleOfFactor[std::size_t(factorNo)];
    if (rule >= 0) inputs.causesOfRule[std::size_t(rule)] |= bit;
}

// Notes which factors the result of a planned row depends on, besides the person's sex and
// age class and the tables, and whether the row prints in every pass.
void noteRowInputs(RowInputs& inputs, RowPlan::Step step, int cause, int factorNo) {
    const RowInputs::Causes bit = RowInputs::Causes{1} << cause;
    noteFactor(inputs, factorNo, bit);
    switch (step) {
        case RowPlan::Step::bloodPressure:
            noteFactor(inputs, f::diastolicPressure, bit);
            inputs.pressureCauses |= bit;
            break;
        case RowPlan::Step::weight:
            // The overweight row comes from the weight, the height and the frame.
            noteFactor(inputs, f::heightInShoes, bit);
            noteFactor(inputs, f::frameSize, bit);
            // A cause the weight method knows no column for prints a table error each pass.
            if (std::none_of(rules::weightCauses.begin(), rules::weightCauses.end(),
                             [&](const rules::WeightCause& w) { return w.cause == cause; }))
                inputs.causesAlwaysWalked |= bit;
            break;
        case RowPlan::Step::smoking:
            noteFactor(inputs, f::yearsSinceQuitting, bit);
            break;
        default:
            break;
    }
}

// The inputs of the plan at `place`, noted the first time they are asked for.
const RowInputs& inputsOf(RowPlans& kept, std::size_t place) {
    if (kept.inputs.empty()) kept.inputs.resize(kept.plans.size());
    RowPlan& plan = kept.plans[place];
    RowInputs& inputs = kept.inputs[place];
    if (!plan.inputsNoted) {
        inputs = {};
        for (int i = 0; i < plan.count; ++i) {
            const RowPlan::Row& p = plan.rows[std::size_t(i)];
            noteRowInputs(inputs, p.step, p.cause, p.factorNo);
        }
        plan.inputsNoted = true;
    }
    return inputs;
}

// Whether the achievable pass's mean of the appraised blood-pressure risk `r` and the same
// risk computed again is exactly `r` (it is but for infinities, NaNs and overflow).
bool meanKeeps(float r) {
    return std::bit_cast<std::uint32_t>((r + r) * 0.5f) == std::bit_cast<std::uint32_t>(r);
}

// The causes whose rows can give other results in the achievable pass than in the appraised
// one: those of the factors the change rules changed (each change is a recommendation), those
// that print in every pass, and those whose blood-pressure mean is not the appraised risk.
RowInputs::Causes causesToWalkAgain(Storage& s) {
    const RowInputs& inputs = inputsOf(s.rowPlans, s.rowPlans.lastPlace);
    const auto& a = s.appraisal;
    RowInputs::Causes causes = inputs.causesAlwaysWalked;
    for (int i = 1; i <= a.recommendationCount; ++i) {
        const int rule = changeRuleOfFactor[std::size_t(a.recommendedFactor[i])];
        if (rule >= 0) causes |= inputs.causesOfRule[std::size_t(rule)];
    }
    for (RowInputs::Causes left = inputs.pressureCauses & ~causes; left != 0; left &= left - 1) {
        const auto c = std::size_t(std::countr_zero(left));
        if (!meanKeeps(a.appraisedPartialRisk[f::systolicPressure][c]) ||
            !meanKeeps(a.appraisedPartialRisk[f::diastolicPressure][c]))
            causes |= RowInputs::Causes{1} << c;
    }
    return causes;
}

// evaluateRows; with `achievablePass` the caller is appraisePerson's second pass, right after
// the first pass of the same person and the change rules.
bool walkRows(Host& host, Storage& s, PassFiles& files, bool achievablePass) {
    setUpPass(host, s, files);
    const RowPlan& plan = rowPlanFor(s, achievablePass);
    const bool tracing = host.tracing();
    const float* wholeRm2 = wholeRm2Of(files);
    bool walked = false;
    if (tracing || !wholeRm2) {
        resetAccumulators(s.accumulators);
        walked = walkPlan<false>(host, s, files, plan, tracing, wholeRm2);
    } else if (!achievablePass) {
        resetAccumulators(s.accumulators);
        walked = s.appraisal.inAppraisedPass
                     ? walkPlan<true, KnownPass::appraised>(host, s, files, plan, tracing, wholeRm2)
                     : walkPlan<true, KnownPass::other>(host, s, files, plan, tracing, wholeRm2);
    } else {
        // Without a trace, a cause whose rows all give what they gave in the first pass keeps
        // its accumulators, list and partial risks: only the other causes are walked again.
        const RowInputs::Causes causes = causesToWalkAgain(s);
        resetAccumulators(s.accumulators, causes);
        walked =
            walkPlan<true, KnownPass::other, true>(host, s, files, plan, tracing, wholeRm2, causes);
    }
    if (!walked) return false;
    files.rwttab.close();
    return true;
}

}  // namespace

bool evaluateRows(Host& host, Storage& s, PassFiles& files) {
    return walkRows(host, s, files, false);
}

void computeLeadingCauses(Host& host, Storage& s, PassFiles& files) {
    auto& r = s.passResult;
    const auto& factor = s.person.factor;
    traceLine(host, "TOP 12 COMPUTATION");
    r.homicideFlag = 0;
    r.suicideFlag = 0;

    files.rdth.open(host, formats::rdth);
    // The record the pass set-up read, when it did: the person's group and age are the same.
    const long record = files.topCausesRecord
                            ? *files.topCausesRecord
                            : topRecordNo(factor[f::raceSexGroup], factor[f::age]);
    if (files.topCausesRecord != record) {
        const auto causes = topCausesOf(files.rtop12, record);
        std::copy(causes.begin(), causes.end(), r.topCause.begin());
    }
    const auto chances = dyingChancesOf(files.rdth, record);
    std::copy(chances.begin(), chances.end(), r.dyingChance.begin());

    // A multiplier pair's factor, when not 0, multiplies its cause's total risk (the pairs'
    // causes differ, so each rank gets at most one factor, in either order).
    static_assert(rules::multiplierPairs.size() == 2 &&
                  rules::multiplierPairs[0].cause != rules::multiplierPairs[1].cause);
    constexpr rules::MultiplierPair firstPair = rules::multiplierPairs[0];
    constexpr rules::MultiplierPair secondPair = rules::multiplierPairs[1];
    const float firstPairValue = factor[firstPair.factorNo];
    const float secondPairValue = factor[secondPair.factorNo];
    // One loop over the ranks: each rank's figures, and the sums in rank order.
    float averageTotal = 0;
    float chanceTotal = 0;
    for (int j = 1; j <= lastLeadingRank; ++j) {
        const int c = r.topCause[j];
        if (c == formats::cause::homicide) r.homicideFlag = 1;
        if (c == formats::cause::suicide) r.suicideFlag = 1;
        float totalRisk = totalRiskOf(s.accumulators, c);
        if (c == firstPair.cause && firstPairValue != 0.0f)
            totalRisk *= rm2Field(files.rm2, firstPair.rm2Record, firstPairValue);
        if (c == secondPair.cause && secondPairValue != 0.0f)
            totalRisk *= rm2Field(files.rm2, secondPair.rm2Record, secondPairValue);
        r.passTotalRisk[j] = totalRisk;
        r.passAverage[j] = r.dyingChance[j];
        averageTotal += r.passAverage[j];
        r.passChance[j] = r.passAverage[j] * totalRisk;
        chanceTotal += r.passChance[j];
    }
    r.passAverage[otherCausesRank] = r.dyingChance[otherCausesRank];
    r.passChance[otherCausesRank] = r.passAverage[otherCausesRank];
    r.passTotalRisk[otherCausesRank] = 1;
    averageTotal += r.passAverage[otherCausesRank];
    chanceTotal += r.passChance[otherCausesRank];
    r.passAverage[totalRank] = averageTotal;
    r.passChance[totalRank] = chanceTotal;

    r.totalRiskFactor = r.passChance[totalRank] / r.passAverage[totalRank];
    r.passTotalRisk[totalRank] = r.totalRiskFactor;
    traceLine(host, "TOTAL RISK FACTOR = ", {r.totalRiskFactor});
    r.riskAge = riskAgeFor(s.tables, r.passChance[totalRank], factor[f::raceSexGroup]);
}

float riskAgeFor(const Tables& tables, float total, float group) {
    const double g = console::roundHalfAway(group);
    if (!(g >= 1 && g <= formats::raceSexGroupCount)) return rules::riskAgeBeyondTable;
    const auto column = std::size_t(g);
    constexpr int lastAge = formats::ageTab.ranges[0].last;
    const auto reachedAt = [&](int a) { return tables.ageTab[std::size_t(a)][column]; };
    const auto placedAt = [&](int a) -> float {
        const float reached = reachedAt(a);
        if (reached == total) return float(a);
        const float below = tables.ageTab[a - 1][column];
        return float(a - 1) + (total - below) / (reached - below);
    };
    if (tables.ageReachedDerived) {
        // The first age whose highest figure so far reaches the total is the first age reached.
        const auto& highest = tables.ageReached[column];
        const auto* at = std::partition_point(highest.begin() + rules::firstRiskAge,
                                              highest.begin() + lastAge + 1,
                                              [&](float h) { return !(h >= total); });
        if (at == highest.begin() + lastAge + 1) return rules::riskAgeBeyondTable;
        return placedAt(int(at - highest.begin()));
    }
    for (int a = rules::firstRiskAge; a <= lastAge; ++a) {
        if (reachedAt(a) >= total) return placedAt(a);
    }
    return rules::riskAgeBeyondTable;
}

namespace {

// One change rule, the `i`th: a template, so that each rule's kind, values and bounds are
// constants in code of its own rather than read and switched on for every person.
template <std::size_t i>
void applyChangeRule(Storage& s, bool& weightWentToDesirable) {
    constexpr rules::ChangeRule rule = rules::changeRules[i];
    auto& factor = s.person.factor;
    auto& a = s.appraisal;
    if (rule.skippedAtDesirable && weightWentToDesirable) return;
    float& value = factor[rule.factorNo];
    std::optional<float> changed;
    switch (rule.kind) {
        case rules::ChangeKind::values:
            for (int k = 0; k < rule.changeCount && !changed; ++k) {
                if (value == rule.changes[std::size_t(k)].from)
                    changed = rule.changes[std::size_t(k)].to;
            }
            break;
        case rules::ChangeKind::ceiling:
            if (value > rule.high) changed = rule.to;
            break;
        case rules::ChangeKind::between:
            if (rule.low < value && value < rule.high) changed = rule.to;
            break;
        case rules::ChangeKind::allBut:
            if (value != rule.kept[0] && value != rule.kept[1]) changed = rule.to;
            break;
        case rules::ChangeKind::quitSmoking: {
            const float smokingClass = factor[f::smokingClass];
            if (value == 0 && 0 < smokingClass && smokingClass < formats::highestSmokingClass)
                changed = 1.0f;
            break;
        }
        case rules::ChangeKind::weight: {
            const float p = a.percentOverweight;
            const float desirable =
                s.conditions.desirableWeight[frameIndexFor(factor[f::frameSize])];
            if (p > rules::weightToDesirablePercent && p <= rules::weightLargeExcessPercent) {
                changed = value - (value - desirable) * rules::weightShareRemoved;
            } else if (p > rules::weightLargeExcessPercent) {
                changed = value - (value - desirable) * rules::weightShareRemovedAbove40;
            } else if (p > rules::weightSmallExcessPercent &&
                       p <= rules::weightToDesirablePercent) {
                changed = desirable;
                weightWentToDesirable = true;
            }
            break;
        }
    }
    if (!changed) return;
    if (rule.fromAge != 0 && !(factor[f::age] >= rule.fromAge)) return;
    value = *changed;
    a.recommendationCount = std::int16_t(a.recommendationCount + 1);
    a.recommendedFactor[a.recommendationCount] = float(rule.factorNo);
}

}  // namespace

void applyChangeRules(Storage& s) {
    auto& a = s.appraisal;
    a.recommendationCount = 0;
    a.percentOverweight = float(s.conditions.owRow - formats::owTabRowAtDesirableWeight);
    bool weightWentToDesirable = false;
    // The rules in their order, each once.
    [&]<std::size_t... i>(std::index_sequence<i...>) {
        (applyChangeRule<i>(s, weightWentToDesirable), ...);
    }
    (std::make_index_sequence<rules::changeRules.size()>{});
}

bool appraisePerson(Host& host, Storage& s) {
    auto& a = s.appraisal;
    auto& r = s.passResult;
    PassFiles files;  // an abandoned person's files close as this goes out of scope
    a.tableErrors.clear();

    s.run.pass = 1;
    a.inAppraisedPass = true;
    const bool walked = evaluateRows(host, s, files);
    a.inAppraisedPass = false;
    if (!walked) return false;
    computeLeadingCauses(host, s, files);

    a.appraisedValue = s.person.factor;
    keepAppraisedPartialRisks(a);
    applyChangeRules(s);
    s.run.pass = 2;
    a.appraisedTotalRisk = r.passTotalRisk;
    a.appraisedChance = r.passChance;
    files.closeAtEndOfPass();
    a.appraisedAge = r.riskAge;

    // The second pass walks the plan of the first: m1 has not changed since.
    if (!walkRows(host, s, files, true)) return false;
    computeLeadingCauses(host, s, files);

    for (int j = 1; j <= otherCausesRank; ++j) {
        a.averageChance[j] = r.passAverage[j];
        a.achievableTotalRisk[j] = r.passTotalRisk[j];
        a.achievableChance[j] = r.passChance[j];
    }
    a.averageChanceTotal = r.passAverage[totalRank];
    a.achievableChanceTotal = r.passChance[totalRank];
    a.achievableAge = r.riskAge;

    for (int j = 1; j <= otherCausesRank; ++j)
        a.chanceDifference[j] = a.appraisedChance[j] - a.achievableChance[j];
    a.chanceDifference[totalRank] = a.appraisedChance[totalRank] - a.achievableChanceTotal;
    s.run.appraisedCount = std::int16_t(s.run.appraisedCount + 1);
    a.ageDifference = a.appraisedAge - a.achievableAge;
    files.closeAtEndOfPass();
    return true;
}

}  // namespace appraisal
