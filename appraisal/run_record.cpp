#include "appraisal/run_record.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "appraisal/notes.h"
#include "console/basic_number.h"
#include "console/cp437.h"

namespace appraisal {

namespace {

constexpr int leadingRanks = 12;
constexpr int otherCausesRank = 13;

// A text of a table file without the blanks that fill it to its width.
std::string_view trimmedView(std::string_view text) {
    // A loop in place: the blanks are few, and a call to find_last_not_of costs more.
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ')
        --end;
    return end == 0 ? std::string_view() : std::string_view(text.data(), end);
}
std::string trimmed(std::string_view text) {
    return std::string(trimmedView(text));
}

// A real as the system writes it (seven significant digits, 1E+07 past them), with the zero
// before a leading point that JSON asks for. A value that is not a number (a division by a
// zero of the tables) is left empty, null in JSON.
// A separator `before` it (a CSV row's comma) goes in with it.
void appendNumber(std::string& out, float value, bool json = false, char before = 0) {
    if (!std::isfinite(value)) {
        if (before) out += before;
        if (json) out += "null";
        return;
    }
    char text[24];
    char* begin = text + 2;  // room for the separator and the zero before a leading point
    char* const end = console::writeNumberText(begin, value);
    if (begin[0] == '.') {
        *--begin = '0';
    } else if (begin[0] == '-' && begin[1] == '.') {
        begin[-1] = '-';
        begin[0] = '0';
        --begin;
    }
    if (before) *--begin = before;
    out.append(begin, std::size_t(end - begin));
}

// appendNumber for the values that come again from row to row (the average chances of the
// tables, ages, heights and weights): their texts are kept per thread in a direct-mapped cache
// keyed by the value's bits. The appraised figures of each person are mostly new values and
// are written afresh.
struct KeptNumber {
    std::uint32_t bits = 0;
    std::uint8_t length = 0;  // 0: nothing kept
    char text[19];
};
KeptNumber& keptNumber(float value) {
    thread_local std::array<KeptNumber, 4096> kept{};
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return kept[(bits * 2654435761u) >> 20];
}

void appendRecurringNumber(std::string& out, float value, bool json = false, char before = 0) {
    KeptNumber& k = keptNumber(value);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    if (k.length != 0 && k.bits == bits) {
        // The separator and the kept text in one append.
        char text[1 + sizeof k.text];
        text[0] = before;
        std::memcpy(text + 1, k.text, sizeof k.text);
        const std::size_t from = before ? 0 : 1;
        out.append(text + from, std::size_t(k.length) + 1 - from);
        return;
    }
    if (before) out += before;
    const std::size_t start = out.size();
    appendNumber(out, value, json);
    const std::size_t length = out.size() - start;
    if (length == 0 || length > sizeof k.text || !std::isfinite(value)) return;
    k.bits = bits;
    k.length = std::uint8_t(length);
    std::memcpy(k.text, out.data() + start, length);
}

void appendInteger(std::string& out, long value) {
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

// Code-page-437 bytes as UTF-8; control bytes are kept for the quoting rules below.
void appendUtf8(std::string& out, std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            console::appendUtf8(out, console::cp437ToUnicode(byte));
        }
    }
}

bool isControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7f;
}

// ---- CSV (RFC 4180): a field with a quote, a comma, a line end or another control byte is
// quoted, its quotes doubled.

// Eight bytes of a text at a time, as most texts are: the high bit of each byte flagged. Each
// byte is tested on its low seven bits, where no carry crosses into the next byte, so every
// flag is exact for its own byte.
constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
[[gnu::always_inline]] inline std::uint64_t wordAt(std::string_view text, std::size_t i) {
    std::uint64_t w = 0;
    std::memcpy(&w, text.data() + i, sizeof w);
    return w;
}
// The bytes whose low seven bits (`low` = w without its high bits) are `c`.
[[gnu::always_inline]] inline std::uint64_t lowBytesAre(std::uint64_t low, unsigned char c) {
    return ~((low ^ (c * ones)) + 0x7f * ones) & highs;
}
// The bytes of a word sorted for the CSV rules, each flag exact.
struct CsvBytes {
    std::uint64_t quote, special, high;  // '"'; ',', a control byte or DEL; above 0x7f
};
[[gnu::always_inline]] inline CsvBytes csvBytes(std::uint64_t w) {
    const std::uint64_t low = w & ~highs;
    const std::uint64_t control = ~(low + 0x60 * ones) & highs;  // below 0x20
    const std::uint64_t del = (low + ones) & highs;              // 0x7f
    const std::uint64_t high = w & highs;
    return {lowBytesAre(low, '"') & ~high, (lowBytesAre(low, ',') | control | del) & ~high, high};
}
// Not printable ASCII, or a quote or a comma: the text does not go into a row as it is.
[[gnu::always_inline]] inline std::uint64_t notPlainBytes(std::uint64_t w) {
    const CsvBytes b = csvBytes(w);
    return b.quote | b.special | b.high;
}
// A quote, a comma, a control byte or DEL: the field must be quoted.
[[gnu::always_inline]] inline std::uint64_t quotedBytes(std::uint64_t w) {
    const CsvBytes b = csvBytes(w);
    return b.quote | b.special;
}
bool isQuoted(unsigned char byte) {
    return byte == '"' || byte == ',' || isControl(byte);
}

// Whether a text goes into a row as it is: printable ASCII without a quote or a comma.
bool plainCsvText(std::string_view text) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        const std::uint64_t w = wordAt(text, i);
        if (notPlainBytes(w) != 0) return false;
    }
    for (; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (isQuoted(byte) || byte >= 0x80) return false;
    }
    return true;
}

bool needsQuotes(std::string_view text) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        if (quotedBytes(wordAt(text, i)) != 0) return true;
    }
    for (; i < text.size(); ++i) {
        if (isQuoted(static_cast<unsigned char>(text[i]))) return true;
    }
    return false;
}

void appendCsvText(std::string& out, std::string_view text, char before = 0) {
    if (plainCsvText(text)) {
        // The separator and a short text in one append.
        char field[64];
        if (before && text.size() < sizeof field) {
            field[0] = before;
            std::memcpy(field + 1, text.data(), text.size());
            out.append(field, text.size() + 1);
            return;
        }
        if (before) out += before;
        out += text;
        return;
    }
    if (before) out += before;
    if (!needsQuotes(text)) {
        appendUtf8(out, text);
        return;
    }
    out += '"';
    // Runs of plain ASCII go in whole; a quote is doubled, a byte above 0x7f made UTF-8.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (i + 8 <= text.size()) {
            const std::uint64_t w = wordAt(text, i);
            const CsvBytes b = csvBytes(w);
            if ((b.quote | b.high) == 0) {
                i += 8;
                continue;
            }
        }
        const char c = text[i];
        if (c != '"' && static_cast<unsigned char>(c) < 0x80) {
            ++i;
            continue;
        }
        out.append(text.data() + run, i - run);
        if (c == '"') {
            out += "\"\"";
        } else {
            appendUtf8(out, text.substr(i, 1));
        }
        run = ++i;
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

// ---- JSON: control bytes as \u escapes, other bytes as UTF-8.

void appendJsonText(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (isControl(byte)) {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            appendUtf8(out, std::string_view(&c, 1));
        }
    }
    out += '"';
}

void appendJsonTexts(std::string& out, const std::vector<std::string>& items) {
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ',';
        appendJsonText(out, items[i]);
    }
    out += ']';
}

void key(std::string& out, std::string_view name) {
    out += ",\"";
    out += name;
    out += "\":";
}

// ---- The CSV row, written through a pointer into room made at the end of the row's string
// (and cut back to what was written at the end): no append, and no length test, per field.

class RowRoom {
  public:
    RowRoom(std::string& out, std::size_t expected) : out_(out), start_(out.size()) {
        out_.resize(start_ + expected);
        p = out_.data() + start_;
        end_ = out_.data() + out_.size();
    }
    RowRoom(const RowRoom&) = delete;
    RowRoom& operator=(const RowRoom&) = delete;
    ~RowRoom() { out_.resize(std::size_t(p - out_.data())); }

    // At least `bytes` of room after p.
    void need(std::size_t bytes) {
        if (std::size_t(end_ - p) < bytes) grow(bytes);
    }
    std::size_t offset() const { return std::size_t(p - out_.data()); }
    char* at(std::size_t offset) { return out_.data() + offset; }

    char* p;  // where the next byte goes

  private:
    [[gnu::noinline]] void grow(std::size_t bytes) {
        const std::size_t at = offset();
        out_.resize(at + bytes + 512);
        p = out_.data() + at;
        end_ = out_.data() + out_.size();
    }

    std::string& out_;
    std::size_t start_;
    char* end_;
};

// Room one number takes with its comma: the text (writeNumberText writes in 16 bytes of
// room), a zero before a leading point, and the comma.
constexpr std::size_t numberRoom = 24;
// What a text can become in a field: three UTF-8 bytes for each byte (or a doubled quote),
// the quotes around it, and eight bytes for the copy of whole words.
std::size_t textRoom(std::size_t length) {
    return 3 * length + 2 + 8;
}

// A number's text at p, as appendNumber writes it.
char* writeRowNumber(char* p, float value) {
    if (!std::isfinite(value)) return p;
    char* const end = console::writeNumberText(p, value);
    const std::size_t point = p[0] == '.' ? 0 : p[0] == '-' && p[1] == '.' ? 1 : 2;
    if (point == 2) return end;
    // A zero before the point: the text from the point moves one byte on.
    char moved[16];
    std::memcpy(moved, p + point, sizeof moved);
    p[point] = '0';
    std::memcpy(p + point + 1, moved, sizeof moved);
    return end + 1;
}

// A text's field at p, quoted as appendCsvText quotes it, in textRoom(size) bytes.
char* writeCsvText(char* p, std::string_view text) {
    // Plain printable ASCII, as most texts are, is copied as it is checked.
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        const std::uint64_t w = wordAt(text, i);
        if (notPlainBytes(w) != 0) break;
        std::memcpy(p + i, &w, sizeof w);
    }
    for (; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (isQuoted(byte) || byte >= 0x80) break;
        p[i] = text[i];
    }
    if (i == text.size()) return p + i;
    thread_local std::string field;
    field.clear();
    appendCsvText(field, text);
    std::memcpy(p, field.data(), field.size());
    return p + field.size();
}

// The field of the bytes written raw from `start` (a list joined in place): quoted where it
// must be. One with commas or control bytes but no quote and no byte above 0x7f (as
// "QUIT 1 YR, WAS 20-39") is quoted where it lies.
void quoteWrittenField(RowRoom& room, std::size_t start) {
    const std::string_view written(room.at(start), room.offset() - start);
    std::uint64_t special = 0, rewritten = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes a step, as these fields run to hundreds of bytes. As signed bytes, the
    // control bytes and the bytes above 0x7f are those below a blank; a high byte also counts as
    // rewritten, which takes the field through appendCsvText whatever else it holds.
    const __m128i quote = _mm_set1_epi8('"'), comma = _mm_set1_epi8(','),
                  blank = _mm_set1_epi8(' '), del = _mm_set1_epi8(0x7f);
    const auto sort = [&](std::size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(written.data() + at));
        const int high = _mm_movemask_epi8(v);
        const __m128i marked =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, del)),
                         _mm_cmplt_epi8(v, blank));
        special |= std::uint64_t(_mm_movemask_epi8(marked));
        rewritten |= std::uint64_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)) | high);
    };
    for (; i + 16 <= written.size(); i += 16)
        sort(i);
    // The last bytes as the sixteen that end the field: bytes sorted twice change no flag.
    if (i != 0 && i < written.size()) {
        sort(written.size() - 16);
        i = written.size();
    }
#endif
    for (; i + 8 <= written.size(); i += 8) {
        const std::uint64_t w = wordAt(written, i);
        const CsvBytes b = csvBytes(w);
        special |= b.special;
        rewritten |= b.quote | b.high;
    }
    for (; i < written.size(); ++i) {
        const auto byte = static_cast<unsigned char>(written[i]);
        special |= isQuoted(byte);
        rewritten |= byte == '"' || byte >= 0x80;
    }
    if ((special | rewritten) == 0) return;
    const std::size_t length = written.size();
    if (rewritten == 0) {
        room.need(2);
        char* const field = room.at(start);
        std::memmove(field + 1, field, length);
        field[0] = '"';
        field[length + 1] = '"';
        room.p = field + length + 2;
        return;
    }
    thread_local std::string raw;
    raw.assign(written);
    room.p = room.at(start);
    room.need(textRoom(raw.size()));
    room.p = writeCsvText(room.p, raw);
}

void writeCsvTextField(RowRoom& room, std::string_view text) {
    room.need(1 + textRoom(text.size()));
    *room.p++ = ',';
    room.p = writeCsvText(room.p, text);
}

// The items joined by "; " as one field.
void writeCsvListField(RowRoom& room, const std::vector<std::string>& items) {
    room.need(1);
    *room.p++ = ',';
    if (items.empty()) return;
    const std::size_t start = room.offset();
    for (const std::string& item : items) {
        room.need(2 + item.size());
        if (room.offset() != start) {
            std::memcpy(room.p, "; ", 2);
            room.p += 2;
        }
        std::memcpy(room.p, item.data(), item.size());
        room.p += item.size();
    }
    quoteWrittenField(room, start);
}

void writeRawText(RowRoom& room, std::string_view text) {
    if (text.empty()) return;  // an empty view may have no bytes at all
    std::memcpy(room.p, text.data(), text.size());
    room.p += text.size();
}

// The first `length` bytes of a word's text: all of its bytes are copied, a fixed size (with no
// call), and p moves on by the length.
void writeWordText(RowRoom& room, const WordText& text, std::size_t length) {
    std::memcpy(room.p, text.view().data(), WordText::capacity);
    room.p += length;
}

// The text of a number that recurs, written afresh at p and kept.
[[gnu::noinline]] char* writeKeptNumber(char* p, float value, KeptNumber& k) {
    char* const end = writeRowNumber(p, value);
    const std::size_t length = std::size_t(end - p);
    if (length != 0 && length <= sizeof k.text) {
        std::memcpy(&k.bits, &value, sizeof k.bits);
        k.length = std::uint8_t(length);
        std::memcpy(k.text, p, length);
    }
    return end;
}

// A number that recurs from row to row, its text kept as appendRecurringNumber keeps it (the
// same cache). Inline, with the text made afresh out of line: most are kept.
[[gnu::always_inline]] inline char* writeRecurringNumber(char* p, float value) {
    KeptNumber& k = keptNumber(value);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    if (k.length != 0 && k.bits == bits) {
        std::memcpy(p, k.text, sizeof k.text);
        return p + k.length;
    }
    return writeKeptNumber(p, value, k);
}
[[gnu::always_inline]] inline char* writeRecurringNumberField(char* p, float value) {
    *p++ = ',';
    return writeRecurringNumber(p, value);
}

// A whole number's text as writeNumberText writes it (which is a row number's, as no whole
// number starts with a point), kept where it is finite: pressures and weights recur.
char* writeWholeNumber(char* p, float value) {
    return std::isfinite(value) ? writeRecurringNumber(p, value)
                                : console::writeNumberText(p, value);
}

// The recommendations as one field: "SYSTOLIC: 165 -> 140; ALCOHOL: 15-24 DRINKS/WEEK -> 3-6
// DRINKS/WEEK".
void writeCsvRecommendationsField(RowRoom& room, const std::vector<RecommendationWords>& all) {
    room.need(1);
    *room.p++ = ',';
    const std::size_t start = room.offset();
    for (const RecommendationWords& w : all) {
        const std::string_view name = trimmedView(w.name);
        const std::string_view from = trimmedView(w.fromText), to = trimmedView(w.toText);
        // Each text is copied whole, so up to its full size is needed past where it ends.
        room.need(2 + name.size() + 2 + from.size() + 4 + to.size() + 2 * numberRoom +
                  WordText::capacity);
        if (room.offset() != start) writeRawText(room, "; ");
        writeWordText(room, w.name, name.size());
        if (!name.empty()) writeRawText(room, ": ");
        if (!w.fromText.empty() || !w.toText.empty()) {
            writeWordText(room, w.fromText, from.size());
            writeRawText(room, " -> ");
            writeWordText(room, w.toText, to.size());
        } else {
            room.p = writeWholeNumber(room.p, float(console::roundHalfAway(w.from)));
            writeRawText(room, " -> ");
            room.p = writeWholeNumber(room.p, float(console::roundHalfAway(w.to)));
        }
    }
    quoteWrittenField(room, start);
}

// A number's text at p; a value with the bits of `earlier`, whose text was written just before
// at `earlierText` (most chances a change leaves as they were), has its text copied. A number's
// text is at most 17 bytes and a kept one 19, so a copy of 24 bytes, a fixed size, holds it.
char* writeNumberLike(char* p, float value, float earlier, const char* earlierText) {
    std::uint32_t bits = 0, earlierBits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::memcpy(&earlierBits, &earlier, sizeof earlierBits);
    if (bits != earlierBits) return writeRowNumber(p, value);
    char text[numberRoom];
    std::memcpy(text, earlierText, sizeof text);
    std::memcpy(p, text, sizeof text);
    return p + (p - 1 - earlierText);  // the earlier text, less the comma between
}

char* writeIntegerField(char* p, long value) {
    *p++ = ',';
    return std::to_chars(p, p + 20, value).ptr;
}

// Room a cause title's kept field takes.
constexpr std::size_t titleRoom = 63;

// A cause title's field with its comma, kept per thread with the text it was made from, in a
// slot of its own by the cause's number; in titleRoom bytes, or with the room it makes for
// itself and three numbers after it.
void writeTitleField(RowRoom& room, int cause, std::string_view text) {
    struct KeptTitle {
        std::string text;
        bool made = false;
        std::uint8_t length = 0;  // 0: too long to keep; written afresh
        char field[titleRoom] = {};
    };
    // A slot for every cause's title, so that no two titles of one table set take turns in one.
    constexpr std::size_t slots = formats::cause::totalTitle + 1;
    thread_local std::array<KeptTitle, slots> kept;
    if (cause < 0 || std::size_t(cause) >= slots) {
        writeCsvTextField(room, text);
        room.need(3 * numberRoom);
        return;
    }
    KeptTitle& k = kept[std::size_t(cause)];
    if (!k.made || k.text != text) {
        k.made = true;
        k.text.assign(text);
        std::string field(1, ',');
        appendCsvText(field, text);
        k.length = field.size() <= sizeof k.field ? std::uint8_t(field.size()) : 0;
        if (k.length != 0) std::memcpy(k.field, field.data(), field.size());
    }
    if (k.length == 0) {
        writeCsvTextField(room, text);
        room.need(3 * numberRoom);
        return;
    }
    std::memcpy(room.p, k.field, sizeof k.field);
    room.p += k.length;
}

void appendCsvTail(std::string& out, const RecordResult& r) {
    const bool appraised = r.outcome == Outcome::appraised;
    RowRoom room(out, 1024);
    writeCsvTextField(room, r.idText);
    writeCsvTextField(room, r.nameText1);
    writeCsvTextField(room, r.nameText2);
    room.need(3 * numberRoom);
    room.p = writeIntegerField(room.p, r.sexCode);
    room.p = writeIntegerField(room.p, r.raceCode);
    room.p = writeRecurringNumberField(room.p, r.age);
    writeCsvTextField(room, outcomeName(r.outcome));
    writeCsvListField(room, r.reasons);
    writeCsvListField(room, r.missing);
    room.need(11 * numberRoom);
    for (const float v : {r.appraisedAge, r.achievableAge, r.ageDifference, r.totalRiskFactor,
                          r.averageChanceTotal, r.appraisedChanceTotal, r.achievableChanceTotal}) {
        *room.p++ = ',';
        if (appraised) room.p = writeRowNumber(room.p, v);
    }
    for (const float v :
         {r.percentOverweight, r.weight, r.desirableWeight, float(r.heightInches)}) {
        if (appraised) {
            room.p = writeRecurringNumberField(room.p, v);
        } else {
            *room.p++ = ',';
        }
    }
    writeCsvRecommendationsField(room, r.recommendations);
    for (int rank = 1; rank <= otherCausesRank; ++rank) {
        const CauseFigures& c = r.causes[std::size_t(rank - 1)];
        // One test of the room for the title and the three numbers (and the line end).
        room.need(titleRoom + 3 * numberRoom + 2);
        if (rank <= leadingRanks) {
            if (appraised) {
                writeTitleField(room, c.cause, c.title);
            } else {
                *room.p++ = ',';
            }
        }
        if (appraised) {
            char* const average = room.p + 1;
            room.p = writeRecurringNumberField(room.p, c.average);
            *room.p++ = ',';
            char* const appraisedText = room.p;
            room.p = writeNumberLike(room.p, c.appraised, c.average, average);
            *room.p++ = ',';
            room.p = writeNumberLike(room.p, c.achievable, c.appraised, appraisedText);
        } else {
            std::memcpy(room.p, ",,,", 3);
            room.p += 3;
        }
    }
    std::memcpy(room.p, "\r\n", 2);
    room.p += 2;
}

}  // namespace

std::string_view outcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::appraised:
            return "appraised";
        case Outcome::rejected:
            return "rejected";
        case Outcome::abandoned:
            return "abandoned";
        case Outcome::unreadable:
            return "unreadable";
    }
    return "";
}

void allRecommendationWordsInto(std::vector<RecommendationWords>& words, const Storage& s,
                                const TextAt& textAt) {
    words.clear();
    const int count = std::min<int>(s.appraisal.recommendationCount, 15);
    words.reserve(std::size_t(std::max(count, 0)));
    for (int i = 1; i <= count; ++i)
        words.push_back(recommendationWords(s, s.appraisal.recommendedFactor[i], textAt));
}

namespace {

// The person's fields of a row, as the answer record gives them, and no lists yet.
void startResult(RecordResult& r, const AnswerRecord& answers, Outcome outcome) {
    r.idText = answers.idText;
    r.nameText1 = answers.nameText1;
    r.nameText2 = answers.nameText2;
    r.sexCode = answers.sexCode;
    r.raceCode = answers.raceCode;
    r.age = answers.answer[1];
    r.outcome = outcome;
    r.reasons.clear();
    r.missing.clear();
    r.notes.clear();
    r.recommendations.clear();
}

// Everything of the result but the recommendations; true for an appraised person, whose
// recommendations come next.
bool fillResult(RecordResult& r, const Storage& s, const AnswerRecord& answers, Outcome outcome) {
    startResult(r, answers, outcome);
    for (const Rejection& rejection : s.checks.rejections)
        r.reasons.push_back(noteText(rejection));
    const int missing = std::min<int>(s.checks.missingCount, factorCount);
    for (int i = 1; i <= missing; ++i)
        r.missing.push_back(trimmed(s.checks.missingFactorName[std::size_t(i)]));
    if (outcome == Outcome::rejected) return false;
    for (const TableError& e : s.appraisal.tableErrors)
        (e.abandons() ? r.reasons : r.notes).push_back(noteText(e));
    if (outcome != Outcome::appraised) return false;

    const Appraisal& a = s.appraisal;
    r.appraisedAge = a.appraisedAge;
    r.achievableAge = a.achievableAge;
    r.ageDifference = a.ageDifference;
    r.totalRiskFactor = a.appraisedTotalRisk[14];
    r.averageChanceTotal = a.averageChanceTotal;
    r.appraisedChanceTotal = a.appraisedChance[14];
    r.achievableChanceTotal = a.achievableChanceTotal;
    r.percentOverweight = a.percentOverweight;
    r.weight = a.appraisedValue[f::weight];
    r.heightInches = s.person.heightInches;
    const double frame = console::roundHalfAway(s.person.factor[f::frameSize]);
    r.desirableWeight = s.conditions.desirableWeight[frame >= 1 && frame <= 3 ? int(frame) : 2];
    const auto title = [&](int cause) {
        return cause >= 0 && cause <= formats::cause::totalTitle
                   ? trimmedView(s.tables.causeTitle[std::size_t(cause)])
                   : std::string_view();
    };
    for (int rank = 1; rank <= otherCausesRank; ++rank) {
        CauseFigures& c = r.causes[std::size_t(rank - 1)];
        c.cause = rank <= leadingRanks ? s.passResult.topCause[std::size_t(rank)] : 0;
        c.title = title(rank <= leadingRanks ? c.cause : formats::cause::remainingCausesTitle);
        c.average = a.averageChance[std::size_t(rank)];
        c.appraised = a.appraisedChance[std::size_t(rank)];
        c.achievable = a.achievableChance[std::size_t(rank)];
    }
    return true;
}

}  // namespace

RecordResult recordResult(const Storage& s, const AnswerRecord& answers, Outcome outcome,
                          std::vector<RecommendationWords> words) {
    RecordResult r;
    if (!fillResult(r, s, answers, outcome)) return r;
    const Appraisal& a = s.appraisal;
    if (words.empty()) {
        // No report was printed: the factors and their values, without words.
        const int count = std::min<int>(a.recommendationCount, 15);
        for (int i = 1; i <= count; ++i) {
            RecommendationWords w;
            w.factorNo = a.recommendedFactor[i];
            const double k = console::roundHalfAway(w.factorNo);
            if (k >= 1 && k <= factorCount) {
                w.from = a.appraisedValue[std::size_t(k)];
                w.to = s.person.factor[std::size_t(k)];
            }
            words.push_back(w);
        }
    }
    r.recommendations = std::move(words);
    return r;
}

void recordResultInto(RecordResult& r, const Storage& s, const AnswerRecord& answers,
                      Outcome outcome, const TextAt& textAt) {
    if (outcome != Outcome::appraised) {
        // No figures of an earlier person may stay (an appraised one has every figure set): a
        // fresh result, whose texts and lists keep their room (a string assigned an empty one
        // keeps its buffer).
        std::vector<std::string> reasons = std::move(r.reasons), missing = std::move(r.missing);
        std::vector<RecommendationWords> words = std::move(r.recommendations);
        r = RecordResult{};
        r.reasons = std::move(reasons);
        r.missing = std::move(missing);
        r.recommendations = std::move(words);
    }
    if (fillResult(r, s, answers, outcome))
        allRecommendationWordsInto(r.recommendations, s, textAt);
}

std::string csvHeader() {
    std::string header =
        "run,date,time,file,record,id,name1,name2,sex,race,age,outcome,reasons,missing,appraised_"
        "age,"
        "achievable_age,age_difference,total_risk_factor,average_chance_total,"
        "appraised_chance_total,achievable_chance_total,percent_overweight,weight,"
        "desirable_weight,height,recommendations";
    for (int rank = 1; rank <= leadingRanks; ++rank) {
        const std::string c = "cause_" + std::to_string(rank);
        header += "," + c + "," + c + "_average," + c + "_appraised," + c + "_achievable";
    }
    header += ",other_average,other_appraised,other_achievable\r\n";
    return header;
}

void appendRowHeadStart(std::string& out, RowFormat format, const RunInfo& run,
                        std::string_view file) {
    if (format == RowFormat::csv) {
        appendCsvText(out, run.id);
        out += ',';
        out += run.date;
        out += ',';
        out += run.time;
        out += ',';
        appendCsvText(out, file);
        out += ',';
        return;
    }
    out += "{\"run\":";
    appendJsonText(out, run.id);
    key(out, "date");
    appendJsonText(out, run.date);
    key(out, "time");
    appendJsonText(out, run.time);
    key(out, "file");
    appendJsonText(out, file);
    key(out, "record");
}

void appendRowHeadNumber(std::string& out, long recordNo) {
    char text[rowHeadNumberRoom];
    out.append(text, writeRowHeadNumber(text, recordNo));
}

char* writeRowHeadNumber(char* p, long recordNo) {
    return std::to_chars(p, p + rowHeadNumberRoom, recordNo).ptr;
}

void appendRowTail(std::string& out, RowFormat format, const RecordResult& r) {
    if (format == RowFormat::csv) {
        appendCsvTail(out, r);
        return;
    }
    const bool appraised = r.outcome == Outcome::appraised;
    key(out, "id");
    appendJsonText(out, r.idText);
    key(out, "name1");
    appendJsonText(out, r.nameText1);
    key(out, "name2");
    appendJsonText(out, r.nameText2);
    key(out, "sex");
    appendInteger(out, r.sexCode);
    key(out, "race");
    appendInteger(out, r.raceCode);
    key(out, "age");
    appendRecurringNumber(out, r.age, true);
    key(out, "outcome");
    appendJsonText(out, outcomeName(r.outcome));
    key(out, "reasons");
    appendJsonTexts(out, r.reasons);
    key(out, "missing");
    appendJsonTexts(out, r.missing);
    key(out, "notes");
    appendJsonTexts(out, r.notes);
    if (appraised) {
        const std::pair<std::string_view, float> figures[] = {
            {"appraised_age", r.appraisedAge},
            {"achievable_age", r.achievableAge},
            {"age_difference", r.ageDifference},
            {"total_risk_factor", r.totalRiskFactor},
            {"average_chance_total", r.averageChanceTotal},
            {"appraised_chance_total", r.appraisedChanceTotal},
            {"achievable_chance_total", r.achievableChanceTotal},
            {"percent_overweight", r.percentOverweight},
            {"weight", r.weight},
            {"desirable_weight", r.desirableWeight},
            {"height", float(r.heightInches)},
        };
        for (const auto& [name, value] : figures) {
            key(out, name);
            appendNumber(out, value, true);
        }
        key(out, "causes");
        out += '[';
        for (int rank = 1; rank <= otherCausesRank; ++rank) {
            const CauseFigures& c = r.causes[std::size_t(rank - 1)];
            if (rank > 1) out += ',';
            out += "{\"rank\":";
            appendInteger(out, rank);
            if (rank <= leadingRanks) {
                key(out, "cause");
                appendInteger(out, c.cause);
            }
            key(out, "title");
            appendJsonText(out, c.title);
            key(out, "average");
            appendRecurringNumber(out, c.average, true);
            key(out, "appraised");
            appendNumber(out, c.appraised, true);
            key(out, "achievable");
            appendNumber(out, c.achievable, true);
            out += '}';
        }
        out += ']';
        key(out, "recommendations");
        out += '[';
        for (std::size_t i = 0; i < r.recommendations.size(); ++i) {
            const RecommendationWords& w = r.recommendations[i];
            if (i > 0) out += ',';
            out += "{\"factor\":";
            appendNumber(out, w.factorNo, true);
            key(out, "name");
            appendJsonText(out, trimmedView(w.name));
            key(out, "from");
            appendNumber(out, w.from, true);
            key(out, "to");
            appendNumber(out, w.to, true);
            key(out, "from_text");
            appendJsonText(out, trimmedView(w.fromText));
            key(out, "to_text");
            appendJsonText(out, trimmedView(w.toText));
            out += '}';
        }
        out += ']';
    }
    out += "}\n";
}

RecordResult unreadableRecord(const AnswerRecord& a, std::string reason) {
    RecordResult r;
    startResult(r, a, Outcome::unreadable);
    r.reasons.push_back(std::move(reason));
    return r;
}

std::vector<std::vector<std::string>> readCsvRows(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        any = true;
        if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
            any = false;
        } else {
            field += c;
        }
    }
    if (any || !field.empty() || !row.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

bool rowFormatOfFile(std::string_view fileName, RowFormat& format) {
    std::string lower(fileName.substr(fileName.find_last_of('.') == std::string_view::npos
                                          ? fileName.size()
                                          : fileName.find_last_of('.')));
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == ".csv") {
        format = RowFormat::csv;
        return true;
    }
    if (lower == ".jsonl" || lower == ".json" || lower == ".ndjson") {
        format = RowFormat::jsonl;
        return true;
    }
    return false;
}

}  // namespace appraisal
