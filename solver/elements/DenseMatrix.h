// Dense vectors and matrices of doubles for element matrices, right-hand
// sides and the small systems of the solver. Results go into objects that
// the caller supplies; a shape mismatch gives false and no message.
#pragma once

#include <iosfwd>
#include <memory>
#include <vector>

#include "solver/elements/LargeArrays.h"

namespace Tarq {

class TVector {
public:
  TVector() = default;
  TVector(int n, const double* values);
  TVector(const TVector& other);
  TVector(TVector&& other) noexcept;
  TVector& operator=(const TVector& other) { return Assign(other); }
  TVector& operator=(TVector&& other) noexcept;
  ~TVector() = default;

  // Discards the elements and allocates n zeroes.
  void Allocate(int n);
  // Changes the length and leaves every element zero; the storage is kept
  // when it is large enough. Answers false (length 0) for n <= 0.
  bool Resize(int n);
  TVector& Assign(const TVector& v);
  bool SetSubVector(int start, const TVector& v);
  void Clear();

  int Length() const { return m_length; }
  int Capacity() const { return m_capacity; }
  double* Data() { return m_items.get(); }
  const double* Data() const { return m_items.get(); }
  double& operator[](int i) { return m_items[i]; }
  double operator[](int i) const { return m_items[i]; }
  double& operator()(int i) { return m_items[i]; }
  double operator()(int i) const { return m_items[i]; }

  // Trace output through PrintOut.
  void Print() const;
  // One element per line; magnitudes below 1e-13 are written as 0.
  void Write(std::ostream& out) const;

private:
  int m_length = 0;
  int m_capacity = 0;
  std::unique_ptr<double[]> m_items;
};

// Row-major matrix in one contiguous block; every successful resize leaves
// a zero matrix and keeps the buffers when they are large enough.
class TMatrix {
public:
  TMatrix() = default;
  TMatrix(int rows, int cols) { Allocate(rows, cols); }
  TMatrix(const TMatrix& other);
  TMatrix(TMatrix&& other) noexcept;
  TMatrix& operator=(const TMatrix& other);
  TMatrix& operator=(TMatrix&& other) noexcept;
  ~TMatrix() = default;

  bool Allocate(int rows, int cols);
  bool Resize(int rows, int cols);
  bool Assign(const TMatrix& a);
  bool AssignTransposed(const TMatrix& a);
  bool SetSubMatrix(int row0, int col0, const TMatrix& b, bool transposed);
  // Closed form for orders 1 to 3; 0 for any other shape.
  double Determinant() const;
  bool GetColumn(int col, TVector& v) const;
  std::unique_ptr<TVector> GetColumnVector(int col) const;

  void Print() const;
  // Each row as tab-terminated values (magnitudes below 1e-9 written as 0).
  void Write(std::ostream& out) const;

  // Crout factorisation in place (unit upper triangle), no pivoting.
  bool DecomposeLU();
  // x must already have the order as its length.
  bool SolveLU(const TVector& b, TVector& x) const;
  // Factorisation with scaled partial pivoting; perm gets the row order.
  bool DecomposeLUPivoted(std::vector<int>& perm);
  // Overwrites b with the solution; the right-hand sides are the columns of
  // b, or its rows when rhsAsRows is set.
  bool SolveLUPivoted(const std::vector<int>& perm, TMatrix& b, bool rhsAsRows) const;

  int Rows() const { return m_rows; }
  int Cols() const { return m_cols; }
  int Count() const { return m_count; }
  int DataCapacity() const { return m_dataCapacity; }
  int RowCapacity() const { return m_rowCapacity; }
  double* Data() { return m_data.get(); }
  const double* Data() const { return m_data.get(); }
  double* operator[](int i) { return m_rowTable[i]; }
  const double* operator[](int i) const { return m_rowTable[i]; }
  double& operator()(int i, int j) { return m_rowTable[i][j]; }
  double operator()(int i, int j) const { return m_rowTable[i][j]; }

private:
  void BuildRowTable();

  int m_rows = 0;
  int m_cols = 0;
  int m_count = 0;
  int m_dataCapacity = 0;
  int m_rowCapacity = 0;
  std::unique_ptr<double[], ZeroedArrayDeleter> m_data;
  std::unique_ptr<double*[], ZeroedArrayDeleter> m_rowTable;
};

// A permutation or node-order list.
struct IntList {
  std::vector<int> values;

  void Assign(int count, const int* items) { values.assign(items, items + count); }
  int Count() const { return static_cast<int>(values.size()); }
  bool Empty() const { return values.empty(); }
  int operator[](int i) const { return values[i]; }
};

void OuterProduct(const TVector& u, const TVector& v, TMatrix& m);

bool MultiplyMatrixVector(const TMatrix& a, const TVector& x, TVector& y);
bool MultiplyMatrices(const TMatrix& a, const TMatrix& b, TMatrix& c);
// c = aᵀ b
bool MultiplyTransposed(const TMatrix& a, const TMatrix& b, TMatrix& c);
// c = a bᵀ
bool MultiplyByTransposed(const TMatrix& a, const TMatrix& b, TMatrix& c);
// c = aᵀ b a, the transform of an element matrix into other axes.
bool CongruentTransform(const TMatrix& a, const TMatrix& b, TMatrix& c);
bool AddMatrices(const TMatrix& a, const TMatrix& b, TMatrix& c);
bool SubtractMatrices(const TMatrix& a, const TMatrix& b, TMatrix& c);
void ScaleMatrix(double x, const TMatrix& a, TMatrix& b);
void ScaleMatrixInPlace(double x, TMatrix& a);
// b += a and b -= a; the caller guarantees equal shapes.
void AddMatrix(const TMatrix& a, TMatrix& b);
void SubtractMatrix(const TMatrix& a, TMatrix& b);
// b must already have a's shape. det = 0 asks for the determinant to be
// computed (orders 1 to 3); no test guards a singular matrix.
bool InvertMatrix(const TMatrix& a, TMatrix& b, double det);
// b(j, i) = a(perm[j], perm[i])
bool PermuteRowsAndColumns(const TMatrix& a, const IntList& perm, TMatrix& b);
// b(j, i) = a(j, perm[i])
bool PermuteColumns(const TMatrix& a, const IntList& perm, TMatrix& b);

// Kernels on plain arrays.
double DotProduct(int n, const double* a, const double* b);
double SumOfSquaresArray(int n, const double* a);
bool AddArrays(int n, const double* a, const double* b, double* c);
bool AddToArray(int n, double* a, const double* b);
bool SubtractArrays(int n, const double* a, const double* b, double* c);
bool SubtractFromArray(int n, double* a, const double* b);
bool ScaleArrayTo(int n, double x, const double* a, double* b);
bool ScaleArray(int n, double x, double* a);

} // namespace Tarq
