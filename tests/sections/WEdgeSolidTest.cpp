/*
 * Tests the edge solid as a geometric body: building it from faces, turning, removing and
 * splitting its parts, cutting it with planes, and making prisms from plane outlines. Small solids
 * with volumes known by hand are built from point and face tables; after most operations the tests
 * compare counts and volume and check the links between half-edges. Outlines take a longer path:
 * loops are triangulated in the plane, extruded into a prism, and in some tests cut again. Loops
 * that cannot bound an area must be refused without leaving anything in the solid.
 */
#include "sections/WEdgeSolid.h"
#include "tests/sections/NoisyOutlines.h"
#include "tests/sections/SolidChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <set>
#include <vector>

namespace {

using Tri = std::array<int, 3>;

// Unit cube [0,1]^3, twelve triangles turning outwards.
const std::vector<T3DPoint> kCubePoints = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                           {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// Two triangles in a row make one side, in the order z = 0, z = 1, y = 0, x = 1, y = 1, x = 0.
const std::vector<Tri> kCubeFaces = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                     {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
// |x| + |y| + |z| <= 1.
const std::vector<T3DPoint> kOctaPoints = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                           {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
// The first four faces meet at the top vertex 4, the last four at the bottom vertex 5.
const std::vector<Tri> kOctaFaces = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                     {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
const std::vector<T3DPoint> kTetraPoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const std::vector<Tri> kTetraFaces = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};

// Expects an empty solid: the points are added without merging, so point i becomes vertex i and
// the face tables fit. A given order lists face indices and must name every face that is wanted. A
// failed assertion leaves only this function, not the calling test.
void Build(TWEdgeSolid& s, const std::vector<T3DPoint>& points, const std::vector<Tri>& faces,
           const std::vector<int>& order = {})
{
  for (const T3DPoint& p : points)
    s.FindOrAddVertex(p, 0);
  std::vector<int> idx(faces.size());
  std::iota(idx.begin(), idx.end(), 0);
  if (!order.empty())
    idx = order;
  for (int i : idx)
    ASSERT_EQ(s.AddFace(s.NewFace(), faces[i].data(), 3), 1) << "face " << i;
}

// Shoelace sum, positive for counterclockwise loops. There is no step from the last point back to
// the first, so the loop must repeat its first point: the closed unit square gives (0 + 1 + 1 + 0)
// / 2 = 1. Fewer than two points give 0.
double PolygonArea(const std::vector<T2DPoint>& p)
{
  double a = 0;
  for (std::size_t i = 0; i + 1 < p.size(); ++i)
    a += p[i].x * p[i + 1].y - p[i + 1].x * p[i].y;
  return a / 2;
}

// Only the origin moves; the frame keeps its default axes, so the plane is horizontal at height z.
T3DFrame PlaneAt(double z)
{
  T3DFrame f;
  SetFrameOrigin(f, {0, 0, z});
  return f;
}

} // namespace

TEST(WEdgeSolid, ClosedSolidsHaveTheirCountsVolumesAndRings)
{
  struct Case {
    const char* name;
    const std::vector<T3DPoint>* points;
    const std::vector<Tri>* faces;
    // In a closed triangle solid each edge serves two faces, so this is 3/2 of the face count: 18
    // for the cube's 12 triangles.
    int edges;
    double volume;
    // Zero skips the check: the diagonals give the cube's corners different counts, five triangles
    // at vertex 0 but four at vertex 1.
    int ring; // outgoing half-edges of every vertex
  };
  const Case cases[] = {{"tetrahedron", &kTetraPoints, &kTetraFaces, 6, 1.0 / 6, 3},
                        {"octahedron", &kOctaPoints, &kOctaFaces, 12, 4.0 / 3, 4},
                        {"cube", &kCubePoints, &kCubeFaces, 18, 1.0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWEdgeSolid s;
    Build(s, *c.points, *c.faces);
    EXPECT_EQ(s.GetVertexCount(), static_cast<int>(c.points->size()));
    EXPECT_EQ(s.GetEdgeCount(), c.edges);
    EXPECT_EQ(s.GetFaceCount(), static_cast<int>(c.faces->size()));
    EXPECT_NEAR(Volume(s), c.volume, 1e-12);
    ExpectConsistent(s, true);
    for (int v = 0; c.ring && v < s.GetVertexCount(); ++v)
      EXPECT_EQ(RingSize(s, v), c.ring);
  }
}

// Faces added in an order that leaves separate fans around one vertex,
// which the ring repair has to join when a face bridges them.
TEST(WEdgeSolid, FacesInAnyOrderGiveTheSameClosedSolid)
{
  // In the first order faces 0 and 2 touch only at vertex 4, two separate fans; face 1 then shares
  // an edge with each and has to join them.
  const std::vector<std::vector<int>> octaOrders = {
      {0, 2, 1, 3, 4, 6, 5, 7}, {0, 6, 2, 4, 1, 7, 3, 5}, {7, 5, 3, 1, 6, 4, 2, 0}, {1, 3, 5, 7, 0, 2, 4, 6}};
  for (const auto& order : octaOrders) {
    TWEdgeSolid s;
    Build(s, kOctaPoints, kOctaFaces, order);
    EXPECT_EQ(s.GetEdgeCount(), 12);
    EXPECT_NEAR(Volume(s), 4.0 / 3, 1e-12);
    ExpectConsistent(s, true);
  }
  TWEdgeSolid cube;
  Build(cube, kCubePoints, kCubeFaces, {0, 2, 8, 4, 11, 6, 1, 3, 9, 5, 10, 7});
  EXPECT_NEAR(Volume(cube), 1.0, 1e-12);
  ExpectConsistent(cube, true);
}

TEST(WEdgeSolid, RefusesFacesThatBreakTheManifold)
{
  TWEdgeSolid s;
  Build(s, kTetraPoints, kTetraFaces);
  // Adding a face again would need its three half-edges a second time, and they already have a
  // face.
  const Tri again = kTetraFaces[0];
  EXPECT_EQ(s.AddFace(s.NewFace(), again.data(), 3), 0);
  // A third face on edge 0-1 in either direction.
  const int extra = s.FindOrAddVertex({1, 1, 1}, 1);
  const int third[3] = {0, 1, extra};
  // Edge 0-1 is full both ways: face 1 runs from 0 to 1 and face 0 from 1 to 0.
  const int reversed[3] = {1, 0, extra};
  EXPECT_EQ(s.AddFace(s.NewFace(), third, 3), 0);
  EXPECT_EQ(s.AddFace(s.NewFace(), reversed, 3), 0);
  const int repeated[3] = {0, 0, 1};
  // There are five vertices by now, so 99 names none.
  const int outside[3] = {0, 1, 99};
  EXPECT_EQ(s.AddFace(s.NewFace(), repeated, 3), 0);
  EXPECT_EQ(s.AddFace(s.NewFace(), outside, 3), 0);
  EXPECT_EQ(s.GetFaceCount(), 4);
  // A refused face must not leave edges behind either: edges to the extra vertex would raise this
  // count.
  EXPECT_EQ(s.GetEdgeCount(), 6);
  ExpectConsistent(s, true);
}

// With 1 as second argument a vertex close enough is reused, with 0 a new one is always added,
// even on the same spot. So 0.9e-6 away gives vertex 0, 1.1e-6 away gives a new vertex 1, and the
// exact point added with 0 becomes vertex 2.
TEST(WEdgeSolid, FindOrAddVertexMergesWithinOneMicron)
{
  TWEdgeSolid s;
  EXPECT_EQ(s.FindOrAddVertex({1, 2, 3}, 1), 0);
  EXPECT_EQ(s.FindOrAddVertex({1 + 0.9e-6, 2, 3}, 1), 0);
  EXPECT_EQ(s.FindOrAddVertex({1 + 1.1e-6, 2, 3}, 1), 1);
  EXPECT_EQ(s.FindOrAddVertex({1, 2, 3}, 0), 2);
  // The newest match wins.
  EXPECT_EQ(s.FindOrAddVertex({1, 2, 3}, 1), 2);
}

TEST(WEdgeSolid, BoundingBox)
{
  TWEdgeSolid empty;
  const T3DBox e = empty.GetBoundingBox();
  // With no vertices the box is inside out, its minimum above its maximum, so the first point
  // taken in would replace both.
  EXPECT_EQ(e.min.x, DBL_MAX);
  EXPECT_EQ(e.max.z, -DBL_MAX);
  TWEdgeSolid s;
  Build(s, kOctaPoints, kOctaFaces);
  const T3DBox b = s.GetBoundingBox();
  EXPECT_EQ(b.min.x, -1);
  EXPECT_EQ(b.min.y, -1);
  EXPECT_EQ(b.min.z, -1);
  EXPECT_EQ(b.max.x, 1);
  EXPECT_EQ(b.max.y, 1);
  EXPECT_EQ(b.max.z, 1);
}

TEST(WEdgeSolid, ReverseOrientationTurnsEveryFaceAndBack)
{
  TWEdgeSolid s;
  Build(s, kTetraPoints, kTetraFaces);
  EXPECT_NEAR(Volume(s), 1.0 / 6, 1e-12);
  EXPECT_EQ(s.ReverseOrientation(), 1);
  // The volume is signed: faces that turn inwards make it negative, so the sign shows the
  // orientation.
  EXPECT_NEAR(Volume(s), -1.0 / 6, 1e-12);
  // The face on z = 0 now looks up.
  for (int i = 0; i < s.GetFaceCount(); ++i) {
    const TFace* f = s.GetFace(i);
    // Exact comparison works because these coordinates are the ones put in, not computed.
    if (f->GetCornerPoint(0).z == 0 && f->GetCornerPoint(1).z == 0 && f->GetCornerPoint(2).z == 0) {
      EXPECT_NEAR(f->ComputeNormal().z, 1.0, 1e-12);
    }
  }
  ExpectConsistent(s, true);
  s.ReverseOrientation();
  EXPECT_NEAR(Volume(s), 1.0 / 6, 1e-12);
}

TEST(WEdgeSolid, ReverseOrientationFromASeedTurnsItsPartOnly)
{
  // Two unit tetrahedra apart in one solid.
  TWEdgeSolid s;
  Build(s, kTetraPoints, kTetraFaces);
  for (const T3DPoint& p : kTetraPoints)
    s.FindOrAddVertex(p.Add({5, 0, 0}), 0);
  for (const Tri& f : kTetraFaces) {
    // The second tetrahedron's points follow the first four, so its vertices are 4 to 7.
    const int moved[3] = {f[0] + 4, f[1] + 4, f[2] + 4};
    ASSERT_EQ(s.AddFace(s.NewFace(), moved, 3), 1);
  }
  s.FindHalfEdge(4, 5)->record->SetFlag(TEdge::Feature);
  // Sums the signed tetrahedra between the origin and the faces lying wholly at x >= minX. With -1
  // both parts count; with 4 only the one moved to x = 5 does.
  auto volumeOf = [&s](double minX) {
    double v = 0;
    for (int i = 0; i < s.GetFaceCount(); ++i) {
      const TFace* f = s.GetFace(i);
      if (f->GetCornerPoint(0).x >= minX && f->GetCornerPoint(1).x >= minX && f->GetCornerPoint(2).x >= minX)
        v += f->GetCornerPoint(0).Dot(f->GetCornerPoint(1).CrossProduct(f->GetCornerPoint(2))) / 6;
    }
    return v;
  };
  TFace* second = nullptr;
  // Finds some face of the second part; the reversal must reach the rest of that part from it.
  for (int i = 0; i < s.GetFaceCount(); ++i)
    if (s.GetFace(i)->GetCornerPoint(0).x >= 5)
      second = s.GetFace(i);
  ASSERT_EQ(s.ReverseOrientation(second), 1);
  ExpectConsistent(s, true);
  // The first part still gives 1/6 and the turned one -1/6, so together they cancel.
  EXPECT_NEAR(volumeOf(-1), 1.0 / 6 - 1.0 / 6, 1e-12);
  EXPECT_NEAR(volumeOf(4), -1.0 / 6, 1e-12);
  EXPECT_TRUE(s.FindHalfEdge(4, 5)->flags & TEdge::Feature);
  // No seed: the first face's part.
  ASSERT_EQ(s.ReverseOrientation(nullptr), 1);
  // Now the first part is turned too, while the second stays as the earlier call left it: -1/6 -
  // 1/6.
  EXPECT_NEAR(volumeOf(-1), -2.0 / 6, 1e-12);
}

// A reversal that called itself from face to face could nest about as deep as there are faces, 2 x
// 317 x 317 = 200,978, and run out of stack.
TEST(WEdgeSolid, ReverseOrientationOfALargeCapKeepsToTheHeap)
{
  // 200,000 triangles in one connected sheet.
  const int n = 317;
  TWEdgeSolid s;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      s.FindOrAddVertex({double(i), double(j), 0}, 0);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // Rows hold n + 1 vertices. For the first square a = 0, b = 1, d = 318 and c = 319, so both
      // triangles run counterclockwise and look up before the reversal.
      const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
      const int t1[3] = {a, b, c}, t2[3] = {a, c, d};
      ASSERT_EQ(s.AddFace(s.NewFace(), t1, 3), 1);
      ASSERT_EQ(s.AddFace(s.NewFace(), t2, 3), 1);
    }
  ASSERT_EQ(s.ReverseOrientation(s.GetFace(0)), 1);
  EXPECT_EQ(s.GetFaceCount(), 2 * n * n);
  // Looks at every 997th face, about 200 of them, spread over the whole sheet.
  for (int i = 0; i < s.GetFaceCount(); i += 997) {
    EXPECT_LT(s.GetFace(i)->ComputeNormal().z, 0);
  }
}

TEST(WEdgeSolid, RemovingFacesEdgesAndVertices)
{
  TWEdgeSolid s;
  Build(s, kTetraPoints, kTetraFaces);
  EXPECT_EQ(s.RemoveFace(s.GetFace(0), 1), 1);
  EXPECT_EQ(s.GetFaceCount(), 3);
  EXPECT_EQ(s.GetEdgeCount(), 6); // each edge keeps a face on its other side
  ExpectConsistent(s, false);
  EXPECT_EQ(s.RemoveFace(nullptr, 1), 0);

  // The last vertex (the apex) takes its three edges and faces with it.
  EXPECT_EQ(s.RemoveVertex({0, 0, 1 + 1e-9}), 1);
  EXPECT_EQ(s.GetVertexCount(), 3);
  EXPECT_EQ(s.GetFaceCount(), 0);
  EXPECT_EQ(s.GetEdgeCount(), 3) << "the base edges stay, without faces";
  EXPECT_EQ(s.RemoveVertex({5, 5, 5}), 0);
  ExpectConsistent(s, false);

  // A vertex that is not last: the last one moves into its place.
  TWEdgeSolid o;
  Build(o, kOctaPoints, kOctaFaces);
  EXPECT_EQ(o.RemoveVertex({1, 0, 0}), 1);
  EXPECT_EQ(o.GetVertexCount(), 5);
  EXPECT_EQ(o.GetFaceCount(), 4);
  // Vertex 5 at (0, 0, -1) was last and now has index 0, so indices held from before the removal
  // may name another vertex.
  EXPECT_EQ(o.GetVertex(0)->point.z, -1);
  ExpectConsistent(o, false);
  // The open side lies in the plane x = 0 through the origin, where a volume summed from the
  // origin gains nothing; the four faces therefore give half of 4/3.
  EXPECT_NEAR(Volume(o), 2.0 / 3, 1e-12) << "the faces of the half x < 0, renumbered";
}

TEST(WEdgeSolid, SplitAtKeepsTheSolidAndItsFeatureMarks)
{
  TWEdgeSolid s;
  Build(s, kTetraPoints, kTetraFaces);
  TEdge* h = s.FindHalfEdge(0, 1);
  h->record->SetFlag(TEdge::Feature);
  // A point off the edge gives -1, and the split that follows still starts from the four original
  // vertices.
  EXPECT_EQ(s.FindHalfEdge(0, 1)->SplitAt({0.5, 0.1, 0}, &s), -1) << "off the line";
  // The result is the index of the new vertex. Both faces at the edge are halved, so 4 faces
  // become 6; the edge becomes two and each halved face gains one inner edge, so 6 edges become 9.
  const int o = s.FindHalfEdge(0, 1)->SplitAt({0.25, 0, 0}, &s);
  EXPECT_EQ(o, 4);
  EXPECT_EQ(s.GetFaceCount(), 6);
  EXPECT_EQ(s.GetEdgeCount(), 9);
  EXPECT_NEAR(Volume(s), 1.0 / 6, 1e-12);
  ExpectConsistent(s, true);
  EXPECT_TRUE(s.FindHalfEdge(0, 4)->flags & TEdge::Feature);
  EXPECT_TRUE(s.FindHalfEdge(4, 1)->flags & TEdge::Feature);
  // The edge from the new vertex to the opposite corner lies inside an old face, so it must not
  // inherit the mark.
  EXPECT_FALSE(s.FindHalfEdge(4, 2)->flags & TEdge::Feature);
  // At an end the end vertex is the answer and nothing changes.
  EXPECT_EQ(s.FindHalfEdge(4, 1)->SplitAt({1, 0, 0}, &s), 1);
  EXPECT_EQ(s.GetFaceCount(), 6);
}

TEST(WEdgeSolid, PlaneSectionsOfClosedSolids)
{
  struct Case {
    const char* name;
    const std::vector<T3DPoint>* points;
    const std::vector<Tri>* faces;
    // At height 0.25 the tetrahedron's section is a right triangle with legs 0.75; the
    // octahedron's at 0.5 is a square with diagonals of length 1.
    double z;
    double area; // by hand: the unit square, the octahedron's |x|+|y| <= 1/2
  };
  const Case cases[] = {{"cube", &kCubePoints, &kCubeFaces, 0.5, 1.0},
                        {"cube low", &kCubePoints, &kCubeFaces, 0.1, 1.0},
                        {"octahedron", &kOctaPoints, &kOctaFaces, 0.5, 0.5},
                        {"tetrahedron", &kTetraPoints, &kTetraFaces, 0.25, 0.5 * 0.75 * 0.75}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWEdgeSolid s;
    Build(s, *c.points, *c.faces);
    std::vector<std::vector<T2DPoint>> loops;
    ASSERT_EQ(s.GetPlaneSection(PlaneAt(c.z), loops), 1);
    ASSERT_EQ(loops.size(), 1u);
    const auto& l = loops[0];
    // A closed loop repeats its first point, so even a triangle has four entries.
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l.front(), l.back());
    // The loop's direction is left open, so only the size of the area is compared.
    EXPECT_NEAR(std::fabs(PolygonArea(l)), c.area, 1e-12);
  }
  TWEdgeSolid s;
  Build(s, kCubePoints, kCubeFaces);
  std::vector<std::vector<T2DPoint>> none;
  // A plane that misses the solid is a success without loops, unlike the 0 that an interrupted
  // walk gives below.
  EXPECT_EQ(s.GetPlaneSection(PlaneAt(2), none), 1);
  EXPECT_TRUE(none.empty());
  // A barrier edge stops the walk.
  s.FindHalfEdge(0, 4)->record->SetFlag(TEdge::Barrier);
  std::vector<std::vector<T2DPoint>> loops;
  EXPECT_EQ(s.GetPlaneSection(PlaneAt(0.5), loops), 0);
}

TEST(WEdgeSolid, CutByPlaneKeepsTheLowerPartClosedByAFan)
{
  struct Case {
    const char* name;
    const std::vector<T3DPoint>* points;
    const std::vector<Tri>* faces;
    // Gives the height of the cut and also the point where the closing fan meets; for the
    // tetrahedron it is the middle of the section triangle.
    T3DPoint origin;
    double volume; // by hand
  };
  const Case cases[] = {
      {"cube", &kCubePoints, &kCubeFaces, {0.5, 0.5, 0.5}, 0.5},
      {"octahedron", &kOctaPoints, &kOctaFaces, {0, 0, 0.5}, 4.0 / 3 - 1.0 / 12},
      {"tetrahedron", &kTetraPoints, &kTetraFaces, {1.0 / 6, 1.0 / 6, 0.5}, 1.0 / 6 * (1 - 0.125)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWEdgeSolid s;
    Build(s, *c.points, *c.faces);
    T3DFrame f;
    SetFrameOrigin(f, c.origin);
    ASSERT_EQ(s.CutByPlane(f), 1);
    EXPECT_NEAR(Volume(s), c.volume, 1e-12);
    ExpectConsistent(s, true);
    double top = -DBL_MAX;
    int rimEdges = 0;
    for (int i = 0; i < s.GetFaceCount(); ++i)
      for (int k = 0; k < 3; ++k)
        top = std::max(top, s.GetFace(i)->GetCornerPoint(k).z);
    for (int i = 0; i < s.GetEdgeCount(); ++i) {
      const TWingedEdge* w = s.GetWingedEdge(i);
      // A rim edge has both ends at the cut's height and neither at the fan's centre, which leaves
      // out the spokes. The heights are compared exactly, so the cut must put its points on the
      // plane without rounding.
      const bool onRim = w->first.StartPoint().z == c.origin.z && w->second.StartPoint().z == c.origin.z &&
                         !(w->first.StartPoint() == c.origin) && !(w->second.StartPoint() == c.origin);
      if (onRim) {
        ++rimEdges;
        EXPECT_TRUE(w->first.flags & TEdge::Feature);
        EXPECT_TRUE(w->second.flags & TEdge::Feature);
      }
    }
    EXPECT_NEAR(top, c.origin.z, 1e-15);
    EXPECT_GE(rimEdges, 3);
  }
}

TEST(WEdgeSolid, CutThroughVerticesUsesThem)
{
  TWEdgeSolid s;
  Build(s, kOctaPoints, kOctaFaces);
  // The plane holds four vertices: they are the rim, the fan's centre the
  // only vertex added.
  ASSERT_EQ(s.CutByPlane(PlaneAt(0)), 1);
  ExpectConsistent(s, true);
  EXPECT_NEAR(Volume(s), 2.0 / 3, 1e-12);
  // Four faces from the lower half and four in the fan.
  EXPECT_EQ(s.GetFaceCount(), 8);
  // Six old vertices and the centre: the top vertex keeps its place in the list although its faces
  // are gone.
  EXPECT_EQ(s.GetVertexCount(), 7);
  for (int i = 0; i < s.GetFaceCount(); ++i) {
    EXPECT_LE(s.GetFace(i)->GetCornerPoint(0).z, 0);
  }
  // The cut again, now along the cap: nothing lies above.
  EXPECT_EQ(s.CutByPlane(PlaneAt(0)), 1);
  EXPECT_EQ(s.GetFaceCount(), 8);
  EXPECT_NEAR(Volume(s), 2.0 / 3, 1e-12);
}

TEST(WEdgeSolid, FaceRayTestHitsTheFaceUnderThePoint)
{
  TWEdgeSolid s;
  Build(s, kOctaPoints, kOctaFaces);
  // Along (1, 1, 1) from the origin the first face is hit at (1/3, 1/3, 1/3);
  // along (1, 2, 0) the edge from (1, 0, 0) to (0, 1, 0) at (1/3, 2/3, 0).
  struct Case {
    T3DPoint direction;
    T3DPoint hit;
  };
  const Case cases[] = {{{1, 1, 1}, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
                        {{1, 2, 0}, {1.0 / 3, 2.0 / 3, 0}},
                        {{-1, -1, -2}, {-0.25, -0.25, -0.5}},
                        {{0, 0, 1}, {0, 0, 1}}};
  // A face behind the start may be reported as well: for (1, 1, 1) a hit at (-1/3, -1/3, -1/3) has
  // dot product -1 and is skipped. Where the line meets an edge or a vertex several faces can
  // report the same point, so at least one hit is asked for, not exactly one.
  for (const Case& c : cases) {
    T3DFrame view;
    view.SetFromNormal({0, 0, 0}, c.direction);
    int hits = 0;
    for (int i = 0; i < s.GetFaceCount(); ++i) {
      T3DPoint hit;
      if (!s.GetFace(i)->IntersectRay({0, 0, 0}, view.m, &hit) || hit.Dot(c.direction) <= 0)
        continue;
      ++hits;
      EXPECT_NEAR(hit.x, c.hit.x, 1e-12);
      EXPECT_NEAR(hit.y, c.hit.y, 1e-12);
      EXPECT_NEAR(hit.z, c.hit.z, 1e-12);
    }
    EXPECT_GE(hits, 1);
  }
}

namespace {

// solid is 1 for an outline and 0 for a hole. The points are stored as given, so a loop whose
// first point is not repeated stays open.
std::unique_ptr<TPolygon2D> Loop(std::initializer_list<T2DPoint> points, int solid = 1)
{
  auto p = std::make_unique<TPolygon2D>();
  for (const T2DPoint& q : points)
    p->Add(q);
  p->m_solid = solid;
  return p;
}

// Each polygon is moved into the set, outline first; a null second polygon is left out.
TPolygonArray Loops(std::unique_ptr<TPolygon2D> a, std::unique_ptr<TPolygon2D> b = nullptr)
{
  TPolygonArray set;
  set.push_back(std::move(a));
  if (b)
    set.push_back(std::move(b));
  return set;
}

TPolygonArray OutlineP()
{
  return Loops(Loop({{1.25, 5.375},
                     {1.625, 4.75},
                     {2.1875, 4.0625},
                     {0.5, 3.75},
                     {3.875, 2.625},
                     {5.5, 3.375},
                     {7.25, 3.0625}}));
}

// Closed already by its repeated first point; the other outlines here rely on being closed while
// the solid is built.
TPolygonArray UnitSquare()
{
  return Loops(Loop({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
}

// The hole runs clockwise, against the outline, and takes 1 from the area of 9.
TPolygonArray HollowSquare()
{
  return Loops(Loop({{0, 0}, {3, 0}, {3, 3}, {0, 3}}), Loop({{1, 1}, {1, 2}, {2, 2}, {2, 1}}, 0));
}

// The inner corner at (1, 1) makes the outline concave, so some points inside do not see all of
// it.
TPolygonArray LShape()
{
  return Loops(Loop({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}));
}

// Counts edges, not half-edges: looking at the first half is enough as long as both halves carry
// the mark.
int FeatureEdges(const TWEdgeSolid& s)
{
  int n = 0;
  for (int i = 0; i < s.GetEdgeCount(); ++i)
    n += (s.GetWingedEdge(i)->first.flags & TEdge::Feature) != 0;
  return n;
}

double SurfaceArea(const TWEdgeSolid& s)
{
  double a = 0;
  for (int i = 0; i < s.GetFaceCount(); ++i) {
    const TFace* f = s.GetFace(i);
    const T3DPoint u = f->GetCornerPoint(1).Subtract(f->GetCornerPoint(0));
    const T3DPoint v = f->GetCornerPoint(2).Subtract(f->GetCornerPoint(0));
    a += u.CrossProduct(v).Length() / 2;
  }
  return a;
}

// What every plane triangulation must be: counterclockwise faces covering
// the outline's area, loop sides on the border only, the other edges
// locally Delaunay.
void ExpectPlaneTriangulation(const TWEdgeSolid& s, double area)
{
  ExpectConsistent(s, false);
  double sum = 0;
  for (int i = 0; i < s.GetFaceCount(); ++i) {
    const TFace* f = s.GetFace(i);
    ASSERT_EQ(f->GetCount(), 3);
    const double twice = f->ComputeNormal().z;
    // The sum below would not show a triangle turned over if another made up for it, so each face
    // is checked by itself.
    EXPECT_GT(twice, 0) << "face " << i << " counterclockwise";
    const T3DPoint u = f->GetCornerPoint(1).Subtract(f->GetCornerPoint(0));
    const T3DPoint v = f->GetCornerPoint(2).Subtract(f->GetCornerPoint(0));
    sum += u.CrossProduct(v).z / 2;
  }
  EXPECT_NEAR(sum, area, 1e-9);
  for (int i = 0; i < s.GetEdgeCount(); ++i) {
    const TEdge& h = s.GetWingedEdge(i)->first;
    const TEdge& t = s.GetWingedEdge(i)->second;
    // A border edge has a face on one side only, so there is no second triangle to compare it
    // with.
    if (!h.face || !t.face)
      continue;
    // The half-edge after h starts at h's end and its twin starts at the far end, which is the
    // triangle's third corner. The same steps from the twin give the corner on the other side.
    const T3DPoint& c = s.GetVertex(h.next->Twin()->vertex)->point;
    const T3DPoint& d = s.GetVertex(t.next->Twin()->vertex)->point;
    EXPECT_FALSE(OppositeAnglesExceedPi(h.StartPoint(), h.EndPoint(), c, d)) << "edge " << i;
  }
}

// Expected values before and after the extrusion. The loops come from a function, so each test
// builds its own set. Where edges is -1, euler is not looked at.
struct PrismCase {
  const char* name;
  TPolygonArray (*loops)();
  int planeVertices, planeFaces;
  double area;
  double height;
  int segments, refine;
  int vertices, edges, faces; // edges -1: not a closed manifold
  double volume;
  int euler;
};

class Prisms : public ::testing::TestWithParam<PrismCase> {};

// Counts, areas and volumes from an outside computation: the same
// triangulation re-stated on scipy's Delaunay, shapely's areas and the
// divergence theorem.
TEST_P(Prisms, TriangulatedOutlineExtrudesIntoAPrism)
{
  const PrismCase& c = GetParam();
  TWEdgeSolid s;
  ASSERT_EQ(s.BuildFromLoopGroups(c.loops(), 1), 1);
  EXPECT_EQ(s.GetVertexCount(), c.planeVertices);
  EXPECT_EQ(s.GetFaceCount(), c.planeFaces);
  ExpectPlaneTriangulation(s, c.area);
  TPolygonArray boundary;
  ASSERT_EQ(s.GetBoundaryPolygons(boundary), 1);
  double boundaryArea = 0;
  for (const auto& p : boundary) {
    EXPECT_EQ((*p)[0], (*p)[p->GetSize() - 1]);
    boundaryArea += PolygonSignedArea(*p);
  }
  // For the hollow square the hole counts as -1, so 9 - 1 gives the same 8 as the triangles.
  EXPECT_NEAR(boundaryArea, c.area, 1e-9) << "outlines counterclockwise, holes clockwise";

  // The plane mesh itself becomes the prism, and the same solid is returned.
  ASSERT_EQ(s.ExtrudeMesh(c.height, c.segments, c.refine), &s);
  EXPECT_EQ(s.GetVertexCount(), c.vertices);
  EXPECT_EQ(s.GetFaceCount(), c.faces);
  // Refined walls put midpoints on the rims the caps keep whole: watertight
  // but not a closed manifold.
  if (c.edges >= 0) {
    ExpectConsistent(s, true);
    EXPECT_EQ(s.GetEdgeCount(), c.edges);
    EXPECT_EQ(s.GetVertexCount() - s.GetEdgeCount() + s.GetFaceCount(), c.euler);
  }
  EXPECT_NEAR(Volume(s), c.volume, 1e-9);
}

// Unrefined, outline P has 2 x 8 vertices, and 2 x 6 cap faces plus two triangles on each of eight
// walls make 28. Refining splits each wall triangle in four: 12 + 16 x 4 = 76 faces, with 32
// midpoints added to the 16 vertices. The hollow square's euler number is 0 because its hole
// becomes a tunnel.
INSTANTIATE_TEST_SUITE_P(
    WEdgeSolid, Prisms,
    ::testing::Values(PrismCase{"outlineP", OutlineP, 8, 6, 6.26171875, 2, 1, 0, 16, 42, 28, 12.5234375, 2},
                      PrismCase{"outlinePRefined", OutlineP, 8, 6, 6.26171875, 2, 1, 1, 48, -1, 76,
                                12.5234375, 0},
                      PrismCase{"unitSquare", UnitSquare, 4, 2, 1, 1, 1, 0, 8, 18, 12, 1, 2},
                      PrismCase{"unitSquareRefined", UnitSquare, 4, 2, 1, 1, 4, 1, 72, -1, 132, 1, 0},
                      PrismCase{"hollowSquare", HollowSquare, 8, 8, 8, 2, 1, 0, 16, 48, 32, 16, 0},
                      PrismCase{"lShape", LShape, 6, 4, 3, 1, 1, 0, 12, 30, 20, 3, 2}),
    [](const testing::TestParamInfo<PrismCase>& info) { return info.param.name; });

TEST(WEdgeSolid, OutlinePClosesThroughTheMidpointOfItsClosingSide)
{
  TWEdgeSolid s;
  ASSERT_EQ(s.BuildFromLoopGroups(OutlineP(), 1), 1);
  // The closing side (7.25, 3.0625)-(1.25, 5.375) is no Delaunay edge: its
  // midpoint joins the mesh.
  bool midpoint = false;
  // The midpoint's coordinates have exact binary values, so equality is enough.
  for (int v = 0; v < s.GetVertexCount(); ++v)
    midpoint = midpoint || s.GetVertex(v)->point == T3DPoint(4.25, 4.21875, 0);
  EXPECT_TRUE(midpoint);

  ASSERT_NE(s.ExtrudeMesh(2, 1, 0), nullptr);
  // Two caps of 6.26171875 plus the outline's length times the height 2.
  EXPECT_NEAR(SurfaceArea(s), 46.3005161, 1e-7);
  // The rims of both caps (eight sides each) and seven corners: the
  // midpoint between two sides on one line leaves no seam.
  EXPECT_EQ(FeatureEdges(s), 23);
  for (int i = 0; i < s.GetEdgeCount(); ++i) {
    const TWingedEdge* w = s.GetWingedEdge(i);
    const T3DPoint& a = w->first.StartPoint();
    const T3DPoint& b = w->first.EndPoint();
    // Picks the upright wall edges at the midpoint: both ends share x = 4.25 and the same y.
    if (a.x == 4.25 && b.x == 4.25 && a.y == b.y) {
      EXPECT_FALSE(w->first.flags & TEdge::Feature);
    }
  }
  // Bottom faces look down, top faces up.
  for (int i = 0; i < s.GetFaceCount(); ++i) {
    const TFace* f = s.GetFace(i);
    const double z = f->GetCornerPoint(0).z;
    if (z == f->GetCornerPoint(1).z && z == f->GetCornerPoint(2).z) {
      // The factor turns the sign for the bottom at z = 0, so one comparison serves both caps.
      EXPECT_GT(f->ComputeNormal().z * (z == 0 ? -1 : 1), 0) << "face " << i;
    }
  }
}

struct RefusedCase {
  const char* name;
  TPolygonArray (*loops)();
  // With 1 a loop left open is closed by a last side; with 0 it has to be closed already.
  int closeAll;
};

class RefusedLoops : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedLoops, GiveZeroAndAddNothing)
{
  const RefusedCase& c = GetParam();
  TWEdgeSolid s;
  EXPECT_EQ(s.BuildFromLoopGroups(c.loops(), c.closeAll), 0);
  EXPECT_EQ(s.GetFaceCount(), 0);
  EXPECT_EQ(s.GetVertexCount(), 0);
  // The refusal leaves no mesh to extrude, so null comes back instead of the solid.
  EXPECT_EQ(s.ExtrudeMesh(1, 1, 0), nullptr);
}

// Apart from the open loop, every case asks for loops to be closed, so a missing last side cannot
// be the reason for the refusal there.
INSTANTIATE_TEST_SUITE_P(
    WEdgeSolid, RefusedLoops,
    ::testing::Values(
        RefusedCase{"noPolygons", [] { return TPolygonArray(); }, 1},
        RefusedCase{"firstIsAHole",
                    [] {
                      // A hole needs an outline before it to be cut from.
                      return Loops(Loop({{0, 0}, {0, 1}, {1, 1}}, 0));
                    },
                    1},
        RefusedCase{"openLoop",
                    [] {
                      return Loops(Loop({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
                    },
                    0},
        RefusedCase{"bowTie",
                    [] {
                      // The sides (0, 0)-(2, 2) and (2, 0)-(0, 2) cross at (1, 1).
                      return Loops(Loop({{0, 0}, {2, 2}, {2, 0}, {0, 2}}));
                    },
                    1},
        RefusedCase{"allCollinear",
                    [] {
                      // The points lie on y = x, so the loop encloses no area.
                      return Loops(Loop({{0, 0}, {1, 1}, {3, 3}}));
                    },
                    1},
        RefusedCase{"notFinite",
                    [] {
                      return Loops(Loop({{0, 0}, {1, 0}, {NAN, 1}}));
                    },
                    1},
        RefusedCase{
            "holeOutsideTheOutline",
            [] {
              return Loops(Loop({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), Loop({{5, 5}, {5, 6}, {6, 6}, {6, 5}}, 0));
            },
            1},
        RefusedCase{
            "holeCrossingTheOutline",
            [] {
              // The hole starts inside the outline at (1, 1) and leaves it where x = 1 meets the
              // side y = 2.
              return Loops(Loop({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), Loop({{1, 1}, {1, 3}, {3, 3}, {3, 1}}, 0));
            },
            1}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

} // namespace

namespace {

// capArea is the cap's net area, while sectionAreas lists each loop by its full size, largest
// first: the hollow square has a cap of 8 and sections of 9 and 1. The volume is the cap's area
// times the height of the cut, here 8 x 0.7 = 5.6.
struct PrismCutCase {
  const char* name;
  TPolygonArray (*loops)();
  double height;
  int segments; // a cut at a station between them goes through vertices
  T3DPoint origin;
  double volume, capArea;
  int euler;
  std::vector<double> sectionAreas;
};

class PrismCuts : public ::testing::TestWithParam<PrismCutCase> {};

// A fan round the origin would join the outline to the hole, or turn
// triangles over where the origin does not see the whole outline (the L
// from (1.5, 0.3): signed 3, unsigned 3.5).
TEST_P(PrismCuts, HollowAndConcaveCutsCloseOnTheirOwnPoints)
{
  const PrismCutCase& c = GetParam();
  TWEdgeSolid s;
  ASSERT_EQ(s.BuildFromLoopGroups(c.loops(), 1), 1);
  ASSERT_NE(s.ExtrudeMesh(c.height, c.segments, 0), nullptr);
  T3DFrame f;
  SetFrameOrigin(f, c.origin);
  ASSERT_EQ(s.CutByPlane(f), 1);
  ExpectConsistent(s, true);
  EXPECT_NEAR(Volume(s), c.volume, 1e-9);
  // Vertices without an edge are left out, since a cut can leave unused ones in the list and they
  // would spoil the euler number.
  int used = 0;
  for (int v = 0; v < s.GetVertexCount(); ++v)
    used += s.GetVertex(v)->edge != nullptr;
  EXPECT_EQ(used - s.GetEdgeCount() + s.GetFaceCount(), c.euler);
  double signedCap = 0, unsignedCap = 0;
  for (int i = 0; i < s.GetFaceCount(); ++i) {
    const TFace* face = s.GetFace(i);
    // The cap is made of faces with three corners exactly at the cut's height; wall faces also
    // reach below it.
    if (face->GetCornerPoint(0).z != c.origin.z || face->GetCornerPoint(1).z != c.origin.z ||
        face->GetCornerPoint(2).z != c.origin.z)
      continue;
    const T3DPoint n = face->GetCornerPoint(1)
                           .Subtract(face->GetCornerPoint(0))
                           .CrossProduct(face->GetCornerPoint(2).Subtract(face->GetCornerPoint(0)));
    // The signed and unsigned sums agree only if no cap triangle is turned over, so both are
    // compared with the area.
    signedCap += n.z / 2;
    unsignedCap += std::fabs(n.z) / 2;
  }
  EXPECT_NEAR(signedCap, c.capArea, 1e-9);
  EXPECT_NEAR(unsignedCap, c.capArea, 1e-9);
  // The section there, taken before the cut: the cap's rims.
  TWEdgeSolid whole;
  // The first solid has been cut, so the section is taken from a second prism built the same way.
  ASSERT_EQ(whole.BuildFromLoopGroups(c.loops(), 1), 1);
  ASSERT_NE(whole.ExtrudeMesh(c.height, c.segments, 0), nullptr);
  std::vector<std::vector<T2DPoint>> section;
  ASSERT_GT(whole.GetPlaneSection(f, section), 0);
  std::vector<double> areas;
  for (const auto& loop : section)
    areas.push_back(std::fabs(PolygonArea(loop)));
  // Sorting through reverse iterators puts the largest first, whatever order the section found its
  // loops in.
  std::sort(areas.rbegin(), areas.rend());
  ASSERT_EQ(areas.size(), c.sectionAreas.size());
  for (std::size_t i = 0; i < areas.size(); ++i)
    EXPECT_NEAR(areas[i], c.sectionAreas[i], 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    WEdgeSolid, PrismCuts,
    ::testing::Values(PrismCutCase{"hollowSquare", HollowSquare, 2, 1, {0, 0, 0.7}, 5.6, 8, 0, {9, 1}},
                      PrismCutCase{"lShape", LShape, 1, 1, {1.5, 0.3, 0.5}, 1.5, 3, 2, {3}},
                      PrismCutCase{"hollowSquareAtAStation", HollowSquare, 2, 2, {0, 0, 1}, 8, 8, 0, {9, 1}},
                      PrismCutCase{"lShapeAtAStation", LShape, 1, 2, {1.5, 0.3, 0.5}, 1.5, 3, 2, {3}},
                      // One convex loop round the origin: the fan.
                      PrismCutCase{"unitSquareAtAStation", UnitSquare, 3, 3, {0.5, 0.5, 2}, 2, 1, 2, {1}}),
    [](const testing::TestParamInfo<PrismCutCase>& info) { return info.param.name; });

} // namespace

namespace {

TEST(WEdgeSolid, JaggedOutlinesTriangulateToTheirArea)
{
  // Number of outline points and number of holes, from a plain outline to a large one with nine
  // holes.
  for (const auto& [points, holes] : {std::pair(200, 0), std::pair(300, 4), std::pair(999, 9)}) {
    SCOPED_TRACE(points);
    const TPolygonArray loops = NoisyDisc(points, holes, 10);
    double area = 0;
    // Holes running clockwise count as negative, so the sum is the net area.
    for (const auto& loop : loops)
      area += PolygonSignedArea(*loop);
    TWEdgeSolid s;
    ASSERT_EQ(s.BuildFromLoopGroups(loops, 1), 1);
    // More vertices than the loops brought in means that midpoints were added where a side was no
    // Delaunay edge.
    EXPECT_GT(s.GetVertexCount(), points + 4 * holes) << "sides halved";
    ExpectPlaneTriangulation(s, area);
    TPolygonArray boundary;
    ASSERT_EQ(s.GetBoundaryPolygons(boundary), 1);
    // One outline and one loop for each hole: no hole may be lost or run together with another.
    EXPECT_EQ(boundary.size(), static_cast<std::size_t>(holes + 1));
    ASSERT_NE(s.ExtrudeMesh(2, 2, 0), nullptr);
    ExpectConsistent(s, true);
    // The height is 2, so the volume is twice the area; dividing the walls into two rows must not
    // change it.
    EXPECT_NEAR(Volume(s), 2 * area, 1e-8);
  }
}

} // namespace
