// The road a slab's solve takes from the solver's model to its results.
// The program's own forms the envelopes from each block of cases the
// solver hands over and writes nothing; a host that wants every case in
// result files instead (the tests and benchmarks compare both) puts its
// road in place while it solves.
#pragma once

#include <functional>
#include <string>

class TOrvnModel;

// What a road may do with the solve it runs: the model's counts, its
// failures shown as the analysis shows them, and the solver's call run
// with the analysis' progress and Cancel.
class TOrvnSolveRun {
public:
  TOrvnSolveRun(TOrvnModel& model, int cases, int nodes, int plates)
      : Model(model), Cases(cases), Nodes(nodes), Plates(plates)
  {
  }
  TOrvnModel& Model;
  const int Cases, Nodes, Plates;

  // Shows the failure and keeps its text; answers 0.
  int Fail(const std::string& text) const;
  // Fails for memory refused to the solve, in the user's terms.
  int FailForMemory() const;
  // Runs `solve` (a solver export) with the progress told a count a case
  // solved and a case formed, and the Cancel heard; -1 when cancelled
  // before it started, else its code.
  int Solve(const std::function<int()>& solve) const;
  // The user cancelled the analysis.
  bool Cancelled() const;
};

class IOrvnSolveRoad {
public:
  virtual ~IOrvnSolveRoad() = default;
  // The folder the model is named in, with a trailing '/', made before
  // the model is built; empty, with the reason in `why`, when it cannot be.
  virtual std::string MakeFolder(std::string& why) = 0;
  // Solves the built model's cases as TOrvnModel::Solve does: 1 when the
  // analysis holds its results, 0 when it failed (shown) or was cancelled.
  virtual int SolveCases(const TOrvnSolveRun& run) = 0;
};

// Puts `road` in place of the program's (null: the program's again) for
// every later solve; answers the one it replaces. Not owned.
IOrvnSolveRoad* SetOrvnSolveRoad(IOrvnSolveRoad* road);
