// The slab's own result quantities after a solve: envelopes over the load
// cases of the settlement, the ground stress, the plate moments, the
// flexural and section stresses, and the pier node envelopes.
//
// Each quantity has its own cache, filled on first request after a solve
// from the program-side model's solver filter; asking for one never changes
// another, so the values do not depend on which was asked first. A failed
// result read leaves that cache empty and marked failed: its components
// show nothing until the next solve clears the caches.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "slab/PierResults.h"

class IOrvnProgress;
class TModelFem;
class TOrvnModel;
class TPlate;
class TPlateValue;
class CFemViewSetting;

// Ids of the slab's plate result components.
enum : int {
  kSlabDZ = 64,
  kSlabGroundStress = 65,
  kSlabPrincipalStress = 66, // concrete stress shown for CSA A23.3
  kSlabSectionStress = 67,   // concrete stress shown for Eurocode 2
  kSlabReinforcementStress = 68,
  kSlabMoment11 = 69,
  kSlabMoment22 = 70,
};

// Plate moments of one point (N·m/m): the governing one of an envelope
// entry with the two of the same cases.
struct SOrvnMomentTriple {
  double Mxx = 0;
  double Myy = 0;
  double Mxy = 0;
};

// Five points per plate: 5p the centroid, 5p + 1 .. 5p + 4 the corners in
// the plate's node order.
constexpr int kSlabPointsPerPlate = 5;

// Envelope of the settlement DZ: Max the largest (dead load plus every
// upward contribution), Min the smallest.
struct TOrvnDZPair {
  std::vector<double> Max;
  std::vector<double> Min;
  void Prepare(int plates);
  void Clear();
  bool IsEmpty() const { return Max.empty() || Min.empty(); }
};

// Moment envelopes, five points per plate: Mxx > 0, Mxx < 0, Myy > 0,
// Myy < 0, Mxy > 0, Mxy < 0 (dead load plus the contributions of that
// sign, with their concomitants).
struct TOrvnMomentSet {
  enum { kMxxPos, kMxxNeg, kMyyPos, kMyyNeg, kMxyPos, kMxyNeg };
  std::array<std::vector<SOrvnMomentTriple>, 6> Env;
  // Zero envelopes; `between`, when given, is called after each (a large
  // slab's take a second).
  void Prepare(int plates, const std::function<void()>& between = {});
  void Clear();
  bool IsEmpty() const { return Env[0].empty(); }
};

// Section stresses of the envelope moments, five points per plate (Pa).
struct TOrvnSectionStresses {
  std::vector<double> ConcreteMin; // most compressive concrete stress
  std::vector<double> BarMax;      // largest wire-mesh stress
  void Clear();
  bool IsEmpty() const { return ConcreteMin.empty() || BarMax.empty(); }
};

// Case lists of a slab: D the dead load, L the live-load cells, C the
// cases of the racks and then of the wheel loads.
struct SOrvnCaseLists {
  std::vector<int> D, L, C;
};
SOrvnCaseLists GetSlabCaseLists(const TOrvnModel& model);

// Whether a solver node carries a pier spring; the default asks the solver.
using TOrvnPierNodeTest = std::function<bool(int node)>;
bool IsSolverPierNode(int node);

class TOrvnSlabResults {
public:
  // The slab whose results these are; the program-side model is the one of
  // its last analysis, or `fem` when given (which must then outlive the
  // binding). Bound to the slab, the caches follow its analysis: every
  // solve or new model is read afresh, and binding the same slab's model
  // again keeps them. Any other binding clears them.
  void Bind(const TOrvnModel* model, TModelFem* fem = nullptr);
  // Empties every cache (after every solve).
  void Clear();

  // 1 when the cache is filled, 0 when it could not be (no model, failed
  // read); a failure is kept until Clear.
  int EnsureDZ();
  int EnsureMoments();
  int EnsurePrincipalStresses();
  int EnsureSectionStresses();
  // Fills every cache the result window and the report read, telling the
  // progress after each load case read: 1 when filled, 0 when a cache
  // could not be, -1 when the progress cancelled (every cache is then empty).
  int Prepare(IOrvnProgress* progress);
  // Takes the settlement and moment envelopes formed while the bound
  // model's analysis was solved (TOrvnEnvelopeBlocks::FinishSlab); the
  // other quantities follow from them on request.
  void Adopt(TOrvnDZPair&& dz, TOrvnMomentSet&& moments);

  // The five point values of plate p for a slab component; 0 without them.
  int GetPointValues(int id, int plate, double (&values)[kSlabPointsPerPlate]);
  // Widens max and min over plate p; 0 without values (both unchanged).
  // Points without a value (NaN) leave the range alone.
  int WidenRange(int id, int plate, double& max, double& min);
  // True when some point of a slab component has no value (NaN): under
  // Eurocode 2 the section found no answer for its moment, as a strip
  // without a mesh finds none.
  bool HasUncomputedPoints(int id);

  const TOrvnDZPair& GetDZ() const { return m_dz; }
  const TOrvnMomentSet& GetMoments() const { return m_moments; }
  const std::vector<double>& GetPrincipalStresses() const { return m_principal; }
  const TOrvnSectionStresses& GetSectionStresses() const { return m_section; }

  // Self-weight term of the ground stress (Pa): (fill weight + 25000 t)
  // × k / k_eff with the self-weight flag, else 0. The ground stress is
  // the soil's pressure, positive where it presses, as its limit is.
  double GetGroundStressOffset() const;

private:
  enum { kDZ, kMoments, kPrincipal, kSection, kCacheCount };
  // The program-side model to read; the caches of another one are dropped.
  TModelFem* Fem();
  // Fills the empty settlement and moment caches with the envelopes the
  // bound analysis formed while it solved; false when it formed none.
  bool TakeFormed(TModelFem* fem);

  const TOrvnModel* m_model = nullptr;
  TModelFem* m_fem = nullptr;
  const TModelFem* m_cachedFrom = nullptr;
  std::uint64_t m_generation = 0;
  std::array<bool, kCacheCount> m_failed{};
  // The progress of Prepare: cases read of all it reads.
  IOrvnProgress* m_progress = nullptr;
  int m_done = 0;
  int m_total = 0;
  bool m_cancelled = false;
  bool Tick();
  // Tells the progress again where the stage stands (it may cancel).
  bool Look();
  std::function<bool()> Ticker();
  TOrvnDZPair m_dz;
  TOrvnMomentSet m_moments;
  std::vector<double> m_principal;
  TOrvnSectionStresses m_section;
};

// The process-wide results the slab components read.
TOrvnSlabResults& GetSlabResults();
// Empties the process-wide caches (every solve).
void ClearSlabResultCaches();

// Creates components 64 to 70 with their values and range operations.
// Needs the standard groups and components (RegisterResultComponents).
void RegisterSlabResultComponents();

// Envelope steps, exposed for the pier pass and tests. Each sets the cases
// of the list current through the model's first combination manager,
// restores the current case on success and answers 0 on a read failure.
// `proceed`, when given, is asked after each case: false stops the step,
// which then answers 0.
int BuildDZEnvelope(TModelFem& fem, const std::vector<int>& cases, TOrvnDZPair& pair,
                    const std::function<bool()>& proceed = {});
int BuildMomentEnvelope(TModelFem& fem, const std::vector<int>& cases, TOrvnMomentSet& set,
                        const std::function<bool()>& proceed = {});
// Smooths the negative Mxx envelope along the node rows and the negative
// Myy envelope along the node columns (concentrated loads); 0 when the
// plates do not form a node grid.
int SmoothMoments(TModelFem& fem, TOrvnMomentSet& set);

// Pier node envelopes over every case: B characteristic, A factored (γG
// 1.3, 1.25 under CSA A23.3; γQ 1.5), converted to axial force and end
// moments. 1 on success, 0 on a failed read.
int BuildEnvelopes(const TOrvnModel& model, TModelFem& fem, TOrvnPierResults& A, TOrvnPierResults& B,
                   const TOrvnPierNodeTest& isPierNode = IsSolverPierNode);
// The envelopes formed a block of load cases at a time, while the solve
// holds their results: the slab's settlement and moments (each case read
// once for both), and the pier node envelopes of the pier pass. The cases
// come in model order, each block after the one before; every envelope
// then sees the same operations in the same order as the Build* steps
// reading every case at the end, so the values are the same to the bit.
// A load case as the solver hands it over while it solves, without a
// result file (ModelAPI_SolveProblemForPlates): per solver node six values
// and three smoothed moments (xx, yy, xy), per solver plate its three mean
// moments; nodes and plates are the solver model's counts.
struct SOrvnSolvedCase {
  const double* NodeValues = nullptr;
  const double* NodeMoments = nullptr;
  const double* PlateMeans = nullptr;
  int Nodes = 0;
  int Plates = 0;
};

class TOrvnEnvelopeBlocks {
public:
  enum : unsigned { kSlab = 1, kPiers = 2 };
  // Empty envelopes of the analysis' plates and nodes for what is asked
  // (kSlab, kPiers or both); the piers need the model's materials.
  // `between`, when given, is called as the envelopes are laid out.
  TOrvnEnvelopeBlocks(const TOrvnModel& model, TModelFem& fem, unsigned what,
                      const TOrvnPierNodeTest& isPierNode = IsSolverPierNode,
                      const std::function<void()>& between = {});
  ~TOrvnEnvelopeBlocks();
  TOrvnEnvelopeBlocks(const TOrvnEnvelopeBlocks&) = delete;
  TOrvnEnvelopeBlocks& operator=(const TOrvnEnvelopeBlocks&) = delete;

  // Adds the cases [first, first + count), readable now through the
  // model's filter, to every envelope; `proceed`, when given, is asked
  // after each case. 0 on a failed read, a stop, or cases that do not
  // follow the ones added before (the envelopes are then unusable).
  int AddCases(int first, int count, const std::function<bool()>& proceed = {});
  // Adds case c as the solver handed it over, with the values the filter
  // would have read (the same bits); as AddCases otherwise.
  int AddCase(int c, const SOrvnSolvedCase& solved, const std::function<bool()>& proceed = {});
  // The cases added so far (the next block starts there).
  int GetCasesAdded() const { return m_next; }
  // After the last block: the alternate loads' combination and the
  // smoothing of the moments, as the model asks. 0 when a block failed,
  // a case is missing or the smoothing finds no node grid (the settlement
  // is then given, the moments are not).
  int FinishSlab(TOrvnDZPair& dz, TOrvnMomentSet& moments);
  // After the last block: the pier forces of the node envelopes.
  int FinishPiers(TOrvnPierResults& A, TOrvnPierResults& B);

private:
  struct TState;
  // Adds case c, the next one, once `ok` (the case is there): `slab` adds
  // it to its group's envelopes, `piers` to the piers'. 0, and nothing
  // more is added, once a step fails or `proceed` says no.
  int AddNext(int c, bool ok, const std::function<bool(int group)>& slab, const std::function<bool()>& piers,
              const std::function<bool()>& proceed);

  const TOrvnModel& m_model;
  TModelFem& m_fem;
  unsigned m_what;
  int m_next = 0;
  bool m_failed = false;
  std::unique_ptr<TState> m_state;
};

// What a solve that writes no result file leaves for the slab's results
// and the pier check: the envelopes its blocks formed (TOrvnAnalysis::Formed).
struct TOrvnFormedEnvelopes {
  TOrvnDZPair DZ;
  TOrvnMomentSet Moments;
  // Factored and characteristic, as BuildEnvelopes gives them.
  TOrvnPierResults PierA;
  TOrvnPierResults PierB;
  bool Slab = false;
  bool Piers = false;
};

// Share of the factored dead-load settlement in the worst settlement at the
// node, at least 0; 0 for a node outside the records.
double GetSustainedRatio(const TOrvnPierResults& A, int node);
