// Scalar-field analyses (temperature or potential, one value per node):
// the steady field, solved once per load case, and transient heat
// conduction stepped through the time table with the theta method. Fixed
// node temperatures act as prescribed values in both.
#pragma once

#include <memory>
#include <string>

#include "solver/core/StaticProblem.h"

namespace Tarq {

// Integrals of the torsion (warping) solution over a section meshed in its
// centroidal principal frame.
struct SteadySectionResults {
  double ixx = 0.0; // integral of x squared
  double iyy = 0.0; // integral of y squared
  double area = 0.0;
  double j = 0.0;
  double xc = 0.0, yc = 0.0; // shear centre from the centroid
  double constant = 0.0;     // makes the warping function's mean zero
  double iwarp = 0.0;
  // Unit shear force along x (case 1) and along y (case 2): the resultant
  // of the shear stresses and the energy factor A ∫|τ|² dA.
  double shearResultant[2][2] = {};
  double shearFactor[2] = {};
};

class TFemSteadyField : public TStaticProblem {
public:
  int GetAnalysisCode() const override { return kSteadyFieldAnalysis; }
  bool SetOutputPath(const std::string& path, bool readOnly) override;
  bool BuildProblem() override;

  // Section mode: load case 0 is the warping function of unit torsion (its
  // Neumann load is formed here) and its integrals are taken after the
  // solve; the element records then also hold the shear stresses of each
  // case. Every plate must be a three- or six-node triangle.
  // Cases 1 and 2, when present, are the flexure functions of a unit shear
  // force along x and along y, for the given Poisson's ratio.
  void SetSectionMode(bool on, double poisson = 0.3)
  {
    m_sectionMode = on;
    m_poisson = poisson;
  }
  bool SectionMode() const { return m_sectionMode; }
  double SectionPoisson() const { return m_poisson; }
  const SteadySectionResults& SectionResults() const { return m_section; }

  bool FormSystem() override;
  bool ComputeResults() override;

private:
  bool AddSectionLoads();
  void IntegrateShear(SteadySectionResults& r);
  bool IntegrateSection();
  // The elements' shear stresses of every section case, once the section
  // integrals are known.
  bool ComputeSectionStresses();

  bool m_sectionMode = false;
  double m_poisson = 0.3;
  SteadySectionResults m_section;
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
  // One step at the time object's current time, for callers that advance
  // the time themselves: a result case, the current temperatures kept.
  // False when the step cannot be formed or its system is singular.
  bool SolveStep();
  // True once the last step changed the free temperatures by less than
  // 1e-8 (Euclidean norm); false before two steps.
  bool IsSteady() const;

protected:
  std::unique_ptr<TFemResultsManager> NewResultsManager() override;

private:
  TMatrix m_current;
  TMatrix m_previous;
};

} // namespace Tarq
