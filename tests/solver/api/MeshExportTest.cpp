// The geometric exports and the mesher through the shared library: the mesh
// is read back with MeshAPI_ and measured here, with this test's own
// geometry (long double arithmetic), never the mesher's predicates.
#include <gtest/gtest.h>

#include <algorithm>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "solver/MeshQuality.h"
#include "solver/core/TarqSolver.h"

namespace {

using namespace TarqTest;

// Always closes the geometric side, whatever a test asserts.
struct GeoSession {
  GeoSession() { EXPECT_EQ(GeoAPI_Init(), 0); }
  ~GeoSession() { GeoAPI_Close(); }
};

// Enters the regions (each vertex once per region) and answers the build's code.
int Build(const std::vector<Region>& regions, double h, int flags)
{
  std::vector<Point> vertices;
  auto vertexOf = [&](const Point& p) {
    for (size_t i = 0; i < vertices.size(); ++i)
      if (vertices[i] == p)
        return static_cast<int>(i);
    vertices.push_back(p);
    return static_cast<int>(vertices.size()) - 1;
  };
  std::vector<std::vector<std::vector<int>>> closed(regions.size()), open(regions.size());
  std::vector<std::vector<int>> inner(regions.size());
  for (size_t r = 0; r < regions.size(); ++r) {
    for (const Loop& l : regions[r].closed) {
      closed[r].emplace_back();
      for (const Point& p : l)
        closed[r].back().push_back(vertexOf(p));
    }
    for (const Loop& l : regions[r].open) {
      open[r].emplace_back();
      for (const Point& p : l)
        open[r].back().push_back(vertexOf(p));
    }
    for (const Point& p : regions[r].points)
      inner[r].push_back(vertexOf(p));
  }
  EXPECT_EQ(GeoAPI_SetNumElement(0, static_cast<int>(vertices.size())), 0);
  for (size_t i = 0; i < vertices.size(); ++i) {
    SVertexCoord c(vertices[i][0], vertices[i][1], 0, h);
    EXPECT_EQ(GeoAPI_SetVertexCoord(static_cast<int>(i), &c), 0);
  }
  EXPECT_EQ(GeoAPI_SetNumElement(2, static_cast<int>(regions.size())), 0);
  for (size_t r = 0; r < regions.size(); ++r) {
    for (auto& l : closed[r])
      EXPECT_EQ(GeoAPI_AddLoop2(static_cast<int>(r), static_cast<int>(l.size()), l.data(), 1, nullptr), 0);
    for (auto& l : open[r])
      EXPECT_EQ(GeoAPI_AddLoop2(static_cast<int>(r), static_cast<int>(l.size()), l.data(), 0, nullptr), 0);
    for (int& v : inner[r])
      EXPECT_EQ(GeoAPI_AddLoop2(static_cast<int>(r), 1, &v, 1, nullptr), 0);
  }
  return MeshAPI_BuildAll(flags);
}

Mesh ReadMesh(int region)
{
  Mesh m;
  int nodes = 0, faces = 0;
  EXPECT_EQ(MeshAPI_GetNumCoord(region, &nodes), 0);
  EXPECT_EQ(MeshAPI_GetNumElement(region, &faces), 0);
  for (int i = 0; i < nodes; ++i) {
    SMeshCoord c;
    EXPECT_EQ(MeshAPI_GetCoord(region, i, &c), 0);
    m.nodes.push_back({c.x, c.y});
    m.global.push_back(c.number);
  }
  for (int f = 0; f < faces; ++f) {
    SMeshConnection c;
    EXPECT_EQ(MeshAPI_GetConnection(region, f, &c, 0), 0);
    m.faces.emplace_back(c.nodes, c.nodes + (c.nodes[3] < 0 ? 3 : 4));
  }
  return m;
}

// Refined meshes within the reference bounds, and within a tenth of the
// count gmsh's frontal mesher makes.
TEST(MeshExport, RefinedMeshesOfTheReferenceRegions)
{
  for (const QualityCase& c : QualityCases()) {
    SCOPED_TRACE(c.name);
    GeoSession session;
    ASSERT_EQ(Build({c.region}, c.h, 1), 0);
    const Mesh m = ReadMesh(0);
    const Quality q = Measure(m);
    ExpectReferenceBounds(c, m, q);
    // Boundary sides follow the spacing: none longer than 1.5 h.
    for (const auto& s : q.rim) {
      const Point& a = m.nodes[s[0]];
      const Point& b = m.nodes[s[1]];
      EXPECT_LE(std::hypot(b[0] - a[0], b[1] - a[1]), 1.5 * c.h);
    }
    // Frontal refinement: close to gmsh's frontal count.
    EXPECT_NEAR(q.triangles, c.frontalTriangles, 0.1 * c.frontalTriangles);
  }
}

// The stop function is asked while a region is refined: a stop at its
// third answer ends a long mesh there (1007, no mesh left), and the same
// region meshed with a function that never stops is the mesh made with
// none.
TEST(MeshExport, StopFunctionStopsALongMesh)
{
  static int asked = 0, stopAt = 0;
  const Region square{{{{0, 0}, {6, 0}, {6, 6}, {0, 6}}}, {}, {}};
  const double h = 0.05; // some 33,000 triangles
  std::vector<Mesh> meshes;
  for (int stop : {3, -1, 0}) {
    SCOPED_TRACE(stop);
    asked = 0;
    stopAt = stop;
    ASSERT_EQ(ModelAPI_StopProcess(stop == 0 ? nullptr : +[] { return ++asked == stopAt; }), 0);
    GeoSession session;
    const int code = Build({square}, h, 1);
    ASSERT_EQ(ModelAPI_StopProcess(nullptr), 0);
    if (stop > 0) {
      EXPECT_EQ(code, 1007);
      EXPECT_EQ(asked, stop);
      int nodes = 0;
      EXPECT_EQ(MeshAPI_GetNumCoord(0, &nodes), 1007);
      continue;
    }
    ASSERT_EQ(code, 0);
    if (stop < 0)
      EXPECT_GT(asked, 10);
    meshes.push_back(ReadMesh(0));
  }
  ASSERT_EQ(meshes.size(), 2u);
  EXPECT_GT(meshes[0].faces.size(), 20000u);
  EXPECT_EQ(meshes[0].nodes, meshes[1].nodes);
  EXPECT_EQ(meshes[0].faces, meshes[1].faces);
}

// Without refinement a convex polygon with inner vertices in general
// position is triangulated as Delaunay's: every edge locally Delaunay and
// 2n - 2 - k triangles for n nodes, k of them on the hull.
TEST(MeshExport, UnrefinedConvexPolygonIsDelaunay)
{
  GeoSession session;
  Region r{{{{0, 0}, {3, -0.2}, {4.1, 1.7}, {2.2, 3.3}, {-0.4, 2.1}}}, {}, {}};
  const double inner[][2] = {{1.13, 0.71}, {2.41, 0.93}, {1.77, 1.89},
                             {0.62, 1.52}, {3.05, 1.61}, {2.02, 2.51}};
  for (const auto& p : inner)
    r.points.push_back({p[0], p[1]});
  ASSERT_EQ(Build({r}, 0, 0), 0);
  const Mesh m = ReadMesh(0);
  const Quality q = Measure(m);
  EXPECT_EQ(q.delaunayEdges, q.interiorEdges);
  const int n = static_cast<int>(m.nodes.size());
  EXPECT_EQ(n, 11); // no spacing: no boundary points
  EXPECT_EQ(q.triangles, 2 * n - 2 - 5);
  EXPECT_NEAR(q.area, RegionArea(r), 1e-13);
}

// A 10 m square, an inner vertex at every tenth: every node co-circular
// with its neighbours, half a cell each triangle.
TEST(MeshExport, CoCircularGridWithoutRefinement)
{
  GeoSession session;
  Region r{{Square(0, 0, 10)}, {}, {}};
  for (int i = 1; i < 100; ++i)
    for (int j = 1; j < 100; ++j)
      r.points.push_back({i / 10.0, j / 10.0});
  ASSERT_EQ(Build({r}, 0.1, 0), 0);
  const Quality q = Measure(ReadMesh(0));
  EXPECT_EQ(q.triangles, 20000);
  EXPECT_TRUE(q.conforming);
  EXPECT_TRUE(q.positive);
  EXPECT_NEAR(q.area, 100, 1e-10);
}

// Internal lines and points become mesh edges and nodes.
TEST(MeshExport, InternalLinesAndPointsAreInTheMesh)
{
  GeoSession session;
  Region r{{Square(0, 0, 2)}, {{{0.5, 0.5}, {1.5, 1.3}}}, {{1.2, 0.4}}};
  ASSERT_EQ(Build({r}, 0.2, 1), 0);
  const Mesh m = ReadMesh(0);
  const Quality q = Measure(m);
  EXPECT_TRUE(q.conforming);
  EXPECT_NEAR(q.area, 4, 1e-12);
  EXPECT_NE(std::find(m.nodes.begin(), m.nodes.end(), Point{1.2, 0.4}), m.nodes.end());
  int count = 0;
  ASSERT_EQ(MeshAPI_GetBoundaryNumNode(4, 5, &count), 0);
  std::vector<int> line(static_cast<size_t>(count));
  ASSERT_EQ(MeshAPI_GetBoundaryConnection(4, 5, line.data(), count, 0), 0);
  // Consecutive line nodes are joined by mesh sides, on the line.
  std::set<std::pair<int, int>> sides;
  for (const auto& f : m.faces)
    for (size_t k = 0; k < f.size(); ++k)
      sides.insert(std::minmax(f[k], f[(k + 1) % f.size()]));
  for (int i = 0; i + 1 < count; ++i) {
    EXPECT_TRUE(sides.count(std::minmax(line[i], line[i + 1])));
    EXPECT_NEAR(static_cast<double>(Cross({0.5, 0.5}, {1.5, 1.3}, m.nodes[line[i]])), 0, 1e-12);
  }
}

// Two regions on either side of a shared boundary: the same nodes along it,
// with the same global numbers, and one generated model.
TEST(MeshExport, SharedBoundaryIsNodeForNodeTheSame)
{
  GeoSession session;
  Region left{{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, {}, {}};
  Region right{{{{1, 0}, {2.5, 0}, {2.5, 1}, {1, 1}}}, {}, {}};
  ASSERT_EQ(Build({left, right}, 0.15, 1), 0);
  const Mesh a = ReadMesh(0), b = ReadMesh(1);
  std::vector<double> ya, yb;
  std::set<int> ga, gb;
  for (size_t i = 0; i < a.nodes.size(); ++i)
    if (a.nodes[i][0] == 1) {
      ya.push_back(a.nodes[i][1]);
      ga.insert(a.global[i]);
    }
  for (size_t i = 0; i < b.nodes.size(); ++i)
    if (b.nodes[i][0] == 1) {
      yb.push_back(b.nodes[i][1]);
      gb.insert(b.global[i]);
    }
  std::sort(ya.begin(), ya.end());
  std::sort(yb.begin(), yb.end());
  EXPECT_EQ(ya, yb);
  EXPECT_EQ(ga, gb);
  // 1 / 0.15 truncated: six segments.
  EXPECT_EQ(ya.size(), 7u);
  // Vertices 1 (1,0) and 2 (1,1): the boundary's nodes in order.
  int count = 0;
  ASSERT_EQ(MeshAPI_GetBoundaryNumNode(1, 2, &count), 0);
  EXPECT_EQ(count, static_cast<int>(ya.size()));
  std::vector<int> global(static_cast<size_t>(count));
  ASSERT_EQ(MeshAPI_GetBoundaryConnection(1, 2, global.data(), count, 1), 0);
  EXPECT_EQ(global.front(), 1);
  EXPECT_EQ(global.back(), 2);
  int wrong = count + 1;
  std::vector<int> untouched(static_cast<size_t>(count + 1), -7);
  EXPECT_EQ(MeshAPI_GetBoundaryConnection(1, 2, untouched.data(), wrong, 1), 1012);
  EXPECT_EQ(untouched[0], -7);
  // The generated model: every node once, every face a plate.
  int nodes = 0, plates = 0;
  ASSERT_EQ(ModelAPI_NumElement(0, &nodes), 0);
  ASSERT_EQ(ModelAPI_NumElement(2, &plates), 0);
  EXPECT_EQ(nodes, static_cast<int>(a.nodes.size() + b.nodes.size() - ya.size()));
  EXPECT_EQ(plates, static_cast<int>(a.faces.size() + b.faces.size()));
  // A second build and a regeneration give the same model.
  ASSERT_EQ(MeshAPI_BuildAll(1), 0);
  ASSERT_EQ(GeoAPI_GenerateFem(), 0);
  int nodes2 = 0, plates2 = 0;
  ASSERT_EQ(ModelAPI_NumElement(0, &nodes2), 0);
  ASSERT_EQ(ModelAPI_NumElement(2, &plates2), 0);
  EXPECT_EQ(nodes2, nodes);
  EXPECT_EQ(plates2, plates);
}

// Each face's marker names the plate made from it: that plate's first nodes
// are the face's corners (global numbers), in order, and no two faces name
// one plate; for every kind of face the flags give.
TEST(MeshExport, FaceMarkerNamesThePlateMadeFromTheFace)
{
  struct Case {
    int flags;
    int cornerCount, plateNodes;
  };
  const Case cases[] = {{1, 3, 3}, {1 | 4, 3, 6}, {1 | 32, 4, 4}, {1 | 8 | 16, 4, 8}};
  for (const Case& c : cases) {
    GeoSession session;
    Region left{{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, {}, {}};
    Region right{{{{1, 0}, {2.5, 0}, {2.5, 1}, {1, 1}}}, {}, {}};
    ASSERT_EQ(Build({left, right}, 0.3, c.flags), 0);
    int plates = 0;
    ASSERT_EQ(ModelAPI_NumElement(2, &plates), 0);
    std::vector<int> named(static_cast<size_t>(plates), 0);
    for (int region = 0; region < 2; ++region) {
      int faces = 0;
      ASSERT_EQ(MeshAPI_GetNumElement(region, &faces), 0);
      for (int f = 0; f < faces; ++f) {
        SMeshConnection face;
        ASSERT_EQ(MeshAPI_GetConnection(region, f, &face, 1), 0);
        ASSERT_GE(face.marker, 0) << c.flags;
        ASSERT_LT(face.marker, plates) << c.flags;
        ++named[static_cast<size_t>(face.marker)];
        int count = 0, nodes[8] = {};
        ASSERT_EQ(ModelAPI_ElemConnection(2, face.marker, &count, nodes), 0);
        EXPECT_EQ(count, c.plateNodes) << c.flags;
        for (int k = 0; k < c.cornerCount; ++k)
          EXPECT_EQ(nodes[k], face.nodes[k]) << c.flags << " region " << region << " face " << f;
      }
    }
    EXPECT_EQ(std::count(named.begin(), named.end(), 1), plates) << c.flags;
  }
}

// Quadrilaterals: a triangle gives 7 nodes and 3 faces; a refined L gives
// convex quadrilaterals only, boundary nodes where they were.
TEST(MeshExport, QuadrilateralPasses)
{
  {
    GeoSession session;
    ASSERT_EQ(Build({Region{{{{0, 0}, {1, 0}, {0, 1}}}, {}, {}}}, 0, 32), 0);
    const Mesh m = ReadMesh(0);
    EXPECT_EQ(m.nodes.size(), 7u);
    EXPECT_EQ(m.faces.size(), 3u);
    EXPECT_NEAR(Measure(m).area, 0.5, 1e-15);
  }
  {
    GeoSession session;
    ASSERT_EQ(Build({Region{{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, {}, {}}}, 0, 32), 0);
    const Mesh m = ReadMesh(0);
    EXPECT_EQ(m.nodes.size(), 11u);
    EXPECT_EQ(m.faces.size(), 6u);
  }
  GeoSession session;
  const Region l{{{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}}, {}, {}};
  ASSERT_EQ(Build({l}, 0.2, 1 | 8), 0);
  const Mesh m = ReadMesh(0);
  const Quality q = Measure(m);
  EXPECT_TRUE(q.conforming);
  EXPECT_TRUE(q.positive);
  EXPECT_NEAR(q.area, 3, 1e-12);
  for (const auto& f : m.faces)
    EXPECT_EQ(f.size(), 4u);
  // Rim nodes lie on the outline, spaced as the triangles' halves.
  for (const auto& s : q.rim) {
    for (int v : s) {
      const Point& p = m.nodes[v];
      const bool onOutline = p[0] == 0 || p[1] == 0 || p[0] == 2 || p[1] == 2 || (p[0] == 1 && p[1] >= 1) ||
                             (p[1] == 1 && p[0] >= 1);
      EXPECT_TRUE(onOutline) << p[0] << " " << p[1];
    }
  }
  // Eight-node quadrilaterals: a midside node per side, shared.
  ASSERT_EQ(MeshAPI_BuildAll(32 | 16), 0);
  int count = 0, nodes[8];
  ASSERT_EQ(ModelAPI_ElemConnection(2, 0, &count, nodes), 0);
  EXPECT_EQ(count, 8);
}

// The front pass joins triangles before the split: a lone triangle has no
// front and still gives 7 nodes and 3 quadrilaterals, the square's two
// triangles one quadrilateral, so 9 nodes and 4 quadrilaterals instead of
// 11 and 6. A user's "DebugMesh-*.txt" in the current directory is left as
// it was.
TEST(MeshExport, FrontPassPairsTrianglesBeforeTheSplit)
{
  struct Case {
    Loop outline;
    size_t nodes, faces;
  };
  const Case cases[] = {{{{0, 0}, {1, 0}, {0, 1}}, 7, 3}, {Square(0, 0, 1), 9, 4}};
  const std::string kept = "DebugMesh-" + std::to_string(getpid()) + ".txt";
  {
    std::ofstream(kept) << "a user's notes\n";
  }
  for (const Case& c : cases) {
    GeoSession session;
    ASSERT_EQ(Build({Region{{c.outline}, {}, {}}}, 0, 8), 0);
    const Mesh m = ReadMesh(0);
    EXPECT_EQ(m.nodes.size(), c.nodes);
    EXPECT_EQ(m.faces.size(), c.faces);
    EXPECT_NEAR(Measure(m).area, PolygonArea(c.outline), 1e-15);
  }
  std::ifstream in(kept);
  std::string line;
  EXPECT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "a user's notes");
  std::remove(kept.c_str());
}

// Front quadrilaterals of the refined reference regions: only convex
// quadrilaterals, conforming, exact area, Euler's count; the geometric
// vertices keep their places and every rim side lies on a side of the
// outline; the front makes the mesh coarser than the split alone (3 per
// triangle); the corners stay within the triangles' angle bound.
TEST(MeshExport, FrontQuadrilateralsOfTheReferenceRegions)
{
  for (const QualityCase& c : QualityCases()) {
    SCOPED_TRACE(c.name);
    GeoSession session;
    ASSERT_EQ(Build({c.region}, c.h, 1), 0);
    const int triangles = static_cast<int>(ReadMesh(0).faces.size());
    ASSERT_EQ(MeshAPI_BuildAll(1 | 8), 0);
    const Mesh m = ReadMesh(0);
    const Quality q = Measure(m);
    const double area = RegionArea(c.region);
    EXPECT_TRUE(q.conforming);
    EXPECT_TRUE(q.positive);
    EXPECT_EQ(q.triangles, 0);
    EXPECT_NEAR(q.area, area, 1e-12 * area);
    EXPECT_EQ(static_cast<int>(m.nodes.size()) - q.edges + static_cast<int>(m.faces.size()), 1 - c.holes);
    EXPECT_LE(static_cast<int>(m.faces.size()), 2.5 * triangles);
    for (const Loop& l : c.region.closed)
      for (const Point& p : l)
        EXPECT_NE(std::find(m.nodes.begin(), m.nodes.end(), p), m.nodes.end()) << p[0] << " " << p[1];
    auto onOutline = [&](const Point& p) {
      for (const Loop& l : c.region.closed)
        for (size_t i = 0; i < l.size(); ++i) {
          const Point& a = l[i];
          const Point& b = l[(i + 1) % l.size()];
          const long double length = std::hypot(b[0] - a[0], b[1] - a[1]);
          const long double t =
              ((p[0] - a[0]) * (b[0] - a[0]) + (p[1] - a[1]) * (b[1] - a[1])) / (length * length);
          if (std::fabs(static_cast<double>(Cross(a, b, p) / length)) < 1e-12 && t > -1e-12 && t < 1 + 1e-12)
            return true;
        }
      return false;
    };
    for (const auto& s : q.rim)
      EXPECT_TRUE(onOutline(m.nodes[s[0]]) && onOutline(m.nodes[s[1]]));
    double least = 180, most = 0;
    for (const auto& f : m.faces)
      for (int k = 0; k < 4; ++k) {
        const Point& o = m.nodes[f[k]];
        const Point& a = m.nodes[f[(k + 1) % 4]];
        const Point& b = m.nodes[f[(k + 3) % 4]];
        const double ux = a[0] - o[0], uy = a[1] - o[1], vx = b[0] - o[0], vy = b[1] - o[1];
        const double angle = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy) * 180 / M_PI;
        least = std::min(least, angle);
        most = std::max(most, angle);
      }
    // No corner sharper, nor flatter, than the triangles' own bound allows.
    EXPECT_GE(least, c.minAngle);
    EXPECT_LE(most, 180 - c.minAngle);
    std::printf("%-18s %6zu quadrilaterals from %6d triangles, corners %5.1f to %5.1f\n", c.name,
                m.faces.size(), triangles, least, most);
  }
}

struct Hostile {
  const char* name;
  std::vector<Region> regions;
  double h;
  int flags;
  int code;
};

// Bad input ends with its code, quickly, and leaves no mesh behind.
TEST(MeshExport, BadInputEndsWithItsCode)
{
  const Loop square = Square(0, 0, 1);
  const std::vector<Hostile> cases = {
      {"bow-tie", {{{{{0, 0}, {1, 1}, {1, 0}, {0, 1}}}, {}, {}}}, 0.1, 1, 2001},
      {"vertex twice", {{{{{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}}}, {}, {}}}, 0.1, 1, 2001},
      {"crossing loops", {{{square, Square(0.5, 0.5, 1, true)}, {}, {}}}, 0.1, 1, 2001},
      {"touching loops", {{{square, {{1, 0.5}, {0.5, 0.4}, {0.5, 0.6}}}, {}, {}}}, 0.1, 1, 2001},
      {"zero-length side", {{{{{0, 0}, {1, 0}, {1, 1e-9}, {1, 1}, {0, 1}}}, {}, {}}}, 0.1, 1, 1015},
      {"spacing 0", {{{square}, {}, {}}}, 0, 1, 1013},
      {"spacing -1", {{{square}, {}, {}}}, -1, 1, 1013},
      {"spacing 1e-6 on 50 m", {{{Square(0, 0, 50)}, {}, {}}}, 1e-6, 1, 1013},
      {"spacing 1e-6 on 50 m, unrefined", {{{Square(0, 0, 50)}, {}, {}}}, 1e-6, 0, 1013},
      {"counter-clockwise hole", {{{Square(0, 0, 3), Square(1, 1, 1)}, {}, {}}}, 0.2, 1, 2002},
      {"open polyline alone", {{{}, {{{0, 0}, {1, 0}, {1, 1}}}, {}}}, 0.2, 1, 2002},
      {"inner vertex outside", {{{square}, {}, {{2, 2}}}}, 0.2, 1, 2003},
      {"no loop", {{{}, {}, {{0.5, 0.5}}}}, 0.2, 1, 2000},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    GeoSession session;
    EXPECT_EQ(Build(c.regions, c.h, c.flags), c.code);
    int n = 0;
    EXPECT_EQ(MeshAPI_GetNumCoord(0, &n), 1007);
    EXPECT_EQ(GeoAPI_GenerateFem(), 1006);
  }
  // A second region fine, the first bad: the build stops at once.
  GeoSession session;
  EXPECT_EQ(
      Build({Region{{{{0, 0}, {1, 1}, {1, 0}, {0, 1}}}, {}, {}}, Region{{Square(3, 0, 1)}, {}, {}}}, 0.2, 1),
      2001);
}

int g_stopAsks = 0;
bool CountStopAsks()
{
  ++g_stopAsks;
  return false;
}

// The cap of 4,000,000 triangles, judged from the spacings before any
// meshing: a 100 m square at a spacing whose equilateral triangles would
// number a hundredth more than the cap is refused with no mesh left and the
// stop function (asked while the regions are refined) never asked; the same
// spacing on a 5 m square meshes, asking it.
TEST(MeshExport, TriangleCapAnsweredBeforeMeshing)
{
  const double h = std::sqrt(100.0 * 100.0 / (std::sqrt(3.0) / 4 * 1.01 * 4.0e6));
  const struct {
    const char* name;
    double side;
    int code;
  } cases[] = {{"past the cap", 100, 1013}, {"a twentieth of the side", 5, 0}};
  ASSERT_EQ(ModelAPI_StopProcess(&CountStopAsks), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GeoSession session;
    g_stopAsks = 0;
    EXPECT_EQ(Build({{{Square(0, 0, c.side)}, {}, {}}}, h, 1), c.code);
    int n = 0;
    if (c.code != 0) {
      EXPECT_EQ(g_stopAsks, 0);
      EXPECT_EQ(MeshAPI_GetNumCoord(0, &n), 1007);
    } else {
      EXPECT_GT(g_stopAsks, 0);
      EXPECT_EQ(MeshAPI_GetNumElement(0, &n), 0);
      // The estimate is near what is made: (5 / 100)² of 1.01 times the cap.
      EXPECT_NEAR(n, 1.01 * 4.0e6 / 400, 0.05 * 1.01 * 4.0e6 / 400);
    }
  }
  ModelAPI_StopProcess(nullptr);
}

// Export codes, one row each.
TEST(MeshExport, ExportCodes)
{
  int n = 0, a = 0, b = 0, c = 0;
  SVertexCoord v;
  SMeshCoord mc;
  SMeshConnection conn;
  int vertices[4] = {0, 1, 2, 3};
  {
    GeoSession session;
    EXPECT_EQ(GeoAPI_NumElement(1, &n), 1001);
    EXPECT_EQ(GeoAPI_SetNumElement(1, 3), 1001);
    EXPECT_EQ(GeoAPI_SetNumElement(0, -1), 1002);
    EXPECT_EQ(GeoAPI_SetNumElement(0, 1000000000), 1002);
    EXPECT_EQ(GeoAPI_NumElement(0, &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(MeshAPI_BuildAll(1), 1005);
    EXPECT_EQ(GeoAPI_SurfaceToLoop(), 1005);
    ASSERT_EQ(GeoAPI_SetNumElement(0, 4), 0);
    EXPECT_EQ(GeoAPI_SetVertexCoord(4, &v), 1002);
    EXPECT_EQ(GeoAPI_VertexCoord(-1, &v), 1002);
    ASSERT_EQ(GeoAPI_SetNumElement(2, 1), 0);
    EXPECT_EQ(GeoAPI_AddLoop2(1, 4, vertices, 1, nullptr), 1002);
    EXPECT_EQ(GeoAPI_AddLoop2(0, 0, vertices, 1, nullptr), 1003);
    int badVertices[3] = {0, 1, 9};
    EXPECT_EQ(GeoAPI_AddLoop2(0, 3, badVertices, 1, nullptr), 1002);
    EXPECT_EQ(GeoAPI_AddLoop(0, 3, badVertices, 1, nullptr), 1002);
    int same[2] = {1, 1};
    EXPECT_EQ(GeoAPI_AddLoop2(0, 2, same, 1, nullptr), 1014);
    EXPECT_EQ(GeoAPI_GetRegionLoop(0, &a, &b, &c), 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(GeoAPI_GetRegionLoop(1, &a, &b, &c), 1002);
    EXPECT_EQ(GeoAPI_GetLoop(0, 0, nullptr, vertices, &c), 1016);
    EXPECT_EQ(GeoAPI_AddProperty(1, &a, &b), 1);
    EXPECT_EQ(GeoAPI_SetElementProperty(2, 0, 0), 1010);
    EXPECT_EQ(GeoAPI_SetElementProperty(3, 0, 0), 1001);
    EXPECT_EQ(GeoAPI_GenerateFem(), 1006);
    EXPECT_EQ(MeshAPI_GetNumCoord(0, &n), 1007);
    EXPECT_EQ(MeshAPI_GetNumElement(1, &n), 1002);
    EXPECT_EQ(MeshAPI_Init(0), 1);
    EXPECT_EQ(MeshAPI_Smooth(0, nullptr), 1);
    // The inner vertex at one already there.
    int one = 2;
    EXPECT_EQ(GeoAPI_AddLoop2(0, 1, &one, 1, nullptr), 0);
    EXPECT_EQ(GeoAPI_AddLoop2(0, 1, &one, 1, nullptr), 1015);
    EXPECT_EQ(ModelAPI_Init(), 2);
  }
  // A model of ModelAPI_Init: 1000, and GeoAPI_Close leaves it alone.
  ASSERT_EQ(ModelAPI_Init(), 0);
  EXPECT_EQ(GeoAPI_Init(), 1000);
  EXPECT_EQ(GeoAPI_Close(), 0);
  EXPECT_EQ(ModelAPI_IsValid(), 0);
  ASSERT_EQ(ModelAPI_Close(), 0);
  {
    GeoSession session;
    ASSERT_EQ(Build({Region{{Square(0, 0, 1)}, {}, {}}}, 0.5, 1), 0);
    EXPECT_EQ(MeshAPI_GetCoord(0, 1000, &mc), 1008);
    EXPECT_EQ(MeshAPI_GetConnection(0, -1, &conn, 0), 1009);
    EXPECT_EQ(MeshAPI_GetBoundaryNumNode(0, 2, &n), 1011);
    EXPECT_EQ(MeshAPI_GetBoundaryNumNode(0, 0, &n), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(MeshAPI_GetBoundaryNumNode(0, 9, &n), 1002);
    EXPECT_EQ(GeoAPI_GetLoop(0, 0, nullptr, vertices, &c), 0);
    EXPECT_EQ(vertices[3], 3);
    EXPECT_EQ(ModelAPI_IsValid(), 2);
  }
  EXPECT_EQ(ModelAPI_IsValid(), 3);
}

// The vertices and surface loops of one region, made into boundary loops
// after each loop listed in convertAfter and by the build: the region's
// loop count before and after the build, and the mesh's area. Every node
// past the vertices lies on a plate (no boundary left over from an earlier
// conversion is discretised).
void MeshSurface(const std::vector<Point>& xy, std::vector<std::vector<int>> loops, int wantLoops,
                 double wantArea, const std::vector<size_t>& convertAfter = {})
{
  GeoSession session;
  ASSERT_EQ(GeoAPI_SetNumElement(0, static_cast<int>(xy.size())), 0);
  for (size_t i = 0; i < xy.size(); ++i) {
    SVertexCoord c(xy[i][0], xy[i][1], 0, 0.25);
    ASSERT_EQ(GeoAPI_SetVertexCoord(static_cast<int>(i), &c), 0);
  }
  ASSERT_EQ(GeoAPI_SetNumElement(2, 1), 0);
  for (size_t i = 0; i < loops.size(); ++i) {
    ASSERT_EQ(GeoAPI_AddLoop(0, static_cast<int>(loops[i].size()), loops[i].data(), 1, nullptr), 0);
    if (std::find(convertAfter.begin(), convertAfter.end(), i) != convertAfter.end()) {
      ASSERT_EQ(GeoAPI_SurfaceToLoop(), 0);
    }
  }
  ASSERT_EQ(GeoAPI_SurfaceToLoop(), 0);
  int count = 0, largest = 0, flag = 0;
  ASSERT_EQ(GeoAPI_GetRegionLoop(0, &count, &largest, &flag), 0);
  EXPECT_EQ(count, wantLoops);
  ASSERT_EQ(MeshAPI_BuildAll(1), 0);
  ASSERT_EQ(GeoAPI_GetRegionLoop(0, &count, &largest, &flag), 0);
  EXPECT_EQ(count, wantLoops);
  const Quality q = Measure(ReadMesh(0));
  EXPECT_NEAR(q.area, wantArea, 1e-12);
  EXPECT_TRUE(q.conforming);
  int vertices = 0, nodes = 0, plates = 0;
  ASSERT_EQ(GeoAPI_NumElement(0, &vertices), 0);
  ASSERT_EQ(ModelAPI_NumElement(0, &nodes), 0);
  ASSERT_EQ(ModelAPI_NumElement(2, &plates), 0);
  std::vector<bool> onPlate(static_cast<size_t>(nodes), false);
  for (int p = 0; p < plates; ++p) {
    int n = 0, corners[8] = {};
    ASSERT_EQ(ModelAPI_ElemConnection(2, p, &n, corners), 0);
    for (int k = 0; k < n; ++k)
      onPlate.at(static_cast<size_t>(corners[k])) = true;
  }
  for (int node = vertices; node < nodes; ++node)
    EXPECT_TRUE(onPlate[static_cast<size_t>(node)]) << node;
}

// Surfaces: a square less an inner one meshes with a hole; building again
// converts nothing twice.
TEST(MeshExport, SurfaceWithAHole)
{
  MeshSurface({{0, 0}, {3, 0}, {3, 3}, {0, 3}, {1, 1}, {1, 2}, {2, 2}, {2, 1}}, {{0, 1, 2, 3}, {4, 5, 6, 7}},
              2, 8);
}

// Overlapping surface loops are merged: two overlapping squares (area 7)
// less a clockwise square over the outline's edge (0.25 of it inside) make
// one outline, meshed with area 6.75; also when the surface was made into
// loops between the additions, whose loops the new ones replace.
TEST(MeshExport, OverlappingSurfaceLoopsAreUnitedAndCut)
{
  const std::vector<Point> xy{{0, 0}, {2, 0}, {2, 2},     {0, 2},     {1, 1},     {3, 1},
                              {3, 3}, {1, 3}, {2.5, 0.5}, {2.5, 1.5}, {3.5, 1.5}, {3.5, 0.5}};
  const std::vector<std::vector<int>> loops{{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}};
  for (const std::vector<size_t>& convertAfter : std::vector<std::vector<size_t>>{{}, {0}, {0, 1}, {1}}) {
    SCOPED_TRACE(convertAfter.size());
    MeshSurface(xy, loops, 1, 6.75, convertAfter);
  }
  // United after a conversion, no cut: area 7.
  MeshSurface(xy, {loops[0], loops[1]}, 1, 7.0, {0});
}

// A clockwise loop first cuts from an empty surface: it is refused and the
// surface stays empty, so that a later counter-clockwise square is all
// there is (area 1, not the -16 of a wrong-way outline united with it).
TEST(MeshExport, ClockwiseLoopOnAnEmptySurfaceIsRefused)
{
  GeoSession session;
  const std::vector<Point> xy{{0, 0}, {0, 4}, {4, 4}, {4, 0}, {5, 0}, {6, 0}, {6, 1}, {5, 1}};
  ASSERT_EQ(GeoAPI_SetNumElement(0, static_cast<int>(xy.size())), 0);
  for (size_t i = 0; i < xy.size(); ++i) {
    SVertexCoord c(xy[i][0], xy[i][1], 0, 0.25);
    ASSERT_EQ(GeoAPI_SetVertexCoord(static_cast<int>(i), &c), 0);
  }
  ASSERT_EQ(GeoAPI_SetNumElement(2, 1), 0);
  int clockwise[4] = {0, 1, 2, 3}, square[4] = {4, 5, 6, 7};
  EXPECT_EQ(GeoAPI_AddLoop(0, 4, clockwise, 1, nullptr), 1014);
  ASSERT_EQ(GeoAPI_AddLoop(0, 4, square, 1, nullptr), 0);
  ASSERT_EQ(GeoAPI_SurfaceToLoop(), 0);
  ASSERT_EQ(MeshAPI_BuildAll(1), 0);
  EXPECT_NEAR(Measure(ReadMesh(0)).area, 1.0, 1e-12);
}

// Vertices made where surface loops crossed go once a later union covers
// them; the ones still on the outline stay. [0,2]^2 and [1,3]^2 cross at
// (2,1) and (1,2); [0.5,3.5]^2 covers both and crosses [0,2]^2 at (2,0.5)
// and (0.5,2); a far square leaves the first crossings on the outline. The
// spacing is above every side, so without refinement the nodes are the
// vertices (the user's inner ones included) and nothing else.
TEST(MeshExport, CoveredCrossingVerticesGo)
{
  const std::vector<Point> xy{{0, 0},     {2, 0},     {2, 2},     {0, 2},     {1, 1}, {3, 1}, {3, 3}, {1, 3},
                              {0.5, 0.5}, {3.5, 0.5}, {3.5, 3.5}, {0.5, 3.5}, {5, 5}, {6, 5}, {6, 6}, {5, 6}};
  struct Case {
    std::vector<std::vector<int>> loops;
    std::vector<size_t> convertAfter;
    std::vector<Point> made; // vertices past the user's
    int meshNodes;
    double area;
  };
  const std::vector<int> a{0, 1, 2, 3}, b{4, 5, 6, 7}, cover{8, 9, 10, 11}, far{12, 13, 14, 15};
  const Case cases[] = {
      {{a, b, cover}, {}, {{2, 0.5}, {0.5, 2}}, 8, 10.75},
      {{a, b, cover}, {1}, {{2, 0.5}, {0.5, 2}}, 8, 10.75},
      {{a, b, cover}, {0, 1}, {{2, 0.5}, {0.5, 2}}, 8, 10.75},
      {{a, b, far}, {1}, {{2, 1}, {1, 2}}, 12, 8.0},
  };
  const Point covered[] = {{2, 1}, {1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.convertAfter.size() * 10 + c.loops[2][0]);
    GeoSession session;
    ASSERT_EQ(GeoAPI_SetNumElement(0, static_cast<int>(xy.size())), 0);
    for (size_t i = 0; i < xy.size(); ++i) {
      SVertexCoord coord(xy[i][0], xy[i][1], 0, 10.0);
      ASSERT_EQ(GeoAPI_SetVertexCoord(static_cast<int>(i), &coord), 0);
    }
    ASSERT_EQ(GeoAPI_SetNumElement(2, 1), 0);
    for (size_t i = 0; i < c.loops.size(); ++i) {
      std::vector<int> loop = c.loops[i];
      ASSERT_EQ(GeoAPI_AddLoop(0, static_cast<int>(loop.size()), loop.data(), 1, nullptr), 0);
      if (std::find(c.convertAfter.begin(), c.convertAfter.end(), i) != c.convertAfter.end()) {
        ASSERT_EQ(GeoAPI_SurfaceToLoop(), 0);
      }
    }
    ASSERT_EQ(MeshAPI_BuildAll(0), 0);
    int vertices = 0;
    ASSERT_EQ(GeoAPI_NumElement(0, &vertices), 0);
    ASSERT_EQ(vertices, static_cast<int>(xy.size() + c.made.size()));
    std::vector<Point> made;
    for (int v = static_cast<int>(xy.size()); v < vertices; ++v) {
      SVertexCoord coord;
      ASSERT_EQ(GeoAPI_VertexCoord(v, &coord), 0);
      made.push_back({coord.x, coord.y});
    }
    std::vector<Point> want = c.made;
    std::sort(made.begin(), made.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(made, want);
    // The loops name the vertices where their points lie.
    int loops = 0, largest = 0, flag = 0;
    ASSERT_EQ(GeoAPI_GetRegionLoop(0, &loops, &largest, &flag), 0);
    double loopArea = 0;
    for (int l = 0; l < loops; ++l) {
      std::vector<int> ids(static_cast<size_t>(largest) + 1, -1);
      int kind = -1;
      ASSERT_EQ(GeoAPI_GetLoop(0, l, nullptr, ids.data(), &kind), 0);
      Loop outline;
      for (int v : ids)
        if (v >= 0) {
          ASSERT_LT(v, vertices);
          SVertexCoord coord;
          ASSERT_EQ(GeoAPI_VertexCoord(v, &coord), 0);
          outline.push_back({coord.x, coord.y});
        }
      loopArea += PolygonArea(outline);
    }
    EXPECT_NEAR(loopArea, c.area, 1e-12);
    const Mesh mesh = ReadMesh(0);
    EXPECT_EQ(static_cast<int>(mesh.nodes.size()), c.meshNodes);
    EXPECT_NEAR(Measure(mesh).area, c.area, 1e-12);
    int nodes = 0;
    ASSERT_EQ(ModelAPI_NumElement(0, &nodes), 0);
    EXPECT_EQ(nodes, vertices);
    for (int n = 0; n < nodes; ++n) {
      double p[3] = {};
      ASSERT_EQ(ModelAPI_NodeCoord(n, p), 0);
      if (c.loops[2] == cover) {
        for (const Point& gone : covered)
          EXPECT_FALSE(p[0] == gone[0] && p[1] == gone[1]) << n;
      }
    }
  }
}

} // namespace

namespace {

// Region properties and load cases reach the generated model: the plates
// of the region refer to the plate property, the case keeps its name.
TEST(MeshExport, PropertiesAndCasesReachTheGeneratedModel)
{
  GeoSession session;
  int id = -1, index = -1;
  ASSERT_EQ(GeoAPI_AddProperty(2, &id, &index), 0);
  ASSERT_EQ(GeoAPI_AddProperty(2, &id, &index), 0);
  EXPECT_EQ(index, 1);
  double section[20] = {0.25, 0.25}, material[128] = {3e10, 0.2};
  EXPECT_EQ(GeoAPI_SetRegionProperty(2, section, material), 1010);
  ASSERT_EQ(GeoAPI_SetRegionProperty(1, section, material), 0);
  ASSERT_EQ(GeoAPI_AddLoadCase(nullptr), 0);
  EXPECT_EQ(GeoAPI_SetLoadCaseName(1, "x"), 17);
  ASSERT_EQ(GeoAPI_SetLoadCaseName(0, "Peso proprio"), 0);
  double x[2] = {0, 100}, y[2] = {1, 0.5};
  EXPECT_EQ(GeoAPI_AddTable(7, 2, x, y, &index), 22);
  EXPECT_EQ(GeoAPI_SetPropertyTable(2, 1, 0, 0), 23);
  ASSERT_EQ(GeoAPI_AddTable(0, 2, x, y, &index), 0);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(GeoAPI_SetPropertyTable(2, 0, 0, 0), 16); // no plate property yet
  EXPECT_EQ(GeoAPI_SetPropertyTable(1, 1, 0, 0), 16);
  EXPECT_EQ(GeoAPI_SetPropertyTable(3, 1, 0, 0), 1001);
  ASSERT_EQ(GeoAPI_SetPropertyTable(2, 1, 0, 0), 0);
  std::vector<Point> square = Square(0, 0, 1);
  ASSERT_EQ(GeoAPI_SetNumElement(0, 4), 0);
  for (int i = 0; i < 4; ++i) {
    SVertexCoord c(square[i][0], square[i][1], 0, 0.5);
    ASSERT_EQ(GeoAPI_SetVertexCoord(i, &c), 0);
  }
  ASSERT_EQ(GeoAPI_SetNumElement(2, 1), 0);
  int loop[4] = {0, 1, 2, 3};
  ASSERT_EQ(GeoAPI_AddLoop2(0, 4, loop, 1, nullptr), 0);
  EXPECT_EQ(GeoAPI_SetElementProperty(2, 1, 1), 1002);
  ASSERT_EQ(GeoAPI_SetElementProperty(2, 0, 1), 0);
  ASSERT_EQ(MeshAPI_BuildAll(1), 0);
  int count = 0, property = -1;
  ASSERT_EQ(ModelAPI_NumProperty(2, &count), 0);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(ModelAPI_ElementProperty(2, 0, &property), 0);
  EXPECT_EQ(property, 0);
  double readSection[20] = {}, readMaterial[128] = {};
  ASSERT_EQ(ModelAPI_PlateProperty(0, readSection, readMaterial), 0);
  EXPECT_EQ(readSection[0], 0.25);
  EXPECT_EQ(readMaterial[0], 3e10);
  ASSERT_EQ(ModelAPI_NumLoadCase(&count), 0);
  EXPECT_EQ(count, 1);
  char name[64] = {};
  double data[8] = {};
  ASSERT_EQ(ModelAPI_LoadCaseData(0, name, sizeof name, data), 0);
  EXPECT_STREQ(name, "Peso proprio");
  // The generated model as an exchange file: its nodes and plates.
  EXPECT_EQ(GeoAPI_ExportFemModel("/nonexistent/model.txt", 0), 5);
  const std::string path = ::testing::TempDir() + "generated_model.txt";
  ASSERT_EQ(GeoAPI_ExportFemModel(path.c_str(), 0), 0);
  std::ifstream in(path);
  std::string line;
  int nodeLines = 0;
  while (std::getline(in, line))
    nodeLines += line.find("Node ") != std::string::npos && line.find_first_not_of(' ') == line.find("Node ");
  int nodes = 0;
  ASSERT_EQ(ModelAPI_NumElement(0, &nodes), 0);
  EXPECT_EQ(nodeLines, nodes);
  std::remove(path.c_str());
}

} // namespace

namespace {

// A geometric text file read through the exports; its hole turns
// counter-clockwise, which the build refuses.
TEST(MeshExport, GeometricFileLoadsAndIsChecked)
{
  GeoSession session;
  EXPECT_EQ(GeoAPI_Load("/nonexistent/plate.txt"), 4);
  const std::string path = std::string(MIRANDEL_TEST_DATA) + "/solver/geometric/PlateWithHole.txt";
  ASSERT_EQ(GeoAPI_Load(path.c_str()), 0);
  int count = 0, loops = 0, largest = 0, flag = 0;
  ASSERT_EQ(GeoAPI_NumElement(0, &count), 0);
  EXPECT_EQ(count, 8);
  ASSERT_EQ(GeoAPI_GetRegionLoop(0, &loops, &largest, &flag), 0);
  EXPECT_EQ(loops, 2);
  EXPECT_EQ(largest, 4);
  int vertices[4] = {};
  int kind = -1;
  ASSERT_EQ(GeoAPI_GetLoop(0, 1, nullptr, vertices, &kind), 0);
  EXPECT_EQ(vertices[0], 4);
  EXPECT_EQ(vertices[2], 6);
  EXPECT_EQ(MeshAPI_BuildAll(1), 2002);
}

std::string FileText(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lines past the reader's limit (1023 characters, carriage return aside) are
// refused at once, a file not opening with the header line too, and the
// model stays as the good file left it.
TEST(MeshExport, GeometricFileOfLongLinesIsRefused)
{
  const std::string good = FileText(std::string(MIRANDEL_TEST_DATA) + "/solver/geometric/PlateWithHole.txt");
  ASSERT_FALSE(good.empty());
  const std::string header = good.substr(0, good.find('\n') + 1);
  const std::string big(30u << 20, '7');
  const struct {
    const char* name;
    std::string text;
    int code;
  } cases[] = {
      {"longest blank line", good + std::string(1023, ' ') + "\n", 0},
      {"longest line ending in CR LF", good + std::string(1023, ' ') + "\r\n", 0},
      {"longest line ending the file", good + std::string(1023, ' '), 0},
      {"one character more", good + std::string(1024, ' ') + "\n", 4},
      {"one more, ending the file", good + std::string(1024, ' '), 4},
      {"big first line", big + "\n" + good, 4},
      {"big line after the header", header + big + "\n" + good.substr(header.size()), 4},
      {"big last line without its end", good + big, 4},
      {"header later", "\n" + good, 4},
  };
  const std::string path = ::testing::TempDir() + "long_lines_" + std::to_string(::getpid()) + ".txt";
  for (const auto& c : cases) {
    GeoSession session;
    std::ofstream(path, std::ios::binary) << c.text;
    EXPECT_EQ(GeoAPI_Load(path.c_str()), c.code) << c.name;
    int count = -1;
    ASSERT_EQ(GeoAPI_NumElement(0, &count), 0);
    EXPECT_EQ(count, c.code == 0 ? 8 : 0) << c.name;
  }
  std::remove(path.c_str());
}

// A long line is refused where it passes the limit, not once it has been
// read whole: fed through a pipe, the reader takes little of an endless
// line before it closes the pipe on the writer.
TEST(MeshExport, GeometricFileIsReadNoFurtherThanItsLongLine)
{
  const std::string fifo = ::testing::TempDir() + "endless_line_" + std::to_string(::getpid());
  for (const std::string& start : {std::string(), std::string("[TARQ 1.0 GEOMETRIC DATA EXCHANGE FILE]\n")}) {
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    constexpr size_t kEndless = 64u << 20;
    size_t written = 0;
    std::thread writer([&] {
      // The closed pipe answers EPIPE here rather than stopping the process.
      sigset_t pipe;
      sigemptyset(&pipe);
      sigaddset(&pipe, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
      const int fd = ::open(fifo.c_str(), O_WRONLY);
      if (fd < 0)
        return;
      const std::string chunk = start + std::string((64u << 10) - start.size(), '7');
      std::string_view rest = chunk;
      while (written < kEndless) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n <= 0)
          break;
        written += static_cast<size_t>(n);
        rest.remove_prefix(static_cast<size_t>(n));
        if (rest.empty())
          rest = std::string_view(chunk).substr(start.size());
      }
      ::close(fd);
    });
    {
      GeoSession session;
      EXPECT_EQ(GeoAPI_Load(fifo.c_str()), 4);
    }
    writer.join();
    EXPECT_LT(written, 4u << 20) << "header line first: " << !start.empty();
    std::remove(fifo.c_str());
  }
}

// The generated model of a region without a property is not written (its
// plates would name no property, which no reader takes); with one, the file
// reads back into a model of the same plates.
TEST(MeshExport, ExportedModelReadsBack)
{
  const std::string path = ::testing::TempDir() + "exported_" + std::to_string(::getpid()) + ".txt";
  int plates = 0;
  {
    GeoSession session;
    ASSERT_EQ(Build({{{Square(0, 0, 1)}, {}, {}}}, 0.25, 1), 0);
    std::ofstream(path, std::ios::binary) << "old text";
    EXPECT_EQ(GeoAPI_ExportFemModel(path.c_str(), 0), 16);
    EXPECT_EQ(FileText(path), "old text");
    int id = -1, index = -1;
    ASSERT_EQ(GeoAPI_AddProperty(2, &id, &index), 0);
    double section[20] = {0.25, 0.25}, material[128] = {3e10, 0.2};
    ASSERT_EQ(GeoAPI_SetRegionProperty(index, section, material), 0);
    ASSERT_EQ(GeoAPI_SetElementProperty(2, 0, index), 0);
    ASSERT_EQ(MeshAPI_BuildAll(1), 0);
    ASSERT_EQ(ModelAPI_NumElement(2, &plates), 0);
    ASSERT_GT(plates, 0);
    ASSERT_EQ(GeoAPI_ExportFemModel(path.c_str(), 0), 0);
  }
  ASSERT_EQ(ModelAPI_Init(), 0);
  EXPECT_EQ(ModelAPI_Load(path.c_str(), 0), 0);
  int loaded = 0, property = -1;
  ASSERT_EQ(ModelAPI_NumElement(2, &loaded), 0);
  EXPECT_EQ(loaded, plates);
  EXPECT_EQ(ModelAPI_ElementProperty(2, loaded - 1, &property), 0);
  EXPECT_EQ(property, 0);
  ModelAPI_Close();
  std::remove(path.c_str());
}

} // namespace
