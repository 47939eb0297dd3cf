// The global system matrix of an analysis, behind one interface with a
// symmetric implementation (one triangle, LDLᵀ or Cholesky factors) and a
// general one (full pattern, LU factors).
//
// Storage: compressed by segments, one per equation (see SparseSegments.h);
// n equations and m stored off-diagonal entries, every diagonal stored.
// Calling order of the analyses: SetPattern, SetColumnIndex for every entry,
// FindDiagonalPositions (or CopyPatternFrom); assembly through
// GetEntryPointer of the entries that fit GetStorageMode; Solve, or
// Factorize followed by SolveVector / SolveMatrix; ClearValues before
// assembling again.
#pragma once

#include <iosfwd>

namespace Tarq {

class TMatrix;
class TVector;

// Which entries of an element matrix an assembly adds (GetStorageMode).
enum SolStorageMode {
  kStorageNone = 0,
  kStorageLower = 1, // row >= column of a symmetric matrix
  kStorageUpper = 2, // column >= row of a symmetric matrix
  kStorageFull = 3,
};

class TSolMatrix {
public:
  virtual ~TSolMatrix() = default;

  // Pointer to the stored value of an entry; null when it is not stored.
  virtual double* GetEntryPointer(int row, int column) = 0;
  // The value of a stored entry; false (value untouched) when not stored.
  virtual bool GetEntry(int row, int column, double& value) const = 0;
  virtual int GetOrder() const = 0;
  // Every stored value becomes 0; the pattern stays.
  virtual void ClearValues() = 0;
  // Adds entry (i, j) of an element matrix, for i and j among the `count`
  // positions `active` that lie inside it, to the entry (equations[i],
  // equations[j]) where that is stored and the value is not zero (a
  // symmetric matrix: in its lower triangle), row by row. Answers how many
  // were added.
  virtual int AddElementMatrix(const TMatrix& element, const int* equations, const int* active, int count);
  virtual int GetStorageMode() const { return kStorageNone; }
  virtual bool IsSymmetric() const = 0;
  virtual bool IsDiagonal() const { return false; }
  // First equation whose diagonal is below the class's threshold, -1 none.
  virtual int FindSmallPivot() const = 0;
  // Order and off-diagonal count to the trace.
  virtual void PrintInfo() const = 0;

  // The dumps to a file answer false when it could not be made or written
  // whole, which the library's output is told with the path and the cause;
  // a matrix that keeps no such dump answers false and tells nothing.
  virtual bool DumpDenseToFile(const char* path) const = 0;
  virtual void DumpDense(std::ostream& out) const = 0;
  virtual void DumpEntries(std::ostream& out) const = 0;
  virtual bool DumpNativeToFile(const char* path) const = 0;

  // n equations, m stored off-diagonal entries, n+1 segment starts.
  virtual bool SetPattern(int n, int m, const int* starts) = 0;
  // Stores `other` at a position of segment e; position -1 is ignored.
  virtual void SetColumnIndex(int other, int e, int position) = 0;
  virtual void FindDiagonalPositions() = 0;
  virtual void CopyPatternFrom(const TSolMatrix* source) = 0;

  // Factorises, then solves in place for every column of b. False when the
  // matrix is singular or the factorisation or a solve fails.
  virtual bool Solve(TMatrix& b, bool flag = false) = 0;
  virtual bool Factorize() = 0;
  // Solve in place with the current factorisation.
  virtual bool SolveVector(TVector& b) = 0;
  virtual bool SolveMatrix(TMatrix& b) = 0;
  // y = A·x
  virtual bool MultiplyVector(const TVector& x, TVector& y) const = 0;
  virtual double ComputeNorm() const { return 0.0; }

protected:
  // First i with |entry (i, i)| < threshold, an absent diagonal reading 0.
  int FindDiagonalBelow(double threshold) const;
  // n on the first line, then row after row every entry followed by a tab,
  // in the stream's number format; an absent entry is written as `absent`,
  // or as the number 0 when that is null. A symmetric matrix answers entry
  // (i, j) from its stored triangle.
  void WriteDenseLayout(std::ostream& out, const char* absent) const;
};

} // namespace Tarq
