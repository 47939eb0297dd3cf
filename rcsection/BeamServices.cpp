/*
 * Maps the sides a beam drawing names to those of the section outline and back, empties a list of
 * stirrup objects, and holds the one stirrup placer for the whole program. The side map is set
 * first; both lookups then rebuild the table from its fields, so a changed field takes effect at
 * the next call.
 */
#include "rcsection/BeamServices.h"

#include <algorithm>
#include <cmath>
#include <utility>

void SSectionSideMap::Init(double angle, bool pillar, bool axisPositive)
{
  SectionAngle = angle;
  IsPillar = pillar ? 1 : 0;
  AxisPositive = axisPositive ? 1 : 0;
}

void SSectionSideMap::SetFromBeam(const IConcreteSectionBeam* beam)
{
  if (beam)
    Init(beam->GetRollAngle(), beam->GetMemberType() == 2, beam->GetAxisSign() > 0);
  else
    Init(0.0, false, true);
}

void SSectionSideMap::BuildTable(int t[9]) const
{
  static const double kPi = 3.0 * std::acos(0.5);
  for (int i = 0; i < 9; ++i)
    t[i] = i < 7 ? i : 6;
  if (!AxisPositive && IsPillar)
    std::swap(t[0], t[1]);
  // Quarter turns by the window the angle falls in; an angle beyond every
  // window turns nothing.
  int turns = 0;
  // The windows are a quarter turn wide, centred on multiples of pi/2. The 1e-8 keeps an angle of
  // exactly pi/4 in the unturned window. An angle of pi/2 falls at i = 1: one turn, so side 0 maps
  // to 2 and side 2 to 1.
  for (int i = -2; i <= 2; ++i) {
    const double lo = -kPi / 4 + i * kPi / 2 + 1e-8;
    if (lo < SectionAngle && SectionAngle <= lo + kPi / 2) {
      turns = (i + 4) % 4;
      break;
    }
  }
  for (int k = 0; k < turns; ++k) {
    const int t0 = t[0], t1 = t[1], t2 = t[2], t3 = t[3];
    t[0] = t2;
    t[1] = t3;
    t[2] = t1;
    t[3] = t0;
  }
  if (!AxisPositive && !IsPillar)
    std::swap(t[2], t[3]);
  const bool straight = t[0] == 0 || t[0] == 1;
  t[5] = straight ? 5 : 6;
  t[6] = straight ? 6 : 5;
  if (IsPillar)
    std::swap(t[5], t[6]);
  t[7] = t[6];
}

int SSectionSideMap::MapSide(int index, int* table, int count) const
{
  int t[9];
  BuildTable(t);
  if (table)
    std::copy_n(t, std::clamp(count, 0, 9), table);
  return index >= 0 && index <= 8 ? t[index] : index;
}

int SSectionSideMap::MapSideBack(int index, int* table) const
{
  int t[9];
  BuildTable(t);
  if (table) {
    std::copy_n(t, 9, table);
    return index >= 0 && index <= 8 ? t[index] : index;
  }
  for (int p = 0; p < 9; ++p)
    if (t[p] == index)
      return p;
  return 0;
}

void TArrayTransvReinf::DeleteOwned()
{
  // Null and borrowed entries are dropped without a delete.
  for (ITransverseReinforcement* t : *this)
    if (t && t->IsOwned())
      delete t;
  clear();
}

namespace {
TStirrupPlacer g_placer = nullptr;
}

void SetStirrupPlacer(TStirrupPlacer placer)
{
  g_placer = placer;
}

TStirrupPlacer GetStirrupPlacer()
{
  return g_placer;
}
