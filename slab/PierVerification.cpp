#include "slab/PierVerification.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "materials/Concrete.h"
#include "materials/Reinforcement.h"
#include "rcsection/ConcreteSection.h"
#include "rcsection/PierCapacityCheck.h"
#include "rcsection/SectionSolver.h"
#include "sections/SolidRegions.h"
#include "slab/Model.h"
#include "slab/Results.h"

namespace {

constexpr double kPi = std::numbers::pi;
// Moments below this count as none.
constexpr double kNoMoment = 1e-6;
// Buckling checks take this share of the end moment (equivalent moment of
// a column bent in double curvature).
constexpr double kEquivalentMomentFactor = 0.6;
// A balanced bar force is found well within this; more means no root.
constexpr int kMaxNeutralAxisSteps = 50;
constexpr double kForceTolerance = 0.001; // N
constexpr int kPierOutlineSegments = 360;

bool HasMaterials(const TOrvnModel& model)
{
  const TOrvnStandard* standard = model.GetStandard();
  if (!standard)
    return false;
  const TOrvnConcrete* concrete = standard->GetConcrete();
  const TOrvnSteel* steel = standard->GetSteel();
  return concrete && steel && concrete->Fck > 0 && concrete->Gamma > 0 && steel->Fyk > 0 && steel->Gamma > 0;
}

double BarArea(const TOrvnLunettaPart& pier)
{
  if (!(pier.Flags & TOrvnLunettaPart::kReinforced))
    return 0;
  const double d = pier.BarDiameter / 1000.0;
  return kPi * d * d / 4;
}

// Working stresses of the pier section under (N, M1, M2): the ratio of the
// concrete to 0.7 of its allowable stress or of the bar to its allowable
// stress, whichever is larger; unset when the section finds no plane.
std::optional<double> ServiceRatio(TSectionSolver& solver, const TPierTriple& t,
                                   const TOrvnConcrete& concrete, const TOrvnSteel& steel,
                                   double* concreteStress)
{
  if (!solver.Solve(t.N, t.M1, t.M2))
    return std::nullopt;
  double largest = 0, smallest = 0;
  solver.ScanConcreteFibres(true, &largest, &smallest);
  double barHigh = 0, barLow = 0;
  solver.ScanReinforcement(&barHigh, &barLow);
  if (concreteStress)
    *concreteStress = smallest;
  double ratio = std::fabs(smallest / (0.7 * concrete.GetAllowableCompression()));
  ratio = std::max(ratio, std::max(std::fabs(barLow), std::fabs(barHigh)) / steel.GetAllowableStress());
  return ratio;
}

// A plain pier takes no tension: no stress plane holds a load that pulls
// it, or whose compression lies at or beyond the pier's edge.
bool BeyondEquilibrium(const TPierTriple& t, const TOrvnLunettaPart& pier)
{
  if (pier.Flags & TOrvnLunettaPart::kReinforced)
    return false;
  return t.N > 0 || t.GetResultant() >= std::fabs(t.N) * pier.Diameter / 2;
}

// Starts a check: 0 without piers or materials or when the envelopes
// cannot be read (both records cleared), -1 when B already
// holds this pass's envelopes, else 1 with fresh results.
int PrepareCheck(const TOrvnModel& model, IPierEnvelopeSource& source, TOrvnPierResults& factored,
                 TOrvnPierResults& characteristic)
{
  if (!model.Lunetta.Present)
    return 0;
  if (!characteristic.Envelopes[0].empty())
    return -1;
  factored.Results.Clear();
  characteristic.Results.Clear();
  if (!HasMaterials(model) || !source.BuildEnvelopes(factored, characteristic)) {
    // Partly read envelopes would pass for a checked pass next time.
    factored.Clear();
    characteristic.Clear();
    return 0;
  }
  return 1;
}

} // namespace

double TPierTriple::GetResultant() const
{
  return std::sqrt(M1 * M1 + M2 * M2);
}

const TPierTriple& TPierEnvelopeScan::GetLargerMoment() const
{
  return FirstMoment.GetResultant() > SecondMoment.GetResultant() ? FirstMoment : SecondMoment;
}

TPierEnvelopeScan ScanPierEnvelopes(const TOrvnPierResults& record)
{
  TPierEnvelopeScan scan;
  double largest[2] = {0, 0};
  TPierTriple* moments[2] = {&scan.FirstMoment, &scan.SecondMoment};
  for (int n = 0; n < 2; ++n) {
    const size_t count = std::max(
        {record.Envelopes[n].size(), record.Envelopes[2 + n].size(), record.Envelopes[4 + n].size()});
    for (size_t node = 0; node < count; ++node) {
      const TPierTriple t =
          node < record.Envelopes[n].size() ? TPierTriple(record.Envelopes[n][node]) : TPierTriple{};
      if (t.N < scan.MinimumN.N) {
        scan.MinimumN = t;
        scan.MinimumNNode = static_cast<int>(node);
      }
      if (t.N > scan.MaximumN.N)
        scan.MaximumN = t;
      // The moment scans take compressed entries only.
      for (int m = 0; m < 2; ++m) {
        const auto& entries = record.Envelopes[2 * (m + 1) + n];
        if (node >= entries.size())
          continue;
        const TPierTriple e(entries[node]);
        const double value = std::fabs(m ? e.M2 : e.M1);
        if (e.N < 0 && value > largest[m]) {
          largest[m] = value;
          *moments[m] = e;
          scan.MomentNode = static_cast<int>(node);
        }
      }
    }
  }
  return scan;
}

std::unique_ptr<TConcreteCircularSolid> BuildPierSection(const TOrvnLunettaPart& pier)
{
  // The section solver integrates the outline polygon: the usual 24-gon
  // lacks 1.1 % of the circle's area, which the stresses of a pier (a
  // plain circle) would carry over. This outline keeps it within 0.005 %.
  struct SSegments {
    int saved = TRegion::s_circleSegments;
    ~SSegments() { TRegion::s_circleSegments = saved; }
  } restore;
  TRegion::s_circleSegments = kPierOutlineSegments;
  auto circle = std::make_unique<TCircularSolidRegion>();
  circle->SetDimensions(pier.Diameter, 0, 0, 0, 0, 0);
  auto section = std::make_unique<TConcreteCircularSolid>(std::move(circle));
  if (pier.Flags & TOrvnLunettaPart::kReinforced) {
    SRodPosition bar; // at the centre, whole, of no row
    bar.d = pier.BarDiameter;
    section->GetRodPositionArray().push_back(bar);
  }
  return section;
}

int BuildPierLawCSA(const TOrvnModel& model, double& Ec, double& Ag, double& Ig, TPieceFunction& law)
{
  law.SetSize(0);
  if (!HasMaterials(model))
    return 0;
  const TOrvnConcrete& concrete = *model.GetStandard()->GetConcrete();
  const TOrvnSteel& steel = *model.GetStandard()->GetSteel();
  const TOrvnLunettaPart& pier = model.Lunetta;

  auto section = BuildPierSection(pier);
  Ag = section->GetRegion()->GetArea();
  Ig = section->GetRegion()->GetI11();
  const double As = BarArea(pier);
  const double rho = As / Ag;
  // Columns below 1 % of steel carry a reduced load.
  const double k = rho < 0.01 ? 0.5 * (1 + rho / 0.01) : 1.0;

  const double fc = concrete.Fck / 1e6, fy = steel.Fyk / 1e6;
  Ec = 4500 * std::sqrt(fc);
  const double alpha1 = 0.85 - 0.0015 * fc;
  // The factored resistances of CSA A23.3: phi_c f'c and phi_s fy.
  const double c = kCsaPhiConcrete * concrete.Fck;
  const double d = kCsaPhiSteel * steel.Fyk;
  const double r = pier.Diameter / 2;

  const double P1 = k * 0.8 * (alpha1 * c * (Ag - As) + d * As);
  const double P2 = k * (alpha1 * c * Ag / 2 + d * As);

  // Neutral axis where the compressed segment balances the bar force,
  // Newton from the balanced depth.
  const double cb = 700 / (700 + fy) * r;
  double theta = std::asin((r - cb) / r);
  const double T = As * d;
  const double stress = alpha1 * c;
  if (T >= stress * kPi * r * r)
    return 0; // the whole circle cannot balance the bar
  double C = 0;
  for (int step = 0; std::fabs(C - T) > kForceTolerance; ++step) {
    const double slope = (std::cos(2 * theta) + 1) * r * r * stress;
    if (step == kMaxNeutralAxisSteps || !(slope > 0))
      return 0;
    C = stress * (r * r * (kPi / 2 - theta) - r * r * std::sin(theta) * std::cos(theta));
    theta -= (T - C) / slope;
    if (!std::isfinite(theta))
      return 0;
  }
  // Lever arm of the segment (sector less triangle) about the centre.
  const double phi = kPi / 2 - theta;
  const double ys = (2 * r / 3) * std::sin(phi) / phi;
  const double yt = (2.0 / 3.0) * r * std::sin(theta);
  const double sector = r * r * phi, triangle = r * r * std::sin(theta) * std::cos(theta);
  const double y = (sector * ys - triangle * yt) / (sector - triangle);

  law.Add({-P1, 0});
  law.Add({-P2, P2 * 4 * r / (3 * kPi)});
  law.Add({0, k * T * y});
  law.Add({k * T, 0});
  return 1;
}

int VerifyPiersEC2(const TOrvnModel& model, IPierEnvelopeSource& source, TOrvnPierResults& factored,
                   TOrvnPierResults& characteristic)
{
  const int ready = PrepareCheck(model, source, factored, characteristic);
  if (ready <= 0)
    return ready < 0 ? 1 : 0;
  const TOrvnConcrete& orvnConcrete = *model.GetStandard()->GetConcrete();
  const TOrvnSteel& orvnSteel = *model.GetStandard()->GetSteel();
  const TPierEnvelopeScan b = ScanPierEnvelopes(characteristic);
  const TPierEnvelopeScan a = ScanPierEnvelopes(factored);

  auto section = BuildPierSection(model.Lunetta);
  const double fy = orvnSteel.Fyk;
  TConcrete concrete(orvnConcrete.Fck / 1e6, 0);
  TReinforcement reinforcement(fy / 1.5, fy, 1.2 * fy, 0.12, 15);
  const double L = model.Lunetta.GetEffectiveHeight();

  TPierCheckResults& B = characteristic.Results;
  if (b.AnyCompressed()) {
    TSectionSolver solver(section->GetRegion(), &section->GetRodPositionArray(), reinforcement.GetN());
    B.AxialForce1 = b.MinimumN.N;
    // The moment the section is judged under: both axes' together.
    B.Moment1 = b.MinimumN.GetResultant();
    double sigma = 0;
    B.Ratio1 = ServiceRatio(solver, b.MinimumN, orvnConcrete, orvnSteel, &sigma);
    if (B.Ratio1)
      B.ConcreteStress = sigma;
    else
      B.CannotCarry[0] = BeyondEquilibrium(b.MinimumN, model.Lunetta);
    // The moment combination exists only where a compressed pier bends.
    const TPierTriple& larger = b.GetLargerMoment();
    if (larger.GetResultant() >= kNoMoment) {
      B.AxialForce2 = larger.N;
      B.Moment2 = larger.GetResultant();
      B.Ratio2 = ServiceRatio(solver, larger, orvnConcrete, orvnSteel, nullptr);
      B.CannotCarry[1] = !B.Ratio2 && BeyondEquilibrium(larger, model.Lunetta);
    }
  }
  if (b.MaximumN.N >= 0 && std::fabs(b.MaximumN.M1) < kNoMoment && std::fabs(b.MaximumN.M2) < kNoMoment) {
    B.TensionForce = b.MaximumN.N;
    B.TensileStress = b.MaximumN.N / section->GetRegion()->GetArea();
    B.TensileRatio = *B.TensileStress / orvnConcrete.GetDesignTensile();
  }

  TPierCheckResults& A = factored.Results;
  if (a.AnyCompressed()) {
    TPierCapacityCheck check;
    check.Set(&concrete, &reinforcement, section.get(), L, nullptr);
    // Each combination is judged against its own capacity.
    const TPierTriple* combinations[2] = {&a.MinimumN, &a.GetLargerMoment()};
    for (int i = 0; i < 2; ++i) {
      const TPierTriple& t = *combinations[i];
      const double M = kEquivalentMomentFactor * t.GetResultant();
      double MR = 0, second = 0;
      if (t.N < 0 && check.ComputeCapacity(t.N, M, 1, &MR, &second)) {
        (i ? A.AxialForce2 : A.AxialForce1) = t.N;
        (i ? A.Moment2 : A.Moment1) = M;
        A.ResistingMoments[i] = MR;
        A.ResistanceOutputs[i] = second;
      }
    }
  }
  return 1;
}

namespace {

// Moment magnification and law check of one CSA combination: the design
// moment, and the ratio unless the column is past its buckling load or the
// law has no capacity at N (the column then cannot carry the load).
struct SCsaColumn {
  const TPieceFunction& law;
  double Ec, Ig, L, D, PrMax;

  void Check(const TPierTriple& t, double M, double beta, double& moment, std::optional<double>& ratio,
             bool& cannotCarry) const
  {
    if (M < kNoMoment) {
      ratio = std::fabs(t.N / PrMax);
      return;
    }
    cannotCarry = true;
    const double EI = 0.4 * Ec * Ig / (1 + beta) * 1e6;
    const double Pc = kPi * kPi * EI / (L * L);
    const double Mmin = std::fabs((0.03 * D + 0.015) * t.N);
    const double Mdesign = std::max(kEquivalentMomentFactor * M, Mmin);
    const double magnifier = 1 - std::fabs(t.N / (0.75 * Pc));
    if (!(magnifier > 0)) {
      moment = Mdesign;
      return;
    }
    moment = Mdesign / magnifier;
    double Mr = 0;
    int segment = -1;
    if (law.GetValue(t.N, Mr, segment) && Mr > 0) {
      ratio = moment / Mr;
      cannotCarry = false;
    }
  }
};

} // namespace

int VerifyPiersCSA(const TOrvnModel& model, IPierEnvelopeSource& source, TOrvnPierResults& factored,
                   TOrvnPierResults& characteristic)
{
  const int ready = PrepareCheck(model, source, factored, characteristic);
  if (ready <= 0)
    return ready < 0 ? 1 : 0;
  const TPierEnvelopeScan a = ScanPierEnvelopes(factored);
  const double beta1 = GetSustainedRatio(factored, a.MinimumNNode);
  const double beta2 = GetSustainedRatio(factored, a.MomentNode);

  TPieceFunction law;
  double Ec = 0, Ag = 0, Ig = 0;
  // Without a law nothing of the pier can be judged: results stay unset.
  if (!BuildPierLawCSA(model, Ec, Ag, Ig, law))
    return 0;
  const double PrMax = std::fabs(law[0].x);
  const SCsaColumn column{law, Ec, Ig, model.Lunetta.GetEffectiveHeight(), model.Lunetta.Diameter, PrMax};

  TPierCheckResults& A = factored.Results;
  if (a.AnyCompressed()) {
    const double M1 = a.MinimumN.GetResultant();
    A.AxialForce1 = a.MinimumN.N;
    A.Moment1 = M1;
    if (M1 < kNoMoment)
      A.MaxAxialResistance = PrMax;
    column.Check(a.MinimumN, M1, beta1, A.Moment1, A.Ratio1, A.CannotCarry[0]);

    const TPierTriple& larger = a.GetLargerMoment();
    const double M2 = std::max(a.FirstMoment.GetResultant(), a.SecondMoment.GetResultant());
    if (M2 >= kNoMoment) {
      A.AxialForce2 = larger.N;
      A.Moment2 = M2;
      column.Check(larger, M2, beta2, A.Moment2, A.Ratio2, A.CannotCarry[1]);
    }
  }
  if (a.MaximumN.N >= 0 && std::fabs(a.MaximumN.M1) < kNoMoment && std::fabs(a.MaximumN.M2) < kNoMoment) {
    A.TensionForce = a.MaximumN.N;
    A.TensileStress = a.MaximumN.N / Ag;
  }
  return 1;
}

int TFemPierEnvelopeSource::BuildEnvelopes(TOrvnPierResults& factored, TOrvnPierResults& characteristic)
{
  // The pier pass' own envelopes, formed while it solved (its pier nodes
  // are the solver's): there is no result file to read them from.
  const TOrvnFormedEnvelopes* formed = m_model.Analysis.Formed.get();
  if (!m_isPierNode && formed != nullptr && formed->Piers && &m_fem == m_model.Analysis.ModelFem.get()) {
    factored = formed->PierA;
    characteristic = formed->PierB;
    return 1;
  }
  if (m_isPierNode)
    return ::BuildEnvelopes(m_model, m_fem, factored, characteristic, m_isPierNode);
  return ::BuildEnvelopes(m_model, m_fem, factored, characteristic);
}

int VerifyPiers(const TOrvnModel& model, IPierEnvelopeSource& source, TOrvnPierResults& factored,
                TOrvnPierResults& characteristic)
{
  if (model.Standard == kStandardCSA)
    return VerifyPiersCSA(model, source, factored, characteristic);
  return VerifyPiersEC2(model, source, factored, characteristic);
}

TOrvnAnswer TOrvnPierCheck::Verify(const TOrvnModel& model)
{
  if (!model.Lunetta.Present)
    return {};
  TModelFem* fem = model.Analysis.ModelFem.get();
  if (!fem || !model.Analysis.PierPass) {
    Clear();
    return {false, "The piers cannot be checked: the pier pass has no results."};
  }
  if (!HasMaterials(model)) {
    Clear();
    return {false, "The piers cannot be checked: no concrete or steel is chosen."};
  }
  TFemPierEnvelopeSource source(model, *fem);
  if (VerifyPiers(model, source, Factored, Characteristic))
    return {};
  if (Characteristic.Envelopes[0].empty())
    return {false, "The piers cannot be checked: their results could not be read."};
  return {false, "The piers cannot be checked: the pier bar is too large for the pier section."};
}

bool TOrvnResultProcessor::PrepareResults(IOrvnProgress* progress)
{
  // A cache that cannot be filled shows nothing, as it would when drawn.
  m_results.Bind(&m_model);
  return m_results.Prepare(progress) >= 0;
}
