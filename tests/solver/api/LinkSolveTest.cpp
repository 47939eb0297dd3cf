// Slabs whose freedoms are tied by links, prescribed at supports or held in
// turned axes, solved through the exports: each against the same slab
// built without them, or against a closed-form value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "solver/ExportModelTest.h"
#include "solver/SlabMesh.h"
#include "solver/core/TarqSolver.h"

namespace {

using TarqTest::NodeDisplacement;
using TarqTest::NodeReaction;
using TarqTest::SlabMesh;

constexpr int kDZ = 2, kRX = 3, kRY = 4;
constexpr int kAllSix = 0x3F;

// A line load across a grid at node column i, shared the way an edge load
// is: half a share at either side. Each share goes on a plate that has the
// node as a corner.
int LineLoad(int firstPlate, int nx, int ny, int i, int loadCase, double total)
{
  int code = 0;
  for (int j = 0; j <= ny && code == 0; ++j) {
    const double share = total / ny * (j == 0 || j == ny ? 0.5 : 1.0);
    const int plate = firstPlate + std::min(j, ny - 1) * nx + std::min(i, nx - 1);
    code = TarqTest::PointLoad(plate, loadCase, share, i < nx ? -1.0 : 1.0, j < ny ? -1.0 : 1.0);
  }
  return code;
}

class LinkSolve : public TarqTest::ExportModelTest {
protected:
  void SolveAndOpen(int expectedCases)
  {
    ASSERT_EQ(SolveProblem(), 0);
    int cases = -1;
    ASSERT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, &cases), 0);
    ASSERT_EQ(cases, expectedCases);
  }
};

// Two 4 × 4 grids side by side, the second's first column of nodes tied to
// the first's last by master-slave links on all six freedoms, against one
// continuous 8 × 4 grid. The in-plane freedoms are restrained on both sides
// of the seam, so those links' rows name no free freedom. A node of no
// plate tied to the slab moves with its master.
TEST_F(LinkSolve, GridsTiedAlongASeamActAsOneSlab)
{
  const int nx = 4, ny = 4;
  const double h = 0.5, force = -50e3;
  Restart();
  SlabMesh whole;
  whole.AddGrid(0.0, 0.0, 2 * nx, ny, h);
  ASSERT_EQ(whole.Send(1), 0);
  ASSERT_EQ(TarqTest::PointLoad(2 * 2 * nx + nx + 1, 0, force), 0);
  SolveAndOpen(1);
  std::vector<std::array<double, 6>> expected;
  for (size_t n = 0; n < whole.nodes.size(); ++n)
    expected.push_back(NodeDisplacement(static_cast<int>(n), 0));

  Restart();
  SlabMesh tied;
  const int left = tied.AddGrid(0.0, 0.0, nx, ny, h);
  const int right = tied.AddGrid(nx * h, 0.0, nx, ny, h);
  const int lone = tied.AddNode(5.0, 5.0);
  ASSERT_EQ(tied.Send(1), 0);
  for (int j = 0; j <= ny; ++j)
    ASSERT_EQ(TarqTest::Tie(j, left + j * (nx + 1) + nx, right + j * (nx + 1), kAllSix), 0);
  const int master = left + 2 * (nx + 1) + 3;
  ASSERT_EQ(TarqTest::Tie(ny + 1, master, lone, (1 << kDZ) | (1 << kRX) | (1 << kRY)), 0);
  ASSERT_EQ(TarqTest::PointLoad(nx * ny + 2 * nx + 1, 0, force), 0);
  SolveAndOpen(1);

  double largest = 0.0;
  for (const auto& d : expected)
    largest = std::max(largest, std::fabs(d[kDZ]));
  ASSERT_GT(largest, 1e-5);
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= 2 * nx; ++i) {
      const std::array<double, 6>& want = expected[j * (2 * nx + 1) + i];
      std::vector<int> copies;
      if (i <= nx)
        copies.push_back(left + j * (nx + 1) + i);
      if (i >= nx)
        copies.push_back(right + j * (nx + 1) + i - nx);
      for (int node : copies) {
        const std::array<double, 6> got = NodeDisplacement(node, 0);
        for (int f : {kDZ, kRX, kRY})
          EXPECT_NEAR(got[f], want[f], 1e-9 * largest) << "node " << node << " freedom " << f;
      }
    }
  const std::array<double, 6> moved = NodeDisplacement(lone, 0), followed = NodeDisplacement(master, 0);
  for (int f : {kDZ, kRX, kRY})
    EXPECT_DOUBLE_EQ(moved[f], followed[f]);
  EXPECT_NE(moved[kDZ], 0.0);
}

// A thin square plate without soil, its edges simply supported, under
// uniform pressure; then the same plate with every edge support settled by
// delta. The settlement is a rigid translation, which costs no strain: every
// node moves by delta more, and the centre keeps Timoshenko's deflection.
TEST_F(LinkSolve, SettledSupportsAddARigidTranslation)
{
  const int n = 16;
  const double q = 1e3, delta = -0.01;
  auto solve = [&](double settlement) {
    Restart();
    SlabMesh plate;
    plate.modulus = 210e9;
    plate.poisson = 0.3;
    plate.thickness = 0.01;
    plate.soil = 0.0;
    plate.AddGrid(0.0, 0.0, n, n, 1.0 / n);
    EXPECT_EQ(plate.Send(1), 0);
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i)
        if (i == 0 || j == 0 || i == n || j == n) {
          EXPECT_EQ(TarqTest::Restrain(j * (n + 1) + i, {kDZ}, 0, settlement), 0);
        }
    for (int p = 0; p < n * n; ++p)
      EXPECT_EQ(TarqTest::Pressure(p, 0, q), 0);
    SolveAndOpen(1);
    std::vector<double> w;
    for (size_t node = 0; node < plate.nodes.size(); ++node)
      w.push_back(NodeDisplacement(static_cast<int>(node), 0)[kDZ]);
    return w;
  };
  const std::vector<double> held = solve(0.0), settled = solve(delta);
  ASSERT_EQ(held.size(), settled.size());
  for (size_t node = 0; node < held.size(); ++node)
    EXPECT_NEAR(settled[node], held[node] + delta, 1e-9 * std::fabs(delta)) << "node " << node;
  const double rigidity = 210e9 * std::pow(0.01, 3) / (12.0 * (1.0 - 0.3 * 0.3));
  const double centre = std::fabs(held[n / 2 * (n + 1) + n / 2]);
  EXPECT_NEAR(centre, 0.00406235 * q / rigidity, 0.02 * centre);
  EXPECT_DOUBLE_EQ(settled[0], delta);
}

// The in-plane restraints of a slab on soil given in axes turned by 30
// degrees about Z hold the same freedoms as the global ones, through a
// constraint row per freedom: uniform pressure settles the slab rigidly by
// q / k, and a point load gives the global restraints' solution.
TEST_F(LinkSolve, RestraintsInTurnedAxesHoldLikeGlobalOnes)
{
  const int n = 4;
  const double q = 10e3, soil = 5e7;
  auto solve = [&](bool turned) {
    Restart();
    int axes = 0;
    if (turned) {
      const double c = std::cos(M_PI / 6.0), s = std::sin(M_PI / 6.0);
      double points[9] = {0, 0, 0, c, s, 0, -s, c, 0};
      EXPECT_EQ(ModelAPI_AddUCS(4, points, &axes), 0);
      EXPECT_EQ(axes, 1);
    }
    SlabMesh slab;
    slab.soil = soil;
    slab.AddGrid(0.0, 0.0, n, n, 1.0);
    EXPECT_EQ(slab.Send(2, axes), 0);
    for (int p = 0; p < n * n; ++p)
      EXPECT_EQ(TarqTest::Pressure(p, 0, q), 0);
    EXPECT_EQ(TarqTest::PointLoad(n + 1, 1, -20e3), 0);
    SolveAndOpen(2);
    std::vector<std::array<double, 6>> d;
    for (size_t node = 0; node < slab.nodes.size(); ++node)
      d.push_back(NodeDisplacement(static_cast<int>(node), 1));
    for (size_t node = 0; node < slab.nodes.size(); ++node) {
      const std::array<double, 6> settled = NodeDisplacement(static_cast<int>(node), 0);
      EXPECT_NEAR(std::fabs(settled[kDZ]), q / soil, 1e-12);
      for (int f : {0, 1, 5})
        EXPECT_NEAR(settled[f], 0.0, 1e-15);
    }
    return d;
  };
  const auto global = solve(false), turned = solve(true);
  double largest = 0.0;
  for (const auto& d : global)
    largest = std::max(largest, std::fabs(d[kDZ]));
  ASSERT_GT(largest, 1e-6);
  for (size_t node = 0; node < global.size(); ++node)
    for (int f = 0; f < 6; ++f)
      EXPECT_NEAR(turned[node][f], global[node][f], 1e-9 * largest) << "node " << node << " freedom " << f;
}

// The texts of a solve with a link, in order, and those of the solves that
// fail: a freedom with no stiffness and no constraint, a slab free to float,
// a link to a node the model does not have.
TEST_F(LinkSolve, TracesOfTheSolveAndItsFailures)
{
  Restart();
  SlabMesh slab;
  slab.AddGrid(0.0, 0.0, 2, 1, 1.0);
  const int lone = slab.AddNode(4.0, 0.0);
  ASSERT_EQ(slab.Send(1), 0);
  ASSERT_EQ(TarqTest::Tie(0, 2, lone, 1 << kDZ), 0);
  ASSERT_EQ(TarqTest::PointLoad(0, 0, -1e3), 0);
  {
    TarqTest::OutputRecorder output;
    ASSERT_EQ(SolveProblem(), 0);
    // Six plate nodes with DZ RX RY free, the lone node's DZ, one row.
    const std::vector<std::string> expected = {"\r\nSolutore lineare statico",
                                               "\r\nCostruzione del problema.",
                                               "\r\n\tNODE:   7",
                                               "\r\n\tPLATES: 2",
                                               "\r\n\tBEAMS:  0",
                                               "\r\n\tBRICKS:  0",
                                               "\r\n\tLINKS:   1",
                                               "\r\nOttimizzazione nodi",
                                               "\r\n\tMatrix order        \t20",
                                               "\r\nNumero equazioni 20",
                                               "\r\nCalcolo matrice rigidezza",
                                               "\r\nCalcolo termini noti",
                                               "\r\nSoluzione in corso...",
                                               "\r\nScrittura risultati"};
    std::vector<std::string> seen;
    for (const std::string& text : output.Texts())
      if (std::find(expected.begin(), expected.end(), text) != expected.end())
        seen.push_back(text);
    EXPECT_EQ(seen, expected);
  }

  // A node spring of no stiffness gives the lone node six freedoms; the
  // first free one is DX of the model's eighth node.
  const int spring = slab.AddNode(6.0, 0.0);
  double xyz[3] = {6.0, 0.0, 0.0};
  ASSERT_EQ(ModelAPI_SetNodeCoord(spring, xyz), 0);
  double stiffness[3] = {0, 0, 0};
  bool flags[1] = {false};
  int id = 0;
  ASSERT_EQ(ModelAPI_AddAttribute(0, spring, 2, 0, 0, stiffness, flags, 0, &id), 0);
  {
    TarqTest::OutputRecorder output;
    EXPECT_EQ(SolveProblem(), 12);
    const std::vector<std::string>& texts = output.Texts();
    const std::vector<std::string> tail(texts.end() - std::min<size_t>(3, texts.size()), texts.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"\r\nERRORE:", "\r\nMatrice di rigidezza singolare.",
                                              "\r\nNodo 8 - G.d.L. DX"}));
  }

  Restart();
  SlabMesh floating;
  floating.soil = 0.0;
  floating.AddGrid(0.0, 0.0, 2, 2, 1.0);
  ASSERT_EQ(floating.Send(1), 0);
  ASSERT_EQ(TarqTest::PointLoad(0, 0, -1e3), 0);
  {
    TarqTest::OutputRecorder output;
    EXPECT_EQ(SolveProblem(), 12);
    const std::vector<std::string>& texts = output.Texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts.back(), "\r\nControllare vincoli e le proprietà del materiale.");
  }

  // A link to a node not there is refused when given: a solve never meets
  // it.
  EXPECT_EQ(TarqTest::Tie(0, 0, 99, 1 << kDZ), 7);
  int links = -1;
  ASSERT_EQ(ModelAPI_NumElement(4, &links), 0);
  EXPECT_EQ(links, 0);
}

// A cantilever strip of plates (nu = 0, so a beam of EI = E b t^3 / 12)
// clamped at x = 0, with a point load P at its tip, whose deflection the
// restraint attributes of the tip nodes may prescribe. Whatever the tip
// deflection w, the tip supports take 3 EI w / L^3 - P and the clamp the
// rest: the reactions balance P in force and moment.
struct TipCase {
  const char* name;
  std::vector<std::pair<double, int>> attributes; // value (in deltas), freedom case
  bool free;                                      // no attribute holds the tip
  double tip;                                     // deflection, in deltas
};

TEST_F(LinkSolve, PrescribedTipOfACantileverTakesItsBeamReaction)
{
  const TipCase cases[] = {
      {"prescribed", {{1.0, 0}}, false, 1.0},
      {"prescribed in another freedom case", {{1.0, 1}}, true, 0.0},
      {"prescribed twice, the later value stands", {{2.0, 0}, {1.0, 0}}, false, 1.0},
      {"restrained, then prescribed", {{0.0, 0}, {1.0, 0}}, false, 1.0},
      {"prescribed, then restrained", {{1.0, 0}, {0.0, 0}}, false, 0.0},
      {"prescribed, then prescribed in another case", {{1.0, 0}, {2.0, 1}}, false, 1.0},
  };
  const int nx = 16, ny = 2;
  const double h = 0.25, length = nx * h, width = ny * h;
  const double delta = -0.01, force = -2e3;
  SlabMesh strip;
  strip.modulus = 30e9;
  strip.poisson = 0.0;
  strip.thickness = 0.2;
  strip.soil = 0.0;
  const double stiffness =
      3.0 * strip.modulus * width * std::pow(strip.thickness, 3) / 12.0 / std::pow(length, 3);
  const double scale = std::fabs(force) + stiffness * std::fabs(delta);
  for (const TipCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    strip.nodes.clear();
    strip.plates.clear();
    strip.AddGrid(0.0, 0.0, nx, ny, h);
    ASSERT_EQ(strip.Send(1), 0);
    ASSERT_EQ(ModelAPI_SetNumFreedomCase(2), 0);
    for (int j = 0; j <= ny; ++j) {
      ASSERT_EQ(TarqTest::Restrain(j * (nx + 1), {kDZ, kRX, kRY}), 0);
      for (const auto& [value, freedomCase] : c.attributes)
        ASSERT_EQ(TarqTest::Restrain(j * (nx + 1) + nx, {kDZ}, 0, value * delta, freedomCase), 0);
    }
    ASSERT_EQ(LineLoad(0, nx, ny, nx, 0, force), 0);
    SolveAndOpen(1);

    double tip = 0.0, tipReaction = 0.0, forces = 0.0, moments = 0.0;
    for (int j = 0; j <= ny; ++j) {
      tip += NodeDisplacement(j * (nx + 1) + nx, 0)[kDZ] / (ny + 1);
      tipReaction += NodeReaction(j * (nx + 1) + nx, 0)[kDZ];
      for (int i = 0; i <= nx; ++i) {
        const std::array<double, 6> r = NodeReaction(j * (nx + 1) + i, 0);
        forces += r[kDZ];
        moments += r[kRY] - i * h * r[kDZ];
      }
    }
    if (c.free)
      EXPECT_NEAR(tip, force / stiffness, 0.02 * std::fabs(force / stiffness));
    else
      EXPECT_NEAR(tip, c.tip * delta, 1e-12);
    EXPECT_NEAR(tipReaction, stiffness * tip - force, 0.03 * stiffness * std::fabs(delta));
    EXPECT_NEAR(forces, -force, 1e-6 * scale);
    EXPECT_NEAR(moments, length * force, 1e-6 * scale * length);
  }
}

// A propped cantilever of two plate strips tied along a seam at mid-span by
// master-slave links, each tip node tied by its DZ to a supported node of no
// plate in its place. A load P at the seam leaves the props 5P/16 and the
// clamp 11P/16; a load at the tip goes to the props alone. The links pass
// their forces on: no node they tie keeps a force where it is free, and the
// reactions balance the load of every case.
TEST_F(LinkSolve, LinksPassTheirForcesToTheSupports)
{
  const int nx = 8, ny = 2;
  const double h = 0.25, length = 2 * nx * h, force = -4e3;
  Restart();
  SlabMesh strip;
  strip.poisson = 0.0;
  strip.soil = 0.0;
  const int left = strip.AddGrid(0.0, 0.0, nx, ny, h);
  const int right = strip.AddGrid(nx * h, 0.0, nx, ny, h);
  std::vector<int> props;
  for (int j = 0; j <= ny; ++j)
    props.push_back(strip.AddNode(length, j * h));
  ASSERT_EQ(strip.Send(2), 0);
  auto node = [&](int grid, int i, int j) { return grid + j * (nx + 1) + i; };
  int link = 0;
  for (int j = 0; j <= ny; ++j) {
    ASSERT_EQ(TarqTest::Restrain(node(left, 0, j), {kDZ, kRX, kRY}), 0);
    ASSERT_EQ(TarqTest::Tie(link++, node(left, nx, j), node(right, 0, j), kAllSix), 0);
    ASSERT_EQ(TarqTest::Tie(link++, props[j], node(right, nx, j), 1 << kDZ), 0);
    ASSERT_EQ(TarqTest::Restrain(props[j], {kDZ}), 0);
  }
  ASSERT_EQ(LineLoad(nx * ny, nx, ny, 0, 0, force), 0);
  ASSERT_EQ(LineLoad(nx * ny, nx, ny, nx, 1, force), 0);
  SolveAndOpen(2);

  const double propShare[2] = {5.0 / 16.0, 1.0};
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c == 0 ? "load at the seam" : "load at the tip");
    double propped = 0.0, clamped = 0.0, moments = 0.0;
    for (int j = 0; j <= ny; ++j) {
      const std::array<double, 6> prop = NodeReaction(props[j], c);
      propped += prop[kDZ];
      moments -= length * prop[kDZ];
      for (int grid : {left, right})
        for (int i = 0; i <= nx; ++i) {
          const std::array<double, 6> r = NodeReaction(node(grid, i, j), c);
          const double x = (grid == right ? nx + i : i) * h;
          moments += r[kRY] - x * r[kDZ];
          if (grid == left && i == 0) {
            clamped += r[kDZ];
            continue;
          }
          for (int f : {kDZ, kRX, kRY})
            EXPECT_NEAR(r[f], 0.0, 1e-9 * std::fabs(force) * (f == kDZ ? 1.0 : length))
                << "grid node " << node(grid, i, j) << " freedom " << f;
        }
    }
    EXPECT_NEAR(propped, -propShare[c] * force, 0.03 * std::fabs(force));
    EXPECT_NEAR(propped + clamped, -force, 1e-9 * std::fabs(force));
    const double arm = c == 0 ? length / 2.0 : length;
    EXPECT_NEAR(moments, arm * force, 1e-9 * std::fabs(force) * length);
  }
}

} // namespace
