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

// The node distance used by every beam that BeamQueryTest::Open builds, so positions run from 0 to
// 4 in the tests of that fixture.
constexpr double kLength = 4.0;
// Bending along u1 goes with kEI22 and bending along u2 with kEI11. The two differ, so a result
// computed with the other plane's stiffness misses its expected value.
constexpr double kAxial = 2.0e8, kEI11 = 3.0e6, kEI22 = 5.0e6;
// End forces in local axes, six at each end.
constexpr double kEnd[12] = {11, -7, 3, 5, -13, 2, -11, 7, -3, -5, 17, -2};

// One contribution of a load item as the beam's loads give it.
void AddItem(BeamLoadSummary& summary, int field, std::vector<double> values)
{
  // A header with a count of 1 in one field says how the values are to be read. A distributed item
  // has eight: start, end, then the intensity at start and at end for directions 1, 2 and 3. A
  // force or moment item has four: its position and three components.
  BeamLoadSummary contribution;
  contribution.SetInt(field, 1);
  ASSERT_TRUE(summary.Merge(contribution.header, values.data(), static_cast<int>(values.size())));
}

// Open calls this before the test's own description, so each record has its stiffnesses even when
// a test adds no load.
void SetSection(BeamLoadSummary& summary)
{
  summary.SetDouble(kBeamAxialField, kAxial);
  summary.SetDouble(kBeamEI11Field, kEI11);
  summary.SetDouble(kBeamEI22Field, kEI22);
}

// The flags choose the planes that rest on a foundation. The last two of the four values are the
// lambdas: lambda1 belongs to the plane of u1, which bends with kEI22, and lambda2 to the plane of
// u2, which bends with kEI11.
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
  // Runs the whole path once: build and solve a one-beam model, write its records, put the end
  // forces in, then open the file with a second manager. Forces, Displacement and Beams read
  // through that manager, so they need Open first, and a test that changes the model's node values
  // has to do so before calling it.
  void Open(const Describe& describe, std::array<double, 3> direction = {1, 0, 0})
  {
    // The direction need not be a unit vector. {1, 2, -2} has norm 3 and puts the second node at
    // (4/3, 8/3, -8/3), which is still 4 from the origin.
    const double norm =
        std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    const int n0 = m.AddNode(0, 0, 0);
    const int n1 = m.AddNode(kLength * direction[0] / norm, kLength * direction[1] / norm,
                             kLength * direction[2] / norm);
    m.AddBeam(n0, n1);
    m.AddLoadCases(1);
    m.Solve();
    // The lambda refers to Open's own argument, so the records have to be written before Open
    // returns, as they are below.
    m.beamIntegrator.describe = [&](int, int, BeamLoadSummary& summary, std::vector<double>& stations) {
      SetSection(summary);
      describe(summary, stations);
    };
    const std::string path = folder.File("beam.lsr");
    // The end forces are set in the callback, while the writing manager still gives access to the
    // records. Both families get the same twelve values.
    ASSERT_TRUE(m.Write(path, [&](TFemResultsManager& manager) {
      for (int family = 0; family < 2; ++family) {
        BeamResultView view;
        view.Attach(m.model.beams[0].get(), manager.GetElementRecord(kBeamEntities, family, 0, 0));
        ASSERT_NE(view.GetSubBlock(kBeamEndForceBlock), nullptr);
        view.SetEndForces(kEnd);
      }
    }));
    // The results are read from the file by a new manager, not from the memory of the one that
    // wrote them. It is a member because the queries come after Open has returned.
    reader = std::make_unique<TFemResultsManager>(0, &m.problem);
    int cases = 0;
    ASSERT_TRUE(reader->Open(path, true, cases));
  }

  TBeamResult& Beams() { return *reader->GetBeamBlock(0); }

  // The row holds the shear along 1 and its moment, the shear along 2 and its moment, then the
  // axial force and the torsion. In each of the first two pairs the second value has the first as
  // its slope along x.
  Row Forces(double x)
  {
    Row out{};
    EXPECT_TRUE(Beams().GetPositionResult(0, 0, x, out.data()));
    return out;
  }

  // Local and global displacements at a distance from the first node.
  std::pair<Row, Row> Displacement(double x)
  {
    // A function that returns a value cannot use ASSERT_TRUE, so a refused query is recorded as a
    // failure and the test goes on with these rows.
    Row local{}, global{};
    EXPECT_TRUE(Beams().GetPositionDisplacement(0, 0, x, local.data(), global.data()));
    return {local, global};
  }

  // Members are destroyed in reverse order: the reader goes first, then the model whose problem it
  // was given, then the folder of the file. Reordering them would change that.
  ScratchFolder folder;
  ResultModel m;
  std::unique_ptr<TFemResultsManager> reader;
};

// The forces of the unloaded beam: linear from the first end's forces.
Row Unloaded(double x)
{
  // Only the first end's six values enter. At x = 1 they give {11, 24, -7, -2, -3, -2}: the first
  // moment grows from 13 by the shear 11, the second falls from 5 by 7, and the axial force and
  // torsion stay constant.
  const double* r = kEnd;
  return {r[0], -(r[4] - x * r[0]), r[1], x * r[1] + r[3], -r[2], -r[5]};
}

// The allowed difference is tolerance * (1 + |expected|), so an expected zero still has an
// absolute margin. A tolerance of 0 asks for equal values.
void ExpectRow(const Row& expected, const Row& actual, double tolerance, const std::string& what)
{
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(actual[k], expected[k], tolerance * (1.0 + std::fabs(expected[k])))
        << what << ", value " << k;
}

// One kind of load and its effect by superposition: change is added to the row of the unloaded
// beam, so it must not include the end forces.
struct ForceCase {
  const char* name;
  Describe describe;
  // The change from the unloaded forces at x.
  std::function<Row(double x)> change;
};

class BeamForces : public BeamQueryTest, public testing::WithParamInterface<ForceCase> {};

// For UniformAcross1 at x = 2.5 the shear is 11 + 750 = 761 and the moment 40.5 + 937.5 = 978. The
// positions include both ends and 1.5, where the concentrated loads act.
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

// Intensity of the distributed loads, size of the concentrated ones and the position where the
// latter act, unless a case gives its own.
constexpr double kQ = 300.0, kP = 1200.0, kA = 1.5;

// The lever arm of a load at kA: 1 at x = 2.5, and 0 at kA itself and before it.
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
                                // The pair after the two positions acts along 1 and changes only
                                // the first shear and its moment.
                                AddItem(s, kBeamDistributedField, {0, kLength, kQ, kQ, 0, 0, 0, 0});
                              },
                              [](double x) { return Row{kQ * x, kQ * x * x / 2, 0, 0, 0, 0}; }},
                    ForceCase{"UniformAcross2",
                              [](BeamLoadSummary& s, std::vector<double>&) {
                                // The second pair acts along 2, so the same change appears two
                                // places further on in the row.
                                AddItem(s, kBeamDistributedField, {0, kLength, 0, 0, kQ, kQ, 0, 0});
                              },
                              [](double x) { return Row{0, 0, kQ * x, kQ * x * x / 2, 0, 0}; }},
                    ForceCase{"UniformAlong",
                              [](BeamLoadSummary& s, std::vector<double>&) {
                                // The third pair acts along the beam. The axial value starts at -3
                                // and rises by q x, and no moment follows from it.
                                AddItem(s, kBeamDistributedField, {0, kLength, 0, 0, 0, 0, kQ, kQ});
                              },
                              [](double x) { return Row{0, 0, 0, 0, kQ * x, 0}; }},
                    // A force changes nothing before its position.
                    ForceCase{"Force",
                              [](BeamLoadSummary& s, std::vector<double>&) {
                                // The three components differ, so one that lands in another
                                // direction's place does not go unnoticed.
                                AddItem(s, kBeamForcesField, {kA, kP, 2 * kP, 3 * kP});
                              },
                              [](double x) {
                                // The comparison is strict: at x = kA the expected row is the one
                                // just before the jump. At x = 2.5 the change is {1200, 1200,
                                // 2400, 2400, 3600, 0}, since the lever arm there is 1.
                                const double on = x > kA ? 1.0 : 0.0;
                                return Row{on * kP,          Past(x) * kP, on * 2 * kP,
                                           Past(x) * 2 * kP, on * 3 * kP,  0};
                              }},
                    ForceCase{"Moment",
                              [](BeamLoadSummary& s, std::vector<double>&) {
                                AddItem(s, kBeamMomentsField, {kA, kP, 2 * kP, 3 * kP});
                              },
                              [](double x) {
                                // A moment steps and then stays, without a lever arm. The
                                // component about axis 1 goes to the fourth value with its own
                                // sign, those about 2 and 3 to the second and sixth with the sign
                                // turned: {0, -2400, 0, 1200, 0, -3600} past kA.
                                const double on = x > kA ? 1.0 : 0.0;
                                return Row{0, -on * 2 * kP, 0, on * kP, 0, -on * 3 * kP};
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

// Statics: in both planes the moment's slope is the shear, whatever the
// loads; a force is the limit of a load on a short length.
TEST_F(BeamQueryTest, MomentSlopeIsTheShearUnderEveryLoad)
{
  // The distributed loads overlap from 1.0 to 2.5, cover only part of the beam and vary along it,
  // so the pieces before, within and past a load are all met.
  Open([](BeamLoadSummary& s, std::vector<double>&) {
    AddItem(s, kBeamDistributedField, {0.5, 2.5, 100, 400, -200, 50, 30, 60});
    AddItem(s, kBeamDistributedField, {1.0, 4.0, 80, 80, 120, -40, 0, 0});
    AddItem(s, kBeamForcesField, {1.75, 900, -700, 0});
    AddItem(s, kBeamForcesField, {3.2, -300, 400, 0});
  });
  const double h = 1e-5;
  // None of these lies within h of a load's start, end or position. A central difference across a
  // concentrated force would average the shears on its two sides and match neither.
  for (double x : {0.3, 0.9, 1.6, 2.0, 2.9, 3.5}) {
    const Row before = Forces(x - h), after = Forces(x + h), at = Forces(x);
    EXPECT_NEAR((after[1] - before[1]) / (2 * h), at[0], 1e-5 * std::fabs(at[0]) + 1e-4) << x;
    EXPECT_NEAR((after[3] - before[3]) / (2 * h), at[2], 1e-5 * std::fabs(at[2]) + 1e-4) << x;
  }
}

TEST_F(BeamQueryTest, ForceIsTheLimitOfAShortLoad)
{
  // The load's resultant lies half a width past kA, so a moment of 1200 * 0.5e-6 = 6e-4 remains
  // after the forces cancel. The tolerance below leaves room for it: at x = 2 the second moment is
  // -9, which allows 1e-3.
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

// The stations stored in the record, the number of equal intervals asked for, and the positions
// the diagram then has.
struct PointCase {
  const char* name;
  std::vector<double> stations;
  int count;
  std::vector<double> positions;
};

class BeamPoints : public BeamQueryTest, public testing::WithParamInterface<PointCase> {};

// Checks where the diagram has its points, then that each row of it is the row a query at that
// single position gives.
TEST_P(BeamPoints, StationsMergedWithUniformPositions)
{
  Open([](BeamLoadSummary& s, std::vector<double>& stations) {
    stations = GetParam().stations;
    AddItem(s, kBeamForcesField, {1.0, kP, 0, 0});
  });
  const std::vector<double>& expected = GetParam().positions;
  // Room for 16 points of six values, the capacity passed to GetResult. The counts start at -1,
  // which no valid result has.
  double positions[16] = {}, forces[96] = {};
  int points = -1, perPoint = -1;
  Beams().GetResult(0, 0, GetParam().count, 16, points, perPoint, positions, forces);
  ASSERT_EQ(points, static_cast<int>(expected.size()));
  EXPECT_EQ(perPoint, expected.empty() ? 0 : 6);
  for (int i = 0; i < points; ++i) {
    EXPECT_DOUBLE_EQ(positions[i], expected[static_cast<size_t>(i)]) << i;
    // The tolerance is 0: both paths must give equal numbers, and the two rows of a repeated
    // position must therefore be equal too.
    Row row;
    std::copy_n(forces + 6 * i, 6, row.begin());
    ExpectRow(Forces(positions[i]), row, 0.0, "point " + std::to_string(i));
  }
}

// A count of n gives n + 1 uniform positions with both ends. Stations at the ends merge with them,
// while an inner station on a uniform position is kept twice: {0, 2, 4} with 4 intervals gives 2
// two times. A count of 0 gives no points and no values per point, whatever the stations.
INSTANTIATE_TEST_SUITE_P(Diagrams, BeamPoints,
                         testing::Values(PointCase{"EndsOnly", {0, 4}, 4, {0, 1, 2, 3, 4}},
                                         PointCase{"StationOnAPosition", {0, 2, 4}, 4, {0, 1, 2, 2, 3, 4}},
                                         PointCase{"StationsBetween", {0, 1, 2.5, 4}, 2, {0, 1, 2, 2.5, 4}},
                                         PointCase{"NoPositionsAsked", {0, 4}, 0, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BeamQueryTest, EndReleasesInFreedomOrder)
{
  Open([](BeamLoadSummary& s, std::vector<double>&) {
    // Bit k of the mask is freedom k of the twelve, the first end's six before the second's.
    // Values are stored only for the set bits, in rising order, so 0.01 belongs to freedom 4 and
    // -0.02 to freedom 11. The count must match the bits set.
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
    // The release turns about a local axis, so its share in each global component depends on the
    // beam's axes. Its length does not, and that is what is compared.
    const Row global = Displacement(x).second;
    double difference = 0.0;
    for (int k = 0; k < 3; ++k)
      difference += std::pow(global[3 + k] - ResultModel::Value(node, 3 + k, 0), 2);
    EXPECT_NEAR(std::sqrt(difference), size, 1e-12) << x;
    // Only rotations are released here, so the translations stay those of the node.
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(global[k], ResultModel::Value(node, k, 0), 1e-9) << x;
  }
}

TEST_F(BeamQueryTest, NoReleasesGiveTwelveFalseFlags)
{
  Open([](BeamLoadSummary&, std::vector<double>&) {});
  bool flags[12];
  double values[12];
  // Both arrays start with the opposite of the expected content, so the query passes only if it
  // writes all twelve entries. Having no releases still counts as success.
  std::fill_n(flags, 12, true);
  std::fill_n(values, 12, 5.0);
  ASSERT_TRUE(Beams().GetEndReleaseResult(0, 0, flags, values));
  for (int k = 0; k < 12; ++k) {
    EXPECT_FALSE(flags[k]);
    EXPECT_EQ(values[k], 0.0);
  }
}

// A load, a position and the one local displacement compared there.
struct DeflectionCase {
  const char* name;
  Describe describe;
  double x;
  int value; // u1, u2, u3, theta1, theta2, theta3
  double expected;
};

class FixedEndDeflection : public BeamQueryTest, public testing::WithParamInterface<DeflectionCase> {};

// Both nodes held: the beam deflects as a beam fixed at both ends, and its
// ends stay on the nodes.
TEST_P(FixedEndDeflection, TextbookValues)
{
  // This must come before Open, which solves the model and writes its results. With zero at both
  // nodes the deflection comes from the loads alone, and the end forces Open stores do not enter
  // the expected values.
  m.nodeValue = [](int, int, int) { return 0.0; };
  // The beam lies oblique to the global axes, while the expected values are in its local ones.
  Open(GetParam().describe, {0, 1, 1});
  const auto [local, global] = Displacement(GetParam().x);
  // The relative part follows the size of the deflection. The absolute part is for the case whose
  // expected value is 0.
  EXPECT_NEAR(local[static_cast<size_t>(GetParam().value)], GetParam().expected,
              1e-10 * std::fabs(GetParam().expected) + 1e-15);
  for (double x : {0.0, kLength})
    ExpectRow(Row{}, Displacement(x).first, 1e-15, "end at " + std::to_string(x));
}

constexpr double kL = kLength;

// The item is captured by value, because the description runs inside Open, long after this
// function has returned.
Describe Distributed(std::vector<double> item)
{
  return [item](BeamLoadSummary& s, std::vector<double>&) { AddItem(s, kBeamDistributedField, item); };
}

// The same for one force or moment. The field decides which of the two the four values mean.
Describe Concentrated(int field, std::vector<double> item)
{
  return [field, item](BeamLoadSummary& s, std::vector<double>&) { AddItem(s, field, item); };
}

// Under a uniform load the deflection is q x² (L - x)² / (24 EI), at mid-span q L⁴ / (384 EI) =
// 300 * 256 / (384 * 5e6) = 4e-5. The triangular load gives half of that there. Its slope gives
// the quarter-point cases, where theta2 has the sign of the slope of u1. A moment at mid-span
// turns the section without moving it, hence the expected 0.
INSTANTIATE_TEST_SUITE_P(
    Loads, FixedEndDeflection,
    testing::Values(
        DeflectionCase{"UniformMidSpan", Distributed({0, kL, kQ, kQ, 0, 0, 0, 0}), kL / 2, 0,
                       kQ* std::pow(kL, 4) / (384 * kEI22)},
        DeflectionCase{"UniformQuarter", Distributed({0, kL, kQ, kQ, 0, 0, 0, 0}), kL / 4, 0,
                       kQ* std::pow(kL / 4, 2) * std::pow(3 * kL / 4, 2) / (24 * kEI22)},
        DeflectionCase{"UniformQuarterSlope", Distributed({0, kL, kQ, kQ, 0, 0, 0, 0}), kL / 4, 4,
                       kQ*(kL / 4) * (3 * kL / 4) * (kL / 2) / (12 * kEI22)},
        DeflectionCase{"UniformOtherPlane", Distributed({0, kL, 0, 0, kQ, kQ, 0, 0}), kL / 2, 1,
                       kQ* std::pow(kL, 4) / (384 * kEI11)},
        // Theta1 turns the other way from the slope of u2.
        DeflectionCase{"UniformOtherPlaneSlope", Distributed({0, kL, 0, 0, kQ, kQ, 0, 0}), kL / 4, 3,
                       -kQ*(kL / 4) * (3 * kL / 4) * (kL / 2) / (12 * kEI11)},
        DeflectionCase{"TriangularMidSpan", Distributed({0, kL, 0, kQ, 0, 0, 0, 0}), kL / 2, 0,
                       kQ* std::pow(kL, 4) / (768 * kEI22)},
        DeflectionCase{"ForceUnderIt", Concentrated(kBeamForcesField, {kA, kP, 0, 0}), kA, 0,
                       kP* std::pow(kA, 3) * std::pow(kL - kA, 3) / (3 * kEI22 * std::pow(kL, 3))},
        DeflectionCase{"ForceMidSpanOtherPlane", Concentrated(kBeamForcesField, {kL / 2, 0, kP, 0}), kL / 2,
                       1, kP* std::pow(kL, 3) / (192 * kEI11)},
        DeflectionCase{"MomentMidSpan", Concentrated(kBeamMomentsField, {kL / 2, 0, kP, 0}), kL / 2, 4,
                       kP* kL / (16 * kEI22)},
        DeflectionCase{"MomentMidSpanDeflection", Concentrated(kBeamMomentsField, {kL / 2, 0, kP, 0}), kL / 2,
                       0, 0.0},
        DeflectionCase{"MomentOtherPlane", Concentrated(kBeamMomentsField, {kL / 2, kP, 0, 0}), kL / 2, 3,
                       kP* kL / (16 * kEI11)},
        DeflectionCase{"AxialUniform", Distributed({0, kL, 0, 0, 0, 0, kQ, kQ}), kL / 2, 2,
                       kQ* kL* kL / (8 * kAxial)},
        DeflectionCase{"AxialTriangular", Distributed({0, kL, 0, 0, 0, 0, 0, kQ}), kL / 2, 2,
                       kQ* kL* kL / (16 * kAxial)},
        DeflectionCase{"AxialForce", Concentrated(kBeamForcesField, {kA, 0, 0, kP}), kA, 2,
                       kP* kA*(kL - kA) / (kL * kAxial)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BeamQueryTest, EndDisplacementsInLocalAndGlobalAxes)
{
  // The length of this vector is 3, which is the divisor that makes it a unit vector in the
  // projection below.
  const std::array<double, 3> direction = {1, 2, -2};
  Open([](BeamLoadSummary&, std::vector<double>&) {}, direction);
  // The sevens show that the call leaves the positions argument alone. The other arrays hold three
  // rows of six: two for the first call and the last for the call with one position.
  double unused[4] = {7, 7, 7, 7}, local[18], global[18];
  ASSERT_TRUE(Beams().GetDisplacements(0, 0, 2, unused, local, global));
  for (int end = 0; end < 2; ++end) {
    double length2 = 0.0, localLength2 = 0.0, along = 0.0;
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(global[6 * end + k], ResultModel::Value(end, k, 0), 1e-9) << end << " " << k;
    // The local axes are not assumed: turning a vector keeps its length, and its third local
    // component must be its projection on the beam, since local axis 3 runs along it.
    for (int k = 0; k < 3; ++k) {
      const double g = ResultModel::Value(end, k, 0);
      length2 += g * g;
      localLength2 += local[6 * end + k] * local[6 * end + k];
      along += g * direction[static_cast<size_t>(k)] / 3.0;
    }
    EXPECT_NEAR(localLength2, length2, 1e-9 * length2);
    EXPECT_NEAR(local[6 * end + 2], along, 1e-9 * std::fabs(along));
  }
  EXPECT_EQ(unused[0], 7.0);
  // One position is the first end.
  ASSERT_TRUE(Beams().GetDisplacements(0, 0, 1, unused, local + 12, global + 12));
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(global[12 + k], global[k]);
}

// The cubic of a beam end to end (t = x / L): value, slope, second and
// third derivatives from the end values and slopes.
std::array<double, 4> Cubic(double w0, double s0, double w1, double s1, double x)
{
  // The shape functions take slopes per unit of t, so end slopes are multiplied by L and each
  // derivative is divided by L once more. With w1 = 1 and the rest 0, x = 2 gives value 0.5, slope
  // 0.375, second derivative 0 and third -12 / 64 = -0.1875.
  const double t = x / kL;
  const double value = (2 * t * t * t - 3 * t * t + 1) * w0 + (t * t * t - 2 * t * t + t) * kL * s0 +
                       (-2 * t * t * t + 3 * t * t) * w1 + (t * t * t - t * t) * kL * s1;
  const double slope = ((6 * t * t - 6 * t) * w0 + (3 * t * t - 4 * t + 1) * kL * s0 +
                        (-6 * t * t + 6 * t) * w1 + (3 * t * t - 2 * t) * kL * s1) /
                       kL;
  const double second =
      ((12 * t - 6) * w0 + (6 * t - 4) * kL * s0 + (-12 * t + 6) * w1 + (6 * t - 2) * kL * s1) / (kL * kL);
  const double third = (12 * w0 + 6 * kL * s0 - 12 * w1 + 6 * kL * s1) / (kL * kL * kL);
  return {value, slope, second, third};
}

// A foundation whose lambda tends to zero leaves the plain beam between
// its ends, in both planes.
TEST_F(BeamQueryTest, WeakFoundationTendsToThePlainBeam)
{
  // The foundation's effect on the shape goes with (lambda L)⁴ = 0.04⁴ = 2.56e-6, well below the
  // tolerances used here.
  Open([](BeamLoadSummary& s, std::vector<double>&) {
    SetFoundation(s, kBeamFoundation1 | kBeamFoundation2, 0.01, 0.01);
  });
  // The end values come from the same query as the inner ones, so what is tested is the shape
  // between them.
  const Row start = Displacement(0.0).first, end = Displacement(kL).first;
  for (double x : {0.7, 1.9, 3.1}) {
    const auto w = Cubic(start[0], start[4], end[0], end[4], x);
    // Theta1 is the negative slope of u2, so the sign turns on the way into the cubic and again
    // when local[3] is compared.
    const auto v = Cubic(start[1], -start[3], end[1], -end[3], x);
    const Row local = Displacement(x).first, forces = Forces(x);
    // A common scale for the margins, since a deflection may pass through zero at one of the
    // positions.
    const double size =
        std::fabs(start[0]) + std::fabs(end[0]) + kL * (std::fabs(start[4]) + std::fabs(end[4]));
    EXPECT_NEAR(local[0], w[0], 1e-4 * size) << x;
    EXPECT_NEAR(local[4], w[1], 1e-4 * size / kL) << x;
    EXPECT_NEAR(local[1], v[0], 1e-4 * size) << x;
    EXPECT_NEAR(local[3], -v[1], 1e-4 * size / kL) << x;
    // In a plane on a foundation the shear and moment are compared with EI times the third and
    // second derivatives of the deflection, not with the stored end forces that Unloaded uses.
    EXPECT_NEAR(forces[0], kEI22 * w[3], 1e-3 * kEI22 * std::fabs(w[3])) << x;
    EXPECT_NEAR(forces[1], kEI22 * w[2], 1e-3 * kEI22 * size / (kL * kL)) << x;
    EXPECT_NEAR(forces[2], kEI11 * v[3], 1e-3 * kEI11 * std::fabs(v[3])) << x;
    EXPECT_NEAR(forces[3], kEI11 * v[2], 1e-3 * kEI11 * size / (kL * kL)) << x;
  }
}

// On a foundation of modulus k = 4 lambda⁴ EI the shear changes by the
// soil's reaction to the deflection.
TEST_F(BeamQueryTest, FoundationShearFollowsTheSoilReaction)
{
  const double lambda1 = 0.6, lambda2 = 0.9;
  Open([&](BeamLoadSummary& s, std::vector<double>&) {
    SetFoundation(s, kBeamFoundation1 | kBeamFoundation2, lambda1, lambda2);
  });
  const double h = 1e-4;
  for (double x : {0.5, 2.0, 3.3}) {
    const Row before = Forces(x - h), after = Forces(x + h), local = Displacement(x).first;
    // Each lambda is paired with the stiffness of its own plane: k1 = 4 * 0.1296 * 5e6 = 2.592e6
    // and k2 = 4 * 0.6561 * 3e6 = 7.8732e6.
    const double k1 = 4 * std::pow(lambda1, 4) * kEI22, k2 = 4 * std::pow(lambda2, 4) * kEI11;
    // The reaction opposes the deflection, hence the minus sign. The difference quotient takes the
    // shear on both sides of x, while the deflection is read at x itself.
    EXPECT_NEAR((after[0] - before[0]) / (2 * h), -k1 * local[0], 1e-5 * k1 * std::fabs(local[0])) << x;
    EXPECT_NEAR((after[2] - before[2]) / (2 * h), -k2 * local[1], 1e-5 * k2 * std::fabs(local[1])) << x;
    // The foundation does not act along or about the beam's axis, so these two remain the
    // constants of the first end, -3 and -2.
    EXPECT_EQ(Forces(x)[4], -kEnd[2]);
    EXPECT_EQ(Forces(x)[5], -kEnd[5]);
  }
}

// A foundation under one plane only: the other plane is a plain beam with
// its loads.
TEST_F(BeamQueryTest, FoundationInOnePlaneLeavesTheOtherPlain)
{
  Open([](BeamLoadSummary& s, std::vector<double>&) {
    // Only the first plane's flag is set, so the second plane is still evaluated from the end
    // forces and its load.
    SetFoundation(s, kBeamFoundation1, 0.5, 0.0);
    AddItem(s, kBeamDistributedField, {0, kL, 0, 0, kQ, kQ, 0, 0});
  });
  for (double x : {0.0, 1.3, kL}) {
    const Row forces = Forces(x), plain = Unloaded(x);
    // At x = 1.3 the shear is -7 + 390 = 383 and the moment 5 - 9.1 + 253.5 = 249.4.
    EXPECT_NEAR(forces[2], plain[2] + kQ * x, 1e-9) << x;
    EXPECT_NEAR(forces[3], plain[3] + kQ * x * x / 2, 1e-9) << x;
  }
}

TEST(BeamRecords, SummaryMergesContributionsAndRecordsDescribeThemselves)
{
  // Merging adds the counts and appends the values: two distributed items give a count of 2 and 16
  // numbers. The item in the second distributed field is kept apart and does not add to them.
  BeamLoadSummary summary;
  SetFoundation(summary, kBeamFoundation2, 0.3, 0.4);
  AddItem(summary, kBeamDistributedField, {0, 1, 2, 3, 4, 5, 6, 7});
  AddItem(summary, kBeamDistributedField, {1, 2, 2, 3, 4, 5, 6, 7});
  AddItem(summary, kBeamDistributed2Field, {0, 2, 1, 1, 1, 1, 1, 1});
  AddItem(summary, kBeamMomentsField, {0.5, 1, 2, 3});
  EXPECT_EQ(summary.Int(kBeamFlagsField), kBeamFoundation2);
  EXPECT_EQ(summary.Int(kBeamDistributedField), 2);
  EXPECT_EQ(summary.distributed.size(), 16u);
  EXPECT_EQ(summary.foundation, (std::vector<double>{1, 1, 0.3, 0.4}));

  // A contribution whose values fall short changes nothing.
  BeamLoadSummary contribution;
  // One force needs four values. The merge must refuse three before it changes anything, so the
  // header is compared byte by byte with a copy and the list of forces must still be empty.
  contribution.SetInt(kBeamForcesField, 1);
  const double three[3] = {1, 2, 3};
  unsigned char before[kBeamHeaderBytes];
  std::memcpy(before, summary.header, sizeof before);
  EXPECT_FALSE(summary.Merge(contribution.header, three, 3));
  EXPECT_EQ(std::memcmp(before, summary.header, sizeof before), 0);
  EXPECT_TRUE(summary.forces.empty());

  std::vector<unsigned char> record;
  summary.BuildRecord(kBeamRecord1, {0, 0.5, 2}, record);
  // 8 + 60 + foundation 32 + 2 x 64 + 64 + 32 + stations 24 + end forces 96.
  ASSERT_EQ(record.size(), 444u);
  ElementResultView view(record.data());
  EXPECT_EQ(view.Kind(), kBeamRecord1);
  EXPECT_TRUE(view.IsConsistent(444));
  BeamResultView beam;
  // The sub-blocks are found from the record alone, so no beam of the model is needed here. A kind
  // of block the record does not hold gives a null pointer.
  beam.Attach(nullptr, record.data());
  EXPECT_EQ(beam.GetSubBlock(kBeamReleaseBlock), nullptr);
  EXPECT_EQ(beam.GetSubBlock(kBeamForceBlock), nullptr);
  EXPECT_EQ(beam.Value(kBeamMomentBlock, 3), 3.0);
  EXPECT_EQ(beam.Value(kBeamStationBlock, 1), 0.5);

  // Counts that disagree with the length make the record unreadable.
  for (int32_t stations : {4, -1, INT32_MAX}) {
    // The record holds 3 stations. A count of 4 would need 8 bytes more than its 444, -1 is no
    // count, and INT32_MAX times 8 does not fit in 32 bits. Each damage starts from a fresh copy.
    std::vector<unsigned char> damaged = record;
    std::memcpy(damaged.data() + kBeamHeaderStart + kBeamStationsField, &stations, 4);
    EXPECT_FALSE(ElementResultView(damaged.data()).IsConsistent(444)) << stations;
  }
}

// The exports on a model built through them, reading a file that holds beam
// records.
TEST(BeamExports, ReadTheRecordsAfterTheirChecks)
{
  ScratchFolder folder;
  const std::string path = folder.File("exports.lsr");
  // The beam is 5 long. Both the model that writes the file and the one built through the exports
  // have these end points.
  const double ends[2][3] = {{0, 0, 0}, {0, 3, 4}};
  {
    // The block ends the life of the writing model, so what the exports return below comes from
    // the file and their own model.
    ResultModel m;
    m.AddNode(0, 0, 0);
    m.AddNode(0, 3, 4);
    m.AddBeam(0, 1);
    m.AddLoadCases(2);
    m.Solve();
    // The force is at mid-span, 1200 in case 0 and 2400 in case 1, so reading the wrong case gives
    // another diagram. The release is freedom 5 of the first end, with value 0.5.
    m.beamIntegrator.describe = [](int, int kase, BeamLoadSummary& s, std::vector<double>& stations) {
      SetSection(s);
      stations = {0, 2.5, 5};
      AddItem(s, kBeamForcesField, {2.5, kP * (kase + 1), 0, 0});
      BeamLoadSummary released;
      released.SetInt(kBeamFlagsField, kBeamReleased);
      released.SetShort(kBeamReleaseCountField, 1);
      released.SetShort(kBeamReleaseMaskField, 1 << 5);
      const double value = 0.5;
      ASSERT_TRUE(s.Merge(released.header, &value, 1));
    };
    ASSERT_TRUE(m.Write(path, [](TFemResultsManager& manager) {
      for (int kase = 0; kase < 2; ++kase) {
        BeamResultView view;
        view.Attach(nullptr, manager.GetElementRecord(kBeamEntities, 0, 0, kase));
        view.SetEndForces(kEnd);
      }
    }));
  }
  // The exports work on a model of their own. The number of nodes is set before their coordinates,
  // and the number of beams before the connection that refers to those nodes.
  ASSERT_EQ(ModelAPI_Init(), 0);
  ASSERT_EQ(ModelAPI_SetNumElement(0, 2), 0);
  for (int n = 0; n < 2; ++n) {
    double xyz[3] = {ends[n][0], ends[n][1], ends[n][2]};
    ASSERT_EQ(ModelAPI_SetNodeCoord(n, xyz), 0);
  }
  ASSERT_EQ(ModelAPI_SetNumElement(1, 1), 0);
  int connection[2] = {0, 1};
  ASSERT_EQ(ModelAPI_SetElemConnection(1, 0, 2, connection), 0);
  ASSERT_EQ(ModelAPI_SetNumLoadCase(2), 0);

  double positions[8] = {}, values[48] = {}, local[12] = {}, global[12] = {};
  bool released[12] = {};
  int points = -1, perPoint = -1;
  // The arguments are beam, family, load case and count. Without an open result file the query is
  // refused with 10. Once one is open, a load case outside 0 and 1 gives 17 and a family of 2
  // gives 15.
  EXPECT_EQ(ModelAPI_BeamResult(0, 0, 0, 2, &points, &perPoint, positions, values), 10);
  ASSERT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, nullptr), 0);
  EXPECT_EQ(ModelAPI_BeamResult(0, 0, 2, 2, &points, &perPoint, positions, values), 17);
  EXPECT_EQ(ModelAPI_BeamResult(0, 2, 0, 2, &points, &perPoint, positions, values), 15);
  EXPECT_EQ(ModelAPI_BeamPosDispl(0, -1, 0.0, local, global), 17);
  EXPECT_EQ(points, -1);

  // Case 1 carries twice the force: the diagram after it shows it.
  ASSERT_EQ(ModelAPI_BeamResult(0, 0, 1, 2, &points, &perPoint, positions, values), 0);
  // Two intervals give 0, 2.5 and 5, and the inner station at 2.5 repeats the middle one.
  ASSERT_EQ(points, 4);
  EXPECT_EQ(perPoint, 6);
  EXPECT_EQ(std::vector<double>(positions, positions + 4), (std::vector<double>{0, 2.5, 2.5, 5}));
  EXPECT_DOUBLE_EQ(values[6 * 3], kEnd[0] + 2 * kP);
  // One position on each side of the force: the shear is still 11 at 1.0 and 11 + 2400 = 2411 at
  // 4.0.
  double at[2] = {1.0, 4.0}, pointValues[12];
  ASSERT_EQ(ModelAPI_BeamPosResult(0, 0, 1, 2, at, pointValues), 0);
  EXPECT_DOUBLE_EQ(pointValues[0], kEnd[0]);
  EXPECT_DOUBLE_EQ(pointValues[6], kEnd[0] + 2 * kP);

  // The twelve release values are read into local, which the displacement query after it
  // overwrites.
  ASSERT_EQ(ModelAPI_BeamEndRelResult(0, 0, released, local), 0);
  EXPECT_TRUE(released[5]);
  EXPECT_EQ(local[5], 0.5);
  ASSERT_EQ(ModelAPI_BeamPosDispl(0, 0, 0.0, local, global), 0);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(global[k], ResultModel::Value(0, k, 0), 1e-9);
  // Three positions give three rows, the last of them at the second end, so its translations start
  // at index 12 and belong to node 1.
  double unused[2], rowsLocal[18], rowsGlobal[18];
  ASSERT_EQ(ModelAPI_BeamDispl(0, 0, 3, unused, rowsLocal, rowsGlobal), 0);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(rowsGlobal[12 + k], ResultModel::Value(1, k, 0), 1e-9);

  // A beam the model does not have is refused, its outputs untouched.
  points = -1;
  // Beam 0 is the only one, so 1 and -1 are the nearest indices on either side of the valid range.
  EXPECT_EQ(ModelAPI_BeamResult(1, 0, 0, 2, &points, &perPoint, positions, values), 7);
  EXPECT_EQ(ModelAPI_BeamResult(-1, 0, 0, 2, &points, &perPoint, positions, values), 7);
  EXPECT_EQ(points, -1);
  EXPECT_EQ(ModelAPI_Close(), 0);
}

} // namespace
