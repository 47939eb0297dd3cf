// Symmetric system matrix: one triangle stored (segment e holds the
// equations f >= e, so a segment is a column of the lower triangle),
// factorised by the sparse kit (Cholesky, or LDLᵀ with 2×2 pivots when the
// matrix is indefinite). Factors stay until ClearValues, a new
// factorisation or destruction. Kit errors go to the process-wide kit error
// (SparseKit.h).
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "solver/core/SolMatrix.h"
#include "solver/core/SparseSegments.h"

namespace Tarq {

class SymmetricFactor;

class TSolSparseMatrix : public TSolMatrix {
public:
  TSolSparseMatrix();
  ~TSolSparseMatrix() override;
  TSolSparseMatrix(const TSolSparseMatrix&) = delete;
  TSolSparseMatrix& operator=(const TSolSparseMatrix&) = delete;

  double* GetEntryPointer(int row, int column) override;
  bool GetEntry(int row, int column, double& value) const override;
  int GetOrder() const override { return m_matrix.Order(); }
  void ClearValues() override;
  int AddElementMatrix(const TMatrix& element, const int* equations, const int* active, int count) override;
  int GetStorageMode() const override { return kStorageLower; }
  bool IsSymmetric() const override { return true; }
  bool IsDiagonal() const override { return false; }
  int FindSmallPivot() const override;
  void PrintInfo() const override;

  bool DumpDenseToFile(const char* path) const override;
  void DumpDense(std::ostream& out) const override;
  void DumpEntries(std::ostream& out) const override;
  bool DumpNativeToFile(const char* path) const override;

  bool SetPattern(int n, int m, const int* starts) override;
  void SetColumnIndex(int other, int e, int position) override;
  void FindDiagonalPositions() override;
  void CopyPatternFrom(const TSolMatrix* source) override;

  bool Solve(TMatrix& b, bool flag = false) override;
  bool Factorize() override;
  bool SolveVector(TVector& b) override;
  bool SolveMatrix(TMatrix& b) override;

  // What FactorizeAndSolveQuietly came to: a kit error code (negative
  // when the sides do not fit the matrix) and whether the solve was tried.
  struct QuietOutcome {
    int code = 0;
    bool solved = false;
  };
  // Factorises and solves the columns of b, a block of them at a time
  // until skipSolve is set (the rest then stays as it was), telling
  // nobody: neither the kit error nor the output is touched, so that a
  // thread its caller has left behind may run it. Tell reports the
  // outcome as Factorize and SolveMatrix would have; true when both went
  // well.
  // `solved` (when given) counts the columns solved as the blocks end.
  // The columns of b may be columns [firstColumn, firstColumn + b.Cols())
  // of `allColumns` sides (0: b's own): each is then solved with the group
  // of sides it has among all of them, as the arithmetic of a solve can
  // depend on how many sides go together, and every way of cutting the
  // sides into matrices gives the same bits.
  QuietOutcome FactorizeAndSolveQuietly(TMatrix& b, const std::atomic<bool>& skipSolve,
                                        std::atomic<int>* solved = nullptr, int firstColumn = 0,
                                        int allColumns = 0);
  // The same solves with the factors already made (kit code
  // kKitInvalidInput without them).
  QuietOutcome SolveQuietly(TMatrix& b, const std::atomic<bool>& skipSolve,
                            std::atomic<int>* solved = nullptr, int firstColumn = 0, int allColumns = 0);
  // How many sides a system of this order solves together.
  static int ColumnsPerSolve(int order);
  static bool Tell(const QuietOutcome& outcome);
  bool MultiplyVector(const TVector& x, TVector& y) const override;
  double ComputeNorm() const override;

  int GetOffDiagonalCount() const { return m_matrix.EntryCount() - m_matrix.Order(); }
  // The stored triangle: starts, row indices and values by columns.
  const SparseSegments& GetSegments() const { return m_matrix; }
  // Position of the diagonal entry of a segment, -1 when it has none.
  int GetDiagonalPosition(int e) const { return m_diagonal[e]; }
  bool IsFactorized() const { return m_factorized; }
  // Whether the current factors are Cholesky's or LDLᵀ's (SymmetricFactor::Method).
  int GetFactorMethod() const;
  // How many eigenvalues of the factorised matrix are negative; -1 without
  // factors.
  int GetNegativePivotCount() const;

private:
  int Locate(int row, int column) const;
  void ReleaseFactors();
  int MakeFactors();
  bool SolveColumns(TMatrix& b);
  // A kit code, or kShapeMismatch; stops between blocks once `stop` is set.
  int SolveColumnsQuietly(TMatrix& b, const std::atomic<bool>* stop = nullptr,
                          std::atomic<int>* solved = nullptr, int firstColumn = 0, int allColumns = 0);
  // Columns [from, to) of b among those of a group of `width` sides from
  // column `group` (columns counted as in SolveColumnsQuietly), the other
  // sides of the group zero.
  int SolvePartOfGroup(TMatrix& b, int firstColumn, int group, int width, int from, int to);
  static constexpr int kShapeMismatch = -1;
  // Records a kit error of the solves and writes its line.
  static void ReportSolveError(int code);

  SparseSegments m_matrix;
  LargeVector<int> m_diagonal;
  std::unique_ptr<SymmetricFactor> m_factor;
  bool m_factorized = false;
  // The analysis kept by m_factor belongs to an earlier pattern.
  bool m_patternChanged = true;
};

} // namespace Tarq
