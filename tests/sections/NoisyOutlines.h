// Outlines for the triangulation: a circle whose radius wanders from point
// to point, so that most of its sides are no Delaunay edges, with small
// round holes on a grid inside it. The benchmark's points are also those
// of bench/sections/qhull_reference.py.
#pragma once

#include <cmath>
#include <memory>

#include "foundation/Polygon.h"

// Radius 100 wandering by up to `wander`, counterclockwise; holes of 50
// points and radius 3, clockwise.
inline TPolygonArray NoisyDisc(int outline, int holes, double wander = 1)
{
  TPolygonArray loops;
  auto disc = std::make_unique<TPolygon2D>();
  for (int i = 0; i < outline; ++i) {
    const double a = 2 * M_PI * i / outline;
    const double r = 100 + wander * std::sin(i * 12.9898) * std::cos(i * 78.233);
    disc->Add({r * std::cos(a), r * std::sin(a)});
  }
  loops.push_back(std::move(disc));
  const int side = static_cast<int>(std::ceil(std::sqrt(holes)));
  const double spacing = 120.0 / side;
  for (int h = 0; h < holes; ++h) {
    const double cx = -60 + spacing * (h % side + 0.5), cy = -60 + spacing * (h / side + 0.5);
    auto hole = std::make_unique<TPolygon2D>();
    hole->m_solid = 0;
    for (int i = 0; i < 50; ++i) {
      const double a = -2 * M_PI * i / 50;
      hole->Add({cx + 3 * std::cos(a), cy + 3 * std::sin(a)});
    }
    loops.push_back(std::move(hole));
  }
  return loops;
}
