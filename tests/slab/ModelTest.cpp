#include <gtest/gtest.h>

#include "platform/core/Profile.h"
#include "slab/Model.h"
#include "support/ScratchFolder.h"

namespace {

class SlabModel : public ::testing::Test {
protected:
  SlabModel()
  {
    ReleaseSlabCatalogues();
    EnsureSlabCatalogues();
    ReleaseSlabStandards();
  }
};

TEST_F(SlabModel, DefaultsFollowTheStandard)
{
  // 1500 psi by hand, with the pound of 0.4536 kg: 1500 × 4.448296 N /
  // 6.4516e-4 m² = 10.34231 MPa.
  const struct {
    int standard;
    double spacing, size, mudThickness, mudStrength, top, userK;
  } cases[] = {
      {kStandardEC2, 0.2, 5.0, 0.1, 12e6, 0.05, 1e7},
      {kStandardCSA, 0.152, 4.8768, 0.1016, 10.34231e6, 0.0508, 2.71452e7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.standard);
    TOrvnModel model;
    model.Standard = c.standard;
    model.RebuildSection(true);
    model.SetDefaultValues();
    EXPECT_EQ(model.TopNet.Diameter, 6.0);
    EXPECT_EQ(model.BottomNet.Spacing, c.spacing);
    EXPECT_EQ(model.Area.SizeX, c.size);
    EXPECT_EQ(model.Area.SizeY, c.size);
    EXPECT_EQ(model.Area.MudSlabThickness, c.mudThickness);
    EXPECT_NEAR(model.Area.MudSlabStrength, c.mudStrength, 10);
    EXPECT_EQ(model.Section->TopThickness, c.top);
    EXPECT_NEAR(GetSoilEntry(9).Winkler, c.userK, 1e3);
    EXPECT_EQ(model.GetStandard()->GetStandardType(), c.standard);
  }
}

TEST_F(SlabModel, WithoutASectionDefaultsMakeNone)
{
  TOrvnModel model;
  model.SetDefaultValues();
  EXPECT_EQ(model.Section, nullptr);
  model.Standard = 3;
  EXPECT_EQ(model.GetStandard(), nullptr);
}

TEST_F(SlabModel, StandardComesFromTheProfile)
{
  TestSupport::ScratchFolder folder;
  TestSupport::ScopedEnv env("MIRANDEL_PROFILE_DIR", folder.Path().c_str());
  const struct {
    int stored, standard, switches;
  } cases[] = {{0, kStandardEC2, 0}, {kStandardCSA, kStandardCSA, 1}, {7, kStandardEC2, 0}};
  for (const auto& c : cases) {
    if (c.stored) {
      ASSERT_TRUE(Platform::WriteProfileInt("Standard", "Default", c.stored));
    }
    TOrvnModel model;
    int switches = 0;
    EXPECT_EQ(model.InitFromProfile([&](int standard) { switches += standard == kStandardCSA; }), 1);
    EXPECT_EQ(model.Standard, c.standard) << c.stored;
    EXPECT_EQ(switches, c.switches) << c.stored;
    EXPECT_EQ(model.TopNet.Diameter, 6.0);
    EXPECT_EQ(model.BottomNet.Spacing, 0.2);
  }
}

// Factors by hand from the two tabulated laws: at t = 0.05 law A gives
// 1.475, law B 1.4; k = 1e8 weighs them 2.5e7 / 1.05e8.
TEST(SlabSection, PlateThicknessFromTheLaws)
{
  const struct {
    double t, k, plate;
    int answer;
  } cases[] = {
      {0.05, 1e7, 0.07375, 1},  {0.05, 7.5e7, 0.07375, 1}, {0.05, 1e8, 0.0728571428571, 1},
      {0.05, 1.8e8, 0.07, 1},   {0.05, 2e8, 0.07, 1},      {0.12, 1e7, 0.138, 1},
      {1.0, 1e7, 1.1, 1},       {1.2, 1e7, 1.2, 0},
  };
  for (const auto& c : cases) {
    TOrvnSection section;
    section.TopThickness = c.t;
    EXPECT_EQ(section.SetPlateThickness(c.k), c.answer) << c.t << " " << c.k;
    EXPECT_NEAR(section.PlateThickness, c.plate, 1e-12) << c.t << " " << c.k;
  }
}

TEST(SlabLunetta, SlendernessOfThePier)
{
  TOrvnLunettaPart pier;
  EXPECT_DOUBLE_EQ(pier.GetSlenderness(), 0.3 / 0.03);
  pier.Flags = TOrvnLunettaPart::kRigidNode;
  EXPECT_DOUBLE_EQ(pier.GetEffectiveHeight(), 0.15);
  EXPECT_DOUBLE_EQ(pier.GetSlenderness(), 5.0);
}

} // namespace
