// Words and limits of the exchange file shared by its reader and writer.
#pragma once

namespace Tarq {

// Unit words in the order of the model's unit indices; index 3 of force
// and pressure is written in the kilogram-force words (code page 1252).
inline constexpr const char* kLengthUnits[] = {"m", "cm", "mm", "ft", "in"};
inline constexpr const char* kMassUnits[] = {"kg", "T", "g", "lb"};
inline constexpr const char* kEnergyUnits[] = {"J"};
inline constexpr const char* kPressureUnits[] = {"Pa", "kPa", "MPa", "kgf/cm\xB2", "psi", "psf"};
inline constexpr const char* kForceUnits[] = {"N", "kN", "MN", "kgf", "lbf"};
inline constexpr const char* kTemperatureUnits[] = {"C", "F", "K"};

// A table number names a position of the model's table list, which grows
// to it: larger numbers are refused.
constexpr int kMaxTableNumber = 100000;
// The word of a node tie's line: a comment to the format, so that other
// readers pass over what only this solver holds.
inline constexpr const char kNodeTieWord[] = "/NodeTie";

// Values one node-freedom record may carry.
constexpr int kMaxFreedomValues = 32;

// Section shape words as the reader takes them (index = shape code).
inline constexpr const char* kSectionWords[] = {
    "Null",  "SolidRound",     "HollowRound",     "SolidRect",     "HollowRect",    "Null",  "Null",
    "Angle", "LipChannel",     "TopHat",          "IBeam",         "TBeam",         "ZBeam", "CruciSect",
    "Null",  "SolidTrapezoid", "HollowTrapezoid", "SolidTriangle", "HollowTriangle"};
constexpr int kSectionWordCount = 19;

// Coordinate-system type words (index = type code) and their data lines.
inline constexpr const char* kCoordSysWords[] = {"GlobalXYZ", "RectXYZ",   "RectYZ",   "RectZX",
                                                 "RectUCS",   "PolarXYZ",  "PolarYZ",  "PolarZX",
                                                 "PolarUCS",  "SphereXYZ", "SphereUCS"};
constexpr int kCoordSysWordCount = 11;
inline constexpr int kCoordSysDataLines[] = {0, 1, 1, 1, 3, 3, 1, 1, 3, 1, 3};

// Table keywords (index = table kind).
inline constexpr const char* kTableWords[] = {"TemperatureTbl", "TimeTbl",          "FrequencyTbl",
                                              "PeriodTbl",      "StressStrainTbl",  "ForceDispTbl",
                                              "MomentCurvTbl",  "MomentRotationTbl"};
constexpr int kTableKindCount = 8;

} // namespace Tarq
