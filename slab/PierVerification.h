// Verification of the Lunetta piers, circular concrete columns under the
// slab, from the node envelopes of the pier pass: working stresses and
// buckling to Eurocode 2, the interaction law with moment magnification to
// CSA A23.3. Forces in N, moments in N*m, stresses in Pa; axial forces are
// negative in compression.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/BreakPointFunction.h"

class TOrvnModel;
struct TOrvnLunettaPart;
class TConcreteCircularSolid;

// (axial force, moment about x, moment about y) of one pier node.
struct TPierTriple {
  double N = 0;
  double M1 = 0;
  double M2 = 0;

  double GetResultant() const;
};

// The node envelopes of one pier record, one entry per node of the solver
// model (zero triples at nodes without a pier).
struct TPierEnvelopes {
  // Index 2m + n: m = 0 governed by N, 1 by M1, 2 by M2; n = 0 the
  // negative side, 1 the non-negative side.
  std::array<std::vector<TPierTriple>, 6> Triples;
  // Factored vertical displacement of the dead load, and of the dead load
  // with every downward live contribution (factored record only).
  std::vector<double> DeadDZ;
  std::vector<double> SustainedDZ;

  bool IsEmpty() const { return Triples[0].empty(); }
  void Clear();
};

// Share of the sustained load at a pier node: 0 outside the arrays or
// without a downward total, else max(0, dead / total).
double GetSustainedRatio(const TPierEnvelopes& factored, int node);

// What the checks store. An optional value that is not set is shown as
// "---" and never counts as verified.
struct TPierCheckResults {
  double AxialForce1 = 0;
  double AxialForce2 = 0;
  double Moment1 = 0;
  double Moment2 = 0;
  std::optional<double> Ratio1;
  std::optional<double> Ratio2;
  double TensionForce = 0;
  std::optional<double> ConcreteStress;
  std::optional<double> TensileStress;
  std::optional<double> TensileRatio;
  // Eurocode 2 buckling: each combination keeps its own resisting moment
  // (unset when its check failed or did not run) and the second-order
  // moment of the capacity point.
  std::array<std::optional<double>, 2> ResistingMoments;
  std::array<double, 2> ResistanceOutputs{};
  // CSA A23.3: factored maximum axial resistance Pr,max.
  double MaxAxialResistance = 0;

  void Clear() { *this = TPierCheckResults(); }
  // The resisting moment the report prints: that of the governing
  // buckling combination (0 when none ran).
  double GetResistingMoment() const;
  // |moment| / resisting moment of buckling combination 0 or 1; unset when
  // that check failed, did not run or found no capacity.
  std::optional<double> GetBucklingRatio(int combination) const;
  bool IsBucklingVerified(int combination) const;
};

// A ratio verifies only when it was computed and is at most 1.
inline bool IsRatioVerified(const std::optional<double>& ratio)
{
  return ratio.has_value() && *ratio <= 1.0;
}

// One of the model's two pier records: A factored, B characteristic.
struct TPierRecord {
  TPierEnvelopes Envelopes;
  TPierCheckResults Results;

  void Clear()
  {
    Envelopes.Clear();
    Results.Clear();
  }
};

// The analysis side the checks read: fills both records' envelopes from
// the solved pier pass. 0 when a result could not be read.
class IPierEnvelopeSource {
public:
  virtual ~IPierEnvelopeSource() = default;
  virtual int BuildEnvelopes(TPierRecord& factored, TPierRecord& characteristic) = 0;
};

// The governing entries of one record's envelopes.
struct TPierEnvelopeScan {
  TPierTriple MinimumN;
  TPierTriple MaximumN;
  TPierTriple FirstMoment;  // largest |M1| among compressed entries
  TPierTriple SecondMoment; // largest |M2| among compressed entries
  int MinimumNNode = -1;
  int MomentNode = -1; // node of the last update of either moment scan

  // The moment triple with the larger resultant (the second on a tie).
  const TPierTriple& GetLargerMoment() const;
  bool AnyCompressed() const { return MinimumN.N < 0 || FirstMoment.N < 0 || SecondMoment.N < 0; }
};

TPierEnvelopeScan ScanPierEnvelopes(const TPierEnvelopes& envelopes);

// The circular section of the pier with its centre bar when reinforced.
std::unique_ptr<TConcreteCircularSolid> BuildPierSection(const TOrvnLunettaPart& pier);

// The CSA A23.3 interaction law of the pier (four points (N, M), N
// negative in compression), with Ec in MPa, the gross area Ag and its
// inertia Ig. 0 (law empty) without a chosen concrete or steel, or when no
// neutral axis balances the bar force.
int BuildPierLawCSA(const TOrvnModel& model, double& Ec, double& Ag, double& Ig, TPieceFunction& law);

// 0 without piers, without materials, or when the envelopes cannot be
// built: then both records' results are cleared, so nothing of the pass
// counts as verified. 1 once checked, or when B already holds envelopes
// (the pass was verified before).
int VerifyPiersEC2(const TOrvnModel& model, IPierEnvelopeSource& source, TPierRecord& factored,
                   TPierRecord& characteristic);
int VerifyPiersCSA(const TOrvnModel& model, IPierEnvelopeSource& source, TPierRecord& factored,
                   TPierRecord& characteristic);
// The check of the model's standard: CSA A23.3 for code 2, else Eurocode 2.
int VerifyPiers(const TOrvnModel& model, IPierEnvelopeSource& source, TPierRecord& factored,
                TPierRecord& characteristic);
