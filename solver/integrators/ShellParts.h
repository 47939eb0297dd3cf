// Helpers shared by the flat shells: the membrane (u, v, θz) and bending
// (w, θx, θy) parts of six freedoms per node, and their small products.
#pragma once

#include "solver/elements/DenseMatrix.h"

namespace Tarq {

// Sized rows x cols for a caller that writes every entry: zeroed only when
// the size changes.
inline void FitShape(TMatrix& m, int rows, int cols)
{
  if (m.Rows() != rows || m.Cols() != cols)
    m.Resize(rows, cols);
}

// Row a of a 2 x 2 matrix times the matrix of rows b0 and b1 (n long),
// summed as MultiplyMatrices sums it: from +0, a's zeros left out.
inline void MultiplyRowOf2(const double* a, const double* b0, const double* b1, int n, double* out)
{
  for (int c = 0; c < n; ++c) {
    double v = 0.0;
    if (a[0] != 0.0)
      v += a[0] * b0[c];
    if (a[1] != 0.0)
      v += a[1] * b1[c];
    out[c] = v;
  }
}

// Local freedom of the i-th membrane and bending part value.
constexpr int MembranePosition(int i)
{
  constexpr int slot[3] = {0, 1, 5};
  return 6 * (i / 3) + slot[i % 3];
}

constexpr int BendingPosition(int i)
{
  return 6 * (i / 3) + 2 + i % 3;
}

// A vector of all local freedoms holding the `count` values of one part.
inline void PlacePart(const double* part, int count, int (*position)(int), TVector& local)
{
  local.Resize(2 * count);
  for (int i = 0; i < count; ++i)
    local[position(i)] = part[i];
}

// AddCongruent for a part of three rows and N columns: the products on the
// stack, each entry summed in the order (and with the zeros left out) of
// ScaleMatrix, CongruentTransform and AddMatrix, so the same bits.
template <int N> void AddPartCongruent(const TMatrix& b, const TMatrix& d, double scale, TMatrix& part)
{
  double scaled[3][3], db[3][N] = {};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      scaled[i][k] = scale * d(i, k);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      if (const double s = scaled[i][k]; s != 0.0)
        for (int j = 0; j < N; ++j)
          db[i][j] += s * b(k, j);
  for (int i = 0; i < N; ++i) {
    double product[N] = {};
    for (int k = 0; k < 3; ++k)
      if (const double bki = b(k, i); bki != 0.0)
        for (int j = 0; j < N; ++j)
          product[j] += bki * db[k][j];
    double* row = part[i];
    for (int j = 0; j < N; ++j)
      row[j] = row[j] + product[j];
  }
}

// AddPartCongruent<12> on the processor's widest lanes up to 256 bits,
// each entry the same bits.
void AddPartCongruent12(const TMatrix& b, const TMatrix& d, double scale, TMatrix& part);
// The same on lanes of 128 or 256 bits; false, nothing added, where the
// processor has no such lanes.
bool AddPartCongruent12OnLanes(int bits, const TMatrix& b, const TMatrix& d, double scale, TMatrix& part);

// part += Bᵀ (scale D) B
inline void AddCongruent(const TMatrix& b, const TMatrix& d, double scale, TMatrix& part)
{
  const int n = b.Cols();
  if (b.Rows() == 3 && d.Rows() == 3 && d.Cols() == 3 && (n == 12 || n == 9) && part.Rows() == n &&
      part.Cols() == n) {
    if (n == 12)
      AddPartCongruent12(b, d, scale, part);
    else
      AddPartCongruent<9>(b, d, scale, part);
    return;
  }
  static TMatrix scaled, product;
  ScaleMatrix(scale, d, scaled);
  CongruentTransform(b, scaled, product);
  AddMatrix(product, part);
}

// y = Aᵀ x
inline void MultiplyTransposedVector(const TMatrix& a, const TVector& x, TVector& y)
{
  y.Resize(a.Cols());
  for (int i = 0; i < a.Rows(); ++i)
    for (int j = 0; j < a.Cols(); ++j)
      y[j] += a(i, j) * x[i];
}

// out += scale Bᵀ (D v) for a 3-vector v; no D stands for the identity.
inline void AddTransposedProduct(const TMatrix& b, const TMatrix* d, const double* v, double scale,
                                 double* out)
{
  double s[3] = {v[0], v[1], v[2]};
  if (d != nullptr)
    for (int r = 0; r < 3; ++r)
      s[r] = (*d)(r, 0) * v[0] + (*d)(r, 1) * v[1] + (*d)(r, 2) * v[2];
  for (int c = 0; c < b.Cols(); ++c)
    out[c] += scale * (b(0, c) * s[0] + b(1, c) * s[1] + b(2, c) * s[2]);
}

} // namespace Tarq
