// A consolidation column from an exchange file: twenty coupled
// displacement-pressure quadrilaterals of 1 x 0.05 m, drained at the top and
// loaded there by an edge pressure, stepped to Tv = 0.5 through the exports,
// saved and loaded back. The reference values come from a separate 1-D
// equal-order finite-element model of the same column (equilibrium at the
// step end, theta = 0.5 continuity); the series solution is within 0.5 %.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "solver/ExportModelTest.h"
#include "solver/core/TarqSolver.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLevels = 20, kSteps = 250, kQuasiStatic = 4;
constexpr int kDy = 1, kP = 6;

struct ColumnCase {
  const char* name;
  const char* analysis;
  double thickness;
};

// M = E (nu = 0), k / gamma_w = 1e-4: cv = 1, so that Tv is the time.
std::string ColumnText(const ColumnCase& c)
{
  std::ostringstream text;
  text << "FileFormat Straus7.2.3.6\nLengthUnit m\nForceUnit N\nFreedomCase 1 \"Restraints\"\n"
       << "LoadCase 1 \"Load\"\nCoordSys 1 \"Global XYZ\"  GlobalXYZ\n";
  for (int i = 0; i <= kLevels; ++i)
    for (int j = 0; j < 2; ++j)
      text << "Node " << 2 * i + j + 1 << " " << j << " " << double(i) / kLevels << " 0\n";
  for (int e = 0; e < kLevels; ++e)
    text << "Quad4 " << e + 1 << " 1 1 " << 2 * e + 1 << " " << 2 * e + 2 << " " << 2 * e + 4 << " "
         << 2 * e + 3 << "\n";
  for (int i = 0; i <= kLevels; ++i)
    for (int j = 0; j < 2; ++j)
      text << "NdFreedom 1 " << 2 * i + j + 1 << " 1 DX" << (i == 0 ? " DY" : "")
           << (i == kLevels ? " P" : "") << "\n";
  // The third edge of the top element is the column's top.
  text << "PlEdgePressure 1 " << kLevels << " 3 1\n";
  text << "PlatePorousCouple 1 \"Clay\"\n  Modulus 1e4\n  Poisson 0\n  MemThick " << c.thickness
       << "\n  Analysis " << c.analysis << "\n  Porosity 0.4\n  GammaFluid 1\n  Ks 1e14\n  Kf 1e14\n"
       << "  Kx 1e-4\n  Ky 1e-4\n  Kz 1e-4\n";
  return text.str();
}

const ColumnCase kColumns[] = {
    {"PlaneStrainUnit", "PlaneStrain", 1.0},
    {"PlaneStrainThin", "PlaneStrain", 0.25},
    {"PlaneStressThin", "PlaneStress", 0.25},
};

class ConsolidationFile : public TarqTest::ExportModelTest, public testing::WithParamInterface<ColumnCase> {
protected:
  // Base pore pressure over the first step's at Tv 0.2 and 0.5, and the
  // top's settlement at Tv 0.5; the steps asked for unless the model's
  // file brought them.
  std::array<double, 3> SolveColumn(bool askSteps)
  {
    int steps = kSteps;
    double increment = 0.002;
    if (askSteps) {
      EXPECT_EQ(ModelAPI_SetTimeTable(1, &steps, &increment), 0);
    }
    EXPECT_EQ(ModelAPI_SetProblem(kQuasiStatic, 0xffff), 0);
    EXPECT_EQ(ModelAPI_SolveProblem(path.c_str()), 0);
    int cases = 0;
    EXPECT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, &cases), 0);
    EXPECT_EQ(cases, kSteps);
    auto value = [](int node, int kase, int freedom) {
      double v[16] = {};
      EXPECT_EQ(ModelAPI_NodeResult(node, 0, kase, v), 0);
      return v[freedom];
    };
    const double initial = value(0, 0, kP);
    std::array<double, 3> out = {value(0, 99, kP) / initial, value(0, 249, kP) / initial,
                                 value(2 * kLevels, 249, kDy)};
    ModelAPI_CloseResultFile();
    return out;
  }
};

void ExpectTerzaghi(const std::array<double, 3>& r)
{
  EXPECT_NEAR(r[0], 0.7750966, 1e-6);
  EXPECT_NEAR(r[1], 0.3723178, 1e-6);
  EXPECT_NEAR(r[2] / -7.635461e-5, 1.0, 1e-6);
}

// The edge pressure acts over the skeleton's thickness, as the stiffness
// does: the answers do not depend on it. Saved and loaded back, the column
// keeps its fluid and its steps and solves the same.
TEST_P(ConsolidationFile, EdgeLoadedColumnFollowsTheReferenceAndSurvivesASave)
{
  const fs::path source = Scratch("column.txt"), saved = Scratch("saved.txt");
  std::ofstream(source) << ColumnText(GetParam());
  ASSERT_EQ(ModelAPI_Load(source.c_str(), 0), 0);
  const std::array<double, 3> first = SolveColumn(true);
  ExpectTerzaghi(first);
  ASSERT_EQ(ModelAPI_Save(saved.c_str(), 0), 0);
  Restart();
  ASSERT_EQ(ModelAPI_Load(saved.c_str(), 0), 0);
  const std::array<double, 3> second = SolveColumn(false);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(second[i], first[i], 1e-9 * std::abs(first[i])) << i;
}

INSTANTIATE_TEST_SUITE_P(Column, ConsolidationFile, testing::ValuesIn(kColumns),
                         [](const testing::TestParamInfo<ColumnCase>& info) { return info.param.name; });

// The time list belongs to the model: a new one starts empty, and within
// one model repeated tables add their steps. A refused table changes
// nothing.
class TimeList : public ConsolidationFile {
protected:
  int StepsSolved()
  {
    EXPECT_EQ(ModelAPI_SetProblem(kQuasiStatic, 0xffff), 0);
    EXPECT_EQ(ModelAPI_SolveProblem(path.c_str()), 0);
    int cases = 0;
    EXPECT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, &cases), 0);
    ModelAPI_CloseResultFile();
    return cases;
  }
  void LoadColumn()
  {
    const fs::path source = Scratch("column.txt");
    std::ofstream(source) << ColumnText(kColumns[0]);
    ASSERT_EQ(ModelAPI_Load(source.c_str(), 0), 0);
  }
};

TEST_F(TimeList, EachModelStartsEmptyAndRepeatedTablesAdd)
{
  int two = 2;
  double increment = 0.002;
  for (int model = 0; model < 3; ++model) {
    Restart();
    LoadColumn();
    ASSERT_EQ(ModelAPI_SetTimeTable(1, &two, &increment), 0);
    EXPECT_EQ(StepsSolved(), 2) << "model " << model;
  }
  ASSERT_EQ(ModelAPI_SetTimeTable(1, &two, &increment), 0);
  EXPECT_EQ(StepsSolved(), 4);
}

TEST_F(TimeList, BadTablesAreRefusedAndKeepTheList)
{
  struct Bad {
    int count, steps;
    double increment;
  };
  const Bad bad[] = {{-1, 2, 0.1}, {1, -2, 0.1},         {1, 2, 0.0},
                     {1, 2, -0.1}, {1, 2, std::nan("")}, {1, 2, HUGE_VAL}};
  LoadColumn();
  int two = 2;
  double increment = 0.002;
  ASSERT_EQ(ModelAPI_SetTimeTable(1, &two, &increment), 0);
  for (const Bad& b : bad) {
    int steps = b.steps;
    double inc = b.increment;
    EXPECT_EQ(ModelAPI_SetTimeTable(b.count, &steps, &inc), 7)
        << b.count << " " << b.steps << " " << b.increment;
  }
  EXPECT_EQ(StepsSolved(), 2);
}

} // namespace
