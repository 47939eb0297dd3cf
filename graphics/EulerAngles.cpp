/*
 * Converts between three angles and a rotation matrix in two separate pairs: view angles in
 * degrees with one fixed axis order, and radians with the axis order packed into a code. Both
 * directions of the second pair unpack that code through DecodeOrder, so they agree on axes, swaps
 * and signs. Going back, several triples can give one matrix; a fixed choice is made, with one
 * angle set to 0 where the axes lock. A shared table of view angles serves the lookup.
 */
#include "graphics/EulerAngles.h"

#include <cmath>
#include <utility>

#include "graphics/TrfMatrix.h"

namespace {

const double kPi = std::acos(0.5) * 3;
// Below it the middle angle is taken as a right angle (gimbal lock).
constexpr double kLockedCosine = 1.9073486e-6;

struct Order {
  int i, j, k;
  bool odd, repeated, rotating;
};

// Parity sets the way round the axes: first axis 2 gives j 0 and k 1 when even, j 1 and k 0 when
// odd. That case needs the fourth entry of next, at index 3.
Order DecodeOrder(unsigned code)
{
  static const int first[4] = {0, 1, 2, 0};
  static const int next[4] = {1, 2, 0, 1};
  Order o;
  o.rotating = code & 1;
  o.repeated = (code >> 1) & 1;
  o.odd = (code >> 2) & 1;
  o.i = first[(code >> 3) & 3];
  o.j = next[o.i + (o.odd ? 1 : 0)];
  o.k = next[o.i + 1 - (o.odd ? 1 : 0)];
  return o;
}

} // namespace

void GetViewMatrixFromAngles(double X, double Y, double Z, TTrfMatrix* out)
{
  out->SetIdentity();
  const double x = -X * kPi / 180, y = -Y * kPi / 180, z = -Z * kPi / 180;
  const double cx = std::cos(x), sx = std::sin(x);
  const double cy = std::cos(y), sy = std::sin(y);
  const double cz = std::cos(z), sz = std::sin(z);
  double* m = out->m;
  m[0] = cy * cz;
  m[1] = sx * sy * cz - cx * sz;
  m[2] = cx * sy * cz + sx * sz;
  m[4] = cy * sz;
  m[5] = sx * sy * sz + cx * cz;
  m[6] = cx * sy * sz - sx * cz;
  m[8] = -sy;
  m[9] = sx * cy;
  m[10] = cx * cy;
}

void GetAnglesFromViewMatrix(const TTrfMatrix& matrix, double* X, double* Y, double* Z)
{
  const double* m = matrix.m;
  // The absolute cosine of the middle angle, so Y comes back within -90 to 90: the angles 0, 120,
  // 0 return as Y 60 with X and Z turned by 180.
  const double c = std::sqrt(m[9] * m[9] + m[10] * m[10]);
  double x, y, z;
  if (c > kLockedCosine) {
    x = std::atan2(m[9], m[10]);
    y = std::atan2(-m[8], c);
    z = std::atan2(m[4], m[0]);
  } else {
    // Here X and Z turn about the same line and only their combination is known, so Z takes it
    // all: 90, 90, 0 returns as 0, 90, 90.
    x = 0;
    y = std::atan2(-m[8], c);
    z = std::atan2(-m[1], m[5]);
  }
  *X = -x * 180 / kPi;
  *Y = -y * 180 / kPi;
  *Z = -z * 180 / kPi;
}

void EulerToMatrix(unsigned order, double a, double b, double c, double out[12])
{
  const Order o = DecodeOrder(order);
  for (int n = 0; n < 12; ++n)
    out[n] = (n % 5 == 0) ? 1.0 : 0.0;
  // Turns about moving axes equal static ones taken in reverse order, so the formulas below serve
  // both frames.
  if (o.rotating)
    std::swap(a, c);
  if (o.odd) {
    a = -a;
    b = -b;
    c = -c;
  }
  const double ci = std::cos(a), cj = std::cos(b), ch = std::cos(c);
  const double si = std::sin(a), sj = std::sin(b), sh = std::sin(c);
  const double cc = ci * ch, cs = ci * sh, sc = si * ch, ss = si * sh;
  auto M = [out](int r, int col) -> double& { return out[4 * r + col]; };
  const int i = o.i, j = o.j, k = o.k;
  if (o.repeated) {
    M(i, i) = cj;
    M(i, j) = sj * si;
    M(i, k) = sj * ci;
    M(j, i) = sj * sh;
    M(j, j) = -cj * ss + cc;
    M(j, k) = -cj * cs - sc;
    M(k, i) = -sj * ch;
    M(k, j) = cj * sc + cs;
    M(k, k) = cj * cc - ss;
  } else {
    M(i, i) = cj * ch;
    M(i, j) = sj * sc - cs;
    M(i, k) = sj * cc + ss;
    M(j, i) = cj * sh;
    M(j, j) = sj * ss + cc;
    M(j, k) = sj * cs - sc;
    M(k, i) = -sj;
    M(k, j) = cj * si;
    M(k, k) = cj * ci;
  }
}

void MatrixToEuler(unsigned order, const double m[12], double* a, double* b, double* c)
{
  const Order o = DecodeOrder(order);
  auto M = [m](int r, int col) { return m[4 * r + col]; };
  const int i = o.i, j = o.j, k = o.k;
  double x, y, z;
  if (o.repeated) {
    // For repeated orders the sine decides, so the lock lies near 0 and 180 degrees.
    const double sy = std::sqrt(M(i, j) * M(i, j) + M(i, k) * M(i, k));
    if (sy > kLockedCosine) {
      x = std::atan2(M(i, j), M(i, k));
      y = std::atan2(sy, M(i, i));
      z = std::atan2(M(j, i), -M(k, i));
    } else {
      // Locked, x carries the whole turn; for a rotating frame the swap at the end moves the 0
      // from c to a.
      x = std::atan2(-M(j, k), M(j, j));
      y = std::atan2(sy, M(i, i));
      z = 0;
    }
  } else {
    const double cy = std::sqrt(M(i, i) * M(i, i) + M(j, i) * M(j, i));
    if (cy > kLockedCosine) {
      x = std::atan2(M(k, j), M(k, k));
      y = std::atan2(-M(k, i), cy);
      z = std::atan2(M(j, i), M(i, i));
    } else {
      x = std::atan2(-M(j, k), M(j, j));
      y = std::atan2(-M(k, i), cy);
      z = 0;
    }
  }
  if (o.odd) {
    x = -x;
    y = -y;
    z = -z;
  }
  if (o.rotating)
    std::swap(x, z);
  *a = x;
  *b = y;
  *c = z;
}

// Hands out the one static array itself, so a change made through it also changes what
// FindViewForAngles finds.
double (&GetViewAngleTable())[kViewCount][3]
{
  static double table[kViewCount][3] = {
      {0, 0, 0},  {0, 90, 0},  {-90, 0, 0}, {35.3, -45, 0}, {-60, 0, -54.7}, {30, 30, 0},
      {90, 0, 0}, {0, -90, 0}, {0, 0, 90},  {90, 90, 0},    {0, -90, 90},    {90, 0, 90},
  };
  return table;
}

// Angles are compared without wrapping: 270 does not match -90.
int FindViewForAngles(double x, double y, double z)
{
  const auto& table = GetViewAngleTable();
  for (int v = 0; v < kViewCount; ++v)
    if (std::fabs(table[v][0] - x) < 0.001 && std::fabs(table[v][1] - y) < 0.001 &&
        std::fabs(table[v][2] - z) < 0.001)
      return v;
  return -1;
}
