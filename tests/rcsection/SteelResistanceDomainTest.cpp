#include "rcsection/SteelResistanceDomain.h"

#include "rcsection/DomainSolid.h"
#include "sections/Section.h"
#include "sections/SolidRegions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

const double kFy = 235e6;

// B 0.10 along x by D 0.20 along y, centred: Np = fy B D = 4 700 000 N and,
// bending about x, Mp = fy B D^2 / 4 = 235 000 N m.
std::unique_ptr<TSection> Rectangle(double b, double d)
{
  auto region = std::make_unique<TRectSolidRegion>();
  region->SetDimensions(d, b, 0, 0, 0, 0);
  return std::make_unique<TSection>(std::move(region));
}

class SteelDomain : public ::testing::Test {
protected:
  void SetUp() override
  {
    section = Rectangle(0.10, 0.20);
    ball = std::make_unique<TSteelSafeBall>(section.get(), kFy);
  }
  std::unique_ptr<TSection> section;
  std::unique_ptr<TSteelSafeBall> ball;
  const double Np = 4.7e6;
  const double Mp = 235000;
};

} // namespace

TEST_F(SteelDomain, PlasticAndElasticResultantsOfARectangle)
{
  T2DRect box = section->GetBoundsAlong();
  ASSERT_NEAR(box.x1, -0.05, 1e-12);
  ASSERT_NEAR(box.y2, 0.10, 1e-12);
  struct Case {
    T3DPoint plane;
    T3DPoint forces;
  };
  // Zero line on the x axis: tension above, Mz = -fy B D^2 / 4; on the y
  // axis: tension right of it, My = -fy D B^2 / 4.
  const Case plastic[] = {{{0, 0, -1}, {-Np, 0, 0}},
                          {{0, 0, 1}, {Np, 0, 0}},
                          {{0, 1, 0}, {0, 0, -Mp}},
                          {{0, -3, 0}, {0, 0, Mp}},
                          {{1, 0, 0}, {0, -kFy * 0.2 * 0.01 / 4, 0}},
                          // zero line y = 0.05: a quarter of the depth stretched
                          {{0, 1, -0.05}, {-Np / 2, 0, -kFy * 0.1 * (0.05 * 0.05 + 0.075 * 0.075 - 0.025 * 0.025)}}};
  for (const Case& c : plastic) {
    T3DPoint f;
    ASSERT_EQ(ball->GetPlasticForces(c.plane.x, c.plane.y, c.plane.z, &f, nullptr), 1);
    EXPECT_NEAR(f.x, c.forces.x, 1e-6 * Np);
    EXPECT_NEAR(f.y, c.forces.y, 1e-6 * Mp);
    EXPECT_NEAR(f.z, c.forces.z, 1e-6 * Mp);
  }
  // About a reference point the moments grow by N times its coordinates.
  const T2DPoint ref(0.01, -0.02);
  T3DPoint f;
  ball->GetPlasticForces(0, 0, -1, &f, &ref);
  EXPECT_NEAR(f.y, -Np * 0.01, 1e-6);
  EXPECT_NEAR(f.z, Np * 0.02, 1e-6);

  // Elastic: the plane is the stress. sigma = 1e6 y gives Mz = -1e6 B D^3 / 12.
  ball->GetElasticForces(0, 1e6, 0, &f, nullptr);
  EXPECT_NEAR(f.x, 0, 1e-6);
  EXPECT_NEAR(f.z, -1e6 * 0.1 * 0.008 / 12, 1e-6);
  ball->GetElasticForces(2e6, 0, 3e6, &f, nullptr);
  EXPECT_NEAR(f.x, 3e6 * 0.02, 1e-6);
  EXPECT_NEAR(f.y, -2e6 * 0.2 * 0.001 / 12, 1e-6);
  double kx, ky, eps0;
  ball->GetPlane(&kx, &ky, &eps0, 0);
  EXPECT_EQ(kx, 2e6);
  EXPECT_EQ(eps0, 3e6);
}

TEST_F(SteelDomain, ElasticPlaneOfALoadCarriesIt)
{
  double kx, ky, eps0;
  ball->GetElasticPlane({-1e5, 0, 0}, &kx, &ky, &eps0, 0);
  EXPECT_EQ(kx, 0);
  EXPECT_EQ(ky, 0);
  EXPECT_NEAR(eps0, -1e5 / 0.02, 1e-6);
  const T3DPoint load(-1e5, 2000, -3000);
  ball->GetElasticPlane(load, &kx, &ky, &eps0, 0);
  T3DPoint f;
  ball->GetElasticForces(kx, ky, eps0, &f, nullptr);
  EXPECT_NEAR(f.x, load.x, 1e-6);
  EXPECT_NEAR(f.y, load.y, 1e-6);
  EXPECT_NEAR(f.z, load.z, 1e-6);
  ball->GetElasticPlane(load, &kx, &ky, &eps0, 1);
  EXPECT_DOUBLE_EQ(std::fabs(kx), 1.0);
}

TEST(NormalizeByLeading, DividesByTheFirstComponentThatCounts)
{
  struct Case {
    T3DPoint in, out;
  };
  const Case cases[] = {{{0, 0.5, -2}, {0, 1, -4}}, {{1e-9, 0, 3}, {1e-9 / 3, 0, 1}}, {{0, 0, 0}, {0, 0, 0}},
                        {{-4, 2, 1}, {-1, 0.5, 0.25}}};
  for (const Case& c : cases) {
    T3DPoint v = c.in;
    NormalizeByLeading(&v);
    EXPECT_DOUBLE_EQ(v.x, c.out.x);
    EXPECT_DOUBLE_EQ(v.y, c.out.y);
    EXPECT_DOUBLE_EQ(v.z, c.out.z);
  }
}

TEST_F(SteelDomain, DomainOfARectangleFollowsThePlasticInteraction)
{
  ASSERT_EQ(ball->BuildDomainSolid(), 1);
  const auto& meridians = ball->GetMeridians();
  ASSERT_EQ(meridians.size(), 24u);
  for (const auto& m : meridians) {
    ASSERT_EQ(m.size(), 28u);
    EXPECT_NEAR(m.front().x, -Np, 1e-6 * Np);
    EXPECT_NEAR(m.back().x, Np, 1e-6 * Np);
  }
  // Meridian 0 bends about x: M / Mp = 1 - (N / Np)^2 at every vertex.
  for (const T3DPoint& p : meridians[0]) {
    EXPECT_NEAR(p.y, 0, 1e-6 * Mp);
    EXPECT_NEAR(std::fabs(p.z) / Mp, 1 - (p.x / Np) * (p.x / Np), 1e-9);
  }
  TSteelSafeBallSolid* solid = ball->GetDomainSolid();
  ASSERT_NE(solid, nullptr);
  EXPECT_EQ(solid->GetVertexCount(), 2 + 24 * 26);
  EXPECT_EQ(solid->GetFaceCount(), 2 * 24 * 26);
  EXPECT_EQ(solid->data.size(), static_cast<std::size_t>(solid->GetVertexCount()));
  // Every vertex keeps the plane whose resultant it is.
  for (int v = 0; v < solid->GetVertexCount(); v += 37) {
    const SSteelSBData& d = solid->data[v];
    T3DPoint f;
    const T2DPoint origin(0, 0);
    ball->GetPlasticForces(d.kx, d.ky, d.eps0, &f, &origin);
    EXPECT_NEAR(f.x, solid->GetVertex(v)->point.x, 1e-6 * Np);
    EXPECT_NEAR(f.z, solid->GetVertex(v)->point.z, 1e-6 * Mp);
  }
}

TEST_F(SteelDomain, RayRatiosFromTheOriginAndFromTheAxialForce)
{
  T3DPoint boundary, plane;
  double ratio = 0;
  EXPECT_EQ(ball->GetRayRatio({0, 0, 1e5}, 0, &boundary, &ratio, &plane), 0) << "no domain yet";
  ASSERT_EQ(ball->BuildDomainSolid(), 1);

  // Along Mz the ray meets the vertex (0, 0, Mp) of meridian 0.
  ASSERT_EQ(ball->GetRayRatio({0, 0, 1e5}, 0, &boundary, &ratio, &plane), 1);
  EXPECT_NEAR(ratio, 2.35, 2.35e-4);
  EXPECT_NEAR(boundary.z, Mp, 1e-4 * Mp);
  // Its plane: zero line through the centroid, stretched below.
  EXPECT_NEAR(plane.z, 0, 1e-9);
  EXPECT_LT(plane.y, 0);

  // At constant N = Np / 2 the interaction gives 0.75 Mp; the facets a
  // little less, Mz 175 968.
  ASSERT_EQ(ball->GetRayRatio({2.35e6, 0, 5e4}, 1, &boundary, &ratio, &plane), 1);
  EXPECT_NEAR(ratio, 3.51936, 3.51936e-4);
  EXPECT_NEAR(boundary.z, 175968, 175968e-4);
  EXPECT_NEAR(boundary.x, 2.35e6, 1);
  EXPECT_LT(boundary.z, 0.75 * Mp);

  // A pure axial force from its own N falls back to the ray from the origin.
  ASSERT_EQ(ball->GetRayRatio({-1e6, 0, 0}, 1, &boundary, &ratio, &plane), 1);
  EXPECT_NEAR(ratio, Np / 1e6, 1e-9);
  EXPECT_NEAR(boundary.x, -Np, 1e-3);
  ASSERT_EQ(ball->GetRayRatio({0, 0, 0}, 0, &boundary, &ratio, &plane), 1);
  EXPECT_EQ(ratio, DBL_MAX);
}

TEST_F(SteelDomain, SliceAtAnAxialForceInTheSolidsUnits)
{
  ASSERT_EQ(ball->BuildDomainSolid(), 1);
  const double forces[6] = {0, 0, 0, 0, 1e6, 0};
  TPolygonArray loops;
  ASSERT_EQ(SliceSolidAxisPlane(ball->GetDomainSolid(), 0, forces, loops), 1);
  ASSERT_EQ(loops.size(), 1u);
  const TPolygon2D& p = *loops[0];
  EXPECT_EQ(p[0], p[p.GetSize() - 1]) << "the axis slice keeps its closing point";
  // (u, v) = (-My, Mz): where the loop crosses u = 0 on the side of Mz > 0.
  double mz = 0;
  for (int i = 0; i + 1 < p.GetSize(); ++i) {
    const T2DPoint a = p[i], b = p[i + 1];
    if ((a.x <= 0 && b.x > 0) || (a.x > 0 && b.x <= 0)) {
      const double v = a.y + (b.y - a.y) * (0 - a.x) / (b.x - a.x);
      mz = std::max(mz, v);
    }
  }
  EXPECT_NEAR(mz, 224160, 224160 * 1e-4);
  const double exact = Mp * (1 - (1 / 4.7) * (1 / 4.7));
  EXPECT_LT(mz, exact);
  EXPECT_GT(mz, 0.99 * exact);

  TPolygonArray none;
  EXPECT_EQ(SliceSolidAxisPlane(ball->GetDomainSolid(), 3, forces, none), 0);
  EXPECT_EQ(SliceSolidAxisPlane(nullptr, 0, forces, none), 1);
  EXPECT_TRUE(none.empty());
}

TEST(DumpSlices, WritesTabSeparatedPointsAndABlankLineAfterEachPolygon)
{
  TPolygonArray polygons;
  auto a = std::make_unique<TPolygon2D>();
  a->Add({1.5, -2});
  a->Add({1234567.0, 0.000123456789});
  polygons.push_back(std::move(a));
  polygons.push_back(std::make_unique<TPolygon2D>());
  const std::string path = ::testing::TempDir() + "data2D.txt";
  ASSERT_EQ(DumpSlices(polygons, path.c_str()), 1);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "1.5\t-2\n1.23457e+06\t0.000123457\n\n\n");
  std::remove(path.c_str());
}

TEST(SliceSolid, GivesUpOnAWalkThatKeepsFailing)
{
  // A tetrahedron whose edges all stop a plane walk: moving the plane
  // never helps, so the slice must end, with nothing added.
  TWEdgeSolid s;
  for (const T3DPoint& p : {T3DPoint(0, 0, 0), T3DPoint(1, 0, 0), T3DPoint(0, 1, 0), T3DPoint(0, 0, 1)})
    s.FindOrAddVertex(p, 0);
  const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};
  for (const auto& f : faces)
    ASSERT_EQ(s.AddFace(s.NewFace(), f, 3), 1);
  for (int i = 0; i < s.GetEdgeCount(); ++i)
    s.GetWingedEdge(i)->SetFlag(TEdge::Barrier);
  T3DFrame frame;
  SetFrameOrigin(frame, {0, 0, 0.5});
  TPolygonArray out;
  EXPECT_EQ(SliceSolid(s, frame, 2, true, out), 0);
  EXPECT_TRUE(out.empty());
  // Without barriers the same slice is the triangle of side 0.5.
  for (int i = 0; i < s.GetEdgeCount(); ++i) {
    s.GetWingedEdge(i)->first.flags = 0;
    s.GetWingedEdge(i)->second.flags = TEdge::SecondHalf;
  }
  ASSERT_EQ(SliceSolid(s, frame, 2, false, out), 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->GetSize(), 3);
  EXPECT_NEAR(std::fabs(PolygonSignedArea(*out[0])), 0.125, 1e-12);
}
