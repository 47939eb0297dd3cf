// Small builders shared by the reinforced-concrete section tests.
#pragma once

#include <memory>

#include "rcsection/RodPosition.h"
#include "sections/SolidRegions.h"

// A round bar of d mm at (x, y); with a row, the bar's index in it.
inline SRodPosition Rod(double x, double y, int d, int row = -1, int index = 0)
{
  SRodPosition r;
  r.x = x;
  r.y = y;
  r.d = d;
  if (row >= 0)
    r.rowCode = (row << 16) | index;
  return r;
}

// Width b along x, height h along y, centred on the origin.
inline std::unique_ptr<TRegion> Rectangle(double b, double h)
{
  auto r = std::make_unique<TRectSolidRegion>();
  r->SetDimensions(h, b, 0, 0, 0, 0);
  return r;
}
