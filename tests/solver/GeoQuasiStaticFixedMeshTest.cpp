// The quasi-static problem of the geometric model on one mesh for the whole
// time list: meshed once, the model file written once, a nodal solution per
// step and nothing carried over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "api/GeoStrip.h"
#include "solver/core/FemTime.h"
#include "solver/core/GeoExportsState.h"
#include "solver/core/GeoQuasiStaticProblem.h"
#include "solver/core/TarqSolver.h"

namespace fs = std::filesystem;

namespace {

TEST(GeoQuasiStaticFixedMesh, MeshedOnceAndSolvedEveryStep)
{
  const fs::path root = fs::temp_directory_path() / ("tarq_geo_fixed_" + std::to_string(::getpid()));
  fs::remove_all(root);
  for (const char* sub : {"Out", "Sol", "SolPrj", "Vel"})
    fs::create_directories(root / "diagnostics" / sub);
  ::setenv("TARQ_DIAGNOSTIC_DIR", (root / "diagnostics").c_str(), 1);

  ASSERT_EQ(GeoAPI_Init(), 0);
  TarqTest::SendGeoStrip(2.0, 1.0, 0.5, 2e11, 0.3, 0.05, 0.0, 1);
  TarqTest::HoldAndPullGeoStrip(1e8);
  int steps[1] = {3};
  double sizes[1] = {1.0};
  ASSERT_EQ(GeoAPI_SetTimeTable(1, steps, sizes), 0);
  ASSERT_EQ(GeoAPI_SetProblem(4, 0), 0);
  auto* problem = dynamic_cast<Tarq::TGeoQuasiStaticPbm*>(Tarq::Geo().problem.get());
  ASSERT_NE(problem, nullptr);
  problem->SetAdaptive(false);
  EXPECT_EQ(GeoAPI_SolveProblem((root / "strip.lsr").c_str()), 0);
  EXPECT_EQ(problem->Step(), 3);

  const fs::path diagnostics = root / "diagnostics";
  for (int step = 0; step < 3; ++step)
    EXPECT_TRUE(fs::exists(diagnostics / "Sol" / ("Sol-X" + std::to_string(step) + ".txt"))) << step;
  EXPECT_FALSE(fs::exists(diagnostics / "Sol" / "Sol-X3.txt"));
  EXPECT_TRUE(fs::is_empty(diagnostics / "SolPrj"));
  EXPECT_TRUE(fs::is_empty(diagnostics / "Vel"));
  EXPECT_TRUE(fs::exists(diagnostics / "Out" / "FileOut0(t=1.0).txt"));
  EXPECT_EQ(std::distance(fs::directory_iterator(diagnostics / "Out"), fs::directory_iterator()), 1);

  ModelAPI_CloseResultFile();
  GeoAPI_Close();
  // The time list and the scheme are the process's: the next tests start
  // without them.
  ASSERT_EQ(GeoAPI_SetTimeTable(0, nullptr, nullptr), 0);
  Tarq::GlobalTime().SetSchema(nullptr);
  ::unsetenv("TARQ_DIAGNOSTIC_DIR");
  fs::remove_all(root);
}

} // namespace
