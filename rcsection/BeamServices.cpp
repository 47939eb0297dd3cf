#include "rcsection/BeamServices.h"

#include <cmath>
#include <utility>

int SSectionSideMap::MapSide(int side, int* out, int count) const
{
  if (out)
    for (int i = 0; i < count && i < 9; ++i)
      out[i] = MapSide(i);
  static const int next[4] = {2, 3, 1, 0}; // top -> right -> bottom -> left -> top
  const int q = GetAngleQuadrant(angle);
  if (side >= 0 && side <= 3) {
    int face = side;
    for (int i = 0; i < q; ++i)
      face = next[face];
    if (mirror && face >= 2)
      face = face == 2 ? 3 : 2;
    return face;
  }
  if ((side == 5 || side == 6) && (q & 1))
    return side == 5 ? 6 : 5;
  if (side == 8)
    return 6;
  return side;
}

void TArrayTransvReinf::DeleteOwned()
{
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
