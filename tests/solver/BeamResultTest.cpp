// Beam results evaluated from their records: internal forces against
// statics, deflections of beams fixed at both ends against the textbook
// formulas, foundations against the plain beam they tend to, end releases,
// the points of a force diagram and the exports that read them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>

#include "ResultTestSupport.h"
#include "solver/core/TarqSolver.h"
#include "solver/elements/FemEntities.h"
#include "solver/io/BeamResultQuery.h"
#include "solver/io/ResultBlock.h"
#include "solver/io/ResultManager.h"
#include "solver/io/ResultRecord.h"

using namespace Tarq;
using namespace TarqTest;

namespace {

using Row = std::array<double, 6>;
using Describe = std::function<void(BeamLoadSummary&, std::vector<double>&)>;

constexpr double kLength = 4.0;
constexpr double kAxial = 2.0e8, kEI11 = 3.0e6, kEI22 = 5.0e6;
// End forces in local axes, six at each end.
constexpr double kEnd[12] = {11, -7, 3, 5, -13, 2, -11, 7, -3, -5, 17, -2};

// One contribution of a load item as the beam's loads give it.
void AddItem(BeamLoadSummary& summary, int field, std::vector<double> values)
{
  BeamLoadSummary contribution;
  contribution.SetInt(field, 1);
  ASSERT_TRUE(summary.Merge(contribution.header, values.data(), static_cast<int>(values.size())));
}

void SetSection(BeamLoadSummary& summary)
{
  summary.SetDouble(kBeamAxialField, kAxial);
  summary.SetDouble(kBeamEI11Field, kEI11);
  summary.SetDouble(kBeamEI22Field, kEI22);
}

void SetFoundation(BeamLoadSummary& summary, int32_t flags, double lambda1, double lambda2)
{
  BeamLoadSummary contribution;
  contribution.SetInt(kBeamFlagsField, flags);
  const double values[4] = {1.0, 1.0, lambda1, lambda2};
  ASSERT_TRUE(summary.Merge(contribution.header, values, 4));
}

// One beam from the origin along a direction, its record described by the
// test, written and opened again for reading.
class BeamQueryTest : public testing::Test {
protected:
  void Open(const Describe& describe, std::array<double, 3> direction = {1, 0, 0})
  {
    const double norm =
        std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    const int n0 = m.AddNode(0, 0, 0);
    const int n1 = m.AddNode(kLength * direction[0] / norm, kLength * direction[1] / norm,
                             kLength * direction[2] / norm);
    m.AddBeam(n0, n1);
    m.AddLoadCases(1);
    m.Solve();
    m.beamIntegrator.describe = [&](int, int, BeamLoadSummary& summary, std::vector<double>& stations) {
      SetSection(summary);
      describe(summary, stations);
    };
    const std::string path = folder.File("beam.lsr");
    ASSERT_TRUE(m.Write(path, [&](TFemResultsManager& manager) {
      for (int family = 0; family < 2; ++family) {
        BeamResultView view;
        view.Attach(m.model.beams[0].get(), manager.GetElementRecord(kBeamEntities, family, 0, 0));
        ASSERT_NE(view.GetSubBlock(kBeamEndForceBlock), nullptr);
        view.SetEndForces(kEnd);
      }
    }));
    reader = std::make_unique<TFemResultsManager>(0, &m.problem);
    int cases = 0;
    ASSERT_TRUE(reader->Open(path, true, cases));
  }

  TBeamResult& Beams() { return *reader->GetBeamBlock(0); }

  Row Forces(double x)
  {
    Row out{};
    EXPECT_TRUE(Beams().GetPositionResult(0, 0, x, out.data()));
    return out;
  }

  // Local and global displacements at a distance from the first node.
  std::pair<Row, Row> Displacement(double x)
  {
    Row local{}, global{};
    EXPECT_TRUE(Beams().GetPositionDisplacement(0, 0, x, local.data(), global.data()));
    return {local, global};
  }

  ScratchFolder folder;
  ResultModel m;
  std::unique_ptr<TFemResultsManager> reader;
};

// The forces of the unloaded beam: linear from the first end's forces.
Row Unloaded(double x)
{
  const double* r = kEnd;
  return {r[0], -(r[4] - x * r[0]), r[1], x * r[1] + r[3], -r[2], -r[5]};
}

void ExpectRow(const Row& expected, const Row& actual, double tolerance, const std::string& what)
{
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(actual[k], expected[k], tolerance * (1.0 + std::fabs(expected[k])))
        << what << ", value " << k;
}

struct ForceCase {
  const char* name;
  Describe describe;
  // The change from the unloaded forces at x.
  std::function<Row(double x)> change;
};

class BeamForces : public BeamQueryTest, public testing::WithParamInterface<ForceCase> {};

TEST_P(BeamForces, FromTheEndForcesAndTheLoadItems)
{
  Open(GetParam().describe);
  for (double x : {0.0, 0.5, 1.0, 1.5, 2.5, kLength}) {
    Row expected = Unloaded(x);
    const Row change = GetParam().change(x);
    for (int k = 0; k < 6; ++k)
      expected[k] += change[k];
    ExpectRow(expected, Forces(x), 1e-12, "x = " + std::to_string(x));
  }
}

constexpr double kQ = 300.0, kP = 1200.0, kA = 1.5;

double Past(double x)
{
  return x > kA ? x - kA : 0.0;
}

INSTANTIATE_TEST_SUITE_P(
    Loads, BeamForces,
    testing::Values(ForceCase{"Unloaded", [](BeamLoadSummary&, std::vector<double>&) {},
                              [](double) { return Row{}; }},
                    // A uniform load adds q x to the shear and takes q x² / 2 from the
                    // moment m, whose negative is the second value.
                    ForceCase{"UniformAcross1",
                              [](BeamLoadSummary& s, std::vector<double>&) {
                                AddItem(s, kBeamDistributedField, {0, kLength, kQ, kQ, 0, 0, 0, 0});
                              },
                              [](double x) { return Row{kQ * x, kQ * x * x / 2, 0, 0, 0, 0}; }},
                    ForceCase{"UniformAcross2",
                              [](BeamLoadSummary& s, std::vector<double>&) {
                                AddItem(s, kBeamDistributedField, {0, kLength, 0, 0, kQ, kQ, 0, 0});
                              },
                              [](double x) { return Row{0, 0, kQ * x, kQ * x * x / 2, 0, 0}; }},
                    ForceCase{"UniformAlong",
                              [](BeamLoadSummary& s, std::vector<double>&) {
                                AddItem(s, kBeamDistributedField, {0, kLength, 0, 0, 0, 0, kQ, kQ});
                              },
                              [](double x) { return Row{0, 0, 0, 0, kQ * x, 0}; }},
                    // A force changes nothing before its position.
                    ForceCase{"Force",
                              [](BeamLoadSummary& s, std::vector<double>&) {
                                AddItem(s, kBeamForcesField, {kA, kP, 2 * kP, 3 * kP});
                              },
                              [](double x) {
                                const double on = x > kA ? 1.0 : 0.0;
                                return Row{on * kP,          Past(x) * kP, on * 2 * kP,
                                           Past(x) * 2 * kP, on * 3 * kP,  0};
                              }},
                    ForceCase{"Moment",
                              [](BeamLoadSummary& s, std::vector<double>&) {
                                AddItem(s, kBeamMomentsField, {kA, kP, 2 * kP, 3 * kP});
                              },
                              [](double x) {
                                const double on = x > kA ? 1.0 : 0.0;
                                return Row{0, -on * 2 * kP, 0, on * kP, 0, -on * 3 * kP};
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

// Statics: in both planes the moment's slope is the shear, whatever the
// loads; a force is the limit of a load on a short length.
TEST_F(BeamQueryTest, MomentSlopeIsTheShearUnderEveryLoad)
{
  Open([](BeamLoadSummary& s, std::vector<double>&) {
    AddItem(s, kBeamDistributedField, {0.5, 2.5, 100, 400, -200, 50, 30, 60});
    AddItem(s, kBeamDistributedField, {1.0, 4.0, 80, 80, 120, -40, 0, 0});
    AddItem(s, kBeamForcesField, {1.75, 900, -700, 0});
    AddItem(s, kBeamForcesField, {3.2, -300, 400, 0});
  });
  const double h = 1e-5;
  for (double x : {0.3, 0.9, 1.6, 2.0, 2.9, 3.5}) {
    const Row before = Forces(x - h), after = Forces(x + h), at = Forces(x);
    EXPECT_NEAR((after[1] - before[1]) / (2 * h), at[0], 1e-5 * std::fabs(at[0]) + 1e-4) << x;
    EXPECT_NEAR((after[3] - before[3]) / (2 * h), at[2], 1e-5 * std::fabs(at[2]) + 1e-4) << x;
  }
}

TEST_F(BeamQueryTest, ForceIsTheLimitOfAShortLoad)
{
  const double width = 1e-6;
  Open([&](BeamLoadSummary& s, std::vector<double>&) {
    AddItem(s, kBeamForcesField, {kA, kP, -kP, kP});
    AddItem(s, kBeamDistributedField,
            {kA, kA + width, -kP / width, -kP / width, kP / width, kP / width, -kP / width, -kP / width});
  });
  // Past both they cancel: the beam is unloaded again.
  for (double x : {kA + 0.5, kLength})
    ExpectRow(Unloaded(x), Forces(x), 1e-4, "x = " + std::to_string(x));
}

struct PointCase {
  const char* name;
  std::vector<double> stations;
  int count;
  std::vector<double> positions;
};

class BeamPoints : public BeamQueryTest, public testing::WithParamInterface<PointCase> {};

TEST_P(BeamPoints, StationsMergedWithUniformPositions)
{
  Open([](BeamLoadSummary& s, std::vector<double>& stations) {
    stations = GetParam().stations;
    AddItem(s, kBeamForcesField, {1.0, kP, 0, 0});
  });
  const std::vector<double>& expected = GetParam().positions;
  double positions[16] = {}, forces[96] = {};
  int points = -1, perPoint = -1;
  Beams().GetResult(0, 0, GetParam().count, points, perPoint, positions, forces);
  ASSERT_EQ(points, static_cast<int>(expected.size()));
  EXPECT_EQ(perPoint, expected.empty() ? 0 : 6);
  for (int i = 0; i < points; ++i) {
    EXPECT_DOUBLE_EQ(positions[i], expected[static_cast<size_t>(i)]) << i;
    Row row;
    std::copy_n(forces + 6 * i, 6, row.begin());
    ExpectRow(Forces(positions[i]), row, 0.0, "point " + std::to_string(i));
  }
}

INSTANTIATE_TEST_SUITE_P(Diagrams, BeamPoints,
                         testing::Values(PointCase{"EndsOnly", {0, 4}, 4, {0, 1, 2, 3, 4}},
                                         PointCase{"StationOnAPosition", {0, 2, 4}, 4, {0, 1, 2, 2, 3, 4}},
                                         PointCase{"StationsBetween", {0, 1, 2.5, 4}, 2, {0, 1, 2, 2.5, 4}},
                                         PointCase{"NoPositionsAsked", {0, 4}, 0, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BeamQueryTest, EndReleasesInFreedomOrder)
{
  Open([](BeamLoadSummary& s, std::vector<double>&) {
    BeamLoadSummary contribution;
    contribution.SetInt(kBeamFlagsField, kBeamReleased);
    contribution.SetShort(kBeamReleaseCountField, 2);
    contribution.SetShort(kBeamReleaseMaskField, (1 << 4) | (1 << 11));
    const double values[2] = {0.01, -0.02};
    ASSERT_TRUE(s.Merge(contribution.header, values, 2));
  });
  bool flags[12];
  double values[12];
  ASSERT_TRUE(Beams().GetEndReleaseResult(0, 0, flags, values));
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(flags[k], k == 4 || k == 11) << k;
    EXPECT_DOUBLE_EQ(values[k], k == 4 ? 0.01 : k == 11 ? -0.02 : 0.0) << k;
  }
  // A released value is the beam's own rotation on top of its node's: at
  // each end the global rotation differs from the node's by its size.
  for (const auto& [x, node, size] : {std::tuple{0.0, 0, 0.01}, std::tuple{kLength, 1, 0.02}}) {
    const Row global = Displacement(x).second;
    double difference = 0.0;
    for (int k = 0; k < 3; ++k)
      difference += std::pow(global[3 + k] - ResultModel::Value(node, 3 + k, 0), 2);
    EXPECT_NEAR(std::sqrt(difference), size, 1e-12) << x;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(global[k], ResultModel::Value(node, k, 0), 1e-9) << x;
  }
}

TEST_F(BeamQueryTest, NoReleasesGiveTwelveFalseFlags)
{
  Open([](BeamLoadSummary&, std::vector<double>&) {});
  bool flags[12];
  double values[12];
  std::fill_n(flags, 12, true);
  std::fill_n(values, 12, 5.0);
  ASSERT_TRUE(Beams().GetEndReleaseResult(0, 0, flags, values));
  for (int k = 0; k < 12; ++k) {
    EXPECT_FALSE(flags[k]);
    EXPECT_EQ(values[k], 0.0);
  }
}

} // namespace
