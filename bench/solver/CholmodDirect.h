// CHOLMOD called directly on the lower triangle of one of our symmetric
// sparse matrices: the yardstick of our sparse layer in the benchmarks.
#pragma once

#include <cholmod.h>

namespace Tarq {
class SparseSegments;
class TMatrix;
} // namespace Tarq

class CholmodDirect {
public:
  // CHOLMOD with its defaults on a copy of the matrix's arrays; with
  // oneThread its OpenMP loops are held to the calling thread as the solver
  // holds them.
  CholmodDirect(const Tarq::SparseSegments& lower, bool oneThread);
  ~CholmodDirect();
  CholmodDirect(const CholmodDirect&) = delete;
  CholmodDirect& operator=(const CholmodDirect&) = delete;

  // Analysis and factorisation; aborts when CHOLMOD fails. With amdOnly
  // the analysis orders by AMD alone (CHOLMOD's default may try METIS
  // too and keep the better).
  void Factorize(bool amdOnly = false);
  // Seconds of processor time the last Factorize spent in its analysis.
  double AnalysisSeconds() const { return m_analysisSeconds; }
  // Numeric factorisation again with the analysis kept.
  void Refactorize();
  // Solves for the columns of b (copied into column order first, as a
  // caller with row-major load cases would have to); the first value of
  // the solution.
  double Solve(const Tarq::TMatrix& b);
  // x = A⁻¹ b for one column of the matrix's order, with the factors.
  void Solve(const double* b, double* x);
  // The most memory CHOLMOD held at once, its copy of the matrix included.
  size_t PeakBytes() const { return m_common.memory_usage; }

private:
  bool m_oneThread;
  cholmod_common m_common;
  cholmod_sparse* m_a = nullptr;
  cholmod_factor* m_factor = nullptr;
  double m_analysisSeconds = 0.0;
};
