#pragma once
// What the appraisal will make of the answers being typed: the record they give, its factors
// by the appraisal's own translation, and how the diskette's EDT judges them. From these the
// form narrows each field to the values EDT can accept, refuses on leaving a field what the
// appraisal would reject or drop, and sorts at the save the questions left empty.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dataentry/person.h"
#include "formats/table_files.h"
#include "formats/translation.h"

namespace dataentry {

// EDT of the current directory, read as the appraisal reads it; never prompts.
struct EdtFile {
    std::optional<formats::EdtLimits> limits;
    std::string problem;  // why it could not be read
};
EdtFile readEdtFile();

// The fields each factor is made from by the translation (the sex, the race, answers). The
// sex also picks the limits every factor is judged by.
const std::vector<int>& inputsOf(int factorNo);
// The factors a field's answer goes into.
const std::vector<int>& factorsFedBy(int field);

// The fields' definitions with their values narrowed to those EDT can accept for a person of
// the sex given (or of either sex while none is given), whatever the other answers are.
// Worked out once per field and sex for the limits; persons entered one after the other with
// the same EDT share them.
class FieldLimits {
  public:
    explicit FieldLimits(std::optional<formats::EdtLimits> limits = std::nullopt);
    const std::optional<formats::EdtLimits>& limits() const { return limits_; }
    const FieldDefinition& definition(const PersonEntry& person, int field);

    using Narrowed = std::map<std::pair<int, int>, FieldDefinition>;  // by field and sex code

  private:
    std::optional<formats::EdtLimits> limits_;
    std::shared_ptr<Narrowed> narrowed_;
};

// A value the appraisal would reject or drop, with the fields that make it.
struct EdtProblem {
    int factorNo = 0;
    bool rejects = false;  // the record would be rejected (else the answer dropped as missing)
    std::vector<int> inputs;
    std::string message;  // one row of the screen
};
// What leaving `field` as it stands completes that EDT does not accept: the factors the field
// goes into (all of them for the sex), once every answer they are made from is given.
std::optional<EdtProblem> problemOnLeaving(const PersonEntry& person,
                                           const formats::EdtLimits& limits, int field);

// A question left empty, as the appraisal will take it.
enum class Unanswered {
    listedAsMissing,  // its factor falls outside EDT: dropped and named as a missing answer
    notUsed,          // nothing the appraisal works out depends on it for this person
    needed,           // an empty answer would be read as a real one, or reject the record
};
struct UnansweredQuestion {
    int field;
    Unanswered kind;
};

// A reason the record cannot be saved as it stands, and the field to put it right in.
struct SaveProblem {
    int field;
    std::string message;
};

struct SaveCheck {
    std::optional<SaveProblem> problem;
    std::vector<UnansweredQuestion> unanswered;  // in field order
    bool anyNeeded() const;
};
SaveCheck checkForSaving(const PersonEntry& person, const formats::EdtLimits& limits);

}  // namespace dataentry
