// The base of the analysis problems that a model can have attached.
#pragma once

#include "solver/core/FemObject.h"

namespace Tarq {

class TFemModel;

// The analyses a problem can run; element types are registered for one.
enum AnalysisCode {
  kStaticAnalysis = -1,
  kSteadyFieldAnalysis = 1,
  kNaturalFrequencyAnalysis = 2,
  kQuasiStaticAnalysis = 3,
  kLinearDynamicAnalysis = 4,
  kTransientHeatAnalysis = 6,
};

class TFemProblem : public TFEMObject {
public:
  virtual int GetAnalysisCode() const = 0;

  TFemModel* Model() const { return m_model; }
  void SetModel(TFemModel* model) { m_model = model; }

private:
  TFemModel* m_model = nullptr;
};

} // namespace Tarq
