// The node orders of the static problem: each a permutation of every node,
// the sweep by y then x, the breadth-first search through the elements,
// and the same solution whichever order numbers the equations.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "solver/SlabMesh.h"
#include "solver/core/ApiModelAccess.h"
#include "solver/core/FemModel.h"
#include "solver/core/StaticProblem.h"
#include "solver/core/TarqSolver.h"

namespace {

constexpr int kNx = 3, kNy = 2;

struct OrderedSolution {
  std::vector<int> order;
  std::vector<std::array<double, 6>> displacements; // two cases, node after node
};

// Two grids of 3 × 2 plates (the second's corner at x = 4 m, so that its
// rows share the first's y) tied along no seam but by one link between
// their nearest corners, and a node of no element tied to the first grid:
// three parts that the breadth-first search does not join.
OrderedSolution Solve(int strategy, const std::string& path)
{
  OrderedSolution out;
  EXPECT_EQ(ModelAPI_Init(), 0);
  TarqTest::SlabMesh mesh;
  const int left = mesh.AddGrid(0.0, 0.0, kNx, kNy, 1.0);
  const int right = mesh.AddGrid(4.0, 0.0, kNx, kNy, 1.0);
  const int lone = mesh.AddNode(2.5, 2.5);
  EXPECT_EQ(mesh.Send(2), 0);
  EXPECT_EQ(TarqTest::Tie(0, left + kNx, right, 0x3F), 0);
  EXPECT_EQ(TarqTest::Tie(1, left + 4, lone, 0x1C), 0);
  EXPECT_EQ(TarqTest::PointLoad(4, 0, -30e3), 0);
  EXPECT_EQ(TarqTest::PointLoad(1, 1, 10e3), 0);
  EXPECT_EQ(TarqTest::Pressure(kNx * kNy + 2, 1, 5e3), 0);
  EXPECT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
  auto* problem = dynamic_cast<Tarq::TStaticProblem*>(Tarq::ApiModel().GetProblem());
  EXPECT_NE(problem, nullptr);
  if (problem == nullptr)
    return out;
  problem->SetNodeOrderStrategy(strategy);
  EXPECT_EQ(ModelAPI_SolveProblem(path.c_str()), 0);
  out.order = problem->NodeOrder();
  int cases = 0;
  EXPECT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, &cases), 0);
  for (int c = 0; c < 2; ++c)
    for (size_t n = 0; n < mesh.nodes.size(); ++n)
      out.displacements.push_back(TarqTest::NodeDisplacement(static_cast<int>(n), c));
  ModelAPI_CloseResultFile();
  ModelAPI_Close();
  std::filesystem::remove(path);
  return out;
}

TEST(NodeOrder, EveryStrategyGivesTheSameSolution)
{
  const std::string path =
      (std::filesystem::temp_directory_path() / ("order_" + std::to_string(::getpid()) + ".lsr")).string();
  const OrderedSolution model = Solve(0, path), sweep = Solve(1, path), search = Solve(2, path);
  const int nodes = 2 * (kNx + 1) * (kNy + 1) + 1;
  for (const OrderedSolution* s : {&model, &sweep, &search}) {
    ASSERT_EQ(static_cast<int>(s->order.size()), nodes);
    std::vector<int> sorted = s->order;
    std::sort(sorted.begin(), sorted.end());
    for (int n = 0; n < nodes; ++n)
      EXPECT_EQ(sorted[n], n);
  }
  for (int n = 0; n < nodes; ++n)
    EXPECT_EQ(model.order[n], n);

  // By y, then x within a row: the rows of both grids interleave.
  auto at = [](int node) {
    const int perGrid = (kNx + 1) * (kNy + 1);
    if (node == 2 * perGrid)
      return std::array<double, 2>{2.5, 2.5};
    const int local = node % perGrid;
    return std::array<double, 2>{(node < perGrid ? 0.0 : 4.0) + local % (kNx + 1), double(local / (kNx + 1))};
  };
  for (int k = 1; k < nodes; ++k) {
    const auto a = at(sweep.order[k - 1]), b = at(sweep.order[k]);
    EXPECT_TRUE(a[1] < b[1] || (a[1] == b[1] && a[0] < b[0])) << "position " << k;
  }
  EXPECT_EQ(sweep.order[0], 0);
  EXPECT_EQ(sweep.order[kNx + 1], (kNx + 1) * (kNy + 1));

  // Breadth first from node 0: the first grid by growing distance (nodes
  // sharing a plate are one step apart), then the second grid from its
  // first node, then the node of no element.
  const int perGrid = (kNx + 1) * (kNy + 1);
  auto steps = [](int local, int from) {
    return std::max(std::abs(local % (kNx + 1) - from % (kNx + 1)),
                    std::abs(local / (kNx + 1) - from / (kNx + 1)));
  };
  for (int k = 1; k < perGrid; ++k) {
    EXPECT_LT(search.order[k], perGrid);
    EXPECT_LE(steps(search.order[k - 1], 0), steps(search.order[k], 0)) << "position " << k;
  }
  EXPECT_EQ(search.order[perGrid], perGrid);
  EXPECT_EQ(search.order[nodes - 1], nodes - 1);

  double largest = 0.0;
  for (const auto& d : model.displacements)
    for (double v : d)
      largest = std::max(largest, std::fabs(v));
  ASSERT_GT(largest, 1e-6);
  ASSERT_EQ(sweep.displacements.size(), model.displacements.size());
  ASSERT_EQ(search.displacements.size(), model.displacements.size());
  for (size_t i = 0; i < model.displacements.size(); ++i)
    for (int f = 0; f < 6; ++f) {
      EXPECT_NEAR(sweep.displacements[i][f], model.displacements[i][f], 1e-10 * largest) << i;
      EXPECT_NEAR(search.displacements[i][f], model.displacements[i][f], 1e-10 * largest) << i;
    }
}

} // namespace
