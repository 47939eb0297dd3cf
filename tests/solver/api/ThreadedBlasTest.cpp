// The solver's results do not depend on the BLAS the machine has chosen:
// it keeps OpenMP and OpenBLAS on the caller's thread, so two solves of one
// model give the same bits even with the threaded OpenBLAS (which splits
// the large products of the factorisation among threads, and sums them in
// an order that changes from run to run). The build runs this test once
// more with the threaded library put first on the search path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "solver/ExportModelTest.h"
#include "solver/SlabMesh.h"
#include "solver/core/TarqSolver.h"

namespace {

bool ProcessHasLoaded(const std::string& fragment)
{
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find(fragment) != std::string::npos)
      return true;
  return false;
}

class ThreadedBlas : public TarqTest::ExportModelTest {
protected:
  // Every displacement of a slab large enough for the factorisation to
  // reach the BLAS with products worth threading.
  std::vector<double> Solve()
  {
    Restart();
    TarqTest::SlabMesh slab;
    const int grid = 30;
    slab.AddGrid(0.0, 0.0, grid, grid, 0.25);
    EXPECT_EQ(slab.Send(1), 0);
    for (int plate = 0; plate < grid * grid; plate += 7)
      EXPECT_EQ(TarqTest::PointLoad(plate, 0, -1e3 - plate, 0.3, -0.2), 0);
    EXPECT_EQ(SolveProblem(), 0);
    EXPECT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, nullptr), 0);
    std::vector<double> all;
    for (int node = 0; node < static_cast<int>(slab.nodes.size()); ++node)
      for (double d : TarqTest::NodeDisplacement(node, 0))
        all.push_back(d);
    ModelAPI_CloseResultFile();
    return all;
  }
};

TEST_F(ThreadedBlas, TwoSolvesGiveTheSameBits)
{
  if (std::getenv("MIRANDEL_EXPECT_THREADED_BLAS") != nullptr) {
    ASSERT_TRUE(ProcessHasLoaded("openblas-pthread")) << "the threaded OpenBLAS is not the one loaded";
  }
  const std::vector<double> first = Solve();
  const std::vector<double> second = Solve();
  ASSERT_EQ(first.size(), second.size());
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(double)), 0);
  // A sign that the slab bent: the loaded corner went down.
  double lowest = 0;
  for (size_t i = 2; i < first.size(); i += 6)
    lowest = std::min(lowest, first[i]);
  EXPECT_LT(lowest, 0.0);
}

} // namespace
