// Bar diameters to areas, a steel area to a number of bars, the archive
// form of one bar group kept alone, and flag arrays to index lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/RodGroupArray.h"

class CArchive;

// The area of one round bar of d mm, in the square of the base length unit.
double BarAreaFromDiameter(int diameter);
// The bars of d mm that cover area (m²): appends their group and answers
// "nøD". A count past 16 bits, an area that is negative or not finite, or
// d ≤ 0 gives no group and an empty text.
std::string ComputeBarCount(int diameter, double area, TRodGroupArray& groups);

// One group alone: count, diameter and second dimension as int16, then the
// double. The group arrays of project files keep their own order.
void StoreRodGroup(CArchive& ar, const SRodGroup& group);
void LoadRodGroup(CArchive& ar, SRodGroup& group);

// Every index whose flag is set, ascending.
void FlagsToIndices(const std::vector<std::uint8_t>& flags, std::vector<int>& indices);
// Sizes flags to n (kept flags stay) and sets the listed ones; indices
// outside 0 .. n - 1 are ignored.
void IndicesToFlags(const std::vector<int>& indices, std::vector<std::uint8_t>& flags, int n);
