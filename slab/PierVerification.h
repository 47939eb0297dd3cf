// Verification of the Lunetta piers, circular concrete columns under the
// slab, from the node envelopes of the pier pass: working stresses and
// buckling to Eurocode 2, the interaction law with moment magnification to
// CSA A23.3. Forces in N, moments in N*m, stresses in Pa; axial forces are
// negative in compression.
#pragma once

#include <functional>
#include <memory>

#include "foundation/BreakPointFunction.h"
#include "slab/PierResults.h"
#include "slab/Results.h"
#include "slab/SolverModel.h"

class TOrvnModel;
struct TOrvnLunettaPart;
class TConcreteCircularSolid;

// (axial force, moment about x, moment about y) of one pier node.
struct TPierTriple {
  double N = 0;
  double M1 = 0;
  double M2 = 0;

  TPierTriple() = default;
  TPierTriple(double n, double m1, double m2) : N(n), M1(m1), M2(m2) {}
  // An envelope entry after its conversion to forces.
  explicit TPierTriple(const SOrvnNodeTriple& t) : N(t.DZ), M1(t.RX), M2(t.RY) {}
  double GetResultant() const;
};

// The analysis side the checks read: fills both records' envelopes from
// the solved pier pass. 0 when a result could not be read.
class IPierEnvelopeSource {
public:
  virtual ~IPierEnvelopeSource() = default;
  virtual int BuildEnvelopes(TOrvnPierResults& factored, TOrvnPierResults& characteristic) = 0;
};

// The envelopes of the program-side model of the solved pier pass; pier
// nodes are those with a node spring in the solver unless told otherwise.
class TFemPierEnvelopeSource : public IPierEnvelopeSource {
public:
  TFemPierEnvelopeSource(const TOrvnModel& model, TModelFem& fem, TOrvnPierNodeTest isPierNode = {})
      : m_model(model), m_fem(fem), m_isPierNode(std::move(isPierNode))
  {
  }
  int BuildEnvelopes(TOrvnPierResults& factored, TOrvnPierResults& characteristic) override;

private:
  const TOrvnModel& m_model;
  TModelFem& m_fem;
  TOrvnPierNodeTest m_isPierNode;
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

TPierEnvelopeScan ScanPierEnvelopes(const TOrvnPierResults& record);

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
int VerifyPiersEC2(const TOrvnModel& model, IPierEnvelopeSource& source, TOrvnPierResults& factored,
                   TOrvnPierResults& characteristic);
int VerifyPiersCSA(const TOrvnModel& model, IPierEnvelopeSource& source, TOrvnPierResults& factored,
                   TOrvnPierResults& characteristic);
// The check of the model's standard: CSA A23.3 for code 2, else Eurocode 2.
int VerifyPiers(const TOrvnModel& model, IPierEnvelopeSource& source, TOrvnPierResults& factored,
                TOrvnPierResults& characteristic);

// The two pier records of the slab (A factored, B characteristic) and their
// check as the Solve & Verify sequence runs it.
class TOrvnPierCheck {
public:
  // Before every pier pass.
  void Clear()
  {
    Factored.Clear();
    Characteristic.Clear();
  }
  // Checks the piers from the model's program-side model of the solved pier
  // pass; a failure says why, and leaves no pier verified.
  TOrvnAnswer Verify(const TOrvnModel& model);

  TOrvnPierResults Factored;
  TOrvnPierResults Characteristic;
};

// The post-processing the analysis talks to: the slab result caches and
// the pier check.
class TOrvnResultProcessor : public IOrvnResultProcessor {
public:
  TOrvnResultProcessor(TOrvnSlabResults& results, TOrvnPierCheck& piers, const TOrvnModel& model)
      : m_results(results), m_piers(piers), m_model(model)
  {
  }
  void ClearResultCaches() override { m_results.Clear(); }
  void ClearPierResults() override { m_piers.Clear(); }
  TOrvnAnswer VerifyPiers() override { return m_piers.Verify(m_model); }
  bool PrepareResults(IOrvnProgress* progress) override;

private:
  TOrvnSlabResults& m_results;
  TOrvnPierCheck& m_piers;
  const TOrvnModel& m_model;
};
