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

class SlabResultsSolved : public SlabAnalysis {
protected:
  SlabResultsSolved()
  {
    RegisterResultComponents();
    RegisterSlabResultComponents();
    GetSlabResults().Bind(m_model.get());
  }
  ~SlabResultsSolved() override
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

// The ground stress is in pascal whatever the lengths are shown in: rigid
// settlement under 5 kPa without sub-base under "Orvana H26-1B" (k_eff =
// 528,092, DZ = -9.468 mm), -k·DZ = 94.68 kPa with k = 1e7 of the soil, and
// the slab's own weight (1063.66 + 25000 × 0.05) Pa through the same feet,
// × 1e7 / 528,092 = 18.936: (5000 + 2313.66) × 18.936 = 138.49 kPa in S.I.
// and in F.P.S. display alike, every drawn value inside the colour scale.
TEST_F(SlabResultsSolved, GroundStressWithSelfWeightInEitherDisplay)
{
  m_model->DeadLoad = 5000;
  m_model->Area.MudSlabActive = 0;
  m_model->SelfWeight = 1;
  TPressureUnitPair pressure;
  const TAppUnitTables saved = GetAppUnitTables();
  for (int standard : {kStandardEC2, kStandardCSA}) {
    SCOPED_TRACE(standard);
    SetUnitSystem(standard, GetAppUnitTables(), pressure);
    Solve();
    double max, min;
    Range(kSlabDZ, max, min);
    EXPECT_NEAR(max, -9.468e-3, 0.0005e-3);
    EXPECT_NEAR(min, -9.468e-3, 0.0005e-3);
    Range(kSlabGroundStress, max, min);
    EXPECT_NEAR(max, 138.49e3, 10);
    EXPECT_NEAR(min, 138.49e3, 10);
    ExpectDrawnWithin(kSlabGroundStress, max, min);
    Range(kSlabPrincipalStress, max, min);
    EXPECT_LT(std::fabs(max), 1.0);
  }
  GetAppUnitTables() = saved;
}

// A new analysis gives the new results even when nobody emptied the caches
// in between: the components never show another model's values.
TEST_F(SlabResultsSolved, NewAnalysisIsReadAfresh)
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
