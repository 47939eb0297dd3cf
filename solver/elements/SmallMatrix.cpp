/*
 * Does the small dense algebra on 3 x 3 and 2 x 2 blocks: products, determinants, inverses and
 * eigenvalues. The functions share no state and work on arrays supplied by the caller. Products
 * and inverses build their result in local storage before writing it, so the output may overwrite
 * an input block. Symmetric 3 x 3 blocks can go through an iterative solver that also gives
 * vectors, or through a closed formula that gives values alone; both judge smallness relative to
 * the entries.
 */
#include "solver/elements/SmallMatrix.h"

#include <algorithm>
#include <cmath>

namespace Tarq {

namespace {
// Relative size below which the small eigen solvers treat a value as zero.
constexpr double kEigenTolerance = 1.1920928955078125e-7; // 2^-23
} // namespace

void Multiply3x3(double* out, const double* q, const double* a)
{
  double r[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r[3 * i + j] = q[3 * i] * a[j] + q[3 * i + 1] * a[3 + j] + q[3 * i + 2] * a[6 + j];
  std::copy(r, r + 9, out);
}

void MultiplyTransposed3x3(double* out, const double* a, const double* q)
{
  double r[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r[3 * i + j] = a[i] * q[j] + a[3 + i] * q[3 + j] + a[6 + i] * q[6 + j];
  std::copy(r, r + 9, out);
}

// The vector is read before out is written, so out may be p, but it must not overlap r.
void MultiplyMatrix3Vector(double* out, const double* r, const double* p)
{
  const double x = p[0], y = p[1], z = p[2];
  out[0] = r[0] * x + r[1] * y + r[2] * z;
  out[1] = r[3] * x + r[4] * y + r[5] * z;
  out[2] = r[6] * x + r[7] * y + r[8] * z;
}

double Determinant3x3(const double* a)
{
  return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
         a[2] * (a[3] * a[7] - a[4] * a[6]);
}

// A nonzero det is used as given, so it must belong to a. The block must not be singular, or the
// division yields infinities or NaN.
void Invert3x3(const double* a, double* out, double det)
{
  const double d = det != 0.0 ? det : Determinant3x3(a);
  double r[9];
  r[0] = (a[4] * a[8] - a[5] * a[7]) / d;
  r[1] = (a[2] * a[7] - a[1] * a[8]) / d;
  r[2] = (a[1] * a[5] - a[2] * a[4]) / d;
  r[3] = (a[5] * a[6] - a[3] * a[8]) / d;
  r[4] = (a[0] * a[8] - a[2] * a[6]) / d;
  r[5] = (a[2] * a[3] - a[0] * a[5]) / d;
  r[6] = (a[3] * a[7] - a[4] * a[6]) / d;
  r[7] = (a[1] * a[6] - a[0] * a[7]) / d;
  r[8] = (a[0] * a[4] - a[1] * a[3]) / d;
  std::copy(r, r + 9, out);
}

// Reduces the block to tridiagonal form, then rotates the couplings away while z gathers the same
// rotations. The values are not sorted, and a zero block gives zeros with unit vectors.
void SymmetricEigen3x3(const double* in, double* vectors, double* values)
{
  double a[3][3];
  double scale = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      a[i][j] = in[3 * i + j];
      scale = std::max(scale, std::fabs(a[i][j]));
    }
  // The tolerance follows the size of the entries, so that stresses in
  // pascals and strains of 1e-6 are treated alike.
  const double tol = kEigenTolerance * scale;

  double z[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  if (std::fabs(a[0][2]) > tol) {
    // One plane reflection makes the block tridiagonal.
    const double f = std::hypot(a[0][2], a[0][1]);
    const double s = a[0][2] / f;
    const double e = a[0][1] / f;
    // g is needed for all three updates below, so it is taken from the old entries before they
    // change.
    const double g = s * (a[2][2] - a[1][1]) + 2.0 * e * a[1][2];
    a[1][1] += s * g;
    a[2][2] -= s * g;
    a[0][1] = a[1][0] = f;
    a[1][2] = a[2][1] = a[1][2] - e * g;
    a[0][2] = a[2][0] = 0.0;
    // z starts as this reflection, so the vectors refer to the original axes and not to the
    // reduced block.
    z[1][1] = e;
    z[1][2] = s;
    z[2][1] = s;
    z[2][2] = -e;
  }

  // Implicit-shift QL on the tridiagonal block; e[k] couples k and k + 1.
  double d[3] = {a[0][0], a[1][1], a[2][2]};
  double e[3] = {a[0][1], a[1][2], 0.0};
  for (int l = 0; l < 3; ++l) {
    int iterations = 0;
    int m;
    do {
      // Finds the end m of the coupled block starting at l. If m equals l, d[l] stands alone and
      // is finished.
      for (m = l; m < 2; ++m)
        if (std::fabs(e[m]) <= tol)
          break;
      if (m == l)
        break;
      // Bounds the iteration; after 32 sweeps the value reached so far is kept.
      if (++iterations > 32)
        break;
      // The shift estimates an eigenvalue from the leading 2 x 2 part. copysign gives the sum
      // below the larger magnitude, so it cannot cancel to zero.
      double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
      double r = std::hypot(g, 1.0);
      g = d[m] - d[l] + e[l] / (g + std::copysign(r, g));
      double s = 1.0, c = 1.0, p = 0.0;
      int i;
      for (i = m - 1; i >= l; --i) {
        double f = s * e[i];
        const double b = c * e[i];
        r = std::hypot(f, g);
        e[i + 1] = r;
        if (r == 0.0) {
          d[i + 1] -= p;
          e[m] = 0.0;
          break;
        }
        s = f / r;
        c = g / r;
        g = d[i + 1] - p;
        r = (d[i] - g) * s + 2.0 * c * b;
        p = s * r;
        d[i + 1] = g + p;
        g = c * r - b;
        for (int k = 0; k < 3; ++k) {
          f = z[k][i + 1];
          z[k][i + 1] = s * z[k][i] + c * f;
          z[k][i] = c * z[k][i] - s * f;
        }
      }
      // A rotation broke off early, so the block has split. The closing updates are skipped and
      // the search for m starts again.
      if (r == 0.0 && i >= l)
        continue;
      d[l] -= p;
      e[l] = g;
      e[m] = 0.0;
    } while (m != l);
  }
  for (int k = 0; k < 3; ++k) {
    values[k] = d[k];
    for (int j = 0; j < 3; ++j)
      vectors[3 * k + j] = z[j][k];
  }
}

bool PrincipalValues3x3(const double* a, double* values)
{
  // The trace, this second invariant and the determinant define the cubic. For diag(3, 0, 0) they
  // are 3, 0, 0, giving q = -1, r = 1 and d = 0; the repeated-root branch then returns 3, 0, 0.
  const double i1 = a[0] + a[4] + a[8];
  double traceOfSquare = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      traceOfSquare += a[3 * i + j] * a[3 * j + i];
  const double i2 = (i1 * i1 - traceOfSquare) / 2.0;
  const double i3 = Determinant3x3(a);
  const double q = (3.0 * i2 - i1 * i1) / 9.0;
  const double r = (-9.0 * i1 * i2 + 27.0 * i3 + 2.0 * i1 * i1 * i1) * 0.018518518518518517;
  const double q3 = q * q * q;
  const double d = q3 + r * r;
  // D is zero for a repeated root and negative otherwise; its rounding
  // error grows with the size of the entries, so it is judged against them.
  const double scale = std::fabs(q3) + r * r;
  const double third = i1 / 3.0;
  if (d >= 0.0) {
    if (d > kEigenTolerance * scale)
      return false;
    const double m = std::cbrt(r);
    values[0] = third + 2.0 * m;
    values[1] = third - m;
    values[2] = third - m;
    return true;
  }
  // Here d < 0, so q is negative and both roots are real; the clamp keeps rounding from pushing
  // the argument outside the domain of acos.
  const double c = std::clamp(r / std::sqrt(-q3), -1.0, 1.0);
  const double t = std::acos(c) / 3.0;
  const double w = 2.0 * std::sqrt(-q);
  // t lies in 0..pi/3, so the order is largest, smallest, middle: diag(1, 2, 3) gives 3, 1, 2.
  values[0] = w * std::cos(t) + third;
  values[1] = w * std::cos(t + 2.0 * kSolverPi / 3.0) + third;
  values[2] = w * std::cos(t + 4.0 * kSolverPi / 3.0) + third;
  return true;
}

double Determinant2x2(const double* a)
{
  return a[0] * a[3] - a[1] * a[2];
}

double* Invert2x2(const double* a, double* out, double det)
{
  const double d = det != 0.0 ? det : Determinant2x2(a);
  const double r[4] = {a[3] / d, -a[1] / d, -a[2] / d, a[0] / d};
  std::copy(r, r + 4, out);
  return out;
}

bool Eigenvalues2x2(const double* a, double* values, double& angle)
{
  const double t = a[0] + a[3];
  // A symmetric block has no negative discriminant, but rounding can make it slightly so when the
  // values coincide.
  const double d = std::max(0.0, t * t - 4.0 * Determinant2x2(a));
  values[0] = (t + std::sqrt(d)) / 2.0;
  values[1] = (t - std::sqrt(d)) / 2.0;
  // Avoids dividing by zero below. For a symmetric block the angle is the direction of values[1]
  // from the first axis: {2, 1, 1, 2} gives 3, 1 and 3 pi / 4.
  if (values[0] == a[3])
    angle = 0.0;
  else
    angle = std::atan(-a[1] / (a[3] - values[0])) + kSolverPi / 2.0;
  return true;
}

} // namespace Tarq
