// The random-access table files: the input as a file of each record length the appraisal
// reads, every record (and some beyond the end or below 1) read and decoded with the record
// layouts of the tables; the 4-byte reals against their definition; and the record numbers
// made from keys taken from the input.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "appraisal/tables.h"
#include "console/files.h"
#include "console/mbf.h"
#include "formats/table_files.h"
#include "fuzz/support.h"

namespace {

using console::RandomFile;

// The 4-byte real by its definition: mantissa m (top bit implied) times 2^(exponent - 152).
double mbfDefinition(const std::uint8_t* b) {
    if (b[3] == 0) return 0.0;
    const double mantissa =
        8388608.0 + double(b[2] & 0x7F) * 65536.0 + double(b[1]) * 256.0 + double(b[0]);
    const double value = std::ldexp(mantissa, int(b[3]) - 152);
    return (b[2] & 0x80) ? -value : value;
}

void checkMbf(const std::uint8_t* b) {
    const float decoded = console::decodeMbf(b);
    const double exact = mbfDefinition(b);
    FUZZ_CHECK(
        decoded == float(exact),
        "decodeMbf of " + fuzzing::shown(std::string_view(reinterpret_cast<const char*>(b), 4)));
    // Every value of a normal single encodes back to the same bytes.
    if (b[3] >= 3) {
        const auto encoded = console::encodeMbf(double(decoded));
        FUZZ_CHECK(encoded && std::memcmp(encoded->data(), b, 4) == 0, "encodeMbf(decodeMbf)");
    }
}

float floatAt(std::string_view bytes, std::size_t at) {
    float value = 0;
    if (at + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

long longAt(std::string_view bytes, std::size_t at) {
    long value = 0;
    if (at + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// Record n of the file as the definition has it: its bytes, zero beyond the end.
std::string expectedRecord(std::string_view bytes, long n, int length) {
    std::string record(std::size_t(length), '\0');
    if (n < 1) return record;
    const auto first = static_cast<unsigned long long>(n - 1);
    if (first >= bytes.size() / std::size_t(length) + 1) return record;
    const std::size_t offset = std::size_t(first) * std::size_t(length);
    if (offset < bytes.size()) {
        const std::size_t count = std::min(std::size_t(length), bytes.size() - offset);
        std::memcpy(record.data(), bytes.data() + offset, count);
    }
    return record;
}

void checkRecord(RandomFile& file, std::string_view bytes, long n) {
    const int length = file.recordLength();
    file.get(n);
    const std::string record(reinterpret_cast<const char*>(file.record()), std::size_t(length));
    FUZZ_CHECK(record == expectedRecord(bytes, n, length),
               "record " + std::to_string(n) + " of " + std::to_string(length) + " bytes");
    if (length == formats::rprthed.recordLength()) {
        FUZZ_CHECK(appraisal::textOf(file, formats::rprthed) == record,
                   "a text record is its bytes");
    }
    for (int at = 0; at + 4 <= length; at += 4)
        checkMbf(file.record() + at);
    switch (length) {
        case formats::rrskfct.recordLength():
            FUZZ_CHECK(appraisal::factorNameOf(file) == record, "factorName");
            break;
        case formats::rm2.recordLength(): {
            const auto causes = appraisal::topCausesOf(file);
            for (int k = 1; k <= 7; ++k) {
                FUZZ_CHECK(appraisal::rm2FieldOf(file, k) ==
                               console::decodeMbf(file.record() + 4 * (k - 1)),
                           "rm2Field");
            }
            for (int j = 1; j <= 14; ++j) {
                const auto low = std::uint8_t(record[std::size_t(2 * j - 2)]);
                const auto high = std::uint8_t(record[std::size_t(2 * j - 1)]);
                FUZZ_CHECK(causes[j] == std::int16_t(std::uint16_t(low | high << 8)), "topCause");
            }
            break;
        }
        case formats::rwttab.recordLength(): {
            const auto weights = appraisal::desirableWeightsOf(file);
            for (int k = 1; k <= 3; ++k) {
                FUZZ_CHECK(weights[k] == console::decodeMbf(file.record() + 4 * (k - 1)),
                           "desirableWeight");
            }
            break;
        }
        case formats::rdth.recordLength(): {
            const auto chances = appraisal::dyingChancesOf(file);
            for (int j = 1; j <= 14; ++j) {
                FUZZ_CHECK(chances[j] == console::decodeMbf(file.record() + 4 * (j - 1)),
                           "dyingChance");
            }
            break;
        }
        default:
            break;
    }
}

// The keys a valid answer record can make reach the records the tables define.
void checkKeys(std::string_view bytes) {
    for (int group = 1; group <= 4; ++group) {
        for (int age = 10; age <= 75; age += 65) {
            FUZZ_CHECK(appraisal::topRecordNo(float(group), float(age)) == 66 * group + age - 75,
                       "topRecordNo");
        }
    }
    // Keys from the input's bytes: any single, not only the ones the checks let through.
    for (std::size_t at = 0; at + 8 <= bytes.size() && at < 64; at += 8) {
        const float a = floatAt(bytes, at), b = floatAt(bytes, at + 4);
        const long keys[] = {
            appraisal::topRecordNo(a, b),          appraisal::rwtRecordNoFor(a, 1),
            appraisal::rwtRecordNoFor(a, 2),       appraisal::levelRecordRounded(a, b),
            appraisal::levelRecordTruncated(a, b), appraisal::smokingRecordRounded(a, b),
        };
        for (const long key : keys) {
            FUZZ_CHECK(key > -1000000000L && key < 1000000000L, "a record number out of range");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static const int lengths[] = {formats::rrskfct.recordLength(), formats::rm2.recordLength(),
                                  formats::rwttab.recordLength(), formats::rdth.recordLength(),
                                  formats::rprthed.recordLength()};
    const std::string path = fuzzing::writeScratchFile("RTABLE", bytes);
    for (const int length : lengths) {
        RandomFile file(path, length);
        const int count = file.recordCount();
        FUZZ_CHECK(count == int(size / std::size_t(length)), "recordCount");
        for (long n = -1; n <= count + 2; ++n)
            checkRecord(file, bytes, n);
        // Record numbers from the input, however large.
        for (std::size_t at = 0; at + 8 <= size && at < 32; at += 8)
            checkRecord(file, bytes, longAt(bytes, at));
        checkRecord(file, bytes, LONG_MAX);
        checkRecord(file, bytes, LONG_MIN);
    }
    checkKeys(bytes);
    return 0;
}
