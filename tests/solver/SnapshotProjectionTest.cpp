// A solution numbered under the two-level discontinuous Galerkin scheme is
// kept with its numbering, carried over to a model on another mesh and
// written as the nodal solution files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "RegionMeshSupport.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemTime.h"
#include "solver/core/SnapshotProjection.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/NodeDoF.h"
#include "solver/mesher/MeshSolutionSnapshot.h"

using namespace Tarq;

namespace {

constexpr int kCoupledMask = FreedomBit(kDX) | FreedomBit(kDY) | FreedomBit(kP);

// Each freedom and level a linear field of its own.
double Field(int freedom, int level, double x, double y)
{
  return 0.5 * freedom + 10.0 * level + (1.0 + freedom) * x - (2.0 + level) * y;
}

TRegionMesh SquareMesh(double spacing)
{
  return TarqTest::MeshOfOutline({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, spacing);
}

// A node per mesh node with x, y and pressure numbered under the scheme;
// the restrained node holds its x displacement. Answers the free count.
int NumberedModel(const TRegionMesh& mesh, const TFemTimeSchema& scheme, int restrained, TFemModel& model)
{
  int nextFree = 0, nextConstrained = -1;
  for (const TRegionMesh::Node& n : mesh.nodes) {
    model.nodes.push_back(std::make_unique<TFemNode>(n.x, n.y, 0.0));
    TFemNode& node = *model.nodes.back();
    node.index = static_cast<int>(model.nodes.size()) - 1;
    node.dof = std::make_unique<TFemNodeDoF>(node.index == restrained ? FreedomBit(kDX) : 0);
    node.dof->AddFreedoms(kCoupledMask, &scheme);
    node.dof->AllocateEquations(&scheme);
    EXPECT_TRUE(node.dof->NumberEquations(&scheme, nextFree, nextConstrained));
  }
  return nextFree;
}

std::vector<double> ReadValues(const std::filesystem::path& file)
{
  std::ifstream in(file);
  std::vector<double> values;
  int n = 0;
  double value = 0;
  while (in >> n >> value) {
    EXPECT_EQ(n, static_cast<int>(values.size()) + 1);
    values.push_back(value);
  }
  return values;
}

TEST(SnapshotProjection, TwoLevelSolutionCarriedToAnotherMeshAndWritten)
{
  TFemTimeDiscontGalerkin scheme(&GlobalTime(), nullptr);
  ASSERT_EQ(scheme.EquationsPerFreedom(), 2);

  const TRegionMesh oldMesh = SquareMesh(0.3);
  TFemModel oldModel;
  const int oldFree = NumberedModel(oldMesh, scheme, -1, oldModel);
  MeshSolutionSnapshot snapshot;
  EXPECT_FALSE(ProjectSnapshot(snapshot, oldModel, snapshot.solution, 2));
  SaveNumbering(oldModel, snapshot, 2);
  ASSERT_EQ(snapshot.nodeStart.size(), oldModel.nodes.size());
  ASSERT_EQ(snapshot.equations.size(), 6 * oldModel.nodes.size());
  snapshot.solution.Allocate(oldFree, 1);
  for (const auto& node : oldModel.nodes)
    for (int freedom : {kDX, kDY, kP})
      for (int level = 0; level < 2; ++level)
        node->dof->SetValueInColumn(freedom, Field(freedom, level, node->x, node->y), snapshot.solution, 0, level);
  ASSERT_TRUE(snapshot.AddMesh(oldMesh));

  const TRegionMesh newMesh = SquareMesh(0.12);
  TFemModel newModel;
  constexpr int kHeld = 2;
  TMatrix start(NumberedModel(newMesh, scheme, kHeld, newModel), 1);
  ASSERT_TRUE(ProjectSnapshot(snapshot, newModel, start, 2));
  for (const auto& node : newModel.nodes)
    for (int freedom : {kDX, kDY, kP})
      for (int level = 0; level < 2; ++level) {
        const int e = node->GetEquation(freedom, level, &scheme);
        if (node->index == kHeld && freedom == kDX) {
          EXPECT_LT(e, 0);
          continue;
        }
        ASSERT_GE(e, 0);
        EXPECT_NEAR(start(e, 0), Field(freedom, level, node->x, node->y), 1e-12) << node->index;
      }

  // The files hold the step's end: the second level of x, y and pressure;
  // the held freedom writes 0. Without the subfolder nothing is written.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tarq_snapshot_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "SolPrj");
  WriteNodalSolution(folder.string(), "SolPrj", 7, newModel, start, true);
  WriteNodalSolution(folder.string(), "Sol", 7, newModel, start, true);
  EXPECT_FALSE(std::filesystem::exists(folder / "Sol"));
  const char* names[3] = {"Sol-X7.txt", "Sol-Y7.txt", "Sol-P7.txt"};
  const int freedoms[3] = {kDX, kDY, kP};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(names[k]);
    const std::vector<double> values = ReadValues(folder / "SolPrj" / names[k]);
    ASSERT_EQ(values.size(), newModel.nodes.size());
    for (const auto& node : newModel.nodes) {
      const bool held = node->index == kHeld && freedoms[k] == kDX;
      // Six decimals, as the files write them.
      EXPECT_NEAR(values[node->index], held ? 0.0 : Field(freedoms[k], 1, node->x, node->y), 1e-6);
    }
  }
  // One level per freedom: entries 0, 1, 2.
  WriteNodalSolution(folder.string(), "SolPrj", 8, newModel, start, false);
  const std::vector<double> second = ReadValues(folder / "SolPrj" / "Sol-Y8.txt");
  ASSERT_EQ(second.size(), newModel.nodes.size());
  const TFemNode& node = *newModel.nodes[5];
  EXPECT_NEAR(second[5], Field(kDX, 1, node.x, node.y), 1e-6);
  std::filesystem::remove_all(folder);
}

} // namespace
