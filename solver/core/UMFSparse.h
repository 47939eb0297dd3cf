// General (unsymmetric) system matrix: every entry stored, segments are
// columns as UMFPACK reads them; solved by UMFPACK's LU factorisation with
// AMD ordering. The numeric factors live only until the solve that uses
// them has finished.
#pragma once

#include <vector>

#include "solver/core/SolMatrix.h"
#include "solver/core/SparseSegments.h"

namespace Tarq {

class TUMFSparse : public TSolMatrix {
public:
  TUMFSparse() = default;
  ~TUMFSparse() override;
  TUMFSparse(const TUMFSparse&) = delete;
  TUMFSparse& operator=(const TUMFSparse&) = delete;

  double* GetEntryPointer(int row, int column) override;
  bool GetEntry(int row, int column, double& value) const override;
  int GetOrder() const override { return m_matrix.Order(); }
  // The factors, when any, are kept.
  void ClearValues() override { m_matrix.ZeroValues(); }
  int GetStorageMode() const override { return kStorageFull; }
  bool IsSymmetric() const override { return false; }
  bool IsDiagonal() const override { return false; }
  int FindSmallPivot() const override;
  void PrintInfo() const override {}

  // Only the stream dump writes anything for this class.
  bool DumpDenseToFile(const char*) const override { return false; }
  void DumpDense(std::ostream& out) const override;
  void DumpEntries(std::ostream&) const override {}
  bool DumpNativeToFile(const char*) const override { return false; }

  bool SetPattern(int n, int m, const int* starts) override;
  void SetColumnIndex(int other, int e, int position) override;
  void FindDiagonalPositions() override { m_matrix.Sort(); }
  void CopyPatternFrom(const TSolMatrix*) override {}

  // False when UMFPACK reports an error or a singular matrix; the
  // right-hand sides are untouched when the factorisation fails.
  bool Solve(TMatrix& b, bool flag = false) override;
  bool Factorize() override;
  // False when there are no factors; the factors are released afterwards.
  bool SolveVector(TVector& b) override;
  bool SolveMatrix(TMatrix& b) override;
  bool MultiplyVector(const TVector& x, TVector& y) const override;
  double ComputeNorm() const override;

  bool HasFactors() const { return m_numeric != nullptr; }
  // The last status UMFPACK answered (UMFPACK_OK is 0).
  int GetLastStatus() const { return m_status; }

private:
  bool SolveColumns(TMatrix& b);
  // One right-hand side with the current factors into a separate solution.
  bool SolveOne(const double* rhs, double* solution);
  void ReleaseFactors();

  SparseSegments m_matrix;
  void* m_numeric = nullptr;
  int m_status = 0;
};

} // namespace Tarq
