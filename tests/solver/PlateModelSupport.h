// A small plate model for the integrator tests: nodes, plates, plate
// properties and load cases in a bound model, equation numbering, a static
// problem that keeps its plate result records in memory, and dense
// assembly and solution of the free equations.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "solver/core/FemModel.h"
#include "solver/core/FemProblem.h"
#include "solver/elements/DenseMatrix.h"
#include "solver/integrators/PlanarIntegrator.h"
#include "solver/integrators/PlateRecord.h"
#include "solver/io/PlateResultQuery.h"
#include "solver/io/ResultManager.h"

namespace TarqTest {

class RecordingProblem : public Tarq::TFemProblem {
public:
  explicit RecordingProblem(int analysis = Tarq::kStaticAnalysis) : m_analysis(analysis) {}
  int GetAnalysisCode() const override { return m_analysis; }
  Tarq::TMatrix* GetSolutionMatrix() override { return &solution; }
  Tarq::TMatrix* GetNodalForceMatrix() override { return &nodalForces; }
  unsigned char* GetPlateResultRecord(int family, int element, int loadCase) override;
  Tarq::TFemResultsManager* GetResultsManager() const override { return results.get(); }

  // Both families' records of a plate for a load case, empty.
  void AddRecords(Tarq::TFemElement& plate, Tarq::TFemElementIntegrator& integrator, int loadCase);
  Tarq::PlateRecordView Record(int family, int element, int loadCase);

  Tarq::TMatrix solution;
  Tarq::TMatrix nodalForces;
  // Set by PlateModel::AttachSmoother: the nodal smoothing's owner.
  std::unique_ptr<Tarq::TFemResultsManager> results;

private:
  int m_analysis;
  std::map<std::tuple<int, int, int>, std::vector<unsigned char>> m_records;
};

struct Material {
  double modulus = 3.0e7;
  double poisson = 0.2;
  double thickness = 0.2;
  double density = 2.5;
  double expansion = 0.0;
};

class PlateModel {
public:
  explicit PlateModel(int analysis = Tarq::kStaticAnalysis);
  ~PlateModel();

  int AddNode(double x, double y, double z = 0.0);
  // analysis: 0 plate and shell, 1 plane stress, 2 plane strain.
  int AddProperty(int analysis, const Material& material);
  Tarq::TFemPlate& AddPlate(std::initializer_list<int> nodes, int property = 0);
  int AddLoadCase(double ax, double ay, double az);
  // A node temperature attribute of a load case, found by the integrators
  // as an analysis finds it.
  void SetNodeTemperature(int node, int loadCase, double value);

  // The plate's integrator for the problem, with its node freedoms active.
  Tarq::TFemPlateIntegrator* Integrator(int plate);
  // Restrains freedoms of a node (bits of DX ... RZ) before numbering.
  void Restrain(int node, int mask);
  // Numbers the active freedoms: free ones 0.., restrained ones below the
  // free ones' count (rows |n| of the nodal forces follow the free rows).
  int NumberEquations();
  // Sums the elements' stiffness matrices over the free equations; the
  // hook runs between each Prepare and the formation (support values).
  using SupportHook = std::function<void(Tarq::TFemPlateIntegrator&, int plate)>;
  Tarq::TMatrix AssembleStiffness(const SupportHook& hook = nullptr);
  // The free equation of a node's freedom; -1 when restrained or inactive.
  int Equation(int node, int freedom) const;
  // Solves K u = f for one right-hand side, u into column 0 of the
  // problem's solution, and lets every plate write its results and add its
  // element vector to the problem's nodal forces.
  bool SolveAndReport(const Tarq::TMatrix& k, const Tarq::TVector& f);
  // A results manager of the model with its nodal smoother, as a static
  // analysis has one; no file.
  Tarq::TSmoothResult& AttachSmoother();

  Tarq::TFemModel model;
  RecordingProblem problem;
  int freeCount = 0;
  int restrainedCount = 0;
};

// Global freedom values of an element from its freedoms in local axes
// (the element's T is orthogonal without offset).
Tarq::TVector ToGlobal(const Tarq::TMatrix& t, const Tarq::TVector& local);

// x such that a x = b (a square, dense, pivoted LU); false when singular.
bool SolveDense(Tarq::TMatrix a, const Tarq::TVector& b, Tarq::TVector& x);

// Cholesky of a symmetric matrix: its smallest pivot (negative or zero
// when the matrix is not positive definite).
double SmallestCholeskyPivot(Tarq::TMatrix a);

} // namespace TarqTest
