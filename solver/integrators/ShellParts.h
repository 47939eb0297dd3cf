// Helpers shared by the flat shells: the membrane (u, v, θz) and bending
// (w, θx, θy) parts of six freedoms per node, and their small products.
#pragma once

#include "solver/elements/DenseMatrix.h"

namespace Tarq {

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

// part += Bᵀ (scale D) B
inline void AddCongruent(const TMatrix& b, const TMatrix& d, double scale, TMatrix& part)
{
  const int n = b.Cols();
  if (b.Rows() == 3 && d.Rows() == 3 && d.Cols() == 3 && n <= 12 && part.Rows() == n && part.Cols() == n) {
    // A part's three rows: the products below on the stack, each entry
    // summed in the order (and with the zeros left out) of ScaleMatrix,
    // CongruentTransform and AddMatrix, so the same bits.
    double scaled[3][3], db[3][12] = {};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k)
        scaled[i][k] = scale * d(i, k);
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k)
        if (const double s = scaled[i][k]; s != 0.0)
          for (int j = 0; j < n; ++j)
            db[i][j] += s * b(k, j);
    for (int i = 0; i < n; ++i) {
      double product[12] = {};
      for (int k = 0; k < 3; ++k)
        if (const double bki = b(k, i); bki != 0.0)
          for (int j = 0; j < n; ++j)
            product[j] += bki * db[k][j];
      double* row = part[i];
      for (int j = 0; j < n; ++j)
        row[j] = row[j] + product[j];
    }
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
