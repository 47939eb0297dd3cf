// The lowest eigenpairs of K φ = λ M φ by subspace iteration (Bathe and
// Wilson): starting vectors from the mass diagonal, projection on q vectors,
// generalised Jacobi on the projected pair, error bounds per eigenvalue.
// Problems too small for a subspace are solved densely at once.
#pragma once

#include <fstream>

#include "solver/core/DiagnosticFiles.h"

#include "solver/elements/DenseMatrix.h"

namespace Tarq {

class TSolMatrix;

class SubspaceIteration {
public:
  // Stores the matrices (not owned) and the number of pairs wanted.
  bool Init(TSolMatrix* stiffness, TSolMatrix* mass, int wanted);
  // Factorises K; true when the pairs were obtained.
  bool Solve();

  int Wanted() const { return m_wanted; }
  int SubspaceSize() const { return m_subspace; }
  int Iterations() const { return m_iterations; }
  // Ascending eigenvalues and the matching M-orthonormal vectors (columns).
  const TVector& Eigenvalues() const { return m_eigenvalues; }
  const TMatrix& Eigenvectors() const { return m_vectors; }
  // ‖K φ − λ M φ‖ / ‖K φ‖ of the first pairs after a converged run.
  const TVector& ErrorMeasures() const { return m_measures; }

  void SetIterationLimit(int limit) { m_limit = limit; }
  void SetPrintProjections(bool print) { m_printProjections = print; }
  // With the check a converged iteration ends by counting the eigenvalues
  // below a shift just past its converged ones (a Sturm sequence: the
  // negative pivots of K − σ M) against those it found; a missing one
  // fails the run. Off by default.
  void SetSturmCheck(bool check) { m_sturmCheck = check; }
  // How many eigenvalues of K φ = λ M φ lie below the shift; -1 when
  // K − shift M cannot be factorised (a shift on an eigenvalue) or K is
  // not a sparse symmetric matrix holding M's pattern.
  int CountEigenvaluesBelow(double shift) const;
  // The last check: its shift, the eigenvalues the iteration put below it
  // and those the factorisation counted there (-1 before any check).
  double SturmShift() const { return m_sturmShift; }
  int SturmExpected() const { return m_sturmExpected; }
  int SturmCount() const { return m_sturmCount; }

private:
  bool SolveSmall();
  bool SolveSubspace();
  bool StartingVectors();
  void ComputeErrorMeasures();
  // The check after a converged iteration; false when eigenvalues are
  // missing or none converged.
  bool CheckSturmSequence();

  TSolMatrix* m_stiffness = nullptr;
  TSolMatrix* m_mass = nullptr;
  int m_order = 0;
  int m_wanted = 0;
  double m_tolerance = 1e-6;
  int m_subspace = 0;
  // The vector error falls like (λp/λq+1)^k: fine meshes need 20 to 30
  // iterations to reach the tolerance.
  int m_limit = 50;
  int m_iterations = 0;
  bool m_printProjections = false;
  bool m_sturmCheck = false;
  double m_sturmShift = 0.0;
  int m_sturmExpected = -1;
  int m_sturmCount = -1;
  // The error bound of every eigenvalue in the last iteration.
  TVector m_errors;
  TVector m_eigenvalues;
  TMatrix m_vectors;
  TVector m_measures;
  // The iteration's dump, open only when diagnostics are on.
  TDiagnosticFile m_dump;
};

// The generalised Jacobi method on symmetric matrices a and b of order n,
// each holding its upper triangle row by row (n(n + 1)/2 values): λ and the
// b-orthonormal vectors q (n × n). False when a or b is not positive
// definite or the sweeps did not converge; the dump, when open, receives
// the matrices and the result.
bool GeneralizedJacobi(std::vector<double>& a, std::vector<double>& b, int n, TVector& eigenvalues, TMatrix& q,
                       double tolerance, int sweepLimit, bool traceSweeps, std::ostream* dump);

} // namespace Tarq
