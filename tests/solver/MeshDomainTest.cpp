// Regions grouped into faces and meshed face by face on the half-edge mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "solver/mesher/GeoMesher.h"
#include "solver/mesher/MeshDomain.h"

using namespace Tarq;
using Point = std::array<double, 2>;

namespace {

struct LoopSpec {
  std::vector<Point> points;
  bool closed = true;
};

std::vector<Point> Box(double x0, double y0, double x1, double y1, bool clockwise = false)
{
  if (clockwise)
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

int AddVertex(TGeoModel& model, const Point& p, double spacing)
{
  TGeoVertex v;
  v.x = p[0];
  v.y = p[1];
  v.meshSpace = spacing;
  v.index = static_cast<int>(model.vertices.size());
  model.vertices.push_back(v);
  return v.index;
}

// A region of the model from its loops (each vertex its own unless a
// loop of the same region already has one at that place) and inner points.
TGeoRegion& AddRegion(TGeoModel& model, const std::vector<LoopSpec>& loops, const std::vector<Point>& inner,
                      double spacing = 0)
{
  auto vertexOf = [&](const Point& p) {
    for (const TGeoVertex& v : model.vertices)
      if (v.x == p[0] && v.y == p[1])
        return v.index;
    return AddVertex(model, p, spacing);
  };
  model.regions.emplace_back(model);
  TGeoRegion& region = model.regions.back();
  for (const LoopSpec& loop : loops) {
    std::vector<int> v;
    for (const Point& p : loop.points)
      v.push_back(vertexOf(p));
    EXPECT_TRUE(region.AddLoop(v, loop.closed));
  }
  for (const Point& p : inner)
    EXPECT_TRUE(region.AddVertex(AddVertex(model, p, spacing)));
  return region;
}

struct FaceCase {
  const char* name;
  std::vector<LoopSpec> loops;
  std::vector<Point> inner;
  int code;
  // Per face: the loop positions, then the positions of its inner points
  // in the case's list.
  std::vector<std::vector<int>> faces;
  std::vector<std::vector<int>> faceInner;
};

TEST(AssembleFaces, LoopsGroupedIntoFaces)
{
  const std::vector<Point> bowTie{{0, 0}, {1, 1}, {1, 0}, {0, 1}};
  const std::vector<Point> ell{{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}};
  const std::vector<FaceCase> cases = {
      {"hole clockwise", {{Box(0, 0, 4, 4)}, {Box(1, 1, 2, 2, true)}}, {}, 0, {{0, 1}}, {{}}},
      {"hole counter-clockwise", {{Box(0, 0, 4, 4)}, {Box(1, 1, 2, 2)}}, {}, 2002, {}, {}},
      {"two disjoint squares", {{Box(0, 0, 1, 1)}, {Box(2, 0, 3, 1)}}, {}, 0, {{0}, {1}}, {{}, {}}},
      {"island in a hole",
       {{Box(0, 0, 6, 6)}, {Box(1, 1, 5, 5, true)}, {Box(2, 2, 3, 3)}},
       {},
       0,
       {{0, 1}, {2}},
       {{}, {}}},
      // Entered island first: each face lists its outer loop first, then its
      // own holes in loop order, and no hole of the island joins the outer face.
      {"island with two holes in a hole",
       {{Box(2, 2, 8, 8)}, {Box(0, 0, 10, 10)}, {Box(3, 3, 4, 4, true)}, {Box(1, 1, 9, 9, true)},
        {Box(5, 5, 6, 6, true)}},
       {},
       0,
       {{0, 2, 4}, {1, 3}},
       {{}, {}}},
      {"crossing loops, nested boxes", {{ell}, {Box(1, 1, 3, 3, true)}}, {}, 2001, {}, {}},
      {"crossing loops, boxes apart", {{Box(0, 0, 2, 2)}, {Box(1, 1, 3, 3, true)}}, {}, 2001, {}, {}},
      {"open polyline inside", {{Box(0, 0, 4, 4)}, {{{1, 1}, {2, 2}, {3, 1}}, false}}, {}, 0, {{0, 1}}, {{}}},
      {"open polyline alone", {{{{1, 1}, {2, 2}}, false}}, {}, 2002, {}, {}},
      {"open polyline in a hole",
       {{Box(0, 0, 4, 4)}, {Box(1, 1, 3, 3, true)}, {{{1.5, 1.5}, {2.5, 2.5}}, false}},
       {},
       2002,
       {},
       {}},
      {"inner vertex outside", {{Box(0, 0, 1, 1)}}, {{2, 2}}, 2003, {}, {}},
      {"inner vertex in the hole", {{Box(0, 0, 4, 4)}, {Box(1, 1, 2, 2, true)}}, {{1.5, 1.5}}, 2003, {}, {}},
      {"inner vertices to their faces",
       {{Box(0, 0, 1, 1)}, {Box(2, 0, 3, 1)}},
       {{2.5, 0.5}, {0.5, 0.5}, {2.2, 0.7}},
       0,
       {{0}, {1}},
       {{1}, {0, 2}}},
      // On the outline: in the face only while it has no other closed loop.
      {"inner vertex on a lone outline", {{Box(0, 0, 4, 4)}}, {{4, 2}}, 0, {{0}}, {{0}}},
      {"inner vertex on an outline with a hole",
       {{Box(0, 0, 4, 4)}, {Box(1, 1, 2, 2, true)}},
       {{4, 2}},
       2003,
       {},
       {}},
      {"no loops", {}, {{0.5, 0.5}}, 2000, {}, {}},
      {"bow-tie", {{bowTie}}, {}, 2001, {}, {}},
      {"zero-length side", {{{{0, 0}, {1, 0}, {1, 1e-7}, {1, 1}}}}, {}, 1015, {}, {}},
  };
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    TGeoModel model;
    TGeoRegion& region = AddRegion(model, c.loops, c.inner);
    const int firstInner = static_cast<int>(model.vertices.size()) - static_cast<int>(c.inner.size());
    EXPECT_EQ(region.AssembleFaces(), c.code);
    if (c.code != 0)
      continue;
    ASSERT_EQ(region.FaceCount(), static_cast<int>(c.faces.size()));
    const TRegionDomains* state = region.domains.Find();
    ASSERT_NE(state, nullptr);
    for (std::size_t f = 0; f < c.faces.size(); ++f) {
      EXPECT_EQ(state->faces[f].loops, c.faces[f]) << "face " << f;
      std::vector<int> inner;
      for (int v : state->faces[f].vertices)
        inner.push_back(v - firstInner);
      EXPECT_EQ(inner, c.faceInner[f]) << "face " << f;
    }
  }
}

// A copy of the model carries the regions' values, not what a build made.
TEST(AssembleFaces, ModelCopyStartsWithoutFaces)
{
  TGeoModel model;
  AddRegion(model, {{Box(0, 0, 1, 1)}, {Box(2, 0, 3, 1)}}, {});
  ASSERT_EQ(model.regions[0].AssembleFaces(), 0);
  TGeoModel copy = model;
  EXPECT_EQ(copy.regions[0].FaceCount(), 0);
  EXPECT_EQ(copy.regions[0].loops.size(), 2u);
  EXPECT_EQ(model.regions[0].FaceCount(), 2);
  // Regions moved as their list grows keep their faces.
  model.regions.reserve(model.regions.capacity() + 8);
  EXPECT_EQ(model.regions[0].FaceCount(), 2);
  model = copy;
  EXPECT_EQ(model.regions[0].FaceCount(), 0);
}

} // namespace
