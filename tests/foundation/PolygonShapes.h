// Small contours that the geometry tests build again and again.
#pragma once

#include <initializer_list>
#include <memory>

#include "foundation/Polygon.h"

inline std::unique_ptr<TPolygon2D> MakePolygon(std::initializer_list<T2DPoint> points, int solid = 1)
{
  auto p = std::make_unique<TPolygon2D>();
  for (const T2DPoint& q : points)
    p->Add(q);
  p->m_solid = solid;
  return p;
}

// Axis-aligned rectangle, counterclockwise unless asked; `closed` repeats
// the first vertex at the end.
inline std::unique_ptr<TPolygon2D> MakeRect(double x0, double y0, double x1, double y1, bool ccw = true,
                                            bool closed = false)
{
  auto p = ccw ? MakePolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
               : MakePolygon({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
  // The corners are already in their final order here, so the repeat suits both directions and
  // gives five points.
  if (closed)
    p->Add((*p)[0]);
  return p;
}

// Takes ownership of the contours. A null b or c is left out, but a null a is stored as the first
// entry.
inline TPolygonArray MakeSet(std::unique_ptr<TPolygon2D> a, std::unique_ptr<TPolygon2D> b = nullptr,
                             std::unique_ptr<TPolygon2D> c = nullptr)
{
  TPolygonArray set;
  set.push_back(std::move(a));
  if (b)
    set.push_back(std::move(b));
  if (c)
    set.push_back(std::move(c));
  return set;
}

// Clockwise contours subtract: a 4 by 4 outline with a clockwise unit hole gives 16 - 1 = 15.
inline double TotalArea(const TPolygonArray& set)
{
  double a = 0;
  for (const auto& p : set)
    if (p)
      a += PolygonSignedArea(*p);
  return a;
}
