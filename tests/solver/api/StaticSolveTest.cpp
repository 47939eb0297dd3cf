// Slabs solved through the exports the way the program drives them, checked
// against closed-form plate solutions.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "solver/ExportModelTest.h"
#include "solver/SlabMesh.h"
#include "solver/core/TarqSolver.h"

namespace {

constexpr int kNode = 0, kPlate = 2;
constexpr int kNodeTemperature = 6, kWinkler = 3, kFacePressure = 5, kPointForce = 6;

struct Slab {
  double side = 8.0; // m
  int divisions = 8; // elements along a side
  double modulus = 30e9;
  double poisson = 0.2;
  double thickness = 0.2;
  double soil = 5e7;      // N/m3, 0 without soil
  double expansion = 0.0; // 1/K
  bool inPlaneRestrained = true;
  double turn = 0.0; // radians: the grid turned about the origin
  int cases = 1;
};

// One four-node plate on the unit square.
void SquarePlate()
{
  ASSERT_EQ(ModelAPI_SetNumElement(kNode, 4), 0);
  const double at[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int n = 0; n < 4; ++n) {
    double xyz[3] = {at[n][0], at[n][1], 0.0};
    ASSERT_EQ(ModelAPI_SetNodeCoord(n, xyz), 0);
  }
  ASSERT_EQ(ModelAPI_SetNumElement(kPlate, 1), 0);
  int nodes[4] = {0, 1, 2, 3};
  ASSERT_EQ(ModelAPI_SetElemConnection(kPlate, 0, 4, nodes), 0);
}

class StaticSolve : public TarqTest::ExportModelTest {
protected:
  int NodeAt(int i, int j) const { return j * (slab.divisions + 1) + i; }

  // Grid nodes, Shell4 plates with one property, the restraints and soil of
  // the slab, one load case.
  void Build(const Slab& s)
  {
    slab = s;
    const int n = s.divisions, nodes = (n + 1) * (n + 1);
    const double h = s.side / n;
    ASSERT_EQ(ModelAPI_SetNumElement(kNode, nodes), 0);
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        const double c = std::cos(s.turn), sn = std::sin(s.turn);
        double xyz[3] = {c * i * h - sn * j * h, sn * i * h + c * j * h, 0.0};
        ASSERT_EQ(ModelAPI_SetNodeCoord(NodeAt(i, j), xyz), 0);
      }
    ASSERT_EQ(ModelAPI_SetNumElement(kPlate, n * n), 0);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        int corners[4] = {NodeAt(i, j), NodeAt(i + 1, j), NodeAt(i + 1, j + 1), NodeAt(i, j + 1)};
        ASSERT_EQ(ModelAPI_SetElemConnection(kPlate, j * n + i, 4, corners), 0);
      }
    int id = 0, index = 0;
    ASSERT_EQ(TarqTest::AddPlateProperty(s.modulus, s.poisson, s.thickness, s.expansion, index), 0);
    for (int p = 0; p < n * n; ++p)
      ASSERT_EQ(ModelAPI_SetElementProperty(kPlate, p, index), 0);
    for (int node = 0; node < nodes; ++node)
      if (s.inPlaneRestrained)
        Restrain(node, {0, 1, 5});
    if (s.soil > 0.0)
      for (int p = 0; p < n * n; ++p) {
        double k[1] = {s.soil};
        ASSERT_EQ(ModelAPI_AddAttribute(kPlate, p, kWinkler, 0, 0, k, nullptr, 0, &id), 0);
      }
    ASSERT_EQ(ModelAPI_SetNumLoadCase(s.cases), 0);
  }

  // A fresh model: the 40 × 40 grid turned by `turn` with 50 kN at its
  // middle node.
  void LoadedGrid(double turn)
  {
    ModelAPI_Close();
    ASSERT_EQ(ModelAPI_Init(), 0);
    Slab s;
    s.divisions = 40;
    s.turn = turn;
    Build(s);
    PointLoad(20, 20, -50e3);
  }

  void Restrain(int node, const std::vector<int>& freedoms)
  {
    ASSERT_EQ(TarqTest::Restrain(node, freedoms), 0);
  }

  void Pressure(double q, int loadCase = 0)
  {
    for (int p = 0; p < slab.divisions * slab.divisions; ++p) {
      double values[3] = {1, q, 0};
      int id = 0;
      ASSERT_EQ(ModelAPI_AddAttribute(kPlate, p, kFacePressure, 0, loadCase, values, nullptr, 0, &id), 0);
    }
  }

  // A vertical force at a grid node, put on a plate that has it as its
  // first corner (xi = eta = -1).
  void PointLoad(int i, int j, double fz, int loadCase = 0)
  {
    double values[6] = {0, 0, 0, fz, -1, -1};
    int id = 0;
    ASSERT_EQ(ModelAPI_AddAttribute(kPlate, j * slab.divisions + i, kPointForce, 0, loadCase, values, nullptr,
                                    0, &id),
              0);
  }

  void Solve()
  {
    ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
    ASSERT_EQ(ModelAPI_SolveProblem(path.c_str()), 0);
    int cases = -1;
    ASSERT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, &cases), 0);
    ASSERT_EQ(cases, slab.cases);
  }

  // DX DY DZ RX RY RZ of a node in case 0.
  std::vector<double> Displacement(int node)
  {
    std::vector<double> v(12, 0.0);
    EXPECT_EQ(ModelAPI_NodeResult(node, 0, 0, v.data()), 0);
    return v;
  }

  // The node forces (block 1) of a node in case 0: the reactions at
  // restrained freedoms, what the elements leave unbalanced at the others.
  std::vector<double> NodeForce(int node)
  {
    std::vector<double> v(12, 0.0);
    EXPECT_EQ(ModelAPI_NodeResult(node, 1, 0, v.data()), 0);
    return v;
  }

  // Every node value and plate record of a case of the open file, by
  // quantity: displacements, node forces, then the stresses (with the
  // transverse shears), moments and curvatures at the points; both plate
  // sets. The membrane strains are nil, the slab being held in its plane.
  std::vector<std::vector<double>> ReadCase(int loadCase)
  {
    const std::vector<int> selectors = {0, 3, 4};
    std::vector<std::vector<double>> all(2 + selectors.size());
    const int nodes = (slab.divisions + 1) * (slab.divisions + 1), plates = slab.divisions * slab.divisions;
    for (int node = 0; node < nodes; ++node)
      for (int block : {0, 1}) {
        double v[12] = {};
        EXPECT_EQ(ModelAPI_NodeResult(node, block, loadCase, v), 0);
        all[block].insert(all[block].end(), v, v + 6);
      }
    std::vector<double> values(1024);
    for (int plate = 0; plate < plates; ++plate)
      for (size_t k = 0; k < selectors.size(); ++k) {
        int points = 0, perPoint = 0;
        EXPECT_EQ(ModelAPI_PlateResult(plate, selectors[k], 0, 0, loadCase, 0, 0, &points, &perPoint, nullptr,
                                       values.data()),
                  0);
        EXPECT_GT(points * perPoint, 0);
        all[2 + k].insert(all[2 + k].end(), values.begin(), values.begin() + points * perPoint);
      }
    return all;
  }

  Slab slab;
};

TEST_F(StaticSolve, UniformPressureOnFreeSlabSettlesRigidly)
{
  Build(Slab{});
  const double q = 10e3;
  Pressure(q);
  Solve();
  const int nodes = (slab.divisions + 1) * (slab.divisions + 1);
  for (int node = 0; node < nodes; ++node) {
    const std::vector<double> d = Displacement(node);
    // The pressure acts along +Z: the slab settles upward by q / k.
    EXPECT_NEAR(d[2], q / slab.soil, 1e-12) << "node " << node;
    EXPECT_NEAR(d[3], 0.0, 1e-12);
    EXPECT_NEAR(d[4], 0.0, 1e-12);
    // The soil carries the load where it acts: nothing is left unbalanced
    // at the free DZ rows (a node carries up to q h² = 1e4 N).
    EXPECT_NEAR(NodeForce(node)[2], 0.0, 1e-6 * q) << "node " << node;
  }
  // No bending: the element mean moments in global axes vanish.
  for (int plate = 0; plate < slab.divisions * slab.divisions; ++plate) {
    int points = 0, perPoint = 0;
    std::vector<double> values(1024, 0.0);
    ASSERT_EQ(ModelAPI_PlateResult(plate, 3, 0, 1, 0, 1, 0, &points, &perPoint, nullptr, values.data()), 0);
    ASSERT_GT(points * perPoint, 0);
    for (int k = 0; k < points * perPoint; ++k)
      EXPECT_NEAR(values[k], 0.0, 1e-6) << "plate " << plate;
  }
  EXPECT_EQ(ModelAPI_CloseResultFile(), 0);
}

TEST_F(StaticSolve, PointLoadOnSlabOnSoilMatchesInfinitePlate)
{
  Slab s;
  s.side = 8.0;
  s.divisions = 40;
  Build(s);
  const double force = 50e3;
  PointLoad(20, 20, -force);
  Solve();
  const double rigidity = s.modulus * std::pow(s.thickness, 3) / (12.0 * (1.0 - s.poisson * s.poisson));
  const double expected = force / (8.0 * std::sqrt(s.soil * rigidity));
  EXPECT_NEAR(expected, 1.936e-4, 1e-7);
  // The load points down (-Z), and so does the slab under it.
  const double centre = -Displacement(NodeAt(20, 20))[2];
  EXPECT_NEAR(centre, expected, 0.03 * expected);
  RecordProperty("centre", std::to_string(centre));
  // The plates at the load bend: sagging moments far above round-off.
  int points = 0, perPoint = 0;
  std::vector<double> moments(1024, 0.0);
  ASSERT_EQ(ModelAPI_PlateResult(20 * 40 + 20, 3, 0, 1, 0, 1, 0, &points, &perPoint, nullptr, moments.data()),
            0);
  ASSERT_GE(perPoint, 2);
  EXPECT_GT(std::fabs(moments[0]), 0.01 * force);
  // The load sits on the plate's corner, on the grid's diagonal: the
  // reflection about that diagonal maps the plate and its first point onto
  // themselves and swaps x and y, so both moments are one moment.
  EXPECT_NEAR(moments[1], moments[0], 1e-9 * std::fabs(moments[0]));
  // The deflection falls away from the load.
  EXPECT_LT(-Displacement(NodeAt(25, 20))[2], centre);
}

// An envelope smooths a case and reads each plate's mean next: the means
// then come from the smoothing's own evaluation, and must be those read
// alone, bit for bit, codes included; a mean of another selection is
// evaluated as before. The smoothed rows are the plain average, in plate
// order, of the node values each plate gives alone. On a straight grid and
// on one turned by 30 degrees (the plates' axes then turn their moments).
TEST_F(StaticSolve, PlateMeansAfterSmoothingAreTheMeansReadAlone)
{
  for (const double turn : {0.0, M_PI / 6}) {
    SCOPED_TRACE(turn);
    LoadedGrid(turn);
    PointLoad(7, 31, -20e3);
    Solve();
    const int n = slab.divisions, plates = n * n;
    struct Mean {
      int points = 0, perPoint = 0;
      std::vector<int> codes = std::vector<int>(64, -7);
      std::vector<double> values = std::vector<double>(64, 0.0);
      bool operator==(const Mean& other) const
      {
        return points == other.points && perPoint == other.perPoint && codes == other.codes &&
               std::memcmp(values.data(), other.values.data(), values.size() * sizeof(double)) == 0;
      }
    };
    // Moments in global axes, and their principal values.
    auto means = [&](int subType) {
      std::vector<Mean> all(static_cast<size_t>(plates));
      for (int plate = 0; plate < plates; ++plate) {
        Mean& m = all[size_t(plate)];
        EXPECT_EQ(ModelAPI_PlateResult(plate, 3, 0, subType, 0, 1, 0, &m.points, &m.perPoint, m.codes.data(),
                                       m.values.data()),
                  0);
      }
      return all;
    };
    const std::vector<Mean> global = means(1), principal = means(3);
    ASSERT_EQ(global[20 * 40 + 20].points, 1);
    ASSERT_GE(global[20 * 40 + 20].perPoint, 3);
    // The node rows each plate gives alone, summed at the nodes in plate
    // order, then averaged.
    const size_t nodes = size_t((n + 1) * (n + 1));
    std::vector<double> sums(6 * nodes, 0.0);
    std::vector<int> counts(nodes, 0);
    auto corners = [&](int plate) {
      const int i = plate % n, j = plate / n;
      return std::vector<int>{NodeAt(i, j), NodeAt(i + 1, j), NodeAt(i + 1, j + 1), NodeAt(i, j + 1)};
    };
    for (int plate = 0; plate < plates; ++plate) {
      int points = 0, perPoint = 0;
      std::vector<double> rows(1024, 0.0);
      ASSERT_EQ(ModelAPI_PlateResult(plate, 3, -1, 1, 0, 2, 0, &points, &perPoint, nullptr, rows.data()), 0);
      ASSERT_EQ(points, 4);
      ASSERT_EQ(perPoint, 6);
      const std::vector<int> at = corners(plate);
      for (int k = 0; k < 4; ++k) {
        ++counts[size_t(at[size_t(k)])];
        for (int v = 0; v < 6; ++v)
          sums[6 * size_t(at[size_t(k)]) + size_t(v)] += rows[size_t(6 * k + v)];
      }
    }
    for (size_t node = 0; node < nodes; ++node)
      for (int v = 0; v < 6; ++v)
        sums[6 * node + size_t(v)] /= counts[node];
    int mismatched = 0;
    for (int plate = 0; plate < plates; ++plate) {
      int points = 0, perPoint = 0;
      std::vector<double> smoothed(1024, 0.0);
      ASSERT_EQ(ModelAPI_PlateResult(plate, 3, -1, 1, 0, 3, 0, &points, &perPoint, nullptr, smoothed.data()),
                0);
      ASSERT_EQ(points, 4);
      ASSERT_EQ(perPoint, 6);
      const std::vector<int> at = corners(plate);
      for (int k = 0; k < 4; ++k)
        mismatched +=
            std::memcmp(&smoothed[size_t(6 * k)], &sums[6 * size_t(at[size_t(k)])], 6 * sizeof(double)) != 0;
    }
    EXPECT_EQ(mismatched, 0);
    EXPECT_TRUE(means(1) == global);
    EXPECT_TRUE(means(3) == principal);
    EXPECT_EQ(ModelAPI_CloseResultFile(), 0);
  }
}

// The same slab and point load on a grid turned by 30 degrees: the plates'
// local x lies at 30 degrees to X, and their moments in global axes are
// those of the straight grid turned as a tensor.
TEST_F(StaticSolve, TurnedPlatesGiveTheSameGlobalMoments)
{
  auto moments = [&](double turn) {
    LoadedGrid(turn);
    Solve();
    int points = 0, perPoint = 0;
    std::vector<double> values(1024, 0.0);
    EXPECT_EQ(
        ModelAPI_PlateResult(20 * 40 + 20, 3, 0, 1, 0, 1, 0, &points, &perPoint, nullptr, values.data()), 0);
    EXPECT_EQ(ModelAPI_CloseResultFile(), 0);
    // Components xx, yy, zz, xy, yz, zx: the three of bending.
    return std::vector<double>{values[0], values[1], values[3]};
  };
  const std::vector<double> straight = moments(0.0);
  const double angle = M_PI / 6.0, c = std::cos(angle), s = std::sin(angle);
  const std::vector<double> turned = moments(angle);
  const double mx = c * c * straight[0] + s * s * straight[1] - 2 * c * s * straight[2];
  const double my = s * s * straight[0] + c * c * straight[1] + 2 * c * s * straight[2];
  const double mxy = c * s * (straight[0] - straight[1]) + (c * c - s * s) * straight[2];
  const double scale = std::fabs(straight[0]) + std::fabs(straight[1]);
  EXPECT_NEAR(turned[0], mx, 1e-6 * scale);
  EXPECT_NEAR(turned[1], my, 1e-6 * scale);
  EXPECT_NEAR(turned[2], mxy, 1e-6 * scale);
}

// Thin square plates without soil under uniform pressure; centre deflection
// against the Kirchhoff series solutions (Timoshenko), refining the mesh.
struct EdgeCase {
  const char* name;
  std::vector<int> edgeFreedoms;
  double coefficient; // w_c = coefficient q a^4 / D
};

class KirchhoffPlate : public StaticSolve, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(KirchhoffPlate, CentreDeflectionConverges)
{
  const EdgeCase& edge = GetParam();
  const double q = 1e3;
  double previousError = 1.0;
  for (int divisions : {8, 16, 32}) {
    ModelAPI_Close();
    ASSERT_EQ(ModelAPI_Init(), 0);
    Slab s;
    s.side = 1.0;
    s.divisions = divisions;
    s.modulus = 210e9;
    s.poisson = 0.3;
    s.thickness = 0.01;
    s.soil = 0.0;
    Build(s);
    for (int k = 0; k <= divisions; ++k)
      for (int node : {NodeAt(k, 0), NodeAt(k, divisions), NodeAt(0, k), NodeAt(divisions, k)})
        Restrain(node, edge.edgeFreedoms);
    Pressure(q);
    Solve();
    const double rigidity = s.modulus * std::pow(s.thickness, 3) / (12.0 * (1.0 - s.poisson * s.poisson));
    const double expected = edge.coefficient * q / rigidity;
    // The pressure acts along +Z, and the centre moves along it.
    const double centre = Displacement(NodeAt(divisions / 2, divisions / 2))[2];
    const double error = std::fabs(centre - expected) / expected;
    RecordProperty(std::string(edge.name) + std::to_string(divisions), std::to_string(centre / expected));
    EXPECT_LT(error, previousError) << divisions;
    previousError = error;
    EXPECT_EQ(ModelAPI_CloseResultFile(), 0);
  }
  EXPECT_LT(previousError, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Edges, KirchhoffPlate,
                         ::testing::Values(EdgeCase{"SimplySupported", {2}, 0.00406235},
                                           EdgeCase{"Clamped", {2, 3, 4}, 0.00126532}),
                         [](const auto& info) { return std::string(info.param.name); });

// A uniform rise of the node temperatures stretches a slab free in its
// plane by alpha dT in every direction, from the node held in X and Y, and
// leaves it unstressed. Held on its edges in its plane it cannot grow: the
// membrane takes sigma = -E alpha dT / (1 - nu) in both directions, which
// the supports of each edge carry.
TEST_F(StaticSolve, NodeTemperaturesStretchTheSlabFreely)
{
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "edges held" : "free");
    Restart();
    Slab s;
    s.side = 4.0;
    s.divisions = 4;
    s.soil = 0.0;
    s.inPlaneRestrained = false;
    s.expansion = 1e-5;
    Build(s);
    const double rise = 30.0;
    for (int j = 0; j <= s.divisions; ++j)
      for (int i = 0; i <= s.divisions; ++i) {
        const int node = NodeAt(i, j);
        const bool edge = i == 0 || j == 0 || i == s.divisions || j == s.divisions;
        if (node == NodeAt(0, 0) || (held && edge))
          Restrain(node, {0, 1, 2, 3, 4, 5});
        else if (node == NodeAt(s.divisions, 0))
          Restrain(node, {1, 2, 3, 4, 5});
        else
          Restrain(node, {2, 3, 4, 5});
        double values[3] = {0, rise, -1};
        int id = 0;
        ASSERT_EQ(ModelAPI_AddAttribute(kNode, node, kNodeTemperature, 0, 0, values, nullptr, 0, &id), 0);
      }
    Solve();
    const double strain = s.expansion * rise, h = s.side / s.divisions;
    for (int j = 0; j <= s.divisions; ++j)
      for (int i = 0; i <= s.divisions; ++i) {
        const std::vector<double> d = Displacement(NodeAt(i, j));
        EXPECT_NEAR(d[0], held ? 0.0 : strain * i * h, 1e-9) << i << " " << j;
        EXPECT_NEAR(d[1], held ? 0.0 : strain * j * h, 1e-9) << i << " " << j;
      }
    const double sigma = held ? -s.modulus * strain / (1.0 - s.poisson) : 0.0;
    const double scale = s.modulus * strain;
    for (int p = 0; p < s.divisions * s.divisions; ++p) {
      int points = 0, perPoint = 0, codes[64] = {};
      double values[64 * 8] = {};
      ASSERT_EQ(ModelAPI_PlateResult(p, 0, 0, 0, 0, 0, 0, &points, &perPoint, codes, values), 0);
      ASSERT_GT(points, 0);
      ASSERT_GE(perPoint, 3);
      for (int i = 0; i < points; ++i) {
        EXPECT_NEAR(values[perPoint * i], sigma, 1e-9 * scale) << p << " " << i;
        EXPECT_NEAR(values[perPoint * i + 1], sigma, 1e-9 * scale) << p << " " << i;
        EXPECT_NEAR(values[perPoint * i + 2], 0.0, 1e-9 * scale) << p << " " << i;
      }
    }
    if (held) {
      // The far edge's supports push back with sigma t over its length.
      double far = 0.0;
      for (int j = 0; j <= s.divisions; ++j)
        far += NodeForce(NodeAt(s.divisions, j))[0];
      EXPECT_NEAR(std::fabs(far) / (-sigma * s.thickness * s.side), 1.0, 1e-9);
    }
    EXPECT_EQ(ModelAPI_CloseResultFile(), 0);
  }
}

// What stops a solve before any element is formed, and the checks of the
// result reads.
TEST_F(StaticSolve, RefusedSolvesAndReads)
{
  EXPECT_EQ(ModelAPI_SolveProblem(path.c_str()), 11);
  Slab s;
  s.divisions = 2;
  Build(s);
  EXPECT_EQ(ModelAPI_SetProblem(6, 0), 10);
  ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
  const std::string missing = (std::filesystem::path(path) / "no" / "file.lsr").string();
  EXPECT_EQ(ModelAPI_SolveProblem(missing.c_str()), 12);
  Pressure(1e3);
  ASSERT_EQ(ModelAPI_SolveProblem(path.c_str()), 0);
  int cases = 0;
  ASSERT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, &cases), 0);
  bool open = false;
  ASSERT_EQ(ModelAPI_IsOpenResultFile(&open), 0);
  EXPECT_TRUE(open);
  int count = 0;
  ASSERT_EQ(ModelAPI_NumResultCase(&count), 0);
  EXPECT_EQ(count, 1);
  double values[12];
  EXPECT_EQ(ModelAPI_NodeResult(0, 0, 1, values), 17);
  EXPECT_EQ(ModelAPI_NodeResult(0, 2, 0, values), 15);
  int nodes = 0;
  ASSERT_EQ(ModelAPI_NumElement(0, &nodes), 0);
  EXPECT_EQ(ModelAPI_NodeResult(-1, 0, 0, values), 7);
  EXPECT_EQ(ModelAPI_NodeResult(nodes, 0, 0, values), 7);
  int points = 0, perPoint = 0;
  EXPECT_EQ(ModelAPI_PlateResult(0, 10, 0, 0, 0, 0, 0, &points, &perPoint, nullptr, values), 15);
  EXPECT_EQ(ModelAPI_CloseResultFile(), 0);
  ASSERT_EQ(ModelAPI_IsOpenResultFile(&open), 0);
  EXPECT_FALSE(open);
}

// A plate cannot be given a property that is not there: the refusal
// leaves it with its own, and the slab solves.
TEST_F(StaticSolve, PropertyNotThereIsRefused)
{
  Slab s;
  s.divisions = 2;
  Build(s);
  Pressure(1e3);
  EXPECT_EQ(ModelAPI_SetElementProperty(kPlate, 3, 7), 16);
  int property = -1;
  ASSERT_EQ(ModelAPI_ElementProperty(kPlate, 3, &property), 0);
  EXPECT_EQ(property, 0);
  ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
  EXPECT_EQ(ModelAPI_SolveProblem(path.c_str()), 0);
}

TEST_F(StaticSolve, NoFreeEquationIsNotSolved)
{
  Slab s;
  s.divisions = 1;
  Build(s);
  Pressure(1e3);
  for (int node = 0; node < 4; ++node)
    Restrain(node, {2, 3, 4});
  ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
  EXPECT_EQ(ModelAPI_SolveProblem(path.c_str()), 12);
}

// A solve refused for its model says why after "ERRORE:": an element that
// no element type of the analysis serves (a shell of nine nodes, of six),
// a model without a load case, one with every freedom held.
TEST_F(StaticSolve, RefusedSolvesSayWhy)
{
  const struct {
    const char* model;
    std::function<void()> build;
    const char* why;
    int loadCases = 1;
    std::vector<int> held = {0};
  } cases[] = {
      {"nine-node shell",
       [] {
         ASSERT_EQ(ModelAPI_SetNumElement(kNode, 9), 0);
         for (int j = 0; j < 3; ++j)
           for (int i = 0; i < 3; ++i) {
             double xyz[3] = {0.5 * i, 0.5 * j, 0.0};
             ASSERT_EQ(ModelAPI_SetNodeCoord(j * 3 + i, xyz), 0);
           }
         ASSERT_EQ(ModelAPI_SetNumElement(kPlate, 1), 0);
         int nodes[9] = {0, 1, 2, 5, 8, 7, 6, 3, 4};
         ASSERT_EQ(ModelAPI_SetElemConnection(kPlate, 0, 9, nodes), 0);
       },
       "\r\nPiastra 1 di 9 nodi: nessun elemento per la sua proprietà in questa analisi."},
      {"six-node shell",
       [] {
         ASSERT_EQ(ModelAPI_SetNumElement(kNode, 6), 0);
         const double at[6][2] = {{0, 0}, {0.5, 0}, {1, 0}, {0.5, 0.5}, {0, 1}, {0, 0.5}};
         for (int n = 0; n < 6; ++n) {
           double xyz[3] = {at[n][0], at[n][1], 0.0};
           ASSERT_EQ(ModelAPI_SetNodeCoord(n, xyz), 0);
         }
         ASSERT_EQ(ModelAPI_SetNumElement(kPlate, 1), 0);
         int nodes[6] = {0, 1, 2, 3, 4, 5};
         ASSERT_EQ(ModelAPI_SetElemConnection(kPlate, 0, 6, nodes), 0);
       },
       "\r\nPiastra 1 di 6 nodi: nessun elemento per la sua proprietà in questa analisi."},
      {"no load case", SquarePlate, "\r\nNessun caso di carico.", 0},
      {"every freedom held",
       SquarePlate,
       "\r\nNessuna equazione da risolvere: ogni grado di libertà è vincolato.",
       1,
       {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    ModelAPI_Close();
    ASSERT_EQ(ModelAPI_Init(), 0);
    c.build();
    int property = 0;
    ASSERT_EQ(TarqTest::AddPlateProperty(30e9, 0.2, 0.2, 0.0, property), 0);
    ASSERT_EQ(ModelAPI_SetElementProperty(kPlate, 0, property), 0);
    ASSERT_EQ(ModelAPI_SetNumLoadCase(c.loadCases), 0);
    double q[3] = {1, -1e3, 0};
    int id = 0;
    if (c.loadCases > 0)
      ASSERT_EQ(ModelAPI_AddAttribute(kPlate, 0, kFacePressure, 0, 0, q, nullptr, 0, &id), 0);
    for (int node : c.held)
      ASSERT_EQ(TarqTest::Restrain(node, {0, 1, 2, 3, 4, 5}), 0);
    TarqTest::OutputRecorder output;
    ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
    EXPECT_EQ(ModelAPI_SolveProblem(path.c_str()), 12);
    const std::vector<std::string>& texts = output.Texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], "\r\nERRORE:");
    EXPECT_EQ(texts.back(), c.why);
  }
}

// The result exports stage by stage: their checks in order, then what
// they read from a solved slab.
TEST_F(StaticSolve, ResultExportsCheckThenRead)
{
  char label[64] = {};
  int count = 0, points = 0, perPoint = 0, ids[16] = {};
  double values[256] = {}, positions[8] = {1.0}, local[12] = {}, global[12] = {};
  bool flags[12] = {};
  struct Check {
    const char* name;
    std::function<int()> call;
    int expected;
  };
  // Every export of results that needs a problem and its results. The
  // checks outlive this call: they keep the case number by value.
  auto all = [&](int expected, int beamCase = 0) {
    return std::vector<Check>{
        {"ResultCaseData", [&] { return ModelAPI_ResultCaseData(0, label, 64); }, expected},
        {"BrickResult", [&] { return ModelAPI_BrickResult(0, 0, 1, 0, 0, &points, &perPoint, values); },
         expected},
        {"BeamResult",
         [&, beamCase] {
           return ModelAPI_BeamResult(0, 0, beamCase, 2, &points, &perPoint, positions, values);
         },
         expected},
        {"BeamPosResult",
         [&, beamCase] { return ModelAPI_BeamPosResult(0, 0, beamCase, 1, positions, values); }, expected},
        {"BeamEndRelResult", [&, beamCase] { return ModelAPI_BeamEndRelResult(0, beamCase, flags, values); },
         expected},
        {"BeamDispl", [&, beamCase] { return ModelAPI_BeamDispl(0, beamCase, 2, values, local, global); },
         expected},
        {"BeamPosDispl", [&, beamCase] { return ModelAPI_BeamPosDispl(0, beamCase, 0.0, local, global); },
         expected},
        {"PlateResultValid", [&] { return ModelAPI_PlateResultValid(0, ids, &count); }, expected},
        {"BrickResultValid", [&] { return ModelAPI_BrickResultValid(0, ids, &count); }, expected},
        {"PlateVIDLabel", [&] { return ModelAPI_PlateVIDLabel(0, 0, 0, label); }, expected},
        {"BrickResultLabel", [&] { return ModelAPI_BrickResultLabel(0, 0, 1, &count, label); }, expected},
        {"NumResultCase", [&] { return ModelAPI_NumResultCase(&count); }, expected},
    };
  };
  auto run = [](const std::vector<Check>& checks, const char* stage) {
    for (const Check& check : checks)
      EXPECT_EQ(check.call(), check.expected) << stage << ": " << check.name;
  };
  bool open = true;

  ASSERT_EQ(ModelAPI_Close(), 0);
  run(all(3), "no model");
  EXPECT_EQ(ModelAPI_IsOpenResultFile(&open), 3);

  ASSERT_EQ(ModelAPI_Init(), 0);
  Slab s;
  s.divisions = 2;
  Build(s);
  Pressure(1e3);
  run(all(10), "no problem");
  ASSERT_EQ(ModelAPI_IsOpenResultFile(&open), 0);
  EXPECT_FALSE(open);

  ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
  run(all(13), "no results");
  // Beam functions test the case against the load cases before the
  // results; the others after.
  run({{"BeamResult", [&] { return ModelAPI_BeamResult(0, 0, 1, 2, &points, &perPoint, positions, values); },
        17},
       {"BeamEndRelResult", [&] { return ModelAPI_BeamEndRelResult(0, 1, flags, values); }, 17},
       {"BrickResult", [&] { return ModelAPI_BrickResult(0, 0, 1, 1, 0, &points, &perPoint, values); }, 13},
       // An unknown kind keeps the attached problem.
       {"SetProblem 6", [&] { return ModelAPI_SetProblem(6, 0); }, 10},
       {"still attached", [&] { return ModelAPI_NumResultCase(&count); }, 13}},
      "no results");

  ASSERT_EQ(ModelAPI_SolveProblem(path.c_str()), 0);
  int cases = 0;
  ASSERT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, &cases), 0);
  ASSERT_EQ(cases, 1);
  run({{"PlateResult selector -1",
        [&] { return ModelAPI_PlateResult(0, -1, 0, 0, 0, 0, 0, &points, &perPoint, nullptr, values); }, 15},
       {"ResultCaseData case", [&] { return ModelAPI_ResultCaseData(1, label, 64); }, 17},
       {"BrickResult case", [&] { return ModelAPI_BrickResult(0, 0, 1, 1, 0, &points, &perPoint, values); },
        17},
       {"BrickResult block", [&] { return ModelAPI_BrickResult(0, 2, 1, 0, 0, &points, &perPoint, values); },
        15},
       {"BeamResult case",
        [&] { return ModelAPI_BeamResult(0, 0, 1, 2, &points, &perPoint, positions, values); }, 17},
       {"BeamResult block",
        [&] { return ModelAPI_BeamResult(0, 2, 0, 2, &points, &perPoint, positions, values); }, 15},
       {"BeamPosResult block", [&] { return ModelAPI_BeamPosResult(0, -1, 0, 1, positions, values); }, 15},
       {"BrickResultLabel block", [&] { return ModelAPI_BrickResultLabel(0, 2, 1, &count, label); }, 15},
       {"PlateVIDLabel selector", [&] { return ModelAPI_PlateVIDLabel(10, 0, 0, label); }, 15},
       {"PlateVIDLabel missing", [&] { return ModelAPI_PlateVIDLabel(0, 3, 7, label); }, 18},
       {"PlateVIDLabel missing, second table", [&] { return ModelAPI_PlateVIDLabel(6, 3, 0, label); }, 18},
       {"PlateVIDLabel column", [&] { return ModelAPI_PlateVIDLabel(9, 4, 0, label); }, 18},
       {"PlateVIDLabel past the last", [&] { return ModelAPI_PlateVIDLabel(9, 1, 4, label); }, 18}},
      "results");

  // Quad4 shells: stresses 0, 2, 3 in the first block, strains 1, 4 in the
  // second, merged and sorted; a plate, brick or beam the model lacks is
  // refused, its outputs untouched.
  count = -1;
  ASSERT_EQ(ModelAPI_PlateResultValid(3, ids, &count), 0);
  EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{0, 1, 2, 3, 4}));
  count = -1;
  EXPECT_EQ(ModelAPI_PlateResultValid(4, ids, &count), 7);
  EXPECT_EQ(ModelAPI_BrickResultValid(0, ids, &count), 7);
  EXPECT_EQ(ModelAPI_BrickResultLabel(0, 0, 1, &count, label), 7);
  EXPECT_EQ(count, -1);
  points = perPoint = -1;
  EXPECT_EQ(ModelAPI_BeamResult(0, 0, 0, 2, &points, &perPoint, positions, values), 7);
  EXPECT_EQ(points, -1);

  // Selectors 1 and 5 read the second block, 3 the first.
  for (int selector : {1, 3, 5}) {
    points = perPoint = 0;
    ASSERT_EQ(ModelAPI_PlateResult(0, selector, -1, 0, 0, 0, 0, &points, &perPoint, nullptr, values), 0);
    EXPECT_GT(points * perPoint, 0) << selector;
  }

  struct LabelCase {
    int selector, column, n;
    const char* label;
  };
  for (const LabelCase& c : {LabelCase{3, 0, 2, "xy"}, LabelCase{5, 0, 3, "RX"}, LabelCase{0, 3, 6, "DP"},
                             LabelCase{9, 1, 2, "TauXZ"}}) {
    std::strcpy(label, "kept");
    EXPECT_EQ(ModelAPI_PlateVIDLabel(c.selector, c.column, c.n, label), 0) << c.selector;
    EXPECT_STREQ(label, c.label) << c.selector;
  }

  // Result-case labels follow the name rule: cut to length - 1 with 8.
  char name[64] = {};
  double data[5];
  ASSERT_EQ(ModelAPI_LoadCaseData(0, name, 64, data), 0);
  const std::string title = name;
  ASSERT_GT(title.size(), 1u);
  const int n = static_cast<int>(title.size());
  struct CutCase {
    int length;
    int result;
    std::string text;
  };
  for (const CutCase& c : {CutCase{n + 1, 0, title}, CutCase{n, 8, title.substr(0, title.size() - 1)},
                           CutCase{1, 8, ""}, CutCase{0, 8, "kept"}, CutCase{-1, 8, "kept"}}) {
    std::strcpy(label, "kept");
    EXPECT_EQ(ModelAPI_ResultCaseData(0, label, c.length), c.result) << c.length;
    EXPECT_EQ(std::string(label), c.text) << c.length;
  }

  // Without a problem a file is opened by a reader of its kind: one of no
  // reader (quasi-static, or unknown) answers 13 and attaches nothing.
  ASSERT_EQ(ModelAPI_CloseResultFile(), 0);
  ASSERT_EQ(ModelAPI_Init(), 0);
  Build(s);
  EXPECT_EQ(ModelAPI_OpenResultFile(path.c_str(), 9, &cases), 13);
  EXPECT_EQ(ModelAPI_OpenResultFile(path.c_str(), 3, &cases), 13);
  EXPECT_EQ(ModelAPI_NumResultCase(&count), 10);
  ASSERT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, nullptr), 0);
  ASSERT_EQ(ModelAPI_NumResultCase(&count), 0);
  EXPECT_EQ(count, 1);
  const std::string graph = (std::filesystem::path(path) / "no" / "graph.txt").string();
  EXPECT_EQ(ModelAPI_SaveGraph(graph.c_str(), 0), 5);
}

// A slab on soil held down at four nodes: the reactions there and the soil
// pressure k w over the slab together carry the load, and the free DZ rows
// stay balanced.
TEST_F(StaticSolve, SupportReactionsAndSoilCarryTheLoad)
{
  Slab s;
  s.soil = 2e6; // soft, so that the supports take a good part
  Build(s);
  const double q = 10e3;
  Pressure(q);
  const int n = s.divisions;
  const std::vector<int> supports = {NodeAt(2, 2), NodeAt(6, 2), NodeAt(2, 6), NodeAt(6, 6)};
  for (int node : supports)
    Restrain(node, {2});
  Solve();
  double reactions = 0.0;
  for (int node : supports)
    reactions += NodeForce(node)[2];
  for (int node = 0; node < (n + 1) * (n + 1); ++node) {
    if (std::find(supports.begin(), supports.end(), node) != supports.end())
      continue;
    EXPECT_NEAR(NodeForce(node)[2], 0.0, 1e-6 * q) << "node " << node;
  }
  // k times the integral of the bilinear w: each square plate's area times
  // the mean of its corners.
  const double h = s.side / n;
  double soil = 0.0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      soil += s.soil * h * h * 0.25 *
              (Displacement(NodeAt(i, j))[2] + Displacement(NodeAt(i + 1, j))[2] +
               Displacement(NodeAt(i + 1, j + 1))[2] + Displacement(NodeAt(i, j + 1))[2]);
  // On the slab: the pressure (q along +Z), the reactions, and the soil's
  // -k w; they balance.
  const double load = q * s.side * s.side;
  // Both push back against the load.
  EXPECT_LT(reactions, -0.1 * load);
  EXPECT_GT(soil, 0.1 * load);
  EXPECT_NEAR(load + reactions - soil, 0.0, 1e-6 * load) << reactions << " and " << soil;
  EXPECT_EQ(ModelAPI_CloseResultFile(), 0);
}

// Element results are formed element by element for all cases at once;
// each case must read as if it had been solved alone. 65 x 65 plates make
// two blocks of records.
TEST_F(StaticSolve, CasesTogetherEqualCasesAlone)
{
  Slab s;
  s.divisions = 65;
  auto load = [&](int which, int loadCase) {
    if (which == 0)
      Pressure(-5e3, loadCase);
    if (which == 1)
      PointLoad(10, 12, -50e3, loadCase);
    if (which == 2) {
      Pressure(2e3, loadCase);
      PointLoad(60, 61, -80e3, loadCase);
    }
  };
  auto read = [&](int loadCase) { return ReadCase(loadCase); };

  std::vector<std::vector<std::vector<double>>> alone;
  for (int which = 0; which < 3; ++which) {
    ASSERT_EQ(ModelAPI_Close(), 0);
    ASSERT_EQ(ModelAPI_Init(), 0);
    Build(s);
    load(which, 0);
    Solve();
    alone.push_back(read(0));
    ASSERT_EQ(ModelAPI_CloseResultFile(), 0);
  }
  // Each quantity to round-off of its largest value over the cases; node
  // forces of free rows are round-off themselves (below 1e-6 N).
  std::vector<double> tolerance(alone[0].size(), 0.0);
  for (size_t g = 0; g < tolerance.size(); ++g) {
    for (const auto& kase : alone)
      for (double v : kase[g])
        tolerance[g] = std::max(tolerance[g], 1e-9 * std::fabs(v));
    ASSERT_GT(tolerance[g], 0.0) << "quantity " << g;
  }
  tolerance[1] = std::max(tolerance[1], 1e-6);
  ASSERT_EQ(ModelAPI_Close(), 0);
  ASSERT_EQ(ModelAPI_Init(), 0);
  s.cases = 3;
  Build(s);
  for (int which = 0; which < 3; ++which)
    load(which, which);
  Solve();
  for (int c = 0; c < 3; ++c) {
    const std::vector<std::vector<double>> together = read(c);
    for (size_t g = 0; g < tolerance.size(); ++g) {
      ASSERT_EQ(together[g].size(), alone[c][g].size());
      int differing = 0;
      for (size_t k = 0; k < together[g].size(); ++k)
        if (std::fabs(together[g][k] - alone[c][g][k]) > tolerance[g] && differing++ == 0)
          ADD_FAILURE() << "case " << c << ", quantity " << g << ", value " << k << ": " << together[g][k]
                        << " alone " << alone[c][g][k];
      EXPECT_EQ(differing, 0) << "case " << c << ", quantity " << g;
    }
  }
  EXPECT_EQ(ModelAPI_CloseResultFile(), 0);
}

// A model whose results would pass one file's limit is solved once per
// slice of its cases, each slice its own whole result file: the file of a
// slice holds exactly the values the one file of every case holds, names
// its cases after the model's, and is no file of the whole model.
TEST_F(StaticSolve, SlicesOfTheCasesEqualTheWholeFile)
{
  Slab s;
  s.divisions = 12;
  s.cases = 4;
  Build(s);
  Pressure(-5e3, 0);
  PointLoad(3, 4, -50e3, 1);
  Pressure(2e3, 2);
  PointLoad(9, 10, -80e3, 2);
  PointLoad(6, 6, 30e3, 3);
  for (int c = 0; c < s.cases; ++c)
    ASSERT_EQ(ModelAPI_SetLoadCaseName(c, ("Case " + std::to_string(c + 1)).c_str()), 0);
  Solve();
  std::vector<std::vector<std::vector<double>>> whole;
  for (int c = 0; c < s.cases; ++c)
    whole.push_back(ReadCase(c));
  const auto wholeBytes = std::filesystem::file_size(path);

  // While a file is open its cases keep their meaning; a slice must lie
  // within the model's cases.
  EXPECT_NE(ModelAPI_SetResultCases(1, 2), 0);
  ASSERT_EQ(ModelAPI_CloseResultFile(), 0);
  for (auto [first, count] : std::vector<std::pair<int, int>>{{-1, 2}, {1, -1}, {3, 2}, {4, 1}, {0, 5}})
    EXPECT_NE(ModelAPI_SetResultCases(first, count), 0) << first << ", " << count;

  struct Slice {
    int first, count;
  };
  const std::string base = path + ".slice";
  for (const Slice slice : {Slice{0, 1}, Slice{1, 3}, Slice{2, 2}}) {
    SCOPED_TRACE("slice from " + std::to_string(slice.first) + ", " + std::to_string(slice.count) + " cases");
    const std::string file = base + std::to_string(slice.first) + ".lsr";
    ASSERT_EQ(ModelAPI_SetResultCases(slice.first, slice.count), 0);
    ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
    ASSERT_EQ(ModelAPI_SolveProblem(file.c_str()), 0);
    int cases = -1;
    ASSERT_EQ(ModelAPI_OpenResultFile(file.c_str(), 0, &cases), 0);
    EXPECT_EQ(cases, slice.count);
    // Header, set tables and case areas of the slice's cases only: every
    // case area of this mesh is the same size.
    const auto bytes = std::filesystem::file_size(file);
    EXPECT_LT(bytes, wholeBytes);
    EXPECT_GT(bytes, wholeBytes * slice.count / s.cases / 2);
    for (int i = 0; i < slice.count; ++i) {
      char name[64] = {};
      EXPECT_EQ(ModelAPI_ResultCaseData(i, name, sizeof name), 0);
      EXPECT_STREQ(name, ("Case " + std::to_string(slice.first + i + 1)).c_str());
      const auto read = ReadCase(i);
      const auto& expected = whole[static_cast<size_t>(slice.first + i)];
      for (size_t g = 0; g < read.size(); ++g)
        EXPECT_EQ(read[g], expected[g]) << "case " << slice.first + i << ", quantity " << g;
    }
    double v[12] = {};
    EXPECT_NE(ModelAPI_NodeResult(0, 0, slice.count, v), 0);
    ASSERT_EQ(ModelAPI_CloseResultFile(), 0);
    // Read as a file of every case it is refused, not misread.
    ASSERT_EQ(ModelAPI_SetResultCases(0, 0), 0);
    EXPECT_NE(ModelAPI_OpenResultFile(file.c_str(), 0, &cases), 0);
    std::filesystem::remove(file);
  }
  // Every case again: the one file reads as before.
  ASSERT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, nullptr), 0);
  EXPECT_EQ(ReadCase(3), whole[3]);
  EXPECT_EQ(ModelAPI_CloseResultFile(), 0);
}

// One solve writes the cases in several files: each file holds exactly
// what the file of every case holds for its slice, read after
// ModelAPI_SetResultCases of that slice; the system is factorised once
// (the trace announces each factorisation). Slices that miss a case or
// pass the last, or a problem of another kind, are refused before any
// work.
TEST_F(StaticSolve, OneSolveWritesTheSlicesOfTheCases)
{
  static std::string said;
  ASSERT_EQ(ModelAPI_StdOut([](const char* text) { said += text; }), 0);
  Slab s;
  s.divisions = 8;
  s.cases = 5;
  Build(s);
  Pressure(-5e3, 0);
  PointLoad(3, 4, -50e3, 1);
  Pressure(2e3, 2);
  PointLoad(6, 6, 30e3, 3);
  PointLoad(1, 7, -20e3, 4);
  Solve();
  std::vector<std::vector<std::vector<double>>> whole;
  for (int c = 0; c < s.cases; ++c)
    whole.push_back(ReadCase(c));
  ASSERT_EQ(ModelAPI_CloseResultFile(), 0);

  const std::string base = path + ".part";
  const std::vector<std::string> names = {base + "1.lsr", base + "2.lsr", base + "3.lsr"};
  const char* paths[3] = {names[0].c_str(), names[1].c_str(), names[2].c_str()};
  for (const auto& counts : std::vector<std::vector<int>>{{2, 2}, {2, 4}, {0, 5}, {6}})
    EXPECT_EQ(ModelAPI_SolveProblemInFiles(int(counts.size()), paths, counts.data()), 17) << counts.size();
  EXPECT_EQ(ModelAPI_SolveProblemInFiles(1, nullptr, nullptr), 17);

  const int counts[3] = {2, 1, 2};
  ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
  said.clear();
  ASSERT_EQ(ModelAPI_SolveProblemInFiles(3, paths, counts), 0);
  int factorisations = 0;
  for (size_t at = said.find("Soluzione in corso"); at != std::string::npos;
       at = said.find("Soluzione in corso", at + 1))
    ++factorisations;
  EXPECT_EQ(factorisations, 1);
  for (int file = 0, first = 0; file < 3; first += counts[file++]) {
    SCOPED_TRACE(file);
    ASSERT_EQ(ModelAPI_SetResultCases(first, counts[file]), 0);
    int cases = -1;
    ASSERT_EQ(ModelAPI_OpenResultFile(paths[file], 0, &cases), 0);
    EXPECT_EQ(cases, counts[file]);
    for (int i = 0; i < counts[file]; ++i)
      EXPECT_EQ(ReadCase(i), whole[size_t(first + i)]) << "case " << first + i;
    ASSERT_EQ(ModelAPI_CloseResultFile(), 0);
  }
  ASSERT_EQ(ModelAPI_SetResultCases(0, 0), 0);
  // One file: every case, as ModelAPI_SolveProblem writes it.
  const int all = s.cases;
  ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
  ASSERT_EQ(ModelAPI_SolveProblemInFiles(1, paths, &all), 0);
  ASSERT_EQ(ModelAPI_OpenResultFile(paths[0], 0, nullptr), 0);
  for (int c = 0; c < s.cases; ++c)
    EXPECT_EQ(ReadCase(c), whole[size_t(c)]) << "case " << c;
  ASSERT_EQ(ModelAPI_CloseResultFile(), 0);
  // Natural frequencies write no slices.
  ASSERT_EQ(ModelAPI_SetProblem(2, 0xffff), 0);
  EXPECT_EQ(ModelAPI_SolveProblemInFiles(1, paths, &all), 10);
  ModelAPI_StdOut(nullptr);
  for (const std::string& name : names)
    std::filesystem::remove(name);
}

// A stop asked while the stiffness is assembled, while the system is
// factorised (the factorisation goes on beside the caller, who is asked
// meanwhile) or after it, while the element results are formed, fails the
// solve without a word; the stop function is not asked again, the file is
// closed and offers no results.
TEST_F(StaticSolve, StopDuringTheSolveWritesNoResults)
{
  static int polls = 0, stopAt = -1, firstAfterAssembly = 0;
  static std::string said;
  ASSERT_EQ(ModelAPI_StdOut([](const char* text) { said += text; }), 0);
  ASSERT_EQ(ModelAPI_StopProcess([] {
              ++polls;
              if (firstAfterAssembly == 0 && said.ends_with("Soluzione in corso..."))
                firstAfterAssembly = polls;
              return polls == stopAt;
            }),
            0);
  Slab s;
  s.divisions = 4;
  s.cases = 2;
  Build(s);
  Pressure(-1e3, 0);
  Pressure(-2e3, 1);
  // A whole solve first, to count the polls: those of the assembly, at
  // least one while the system is factorised, then one per element for
  // its results.
  said.clear();
  Solve();
  EXPECT_EQ(ModelAPI_CloseResultFile(), 0);
  ASSERT_GT(firstAfterAssembly, s.divisions * s.divisions);
  ASSERT_GE(polls, firstAfterAssembly + s.divisions * s.divisions);
  const struct {
    const char* when;
    int at;
  } cuts[] = {{"assembly", 1}, {"factorisation", firstAfterAssembly}, {"after it", firstAfterAssembly + 1}};
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.when);
    polls = 0;
    stopAt = cut.at;
    said.clear();
    ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
    EXPECT_NE(ModelAPI_SolveProblem(path.c_str()), 0);
    EXPECT_EQ(polls, cut.at);
    EXPECT_EQ(said.find("singolare"), std::string::npos) << said;
    EXPECT_EQ(said.find("Scrittura risultati"), std::string::npos) << said;
    bool open = true;
    EXPECT_EQ(ModelAPI_IsOpenResultFile(&open), 0);
    EXPECT_FALSE(open);
    int cases = 0;
    EXPECT_NE(ModelAPI_OpenResultFile(path.c_str(), 0, &cases), 0);
  }
  ASSERT_EQ(ModelAPI_StopProcess(nullptr), 0);
  ASSERT_EQ(ModelAPI_StdOut(nullptr), 0);
}

// A stop asked while a large system is factorised returns at once, long
// before the factorisation would have ended; the factorisation it leaves
// behind holds nothing of the caller's. A new model's solve waits for it to
// leave the solver libraries (their BLAS serves one thread at a time), and
// is still stopped at once meanwhile; let be, it solves right. The
// factorisation's length is measured in the same run: its polls come at
// the library's poll interval, those of the element results that follow it
// one per element, much faster; that run stops there.
TEST_F(StaticSolve, StopDuringALongFactorisationReturnsAtOnce)
{
  using Clock = std::chrono::steady_clock;
  static std::string said;
  static std::vector<Clock::time_point> polls;
  static int stopAt = 0;
  ASSERT_EQ(ModelAPI_StdOut([](const char* text) { said += text; }), 0);
  ASSERT_EQ(ModelAPI_StopProcess([] {
              if (!said.ends_with("Soluzione in corso..."))
                return false;
              polls.push_back(Clock::now());
              const size_t n = polls.size();
              if (stopAt == 0)
                return n >= 3 && polls[n - 1] - polls[n - 2] < std::chrono::milliseconds(5);
              return static_cast<int>(n) == stopAt;
            }),
            0);
  Slab big;
  big.side = 25.0;
  big.divisions = 100;
  Build(big);
  Pressure(-5e3);
  said.clear();
  ASSERT_EQ(ModelAPI_SetProblem(0, 1), 0);
  EXPECT_NE(ModelAPI_SolveProblem(path.c_str()), 0);
  ASSERT_GE(polls.size(), 4u) << "the factorisation is too short to show a stop within it";
  const auto factorisation = polls[polls.size() - 2] - polls.front();

  // Stopped at the second poll of the factorisation.
  polls.clear();
  said.clear();
  stopAt = 2;
  ASSERT_EQ(ModelAPI_SetProblem(0, 1), 0);
  EXPECT_NE(ModelAPI_SolveProblem(path.c_str()), 0);
  ASSERT_EQ(polls.size(), 2u);
  const Clock::time_point stopped = polls.back();
  EXPECT_LT((Clock::now() - stopped) * 2, factorisation)
      << "factorisation " << std::chrono::duration<double>(factorisation).count() << " s";
  EXPECT_EQ(said.find("singolare"), std::string::npos) << said;
  int cases = 0;
  EXPECT_NE(ModelAPI_OpenResultFile(path.c_str(), 0, &cases), 0);

  // A small slab while the large factorisation still runs: stopped at its
  // first poll, before the factorisation would have ended, then solved.
  Restart();
  Build(Slab{});
  const double q = 10e3;
  Pressure(q);
  polls.clear();
  said.clear();
  stopAt = 1;
  ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
  EXPECT_NE(ModelAPI_SolveProblem(path.c_str()), 0);
  EXPECT_EQ(polls.size(), 1u);
  EXPECT_LT(Clock::now() - stopped, factorisation);
  ASSERT_EQ(ModelAPI_StopProcess(nullptr), 0);
  Solve();
  EXPECT_NEAR(Displacement(NodeAt(3, 5))[2], q / slab.soil, 1e-12);
  ASSERT_EQ(ModelAPI_StdOut(nullptr), 0);
}

} // namespace
