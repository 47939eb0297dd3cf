// The meshes the mesher makes, pinned: each fixture's nodes (coordinates to
// twelve figures, in list order) and faces (corner node numbers, in list
// order) folded into one digest taken from the mesher as it stood when its
// point insertion was last reworked. A change of order, not only of shape,
// shows, since later passes number the model's nodes and plates by it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "RegionMeshSupport.h"
#include "solver/mesher/GeoMesh2D.h"

using namespace Tarq;

namespace {

struct Digest {
  std::uint64_t value = 1469598103934665603ull;

  void Add(const char* text)
  {
    for (; *text != 0; ++text) {
      value ^= static_cast<unsigned char>(*text);
      value *= 1099511628211ull;
    }
  }
  void AddPoint(double x, double y)
  {
    char text[64];
    std::snprintf(text, sizeof text, "%.12g,%.12g;", x, y);
    Add(text);
  }
  void AddCorners(const int* nodes, int count)
  {
    char text[64];
    std::snprintf(text, sizeof text, "%d:%d,%d,%d,%d;", count, nodes[0], nodes[1], nodes[2],
                  count > 3 ? nodes[3] : -1);
    Add(text);
  }
};

using Outline = std::vector<std::array<double, 2>>;

Outline Polygon(int sides, double radius)
{
  Outline o;
  for (int i = 0; i < sides; ++i) {
    const double a = 2 * M_PI * i / sides;
    o.push_back({radius * std::cos(a), radius * std::sin(a)});
  }
  return o;
}

struct RegionCase {
  const char* name;
  Outline outline;
  double spacing;
  std::size_t nodes, faces;
  std::uint64_t digest;
};

// Points of a fixed pseudo-random sequence in [0, 1)^2.
std::vector<TMeshPoint> ScatteredPoints(int count)
{
  std::vector<TMeshPoint> points;
  std::uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 16777216.0;
  };
  for (int i = 0; i < count; ++i) {
    const double x = next();
    points.push_back({x, next(), 0});
  }
  return points;
}

} // namespace

TEST(MeshDigest, RegionMeshesAsBefore)
{
  const RegionCase cases[] = {
      {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0.5, 509, 936, 0xc1f6fa673436b86cull},
      {"L", {{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 5}, {0, 5}}, 0.3, 271, 469, 0x84ad9454a717420bull},
      {"thin strip", {{0, 0}, {2000, 0}, {2000, 1}, {0, 1}}, 10, 402, 400, 0x82755ad3c249b7edull},
      {"48-gon", Polygon(48, 4), 0.25, 921, 1744, 0x9e0375c0a45efa80ull},
  };
  for (const RegionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TRegionMesh mesh = TarqTest::MeshOfOutline(c.outline, c.spacing);
    Digest d;
    for (const TRegionMesh::Node& n : mesh.nodes)
      d.AddPoint(n.x, n.y);
    for (const TRegionMesh::Face& f : mesh.faces)
      d.AddCorners(f.nodes, f.count);
    EXPECT_EQ(mesh.nodes.size(), c.nodes);
    EXPECT_EQ(mesh.faces.size(), c.faces);
    EXPECT_EQ(d.value, c.digest) << std::hex << d.value;
  }
}

// Bare Delaunay insertion: scattered points, then a row of nearly collinear
// ones (the shape that makes a node of the enclosing triangle meet every
// point), each with the enclosing triangle taken away at the end.
TEST(MeshDigest, InsertedPointsAsBefore)
{
  struct InsertCase {
    const char* name;
    std::vector<TMeshPoint> points;
    std::size_t faces;
    std::uint64_t digest;
  };
  std::vector<TMeshPoint> rows;
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i <= 300; ++i)
      rows.push_back({(side != 0 ? 300 - i : i) * 50.0, side != 0 ? 1.0 : 0.0, 0});
  const InsertCase cases[] = {
      {"scattered", ScatteredPoints(2000), 3954, 0x633c500b91e35723ull},
      {"two rows", rows, 600, 0x35b473a81f88ba76ull},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.name);
    TGeoMesh2D mesh;
    double box[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const TMeshPoint& p : c.points) {
      box[0] = std::min(box[0], p.x);
      box[1] = std::min(box[1], p.y);
      box[2] = std::max(box[2], p.x);
      box[3] = std::max(box[3], p.y);
    }
    mesh.MakeBoundingTriangle(box);
    for (const TMeshPoint& p : c.points) {
      TMeshNode* node = nullptr;
      EXPECT_TRUE(mesh.InsertPoint(p, 1, node)) << p.x << ", " << p.y;
    }
    mesh.RemoveBoundingTriangleNodes();
    ASSERT_EQ(mesh.CheckInvariants(), "");
    Digest d;
    for (const TMeshNode* n : mesh.Nodes())
      d.AddPoint(n->x, n->y);
    for (const TMeshEdge* e : mesh.Edges()) {
      const int ends[3] = {e->half[0].origin, e->half[1].origin, -1};
      d.AddCorners(ends, 2);
    }
    for (const TMeshFace* f : mesh.Faces()) {
      int corners[4] = {-1, -1, -1, -1};
      for (int i = 0; i < f->count; ++i)
        corners[i] = f->Corner(i)->index;
      d.AddCorners(corners, f->count);
    }
    EXPECT_EQ(mesh.Faces().size(), c.faces);
    EXPECT_EQ(d.value, c.digest) << std::hex << d.value;
  }
}
