// Frames of two-node beams built and solved through the exports, against
// beam theory: shear-flexible cantilever, simply supported span under a
// member load, and a long beam on a Winkler foundation (Hetényi).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "solver/ExportModelTest.h"
#include "solver/SlabMesh.h"
#include "solver/core/ApiModelAccess.h"
#include "solver/core/FemModel.h"
#include "solver/core/StaticProblem.h"
#include "solver/core/TarqSolver.h"
#include "solver/elements/AttributeFactory.h"
#include "solver/elements/BeamAttributes.h"
#include "solver/elements/FemEntities.h"
#include "solver/io/BeamResultQuery.h"
#include "solver/io/ResultBlock.h"
#include "solver/io/ResultManager.h"

using namespace Tarq;

namespace {

constexpr int kNode = 0, kBeam = 1;
constexpr int kNodeForce = 5;
constexpr int kBeamSupport = 2, kBeamEndRelease = 3, kBeamDistributed = 6;
constexpr int kDx = 0, kDy = 1, kDz = 2, kRx = 3, kRy = 4, kRz = 5;
constexpr double kModulus = 2e11;

struct Section {
  double area = 0.01, i11 = 3e-5, i22 = 1e-4, torsion = 1e-4, shearArea1 = 0.0, shearArea2 = 0.0;
  double poisson = 0.25;
  double density = 0.0;
  double expansion = 0.0;
};

class BeamSolve : public TarqTest::ExportModelTest {
protected:
  // Beams in a row along X from 0 to length, one property.
  void Build(double length, int beams, const Section& s)
  {
    ASSERT_EQ(ModelAPI_SetNumElement(kNode, beams + 1), 0);
    for (int i = 0; i <= beams; ++i) {
      double xyz[3] = {length * i / beams, 0.0, 0.0};
      ASSERT_EQ(ModelAPI_SetNodeCoord(i, xyz), 0);
    }
    ASSERT_EQ(ModelAPI_SetNumElement(kBeam, beams), 0);
    int id = 0, index = 0;
    ASSERT_EQ(ModelAPI_AddProperty(kBeam, &id, &index), 0);
    std::vector<double> section(32, 0.0), material(128, 0.0);
    section[0] = s.area;
    section[1] = s.i11;
    section[2] = s.i22;
    section[3] = s.torsion;
    section[4] = s.shearArea1;
    section[5] = s.shearArea2;
    material[0] = kModulus;
    material[1] = s.poisson;
    material[2] = s.density;
    material[5] = s.expansion;
    material[4] = 1.0; // shear modulus from Poisson's ratio
    ASSERT_EQ(ModelAPI_SetBeamProperty(index, 0, -1, section.data(), material.data()), 0);
    for (int e = 0; e < beams; ++e) {
      int ends[2] = {e, e + 1};
      ASSERT_EQ(ModelAPI_SetElemConnection(kBeam, e, 2, ends), 0);
      ASSERT_EQ(ModelAPI_SetElementProperty(kBeam, e, index), 0);
    }
    ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
  }

  // Winkler moduli of the two planes on a beam, set the way the exchange-
  // file reader sets them (the exports make the support empty).
  static void Support(int beam, double k1, double k2)
  {
    int id = 0, position = -1;
    ASSERT_EQ(ModelAPI_AddAttribute(kBeam, beam, kBeamSupport, 0, 0, nullptr, nullptr, 0, &id), 0);
    auto* support =
        dynamic_cast<TFemBeamSupport*>(FindAttribute(ApiModel(), kBeam, beam, kBeamSupport, 0, -1, position));
    ASSERT_NE(support, nullptr);
    support->stiffness[0] = k1;
    support->stiffness[1] = k2;
  }

  // Releases the rotations (flags 1-3: about local axes 1, 2, 3) of one
  // end of a beam, with no springs.
  static void ReleaseRotations(int beam, int end, const std::array<bool, 3>& about)
  {
    double values[3] = {0.0, 0.0, 0.0};
    bool flags[4] = {true, about[0], about[1], about[2]};
    int id = 0;
    ASSERT_EQ(ModelAPI_AddAttribute(kBeam, beam, kBeamEndRelease, end, -1, values, flags, 0, &id), 0);
  }

  // The beam's record of the first result case, viewed as the queries
  // view it; false when there is none.
  static bool Record(int beam, BeamResultView& view)
  {
    auto* problem = dynamic_cast<TStaticProblem*>(ApiModel().GetProblem());
    TFemResultsManager* manager = problem != nullptr ? problem->ResultsManager() : nullptr;
    TBeamResult* block = manager != nullptr ? manager->GetBeamBlock(0) : nullptr;
    unsigned char* record = block != nullptr ? block->GetRecord(beam, 0) : nullptr;
    if (record != nullptr)
      view.Attach(ApiModel().beams[static_cast<size_t>(beam)].get(), record);
    return record != nullptr;
  }

  void Force(int node, int freedom, double value)
  {
    double values[3] = {double(1 << freedom), 1.0, value};
    int id = 0;
    ASSERT_EQ(ModelAPI_AddAttribute(kNode, node, kNodeForce, 0, 0, values, nullptr, 0, &id), 0);
  }
};

// One element, L = 2 m, 10 kN down at the tip: P L³ / 3 E I + P L / G As
// and P L² / 2 E I.
TEST_F(BeamSolve, ShearFlexibleCantileverMatchesTimoshenko)
{
  Section s;
  s.shearArea1 = 5e-3;
  Build(2.0, 1, s);
  ASSERT_EQ(TarqTest::Restrain(0, {kDx, kDy, kDz, kRx, kRy, kRz}), 0);
  Force(1, kDz, -1e4);
  SolveAndOpen();
  const double g = kModulus / 2.5;
  const double expected = -(1e4 * 8.0 / (3.0 * kModulus * 1e-4) + 1e4 * 2.0 / (g * 5e-3));
  EXPECT_NEAR(expected, -1.38333e-3, 1e-8);
  const auto tip = TarqTest::NodeDisplacement(1, 0);
  EXPECT_NEAR(tip[kDz], expected, 1e-14);
  EXPECT_NEAR(tip[kRy], 1e4 * 4.0 / (2.0 * kModulus * 1e-4), 1e-14);
  // The stiff plane stays at rest.
  EXPECT_EQ(tip[kDy], 0.0);
  const auto root = TarqTest::NodeReaction(0, 0);
  EXPECT_NEAR(root[kDz], 1e4, 1e-6);
  double at[3] = {0.0, 0.5, 2.0}, values[18] = {};
  ASSERT_EQ(ModelAPI_BeamPosResult(0, 0, 0, 3, at, values), 0);
  // Shear and moment along the beam from its record: V = P, M = P (L - x)
  // (hogging positive).
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(values[6 * i], -1e4, 1e-6) << at[i];
    EXPECT_NEAR(values[6 * i + 1], 1e4 * (2.0 - at[i]), 1e-6) << at[i];
  }
}

// Self-weight of a 2 m cantilever, q = ρ A g: tip q L⁴ / 8 E I (nodally
// exact with the consistent load of a cubic element), root reaction q L,
// and along the beam, from its record's self-weight item, V = q (L − x)
// and M = q (L − x)² / 2.
TEST_F(BeamSolve, CantileverUnderSelfWeight)
{
  Section s;
  s.density = 7850.0;
  Build(2.0, 1, s);
  ASSERT_EQ(TarqTest::Restrain(0, {kDx, kDy, kDz, kRx, kRy, kRz}), 0);
  double data[5] = {0.0, 0.0, -9.81, 0.0, -1.0};
  ASSERT_EQ(ModelAPI_SetLoadCaseData(0, data), 0);
  SolveAndOpen();
  const double q = 7850.0 * 0.01 * 9.81;
  EXPECT_NEAR(TarqTest::NodeDisplacement(1, 0)[kDz], -q * 16.0 / (8.0 * kModulus * 1e-4), 1e-14);
  EXPECT_NEAR(TarqTest::NodeDisplacement(1, 0)[kRy], q * 8.0 / (6.0 * kModulus * 1e-4), 1e-14);
  EXPECT_NEAR(TarqTest::NodeReaction(0, 0)[kDz], q * 2.0, 1e-9);
  double at[3] = {0.0, 0.5, 2.0}, values[18] = {};
  ASSERT_EQ(ModelAPI_BeamPosResult(0, 0, 0, 3, at, values), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(values[6 * i], -q * (2.0 - at[i]), 1e-9) << at[i];
    EXPECT_NEAR(values[6 * i + 1], q * (2.0 - at[i]) * (2.0 - at[i]) / 2.0, 1e-9) << at[i];
  }
}

// Both nodes 50 degrees over the case's reference temperature: a free end
// moves α ΔT L, a held one carries E A α ΔT.
TEST_F(BeamSolve, AxialTemperatureLoad)
{
  Section s;
  s.expansion = 1.2e-5;
  for (bool held : {false, true}) {
    SCOPED_TRACE(held);
    Restart();
    Build(2.0, 1, s);
    ASSERT_EQ(TarqTest::Restrain(0, {kDx, kDy, kDz, kRx, kRy, kRz}), 0);
    // The twist stays free: a model needs one free equation.
    ASSERT_EQ(TarqTest::Restrain(1, held ? std::vector<int>{kDx, kDy, kDz, kRy, kRz}
                                         : std::vector<int>{kDy, kDz, kRx, kRy, kRz}),
              0);
    double data[5] = {0.0, 0.0, 0.0, 20.0, -1.0};
    ASSERT_EQ(ModelAPI_SetLoadCaseData(0, data), 0);
    for (int node : {0, 1}) {
      double values[3] = {0.0, 70.0, -1.0};
      int id = 0;
      ASSERT_EQ(ModelAPI_AddAttribute(kNode, node, 6, 0, 0, values, nullptr, 0, &id), 0);
    }
    SolveAndOpen();
    if (!held) {
      EXPECT_NEAR(TarqTest::NodeDisplacement(1, 0)[kDx], 1.2e-5 * 50.0 * 2.0, 1e-15);
      EXPECT_NEAR(TarqTest::NodeReaction(0, 0)[kDx], 0.0, 1e-6);
    } else {
      EXPECT_EQ(TarqTest::NodeDisplacement(1, 0)[kDx], 0.0);
      EXPECT_NEAR(std::fabs(TarqTest::NodeReaction(0, 0)[kDx]), kModulus * 0.01 * 1.2e-5 * 50.0, 1e-3);
      EXPECT_NEAR(TarqTest::NodeReaction(0, 0)[kDx], -TarqTest::NodeReaction(1, 0)[kDx], 1e-6);
    }
  }
}

// 6 m simply supported, two elements, 10 kN/m down: 5 q L⁴ / 384 E I at
// mid-span, exact for cubic elements with consistent loads.
TEST_F(BeamSolve, SimplySupportedSpanUnderUniformLoad)
{
  Build(6.0, 2, Section());
  ASSERT_EQ(TarqTest::Restrain(0, {kDx, kDy, kDz, kRx}), 0);
  ASSERT_EQ(TarqTest::Restrain(2, {kDy, kDz}), 0);
  for (int e = 0; e < 2; ++e) {
    double values[5] = {double(2 | 128), -1e4, -1e4, 0.0, 0.0};
    int id = 0;
    ASSERT_EQ(ModelAPI_AddAttribute(kBeam, e, kBeamDistributed, 0, 0, values, nullptr, 0, &id), 0);
  }
  SolveAndOpen();
  EXPECT_NEAR(TarqTest::NodeDisplacement(1, 0)[kDz], -5.0 * 1e4 * std::pow(6.0, 4) / (384.0 * kModulus * 1e-4),
              1e-12);  double at[2] = {1.5, 3.0}, values[12] = {};
  ASSERT_EQ(ModelAPI_BeamPosResult(0, 0, 0, 2, at, values), 0);
  // The member load's item in the record: M = q x (L - x) / 2 (sagging
  // negative), V = q (L / 2 - x); 45 kN m at mid-span.
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(values[6 * i], -1e4 * (3.0 - at[i]), 1e-6) << at[i];
    EXPECT_NEAR(values[6 * i + 1], -1e4 * at[i] * (6.0 - at[i]) / 2.0, 1e-6) << at[i];
  }
}

// A 48 m beam of two elements on a Winkler foundation, 100 kN at the
// middle: the exact foundation stiffness gives the infinite beam's
// w0 = P λ / 2k (the ends are far enough to be free of it).
TEST_F(BeamSolve, BeamOnWinklerFoundationMatchesHetenyi)
{
  Section s;
  s.i22 = 1e7 / kModulus;
  Build(48.0, 2, s);
  // The exports make the support empty; its moduli are set the way the
  // exchange-file reader sets them.
  for (int e = 0; e < 2; ++e)
    Support(e, 1e6, 0.0);
  for (int n = 0; n < 3; ++n)
    ASSERT_EQ(TarqTest::Restrain(n, {kDx, kDy, kRx, kRz}), 0);
  Force(1, kDz, -1e5);
  SolveAndOpen();
  const double lambda = std::pow(1e6 / (4.0 * 1e7), 0.25);
  EXPECT_NEAR(lambda, 0.397635, 1e-6);
  EXPECT_NEAR(TarqTest::NodeDisplacement(1, 0)[kDz], -1e5 * lambda / (2.0 * 1e6), 1e-5 * 19.8818e-3);
  // M0 = P / 4 λ under the load, read back from the record's foundation.
  double at[1] = {24.0}, values[6] = {};
  ASSERT_EQ(ModelAPI_BeamPosResult(0, 0, 0, 1, at, values), 0);
  EXPECT_NEAR(std::fabs(values[1]), 1e5 / (4.0 * lambda), 1e-5 * 62872.0);
  EXPECT_NEAR(1e5 / (4.0 * lambda), 62872.0, 1.0);
}

// A cantilever joined to its clamped root through a rotational spring s
// (the beam's θ2 released at its first end): the tip deflects
// P L³ / 3 E I + P L² / s; without a spring the beam swings free and the
// solve stops.
TEST_F(BeamSolve, RootReleaseWithSpringAddsItsRotation)
{
  constexpr int kEndRelease = 3;
  const double load = 1e4, length = 2.0, ei = kModulus * 1e-4;
  for (double spring : {1e6, 3e7, 0.0}) {
    SCOPED_TRACE(spring);
    Restart();
    Build(length, 1, Section());
    ASSERT_EQ(TarqTest::Restrain(0, {kDx, kDy, kDz, kRx, kRy, kRz}), 0);
    double values[3] = {0.0, spring, 0.0};
    bool flags[4] = {true, false, true, false};
    int id = 0;
    ASSERT_EQ(ModelAPI_AddAttribute(kBeam, 0, kEndRelease, 0, -1, values, flags, 0, &id), 0);
    Force(1, kDz, -load);
    if (spring == 0.0) {
      EXPECT_EQ(SolveProblem(), 12);
      continue;
    }
    SolveAndOpen();
    const double expected = -(load * std::pow(length, 3) / (3.0 * ei) + load * length * length / spring);
    EXPECT_NEAR(TarqTest::NodeDisplacement(1, 0)[kDz], expected, 1e-12 * std::fabs(expected) * 100);
  }
}

// The Hetényi beam in both planes at once, with other moduli and rigidities
// in the second (k2 = 4e5, EI11 = 2e6: λ2 = 0.47287), and the torsion
// released at the root of the first beam (the nodes hold it): its record
// carries both foundations and the released value, the queries read each
// plane's moment past them, and the second beam, formed after it, has no
// release of its own.
TEST_F(BeamSolve, FoundationInBothPlanesWithAReleaseInTheRecord)
{
  Section s;
  s.i22 = 1e7 / kModulus;
  s.i11 = 2e6 / kModulus;
  Build(48.0, 2, s);
  for (int e = 0; e < 2; ++e)
    Support(e, 1e6, 4e5);
  ReleaseRotations(0, 0, {false, false, true});
  for (int n = 0; n < 3; ++n)
    ASSERT_EQ(TarqTest::Restrain(n, {kDx, kRx}), 0);
  Force(1, kDz, -1e5);
  Force(1, kDy, -5e4);
  SolveAndOpen();
  const double lambda1 = std::pow(1e6 / (4.0 * 1e7), 0.25), lambda2 = std::pow(4e5 / (4.0 * 2e6), 0.25);
  EXPECT_NEAR(lambda2, 0.472871, 1e-6);
  EXPECT_NEAR(TarqTest::NodeDisplacement(1, 0)[kDz], -1e5 * lambda1 / (2.0 * 1e6), 1e-5 * 19.8818e-3);
  EXPECT_NEAR(TarqTest::NodeDisplacement(1, 0)[kDy], -5e4 * lambda2 / (2.0 * 4e5), 1e-5 * 2.956e-2);
  for (int beam : {0, 1}) {
    SCOPED_TRACE(beam);
    BeamResultView record;
    ASSERT_TRUE(Record(beam, record));
    EXPECT_EQ(record.Flags(), beam == 0 ? 7 : 3);
    EXPECT_EQ(record.HeaderShort(kBeamReleaseCountField), beam == 0 ? 1 : 0);
    EXPECT_EQ(record.HeaderShort(kBeamReleaseMaskField), beam == 0 ? 1 << 5 : 0);
    // M0 = P / 4λ in each plane under the load.
    double at[1] = {beam == 0 ? 24.0 : 0.0}, values[6] = {};
    ASSERT_EQ(ModelAPI_BeamPosResult(beam, 0, 0, 1, at, values), 0);
    EXPECT_NEAR(std::fabs(values[1]), 1e5 / (4.0 * lambda1), 1e-5 * 62872.0);
    EXPECT_NEAR(std::fabs(values[3]), 5e4 / (4.0 * lambda2), 1e-5 * 26434.0);
  }
}

// A propped cantilever: clamped at x = 0, and at x = L the node held but
// the beam's bending rotation released, under a uniform load q. The
// released end passes the member load's fixed-end share on: the clamp
// takes 5qL/8 and qL²/8, the pin 3qL/8, and M(x) = 5qLx/8 − qx²/2 − qL²/8.
TEST_F(BeamSolve, ReleasedEndUnderMemberLoadIsAPropedCantilever)
{
  const double length = 4.0, q = 1e4;
  Build(length, 1, Section());
  ASSERT_EQ(TarqTest::Restrain(0, {kDx, kDy, kDz, kRx, kRy, kRz}), 0);
  ASSERT_EQ(TarqTest::Restrain(1, {kDy, kDz, kRx, kRy, kRz}), 0);
  ReleaseRotations(0, 1, {false, true, false});
  double load[5] = {double(2 | 128), -q, -q, 0.0, 0.0};
  int id = 0;
  ASSERT_EQ(ModelAPI_AddAttribute(kBeam, 0, kBeamDistributed, 0, 0, load, nullptr, 0, &id), 0);
  SolveAndOpen();
  const double at[5] = {0.0, 1.0, 1.5, 3.0, length};
  double positions[5], values[30] = {};
  std::copy_n(at, 5, positions);
  ASSERT_EQ(ModelAPI_BeamPosResult(0, 0, 0, 5, positions, values), 0);
  for (int i = 0; i < 5; ++i) {
    const double x = at[i];
    // Shear and moment in the signs of the simply supported span above.
    EXPECT_NEAR(values[6 * i], -q * (5.0 * length / 8.0 - x), 1e-6 * q * length) << x;
    EXPECT_NEAR(values[6 * i + 1], -(5.0 * q * length * x / 8.0 - q * x * x / 2.0 - q * length * length / 8.0),
                1e-6 * q * length * length)
        << x;
  }
  BeamResultView record;
  ASSERT_TRUE(Record(0, record));
  EXPECT_EQ(record.Flags(), 4);
  EXPECT_EQ(record.HeaderShort(kBeamReleaseMaskField), 1 << 10);
  // The pin's reaction, from the nodal forces.
  std::array<double, 16> reaction{};
  ASSERT_EQ(ModelAPI_NodeResult(1, 1, 0, reaction.data()), 0);
  EXPECT_NEAR(std::fabs(reaction[kDz]), 3.0 * q * length / 8.0, 1e-6 * q * length);
  std::array<double, 16> clamp{};
  ASSERT_EQ(ModelAPI_NodeResult(0, 1, 0, clamp.data()), 0);
  EXPECT_NEAR(std::fabs(clamp[kRy]), q * length * length / 8.0, 1e-6 * q * length * length);
}

// A cantilever whose bar lies e1 = 0.3 m off its nodes along local axis 1
// (rigid links at both ends), pulled along its axis at the tip node: the
// bar carries P and the constant moment P e1 about axis 2, so the tip
// turns P e1 L / E I22, deflects P e1 L² / 2 E I22 across and stretches
// P L / E A + P e1² L / E I22.
TEST_F(BeamSolve, OffsetBarUnderAxialPull)
{
  constexpr int kBeamOffset = 1;
  const double length = 2.0, pull = 1e5, e1 = 0.3;
  const Section s;
  Build(length, 1, s);
  double offsets[2] = {e1, 0.0};
  int id = 0;
  ASSERT_EQ(ModelAPI_AddAttribute(kBeam, 0, kBeamOffset, 0, 0, offsets, nullptr, 0, &id), 0);
  ASSERT_EQ(TarqTest::Restrain(0, {kDx, kDy, kDz, kRx, kRy, kRz}), 0);
  Force(1, kDx, pull);
  SolveAndOpen();
  const double ei = kModulus * s.i22, moment = pull * e1;
  const auto tip = TarqTest::NodeDisplacement(1, 0);
  EXPECT_NEAR(tip[kDx], pull * length / (kModulus * s.area) + moment * e1 * length / ei, 1e-12);
  EXPECT_NEAR(std::fabs(tip[kRy]), moment * length / ei, 1e-12);
  EXPECT_NEAR(std::fabs(tip[kDz]), moment * length * length / (2.0 * ei), 1e-12);
  EXPECT_NEAR(tip[kDy], 0.0, 1e-15);
  EXPECT_NEAR(tip[kRz], 0.0, 1e-15);
  // The clamp's reaction lies on the line of the pull: no moment there.
  std::array<double, 16> clamp{};
  ASSERT_EQ(ModelAPI_NodeResult(0, 1, 0, clamp.data()), 0);
  EXPECT_NEAR(std::fabs(clamp[kDx]), pull, 1e-6 * pull);
  EXPECT_NEAR(clamp[kRy], 0.0, 1e-9 * moment);
  // The bar itself carries the pull and P e1 all along.
  double at[2] = {0.5, 1.5}, values[12] = {};
  ASSERT_EQ(ModelAPI_BeamPosResult(0, 0, 0, 2, at, values), 0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(std::fabs(values[6 * i + 1]), moment, 1e-6 * moment) << at[i];
    EXPECT_NEAR(std::fabs(values[6 * i + 4]), pull, 1e-6 * pull) << at[i];
    EXPECT_NEAR(values[6 * i], 0.0, 1e-6 * pull) << at[i];
  }
}

} // namespace
