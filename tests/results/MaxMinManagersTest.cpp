// The extreme values over the model as the report and the result view ask
// for them.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/Units.h"

#include "results/MaxMinManagers.h"
#include "results/ResultComponents.h"
#include "tests/results/ResultFixture.h"

namespace {

using Extremes = ResultModel;

TEST_F(Extremes, PlatesFirstElementWinsTiesAndHiddenOnesDoNotCount)
{
  TMaxMinManager* manager = model->GetPlateMaxMinManager();
  ASSERT_NE(manager, nullptr);
  TPlateValue* dz = TPlateValue::Get(7);
  double max, min;
  int maxIndex, minIndex;
  EXPECT_EQ(manager->GetExtremes(dz, &max, &min, &maxIndex, &minIndex), 1.0);
  EXPECT_EQ(max, 0.0);
  EXPECT_EQ(min, 0.0);
  EXPECT_EQ(maxIndex, -1);
  EXPECT_EQ(minIndex, -1);
  // Plates 0 and 1 read alike (same number), plate 2 lies higher.
  AddPlate(4)->SetNumber(5);
  AddPlate(4)->SetNumber(5);
  AddPlate(3)->SetNumber(7);
  manager->GetExtremes(dz, &max, &min, &maxIndex, &minIndex);
  EXPECT_EQ(max, 700 + 20 + 2);
  EXPECT_EQ(maxIndex, 2);
  EXPECT_EQ(min, 500 + 2);
  EXPECT_EQ(minIndex, 0);
  model->GetPlates()[0]->SetFlags(0);
  model->GetPlates()[2]->SetFlags(0);
  manager->GetExtremes(dz, &max, &min, &maxIndex, &minIndex);
  EXPECT_EQ(max, 500 + 32);
  EXPECT_EQ(maxIndex, 1);
  EXPECT_EQ(minIndex, 1);
  // The current case is read: case 1 adds 1000.
  cases->AddLoadCase("B");
  cases->SetCurrentFlatIndex(1);
  manager->GetExtremes(dz, &max, &min, &maxIndex, &minIndex);
  EXPECT_EQ(max, 1532);
}

class BeamExtremes : public ResultModel {
protected:
  void SetUp() override
  {
    ResultModel::SetUp();
    cases->AddLoadCase("B");
    AddBeam(2.0);
    AddBeam(3.0);
    manager = dynamic_cast<TMaxMinBeamManager*>(model->GetBeamMaxMinManager());
    ASSERT_NE(manager, nullptr);
  }
  void Ask(int id)
  {
    scale = manager->GetExtremes(TBeamValue::Get(id), &max, &min, &maxIndex, &minIndex);
  }
  TMaxMinBeamManager* manager = nullptr;
  double max = 0, min = 0, scale = 0;
  int maxIndex = 0, minIndex = 0;
};

TEST_F(BeamExtremes, BlocksAreKeptPerComponentAndReadBackAcrossCases)
{
  // "Momento M1" (column 1) of beam j in case c: 2(j + 1)x + c.
  Ask(6);
  EXPECT_DOUBLE_EQ(max, 12.0);
  EXPECT_EQ(maxIndex, 1);
  EXPECT_DOUBLE_EQ(min, 0.0);
  EXPECT_EQ(minIndex, 0); // both 0: the first beam
  EXPECT_DOUBLE_EQ(scale, 3.0 * GetDisplayUnitFactor(0) * 0.5 / (GetDisplayUnitFactor(4) * 12.0));
  const int computed = filter->beamReads;
  EXPECT_EQ(computed, 2 * 2); // every beam in every case, once
  cases->SetCurrentFlatIndex(1);
  Ask(6);
  EXPECT_DOUBLE_EQ(max, 13.0);
  EXPECT_DOUBLE_EQ(min, 1.0);
  // "Sforzo norm." (column 4): 5(j + 1)x + c; then M1 again from the file.
  Ask(9);
  EXPECT_DOUBLE_EQ(max, 31.0);
  Ask(6);
  EXPECT_DOUBLE_EQ(max, 13.0);
  Ask(9);
  EXPECT_DOUBLE_EQ(max, 31.0);
  EXPECT_EQ(filter->beamReads, computed + 4);
}

TEST_F(BeamExtremes, NoVisibleBeamAndAllZeros)
{
  for (TBeam* beam : model->GetBeams())
    beam->SetFlags(0);
  Ask(6);
  EXPECT_EQ(max, 0.0);
  EXPECT_EQ(min, 0.0);
  EXPECT_EQ(maxIndex, -1);
  EXPECT_EQ(minIndex, -1);
  EXPECT_EQ(scale, 1.0);
  for (TBeam* beam : model->GetBeams())
    beam->SetFlags(efVisible);
  // No reader: every beam gives 0 and 0.
  Ask(1); // "Globale"
  EXPECT_EQ(max, 0.0);
  EXPECT_EQ(maxIndex, 0);
  EXPECT_EQ(scale, 1.0);
}

TEST_F(BeamExtremes, NewResultsAreReadAgainWithTheNewCounts)
{
  Ask(6);
  EXPECT_DOUBLE_EQ(max, 12.0);
  // A new analysis with more cases and beams: stale blocks would answer
  // 12 and overrun the old block's size.
  cases->AddLoadCase("C");
  AddBeam(5.0);
  model->Update();
  cases->SetCurrentFlatIndex(2);
  Ask(6);
  EXPECT_DOUBLE_EQ(max, 2.0 * 3.0 * 5.0 + 2.0);
  EXPECT_EQ(maxIndex, 2);
  // Even without the notice the counts are checked.
  AddBeam(6.0);
  Ask(6);
  EXPECT_DOUBLE_EQ(max, 2.0 * 4.0 * 6.0 + 2.0);
}

TEST_F(BeamExtremes, TheFileIsPrivateAndGoesWithClearAndTheManager)
{
  Ask(6);
  const std::string name = manager->GetFileName();
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(std::filesystem::path(name).filename().string().rfind("~MinMax", 0), 0u);
  struct stat info;
  ASSERT_EQ(stat(name.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, off_t(2 * 2 * 2 * sizeof(double)));
  manager->Clear();
  EXPECT_FALSE(std::filesystem::exists(name));
  EXPECT_TRUE(manager->GetFileName().empty());
  Ask(6); // recomputed into a new file
  EXPECT_DOUBLE_EQ(max, 12.0);
  const std::string second = manager->GetFileName();
  EXPECT_TRUE(std::filesystem::exists(second));
  model.reset();
  EXPECT_FALSE(std::filesystem::exists(second));
}

TEST_F(BeamExtremes, WithoutATemporaryFolderTheBlockIsComputedInMemory)
{
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  setenv("TMPDIR", "/nonexistent/folder", 1);
  Ask(6);
  if (old)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_TRUE(manager->GetFileName().empty());
  EXPECT_DOUBLE_EQ(max, 12.0);
  cases->SetCurrentFlatIndex(1);
  Ask(9);
  EXPECT_DOUBLE_EQ(max, 31.0);
  Ask(6);
  EXPECT_DOUBLE_EQ(max, 13.0); // not the other component's buffer
}

} // namespace
