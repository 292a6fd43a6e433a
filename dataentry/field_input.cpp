/*
 * Turns keystrokes into changes of one field's text and produces the wording shown when a key is
 * refused, a field cannot be left or its help is displayed. The editing state lives in the
 * caller's FieldEdit: beginEdit fills it, and the typing, erasing and cursor functions change it
 * in place, reading the allowed ranges from the definition. A digit is stored only if the
 * resulting text can still grow into an allowed value, so a number may be incomplete while it is
 * typed; the test for a finished value waits until leaveProblem. A refused key leaves the text
 * alone but sets a flag, which holdAfterRefusal uses up and a later accepted change clears.
 */
#include "dataentry/field_input.h"

#include <algorithm>
#include <cstdint>

namespace dataentry {

namespace {

int digitCount(long long magnitude) {
    int n = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++n;
    }
    return n;
}

// Digits of the longest magnitude among the allowed values.
int maxDigits(const FieldDefinition& def) {
    // Signs are not counted: a range of -5 to 120 gives 3. With no allowed ranges the result stays
    // 1.
    int n = 1;
    for (const auto& r : def.allowed) {
        n = std::max({n, digitCount(std::abs(long(r.low))), digitCount(std::abs(long(r.high)))});
    }
    return n;
}

// Two closed ranges overlap when each starts no later than the other ends. Passing the same number
// as low and high turns this into a plain membership test, and an empty allowed list matches
// nothing.
bool intersectsAllowed(const FieldDefinition& def, long long low, long long high) {
    return std::any_of(def.allowed.begin(), def.allowed.end(),
                       [&](const ValueRange& r) { return low <= r.high && high >= r.low; });
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A number field's text split into its sign and digits, when it is written the way a value is
// written: an optional minus sign, then digits without a leading zero.
struct NumberText {
    bool negative = false;
    // A view into the caller's text, which must outlive this object.
    std::string_view digits;
};
std::optional<NumberText> parseNumberText(std::string_view text) {
    NumberText n;
    if (!text.empty() && text[0] == '-') {
        n.negative = true;
        text.remove_prefix(1);
    }
    // Empty text and a lone minus both pass, since there is no character to object to. They come
    // back with empty digits, which callers must handle themselves.
    if (!std::all_of(text.begin(), text.end(), isDigit)) return std::nullopt;
    if (text.size() > 1 && text[0] == '0') return std::nullopt;
    // Zero has one spelling, so "-0" is refused just as "007" is.
    if (n.negative && text == "0") return std::nullopt;
    n.digits = text;
    return n;
}

// A choice field's codes are listed one by one; other ranges are given by their ends.
bool isCodeRange(const ValueRange& r) {
    // At most nine one-digit values are listed singly: 1 to 9 is spelled out, while 0 to 9 has a
    // difference of 9 and is given by its ends.
    return r.low >= 0 && r.high <= 9 && r.high - r.low <= 8;
}

// Scrolls by the least amount that brings the cursor into view. With 10 visible cells, firstShown
// 0 and the cursor at 12, firstShown becomes 3, so cells 3 to 12 show. The insertion point after
// the last character gets a cell too.
void keepCursorVisible(const FieldDefinition& def, FieldEdit& edit) {
    const int visible = fieldWidth(def);
    if (edit.cursor < edit.firstShown) edit.firstShown = edit.cursor;
    if (edit.cursor > edit.firstShown + visible - 1) edit.firstShown = edit.cursor - visible + 1;
    edit.firstShown = std::max(edit.firstShown, 0);
}

}  // namespace

int fieldWidth(const FieldDefinition& def) {
    if (def.kind == FieldKind::text) return def.visibleColumns;
    if (def.kind == FieldKind::choice) return 1;
    int width = 1;
    for (const auto& r : def.allowed) {
        // Both ends are measured because the minus sign takes a cell: in -10 to 5 the low end is
        // the wider, with 3.
        for (int v : {r.low, r.high})
            width = std::max(width, int(std::to_string(v).size()));
    }
    return width;
}

bool canLeadToAllowed(const FieldDefinition& def, std::string_view text) {
    if (text.empty()) return true;
    const auto n = parseNumberText(text);
    if (!n) return false;
    // A lone minus is accepted only if some allowed range reaches below zero.
    if (n->digits.empty()) return intersectsAllowed(def, -1000000000LL, -1);
    long long magnitude = 0;
    for (char c : n->digits)
        magnitude = magnitude * 10 + (c - '0');
    // The values that k more digits could make: magnitude * 10^k up to that plus 10^k - 1.
    long long scale = 1;
    // Starts with the text as it stands, then tries one more digit each round. With 70 to 300
    // allowed, "7" fails as 7 but passes as 70 to 79; "4" fails as 4, 40 to 49 and 400 to 499, so
    // it is refused. Text already longer than the longest allowed value never enters the loop.
    for (int digits = int(n->digits.size()); digits <= maxDigits(def); ++digits) {
        if (scale > 1 && magnitude == 0) break;  // a leading zero is never followed by digits
        const long long low = magnitude * scale, high = low + scale - 1;
        // Negating swaps the ends: "-1" with one more digit covers -19 to -10.
        if (n->negative ? intersectsAllowed(def, -high, -low) : intersectsAllowed(def, low, high))
            return true;
        scale *= 10;
    }
    return false;
}

bool isAllowedValue(const FieldDefinition& def, std::string_view text) {
    const auto n = parseNumberText(text);
    // The length test comes before the digits are added up, so an overlong text cannot overflow
    // the sum.
    if (!n || n->digits.empty() || int(n->digits.size()) > maxDigits(def)) return false;
    long long value = 0;
    for (char c : n->digits)
        value = value * 10 + (c - '0');
    if (n->negative) value = -value;
    return intersectsAllowed(def, value, value);
}

namespace {

std::string listed(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += i + 1 == parts.size() ? " or " : ", ";
        out += parts[i];
    }
    return out;
}

bool typedByLetters(const FieldDefinition& def) {
    return std::any_of(def.choices.begin(), def.choices.end(),
                       [](const Choice& c) { return c.key < '0' || c.key > '9'; });
}

// The choices the field allows, in their order.
std::vector<const Choice*> allowedChoices(const FieldDefinition& def) {
    // The pointers refer into def.choices, so the definition must outlive the result.
    std::vector<const Choice*> out;
    for (const Choice& c : def.choices) {
        if (intersectsAllowed(def, c.code, c.code)) out.push_back(&c);
    }
    return out;
}

}  // namespace

std::string allowedText(const FieldDefinition& def) {
    if (def.kind == FieldKind::choice) {
        std::vector<std::string> parts;
        for (const Choice* c : allowedChoices(def))
            parts.push_back(std::string(1, c->key) + " (" + std::string(c->word) + ")");
        return parts.empty() ? "none" : listed(parts);
    }
    std::vector<std::string> parts;
    for (const auto& r : def.allowed) {
        if (r.low == r.high) {
            parts.push_back(std::to_string(r.low));
        } else if (isCodeRange(r)) {
            for (int v = r.low; v <= r.high; ++v)
                parts.push_back(std::to_string(v));
        } else {
            parts.push_back(std::to_string(r.low) + " to " + std::to_string(r.high));
        }
    }
    return parts.empty() ? "none" : listed(parts);
}

// Choices typed by digits fall through to the ranges of their codes. Unlike allowedText, this
// gives an empty string, not "none", when nothing is allowed.
std::string allowedHint(const FieldDefinition& def) {
    if (def.kind == FieldKind::choice && typedByLetters(def)) {
        std::string out;
        for (const Choice* c : allowedChoices(def)) {
            if (!out.empty()) out += "/";
            out += c->key;
        }
        return out;
    }
    std::string out;
    for (const auto& r : def.allowed) {
        if (!out.empty()) out += ",";
        out += std::to_string(r.low);
        if (r.high != r.low) out += "-" + std::to_string(r.high);
    }
    return out;
}

// For number fields fresh keeps its default of true, so the first digit typed replaces the loaded
// value.
FieldEdit beginEdit(const FieldDefinition& def, const std::string& value) {
    FieldEdit edit;
    edit.text = value;
    if (def.kind == FieldKind::text) {
        edit.cursor = int(value.size());
        keepCursorVisible(def, edit);
    }
    return edit;
}

namespace {

KeyOutcome refuse(FieldEdit& edit, std::string why) {
    edit.refusedSinceChange = true;
    KeyOutcome out;
    out.refusal = std::move(why);
    return out;
}

// The allowed values, said to come from EDT when EDT narrowed them.
std::string allowedPhrase(const FieldDefinition& def) {
    return (def.narrowedByEdt ? "EDT: " : "") + allowedText(def);
}

char upper(unsigned char ch) {
    return ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : char(ch);
}

// One key picks a choice; the field holds the choice's code.
KeyOutcome typeChoice(const FieldDefinition& def, FieldEdit& edit, unsigned char ch) {
    KeyOutcome out;
    if (ch == ' ') {
        out.changed = !edit.text.empty();
        edit.text.clear();
        edit.refusedSinceChange = false;
        return out;
    }
    // Lower-case letters are raised before the comparison, so y picks a choice whose key is Y.
    const char key = upper(ch);
    const Choice* picked = nullptr;
    for (const Choice& c : def.choices) {
        if (c.key == key) picked = &c;
    }
    const std::string kept = edit.text.empty()
                                 ? std::string()
                                 : "; the field still holds " + shownValue(def, edit.text) + " (" +
                                       std::string(meaningOf(def, edit.text)) + ")";
    if (!picked) return refuse(edit, "Type " + allowedText(def) + kept);
    // The key belongs to a choice, but its code lies outside the allowed ranges, so the refusal
    // names the choice instead of treating the key as unknown.
    if (!intersectsAllowed(def, picked->code, picked->code)) {
        return refuse(edit, std::string(1, picked->key) + " (" + std::string(picked->word) +
                                ") is not an answer EDT allows; type " + allowedText(def) + kept);
    }
    // Picking the choice already held reports no change, yet still clears the refusal flag below.
    out.changed = edit.text != std::to_string(picked->code);
    edit.text = std::to_string(picked->code);
    edit.refusedSinceChange = false;
    return out;
}

}  // namespace

KeyOutcome typeCharacter(const FieldDefinition& def, FieldEdit& edit, unsigned char ch) {
    KeyOutcome out;
    if (def.kind == FieldKind::text) {
        if (ch == '"') {
            return refuse(edit,
                          "A double quote cannot be stored in HDATA: the texts are put in quotes");
        }
        if (ch < 32 || ch == 127 || ch == 255) {
            return refuse(edit, "This key types nothing: letters, digits, blanks and signs only");
        }
        if (int(edit.text.size()) >= maxTextLength) {
            return refuse(edit, "A text holds at most 255 characters");
        }
        // Inserts at the cursor without overwriting. The cursor must lie within 0 to the text's
        // size, or insert throws.
        edit.text.insert(std::size_t(edit.cursor), 1, char(ch));
        ++edit.cursor;
        keepCursorVisible(def, edit);
        edit.refusedSinceChange = false;
        out.changed = true;
        return out;
    }
    if (def.kind == FieldKind::choice) return typeChoice(def, edit, ch);
    // A blank clears a number field, as it does a rating of the self-test.
    if (ch == ' ') {
        out.changed = !edit.text.empty();
        edit.text.clear();
        edit.fresh = true;
        edit.refusedSinceChange = false;
        return out;
    }
    if (!isDigit(char(ch)) && ch != '-') {
        return refuse(edit, "Only digits can be typed here: " + allowedPhrase(def));
    }
    // In a one-cell field no second character could fit, so each key replaces the value: with 1 to
    // 5 allowed, typing 4 over 3 gives 4, not 34.
    const bool replaces = edit.fresh || fieldWidth(def) == 1;
    const std::string candidate = (replaces ? std::string() : edit.text) + char(ch);
    // The candidate is tested before it is stored. With 70 to 300 allowed and 30 held, typing 5
    // makes 305, which is refused and leaves 30, itself incomplete; the refusal therefore names
    // what remains.
    if (!canLeadToAllowed(def, candidate)) {
        // Said in full, so that a value cut short by the refused digit is never taken unseen.
        if (replaces || edit.text.empty()) {
            return refuse(edit,
                          candidate + " cannot become an allowed answer: " + allowedPhrase(def));
        }
        return refuse(edit, candidate + " is refused (" + allowedPhrase(def) +
                                "); the field still holds " + edit.text);
    }
    edit.text = candidate;
    edit.fresh = false;
    edit.refusedSinceChange = false;
    out.changed = true;
    return out;
}

KeyOutcome eraseBefore(const FieldDefinition& def, FieldEdit& edit) {
    KeyOutcome out;
    if (def.kind == FieldKind::text) {
        if (edit.cursor == 0) return out;
        edit.text.erase(std::size_t(edit.cursor - 1), 1);
        --edit.cursor;
        keepCursorVisible(def, edit);
        edit.refusedSinceChange = false;
        out.changed = true;
        return out;
    }
    if (edit.text.empty()) return out;
    if (def.kind == FieldKind::choice) {
        edit.text.clear();
    } else {
        edit.text.pop_back();
    }
    // What is left is meant to be continued: 120 becomes 12, and a following 5 makes 125 where the
    // field is wider than one cell and allows it. Were fresh still true, the 5 would replace the
    // 12.
    edit.fresh = false;
    edit.refusedSinceChange = false;
    out.changed = true;
    return out;
}

KeyOutcome eraseAt(const FieldDefinition& def, FieldEdit& edit) {
    KeyOutcome out;
    if (def.kind == FieldKind::text) {
        // With the cursor after the last character there is nothing to delete, and the refusal
        // flag stays as it was.
        if (edit.cursor >= int(edit.text.size())) return out;
        edit.text.erase(std::size_t(edit.cursor), 1);
        edit.refusedSinceChange = false;
        out.changed = true;
        return out;
    }
    out.changed = !edit.text.empty();
    edit.text.clear();
    edit.fresh = true;
    edit.refusedSinceChange = false;
    return out;
}

// Moving the cursor changes no text, so it does not clear a pending refusal.
bool moveCursor(const FieldDefinition& def, FieldEdit& edit, CursorMove move) {
    if (def.kind != FieldKind::text) return false;
    const int before = edit.cursor;
    const int size = int(edit.text.size());
    switch (move) {
        case CursorMove::left:
            edit.cursor = std::max(0, edit.cursor - 1);
            break;
        case CursorMove::right:
            edit.cursor = std::min(size, edit.cursor + 1);
            break;
        case CursorMove::home:
            edit.cursor = 0;
            break;
        case CursorMove::end:
            edit.cursor = size;
            break;
    }
    keepCursorVisible(def, edit);
    return edit.cursor != before;
}

// An empty field may be left. With 70 to 300 allowed, "7" was accepted while typing but is stopped
// here.
std::optional<std::string> leaveProblem(const FieldDefinition& def, std::string_view text) {
    if (def.kind == FieldKind::text || text.empty() || isAllowedValue(def, text))
        return std::nullopt;
    return shownValue(def, text) + " is not an allowed answer (" + allowedPhrase(def) +
           "): complete it, or clear it with Del";
}

std::optional<std::string> holdAfterRefusal(const FieldDefinition& def, FieldEdit& edit) {
    if (!edit.refusedSinceChange) return std::nullopt;
    // Cleared before the message is returned, so a second call goes through. Call this once per
    // attempt to leave, as merely asking uses up the hold.
    edit.refusedSinceChange = false;
    if (edit.text.empty()) {
        return std::string(
            "The last key was refused: the field is empty; leave it again to go "
            "on");
    }
    if (def.kind == FieldKind::text)
        return std::string(
            "The last key was refused: the text is as shown; leave it again to "
            "keep it");
    std::string holds = shownValue(def, edit.text);
    const std::string_view meaning = meaningOf(def, edit.text);
    if (!meaning.empty()) holds += " (" + std::string(meaning) + ")";
    return "The last key was refused: the field holds " + holds + "; leave it again to keep it";
}

std::string fieldHelp(const FieldDefinition& def) {
    constexpr std::string_view between = "   ";
    std::string help;
    // Empty items are skipped, so a definition without help text leaves no stray separator.
    auto add = [&](std::string_view item) {
        if (item.empty()) return;
        if (!help.empty()) help += between;
        help += item;
    };
    switch (def.kind) {
        case FieldKind::text:
            add(def.help);
            break;
        case FieldKind::choice:
            for (const Choice& c : def.choices)
                add(c.text);
            add(def.help);
            break;
        case FieldKind::number:
            add(def.help);
            add((def.narrowedByEdt ? "Allowed by EDT: " : "Allowed: ") + allowedText(def));
            for (const Choice& c : def.choices)
                add(c.text);
            break;
    }
    return help;
}

}  // namespace dataentry
