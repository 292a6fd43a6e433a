#pragma once
// Typing into one field: which keystrokes a field takes, and why it refuses the others.
#include <optional>
#include <string>
#include <string_view>

#include "dataentry/questionnaire.h"

namespace dataentry {

// Cells the field takes on the screen: the longest allowed value of a number field, one for a
// choice, the visible part of a text field.
int fieldWidth(const FieldDefinition& def);

// A number field's text is the beginning of some allowed value (the empty text included).
bool canLeadToAllowed(const FieldDefinition& def, std::string_view text);
// A number or choice field's text is an allowed value as it stands.
bool isAllowedValue(const FieldDefinition& def, std::string_view text);

// The allowed values in words ("1, 2 or 3", "10 to 75", "Y (yes) or N (no)") and in short
// ("1-3", "0,70-300", "Y/N").
std::string allowedText(const FieldDefinition& def);
std::string allowedHint(const FieldDefinition& def);

// The field being edited.
struct FieldEdit {
    std::string text;    // a choice field holds the code of the choice typed
    int cursor = 0;      // text fields: insertion point, 0..size
    int firstShown = 0;  // text fields: first character shown in the field's cells
    bool fresh = true;   // number fields: the next digit replaces the value instead of adding to it
    // A key was refused since the value last changed: the first attempt to leave the field
    // says what it still holds instead of leaving.
    bool refusedSinceChange = false;
};

// The help shown while the field is current: what it takes, then what its values mean, as
// items separated by three blanks.
std::string fieldHelp(const FieldDefinition& def);

// Starts editing a field holding `value`: a text field with the cursor after its last character.
FieldEdit beginEdit(const FieldDefinition& def, const std::string& value);

struct KeyOutcome {
    bool changed = false;
    std::string refusal;  // why the key was refused (empty when it was not)
};

// A typed character (codes 32 and above).
KeyOutcome typeCharacter(const FieldDefinition& def, FieldEdit& edit, unsigned char ch);
// Backspace: the character before the cursor (a number field: its last digit).
KeyOutcome eraseBefore(const FieldDefinition& def, FieldEdit& edit);
// Del: the character under the cursor (a number or choice field: the whole value).
KeyOutcome eraseAt(const FieldDefinition& def, FieldEdit& edit);
// Left, right, home and end inside a text field; false when the cursor could not move.
enum class CursorMove { left, right, home, end };
bool moveCursor(const FieldDefinition& def, FieldEdit& edit, CursorMove move);

// Why the field cannot be left as it stands (a number that is only the start of an allowed
// value), or nothing when it can.
std::optional<std::string> leaveProblem(const FieldDefinition& def, std::string_view text);
// After a refused key, the first attempt to leave is held with a word on what the field
// holds; the next one leaves.
std::optional<std::string> holdAfterRefusal(const FieldDefinition& def, FieldEdit& edit);

}  // namespace dataentry
