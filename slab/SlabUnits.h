// How the slab calculator shows its numbers: fixed notation with three
// significant digits or more, and the units an engineer reads a slab in
// (moments and steel per width, settlements and thicknesses in the small
// length, soil pressures in the unit the soil is typed in).
#pragma once

#include <string>

#include "foundation/Units.h"

// The most decimals a value is shown with; what is smaller is the
// round-off of a zero.
inline constexpr int kMaxReadableDecimals = 15;
// Decimals that show a value of this magnitude with three significant
// digits, never fewer than `least` nor more than kMaxReadableDecimals.
int GetReadableDecimals(double magnitude, int least = 2);
// Fixed notation with GetReadableDecimals; round-off below half the last
// digit reads 0, never "-0.00"; not a number reads "*VARIE*".
std::string FormatReadable(double value, int least = 2);
// Whether two values read the same at the decimals that show the larger
// of them: the extremes of a field that differ only in their last bits.
bool ReadAlike(double a, double b, int least = 2);
// Fixed notation with the given decimals.
std::string FormatFixed(double value, int decimals);

// The small length of the display system: mm beside metres, in beside
// feet, the display length itself otherwise.
TUnitsType GetSmallLengthUnit(const TAppUnitTables& tables = GetAppUnitTables());
// The unit of soil pressures: MPa beside metres, psf beside feet or
// inches, the stress display unit otherwise.
TUnitsType GetSoilStressUnit(const TAppUnitTables& tables = GetAppUnitTables());
// Quantity q of the application tables per unit display length: base unit
// per base length, display unit per display length ("kNm/m", "ft²/ft").
TUnitsType GetPerWidthBaseUnit(int q);
TUnitsType GetPerWidthUnit(int q);

// A value in `base` times it is the value in `display`.
double GetUnitFactor(const TUnitsType& base, const TUnitsType& display);
// The same from the base unit of quantity q of the application tables.
double GetUnitFactor(int q, const TUnitsType& display);
// Base moment or area per base length to display units per display length.
double GetPerWidthFactor(int q);

// The units a slab result component (64 to 70) is held and shown in:
// settlements in the small length, ground stress in the soil's unit,
// moments per width, the other stresses in the stress display unit. Any
// other component takes quantity `quantity` of the application tables.
void GetSlabResultUnits(int component, int quantity, TUnitsType& base, TUnitsType& display);
