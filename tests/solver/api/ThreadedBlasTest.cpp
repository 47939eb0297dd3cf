// The solver's results do not depend on the BLAS the machine has chosen:
// it keeps OpenMP and OpenBLAS on the caller's thread, so two solves of one
// model give the same bits even with the threaded OpenBLAS (which splits
// the large products of the factorisation among threads, and sums them in
// an order that changes from run to run). Nor on where the heap puts the
// second solve's buffers: blocks of odd sizes are kept before it, so that
// its arrays start at other addresses. The build runs this test once more
// with the threaded library put first on the search path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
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
    EXPECT_EQ(TarqTest::SendLoadedGrid(slab, 30), 0);
    EXPECT_EQ(SolveProblem(), 0);
    return TarqTest::ReadDisplacements(slab, path, 0);
  }
};

TEST_F(ThreadedBlas, TwoSolvesGiveTheSameBits)
{
  if (std::getenv("MIRANDEL_EXPECT_THREADED_BLAS") != nullptr) {
    ASSERT_TRUE(ProcessHasLoaded("openblas-pthread")) << "the threaded OpenBLAS is not the one loaded";
  }
  const std::vector<double> first = Solve();
  std::vector<std::unique_ptr<char[]>> shift;
  for (size_t size : {24u, 40u, 88u, 1000u, 4104u, 20008u, 70024u, 300056u})
    shift.push_back(std::make_unique<char[]>(size));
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
