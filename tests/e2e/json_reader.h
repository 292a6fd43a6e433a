/*
 * Parses a whole text in one call by recursive descent and returns a tree of values that owns its
 * strings. The entry point builds a reader over the caller's text, reads one value and accepts
 * only blanks after it. The reading functions share one position that only moves forward: each
 * starts at the first byte of its piece and leaves the position just past it. The first error
 * throws with the byte offset, so a caller gets either a complete tree or none.
 */
#pragma once
// A strict reader of the JSON that the run record writes, for the tests: objects, arrays,
// strings, numbers (kept as their text), true, false and null. A malformed text throws.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fixtures {

// The kind decides which field is filled: text for strings, numbers and booleans, items for
// arrays, members for objects. A null leaves them all empty.
struct Json {
    enum class Kind { null, boolean, number, string, array, object } kind = Kind::null;
    std::string text;  // a string's characters (UTF-8), or a number as written
    std::vector<Json> items;
    // Kept in the order of the text, repeated keys included; a lookup finds the first.
    std::vector<std::pair<std::string, Json>> members;

    // Throws for a missing key, and also on a value that is no object, since its member list is
    // empty. The reference points into this tree and must not outlive it.
    const Json& operator[](std::string_view name) const {
        for (const auto& [key, value] : members)
            if (key == name) return value;
        throw std::out_of_range("no member " + std::string(name));
    }
    // True also for a member whose value is null.
    bool has(std::string_view name) const {
        for (const auto& [key, value] : members)
            if (key == name) return true;
        return false;
    }
};

class JsonReader {
  public:
    static Json parse(std::string_view text) {
        JsonReader r(text);
        Json value = r.value();
        r.blanks();
        if (r.pos_ != text.size()) r.fail("text after the value");
        return value;
    }

  private:
    explicit JsonReader(std::string_view text) : t_(text) {}
    [[noreturn]] void fail(const std::string& why) {
        throw std::runtime_error("JSON: " + why + " at " + std::to_string(pos_));
    }
    void blanks() {
        while (pos_ < t_.size() &&
               (t_[pos_] == ' ' || t_[pos_] == '\t' || t_[pos_] == '\n' || t_[pos_] == '\r'))
            ++pos_;
    }
    char next() {
        if (pos_ >= t_.size()) fail("end of text");
        return t_[pos_++];
    }
    void expect(std::string_view word) {
        // Near the end substr gives a shorter piece, so a cut-off word such as "tru" fails the
        // comparison instead of being read past the end.
        if (t_.substr(pos_, word.size()) != word) fail("expected " + std::string(word));
        pos_ += word.size();
    }
    std::string string() {
        if (next() != '"') fail("expected a string");
        std::string out;
        for (;;) {
            const char c = next();
            if (c == '"') return out;
            // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast they
            // would be refused as control bytes.
            if (static_cast<unsigned char>(c) < 0x20) fail("a control byte in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            const char e = next();
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned code = 0;
                    for (int i = 0; i < 4; ++i) {
                        const char h = next();
                        code = code * 16 + unsigned(h >= '0' && h <= '9'   ? h - '0'
                                                    : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                                    : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                                           : (fail("hex"), 0));
                    }
                    if (code < 0x80) {
                        out += char(code);
                    } else if (code < 0x800) {
                        out += char(0xC0 | (code >> 6));
                        out += char(0x80 | (code & 0x3F));
                    } else {
                        out += char(0xE0 | (code >> 12));
                        out += char(0x80 | ((code >> 6) & 0x3F));
                        out += char(0x80 | (code & 0x3F));
                    }
                    break;
                }
                default:
                    fail("a bad escape");
            }
        }
    }
    Json value() {
        blanks();
        Json v;
        if (pos_ >= t_.size()) fail("end of text");
        const char c = t_[pos_];
        if (c == '{') {
            v.kind = Json::Kind::object;
            ++pos_;
            blanks();
            // The empty object is settled before the loop, so after a comma a key must follow:
            // {"a":1,} fails at the brace.
            if (pos_ < t_.size() && t_[pos_] == '}') return ++pos_, v;
            for (;;) {
                blanks();
                std::string key = string();
                blanks();
                if (next() != ':') fail("expected :");
                // Nested values recurse, one level of calls for each level of nesting.
                v.members.emplace_back(std::move(key), value());
                blanks();
                const char d = next();
                if (d == '}') return v;
                if (d != ',') fail("expected , or }");
            }
        }
        if (c == '[') {
            v.kind = Json::Kind::array;
            ++pos_;
            blanks();
            if (pos_ < t_.size() && t_[pos_] == ']') return ++pos_, v;
            for (;;) {
                v.items.push_back(value());
                blanks();
                const char d = next();
                if (d == ']') return v;
                if (d != ',') fail("expected , or ]");
            }
        }
        if (c == '"') {
            v.kind = Json::Kind::string;
            v.text = string();
            return v;
        }
        // The first letter only picks the word; expect checks it in full.
        if (c == 't') return expect("true"), v.kind = Json::Kind::boolean, v.text = "true", v;
        if (c == 'f') return expect("false"), v.kind = Json::Kind::boolean, v.text = "false", v;
        if (c == 'n') return expect("null"), v;
        // A number: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
        const std::size_t start = pos_;
        if (t_[pos_] == '-') ++pos_;
        const auto digits = [&] {
            const std::size_t from = pos_;
            while (pos_ < t_.size() && t_[pos_] >= '0' && t_[pos_] <= '9')
                ++pos_;
            if (pos_ == from) fail("expected digits");
            return pos_ - from;
        };
        // A leading zero stands alone: in 012 the number ends after 0, and the caller then fails
        // on the 1.
        if (pos_ < t_.size() && t_[pos_] == '0') {
            ++pos_;
        } else {
            digits();
        }
        if (pos_ < t_.size() && t_[pos_] == '.') ++pos_, digits();
        if (pos_ < t_.size() && (t_[pos_] == 'e' || t_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < t_.size() && (t_[pos_] == '+' || t_[pos_] == '-')) ++pos_;
            digits();
        }
        v.kind = Json::Kind::number;
        // The spelling is kept, so 1.50 and 1.5 stay different texts.
        v.text = std::string(t_.substr(start, pos_ - start));
        return v;
    }
    // A view, not a copy: the caller's text must stay alive during the parse.
    std::string_view t_;
    std::size_t pos_ = 0;
};

}  // namespace fixtures
