// The state of the slab's last analysis and the parties it talks to: the
// result window (told of every new program-side model, or of none) and the
// result post-processing with the pier check (its caches are emptied by
// every solve, its pier records by every pier pass).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TModelFem;
class TFilterTarq;
struct TOrvnFormedEnvelopes;

// The outcome of an analysis step; a failure carries the text the user saw.
// A cancelled analysis is a failure that showed nothing.
struct TOrvnAnswer {
  bool Ok = true;
  std::string Message;
  bool Cancelled = false;
};

// What the user waits for, in the order it comes.
enum class EOrvnStage { Model, Solve, Results, Piers, Report };

// Told where a long analysis stands, often enough to keep a window alive;
// answers false to cancel. A cancelled analysis leaves no results behind
// and the project as it was.
class IOrvnProgress {
public:
  virtual ~IOrvnProgress() = default;
  // `done` of `total` steps of the stage (total 0: not counted).
  virtual bool Advance(EOrvnStage stage, int done, int total) = 0;
  // Where the stage stands in words ("12 of 781 load cases, about 4
  // minutes left"), told before the Advance it goes with; empty when there
  // is nothing to add. A new stage starts without.
  virtual void Detail(const std::string& /*text*/) {}
};

// A wait as the user reads it: "less than a minute", "about a minute",
// "about 12 minutes", "about 2.5 hours".
std::string FormatWaitTime(double seconds);

// Passes an analysis' progress on to the one the user watches at a pace:
// a new stage at once, and within a stage at most every kInterval (a
// Cancel is seen that soon), however often the work tells it. The steps
// in between answer as the last one passed on did.
class TOrvnProgressPace : public IOrvnProgress {
public:
  // `target` may change (or become null) between analyses.
  explicit TOrvnProgressPace(IOrvnProgress* const& target) : m_target(target) {}
  bool Advance(EOrvnStage stage, int done, int total) override;
  void Detail(const std::string& text) override;
  // A new analysis: nothing told yet, nothing cancelled.
  void Reset();

private:
  IOrvnProgress* const& m_target;
  // The target last told: a new one starts afresh.
  IOrvnProgress* m_told = nullptr;
  EOrvnStage m_stage = EOrvnStage::Model;
  std::int64_t m_last = 0; // steady clock, nanoseconds
  std::string m_detail;
  bool m_detailChanged = false;
  bool m_going = true;
};

// The finite-element result window of the slab.
class IOrvnResultView {
public:
  virtual ~IOrvnResultView() = default;
  // The program-side model of the last analysis; null when there is none.
  virtual void SetModel(TModelFem* model) = 0;
  // Makes a plate result component the one shown and redraws.
  virtual void ShowPlateValue(int component) = 0;
};

// The result post-processing and the pier check of the slab.
class IOrvnResultProcessor {
public:
  virtual ~IOrvnResultProcessor() = default;
  // The results they were computed from are gone.
  virtual void ClearResultCaches() = 0;
  // Both pier result records, before a pier pass.
  virtual void ClearPierResults() = 0;
  // Envelopes and checks of the piers from the solved pier pass. A failure
  // means the check could not run: no pier counts as verified.
  virtual TOrvnAnswer VerifyPiers() = 0;
  // Computes what the result window and the report read, telling the
  // progress; false when cancelled (the caches are then empty).
  virtual bool PrepareResults(IOrvnProgress*) { return true; }
};

// Components the result window shows after a solve: the concrete stress of
// the standard.
constexpr int kOrvnConcreteStressCSA = 66;
constexpr int kOrvnConcreteStressEC2 = 67;

// Analysis state of a slab model; never stored in the project file.
class TOrvnAnalysis {
public:
  TOrvnAnalysis();
  // Deletes the program-side model (and with its filter the solver's model).
  ~TOrvnAnalysis();
  TOrvnAnalysis(const TOrvnAnalysis&) = delete;
  TOrvnAnalysis& operator=(const TOrvnAnalysis&) = delete;

  // Program-side model of the last build; it owns the filter.
  std::unique_ptr<TModelFem> ModelFem;
  TFilterTarq* Filter = nullptr;
  // Not owned: the window and the post-processing outlive the analysis.
  IOrvnResultView* View = nullptr;
  IOrvnResultProcessor* Processor = nullptr;
  // Told during Solve & Verify; null: nothing is told and nothing cancels.
  IOrvnProgress* Progress = nullptr;
  // What the analysis tells Progress through.
  TOrvnProgressPace Pace{Progress};
  // The inputs the solver model was built from (see TOrvnModel::ResultsAreCurrent).
  std::vector<std::uint8_t> InputKey;
  // The last build was the pier pass.
  bool PierPass = false;
  // The last solve succeeded (and nothing has dropped its results since).
  bool Solved = false;
  // The envelopes formed while the last solve held its cases; null when
  // another road (IOrvnSolveRoad) wrote result files instead.
  std::unique_ptr<TOrvnFormedEnvelopes> Formed;
  // Changes with every solve and every release, never to a value another
  // analysis of the process had: whatever was computed from the results of
  // another generation is stale, even when a new model takes the place in
  // memory of one that is gone.
  std::uint64_t Generation = 0;
  void NewGeneration();
  // The text of the last failure shown, empty after a success.
  std::string LastMessage;

  // Drops the program-side model (the view is told) and the solver's model.
  void Release();

private:
  // The solver holds a model of ours that no filter will close.
  friend class TOrvnModel;
  friend class TOrvnSolveRun;
  bool m_solverModelOpen = false;
  // The progress asked to cancel the running Solve & Verify.
  bool m_cancelled = false;
};
