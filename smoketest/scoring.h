#pragma once
// Scoring of the six smoking behaviours, their ranking, and the result screens: explanation,
// scores, happy face and tombstone.
#include "smoketest/state.h"

namespace smoketest {

void buildBehaviourNames(Table1<std::string, behaviourCount>& behaviourName);

// The items whose ratings make up the score of each behaviour.
inline constexpr int behaviourItems[behaviourCount + 1][3] = {
    {0, 0, 0}, {2, 8, 14}, {3, 9, 15}, {4, 10, 16}, {5, 11, 17}, {6, 12, 18}, {7, 13, 19},
};

// The scores of behaviours 1..6 in behaviour order (behaviourOrder[k] = k).
Scores scoreAnswers(const Table1<std::string, itemCount>& answer);
// Highest first; equal scores keep the order of their behaviour numbers.
void rankScores(Scores& scores);

enum class ResultEnd { newTestRun, printReport };

// The result screens in their order, from the explanation to the last yes/no question.
ResultEnd showResults(WhySmoke& program);

void showExplanation(WhySmoke& program);
// True when the user plans to stop smoking.
bool showScores(WhySmoke& program);
// True when the user asks for the printed report.
bool showHappyFace(WhySmoke& program);
// True when the user reconsiders.
bool showTombstone(WhySmoke& program);

}  // namespace smoketest
