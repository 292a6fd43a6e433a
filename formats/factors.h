#pragma once
// The numbers the table files are indexed by: the 38 factors of the factor record (rows of EDT,
// records of RRSKFCT, groups of seven records of RPRTHED, column 2 of M1) and the causes of
// death (rows of TITLES, column 1 of M1, the entries of RTOP12).
namespace formats {

inline constexpr int factorCount = 38;
inline constexpr int causeCount = 52;
inline constexpr int raceSexGroupCount =
    4;                              // 1 white men, 2 white women, 3 black men, 4 black women
inline constexpr int sexCount = 2;  // sexCode 1 male, 2 female

// The factors, by the answers they are made from. Unused factors stay 0 for the whole run.
namespace factor {
inline constexpr int raceSexGroup = 1;
inline constexpr int age = 2;
inline constexpr int drinkingClass = 3;
inline constexpr int weaponsClass = 4;    // carries or keeps a gun or knife
inline constexpr int highCrimeClass = 5;  // time spent where it could turn violent
inline constexpr int pointsClass = 6;     // social ties, satisfaction, health, loss, sleep
inline constexpr int milesPerYear = 7;
inline constexpr int seatBeltClass = 8;
inline constexpr int unused9 = 9;
inline constexpr int systolicPressure = 10;
inline constexpr int diastolicPressure = 11;
inline constexpr int cholesterolClass = 12;
inline constexpr int exerciseClass = 13;
inline constexpr int heightInShoes = 14;
inline constexpr int weight = 15;
inline constexpr int frameSize = 16;
inline constexpr int speedingClass = 17;
inline constexpr int drinkingDrivingClass = 18;
inline constexpr int smokingClass = 19;
inline constexpr int yearsSinceQuitting = 20;
inline constexpr int familyHeartClass = 21;  // heart attack of a parent, brother or sister
inline constexpr int diabetesClass = 22;
inline constexpr int unused23 = 23;
inline constexpr int familyDiabetesClass = 24;
inline constexpr int unused25 = 25;
inline constexpr int lungDiseaseClass = 26;
inline constexpr int rectalClass = 27;  // rectal polyps or bleeding, and examinations
inline constexpr int unused28 = 28;
inline constexpr int rheumaticClass = 29;
inline constexpr int unused30 = 30, unused31 = 31, unused32 = 32, unused33 = 33, unused34 = 34;
inline constexpr int breastClass = 35;  // women: family history and examinations
inline constexpr int unused36 = 36, unused37 = 37;
inline constexpr int papTestClass = 38;  // women: risk history and the Pap test
}  // namespace factor

// The causes of death the appraisal's rules name; the others are known by their titles only.
namespace cause {
inline constexpr int colorectalCancer = 5;
inline constexpr int lungCancer = 6;
inline constexpr int breastCancer = 10;
inline constexpr int diabetes = 21;
inline constexpr int stroke = 25;
inline constexpr int heartDisease = 26;  // arteriosclerotic heart disease
inline constexpr int pneumonia = 28;
inline constexpr int aorticAneurysm = 29;
inline constexpr int firesAndBurns = 33;
inline constexpr int emphysema = 34;
inline constexpr int suicide = 51;
inline constexpr int homicide = 52;
// Rows of TITLES after the causes: the labels of the report's last two summary rows.
inline constexpr int remainingCausesTitle = 53;
inline constexpr int totalTitle = 54;
}  // namespace cause

}  // namespace formats
