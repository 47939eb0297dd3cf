// A segment with the line's snap rules (end points, then the middle) and a
// view mapping whose world units are pixels: for the object snap's tests
// and its benchmark.
#pragma once

#include <algorithm>
#include <cfloat>
#include <vector>

#include "cad/ObjectSnap.h"
#include "foundation/Entity.h"
#include "foundation/ViewMapping.h"

class PlainMapping : public IViewMapping {
public:
  T2DPoint SnapToPixelGrid(const T3DPoint& p) override { return T2DPoint(p.x, p.y); }
};

class SnapSegment : public TEntity, public ICadSnapEntity {
public:
  SnapSegment(T3DPoint from, T3DPoint to) : a(from), b(to) {}
  using TEntity::FindSnapPoint;
  void GetBoundingRect(T2DRect& r, IViewMapping*) const override
  {
    r = T2DRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
  }
  double FindSnapPoint(const SSnapEntity&, const T3DPoint& cursor, const T3DPoint&, IViewMapping* view,
                       int modes, T3DPoint& out, int& outKind, const std::vector<SSnapEntity>&) override
  {
    double best = DBL_MAX;
    if (modes & snapEnd) {
      TestSnapPoint(best, out, cursor, a, snapEnd, outKind, view);
      TestSnapPoint(best, out, cursor, b, snapEnd, outKind, view);
    }
    if (modes & snapMiddle)
      TestSnapPoint(best, out, cursor, T3DPoint((a.x + b.x) / 2, (a.y + b.y) / 2, 0), snapMiddle, outKind,
                    view);
    return best == DBL_MAX ? -1.0 : best;
  }
  T3DPoint a, b;
};
