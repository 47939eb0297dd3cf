// Lunetta pier checks fed with pier forces as the pier pass gives them.
// Expected values are hand computations (python, printed with each case):
// circle D = 0.12 m, Ag = pi r^2 = 0.0113097 m², Ig = pi D^4 / 64;
// CSA A23.3 with C25 (gamma_c 2) and B500 (gamma_s 1.15): alpha1 = 0.8125,
// c = 12.5 MPa, d = 434.78 MPa.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "femodel/CombiManager.h"
#include "femodel/FemEntity.h"
#include "femodel/FilterFem.h"
#include "femodel/ModelFem.h"
#include "foundation/Polygon.h"
#include "rcsection/DomainServices.h"
#include "rcsection/PierCapacityCheck.h"
#include "slab/Model.h"
#include "slab/PierVerification.h"
#include "slab/Results.h"
#include "slab/SlabCatalogues.h"

namespace {

// Every node of `nodes` carries `t` in all six arrays (one load case:
// every envelope holds the same triple), the others nothing.
TOrvnPierResults Uniform(int count, const std::vector<int>& nodes, const TPierTriple& t)
{
  TOrvnPierResults e;
  for (auto& a : e.Envelopes)
    a.assign(count, SOrvnNodeTriple{});
  e.DeadDZ.assign(count, 0);
  e.WorstDZ.assign(count, 0);
  for (int n : nodes)
    for (auto& a : e.Envelopes)
      a[n] = {t.N, t.M1, t.M2};
  return e;
}

// Only the envelope part: what the analysis fills.
void CopyEnvelopes(const TOrvnPierResults& from, TOrvnPierResults& to)
{
  to.Envelopes = from.Envelopes;
  to.DeadDZ = from.DeadDZ;
  to.WorstDZ = from.WorstDZ;
}

TPierTriple Scaled(const TPierTriple& t, double f)
{
  return {f * t.N, f * t.M1, f * t.M2};
}

class FakePierSource : public IPierEnvelopeSource {
public:
  int BuildEnvelopes(TOrvnPierResults& A, TOrvnPierResults& B) override
  {
    ++calls;
    if (fail) {
      // A read that breaks off half way.
      A.Envelopes[0].resize(1);
      B.Envelopes[0].resize(1);
      return 0;
    }
    CopyEnvelopes(factored, A);
    CopyEnvelopes(characteristic, B);
    return 1;
  }

  TOrvnPierResults factored, characteristic;
  bool fail = false;
  int calls = 0;
};

// A curvature surface whose slice at N has one point of curvature
// 0.01 /m and moment |N| / 10: the capacity is |N| / 10 less the
// second-order moment 0.4 |N| L² 0.01 (L = 0.3 m: 3.6e-4 |N|). Forces
// beyond `failBeyond` give no slice.
class LinearSurface : public IMomentCurvatureSurface {
public:
  static inline double failBeyond = 1e12;
  int Build(TConcrete*, TReinforcement*, TConcreteSection*, TSectionSolver*, int, int, int) override { return 1; }
  int SliceAtN(const double forces[6], TPolygonArray& out) override
  {
    if (std::fabs(forces[4]) > failBeyond)
      return 0;
    auto loop = std::make_unique<TPolygon2D>();
    loop->Add({0, 0});
    loop->Add({-10000, std::fabs(forces[4]) / 10});
    out.push_back(std::move(loop));
    return 1;
  }
};

std::unique_ptr<IMomentCurvatureSurface> MakeLinearSurface()
{
  return std::make_unique<LinearSurface>();
}

class PierVerification : public ::testing::Test {
protected:
  PierVerification()
  {
    ReleaseSlabCatalogues();
    EnsureSlabCatalogues();
    ReleaseSlabStandards();
    model.Lunetta.Present = 1;
    UseStandard(kStandardCSA, "C25");
  }
  ~PierVerification() override
  {
    ReleaseSlabStandards();
    SetCurvatureSurfaceFactory(nullptr);
    LinearSurface::failBeyond = 1e12;
  }

  void UseStandard(int code, const std::string& concrete)
  {
    model.Standard = code;
    std::vector<TOrvnConcrete*> concretes;
    std::vector<TOrvnSteel*> steels;
    model.GetStandard()->GetMaterialLists(concretes, steels);
    for (size_t i = 0; i < concretes.size(); ++i)
      if (concretes[i]->Name == concrete)
        model.GetStandard()->ConcreteIndex = static_cast<int>(i);
    ASSERT_EQ(model.GetStandard()->GetConcrete()->Name, concrete);
  }

  void Reinforce(int barDiameter)
  {
    model.Lunetta.Flags |= TOrvnLunettaPart::kReinforced;
    model.Lunetta.BarDiameter = barDiameter;
  }

  int Verify() { return VerifyPiers(model, source, A, B); }

  TOrvnModel model;
  FakePierSource source;
  TOrvnPierResults A, B;
};

TEST_F(PierVerification, CsaLawOfThePier)
{
  const struct {
    int bar; // mm, 0 unreinforced
    double P1, P2, M2, M3, N4;
  } cases[] = {
      // CSA A23.3 factors the strengths: c = 0.65 f'c, d = 0.85 fy.
      // k = 0.5: P1 = 0.4 alpha1 c Ag, P2 = k alpha1 c Ag / 2 at 4r / (3 pi).
      {0, 59729.53, 37330.96, 950.625, 0, 0},
      // One 6 mm bar: rho 0.0025, k 0.625, T = As d = 12,016.59 N; the
      // neutral axis settles at 0.81912 rad.
      {6, 80483.55, 54174.07, 1379.531, 378.3771, 7510.3699},
      // An 18 mm bar: rho 0.0225, no reduction; T = 108,149.3 N, the axis
      // settles at -0.36850 rad.
      {18, 203290.69, 182811.24, 4655.25, 1543.4794, 108149.3271},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bar);
    if (c.bar)
      Reinforce(c.bar);
    TPieceFunction law;
    law.Add({1, 1}); // emptied first
    double Ec = 0, Ag = 0, Ig = 0;
    ASSERT_EQ(BuildPierLawCSA(model, Ec, Ag, Ig, law), 1);
    EXPECT_NEAR(Ec, 22500, 1e-9);
    EXPECT_NEAR(Ag, 0.01130973, 1e-8);
    EXPECT_NEAR(Ig, 1.0178760e-5, 1e-11);
    ASSERT_EQ(law.GetSize(), 4);
    EXPECT_NEAR(law[0].x, -c.P1, 0.01);
    EXPECT_EQ(law[0].y, 0);
    EXPECT_NEAR(law[1].x, -c.P2, 0.01);
    EXPECT_NEAR(law[1].y, c.M2, 0.01);
    EXPECT_EQ(law[2].x, 0);
    EXPECT_NEAR(law[2].y, c.M3, 1e-3);
    EXPECT_NEAR(law[3].x, c.N4, 1e-3);
    EXPECT_EQ(law[3].y, 0);
  }
}

TEST_F(PierVerification, CsaLawRefusesABarNoSegmentBalances)
{
  // A 30 mm bar: T = 307 kN beyond alpha1 c pi r^2 = 114.9 kN.
  Reinforce(30);
  TPieceFunction law;
  double Ec, Ag, Ig;
  EXPECT_EQ(BuildPierLawCSA(model, Ec, Ag, Ig, law), 0);
  EXPECT_EQ(law.GetSize(), 0);
  source.factored = Uniform(3, {1}, {-20000, 100, 0});
  source.characteristic = Uniform(3, {1}, {-16000, 80, 0});
  EXPECT_EQ(Verify(), 0);
  EXPECT_FALSE(A.Results.Ratio1);
  EXPECT_FALSE(A.Results.Ratio2);
  // Nor without a chosen steel.
  model.Lunetta.Flags = 0;
  model.GetStandard()->SteelIndex = -1;
  EXPECT_EQ(BuildPierLawCSA(model, Ec, Ag, Ig, law), 0);
}

TEST_F(PierVerification, CsaMagnifiedMomentAndRatio)
{
  // N -20 kN, M 100 N·m, beta_d 0.5: EI = 0.4 Ec Ig / 1.5 = 61,073 N·m²,
  // Pc = pi² EI / 0.3² = 6.697 MN; M2,min = (0.015 + 0.03 h) |N| = 372;
  // 372 / (1 - 20e3 / (0.75 Pc)) = 373.487. The unreinforced law gives
  // Mr(-20 kN) = 731.25 × 20,000 / 28,716.12 = 509.296.
  // The second node holds the largest |M1| (300) with N -12 kN, beta 0
  // (no downward total): EI 91,609 N·m², Pc 10.046 MN, max(180, 223.2) /
  // (1 - 12e3 / (0.75 Pc)) = 223.556, Mr = 731.25 × 12,000 / 28,716.12
  // = 305.577.
  TOrvnPierResults e = Uniform(4, {3}, {-20000, 100, 0});
  for (int m = 2; m < 4; ++m)
    e.Envelopes[m][1] = {-12000, 300, 0};
  e.DeadDZ[3] = -1e-3;
  e.WorstDZ[3] = -2e-3;
  source.factored = e;
  source.characteristic = e;
  ASSERT_EQ(Verify(), 1);
  const TPierCheckResults& r = A.Results;
  EXPECT_EQ(r.AxialForce1, -20000);
  EXPECT_NEAR(r.Moment1, 373.4871, 1e-3);
  ASSERT_TRUE(r.Ratio1);
  EXPECT_NEAR(*r.Ratio1, 373.4871 / 509.2958, 1e-6);
  EXPECT_EQ(r.MaxAxialResistance, 0) << "set only for a pier without moment";
  EXPECT_EQ(r.AxialForce2, -12000);
  EXPECT_NEAR(r.Moment2, 223.5561, 1e-3);
  ASSERT_TRUE(r.Ratio2);
  EXPECT_NEAR(*r.Ratio2, 223.5561 / 305.5775, 1e-6);
  EXPECT_TRUE(IsRatioVerified(r.Ratio1));
  // Under CSA A23.3 the characteristic results stay cleared.
  EXPECT_FALSE(B.Results.Ratio1);
  EXPECT_FALSE(B.Results.ConcreteStress);
}

TEST_F(PierVerification, CsaColumnPastItsBucklingLoadIsNotVerified)
{
  // Height 4 m, beta_d 0.5: Pc = pi² 61,073 / 16 = 37,672.6 N, 0.75 Pc =
  // 28,254.5 N. N -20 kN stays below it: 372 / (1 - 20e3 / 28,254.5)
  // = 1,273.33 N·m against Mr(-20 kN) = 509.296, ratio 2.5002. N -30 kN
  // lies inside the law (P1 59,730 N) but past 0.75 Pc: the moment stays
  // 0.0186 × 30e3 = 558 N·m and there is no ratio.
  model.Lunetta.Height = 4;
  const struct {
    double N;
    bool ratio;
    double moment, value;
  } cases[] = {
      {-20000, true, 1273.3299, 2.500177},
      {-30000, false, 558, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.N);
    A.Clear();
    B.Clear();
    source.factored = Uniform(2, {0}, {c.N, 100, 0});
    source.factored.DeadDZ[0] = -1e-3; // beta_d 0.5
    source.factored.WorstDZ[0] = -2e-3;
    source.characteristic = source.factored;
    ASSERT_EQ(Verify(), 1);
    EXPECT_NEAR(A.Results.Moment1, c.moment, 1e-3);
    EXPECT_EQ(A.Results.Ratio1.has_value(), c.ratio);
    // Past its buckling load the column cannot carry the load at all.
    EXPECT_EQ(A.Results.CannotCarry[0], !c.ratio);
    if (c.ratio) {
      EXPECT_NEAR(*A.Results.Ratio1, c.value, 1e-4);
    }
    EXPECT_FALSE(IsRatioVerified(A.Results.Ratio1));
  }
}

// A plain pier (D 0.12 m) takes no tension: under N = -10 kN it holds a
// moment while the compression stays inside its edge, e = M / |N| < r =
// 60 mm, and nothing at or beyond it, nor a pull. Its working stress then
// has no answer, and the check says the pier cannot carry the load; with a
// bar the same load is not judged so.
TEST_F(PierVerification, Ec2PlainPierBeyondEquilibriumCannotCarryTheLoad)
{
  UseStandard(kStandardEC2, "C20/25");
  const struct {
    double M, M2;
    bool reinforced, cannotCarry;
  } cases[] = {
      {250, 0, false, false},   // e = 25 mm
      {600, 0, false, true},    // at the edge
      {1500, 0, false, true},   // e = 150 mm
      {1500, 0, true, false},   // the bar takes tension
      {0, 1500, false, true},   // about the other axis
      {360, 480, false, true},  // both: 600 at the edge
      {150, 200, false, false}, // both: e = 25 mm
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.M << (c.reinforced ? " with a bar" : " plain"));
    A.Clear();
    B.Clear();
    model.Lunetta.Flags &= ~TOrvnLunettaPart::kReinforced;
    if (c.reinforced)
      Reinforce(12);
    source.characteristic = Uniform(2, {0}, {-10000, c.M, c.M2});
    source.factored = source.characteristic;
    ASSERT_EQ(Verify(), 1);
    const TPierCheckResults& r = B.Results;
    EXPECT_EQ(r.AxialForce1, -10000);
    // The row prints the moment the check judged: both axes' resultant.
    EXPECT_NEAR(r.Moment1, std::hypot(c.M, c.M2), 1e-9);
    EXPECT_EQ(r.CannotCarry[0], c.cannotCarry);
    EXPECT_EQ(r.CannotCarry[1], c.cannotCarry);
    if (!c.reinforced) {
      EXPECT_EQ(r.Ratio1.has_value(), !c.cannotCarry);
    }
    if (c.cannotCarry) {
      EXPECT_FALSE(IsRatioVerified(r.Ratio1));
    }
  }
}

TEST_F(PierVerification, LunettaRoadUnderDeadLoad)
{
  // 5 kPa on a 0.57 m module: every pier -1,624.5 N without moments.
  const TPierTriple dead{-1624.5, 0, 0};
  const std::vector<int> piers = {0, 2, 6, 8};
  {
    SCOPED_TRACE("CSA A23.3, C25, gamma_G 1.25");
    source.factored = Uniform(9, piers, Scaled(dead, 1.25));
    source.characteristic = Uniform(9, piers, dead);
    ASSERT_EQ(Verify(), 1);
    EXPECT_NEAR(A.Results.AxialForce1, -2030.625, 1e-9);
    EXPECT_NEAR(A.Results.MaxAxialResistance, 59729.53, 0.01);
    ASSERT_TRUE(A.Results.Ratio1);
    EXPECT_NEAR(*A.Results.Ratio1, 0.033997, 1e-6);
  }
  {
    SCOPED_TRACE("Eurocode 2, C20/25, gamma_G 1.3");
    RegisterResistanceDomainServices();
    UseStandard(kStandardEC2, "C20/25");
    A.Clear();
    B.Clear();
    source.factored = Uniform(9, piers, Scaled(dead, 1.3));
    source.characteristic = Uniform(9, piers, dead);
    ASSERT_EQ(Verify(), 1);
    EXPECT_EQ(B.Results.AxialForce1, -1624.5);
    ASSERT_TRUE(B.Results.ConcreteStress);
    // N / Ag = -143,637 Pa; 0.7 × 0.45 × 20 MPa allows 6.3 MPa.
    EXPECT_NEAR(*B.Results.ConcreteStress, -143637, 70);
    ASSERT_TRUE(B.Results.Ratio1);
    EXPECT_NEAR(*B.Results.Ratio1, 0.0227996, 1e-5);
    EXPECT_EQ(A.Results.MaxAxialResistance, 0);
    // Buckling on the section's own curvature surface: a plain section
    // under N cannot resist more than |N| r (all of N at the edge), and
    // little less at this small force. No moment: nothing to magnify, and
    // no second combination to judge.
    const double N = -2111.85;
    EXPECT_EQ(A.Results.AxialForce1, N);
    ASSERT_TRUE(A.Results.ResistingMoments[0]);
    const double firstOrder = *A.Results.ResistingMoments[0] + A.Results.ResistanceOutputs[0];
    EXPECT_LT(firstOrder, -N * 0.06);
    EXPECT_GT(firstOrder, -N * 0.06 * 0.8);
    EXPECT_GT(A.Results.ResistanceOutputs[0], 0);
    EXPECT_TRUE(A.Results.IsBucklingVerified(0));
    EXPECT_FALSE(A.Results.ResistingMoments[1]);
    EXPECT_FALSE(A.Results.IsBucklingVerified(1));
  }
}

// Node 3 the most compressed (-20 kN, M1 100), node 1 the largest moment
// (-12 kN, M1 300).
TOrvnPierResults TwoCombinations()
{
  TOrvnPierResults e = Uniform(4, {3}, {-20000, 100, 0});
  for (int m = 2; m < 4; ++m)
    e.Envelopes[m][1] = {-12000, 300, 0};
  return e;
}

TEST_F(PierVerification, Ec2BucklingJudgesEachCombinationByItsOwnCapacity)
{
  UseStandard(kStandardEC2, "C20/25");
  SetCurvatureSurfaceFactory(MakeLinearSurface);
  source.factored = TwoCombinations();
  source.characteristic = TwoCombinations();
  // Combination 1: M = 0.6 × 100 against 2000 - 7.2 = 1992.8; combination
  // 2: M = 0.6 × 300 against 1200 - 4.32 = 1195.68.
  const struct {
    double failBeyond;
    bool first;
  } cases[] = {{1e12, true}, {15000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failBeyond);
    LinearSurface::failBeyond = c.failBeyond;
    A.Clear();
    B.Clear();
    ASSERT_EQ(Verify(), 1);
    const TPierCheckResults& r = A.Results;
    EXPECT_EQ(r.ResistingMoments[0].has_value(), c.first);
    if (c.first) {
      EXPECT_EQ(r.AxialForce1, -20000);
      EXPECT_NEAR(r.Moment1, 60, 1e-9);
      EXPECT_NEAR(*r.ResistingMoments[0], 1992.8, 1e-6);
      EXPECT_NEAR(r.ResistanceOutputs[0], 7.2, 1e-9);
      EXPECT_NEAR(*r.GetBucklingRatio(0), 60 / 1992.8, 1e-12);
    } else {
      EXPECT_EQ(r.AxialForce1, 0);
      EXPECT_FALSE(r.GetBucklingRatio(0));
    }
    EXPECT_EQ(r.IsBucklingVerified(0), c.first);
    // The second combination keeps its own capacity whatever befell the first.
    EXPECT_EQ(r.AxialForce2, -12000);
    EXPECT_NEAR(r.Moment2, 180, 1e-9);
    ASSERT_TRUE(r.ResistingMoments[1]);
    EXPECT_NEAR(*r.ResistingMoments[1], 1195.68, 1e-6);
    EXPECT_NEAR(*r.GetBucklingRatio(1), 180 / 1195.68, 1e-12);
    EXPECT_TRUE(r.IsBucklingVerified(1));
    EXPECT_NEAR(r.GetResistingMoment(), 1195.68, 1e-6) << "the governing combination's";
  }
}

TEST_F(PierVerification, Ec2WorkingStresses)
{
  UseStandard(kStandardEC2, "C20/25");
  source.factored = TwoCombinations();
  source.characteristic = TwoCombinations();
  ASSERT_EQ(Verify(), 1);
  const TPierCheckResults& r = B.Results;
  // Uncracked (e = 5 mm within the kern r / 4): N / Ag + M / W with
  // W = pi D³ / 32 gives -2.35785 MPa, against 6.3 MPa.
  EXPECT_EQ(r.AxialForce1, -20000);
  EXPECT_EQ(r.Moment1, 100);
  ASSERT_TRUE(r.ConcreteStress);
  EXPECT_NEAR(*r.ConcreteStress, -2.35785e6, 500);
  ASSERT_TRUE(r.Ratio1);
  EXPECT_NEAR(*r.Ratio1, 0.374262, 1e-4);
  // e = 25 mm cracks the plain section: more than the uncracked 2.8294 MPa.
  EXPECT_EQ(r.AxialForce2, -12000);
  EXPECT_EQ(r.Moment2, 300);
  ASSERT_TRUE(r.Ratio2);
  EXPECT_GT(*r.Ratio2, 2.8294e6 / 6.3e6);
  // No pier in tension: the tension check finds 0.
  EXPECT_EQ(r.TensionForce, 0);
  EXPECT_EQ(r.TensileStress, 0.0);
}

TEST_F(PierVerification, TensionWithoutMoments)
{
  // 2 kN of tension on Ag: 176,839 Pa; Eurocode 2 C20/25 design tensile
  // strength 0.3 × 20^(2/3) × 0.7 / 1.5 = 1.031529 MPa. A pier that carries
  // nothing stores a tension of 0 and has no compression check.
  const struct {
    int standard;
    const char* concrete;
    double N;
    double tensileRatio; // Eurocode 2 only
  } cases[] = {
      {kStandardEC2, "C20/25", 2000, 0.1714337},
      {kStandardEC2, "C20/25", 0, 0},
      {kStandardCSA, "C25", 2000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.standard << " " << c.N);
    UseStandard(c.standard, c.concrete);
    A.Clear();
    B.Clear();
    source.characteristic = Uniform(2, {1}, {c.N, 0, 0});
    source.factored = Uniform(2, {1}, {c.N * 1.5, 0, 0});
    ASSERT_EQ(Verify(), 1);
    const bool ec2 = c.standard == kStandardEC2;
    const TPierCheckResults& r = ec2 ? B.Results : A.Results;
    const double N = ec2 ? c.N : 1.5 * c.N;
    EXPECT_EQ(r.TensionForce, N);
    ASSERT_TRUE(r.TensileStress);
    EXPECT_NEAR(*r.TensileStress, N / (3.14159265358979 * 0.0036), 1e-6);
    EXPECT_EQ(r.TensileRatio.has_value(), ec2);
    if (ec2) {
      EXPECT_NEAR(*r.TensileRatio, c.tensileRatio, 1e-6);
    }
    for (const TPierCheckResults* x : {&A.Results, &B.Results}) {
      EXPECT_FALSE(x->Ratio1);
      EXPECT_FALSE(x->Ratio2);
      EXPECT_FALSE(x->IsBucklingVerified(0));
    }
  }
}

TEST_F(PierVerification, EnvelopeScan)
{
  TOrvnPierResults e = Uniform(3, {}, {});
  e.Envelopes[0] = {{-10, 0, 0}, {-30, 5, 0}, {0, 0, 0}};
  e.Envelopes[1] = {{4, 0, 0}, {-30, 0, 0}, {2, 0, 0}}; // equal N: the first stays
  e.Envelopes[2] = {{-5, -7, 1}, {3, 50, 0}, {-6, 7, 2}}; // tension skipped; equal |M1|: the first stays
  e.Envelopes[3] = {{0, 0, 0}, {-2, 6.9, 0}, {0, 0, 0}};
  e.Envelopes[4] = {{-8, 1, -3}, {0, 0, 0}, {-9, 0, 3}};
  e.Envelopes[5] = {{0, 0, 0}, {-1, 0, 4}, {0, 0, 0}};
  const TPierEnvelopeScan s = ScanPierEnvelopes(e);
  const auto same = [](const TPierTriple& a, const TPierTriple& b) {
    return a.N == b.N && a.M1 == b.M1 && a.M2 == b.M2;
  };
  EXPECT_TRUE(same(s.MinimumN, {-30, 5, 0}));
  EXPECT_EQ(s.MinimumNNode, 1);
  EXPECT_TRUE(same(s.MaximumN, {4, 0, 0}));
  EXPECT_TRUE(same(s.FirstMoment, {-5, -7, 1}));
  EXPECT_TRUE(same(s.SecondMoment, {-1, 0, 4}));
  EXPECT_EQ(s.MomentNode, 1) << "the last update of either moment scan";
  // Resultants sqrt(50) against 4; on a tie the second-moment triple.
  EXPECT_TRUE(same(s.GetLargerMoment(), s.FirstMoment));
  TPierEnvelopeScan tie;
  tie.FirstMoment = {-1, 3, 4};
  tie.SecondMoment = {-1, 0, 5};
  EXPECT_TRUE(same(tie.GetLargerMoment(), tie.SecondMoment));
}

TEST_F(PierVerification, SustainedRatio)
{
  TOrvnPierResults e = Uniform(3, {}, {});
  e.DeadDZ = {-1e-3, -1e-3, 2e-4};
  e.WorstDZ = {-4e-3, 0, -2e-3};
  const struct {
    int node;
    double ratio;
  } cases[] = {{0, 0.25}, {1, 0}, {2, 0}, {3, 0}, {-1, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(GetSustainedRatio(e, c.node), c.ratio) << c.node;
}

TEST_F(PierVerification, NothingOfAFailedPassIsVerified)
{
  SetCurvatureSurfaceFactory(MakeLinearSurface);
  for (int standard : {kStandardEC2, kStandardCSA}) {
    SCOPED_TRACE(standard);
    UseStandard(standard, standard == kStandardEC2 ? "C20/25" : "C25");
    // Results of an earlier pass that passed.
    A.Clear();
    B.Clear();
    A.Results.Ratio1 = B.Results.Ratio1 = 0.5;
    A.Results.Moment1 = 10;
    A.Results.ResistingMoments = {100.0, 100.0};
    source.fail = true;
    EXPECT_EQ(Verify(), 0);
    for (const TPierCheckResults* r : {&A.Results, &B.Results}) {
      EXPECT_FALSE(IsRatioVerified(r->Ratio1));
      EXPECT_FALSE(r->IsBucklingVerified(0));
      EXPECT_FALSE(r->IsBucklingVerified(1));
      EXPECT_EQ(r->Moment1, 0);
    }
    // The pass can be checked again once it reads.
    source.fail = false;
    source.factored = TwoCombinations();
    source.characteristic = TwoCombinations();
    EXPECT_EQ(Verify(), 1);
    EXPECT_TRUE((standard == kStandardEC2 ? B : A).Results.Ratio1);
  }
}

TEST_F(PierVerification, WhatIsNotChecked)
{
  source.factored = TwoCombinations();
  source.characteristic = TwoCombinations();
  // Without piers: nothing read.
  model.Lunetta.Present = 0;
  EXPECT_EQ(Verify(), 0);
  EXPECT_EQ(source.calls, 0);
  // A pass already verified (B holds its envelopes) is left as it is.
  model.Lunetta.Present = 1;
  CopyEnvelopes(TwoCombinations(), B);
  A.Results.Ratio1 = 0.25;
  EXPECT_EQ(Verify(), 1);
  EXPECT_EQ(source.calls, 0);
  EXPECT_EQ(A.Results.Ratio1, 0.25);
  // Without a chosen concrete.
  B.Clear();
  model.GetStandard()->ConcreteIndex = -1;
  EXPECT_EQ(Verify(), 0);
  EXPECT_FALSE(A.Results.Ratio1);
}

// Node results of a rigid settlement under the dead load alone: DZ = -q /
// k at every node, no rotation.
class SettlementFilter : public TFilterFem {
public:
  int ReadNodeResults(TNode*, int quantity, double* values) override
  {
    ++reads;
    if (fail || quantity != 0)
      return 0;
    values[2] = dz;
    values[3] = values[4] = 0;
    return 1;
  }
  double dz = 0;
  bool fail = false;
  int reads = 0;
};

TEST_F(PierVerification, LunettaRoadThroughTheNodeResults)
{
  int lunetta = -1;
  for (size_t i = 0; i < GetDomeCatalogue().size(); ++i)
    if (GetDomeCatalogue()[i]->IsLunetta)
      lunetta = static_cast<int>(i);
  ASSERT_GE(lunetta, 0);
  model.Area.DomeIndex = lunetta;
  model.RebuildSection(true);
  ASSERT_TRUE(model.Lunetta.Present);
  const double q = 5000;
  // Four piers on a 3 × 3 node grid; each carries q × 0.57² = 1,624.5 N.
  TModelFem fem;
  fem.Init("piers");
  fem.SetOwnershipMask(fmNodes);
  auto owned = std::make_unique<SettlementFilter>();
  SettlementFilter& filter = *owned;
  fem.SetFilter(std::move(owned), 1);
  fem.GetLoadCaseManager(1)->AddLoadCase("Dead");
  for (int i = 0; i < 9; ++i) {
    fem.GetNodes().push_back(new TNode(i % 3, i / 3, 0));
    fem.GetNodes().back()->SetNumber(i);
  }
  TFemPierEnvelopeSource piers(model, fem, [](int node) { return node % 2 == 0 && node != 4; });
  const struct {
    int standard;
    const char* concrete;
    bool fail;
    double N, ratio; // factored N with CSA A23.3, characteristic with Eurocode 2
  } cases[] = {
      {kStandardCSA, "C25", false, -2030.625, 0.033997},
      {kStandardEC2, "C20/25", false, -1624.5, 0.0227996},
      {kStandardCSA, "C25", true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.standard << (c.fail ? " failed read" : ""));
    UseStandard(c.standard, c.concrete);
    filter.dz = -q / model.Area.GetEffectiveWinkler();
    filter.fail = c.fail;
    filter.reads = 0;
    A.Clear();
    B.Clear();
    ASSERT_EQ(VerifyPiers(model, piers, A, B), c.fail ? 0 : 1);
    const TPierCheckResults& r = c.standard == kStandardEC2 ? B.Results : A.Results;
    EXPECT_NEAR(r.AxialForce1, c.N, 1e-6);
    EXPECT_EQ(r.Ratio1.has_value(), !c.fail);
    if (!c.fail) {
      EXPECT_EQ(filter.reads, 4);
      EXPECT_NEAR(*r.Ratio1, c.ratio, 1e-5);
    } else {
      EXPECT_TRUE(B.Envelopes[0].empty());
    }
  }
}

} // namespace

