// Scalar-field analyses (temperature or potential, one value per node):
// the steady field, solved once per load case, and transient heat
// conduction stepped through the time table with the theta method. Fixed
// node temperatures act as prescribed values in both.
#pragma once

#include <memory>
#include <string>

#include "solver/core/StaticProblem.h"

namespace Tarq {

class TFemSteadyField : public TStaticProblem {
public:
  int GetAnalysisCode() const override { return kSteadyFieldAnalysis; }
  bool SetOutputPath(const std::string& path, bool readOnly) override;
  bool BuildProblem() override;
};

class TFemTransientHeatPbm : public TStaticProblem {
public:
  // Installs the theta method with theta = 0.5 (Crank-Nicolson).
  TFemTransientHeatPbm();
  ~TFemTransientHeatPbm() override;

  int GetAnalysisCode() const override { return kTransientHeatAnalysis; }
  // 1 the current temperatures; any other kind the step's solution.
  TMatrix* GetMatrixByKind(int kind) override;

  bool SetOutputPath(const std::string& path, bool readOnly) override;
  bool BuildProblem() override;
  // One result case per step; the start is not written.
  bool Solve() override;

  // The first load case's reference temperature at every free temperature,
  // then the node temperatures of the model over it.
  void SetInitialTemperatures();

protected:
  std::unique_ptr<TFemResultsManager> NewResultsManager() override;

private:
  TMatrix m_current;
};

} // namespace Tarq
