// The answers of a filter that overrides nothing, its five-int record and
// the section regions it makes from a property's values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "femodel/BeamProperty.h"
#include "femodel/FilterFem.h"
#include "platform/core/Archive.h"
#include "sections/Region.h"

namespace {

// The base record is protected: a filter that fills it as a reading would.
class CountingFilter : public TFilterFem {
public:
  void Fill(int nodes, int beams, int plates, int bricks, int type)
  {
    m_totals[0] = nodes, m_totals[1] = beams, m_totals[2] = plates, m_totals[3] = bricks;
    m_totals[4] = 7, m_totals[5] = 9;
    m_analysisType = type;
    m_resultFile.fileName = "x.lsr";
  }
};

TEST(FilterFem, BaseAnswersOfAFilterThatReachesNoSolver)
{
  TFilterFem filter;
  EXPECT_EQ(filter.OpenResultFile(), -1);
  EXPECT_EQ(filter.IsResultFileUnchanged(), 1);
  EXPECT_EQ(filter.ReadLoadCaseTitles(nullptr, 0), 1);
  EXPECT_EQ(filter.ReadBeamEndReleases(nullptr), -1);
  std::string name = "old";
  EXPECT_EQ(filter.GetEnvelopeFileName(name), 0);
  EXPECT_TRUE(name.empty());
  EXPECT_EQ(filter.ToSolverNumber(7), 7);
  EXPECT_EQ(filter.MapResultType(7), 7);
  EXPECT_EQ(filter.ReadModel(), 0);
  EXPECT_EQ(filter.SetProblem(0, 0), 0);
  EXPECT_EQ(filter.SolveProblem("a.lsr"), 0);
  double values[6] = {};
  EXPECT_EQ(filter.ReadNodeResults(nullptr, 0, values), 0);
  EXPECT_TRUE(filter.GetResultFile().IsEmpty());
  EXPECT_EQ(filter.GetAnalysisType(), 0);
}

TEST(FilterFem, RecordKeepsTotalsAndAnalysisTypeOnly)
{
  CountingFilter stored;
  stored.Fill(10, 20, 30, 40, kTransientHeat);
  CArchive out;
  stored.Serialize(out);
  const std::vector<std::uint8_t> expected = {10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 40, 0, 0, 0, 8, 0, 0, 0};
  ASSERT_EQ(out.Bytes(), expected);
  CountingFilter read;
  CArchive in(expected);
  read.Serialize(in);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(read.GetTotal(k), 10 * (k + 1));
  EXPECT_EQ(read.GetTotal(4), 0);
  EXPECT_EQ(read.GetTotal(5), 0);
  EXPECT_EQ(read.GetAnalysisType(), kTransientHeat);
  EXPECT_TRUE(read.GetResultFile().IsEmpty());
}

TEST(FilterFem, SectionRegionTakesItsDimensionsByType)
{
  TFilterFem filter;
  TBeamProperty property;
  for (int d = 1; d <= 6; ++d)
    property.m_values[10 + d] = d;
  for (int type : {0, 19, 20}) {
    property.m_sectionType = type;
    EXPECT_EQ(filter.CreateSectionRegion(property, property.m_values, 0), nullptr) << type;
  }
  property.m_sectionType = 14;
  EXPECT_EQ(filter.CreateSectionRegion(property, property.m_values, 0), nullptr);
  // Values the I region accepts as a shape (1..6 is none).
  const double d[6] = {0.2, 0.15, 0.4, 0.02, 0.015, 0.01};
  for (int i = 0; i < 6; ++i)
    property.m_values[11 + i] = d[i];
  property.m_sectionType = 10;
  auto region = filter.CreateSectionRegion(property, property.m_values, 0);
  ASSERT_NE(region, nullptr);
  const double expected[6] = {d[2], d[0], d[3], d[4], d[5], d[1]};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(region->GetDimension(i), expected[i]) << i;
}

} // namespace
