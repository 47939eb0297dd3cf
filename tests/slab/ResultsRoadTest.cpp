// The slab's result components after a real analysis: the project solved
// through the solver library and read back through the in-house filter, as
// the result window and the report read it.
#include <cfloat>
#include <cmath>

#include "SlabAnalysisFixture.h"
#include "femodel/FemViewSetting.h"
#include "femodel/Plate.h"
#include "foundation/Units.h"
#include "results/ResultComponents.h"
#include "results/ResultTables.h"
#include "slab/ProjectFile.h"
#include "slab/Results.h"

namespace {

using namespace SlabTest;

class SlabResultRoad : public SlabAnalysis {
protected:
  SlabResultRoad()
  {
    RegisterResultComponents();
    RegisterSlabResultComponents();
    GetSlabResults().Bind(m_model.get());
  }
  ~SlabResultRoad() override
  {
    GetSlabResults().Bind(nullptr);
    FreeResultComponents();
  }

  // Largest and smallest value of a component over every plate, as the
  // colour scale gets them.
  void Range(int id, double& max, double& min)
  {
    max = -DBL_MAX, min = DBL_MAX;
    for (TPlate* plate : m_model->Analysis.ModelFem->GetPlates())
      ASSERT_EQ(TPlateValue::Get(id)->GetElementExtremes(*plate, &max, &min), 1) << id;
  }

  // Every point value of a component is drawn and lies in its range.
  void ExpectDrawnWithin(int id, double max, double min)
  {
    CFemViewSetting view;
    for (TPlate* plate : m_model->Analysis.ModelFem->GetPlates()) {
      int count = 0;
      ASSERT_EQ(TPlateValue::Get(id)->Evaluate(*plate, &count, view), rfPlain | rfColours);
      ASSERT_EQ(count, 5);
      for (int k = 0; k < count; ++k) {
        EXPECT_LE(GetResultBuffers().values[k], max);
        EXPECT_GE(GetResultBuffers().values[k], min);
      }
    }
  }
};

// Rigid settlement under a dead load of 5 kPa on the default project: on a
// mud slab (k_eff = k = 1e7) DZ = -0.500 mm and the ground stress -5.00
// kPa; without sub-base under "Orvana H26-1B" only the dome feet bear
// (k_eff = 528,092) so DZ = -9.468 mm and the ground stress k·DZ = -94.68
// kPa; with self weight -(1063.66 + 25000 × 0.05) Pa more, -96.99 kPa, in
// S.I. and F.P.S. display alike. No bending anywhere.
TEST_F(SlabResultRoad, RigidSettlementGroundStress)
{
  m_model->DeadLoad = 5000;
  const struct {
    const char* name;
    int mud, selfWeight, standard;
    double dz, stress;
  } cases[] = {
      {"mud slab", 1, 0, kStandardEC2, -0.500e-3, -5.00e3},
      {"dome feet", 0, 0, kStandardEC2, -9.468e-3, -94.68e3},
      {"self weight", 0, 1, kStandardEC2, -9.468e-3, -96.99e3},
      {"self weight, feet and pounds", 0, 1, kStandardCSA, -9.468e-3, -96.99e3},
  };
  TPressureUnitPair pressure;
  const TAppUnitTables saved = GetAppUnitTables();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_model->Area.MudSlabActive = c.mud;
    m_model->SelfWeight = c.selfWeight;
    SetUnitSystem(c.standard, GetAppUnitTables(), pressure);
    Solve();
    double max, min;
    Range(kSlabDZ, max, min);
    EXPECT_NEAR(max, c.dz, 0.0005e-3);
    EXPECT_NEAR(min, c.dz, 0.0005e-3);
    Range(kSlabGroundStress, max, min);
    EXPECT_NEAR(max, c.stress, 5);
    EXPECT_NEAR(min, c.stress, 5);
    ExpectDrawnWithin(kSlabGroundStress, max, min);
    for (int id : {kSlabMoment11, kSlabMoment22}) {
      Range(id, max, min);
      EXPECT_LT(std::fabs(max), 1e-3) << id;
      EXPECT_LT(std::fabs(min), 1e-3) << id;
    }
    Range(kSlabPrincipalStress, max, min);
    EXPECT_LT(std::fabs(max), 1.0);
  }
  GetAppUnitTables() = saved;
}

// A new analysis gives the new results even when nobody emptied the caches
// in between: the components never show another model's values.
TEST_F(SlabResultRoad, NewAnalysisIsReadAfresh)
{
  m_model->DeadLoad = 5000;
  m_model->Area.MudSlabActive = 1;
  Solve();
  double max, min;
  Range(kSlabDZ, max, min);
  EXPECT_NEAR(min, -0.500e-3, 0.0005e-3);
  m_model->DeadLoad = 10000;
  Solve();
  Range(kSlabDZ, max, min);
  EXPECT_NEAR(min, -1.000e-3, 0.0005e-3);
}

} // namespace
