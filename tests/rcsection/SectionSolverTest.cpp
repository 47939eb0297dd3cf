// The section solver against values computed outside the code:
// section_reference.py integrates the parabola-rectangle block in slices
// and finds the cracked neutral axes by bisection; the working stresses of
// the plain and homogenised rectangle are closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "rcsection/SectionSolver.h"
#include "sections/SolidRegions.h"
#include "tests/rcsection/SectionFixtures.h"

namespace {

// Forces are in N and lengths in m, so stresses are in Pa: this is 14.1667 MPa. The steel plateau
// below is 391.304 MPa, reached at a strain of kFyd / kEs = 0.0019565.
const double kFcd = 0.85 * 25e6 / 1.5;
const double kFyd = 450e6 / 1.15;
const double kEs = 200e9;

std::unique_ptr<TRegion> Circle(double d)
{
  auto r = std::make_unique<TCircularSolidRegion>();
  r->SetDimensions(d, 0, 0, 0, 0, 0);
  return r;
}

// The order is part of the fixture: tests take rods[0] as a bottom 20 mm bar and rods[3] as a top
// 16 mm bar. The steel area is 1344.6 mm2, which yields at 526 148 N, and the heavier bottom layer
// gives even a uniform strain a moment.
TRodArray FiveBars()
{
  return {Rod(-0.10, -0.20, 20), Rod(0, -0.20, 20), Rod(0.10, -0.20, 20), Rod(-0.10, 0.20, 16), Rod(0.10, 0.20, 16)};
}

TRodArray CircleBars()
{
  TRodArray rods;
  for (int i = 0; i < 8; ++i) {
    // acos(-1) / 4 is 45 degrees, so the eight bars start at (0.11, 0) and the ring is symmetric
    // about both axes. That is why uniform planes expect zero moments.
    const double a = i * std::acos(-1.0) / 4;
    rods.push_back(Rod(0.11 * std::cos(a), 0.11 * std::sin(a), 16));
  }
  return rods;
}

void ExpectResultant(const double expected[3], const double actual[3], const std::string& what)
{
  // The tolerance is relative for large values, about 2.65 N on 2 651 148 N, with a floor of 0.5
  // so that components expected to be zero can still be compared.
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(actual[i], expected[i], std::max(0.5, 1e-6 * std::fabs(expected[i]))) << what << " component " << i;
}

struct PlaneCase {
  const char* name;
  bool circle;
  // The strain at a point is kx * x + ky * y + eps0, with shortening negative. A negative ky
  // therefore compresses the top.
  double kx, ky, eps0;
  // Axial force first, then minus the integral of stress times x, then minus the integral of
  // stress times y. Compression at the top therefore gives a positive third component.
  double expected[3];
};

class UltimateResultant : public testing::TestWithParam<PlaneCase> {};

TEST_P(UltimateResultant, ParabolaRectangleWithElastoPlasticBars)
{
  const PlaneCase& c = GetParam();
  auto region = c.circle ? Circle(0.30) : Rectangle(0.30, 0.50);
  TRodArray rods = c.circle ? CircleBars() : FiveBars();
  TSectionSolver solver(region.get(), &rods, 15);
  solver.SetMaterialValues(kFcd, kFyd, kEs);
  solver.ComputeSectionProperties(true);
  double out[3];
  ASSERT_EQ(solver.ComputeUltimateResultant(c.kx, c.ky, c.eps0, out), 1);
  ExpectResultant(c.expected, out, c.name);
  EXPECT_EQ(solver.GetKy(), c.ky) << "the plane stays in the solver";
}

// Uniform shortening by hand: 0.15 m2 * 14.1667 MPa = 2 125 000 N of concrete plus 526 148 N of
// yielded bars gives -2 651 148 N. In the balanced case the top edge is at -0.0121256 * 0.25 -
// 0.0004686 = -0.0035, while the bottom bars at y = -0.20 just reach the yield strain 0.0019565.
const PlaneCase kPlaneCases[] = {
    {"uniform shortening", false, 0, 0, -0.002, {-2651148.47, 0, -42288.57}},
    {"uniform elongation", false, 0, 0, 0.01, {526148.47, 0, 42288.57}},
    {"balanced failure", false, 0, -0.0121256039, -4.68599034e-4, {-781634.84, 0, 234263.47}},
    {"pure bending", false, 0, -0.0277660654, 4.44678691e-3, {0, 0, 151685.21}},
    {"skew", false, -0.004, -0.010, 0.0005, {-319464.42, 15852.24, 194753.77}},
    {"circle shortening", true, 0, 0, -0.002, {-1619394.1, 0, 0}},
    {"circle elongation", true, 0, 0, 0.01, {629411.3, 0, 0}},
    {"circle pure bending", true, 0, -0.03483196609, 0.001724794913, {0, 0, 57391.8}},
    {"circle with 1000 kN", true, 0, -0.01479526896, -0.001280709656, {-1000000.0, 0, 47483.0}},
};
INSTANTIATE_TEST_SUITE_P(Planes, UltimateResultant, testing::ValuesIn(kPlaneCases),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "pure bending" becomes "pure_bending". Case names must stay
                           // distinct after the replacement.
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch)))
                               ch = '_';
                           return n;
                         });

TEST(SectionSolver, CircleIsIntegratedAsItsPolygon)
{
  auto region = Circle(0.30);
  TSectionSolver solver(region.get(), nullptr, 15);
  solver.ComputeSectionProperties(false);
  // Entry 4 is the area. A regular 24-sided polygon inscribed in the circle has 12 * 0.15^2 *
  // sin(15 degrees) = 0.0698811, while the true circle has 0.0706858, so the tolerance tells them
  // apart.
  EXPECT_NEAR(solver.GetConcreteProps()[4], 0.0698811, 1e-7);
}

TEST(SectionSolver, ReferencePointTakesTheMomentsAboutIt)
{
  auto region = Rectangle(0.30, 0.50);
  TRodArray rods = FiveBars();
  TSectionSolver solver(region.get(), &rods, 15);
  solver.SetMaterialValues(kFcd, kFyd, kEs);
  const T2DPoint point(0.05, -0.03);
  double out[3];
  ASSERT_EQ(solver.ComputeUltimateResultant(0, 0, -0.002, out, &point), 1);
  // Moving the point to (px, py) adds N * px and N * py to the two moments: -2 651 148 * 0.05 =
  // -132 557, and -42 288.57 + 2 651 148 * 0.03 = 37 245.88.
  const double expected[3] = {-2651148.47, -132557.42, 37245.88};
  ExpectResultant(expected, out, "about (0.05, -0.03)");

  // A uniform plane has no moment about the centroid of what it stresses.
  TRodArray none;
  solver.SetSection(region.get(), &none, 15);
  const T2DPoint centre(0, 0);
  ASSERT_EQ(solver.ComputeUltimateResultant(0, 0, -0.003, out, &centre), 1);
  EXPECT_NEAR(out[1], 0, 1e-6);
  EXPECT_NEAR(out[2], 0, 1e-6);
}

TEST(SectionSolver, MissingMaterialValuesRefuseTheUltimateResultant)
{
  auto region = Rectangle(0.30, 0.50);
  TSectionSolver solver(region.get(), nullptr, 15);
  double out[3];
  // Each triple zeroes one of the three values, so every one of them is shown to be required. The
  // same solver is reused, and the nonzero ky passed in would show up if a refused call stored its
  // plane.
  for (const auto& m : {std::array<double, 3>{0, kFyd, kEs}, {kFcd, 0, kEs}, {kFcd, kFyd, 0}}) {
    solver.SetMaterialValues(m[0], m[1], m[2]);
    EXPECT_EQ(solver.ComputeUltimateResultant(0, -0.01, 0.001, out), 0);
    EXPECT_EQ(solver.GetKy(), 0) << "no plane stored on failure";
  }
}

TEST(SectionSolver, PiecewiseLinearLaws)
{
  auto region = Rectangle(0.30, 0.50);
  TRodArray rods = FiveBars();
  TSectionSolver solver(region.get(), &rods, 15);
  const double eyd = kFyd / kEs;
  double out[3];
  EXPECT_EQ(solver.ComputeLawResultant(0, -0.01, 0, out), 0) << "no laws yet";
  // Points are added in order of rising strain. The branch from -0.002 to 0 is straight here, so
  // the balanced plane carries less concrete force than with the parabola: -664 802 N against -781
  // 635 N.
  for (T2DPoint p : {T2DPoint(-0.0035, -kFcd), T2DPoint(-0.002, -kFcd), T2DPoint(0, 0)})
    solver.GetConcreteLaw().Add(p);
  for (T2DPoint p : {T2DPoint(-0.01, -kFyd), T2DPoint(-eyd, -kFyd), T2DPoint(eyd, kFyd), T2DPoint(0.01, kFyd)})
    solver.GetSteelLaw().Add(p);
  ASSERT_EQ(solver.ComputeLawResultant(0, -0.0121256039, -4.68599034e-4, out), 1);
  const double expected[3] = {-664802.2, 0, 229143.3};
  ExpectResultant(expected, out, "balanced plane");

  // A rod strain plane shifts only the bars: -0.001 keeps the top bars on
  // the plateau and takes the bottom ones (at eyd) back by Es * 0.001.
  double shifted[3];
  solver.SetRodStrainPlane(0, 0, -0.001);
  ASSERT_EQ(solver.ComputeLawResultant(0, -0.0121256039, -4.68599034e-4, shifted), 1);
  // The three bottom bars go from 0.0019565 to 0.0009565 and lose 200 MPa each, about 188 500 N in
  // total. The top bars go from -0.00289 to -0.00389, still inside the law's range, which ends at
  // -0.01.
  EXPECT_NEAR(shifted[0], out[0] - 3 * rods[0].GetScaledArea() * kEs * 0.001, 1.0);
  // Bars whose strain leaves the steel law carry nothing.
  solver.ClearStrainPlane();
  // The bars see -0.001 + 0.02 = 0.019, beyond the last steel point at 0.01, while the concrete
  // still sees -0.001.
  solver.SetRodStrainPlane(0, 0, 0.02);
  ASSERT_EQ(solver.ComputeLawResultant(0, 0, -0.001, shifted), 1);
  double concreteOnly[3];
  TRodArray none;
  TSectionSolver plain(region.get(), &none, 15);
  // This solver gets its laws only through Assign. SetSection comes afterwards so that the empty
  // bar list is the one in force when the concrete is computed alone.
  plain.Assign(solver);
  plain.SetSection(region.get(), &none, 15);
  ASSERT_EQ(plain.ComputeLawResultant(0, 0, -0.001, concreteOnly), 1);
  EXPECT_NEAR(shifted[0], concreteOnly[0], 1e-6);
  EXPECT_NEAR(concreteOnly[0], -0.15 * kFcd * 0.5, 1e-3) << "half-way up the linear branch";
}

TEST(SectionSolver, ConcreteLawWithFallingStrainsIsRefused)
{
  auto region = Rectangle(0.30, 0.50);
  TSectionSolver solver(region.get(), nullptr, 15);
  solver.GetConcreteLaw().SetSize(3);
  solver.GetConcreteLaw()[0] = {-0.002, -1};
  // Repeating the strain of the previous point is enough for refusal; it need not fall. The strain
  // asked for below, -0.001, lies in the sound segment and the steel law is valid, so only the
  // check of the whole concrete law can return 0.
  solver.GetConcreteLaw()[1] = {-0.002, -1};
  solver.GetConcreteLaw()[2] = {0, 0};
  solver.GetSteelLaw().Add({-1, -1});
  solver.GetSteelLaw().Add({1, 1});
  double out[3];
  EXPECT_EQ(solver.ComputeLawResultant(0, 0, -0.001, out), 0);
}

TEST(SectionSolver, MeshFacesCarryTheRectangleOfStress)
{
  auto region = Rectangle(0.30, 0.50);
  TRodArray rods = FiveBars();
  TSectionSolver solver(region.get(), &rods, 15);
  solver.SetMaterialValues(kFcd, kFyd, kEs);
  double outline[3], meshed[3];
  ASSERT_EQ(solver.ComputeUltimateResultant(0, 0, -0.003, outline), 1);
  TSectionMesh mesh;
  // The two triangles share a diagonal, run counter-clockwise and cover 0.075 m2 each. At -0.003
  // the concrete stress is constant, so the outline and the mesh must agree however each face is
  // sampled.
  mesh.faces.push_back({T2DPoint(-0.15, -0.25), T2DPoint(0.15, -0.25), T2DPoint(0.15, 0.25)});
  mesh.faces.push_back({T2DPoint(-0.15, -0.25), T2DPoint(0.15, 0.25), T2DPoint(-0.15, 0.25)});
  // One weight per face, then two factors per bar, hence 10 for five bars.
  solver.SetMesh(&mesh, {1.0, 1.0}, std::vector<double>(10, 1.0));
  ASSERT_EQ(solver.ComputeUltimateResultant(0, 0, -0.003, meshed), 1);
  ExpectResultant(outline, meshed, "uniform plateau");

  // Weights scale the faces; the first factor of a bar scales it in
  // compression, the second in tension.
  solver.SetMesh(&mesh, {0.5, 0.5}, std::vector<double>{0, 1, 0, 1, 0, 1, 0, 1, 0, 1});
  ASSERT_EQ(solver.ComputeUltimateResultant(0, 0, -0.003, meshed), 1);
  // Half of the concrete remains, 1 062 500 N, and the zero compression factors remove the bars
  // completely.
  EXPECT_NEAR(meshed[0], -0.5 * 0.15 * kFcd, 1e-3);
  ASSERT_EQ(solver.ComputeUltimateResultant(0, 0, 0.003, meshed), 1);
  EXPECT_NEAR(meshed[0], 526148.47, 0.5) << "tension factors 1, no concrete";
}

// ------------------------------------------------------------ working stresses

TEST(SectionSolver, ElasticStressesOfTheRectangle)
{
  auto region = Rectangle(0.30, 0.50);
  TRodArray none;
  TSectionSolver plain(region.get(), &none, 15);
  ASSERT_EQ(plain.SolveElastic(-500e3, 50e3, 0), 1);
  // N / A = -3.3333 MPa and M / W = 50e3 / 0.0125 = 4 MPa, so the edges are at -7.3333 and 0.6667.
  // A positive first moment argument compresses the top.
  EXPECT_NEAR(plain.GetPlaneValue(0, 0.25) / 1e6, -7.3333, 1e-4);
  EXPECT_NEAR(plain.GetPlaneValue(0, -0.25) / 1e6, 0.6667, 1e-4);

  TRodArray rods = FiveBars();
  TSectionSolver solver(region.get(), &rods, 15);
  ASSERT_EQ(solver.SolveElastic(-500e3, 50e3, 0), 1);
  double hi, lo;
  // With false the concrete keeps its tension, so hi may be positive; with true, as in the cracked
  // test, it stops at zero.
  solver.ScanConcreteFibres(false, &hi, &lo);
  EXPECT_NEAR(lo / 1e6, -6.5673, 1e-4);
  EXPECT_NEAR(hi / 1e6, 0.4244, 1e-4);
  ASSERT_EQ(solver.ScanReinforcement(&hi, &lo), 1);
  // A bar's stress is 15 times the plane at its position. At y = 0.20 the plane gives -5.868 MPa,
  // hence -88.02.
  EXPECT_NEAR(lo / 1e6, -88.022, 1e-3);
  EXPECT_NEAR(hi / 1e6, -4.122, 1e-3);
}

// With the product moment left out, the plane of an unsymmetric section
// would not give back its loads.
TEST(SectionSolver, ElasticPlaneCarriesItsLoadsOnAnUnsymmetricSection)
{
  auto region = Rectangle(0.30, 0.50);
  TRodArray rods = {Rod(0.10, 0.20, 25)};
  TSectionSolver solver(region.get(), &rods, 15);
  const double N = -1000e3, My = 20e3, Mz = 10e3;
  ASSERT_EQ(solver.SolveElastic(N, My, Mz), 1);
  EXPECT_NE(solver.GetHomogenisedProps()[9], 0) << "the bar makes a product moment";
  double hi, lo;
  solver.ScanConcreteFibres(false, &hi, &lo);
  ASSERT_LT(hi, 0) << "the whole section is compressed, so the cracked resultant is the elastic one";
  double out[3];
  solver.ComputeCrackedResultant(solver.GetKx(), solver.GetKy(), solver.GetEps0(), out);
  EXPECT_NEAR(out[0], N, 1e-6 * std::fabs(N));
  // The order differs between the two calls: SolveElastic takes My before Mz, but the resultant
  // returns Mz in out[1] and My in out[2].
  EXPECT_NEAR(out[1], Mz, 1e-6 * std::fabs(N));
  EXPECT_NEAR(out[2], My, 1e-6 * std::fabs(N));
}

TEST(SectionSolver, CrackedStresses)
{
  auto region = Rectangle(0.30, 0.50);
  TRodArray three = {Rod(-0.10, -0.20, 16), Rod(0, -0.20, 16), Rod(0.10, -0.20, 16)};
  TSectionSolver solver(region.get(), &three, 15);
  ASSERT_EQ(solver.Solve(0, 60e3, 0), 1);
  // The plane is zero at y = -eps0 / ky, and its depth below the top edge at y = 0.25 is 0.25 +
  // eps0 / ky.
  EXPECT_NEAR(0.25 + solver.GetEps0() / solver.GetKy(), 0.137331, 1e-6) << "neutral axis below the top";
  double hi, lo;
  solver.ScanConcreteFibres(true, &hi, &lo);
  // With x = 0.137331 the lever arm is 0.45 - x / 3 = 0.404223 m. Then 2 M / (b x z) = 7.2056 MPa
  // in the concrete and M / (As z) = 246.08 MPa in the bars.
  EXPECT_NEAR(lo / 1e6, -7.2056, 1e-4);
  EXPECT_EQ(hi, 0);
  solver.ScanReinforcement(&hi, &lo);
  EXPECT_NEAR(hi / 1e6, 246.08, 1e-2);

  // The lever-arm ratio I / (0.9 S) of the cracked section, in closed form.
  const double x = 0.25 + solver.GetEps0() / solver.GetKy();
  const double as = 3 * std::acos(-1.0) * 64e-6;
  const double inertia = 0.3 * x * x * x / 3 + 15 * as * (0.45 - x) * (0.45 - x);
  double ratio;
  ASSERT_EQ(solver.GetCrackedLeverArmRatio(&ratio), 1);
  // Here I / S is that same lever arm, 0.404223 m, so the ratio is about 0.4491 and carries the
  // unit of length.
  EXPECT_NEAR(ratio, inertia / (0.9 * 0.3 * x * x / 2), 1e-9);

  TRodArray rods = FiveBars();
  solver.SetSection(region.get(), &rods, 15);
  ASSERT_EQ(solver.Solve(-200e3, 80e3, 0), 1);
  EXPECT_NEAR(0.25 + solver.GetEps0() / solver.GetKy(), 0.224591, 1e-6);
  solver.ScanConcreteFibres(true, &hi, &lo);
  EXPECT_NEAR(lo / 1e6, -8.2682, 1e-4);
  solver.ScanReinforcement(&hi, &lo);
  EXPECT_NEAR(hi / 1e6, 124.474, 1e-3);
  // The top bars lie 0.05 below the edge: 15 * 8.2682 * (0.224591 - 0.05) / 0.224591 = 96.412.
  EXPECT_NEAR(lo / 1e6, -96.412, 1e-3);
}

TEST(SectionSolver, CrackedSolutionEdgeCases)
{
  auto region = Rectangle(0.30, 0.50);
  TRodArray none;
  TSectionSolver solver(region.get(), &none, 15);
  // Zero loads: success, zero plane, no properties computed.
  EXPECT_EQ(solver.Solve(1e-9, 0, 0), 1);
  EXPECT_EQ(solver.GetConcreteProps()[4], 0);
  // Plain concrete pulled: the compressed zone vanishes and the next system fails.
  EXPECT_EQ(solver.Solve(100e3, 0, 0), 0);
  // The first pass finds a uniform tension of 100e3 / 0.15 Pa. With no bars and no compressed
  // concrete the next system has zero area and is refused, leaving that first plane stored.
  EXPECT_GT(solver.GetEps0(), 0) << "the last accepted plane stays";
  double hi, lo;
  EXPECT_EQ(solver.ScanReinforcement(&hi, &lo), 0);
  EXPECT_EQ(hi, 0);
  EXPECT_EQ(lo, 0);
}

struct SystemCase {
  const char* name;
  // q[0] is the area and q[1] couples the axial load with y; r[1] and r[2] are the second moments
  // in y and x, matched with loads[1] and loads[2]. "Indefinite in y" leaves 0.5 - 1 * 1 / 1 =
  // -0.5 after elimination, hence the refusal.
  double q[3], r[3], loads[3];
  int result;
};

TEST(SectionSolver, PlaneSystemFailures)
{
  const SystemCase cases[] = {
      {"negative area", {-1, 0, 0}, {0, 1, 1}, {1, 0, 0}, 0},
      {"zero area", {0, 0, 0}, {0, 1, 1}, {1, 0, 0}, 0},
      {"indefinite in y", {1, 1, 0}, {0, 0.5, 1}, {1, 0, 0}, 0},
      {"singular in y with a load", {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0},
      {"singular in y without a load", {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1},
      {"no extent in x", {1, 0, 0}, {0, 1, 0}, {1, 2, 3}, 1},
      {"regular", {2, 0, 0}, {0, 1, 4}, {2, 3, 8}, 1},
  };
  for (const SystemCase& c : cases) {
    TSectionSolver solver;
    double out[3] = {-7, -7, -7};
    EXPECT_EQ(solver.SolvePlaneSystem(c.q, c.r, out, c.loads), c.result) << c.name;
  }
  TSectionSolver solver;
  double out[3];
  const double q[3] = {2, 0, 0}, r[3] = {0, 1, 4}, loads[3] = {2, 3, 8};
  ASSERT_EQ(solver.SolvePlaneSystem(q, r, out, loads), 1);
  EXPECT_DOUBLE_EQ(out[0], 1);
  // The unknowns come back as axial term, x-gradient, y-gradient, so the last two are swapped
  // against the loads: 8 / 4 = 2 is out[1] and 3 / 1 = 3 is out[2].
  EXPECT_DOUBLE_EQ(out[1], 2);
  EXPECT_DOUBLE_EQ(out[2], 3);
  const double line[3] = {1, 0, 0}, flat[3] = {0, 1, 0}, l2[3] = {1, 2, 0};
  ASSERT_EQ(solver.SolvePlaneSystem(line, flat, out, l2), 1);
  EXPECT_EQ(out[1], 0) << "a section without extent in x gets no x-gradient";
  EXPECT_NEAR(out[2], 2, 1e-9);
}

TEST(SectionSolver, ReferenceDirectionMovesBarsOntoItsLine)
{
  auto region = Rectangle(0.30, 0.50);
  TRodArray rods = {Rod(0.10, 0.20, 20), Rod(-0.10, -0.10, 20)};
  TSectionSolver solver(region.get(), &rods, 15);
  // The direction is not a unit vector on purpose of the check below: each bar keeps x^2 = 0.01,
  // so its length of 2 must not scale the result.
  solver.SetReferenceDirection(true, {2, 0});
  TSectionProps props;
  solver.ComputeRodProperties(props);
  EXPECT_EQ(props[7], 0) << "no second moment about x on the line";
  EXPECT_NEAR(props[8], 15 * rods[0].GetScaledArea() * 2 * 0.01, 1e-12);
  solver.ComputeSectionProperties(false);
  EXPECT_EQ(solver.GetSteelProps()[5], 0) << "first moment of bars lying on y = 0";
  double out[3];
  solver.ComputeCrackedResultant(0, 0, -1, out);
  EXPECT_NEAR(out[2], 0, 1e-9) << "a uniform plane over the symmetric rectangle and bars on y = 0";
  // Stresses are still read at the stored positions.
  solver.SolveElastic(0, 10e3, 0);
  double hi, lo;
  solver.ScanReinforcement(&hi, &lo);
  // The moment compresses the top, so the lower bar has the highest stress. It is read at y =
  // -0.10, not on the line y = 0.
  EXPECT_NEAR(hi, 15 * solver.GetPlaneValue(-0.10, -0.10), 1e-9);
  solver.SetReferenceDirection(false, {1, 0});
  solver.ComputeSectionProperties(false);
  EXPECT_NE(solver.GetSteelProps()[5], 0);
}

// The slope differs from kEs and the sign is kept, whereas the solver's own branch returns a
// magnitude. An answer of -2e6 can therefore come only from this hook.
double TestLaw(const SRodPosition&, double strain)
{
  return strain * 1e9;
}

TEST(SectionSolver, SteelStressSources)
{
  TSectionSolver solver;
  solver.SetMaterialValues(kFcd, kFyd, kEs);
  SRodPosition rod = Rod(0, 0, 16);
  EXPECT_NEAR(solver.GetSteelStress(rod, -0.001, 0), 2e8, 1e-3) << "elastic branch, magnitude";
  EXPECT_NEAR(solver.GetSteelStress(rod, 0.005, 0), kFyd, 1e-3) << "plateau";
  rod.stressLaw = TestLaw;
  EXPECT_EQ(solver.GetSteelStress(rod, -0.002, 0), -2e6) << "a hook answers unchanged";
  rod.stressLaw = nullptr;
  rod.materialIndex = 99;
  EXPECT_NEAR(solver.GetSteelStress(rod, 0.005, 0), kFyd, 1e-3) << "an unknown steel falls back to the solver's";
}

TEST(SectionSolver, FirstMomentOfACutPart)
{
  auto region = Rectangle(0.30, 0.50);
  TRodArray rods = FiveBars();
  TSectionSolver solver(region.get(), &rods, 15);
  double s, chord;
  ASSERT_EQ(solver.GetCutFirstMoment(false, {0, 0.10}, &s, &chord, {1, 0}), 1);
  EXPECT_NEAR(chord, 0.30, 1e-12);
  const double topBars = 15 * 2 * rods[3].GetScaledArea() * 0.20;
  // The part above y = 0.10 is 0.15 deep with its centroid at 0.175 from the origin. Only the two
  // top bars at 0.20 lie in it; the bottom ones must not count.
  EXPECT_NEAR(s, 0.30 * 0.15 * 0.175 + topBars, 1e-12);
}

TEST(SectionSolver, CompressedZoneMoment)
{
  auto region = Rectangle(0.30, 0.50);
  TSectionSolver solver(region.get(), nullptr, 15);
  TSectionSolver& s2 = solver;
  s2.SetMaterialValues(kFcd, kFyd, kEs);
  s2.ComputeSectionProperties(false);
  // Plane -y: the top half is compressed; integral of -y * (y - d) dA.
  double out[3];
  s2.ComputeUltimateResultant(0, -1, 0, out); // stores the plane
  // The compressed half runs from y = 0 to 0.25, and integrating -y * y over a width of 0.30 gives
  // -0.0015625.
  EXPECT_NEAR(s2.GetCompressedZoneMoment({0, 0}, 0, 0), -0.3 * std::pow(0.25, 3) / 3, 1e-12);
  const double d = 0.1, a = 2, b = 3;
  // a acts as a force at the origin with arm 0 - d, and b as a moment added to it: -(-0.2 + 3) =
  // -2.8. The concrete adds -0.000625, giving -2.800625.
  const double expected = -((0 - d) * a + b) - 0.3 * (std::pow(0.25, 3) / 3 - d * 0.25 * 0.25 / 2);
  EXPECT_NEAR(s2.GetCompressedZoneMoment({0, d}, a, b), expected, 1e-12);
}

} // namespace
