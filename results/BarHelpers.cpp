/*
 * Small conversions for reinforcement results: diameters to areas, areas to bar groups, groups to
 * and from an archive, and flags to index lists.
 */
#include "results/BarHelpers.h"

#include <cmath>
#include <cstdio>

#include "foundation/Intersections.h"
#include "foundation/Units.h"
#include "platform/core/Archive.h"

double BarAreaFromDiameter(int diameter)
{
  // Half the diameter, from millimetres to metres, then scaled to the base unit.
  const double r = diameter / 2000.0 * GetBaseUnitInverse(0);
  return r * r * Geom::kPi;
}

std::string ComputeBarCount(int diameter, double area, TRodGroupArray& groups)
{
  if (diameter <= 0 || !std::isfinite(area) || area < 0.0)
    return {};
  const double a = double(std::int64_t(diameter) * diameter) * Geom::kPi / 4000000.0;
  const double bars = std::trunc(area / a);
  // Tested before the cast, since a double beyond int's range cannot be converted; the later test
  // catches the bar added by rounding up.
  if (bars > 32767.0)
    return {};
  int n = int(bars);
  // An exact multiple, within rounding, needs no further bar.
  if (std::fabs(n * a - area) > 1e-8)
    ++n;
  if (n > 32767 || diameter > 32767)
    return {};
  SRodGroup group;
  group.Count = std::int16_t(n);
  group.Diameter = std::int16_t(diameter);
  groups.SetAtGrow(groups.GetSize(), group);
  char text[32];
  std::snprintf(text, sizeof text, "%d\u00f8%d", n, diameter);
  return text;
}

void StoreRodGroup(CArchive& ar, const SRodGroup& group)
{
  ar << group.Count << group.Diameter << group.Thickness << group.Spacing;
}

void LoadRodGroup(CArchive& ar, SRodGroup& group)
{
  SRodGroup read;
  ar >> read.Count >> read.Diameter >> read.Thickness >> read.Spacing;
  // The caller's group changes only after all four fields are read.
  group = read;
}

void FlagsToIndices(const std::vector<std::uint8_t>& flags, std::vector<int>& indices)
{
  indices.clear();
  for (size_t i = 0; i < flags.size(); ++i)
    if (flags[i] != 0)
      indices.push_back(int(i));
}

void IndicesToFlags(const std::vector<int>& indices, std::vector<std::uint8_t>& flags, int n)
{
  flags.resize(size_t(n < 0 ? 0 : n), 0);
  for (int i : indices)
    if (i >= 0 && i < n)
      flags[size_t(i)] = 1;
}
