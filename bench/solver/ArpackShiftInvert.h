// ARPACK's symmetric Lanczos in shift-invert mode at 0 (K φ = λ M φ solved
// as K⁻¹ M φ = φ/λ) on a CHOLMOD factor of K: the yardstick of the subspace
// iteration in the benchmarks.
#pragma once

#include <vector>

namespace Tarq {
class TSolMatrix;
class TSolSparseMatrix;
} // namespace Tarq

struct ArpackPairs {
  // Ascending; empty when ARPACK failed.
  std::vector<double> eigenvalues;
  // M-orthonormal vectors, one column of the order after another.
  std::vector<double> vectors;
  int restarts = 0;
  int operations = 0;
  // ARPACK's info of the failing call, 0 on success.
  int info = 0;
};

// The lowest `wanted` pairs to ARPACK's relative tolerance (0: machine
// precision); K is factorised here, on the calling thread.
ArpackPairs ArpackShiftInvert(const Tarq::TSolSparseMatrix& stiffness, const Tarq::TSolMatrix& mass, int wanted,
                              double tolerance);
