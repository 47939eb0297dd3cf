// The rows of racks of the warehouse benchmarks: pairs of single-row racks
// back to back (20 kN legs on 0.2 m base plates, racks 1.1 m deep, the two
// racks of a pair 0.3 m apart, aisles of 3 m), `bays` bays `bay` metres
// wide to a row, each pair started `stagger` further than the last, the
// whole centred on the slab's origin.
#pragma once

#include <memory>
#include <vector>

#include "slab/Load.h"

inline std::vector<std::unique_ptr<TOrvnRack>> RackRows(int pairs, int bays, double bay, double stagger)
{
  const double depth = 1.1, gap = 0.3, aisle = 3.0;
  const double pitch = 2 * depth + gap + aisle;
  const double y0 = -(pairs * pitch - aisle) / 2;
  const double x0 = -(bays * bay + (pairs - 1) * stagger) / 2;
  std::vector<std::unique_ptr<TOrvnRack>> racks;
  for (int pair = 0; pair < pairs; ++pair)
    for (int rack = 0; rack < 2; ++rack) {
      auto r = std::make_unique<TOrvnRack>();
      r->OriginX = x0 + pair * stagger;
      r->OriginY = y0 + pair * pitch + rack * (depth + gap);
      r->LegSpacingX = bay, r->LegSpacingY = depth;
      r->BayRows = 1, r->BayCols = bays;
      r->LegLoad = 20000;
      r->LegSide = 0.2;
      racks.push_back(std::move(r));
    }
  return racks;
}
