// The region meshes of tests measured with the tests' own geometry (long
// double arithmetic), never the mesher's predicates, and the reference
// regions of the quality table (gmsh 4.8.4's counts beside them).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace TarqTest {

using Point = std::array<double, 2>;
using Loop = std::vector<Point>;

// Loops don't repeat their first point: the side from last to first is implied, and PolygonArea
// wraps round to include it.
struct Region {
  std::vector<Loop> closed;    // outlines counter-clockwise, holes clockwise
  std::vector<Loop> open;      // internal lines
  std::vector<Point> points;   // inner vertices
};

// Each face lists indices into nodes in order round its outline; Measure takes faces of more than
// three corners too.
struct Mesh {
  std::vector<Point> nodes;
  std::vector<int> global;
  std::vector<std::vector<int>> faces;
};

// Twice the signed area of triangle o, a, b, positive when counter-clockwise. Coordinates are
// widened before subtracting, so the differences aren't rounded to double first.
inline long double Cross(const Point& o, const Point& a, const Point& b)
{
  return (static_cast<long double>(a[0]) - o[0]) * (static_cast<long double>(b[1]) - o[1]) -
         (static_cast<long double>(a[1]) - o[1]) * (static_cast<long double>(b[0]) - o[0]);
}

// Shoelace sum about the origin, signed by direction: the unit square's terms 0, 1, 1, 0 give 1,
// and reversed it gives -1. An empty loop gives 0.
inline double PolygonArea(const Loop& l)
{
  long double a = 0;
  for (size_t i = 0; i < l.size(); ++i)
    a += Cross({0, 0}, l[i], l[(i + 1) % l.size()]);
  return static_cast<double>(a / 2);
}

// Clockwise holes have negative area, so a plain sum subtracts them; a hole listed
// counter-clockwise would be added instead.
inline double RegionArea(const Region& r)
{
  double a = 0;
  for (const Loop& l : r.closed)
    a += PolygonArea(l);
  return a;
}

// d strictly inside the circle through the counter-clockwise a, b, c,
// beyond a relative tolerance.
inline bool InCircle(const Point& a, const Point& b, const Point& c, const Point& d)
{
  long double m[3][3];
  const Point* p[3] = {&a, &b, &c};
  long double scale = 0;
  for (int i = 0; i < 3; ++i) {
    // Moving d to the origin reduces the in-circle determinant to 3x3 and keeps its terms small
    // for points far from the origin.
    const long double dx = (*p[i])[0] - static_cast<long double>(d[0]);
    const long double dy = (*p[i])[1] - static_cast<long double>(d[1]);
    m[i][0] = dx;
    m[i][1] = dy;
    m[i][2] = dx * dx + dy * dy;
    scale = std::max(scale, m[i][2]);
  }
  const long double det = m[0][0] * (m[1][1] * m[2][2] - m[2][1] * m[1][2]) -
                          m[0][1] * (m[1][0] * m[2][2] - m[2][0] * m[1][2]) +
                          m[0][2] * (m[1][0] * m[2][1] - m[2][0] * m[1][1]);
  // The determinant grows as length to the fourth power, as does scale squared, so the tolerance
  // doesn't depend on mesh size. Four corners of a square give 0 and count as not inside, so
  // either diagonal passes.
  return det > 1e-12L * scale * scale;
}

// minAngle stays at 180 when there are no triangles. Each rim entry keeps the direction in which
// its face runs along the side.
struct Quality {
  double area = 0;
  double minAngle = 180;
  int triangles = 0;
  int edges = 0;
  int boundaryEdges = 0;
  int interiorEdges = 0;
  int delaunayEdges = 0;
  bool conforming = true;   // every side in one or two faces, opposite ways
  bool positive = true;     // every face counter-clockwise with area > 0
  std::vector<std::array<int, 2>> rim;
};

inline Quality Measure(const Mesh& m)
{
  Quality q;
  // Keys are directed: two neighbours with the same orientation run along their shared side in
  // opposite directions, so each key should have a single user.
  std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> sides; // (a,b) -> (face, opposite)
  for (int f = 0; f < static_cast<int>(m.faces.size()); ++f) {
    const auto& face = m.faces[f];
    const int n = static_cast<int>(face.size());
    long double a = 0;
    // Fans the face from its first corner; the terms for k = 0 and k = n - 1 are zero. The sum is
    // signed, so a clockwise face lowers the total area.
    for (int k = 0; k < n; ++k)
      a += Cross(m.nodes[face[0]], m.nodes[face[k]], m.nodes[face[(k + 1) % n]]);
    q.area += static_cast<double>(a / 2);
    // Every corner must turn left, so a larger face with a straight or re-entrant corner fails
    // even when its area is positive.
    for (int k = 0; k < n; ++k)
      if (Cross(m.nodes[face[k]], m.nodes[face[(k + 1) % n]], m.nodes[face[(k + 2) % n]]) <= 0)
        q.positive = false;
    if (n == 3) {
      ++q.triangles;
      for (int k = 0; k < 3; ++k) {
        const Point& o = m.nodes[face[k]];
        const Point& a1 = m.nodes[face[(k + 1) % 3]];
        const Point& b1 = m.nodes[face[(k + 2) % 3]];
        const double ux = a1[0] - o[0], uy = a1[1] - o[1], vx = b1[0] - o[0], vy = b1[1] - o[1];
        // atan2 of the absolute cross product and the dot product covers 0 to 180 degrees, obtuse
        // corners included, and needs no normalising.
        const double angle = std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy) * 180 / M_PI;
        q.minAngle = std::min(q.minAngle, angle);
      }
    }
    for (int k = 0; k < n; ++k)
      sides[{face[k], face[(k + 1) % n]}].push_back({f, n == 3 ? face[(k + 2) % 3] : -1});
  }
  std::set<std::pair<int, int>> seen;
  for (const auto& [key, users] : sides) {
    if (users.size() != 1)
      q.conforming = false;
    // Both directions of a side map to one ordered pair, so the edge is counted only at the first
    // key met.
    const auto undirected = std::minmax(key.first, key.second);
    if (!seen.insert(undirected).second)
      continue;
    ++q.edges;
    auto back = sides.find({key.second, key.first});
    if (back == sides.end()) {
      ++q.boundaryEdges;
      q.rim.push_back({key.first, key.second});
      continue;
    }
    ++q.interiorEdges;
    // For counter-clockwise faces, key.first, key.second, c is counter-clockwise as InCircle
    // requires. An edge beside a non-triangle has -1 here and counts as interior but not as
    // Delaunay.
    const int c = users[0].second, d = back->second[0].second;
    if (c >= 0 && d >= 0 &&
        !InCircle(m.nodes[key.first], m.nodes[key.second], m.nodes[c], m.nodes[d]))
      ++q.delaunayEdges;
  }
  return q;
}

inline Loop Square(double x0, double y0, double size, bool clockwise = false)
{
  Loop l{{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
  if (clockwise)
    std::reverse(l.begin(), l.end());
  return l;
}

// The loop is an inscribed polygon, so its area is slightly below the circle's; expected areas
// come from the polygon itself.
inline Loop Circle(double cx, double cy, double r, int n, bool clockwise)
{
  Loop l;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n * (clockwise ? -1 : 1);
    l.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return l;
}

// minAngle is the bound a mesh must reach, in degrees; the two frontal values are only printed.
struct QualityCase {
  const char* name;
  Region region;
  double h;
  double minAngle;
  int holes;
  int frontalTriangles; // gmsh 4.8.4's frontal mesher, same polygon and size
  double frontalAngle;
};

inline std::vector<QualityCase> QualityCases()
{
  // The centre comes first, then 33 arc points with both ends included, which closes the sector
  // along its two radii.
  Loop disc{{0, 0}};
  for (int i = 0; i <= 32; ++i)
    disc.push_back({std::cos(M_PI / 2 * i / 32), std::sin(M_PI / 2 * i / 32)});
  // The needle's own corner is atan(0.25 / 5) = 2.86 degrees, which no mesh can improve on, hence
  // its low bound of 2.5.
  return {
      {"square", {{Square(0, 0, 1)}, {}, {}}, 0.1, 25, 0, 246, 44.6},
      {"fine square", {{Square(0, 0, 1)}, {}, {}}, 0.05, 25, 0, 944, 42.2},
      {"L", {{{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}}, {}, {}}, 0.1, 25, 0, 730, 40.9},
      {"plate with holes",
       {{{{0, 0}, {4, 0}, {4, 2}, {0, 2}}, Square(0.7, 0.7, 0.6, true), Circle(3, 1, 0.4, 24, true)}, {}, {}},
       0.1, 25, 2, 1792, 33.6},
      {"strip", {{{{0, 0}, {10, 0}, {10, 0.2}, {0, 0.2}}}, {}, {}}, 0.1, 20, 0, 406, 41.6},
      {"needle", {{{{0, 0}, {5, 0}, {5, 0.25}}}, {}, {}}, 0.1, 2.5, 0, 180, 2.86},
      {"quarter disc", {{disc}, {}, {}}, 0.05, 25, 0, 756, 38.9},
  };
}

// The bounds every refined mesh of a reference region meets: conforming,
// counter-clockwise, exact area, Euler's count, the element count and
// angles of a good mesh of that spacing, empty circles almost everywhere.
// Prints the case's line of the table beside gmsh's.
inline void ExpectReferenceBounds(const QualityCase& c, const Mesh& m, const Quality& q)
{
  const double area = RegionArea(c.region);
  EXPECT_TRUE(q.conforming);
  EXPECT_TRUE(q.positive);
  EXPECT_NEAR(q.area, area, 1e-12 * area);
  // Two triangles on a square give 4 - 5 + 2 = 1, and each hole takes one off. An unused node or a
  // non-triangular face would upset the count.
  EXPECT_EQ(static_cast<int>(m.nodes.size()) - q.edges + q.triangles, 1 - c.holes);
  // Area over that of an equilateral triangle of side h: the unit square at 0.1 gives about 231,
  // so 197 to 311 triangles pass.
  const double ideal = area / (std::sqrt(3.0) / 4 * c.h * c.h);
  EXPECT_GE(q.triangles, 0.85 * ideal);
  EXPECT_LE(q.triangles, 1.35 * ideal);
  EXPECT_GE(q.minAngle, c.minAngle);
  EXPECT_GE(q.delaunayEdges, 0.99 * q.interiorEdges);
  std::printf("%-18s %6d triangles (ideal %5.0f, gmsh frontal %5d), min angle %5.2f (gmsh frontal %5.2f)\n", c.name,
              q.triangles, ideal, c.frontalTriangles, q.minAngle, c.frontalAngle);
}

} // namespace TarqTest
