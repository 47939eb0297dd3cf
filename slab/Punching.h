// Control perimeters of the punching checks under rack legs and tyres: the
// loaded area's outline rounded at the control distance, stopped at the
// slab's free edges, and shared by loaded areas whose perimeters overlap.
#pragma once

#include <cstddef>
#include <vector>

#include "foundation/GeometryTypes.h"

// Where a control perimeter runs: whole around its loaded areas, or cut by
// one free edge of the slab, or by two (a corner; a slab narrower than the
// perimeter counts as one too).
enum class EOrvnPerimeter { Interior, Edge, Corner };

struct SOrvnControlPerimeter {
  double Length = 0; // m
  EOrvnPerimeter Kind = EOrvnPerimeter::Interior;
};

// The control perimeter at `distance` around the loaded rectangles `areas`
// (one loaded area, or several whose perimeters overlap, taken together)
// on the slab `slab`. Whole, it is the outline of the areas' convex hull
// rounded at `distance`. Where a free edge of the slab lies nearer than
// `distance` to the areas, the perimeter runs to that edge at right angles
// to it and the edge itself is no part of it, as EN 1992-1-1 (6.4.2,
// Figure 6.15) and CSA A23.3 (13.3.3) draw it at edges and corners; it is
// then always shorter than the whole one. A rectangle reaching past the
// slab counts as standing on its edge.
SOrvnControlPerimeter GetControlPerimeter(const std::vector<T2DRect>& areas, const T2DRect& slab,
                                          double distance);

// The loaded rectangles whose control perimeters at `distance` overlap,
// directly or through others, grouped: each group's indexes in increasing
// order, the groups in the order of their first index.
std::vector<std::vector<size_t>> GroupOverlappingPerimeters(const std::vector<T2DRect>& areas,
                                                            double distance);
