// Wheel and rack forces go into the solver's model through its exported
// functions and are read back the same way.
#include <gtest/gtest.h>

#include <vector>

#include "slab/Area.h"
#include "slab/Section.h"
#include "slab/SolverLoadTarget.h"
#include "solver/core/TarqSolver.h"

namespace {

// A 4 × 4 m slab, plates of 0.25 m: 16 × 16 plates numbered row by row from
// the lower-left corner, as the load-cell grid numbers them.
class SolverLoads : public ::testing::Test {
protected:
  SolverLoads()
  {
    EXPECT_EQ(TOrvnGrid::SetElementSize(0.25), 1);
    EXPECT_EQ(m_area.SetSize(4, 4), 1);
    EXPECT_EQ(ModelAPI_Init(), 0);
    const int n = 16;
    EXPECT_EQ(ModelAPI_SetNumElement(0, (n + 1) * (n + 1)), 0);
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        double xyz[3] = {-2 + 0.25 * i, -2 + 0.25 * j, 0};
        EXPECT_EQ(ModelAPI_SetNodeCoord(j * (n + 1) + i, xyz), 0);
      }
    EXPECT_EQ(ModelAPI_SetNumElement(2, n * n), 0);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const int c = j * (n + 1) + i;
        int corners[4] = {c, c + 1, c + n + 2, c + n + 1};
        EXPECT_EQ(ModelAPI_SetElemConnection(2, j * n + i, 4, corners), 0);
      }
    EXPECT_EQ(ModelAPI_SetNumLoadCase(4), 0);
    m_section.PlateThickness = 0.05;
  }
  ~SolverLoads() override { ModelAPI_Close(); }

  // Entry 3 (force), 4 and 5 (ξ, η) of the plate's point force of a case;
  // false when the plate has none.
  static bool ReadForce(int plate, int loadCase, double (&values)[12])
  {
    bool flags[12] = {};
    int table = 0;
    return ModelAPI_Attribute(2, plate, 6, 0, loadCase, values, flags, &table) == 0;
  }

  TOrvnArea m_area;
  TOrvnSection m_section;
};

TEST_F(SolverLoads, WheelHalfOutsideTheSlabPutsItsWholeLoadOnTheInsideHalf)
{
  TOrvnConcentrated wheel;
  wheel.WheelRows = wheel.WheelCols = 1;
  wheel.TyreX = wheel.TyreY = 0.2; // 0.25 × 0.25 once widened by the plate
  wheel.WheelLoad = 40000;
  wheel.OriginX = 2.0; // centred on the right edge
  wheel.OriginY = 0.0; // centred on a node row
  wheel.AssignLoadCases(2);
  TOrvnSolverLoadTarget target(m_section);
  ASSERT_EQ(target.GetPlateCount(), 256);
  wheel.ApplyToSolver(m_area, target);
  EXPECT_EQ(target.GetError(), 0);
  // Inside: the last column, plate rows 7 and 8, a quarter plate each,
  // each with half the wheel: the edge takes nothing.
  double sum = 0;
  for (int plate : {7 * 16 + 15, 8 * 16 + 15}) {
    double values[12] = {};
    ASSERT_TRUE(ReadForce(plate, 2, values)) << plate;
    EXPECT_NEAR(values[3], -20000, 1e-9);
    EXPECT_NEAR(values[4], 0.5, 1e-12);
    EXPECT_NEAR(std::abs(values[5]), 0.5, 1e-12);
    sum += values[3];
  }
  EXPECT_NEAR(sum, -40000, 1e-9);
  double values[12] = {};
  EXPECT_FALSE(ReadForce(7 * 16 + 14, 2, values));
  EXPECT_FALSE(ReadForce(7 * 16 + 15, 1, values));
}

// Each leg loads its 0.2 m base plate widened by the top slab (0.05 m) to
// 0.25 m, not by the plate thickness (0.07375 m over the dome ribs), where
// the leg stands: each piece on a plate carries its share by area at its
// own centre, of what the slab holds of the square. The leg at (-1.9,
// -1.9) keeps 0.225 × 0.225 of it on the slab, all on plate 0: the whole
// -5000 N, centred at -1.8875 (ξ = η = -0.1). The leg at (-0.9, -1.9)
// spans x -1.025 to -0.775 across the line at -1: 0.025 × 0.225 of its
// 0.25 × 0.225 on the slab on plate 3 (-500 N at ξ 0.9), the rest on plate
// 4; the inner leg at (-0.9, -0.9) puts 0.025², 0.025 × 0.225 and 0.225²
// of 0.25² on plates 51, 52 (and 67), 68. Every leg is whole: -20,000 N
// in the case.
TEST_F(SolverLoads, RackLegsOnTheirPlates)
{
  m_section.TopThickness = 0.05;
  m_section.PlateThickness = 0.07375;
  TOrvnRack rack;
  rack.OriginX = -1.9; // legs at x -1.9 and -0.9, y -1.9 and -0.9
  rack.OriginY = -1.9;
  rack.LegLoad = 5000;
  rack.AssignLoadCases(1);
  TOrvnSolverLoadTarget target(m_section);
  rack.ApplyToSolver(m_area, target);
  EXPECT_EQ(target.GetError(), 0);
  const struct {
    int plate;
    double force, xi, eta;
  } pieces[] = {{0, -5000, -0.1, -0.1},         {3, -500, 0.9, -0.1},          {4, -4500, -0.1, -0.1},
                {3 * 16 + 3, -50, 0.9, 0.9},    {3 * 16 + 4, -450, -0.1, 0.9}, {4 * 16 + 3, -450, 0.9, -0.1},
                {4 * 16 + 4, -4050, -0.1, -0.1}};
  for (const auto& p : pieces) {
    double values[12] = {};
    ASSERT_TRUE(ReadForce(p.plate, 1, values)) << p.plate;
    EXPECT_NEAR(values[3], p.force, 1e-6) << p.plate;
    EXPECT_NEAR(values[4], p.xi, 1e-9) << p.plate;
    EXPECT_NEAR(values[5], p.eta, 1e-9) << p.plate;
  }
  double sum = 0;
  for (int plate = 0; plate < 256; ++plate) {
    double values[12] = {};
    if (ReadForce(plate, 1, values))
      sum += values[3];
  }
  EXPECT_NEAR(sum, -20000, 1e-6);
}

TEST_F(SolverLoads, ModelWithoutPlatesTakesNoForce)
{
  ASSERT_EQ(ModelAPI_Close(), 0);
  TOrvnConcentrated wheel;
  wheel.WheelLoad = 1000;
  TOrvnSolverLoadTarget target(m_section);
  EXPECT_EQ(target.GetPlateCount(), 0);
  wheel.ApplyToSolver(m_area, target);
  EXPECT_NE(target.GetError(), 0);
}

} // namespace
