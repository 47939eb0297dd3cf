// The analyses attached to the geometric model: what a problem with no
// solving of its own leaves behind, and the codes a caller may attach.
#include <gtest/gtest.h>

#include "solver/core/ApiState.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemProblem.h"
#include "solver/core/GeoExportsState.h"
#include "solver/core/GeoProblems.h"
#include "solver/core/TarqSolver.h"
#include "solver/elements/FemEntities.h"

namespace {

class GeoProblems : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(GeoAPI_Init(), 0); }
  void TearDown() override { GeoAPI_Close(); }

  // A unit square in region 0, spacing 0.25.
  static void Square()
  {
    const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    ASSERT_EQ(GeoAPI_SetNumElement(0, 4), 0);
    for (int i = 0; i < 4; ++i) {
      SVertexCoord coord(corners[i][0], corners[i][1], 0.0, 0.25);
      ASSERT_EQ(GeoAPI_SetVertexCoord(i, &coord), 0);
    }
    ASSERT_EQ(GeoAPI_SetNumElement(2, 1), 0);
    int loop[4] = {0, 1, 2, 3};
    ASSERT_EQ(GeoAPI_AddLoop2(0, 4, loop, 1, nullptr), 0);
  }
};

TEST_F(GeoProblems, PlainProblemMeshesAndGeneratesWithoutSolving)
{
  Tarq::TGeoProblem plain(&Tarq::Geo());
  // Nothing to mesh: refused, and no model is left published.
  EXPECT_FALSE(plain.Finish());
  EXPECT_EQ(Tarq::ApiState::Instance().Model(), nullptr);

  Square();
  ASSERT_TRUE(plain.SetOutputPath("ignored.res"));
  ASSERT_TRUE(plain.Run());
  ASSERT_TRUE(plain.Finish());
  const Tarq::TFemModel* model = Tarq::ApiState::Instance().Model();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model, Tarq::Geo().generated.get());
  EXPECT_GT(model->GetElementCount(Tarq::kPlateFamily), 0);
  ASSERT_NE(model->GetProblem(), nullptr);
  EXPECT_EQ(model->GetProblem()->GetAnalysisCode(), Tarq::kStaticAnalysis);
}

TEST_F(GeoProblems, CodesWithoutAnAnalysisLeaveTheAttachedOne)
{
  Square();
  ASSERT_EQ(GeoAPI_SetProblem(1, 0), 0);
  Tarq::TGeoProblem* attached = Tarq::Geo().problem.get();
  ASSERT_NE(dynamic_cast<Tarq::TGeoNeumann*>(attached), nullptr);
  for (int code : {-1, 3, 5, 1000}) {
    EXPECT_EQ(GeoAPI_SetProblem(code, 0), 10) << code;
    EXPECT_EQ(Tarq::Geo().problem.get(), attached) << code;
  }
  // A second attachment replaces the first whole.
  ASSERT_EQ(GeoAPI_SetProblem(1, 0), 0);
  EXPECT_NE(Tarq::Geo().problem.get(), nullptr);
  SSteadyData data;
  data.J = 1.0;
  EXPECT_EQ(NeumannAPI_GetData(data), 0);
  EXPECT_EQ(data.J, 0.0);
}

} // namespace
