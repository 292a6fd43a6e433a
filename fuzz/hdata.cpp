// The answer file HDATA: its items read one by one as texts, numbers and integers, and its
// records read and translated as the record loop of VITA1 does. Each input is also read from
// behind a piece boundary of the reader, and every read is made again from where it began (as
// the error handler's retry does): the results must not change.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "appraisal/answers.h"
#include "console/basic_error.h"
#include "console/console.h"
#include "console/files.h"
#include "fuzz/support.h"
#include "tests/support/test_console.h"

namespace {

using console::BasicError;
using console::SequentialFile;

bool isReadError(int number) {
    return number == console::error::inputPastEnd || number == console::error::typeMismatch ||
           number == console::error::overflow;
}

// The value's bits, so that outcomes compare exactly (-0 apart from 0).
std::string valueBits(float value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// The item walk reads every item five times, most of them failing as numbers; the first few
// records' worth is enough for it, the record loop reads the rest.
constexpr std::size_t walkedItems = 256;

// What one read gave: its value or its error, and the reading position after it (less the
// blanks put before the items, `base`).
struct Outcome {
    bool failed = false;
    std::string value;  // the error number when failed
    std::size_t position = 0;
    bool operator==(const Outcome&) const = default;
    std::string text() const {
        return (failed ? "error " : "") + fuzzing::shown(value) + " @" + std::to_string(position);
    }
};

template <class Read>
Outcome outcomeOf(SequentialFile& file, std::size_t base, Read read) {
    const std::size_t start = file.position();
    Outcome outcome;
    try {
        outcome.value = read();
        FUZZ_CHECK(file.position() > start, "a read that succeeds moves on");
    } catch (const BasicError& e) {
        FUZZ_CHECK(isReadError(e.number()), "unexpected error " + std::to_string(e.number()));
        outcome.failed = true;
        outcome.value = std::to_string(e.number());
    }
    outcome.position = file.position() - base;
    return outcome;
}

// Each item from the next position read as a text, a number and an integer, moving on by the
// text item; the same read made twice from the same position gives the same outcome.
std::vector<std::string> readItems(const std::string& path, std::size_t base) {
    SequentialFile file(path);
    fuzzing::startAt(file, base);
    std::vector<std::string> outcomes;
    while (!file.atEnd() && !file.atEndIgnoringBlanks() && outcomes.size() < walkedItems) {
        const std::size_t start = file.position();
        auto asNumber = [&] {
            const float value = file.readNumber();
            FUZZ_CHECK(std::isfinite(value), "a number item is a finite single");
            return valueBits(value);
        };
        auto asInteger = [&] {
            const std::int16_t value = file.readInteger();
            return std::to_string(value);
        };
        auto asText = [&] {
            std::string text = file.readText();
            FUZZ_CHECK(text.size() <= 255, "a text item is at most 255 characters");
            return text;
        };
        const Outcome number = outcomeOf(file, base, asNumber);
        file.seek(start);
        FUZZ_CHECK(outcomeOf(file, base, asNumber) == number, "a number read again differs");
        file.seek(start);
        const Outcome integer = outcomeOf(file, base, asInteger);
        // The integer read is the number read made whole: it fails where the number read does.
        if (number.failed) {
            FUZZ_CHECK(integer == number, "an integer read fails as the number read: " +
                                              number.text() + " / " + integer.text());
        }
        file.seek(start);
        const Outcome text = outcomeOf(file, base, asText);
        const std::size_t after = file.position();
        file.seek(start);
        FUZZ_CHECK(outcomeOf(file, base, asText) == text, "a text read again differs");
        outcomes.push_back(number.text() + " | " + integer.text() + " | " + text.text());
        if (text.failed) break;
        file.seek(after);
    }
    return outcomes;
}

std::string describe(const appraisal::AnswerRecord& a) {
    std::string out = a.nameText1 + "|" + a.nameText2 + "|" + a.unusedText3 + "|" + a.idText + "|" +
                      std::to_string(a.sexCode) + "|" + std::to_string(a.raceCode);
    for (int i = 1; i <= 44; ++i)
        out += "|" + valueBits(a.answer[i]);
    return out + "|" + a.unusedText51 + "|" + a.unusedText52;
}

bool between(float value, float low, float high) {
    return value >= low && value <= high;
}

// What the translation promises whatever the answers: the classes it makes lie in their
// ranges and the factors it does not own stay 0.
void checkTranslation(const appraisal::AnswerRecord& a, const appraisal::Person& p) {
    using namespace appraisal;
    const auto& factor = p.factor;
    const float race = a.raceCode == 2 ? 2.0f : 1.0f;
    FUZZ_CHECK(factor[f::raceSexGroup] == 2 * race + float(a.sexCode) - 2, "raceSexGroup");
    FUZZ_CHECK(factor[f::frameSize] == 2, "frameSize is medium");
    FUZZ_CHECK(between(factor[f::drinkingClass], 0, 7), "drinkingClass 0..7");
    FUZZ_CHECK(between(factor[f::smokingClass], 0, 7), "smokingClass 0..7");
    // Years since quitting are those answered (negative ones too) for a recent quitter, else 0.
    const float years = factor[f::yearsSinceQuitting];
    FUZZ_CHECK(years == 0 || (a.answer[5] == 2 && years == a.answer[9] && years < 10),
               "yearsSinceQuitting");
    FUZZ_CHECK(between(float(p.pointsTotal), 10, 40), "pointsTotal 10..40");
    FUZZ_CHECK(between(factor[f::pointsClass], 1, 3), "pointsClass 1..3");
    FUZZ_CHECK(between(factor[4], 0, 3) && between(factor[5], 0, 3), "factors 4 and 5");
    FUZZ_CHECK(between(factor[8], 1, 4) && between(factor[12], 0, 3) && between(factor[21], 0, 3),
               "factors 8, 12 and 21");
    FUZZ_CHECK(factor[f::milesPerYear] != 0, "no answer of miles gives 1000");
    if (a.sexCode == 1) {
        FUZZ_CHECK(factor[35] == 0 && factor[38] == 0, "a man's factors 35 and 38 are 0");
    } else {
        FUZZ_CHECK(between(factor[35], 0, 7) && between(factor[38], 1, 4), "factors 35 and 38");
    }
    for (const int unset : {9, 23, 25, 28, 30, 31, 32, 33, 34, 36, 37}) {
        FUZZ_CHECK(factor[unset] == 0, "factor " + std::to_string(unset) + " is never set");
    }
}

// The record loop's reads: while HDATA is not at its end, read a record (and read it again
// from its start) and translate it. A read that fails ends the loop.
std::vector<std::string> readRecords(const std::string& path, std::size_t base) {
    auto console = fixtures::testConsole("VITA1.EXE");
    SequentialFile file(path);
    fuzzing::startAt(file, base);
    appraisal::AnswerRecord answers;
    appraisal::Person person;
    appraisal::RunState run;
    std::vector<std::string> outcomes;
    while (!file.atEnd() && !file.atEndIgnoringBlanks()) {
        const std::size_t start = file.position();
        auto readRecord = [&] {
            appraisal::readAnswerRecord(*console, file, answers);
            return describe(answers);
        };
        const Outcome outcome = outcomeOf(file, base, readRecord);
        file.seek(start);
        FUZZ_CHECK(outcomeOf(file, base, readRecord) == outcome, "a record read again differs");
        outcomes.push_back(outcome.text());
        if (outcome.failed) break;
        const std::int16_t recordNo = run.recordNo;
        try {
            appraisal::translateAnswers(*console, answers, person, run);
        } catch (const BasicError& e) {
            // Only a sum of drinks or a height made whole can fail, beyond 16 bits.
            FUZZ_CHECK(e.number() == console::error::overflow, "translation error");
            outcomes.push_back("translation overflow");
            continue;
        }
        FUZZ_CHECK(run.recordNo == recordNo + 1 && run.pass == 1, "recordNo and pass");
        checkTranslation(answers, person);
    }
    return outcomes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Where the piece boundary falls in the items, taken from the input so that it moves.
    const std::size_t boundary = size == 0 ? 0 : (data[0] * 251u + size * 7u) % (size + 1);
    const std::string plain = fuzzing::writeScratchFile("HDATA", bytes);
    const std::string padded =
        fuzzing::writeScratchFile("HDATA.LONG", fuzzing::behindPieceBoundary(bytes, boundary));
    const std::size_t base = fuzzing::sequentialPieceBytes - boundary;  // the blanks before

    const auto items = readItems(plain, 0);
    FUZZ_CHECK(readItems(padded, base) == items, "items differ across a piece boundary");
    const auto records = readRecords(plain, 0);
    FUZZ_CHECK(readRecords(padded, base) == records, "records differ across a piece boundary");
    return 0;
}
