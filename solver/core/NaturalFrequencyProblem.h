// Natural vibration: the stiffness and mass matrices of the model and the
// lowest eigenpairs of K φ = λ M φ by subspace iteration, reported in the
// trace; no results are written to the result file.
#pragma once

#include <memory>

#include "solver/core/StaticProblem.h"
#include "solver/core/SubspaceIteration.h"

namespace Tarq {

class TNaturalFrequencyPbm : public TStaticProblem {
public:
  TNaturalFrequencyPbm();
  ~TNaturalFrequencyPbm() override;

  int GetAnalysisCode() const override { return kNaturalFrequencyAnalysis; }

  // The static problem's numbering and pattern, and a mass matrix of the
  // same pattern.
  bool BuildProblem() override;
  // Stiffness and mass of the elements and the links' rows.
  bool FormSystem() override;
  // False when the model has no load case or no eigenpair was found.
  bool Solve() override;

  TSolSparseMatrix* GetMassMatrix() const { return m_mass.get(); }
  const SubspaceIteration& Eigen() const { return m_eigen; }

private:
  bool FormMatrices();

  std::unique_ptr<TSolSparseMatrix> m_mass;
  SubspaceIteration m_eigen;
};

} // namespace Tarq
