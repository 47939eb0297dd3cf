// The base of the analysis problems that a model can have attached.
#pragma once

#include "solver/core/FemObject.h"

namespace Tarq {

class TFemModel;
class TMatrix;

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
  ~TFemProblem() override
  {
    if (s_active == this)
      s_active = nullptr;
  }

  virtual int GetAnalysisCode() const = 0;

  // What the element integrators read and fill; null until the problem
  // has them. Solution and nodal forces: one row per equation number, one
  // column per load case (rows |n| for constrained freedoms).
  virtual TMatrix* GetSolutionMatrix() { return nullptr; }
  virtual TMatrix* GetNodalForceMatrix() { return nullptr; }
  virtual TMatrix* GetResidualMatrix() { return nullptr; }
  // The record of a plate element in the plate result block of a family
  // (0 stresses, 1 strains) for a load case; null without results.
  virtual unsigned char* GetPlateResultRecord(int /*family*/, int /*element*/, int /*loadCase*/)
  {
    return nullptr;
  }

  // The one problem the library works on, reached by the integrators.
  static TFemProblem* GetActiveProblem() { return s_active; }
  static void SetActiveProblem(TFemProblem* problem) { s_active = problem; }

  TFemModel* Model() const { return m_model; }
  void SetModel(TFemModel* model) { m_model = model; }

private:
  TFemModel* m_model = nullptr;
  inline static TFemProblem* s_active = nullptr;
};

} // namespace Tarq
