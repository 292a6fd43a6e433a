// Templates parsed once and filled line after line against the same templates given as text,
// and a formatted printer line against the same characters put as raw bytes: every byte, the
// column, the break at the width and the control bytes that take no column.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/basic_number.h"
#include "console/cp437.h"
#include "console/printer.h"

namespace {

using console::PrintLine;
using console::UsingValue;

const std::vector<std::string>& templates() {
    static const std::vector<std::string> all = {
        "",
        "NO FIELDS AT ALL",
        "#",
        "##.##",
        ".##",
        "#.#",
        "|  ##  |\\                                \\|  ##### ||   #####   |   #####    ||",
        "| \\                              \\  \\      \\ | \\                  \\    ###.#  ##.## "
        "|",
        "|                                   BL.PRESS |             ###/###   #.#/#.#  ##.## |",
        "                  ###    ###.#  ##.## |",
        "  FOR HEIGHT ## INCHES AND \\      \\ FRAME, ### LBS. IS APPROXIMATELY  ##% OVERWEIGHT",
        "AGE:     ##     ####.#      ####.#        ####.#",
        "\\\\#\\ \\##.##\\  \\.#",
        "[\\                                        \\]",  // wider than 32
        "\x0c\\    \\ ## \r\n",                            // control bytes among the literals
        "\x1b\x45\\  \\\x1b\x46 ##.#",
        "\x82\x93 \\      \\ \xb3 ### \xdb",  // code-page-437 letters and lines
        "A ## B ## C ## D",
        "---------------------------------------- ## ----------------------------------------",
        "#.#.#..##\\",
    };
    return all;
}

// Texts of every length class the copy takes (1-3, 4-7, 8-16, longer), some with control bytes
// or code-page-437 bytes.
const std::vector<std::string>& texts() {
    static const std::vector<std::string> all = {
        "",
        "A",
        "AB",
        "ABC",
        "WXYZ",
        "MEDIUM",
        "SEVEN77",
        "EIGHT888",
        "NINE99999",
        "FIFTEEN-CHARSxx",
        "SIXTEEN-CHARSxxx",
        "SEVENTEEN-CHARSxx",
        "CIRRHOSIS OF LIVER  ",
        "ARTERIOSCLEROTIC HEART DISEASE INCL CORONARY",
        std::string("NUL\0INSIDE", 10),
        "BELL\x07",
        "\x1f",
        "TAB\tED",
        "\x0c",
        "ESC\x1b"
        "E BOLD",
        "\x80\x81\xfe\xff",
        "CAF\x82 ",
        "\x7f DEL",
    };
    return all;
}

const std::vector<float>& numbers() {
    static const std::vector<float> all = {0.0f,    -0.0f,    0.5f,   -0.5f,   1.0f,      7.0f,
                                           12.345f, -12.345f, 99.95f, 999.5f,  1000.0f,   11788.0f,
                                           -321.5f, 0.04f,    1e7f,   1.5e-5f, 123456.7f, 3.4e38f,
                                           -1e-30f, 2.35f,    140.0f, 90.0f,   1.2f,      0.65f};
    return all;
}

// A small generator, the same on every run.
struct Sequence {
    std::uint32_t state = 12345;
    std::uint32_t next(std::uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    }
};

struct Values {
    std::vector<UsingValue> values;
};

Values someValues(Sequence& seq, std::size_t count) {
    Values v;
    for (std::size_t i = 0; i < count; ++i) {
        switch (seq.next(3)) {
            case 0:
                v.values.emplace_back(numbers()[seq.next(std::uint32_t(numbers().size()))]);
                break;
            case 1:
                v.values.push_back(
                    UsingValue::view(texts()[seq.next(std::uint32_t(texts().size()))]));
                break;
            default:
                v.values.emplace_back(texts()[seq.next(std::uint32_t(texts().size()))]);
                break;
        }
    }
    return v;
}

TEST(ParsedTemplates, FillAsTheTemplateTextDoesAndTellControlBytes) {
    Sequence seq;
    for (const std::string& tmpl : templates()) {
        const console::UsingTemplate parsed = console::parseUsing(tmpl);
        EXPECT_EQ(tmpl, parsed.characters());
        EXPECT_EQ(!console::hasControlByte(tmpl), parsed.plainLiterals()) << tmpl;
        for (int trial = 0; trial < 400; ++trial) {
            const Values v = someValues(seq, seq.next(std::uint32_t(parsed.fields().size() + 2)));
            const std::string plain = console::formatUsing(tmpl, v.values.data(), v.values.size());
            std::string fromParsed = "kept ";
            const bool control =
                console::appendUsing(fromParsed, parsed, v.values.data(), v.values.size());
            ASSERT_EQ("kept " + plain, fromParsed) << tmpl << " trial " << trial;
            ASSERT_EQ(console::hasControlByte(plain), control) << tmpl << " trial " << trial;
            std::string fromText;
            ASSERT_EQ(control,
                      console::appendUsing(fromText, tmpl, v.values.data(), v.values.size()));
            ASSERT_EQ(plain, fromText);
        }
    }
}

// A printer line is filled in the room the parsed template names, whatever the count of values:
// the widest numbers and texts stay within it (the build with the address checker sees a byte
// past it), and it is as large as the room named for that count.
TEST(ParsedTemplates, TheWidestLineFitsTheRoomTheTemplateNames) {
    const std::string longText(200, 'T');
    for (const std::string& tmpl : templates()) {
        const console::UsingTemplate parsed = console::parseUsing(tmpl);
        for (std::size_t count = 0; count <= parsed.fields().size() + 2; ++count) {
            for (const bool texts : {false, true}) {
                const std::vector<UsingValue> values(
                    count,
                    texts ? UsingValue(std::string_view(longText)) : UsingValue(-3.4028235e38f));
                ASSERT_LE(console::usingRoom(parsed, count), parsed.room()) << tmpl;
                std::vector<char> line(parsed.room());
                const char* end =
                    console::writeUsing(line.data(), parsed, values.data(), count).end;
                ASSERT_LE(std::size_t(end - line.data()) + parsed.copyChunk, line.size()) << tmpl;
                const std::string plain = console::formatUsing(tmpl, values.data(), count);
                EXPECT_EQ(plain, std::string_view(line.data(), std::size_t(end - line.data())));
            }
        }
    }
}

TEST(ParsedTemplates, AControlByteAnywhereInATextValueIsSeen) {
    // Wide enough for every way a text is copied: bytes, words, and runs of 16 past 32.
    constexpr std::size_t width = 50;
    const console::UsingTemplate parsed =
        console::parseUsing("<\\" + std::string(width - 2, ' ') + "\\>");
    for (std::size_t length = 1; length <= width; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (const char c : {'\x00', '\x01', '\x0a', '\x1f', '\x20', '\x7f', '\x80', '\xff'}) {
                std::string text(length, 'K');
                text[at] = c;
                const UsingValue value = UsingValue::view(text);
                std::string out;
                const bool control = console::appendUsing(out, parsed, &value, 1);
                ASSERT_EQ("<" + text + std::string(width - length, ' ') + ">", out);
                ASSERT_EQ(static_cast<unsigned char>(c) < 32, control)
                    << "length " << length << " at " << at << " byte " << int(c);
            }
        }
    }
    // Past the field the text is cut: what is not printed does not count.
    const std::string longer = std::string(width, 'K') + "\x07";
    const UsingValue value = UsingValue::view(longer);
    std::string out;
    EXPECT_FALSE(console::appendUsing(out, parsed, &value, 1));
}

TEST(ParsedTemplates, APrintedLineIsTheSameAsItsCharactersPutOneByOne) {
    Sequence seq;
    for (const std::string& tmpl : templates()) {
        const console::UsingTemplate parsed = console::parseUsing(tmpl);
        for (int trial = 0; trial < 60; ++trial) {
            const Values v = someValues(seq, seq.next(std::uint32_t(parsed.fields().size() + 2)));
            const int width = trial % 3 == 0 ? 132 : int(20 + seq.next(120));
            const int column = int(1 + seq.next(std::uint32_t(width)));
            const std::string text = console::formatUsing(tmpl, v.values.data(), v.values.size());
            PrintLine expected(column, width);
            expected.text("<").raw(text).text(">");
            PrintLine fromParsed(column, width);
            fromParsed.text("<").formatted(parsed, v.values.data(), v.values.size()).text(">");
            PrintLine fromText(column, width);
            fromText.text("<").formatted(tmpl, v.values.data(), v.values.size()).text(">");
            ASSERT_EQ(expected.bytes(), fromParsed.bytes()) << tmpl << " trial " << trial;
            ASSERT_EQ(expected.column(), fromParsed.column());
            ASSERT_EQ(expected.bytes(), fromText.bytes()) << tmpl << " trial " << trial;
            ASSERT_EQ(expected.column(), fromText.column());
        }
    }
}

// The line as the rule says, one character at a time: literals are copied; "#" or ".#" begins a
// numeric field of "#"s with at most one point before a "#"; "\", blanks and "\" are a text
// field. Each field takes the next value; at the field after the last value the line ends.
std::string filledByTheRule(std::string_view t, const std::vector<UsingValue>& values) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < t.size();) {
        std::size_t end = i;
        bool numeric = false, point = false;
        int decimals = 0;
        if (t[i] == '#' || (t[i] == '.' && i + 1 < t.size() && t[i + 1] == '#')) {
            numeric = true;
            for (; end < t.size(); ++end) {
                if (t[end] == '#') {
                    decimals += point ? 1 : 0;
                } else if (t[end] == '.' && !point && end + 1 < t.size() && t[end + 1] == '#') {
                    point = true;
                } else {
                    break;
                }
            }
        } else if (t[i] == '\\') {
            const std::size_t close = t.find_first_not_of(' ', i + 1);
            if (close != std::string_view::npos && t[close] == '\\') end = close + 1;
        }
        if (end == i) {
            out += t[i++];
            continue;
        }
        if (next == values.size()) break;
        const UsingValue& v = values[next++];
        const std::size_t width = end - i;
        if (numeric) {
            out += console::formatNumericField(v.numberOrZero(), int(width), decimals, point);
        } else {
            const std::string text =
                v.isText() ? std::string(v.text()) : console::numberText(v.number());
            out += text.substr(0, width);
            out.append(width - std::min(width, text.size()), ' ');
        }
        i = end;
    }
    return out;
}

TEST(ParsedTemplates, FillAsTheRuleSaysFieldByField) {
    Sequence seq;
    std::vector<std::string> all = templates();
    // Random templates of literals, fields of every shape and near-fields ("\ x\", "..#").
    const std::vector<std::string> pieces = {"A",
                                             " ",
                                             "|",
                                             "#",
                                             "##",
                                             "###.##",
                                             ".#",
                                             "..",
                                             "\\",
                                             "\\  \\",
                                             "\\ x\\",
                                             "#####.#",
                                             "\\\\",
                                             std::string(20, '-'),
                                             "\\" + std::string(30, ' ') + "\\",
                                             "\x07",
                                             "%",
                                             std::string(17, '#')};
    for (int n = 0; n < 300; ++n) {
        std::string t;
        for (std::uint32_t k = seq.next(12); k > 0; --k)
            t += pieces[seq.next(std::uint32_t(pieces.size()))];
        all.push_back(t);
    }
    for (const std::string& tmpl : all) {
        const console::UsingTemplate parsed = console::parseUsing(tmpl);
        for (int trial = 0; trial < 40; ++trial) {
            const Values v = someValues(seq, seq.next(std::uint32_t(parsed.fields().size() + 2)));
            std::string out;
            console::appendUsing(out, parsed, v.values.data(), v.values.size());
            ASSERT_EQ(filledByTheRule(tmpl, v.values), out) << tmpl << " trial " << trial;
        }
    }
}

// A value that holds its own text keeps it through copies, assignments of every kind and the
// moves of a growing vector, with the text it was given gone; a viewed text stays a view.
TEST(UsingValues, OwnedTextsOutliveWhatTheyWereMadeFrom) {
    const console::UsingTemplate parsed = console::parseUsing("<\\          \\|###.#>");
    const auto line = [&](const UsingValue& text, const UsingValue& number) {
        const UsingValue values[] = {text, number};
        std::string out;
        console::appendUsing(out, parsed, values, 2);
        return out;
    };
    const std::string kept = "VIEWED TEXT";
    std::vector<UsingValue> values;
    for (int i = 0; i < 40; ++i) {
        std::string made = "OWNED " + std::to_string(i);
        switch (i % 4) {
            case 0:
                values.emplace_back(made);
                break;
            case 1:
                values.emplace_back(std::string_view(made));
                break;
            case 2:
                values.push_back(UsingValue::view(kept));
                break;
            default:
                values.emplace_back(float(i) + 0.25f);
                break;
        }
        made.assign(made.size(), 'X');  // what an owned value was made from is overwritten
    }
    const auto expected = [&](int i) {
        const std::string text = i % 4 == 2 ? kept : i % 4 == 3 ? "" : "OWNED " + std::to_string(i);
        return line(UsingValue::view(text), i % 4 == 3 ? float(i) + 0.25f : 0.0f);
    };
    for (int i = 0; i < 40; ++i) {
        const UsingValue& v = values[std::size_t(i)];
        const UsingValue asNumber = v.isText() ? UsingValue(0.0f) : v;
        const UsingValue asText = v.isText() ? v : UsingValue::view("");
        ASSERT_EQ(expected(i), line(asText, asNumber)) << i;
    }
    // Every kind assigned over every kind, a value assigned to itself, and moves.
    for (int to = 0; to < 8; ++to) {
        for (int from = 0; from < 8; ++from) {
            UsingValue target = values[std::size_t(to)];
            target = values[std::size_t(from)];
            const UsingValue& source = values[std::size_t(from)];
            ASSERT_EQ(source.isText(), target.isText());
            ASSERT_EQ(source.text(), target.text());
            ASSERT_EQ(source.numberOrZero(), target.numberOrZero());
            const UsingValue& self = target;
            target = self;
            ASSERT_EQ(source.text(), target.text());
            UsingValue moved = std::move(target);
            ASSERT_EQ(source.text(), moved.text());
            target = std::move(moved);
            ASSERT_EQ(source.text(), target.text());
        }
    }
    // An owned text is a copy: the copy's characters lie elsewhere; a view's do not.
    EXPECT_NE(values[0].text().data(), UsingValue(values[0]).text().data());
    EXPECT_EQ(kept.data(), UsingValue(values[2]).text().data());
}

}  // namespace
