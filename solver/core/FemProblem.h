// The base of the analysis problems that a model can have attached.
#pragma once

#include <memory>

#include "solver/core/FemObject.h"

namespace Tarq {

class TFemModel;
class TGraphElement;
class TGraphLink;
class TMatrix;
class TFemResultsManager;
class TStaticProblem;
class TSubstructureManager;

// The analyses a problem can run; element types are registered for one.
enum AnalysisCode {
  kStaticAnalysis = -1,
  kSteadyFieldAnalysis = 1,
  kNaturalFrequencyAnalysis = 2,
  kQuasiStaticAnalysis = 3,
  kLinearDynamicAnalysis = 4,
  kTransientHeatAnalysis = 6,
};

// Kinds of the problem's matrices that the time schemes reach.
enum ProblemMatrixKind {
  kCurrentSolution = 1,
  kStartDisplacement = 4,
  kEndDisplacement = 5,
  kStartVelocity = 6,
  kEndVelocity = 7,
};

class TFemProblem : public TFEMObject {
public:
  TFemProblem();
  // A deleted problem is no longer the active one.
  ~TFemProblem() override;
  TFemProblem(const TFemProblem&) = delete;
  TFemProblem& operator=(const TFemProblem&) = delete;

  virtual int GetAnalysisCode() const = 0;
  // This problem as a static one (its kinds derive from it), else null: a
  // dynamic_cast that every result query would pay.
  virtual TStaticProblem* AsStaticProblem() { return nullptr; }

  // What the element integrators read and fill; null until the problem
  // has them. Solution and nodal forces: one row per equation number, one
  // column per load case (rows |n| for constrained freedoms).
  virtual TMatrix* GetSolutionMatrix() { return nullptr; }
  virtual TMatrix* GetNodalForceMatrix() { return nullptr; }
  virtual TMatrix* GetResidualMatrix() { return nullptr; }
  // The problem's matrix or vector of a kind, which the time schemes read
  // and update: 1 the current solution; 4 and 5 the displacements at the
  // start and end of the step, 6 and 7 the velocities there (one row per
  // freedom). Null when the problem keeps no such matrix.
  virtual TMatrix* GetMatrixByKind(int /*kind*/) { return nullptr; }
  // The record of a plate element in the plate result block of a family
  // (0 stresses, 1 strains) for a load case; null without results.
  virtual unsigned char* GetPlateResultRecord(int /*family*/, int /*element*/, int /*loadCase*/)
  {
    return nullptr;
  }
  // The plate's records of a family for `count` cases from firstCase at
  // once, all valid together until the next call; false (out untouched)
  // when the problem cannot hold them so.
  virtual bool GetPlateResultRecords(int /*family*/, int /*element*/, int /*firstCase*/, int /*count*/,
                                     unsigned char** /*out*/)
  {
    return false;
  }
  // The same for a brick element.
  virtual unsigned char* GetBrickResultRecord(int /*family*/, int /*element*/, int /*loadCase*/)
  {
    return nullptr;
  }
  // And for a beam element.
  virtual unsigned char* GetBeamResultRecord(int /*family*/, int /*element*/, int /*loadCase*/)
  {
    return nullptr;
  }

  // The manager of the result file and of the nodal smoothing; null when
  // the problem writes no results.
  virtual TFemResultsManager* GetResultsManager() const { return nullptr; }

  // The one problem the library works on, reached by the integrators.
  static TFemProblem* GetActiveProblem() { return s_active; }
  static void SetActiveProblem(TFemProblem* problem) { s_active = problem; }
  // Set by the field problems (steady field, transient heat), cleared by
  // the structural ones: node temperatures are then fixed values rather
  // than loads.
  static bool IsFieldAnalysis() { return s_fieldAnalysis; }
  static void SetFieldAnalysis(bool field) { s_fieldAnalysis = field; }

  TFemModel* Model() const { return m_model; }
  void SetModel(TFemModel* model) { m_model = model; }

  // Drops the graphs and the sub-domains, which refer to the model's
  // entities, when the model replaces them; the next build makes them
  // again.
  virtual void ReleaseModelReferences();

  // Node-adjacency graph and link graph of the analysis.
  std::unique_ptr<TGraphElement> elementGraph;
  std::unique_ptr<TGraphLink> linkGraph;
  // Set when the analysis works by sub-domains.
  std::unique_ptr<TSubstructureManager> substructures;

private:
  TFemModel* m_model = nullptr;
  inline static TFemProblem* s_active = nullptr;
  inline static bool s_fieldAnalysis = false;
};

} // namespace Tarq
