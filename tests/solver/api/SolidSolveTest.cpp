// Solids built and solved through the exports: the enriched brick against
// the constant-strain patch and beam theory, and the wedge's strain and
// stress records under uniform tension.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "solver/ExportModelTest.h"
#include "solver/SlabMesh.h"
#include "solver/core/TarqSolver.h"

namespace {

constexpr int kNode = 0, kBrick = 3;
constexpr int kRestraint = 0, kNodeForce = 5;
constexpr int kDz = 2;
constexpr double kModulus = 2e11;

using Point = std::array<double, 3>;

class SolidSolve : public TarqTest::ExportModelTest {
protected:
  void Build(const std::vector<Point>& nodes, const std::vector<std::vector<int>>& bricks, double poisson,
             double expansion = 0.0)
  {
    ASSERT_EQ(ModelAPI_SetNumElement(kNode, static_cast<int>(nodes.size())), 0);
    for (size_t i = 0; i < nodes.size(); ++i) {
      double xyz[3] = {nodes[i][0], nodes[i][1], nodes[i][2]};
      ASSERT_EQ(ModelAPI_SetNodeCoord(static_cast<int>(i), xyz), 0);
    }
    ASSERT_EQ(ModelAPI_SetNumElement(kBrick, static_cast<int>(bricks.size())), 0);
    int id = 0, index = 0;
    ASSERT_EQ(ModelAPI_AddProperty(kBrick, &id, &index), 0);
    std::vector<double> material(128, 0.0);
    material[0] = kModulus;
    material[1] = poisson;
    material[5] = expansion;
    ASSERT_EQ(ModelAPI_SetBrickProperty(index, material.data()), 0);
    for (size_t e = 0; e < bricks.size(); ++e) {
      std::vector<int> corners = bricks[e];
      ASSERT_EQ(ModelAPI_SetElemConnection(kBrick, static_cast<int>(e), static_cast<int>(corners.size()),
                                           corners.data()),
                0);
      ASSERT_EQ(ModelAPI_SetElementProperty(kBrick, static_cast<int>(e), index), 0);
    }
    ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
  }

  // Holds or moves DX, DY, DZ of a node (a freedom given no value is free).
  void Enforce(int node, const std::array<bool, 3>& held, const Point& value)
  {
    double values[12] = {};
    bool flags[12] = {};
    for (int k = 0; k < 3; ++k) {
      flags[k] = held[k];
      values[k] = value[k];
    }
    int id = 0;
    ASSERT_EQ(ModelAPI_AddAttribute(kNode, node, kRestraint, 0, 0, values, flags, 0, &id), 0);
  }

  void Force(int node, const Point& f)
  {
    double values[5] = {7.0, 3.0, f[0], f[1], f[2]};
    int id = 0;
    ASSERT_EQ(ModelAPI_AddAttribute(kNode, node, kNodeForce, 0, 0, values, nullptr, 0, &id), 0);
  }

  // The values at the points of a brick's record (0 stresses, 1 strains).
  std::vector<std::array<double, 6>> PointValues(int brick, int block)
  {
    double values[64 * 6] = {};
    int points = 0, perPoint = 0;
    EXPECT_EQ(ModelAPI_BrickResult(brick, block, 1, 0, 0, &points, &perPoint, values), 0);
    EXPECT_EQ(perPoint, 6);
    std::vector<std::array<double, 6>> out(static_cast<size_t>(points));
    for (int i = 0; i < points; ++i)
      for (int k = 0; k < 6; ++k)
        out[i][k] = values[6 * i + k];
    return out;
  }
};

// 2 x 2 x 2 bricks in a cube of side 2, node (i, j, k) at i + 3j + 9k, the
// inner node and the face centres moved (within their faces).
int CubeNode(int i, int j, int k)
{
  return i + 3 * j + 9 * k;
}

void DistortedCube(std::vector<Point>& nodes, std::vector<std::vector<int>>& bricks)
{
  const auto at = CubeNode;
  nodes.clear();
  bricks.clear();
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        nodes.push_back({double(i), double(j), double(k)});
  nodes[at(1, 1, 1)] = {1.15, 0.9, 1.1};
  nodes[at(1, 1, 0)] = {0.8, 1.2, 0.0};
  nodes[at(1, 1, 2)] = {1.1, 0.85, 2.0};
  nodes[at(0, 1, 1)] = {0.0, 1.2, 0.9};
  nodes[at(2, 1, 1)] = {2.0, 0.9, 1.15};
  nodes[at(1, 0, 1)] = {1.2, 0.0, 1.1};
  nodes[at(1, 2, 1)] = {0.9, 2.0, 0.8};
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i)
        bricks.push_back({at(i, j, k), at(i + 1, j, k), at(i + 1, j + 1, k), at(i, j + 1, k), at(i, j, k + 1),
                          at(i + 1, j, k + 1), at(i + 1, j + 1, k + 1), at(i, j + 1, k + 1)});
}

// 2 x 2 x 2 bricks in a cube of side 2 whose inner node and face centres
// are moved; every boundary node gets the displacement of one uniform
// strain with all six components. The inner node and every point strain
// come out exact: the modes stay idle.
TEST_F(SolidSolve, DistortedBrickPatchPassesUniformStrain)
{
  // xx, yy, zz, xy, yz, xz (engineering shears).
  const double e[6] = {1e-3, -2e-4, 5e-4, 3e-4, -4e-4, 6e-4};
  auto displacement = [&](const Point& x) -> Point {
    return {e[0] * x[0] + e[3] / 2 * x[1] + e[5] / 2 * x[2], e[3] / 2 * x[0] + e[1] * x[1] + e[4] / 2 * x[2],
            e[5] / 2 * x[0] + e[4] / 2 * x[1] + e[2] * x[2]};
  };
  std::vector<Point> nodes;
  std::vector<std::vector<int>> bricks;
  DistortedCube(nodes, bricks);
  const auto at = CubeNode;
  Build(nodes, bricks, 0.3);
  for (size_t n = 0; n < nodes.size(); ++n)
    if (n != static_cast<size_t>(at(1, 1, 1)))
      Enforce(static_cast<int>(n), {true, true, true}, displacement(nodes[n]));
  SolveAndOpen();
  const auto inner = TarqTest::NodeDisplacement(at(1, 1, 1), 0);
  const Point expected = displacement(nodes[at(1, 1, 1)]);
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(inner[c], expected[c], 1e-12) << c;
  // Stresses of the same state: Lamé's law.
  const double nu = 0.3, g = kModulus / (2 * (1 + nu)), lambda = kModulus * nu / ((1 + nu) * (1 - 2 * nu));
  const double volumetric = e[0] + e[1] + e[2];
  const double sigma[6] = {lambda * volumetric + 2 * g * e[0], lambda * volumetric + 2 * g * e[1],
                           lambda * volumetric + 2 * g * e[2], g * e[3], g * e[4], g * e[5]};
  for (int b = 0; b < 8; ++b) {
    const auto strains = PointValues(b, 1);
    const auto stresses = PointValues(b, 0);
    ASSERT_EQ(strains.size(), 8u);
    ASSERT_EQ(stresses.size(), 8u);
    for (size_t p = 0; p < strains.size(); ++p)
      for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(strains[p][k], e[k], 1e-12) << b << " " << p << " " << k;
        EXPECT_NEAR(stresses[p][k], sigma[k], 1e-12 * kModulus) << b << " " << p << " " << k;
      }
  }
}

// A solid heated uniformly by ΔT: held on its whole boundary it takes
// σ = −E α ΔT / (1 − 2ν) in every direction and pushes its supports with
// it; free, it grows by α ΔT in every direction without any stress. Bricks
// of a distorted 2 x 2 x 2 cube and two wedges of a unit cube.
TEST_F(SolidSolve, HeatedSolidIsStressedOnlyWhereHeld)
{
  constexpr double kExpansion = 1.2e-5, kRise = 30.0, kNu = 0.3;
  constexpr int kNodeTemperature = 6;
  const double free = kExpansion * kRise, sigma = -kModulus * free / (1.0 - 2.0 * kNu);
  const auto at = CubeNode;
  std::vector<Point> cube;
  std::vector<std::vector<int>> bricks;
  DistortedCube(cube, bricks);
  struct Solid {
    const char* name;
    std::vector<Point> nodes;
    std::vector<std::vector<int>> elements;
    // Nodes off the boundary, which stay free when the boundary is held.
    std::vector<int> inner;
    // A corner, the next along x and the next along y.
    std::array<int, 3> corners;
  };
  // The wedges' cube has no inner node: held on its boundary it would
  // have no equation left, so it is only set free.
  const Solid solids[] = {
      {"bricks", cube, bricks, {at(1, 1, 1)}, {0, at(2, 0, 0), at(0, 2, 0)}},
      {"wedges",
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
       {{0, 1, 2, 4, 5, 6}, {0, 2, 3, 4, 6, 7}},
       {},
       {0, 1, 3}},
  };
  for (const Solid& solid : solids)
    for (const bool held : {true, false}) {
      if (held && solid.inner.empty())
        continue;
      SCOPED_TRACE(testing::Message() << solid.name << (held ? ", held" : ", free"));
      Restart();
      Build(solid.nodes, solid.elements, kNu, kExpansion);
      for (size_t n = 0; n < solid.nodes.size(); ++n) {
        double values[3] = {0, kRise, -1};
        int id = 0;
        ASSERT_EQ(ModelAPI_AddAttribute(kNode, static_cast<int>(n), kNodeTemperature, 0, 0, values, nullptr, 0, &id),
                  0);
      }
      // Held: every boundary node. Free: the corner held, the next along
      // x on a line, the next along y on a plane.
      for (int n = 0; n < static_cast<int>(solid.nodes.size()); ++n)
        if (held && std::find(solid.inner.begin(), solid.inner.end(), n) == solid.inner.end())
          Enforce(n, {true, true, true}, {0, 0, 0});
      if (!held) {
        Enforce(solid.corners[0], {true, true, true}, {0, 0, 0});
        Enforce(solid.corners[1], {false, true, true}, {0, 0, 0});
        Enforce(solid.corners[2], {false, false, true}, {0, 0, 0});
      }
      SolveAndOpen();
      for (size_t n = 0; n < solid.nodes.size(); ++n) {
        const auto d = TarqTest::NodeDisplacement(static_cast<int>(n), 0);
        for (int c = 0; c < 3; ++c)
          EXPECT_NEAR(d[c], held ? 0.0 : free * solid.nodes[n][c], 1e-15) << n << " " << c;
      }
      for (int b = 0; b < static_cast<int>(solid.elements.size()); ++b) {
        const auto strains = PointValues(b, 1);
        const auto stresses = PointValues(b, 0);
        ASSERT_FALSE(stresses.empty());
        for (size_t p = 0; p < stresses.size(); ++p)
          for (int k = 0; k < 6; ++k) {
            const bool normal = k < 3;
            EXPECT_NEAR(strains[p][k], !held && normal ? free : 0.0, 1e-12 * free) << b << " " << p << " " << k;
            EXPECT_NEAR(stresses[p][k], held && normal ? sigma : 0.0, 1e-9 * std::fabs(sigma))
                << b << " " << p << " " << k;
          }
      }
      // Held, the x = 2 face's supports take σ over its 2 x 2 m.
      if (held) {
        double face = 0.0;
        for (size_t n = 0; n < solid.nodes.size(); ++n)
          if (solid.nodes[n][0] == 2.0) {
            std::array<double, 16> force{};
            ASSERT_EQ(ModelAPI_NodeResult(static_cast<int>(n), 1, 0, force.data()), 0);
            face += force[0];
          }
        EXPECT_NEAR(std::fabs(face) / (-sigma * 4.0), 1.0, 1e-9);
      }
    }
}

// A 10 x 1 x 1 m cantilever of ten bricks under a tip couple of 1 MN m as
// ±0.5 MN at the four tip nodes: the tip deflects M L² / 2 E I = 3 mm at
// every corner, with and without lateral contraction (the trilinear brick
// alone gives about two thirds of it).
TEST_F(SolidSolve, BrickCantileverUnderTipCoupleBendsAsBeamTheory)
{
  for (double nu : {0.0, 0.3}) {
    SCOPED_TRACE(nu);
    Restart();
    std::vector<Point> nodes;
    // Node (i, corner): x = i, corner 0..3 = (y, z) of (0,0) (1,0) (1,1) (0,1).
    const double yz[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i <= 10; ++i)
      for (const auto& c : yz)
        nodes.push_back({double(i), c[0], c[1]});
    std::vector<std::vector<int>> bricks;
    for (int i = 0; i < 10; ++i) {
      const int a = 4 * i, b = 4 * (i + 1);
      // Bottom face (z = 0) then top face, counter-clockwise from +z.
      bricks.push_back({a, b, b + 1, a + 1, a + 3, b + 3, b + 2, a + 2});
    }
    Build(nodes, bricks, nu);
    for (int c = 0; c < 4; ++c)
      Enforce(c, {true, c == 0, true}, {0, 0, 0});
    for (int c = 0; c < 4; ++c)
      Force(40 + c, {yz[c][1] > 0 ? 0.5e6 : -0.5e6, 0, 0});
    SolveAndOpen();
    const double expected = -1e6 * 100.0 / (2.0 * kModulus / 12.0);
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(TarqTest::NodeDisplacement(40 + c, 0)[kDz], expected, 1e-9) << c;
  }
}

// Two wedges make a unit cube pulled along x by a uniform stress: every
// point of both records holds the uniform strain and stress, six points
// per record.
TEST_F(SolidSolve, WedgesStoreUniformStrainsAndStresses)
{
  const std::vector<Point> nodes = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                    {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  Build(nodes, {{0, 1, 2, 4, 5, 6}, {0, 2, 3, 4, 6, 7}}, 0.25);
  const double sigma = 1e6;
  // The x = 1 face is one bilinear face of the first wedge: a quarter of
  // the force at each of its corners.
  for (int n : {1, 2, 5, 6})
    Force(n, {sigma / 4, 0, 0});
  Enforce(0, {true, true, true}, {0, 0, 0});
  Enforce(3, {true, false, true}, {0, 0, 0});
  Enforce(4, {true, true, false}, {0, 0, 0});
  Enforce(7, {true, false, false}, {0, 0, 0});
  SolveAndOpen();
  const double e = sigma / kModulus;
  const double strain[6] = {e, -0.25 * e, -0.25 * e, 0, 0, 0};
  for (int b = 0; b < 2; ++b) {
    const auto strains = PointValues(b, 1);
    const auto stresses = PointValues(b, 0);
    ASSERT_EQ(strains.size(), 6u);
    for (size_t p = 0; p < strains.size(); ++p)
      for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(strains[p][k], strain[k], 1e-15) << b << " " << p << " " << k;
        EXPECT_NEAR(stresses[p][k], k == 0 ? sigma : 0.0, 1e-6) << b << " " << p << " " << k;
      }
  }
}

// Properties the isotropic law cannot take stop the solve.
TEST_F(SolidSolve, IncompressibleOrCollapsedBrickStopsTheSolve)
{
  const std::vector<Point> cube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                   {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  struct Case {
    double poisson;
    std::vector<int> nodes;
  };
  const Case cases[] = {{0.5, {0, 1, 2, 3, 4, 5, 6, 7}}, {0.3, {4, 5, 6, 7, 0, 1, 2, 3}}};
  for (const Case& c : cases) {
    Restart();
    Build(cube, {c.nodes}, c.poisson);
    Enforce(0, {true, true, true}, {0, 0, 0});
    Force(6, {0, 0, 1e3});
    EXPECT_EQ(SolveProblem(), 12) << c.poisson;
  }
}

} // namespace
