// Linear dynamics: M ü + C u̇ + K u = f integrated step by step through the
// time table with the time-discontinuous Galerkin scheme (start and end
// velocities of each step as unknowns, one unsymmetric system per step).
// Each step appends time, displacement and velocity of the first freedom
// to "out.txt" beside the result file.
#pragma once

#include <memory>
#include <string>

#include "solver/core/StaticProblem.h"

namespace Tarq {

class TUMFSparse;

class TFemLinearDynamicPbm : public TStaticProblem {
public:
  // Installs the scheme with Rayleigh damping C = 0.05 M + 0.05 K.
  TFemLinearDynamicPbm();
  ~TFemLinearDynamicPbm() override;

  int GetAnalysisCode() const override { return kLinearDynamicAnalysis; }
  TMatrix* GetMatrixByKind(int kind) override;

  bool SetOutputPath(const std::string& path, bool readOnly) override;
  bool BuildProblem() override;
  bool FormSystem() override;
  bool Solve() override;

private:
  bool FormStepSystem();

  std::unique_ptr<TUMFSparse> m_stepSystem;
  TMatrix m_work[3];
  // Displacements at the start and end of the step, velocities there.
  TMatrix m_state[4];
  std::string m_historyPath;
};

} // namespace Tarq
