#pragma once
// The risk computation of one accepted person: the appraised pass, the change rules and the
// achievable pass over the factor record.
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>

#include "appraisal/host.h"
#include "appraisal/state.h"
#include "console/console.h"

namespace appraisal {

// The random-access tables a pass holds open. RWTTAB is closed after the row walk, before
// RDTH is opened, so that HDATA and three tables are the most ever open.
struct PassFiles {
    OpenTable rm2;
    OpenTable rwttab;
    OpenTable rtop12;
    OpenTable rdth;
    // The RTOP12 record whose causes the pass set-up put in the pass's topCause, so that the
    // leading causes of the pass need not read it again.
    std::optional<long> topCausesRecord;
    // Closes RTOP12, RDTH and RM2, in that order (the end of a pass).
    void closeAtEndOfPass();
};

// Runs both passes; false when the person was abandoned after a table error (nothing is then
// counted or printed for the person, and every file the computation opened is closed).
bool appraisePerson(Host& host, Storage& storage);
bool appraisePerson(console::Console& console, Storage& storage);  // on VITA1's console

// The pass set-up and the walk over the 112 rows of m1. False when a table error abandoned
// the person; otherwise RM2 and RTOP12 are left open and RWTTAB is closed.
bool evaluateRows(Host& host, Storage& storage, PassFiles& files);

// The category lookup of a row in RM2 (every factor without a method of its own).
void categoryLookup(Host& host, Storage& storage, PassFiles& files, int row, int cause,
                    int factorNo);

// setPartialRisk where the caller knows whether it is the appraised pass.
template <bool appraisedPass>
inline void setPartialRiskIn(Appraisal& a, int factorNo, int cause, float value) {
    a.partialRisk[std::size_t(factorNo)][std::size_t(cause)] = value;
    // The appraised pass writes the appraised table as well, which is cheaper than noting
    // the cell and copying it at keepAppraisedPartialRisks.
    float& appraised = a.appraisedPartialRisk[std::size_t(factorNo)][std::size_t(cause)];
    if constexpr (appraisedPass) {
        appraised = value;
        return;
    }
    // A cell left as the appraised table holds it (the same bits) needs no note.
    if (std::bit_cast<std::uint32_t>(appraised) == std::bit_cast<std::uint32_t>(value)) return;
    // The list stays full once all cells count as changed, so one test serves both.
    if (std::size_t(a.changedCellCount) == a.changedCells.size()) {
        a.allCellsChanged = true;
        return;
    }
    a.changedCells[std::size_t(a.changedCellCount)] = {std::uint8_t(factorNo), std::uint8_t(cause)};
    a.changedCellCount = std::int16_t(a.changedCellCount + 1);
}
// Sets the partial risk of a factor for a cause (and notes the cell for keepAppraisedPartialRisks).
inline void setPartialRisk(Appraisal& a, int factorNo, int cause, float value) {
    if (a.inAppraisedPass) {
        setPartialRiskIn<true>(a, factorNo, cause, value);
    } else {
        setPartialRiskIn<false>(a, factorNo, cause, value);
    }
}
// Makes appraisedPartialRisk equal to partialRisk, copying only the cells written since the
// last time outside the appraised pass.
void keepAppraisedPartialRisks(Appraisal& appraisal);

// Folds one partial risk into its cause: above 1 into the sum (and its count), else the product.
inline void foldPartialRisk(PassAccumulators& acc, int cause, float value) {
    if (value > 1.0f) {
        acc.aboveOneSum[cause] += value;
        acc.aboveOneCount[cause] = std::int16_t(acc.aboveOneCount[cause] + 1);
    } else {
        acc.atMostOneProduct[cause] = acc.atMostOneProduct[cause] * value;
    }
}

// The twelve leading causes of the pass: total risks, chances, totals and the risk age.
void computeLeadingCauses(Host& host, Storage& storage, PassFiles& files);

// The age at which an average member of the group has the total chance `total`.
float riskAgeFor(const Tables& tables, float total, float group);

// Sets the achievable values of the factors that can be changed and lists them.
void applyChangeRules(Storage& storage);

// The field of an RM2 record for a factor value: the nearest whole number, and a value
// outside the seven categories takes the nearest category (1 or 7).
int categoryIndex(float factorValue);

// A trace line of texts and numbers in free form, built in one buffer and only when the host
// wants the trace.
void writeTraceLine(Host& host, std::string_view text, std::initializer_list<float> numbers);
// The text of a trace line written in the code, checked when compiled to be plain ASCII (bytes
// 32-126): its line, whose numbers are plain too, then goes to the screen unchecked.
struct TraceText {
    consteval TraceText(const char* t) : text(t) {
        for (const char c : text)
            if (c < ' ' || c > '~') throw "a trace text is plain ASCII";
    }
    std::string_view text;
};
void writePlainTraceLine(Host& host, TraceText text, std::initializer_list<float> numbers);
// traceLine with the host's wish for a trace asked once by the caller, for a method that writes
// several lines.
inline void traceLine(Host& host, bool tracing, TraceText text,
                      std::initializer_list<float> numbers = {}) {
    if (tracing) writePlainTraceLine(host, text, numbers);
}
inline void traceLine(Host& host, TraceText text, std::initializer_list<float> numbers = {}) {
    traceLine(host, host.tracing(), text, numbers);
}
// Prints a table error and keeps it with the person's results.
void reportTableError(Host& host, Storage& storage, TableError error);

}  // namespace appraisal
