// Quasi-static analyses (consolidation of coupled displacement-pressure
// models): one unsymmetric system per step of the time table, integrated
// with the theta method (theta = 0.5), each step a result case of its own.
// Each step appends a monitoring line to "out.txt" beside the result file.
#pragma once

#include <memory>
#include <string>

#include "solver/core/StaticProblem.h"

namespace Tarq {

class TUMFSparse;
class TFemNode;

class TFemQuasiStaticPbm : public TStaticProblem {
public:
  // Installs the theta method with theta = 0.5.
  TFemQuasiStaticPbm();
  ~TFemQuasiStaticPbm() override;

  int GetAnalysisCode() const override { return kQuasiStaticAnalysis; }
  // 1 the last step's solution, 8 the kept one; any other kind the step's.
  TMatrix* GetMatrixByKind(int kind) override;

  bool SetOutputPath(const std::string& path, bool readOnly) override;
  bool BuildProblem() override;
  bool FormSystem() override;
  // Every step of the time table from a zero state.
  bool Solve() override;
  // One step at the time table's current time, for callers that advance
  // the time themselves.
  bool SolveStep();
  // The current solution, kept aside between the steps of such callers.
  void KeepCurrentSolution();

protected:
  std::unique_ptr<TFemResultsManager> NewResultsManager() override;

private:
  // The monitoring line's value: a freedom of the node at a point.
  double MonitoredValue(const TFemNode* node, int freedom) const;

  std::unique_ptr<TUMFSparse> m_stepSystem;
  TMatrix m_current;
  TMatrix m_kept;
  std::string m_historyPath;
  const TFemNode* m_monitored[2] = {nullptr, nullptr};
};

} // namespace Tarq
