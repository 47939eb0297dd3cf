/*
 * Evaluates, samples, measures and fits a B-spline curve held as control points, knots, weights
 * and a degree. Evaluation starts from a parameter, finds its knot span, computes the degree + 1
 * basis values that are non-zero there and blends the matching control points. Lengths integrate
 * the speed of the curve and are kept in a table built on first use, while the nearest-point and
 * segment searches run on samples that one of the sampling methods must have stored first. The two
 * interpolation methods work the other way, solving for control points that make the curve pass
 * through given points. Methods that replace the curve's data end with Changed(), and most queries
 * first ask IsConsistent(), directly or through GetRange().
 */
#include "graphics/BSplineHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/Intersections.h"
#include "foundation/SkylineMatrix.h"
#include "platform/core/Archive.h"

namespace {

// Lengths this close to zero or to the total are taken as exactly the start or end of the curve.
constexpr double kLengthTolerance = 1.1920929e-7; // 2^-23
// The length table grows with the curve: 5 spans give 160 panels and 161 entries.
constexpr int kLengthPanelsPerSpan = 32;

// Drops w without dividing by it, so a caller that needs the projected point must have divided
// already.
T3DPoint Xyz(const T4DPoint& p)
{
  return {p.x, p.y, p.z};
}

// First knot strictly greater than u, minus one, kept inside [p, m - p - 2].
int SpanIn(const std::vector<double>& knots, int p, double u)
{
  // With p = 3 and knots 0 0 0 0 0.5 1 1 1 1, m is 9 and last is 4: u = 0.2 gives span 3, u = 0.5
  // gives span 4.
  const int m = int(knots.size());
  const int last = m - p - 2;
  // With fewer than p + 1 control points there is no full span, and the index m - p - 1 below
  // could turn negative.
  if (last < p)
    return p;
  // At the end of the domain the search would run past the repeated end knots, so u = 1 in the
  // example above is put in span 4 here.
  if (u >= knots[size_t(m - p - 1)])
    return last;
  const int span = int(std::upper_bound(knots.begin(), knots.end(), u) - knots.begin()) - 1;
  return std::clamp(span, p, last);
}

// Cox-de Boor recurrence, raising the degree from 0 to p in one array. On return n[j] belongs to
// control point span - p + j, and over a non-empty span the values add up to 1.
void BasisIn(const std::vector<double>& knots, int p, int span, double u, std::vector<double>& n)
{
  n.assign(size_t(p) + 1, 0.0);
  std::vector<double> left(size_t(p) + 1, 0.0), right(size_t(p) + 1, 0.0);
  n[0] = 1.0;
  for (int j = 1; j <= p; ++j) {
    left[size_t(j)] = u - knots[size_t(span + 1 - j)];
    right[size_t(j)] = knots[size_t(span + j)] - u;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      const double d = right[size_t(r + 1)] + left[size_t(j - r)];
      // The two knots behind d lie on either side of the span, so d is zero only when the span
      // itself is empty.
      if (d == 0.0)
        continue;
      const double t = n[size_t(r)] / d;
      // Each old value feeds two new ones: its right share is stored now and its left share waits
      // in saved. For p = 1, span [0, 1] and u = 0.25 this gives n = 0.75, 0.25.
      n[size_t(r)] = saved + right[size_t(r + 1)] * t;
      saved = left[size_t(j - r)] * t;
    }
    n[size_t(j)] = saved;
  }
}

// Chord-length parameters of the points; false when all coincide.
bool ChordParameters(const std::vector<T3DPoint>& q, std::vector<double>& t, double& total)
{
  const size_t c = q.size();
  total = 0.0;
  for (size_t k = 1; k < c; ++k)
    total += q[k].Subtract(q[k - 1]).Length();
  if (!(total > 0.0) || !std::isfinite(total))
    return false;
  // Points at x = 0, 1 and 4 have total 4 and parameters 0, 0.25 and 1. The last one is set rather
  // than summed, so rounding cannot move it off the end knot.
  t.assign(c, 0.0);
  for (size_t k = 1; k + 1 < c; ++k)
    t[k] = t[k - 1] + q[k].Subtract(q[k - 1]).Length() / total;
  t[c - 1] = 1.0;
  return true;
}

// Multiplying before dividing keeps each partial result a whole number: for n = 4, k = 2 it goes
// 3, then 3 * 4 / 2 = 6.
double Binomial(int n, int k)
{
  double r = 1.0;
  for (int i = 1; i <= k; ++i)
    r = r * (n - k + i) / i;
  return r;
}

} // namespace

// The samples travel with the curve, but the length table and the consistency verdict are not
// copied.
TBSplineHelper& TBSplineHelper::Assign(const TBSplineHelper& other)
{
  if (this == &other)
    return *this;
  m_rational = other.m_rational;
  m_closed = other.m_closed;
  m_degree = other.m_degree;
  m_points = other.m_points;
  m_knots = other.m_knots;
  m_weights = other.m_weights;
  m_samples = other.m_samples;
  m_sampleParameters = other.m_sampleParameters;
  Changed();
  return *this;
}

// The degree must be set beforehand, since it decides the knot count: 4 points of degree 3 need 8
// knots. The weights are taken from w. A mismatch returns 0 and leaves the curve as it was.
int TBSplineHelper::SetControlPoints(const std::vector<T4DPoint>& points, const std::vector<double>& knots)
{
  if (knots.size() != points.size() + size_t(m_degree) + 1)
    return 0;
  m_points = points;
  m_weights.clear();
  for (const T4DPoint& p : points)
    m_weights.push_back(p.w);
  m_knots = knots;
  Changed();
  return 1;
}

// Only the count is checked here; decreasing or non-finite knots are accepted and make
// IsConsistent() false later.
int TBSplineHelper::SetKnots(const std::vector<double>& knots)
{
  if (knots.size() != m_points.size() + size_t(m_degree) + 1)
    return 0;
  m_knots = knots;
  Changed();
  return 1;
}

// Sets all weights to 1 whatever w holds, and keeps the old knots. If the number of points
// changes, the curve is inconsistent until matching knots are set.
void TBSplineHelper::SetPoints(const std::vector<T4DPoint>& points)
{
  m_points = points;
  m_weights.assign(points.size(), 1.0);
  Changed();
}

// Points and knots are left alone, so raising the degree by one calls for one more knot before the
// curve can be evaluated.
void TBSplineHelper::SetDegree(int degree)
{
  m_degree = degree;
  Changed();
}

// An empty list is allowed and makes Weight() answer 1 for each point.
int TBSplineHelper::SetWeights(const std::vector<double>& weights)
{
  if (!weights.empty() && weights.size() != m_points.size())
    return 0;
  m_weights = weights;
  Changed();
  return 1;
}

// A negative m_consistency means not yet checked. The verdict is kept because evaluation asks for
// it at each point and the check walks the whole knot vector.
bool TBSplineHelper::IsConsistent() const
{
  if (m_consistency < 0)
    m_consistency = CheckConsistency() ? 1 : 0;
  return m_consistency == 1;
}

bool TBSplineHelper::CheckConsistency() const
{
  const size_t n = m_points.size();
  // The sizes must be settled first, because DomainStart() and DomainEnd() index the knots without
  // a check of their own.
  if (m_degree < 1 || n < size_t(m_degree) + 1 || m_knots.size() != n + size_t(m_degree) + 1)
    return false;
  if (!m_weights.empty() && m_weights.size() != n)
    return false;
  for (size_t i = 0; i < m_knots.size(); ++i)
    if (!std::isfinite(m_knots[i]) || (i > 0 && m_knots[i] < m_knots[i - 1]))
      return false;
  // Repeated knots are fine, but a domain of zero width is refused, as no span in it could be
  // evaluated.
  return DomainStart() < DomainEnd();
}

double TBSplineHelper::Weight(int k) const
{
  return m_weights.size() == m_points.size() ? m_weights[size_t(k)] : 1.0;
}

// The first degree knots only support the basis functions, so the curve starts at the knot after
// them. With degree 3 and 8 knots the domain runs from knot 3 to knot 4.
double TBSplineHelper::DomainStart() const
{
  return m_knots[size_t(m_degree)];
}

double TBSplineHelper::DomainEnd() const
{
  return m_knots[m_knots.size() - size_t(m_degree) - 1];
}

// Counts the spans of the domain including empty ones from repeated knots: 5 points of degree 3
// give 2.
int TBSplineHelper::SpanCount() const
{
  return std::max(int(m_points.size()) - m_degree, 1);
}

// The range is what sampling and lengths use; it can be narrower than the domain that PointAt()
// clamps to.
bool TBSplineHelper::GetRange(double& start, double& end) const
{
  if (!IsConsistent())
    return false;
  start = DomainStart();
  end = DomainEnd();
  const int n = int(m_points.size());
  // A closed curve stores its points twice, so one turn is n / 2 knots long. Four points of degree
  // 3 become 8 with knots 0 to 11, and the range is 4 to 8. If the turn would end beyond the
  // domain, as with three such points, the whole domain is used.
  if (m_closed && n % 2 == 0 && m_degree + 1 + n / 2 <= n) {
    start = m_knots[size_t(m_degree + 1)];
    end = m_knots[size_t(m_degree + 1 + n / 2)];
  }
  return true;
}

int TBSplineHelper::FindSpan(double u) const
{
  if (m_knots.empty())
    return m_degree;
  return SpanIn(m_knots, m_degree, u);
}

void TBSplineHelper::BasisFunctions(int span, double u, std::vector<double>& n) const
{
  BasisIn(m_knots, m_degree, span, u, n);
}

// Fills ders[k][j] with the k-th derivative of the basis function of control point span - p + j.
// Row 0 holds the plain values.
void TBSplineHelper::BasisFunctionDerivatives(int span, double u, int order,
                                              std::vector<std::vector<double>>& ders) const
{
  const int p = m_degree;
  // Derivatives above p are zero, so one zero row at p + 1 stands for all higher orders. Callers
  // must read the order actually delivered from the size of ders.
  order = std::clamp(order, 0, p + 1);
  ders.assign(size_t(order) + 1, std::vector<double>(size_t(p) + 1, 0.0));
  std::vector<std::vector<double>> ndu(size_t(p) + 1, std::vector<double>(size_t(p) + 1, 0.0));
  std::vector<double> left(size_t(p) + 1, 0.0), right(size_t(p) + 1, 0.0);
  const auto quotient = [](double a, double b) { return b != 0.0 ? a / b : 0.0; };
  ndu[0][0] = 1.0;
  for (int j = 1; j <= p; ++j) {
    left[size_t(j)] = u - m_knots[size_t(span + 1 - j)];
    right[size_t(j)] = m_knots[size_t(span + j)] - u;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      // The square table does two jobs: knot differences go below the diagonal, basis values on
      // and above it, with column j holding degree j. The derivative step below needs both.
      ndu[size_t(j)][size_t(r)] = right[size_t(r + 1)] + left[size_t(j - r)];
      const double t = quotient(ndu[size_t(r)][size_t(j - 1)], ndu[size_t(j)][size_t(r)]);
      ndu[size_t(r)][size_t(j)] = saved + right[size_t(r + 1)] * t;
      saved = left[size_t(j - r)] * t;
    }
    ndu[size_t(j)][size_t(j)] = saved;
  }
  for (int j = 0; j <= p; ++j)
    ders[0][size_t(j)] = ndu[size_t(j)][size_t(p)];
  const int top = std::min(order, p);
  std::vector<std::vector<double>> a(2, std::vector<double>(size_t(p) + 1, 0.0));
  for (int r = 0; r <= p; ++r) {
    // The coefficients of order k depend only on those of order k - 1, so two rows are enough and
    // swap roles after each order.
    int s1 = 0, s2 = 1;
    a[0][0] = 1.0;
    for (int k = 1; k <= top; ++k) {
      double d = 0.0;
      const int rk = r - k, pk = p - k;
      if (r >= k) {
        a[size_t(s2)][0] = quotient(a[size_t(s1)][0], ndu[size_t(pk + 1)][size_t(rk)]);
        d = a[size_t(s2)][0] * ndu[size_t(rk)][size_t(pk)];
      }
      // These limits leave out terms whose lower-degree basis function is zero on the span. For p
      // = 3, r = 0, k = 1 they give j1 = 1 and j2 = 0, so the loop is skipped and only the r <= pk
      // term counts.
      const int j1 = rk >= -1 ? 1 : -rk;
      const int j2 = r - 1 <= pk ? k - 1 : p - r;
      for (int j = j1; j <= j2; ++j) {
        a[size_t(s2)][size_t(j)] = quotient(a[size_t(s1)][size_t(j)] - a[size_t(s1)][size_t(j - 1)],
                                            ndu[size_t(pk + 1)][size_t(rk + j)]);
        d += a[size_t(s2)][size_t(j)] * ndu[size_t(rk + j)][size_t(pk)];
      }
      if (r <= pk) {
        a[size_t(s2)][size_t(k)] = quotient(-a[size_t(s1)][size_t(k - 1)], ndu[size_t(pk + 1)][size_t(r)]);
        d += a[size_t(s2)][size_t(k)] * ndu[size_t(r)][size_t(pk)];
      }
      ders[size_t(k)][size_t(r)] = d;
      std::swap(s1, s2);
    }
  }
  // The sums above lack the factor p! / (p - k)!, which for degree 3 is 3, 6 and 6 for orders 1, 2
  // and 3.
  double factor = p;
  for (int k = 1; k <= top; ++k) {
    for (double& v : ders[size_t(k)])
      v *= factor;
    factor *= p - k;
  }
}

// The weighted blend of the control points divided by the blended weight. Parameters outside the
// domain give its end points, and an inconsistent curve gives a zero point.
T4DPoint TBSplineHelper::PointAt(double u) const
{
  T4DPoint c{0, 0, 0, 0};
  if (!IsConsistent())
    return c;
  u = std::clamp(u, DomainStart(), DomainEnd());
  const int span = FindSpan(u);
  std::vector<double> n;
  BasisFunctions(span, u, n);
  double w = 0.0;
  for (int j = 0; j <= m_degree; ++j) {
    const int k = span - m_degree + j;
    const double f = n[size_t(j)] * Weight(k);
    const T4DPoint& p = m_points[size_t(k)];
    c.x += f * p.x;
    c.y += f * p.y;
    c.z += f * p.z;
    c.w += f * p.w;
    w += f;
  }
  // If the weights cancel out, the undivided sum is returned rather than infinities.
  if (w != 0.0) {
    c.x /= w;
    c.y /= w;
    c.z /= w;
    c.w /= w;
  }
  return c;
}

// Returns the span that the columns of ders refer to, or -1 for an inconsistent curve, in which
// case ders is untouched.
int TBSplineHelper::DerivativeTable(double u, int order, std::vector<std::vector<double>>& ders) const
{
  if (!IsConsistent())
    return -1;
  u = std::clamp(u, DomainStart(), DomainEnd());
  const int span = FindSpan(u);
  BasisFunctionDerivatives(span, u, order, ders);
  return span;
}

// Ignores the weights; RationalDerivative() takes them into account.
T3DPoint TBSplineHelper::Derivative(double u, int order) const
{
  std::vector<std::vector<double>> ders;
  const int span = DerivativeTable(u, order, ders);
  if (span < 0)
    return {};
  // The table may hold fewer orders than asked for: order 7 on a cubic comes back as 4, whose row
  // is zero.
  order = int(ders.size()) - 1;
  T3DPoint c;
  for (int j = 0; j <= m_degree; ++j)
    c = c.Add(ScaleVector3D(ders[size_t(order)][size_t(j)], Xyz(m_points[size_t(span - m_degree + j)])));
  return c;
}

// With A the weighted sum of the points and W that of the weights, the curve is C = A / W.
// Differentiating A = W C gives each derivative of C from the lower ones.
T3DPoint TBSplineHelper::RationalDerivative(double u, int order) const
{
  std::vector<std::vector<double>> ders;
  const int span = DerivativeTable(u, order, ders);
  if (span < 0)
    return {};
  order = int(ders.size()) - 1;
  std::vector<T3DPoint> a(size_t(order) + 1), ck(size_t(order) + 1);
  std::vector<double> wd(size_t(order) + 1, 0.0);
  for (int k = 0; k <= order; ++k)
    for (int j = 0; j <= m_degree; ++j) {
      const int i = span - m_degree + j;
      const double f = ders[size_t(k)][size_t(j)] * Weight(i);
      a[size_t(k)] = a[size_t(k)].Add(ScaleVector3D(f, Xyz(m_points[size_t(i)])));
      wd[size_t(k)] += f;
    }
  // Orders must run upwards, since ck[k] uses ck[0] to ck[k - 1]. For k = 2 the numerator is A'' -
  // 2 W' C' - W'' C.
  for (int k = 0; k <= order; ++k) {
    T3DPoint v = a[size_t(k)];
    for (int i = 1; i <= k; ++i)
      v -= ScaleVector3D(Binomial(k, i) * wd[size_t(i)], ck[size_t(k - i)]);
    ck[size_t(k)] = wd[0] != 0.0 ? ScaleVector3D(1.0 / wd[0], v) : v;
  }
  return ck[size_t(order)];
}

double TBSplineHelper::Speed(double u) const
{
  // The lengths call this hundreds of times a table: the first derivative
  // from the basis of degrees p and p - 1 on the stack, no tables.
  constexpr int kMostDegree = 15;
  const int p = m_degree;
  // The stack arrays hold 16 values, enough up to degree 15; higher degrees take the slower table
  // route.
  if (p > kMostDegree || !IsConsistent())
    return RationalDerivative(u, 1).Length();
  u = std::clamp(u, DomainStart(), DomainEnd());
  const int span = FindSpan(u);
  double n[kMostDegree + 1], lower[kMostDegree + 1], left[kMostDegree + 1], right[kMostDegree + 1];
  // Cox-de Boor, keeping the row of degree p - 1 on its way to degree p.
  n[0] = 1.0;
  lower[0] = 1.0;
  for (int j = 1; j <= p; ++j) {
    // Saved before the last pass overwrites n, when its first p entries are the basis of degree p
    // - 1.
    if (j == p)
      std::copy(n, n + p, lower);
    left[j] = u - m_knots[size_t(span + 1 - j)];
    right[j] = m_knots[size_t(span + j)] - u;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      const double d = right[r + 1] + left[j - r];
      if (d == 0.0)
        continue;
      const double t = n[r] / d;
      n[r] = saved + right[r + 1] * t;
      saved = left[j - r] * t;
    }
    n[j] = saved;
  }
  // lower[r] is N of degree p - 1 for control point span - p + 1 + r.
  double ax = 0, ay = 0, az = 0, w = 0, dx = 0, dy = 0, dz = 0, dw = 0;
  for (int j = 0; j <= p; ++j) {
    const int k = span - p + j;
    double derivative = 0.0;
    // A basis derivative is p times the difference of two neighbours of degree p - 1, each over
    // its knot distance. The first and last functions have only one neighbour that is non-zero on
    // this span, hence the two conditions.
    if (j >= 1) {
      const double d = m_knots[size_t(k + p)] - m_knots[size_t(k)];
      if (d != 0.0)
        derivative += lower[j - 1] / d;
    }
    if (j < p) {
      const double d = m_knots[size_t(k + p + 1)] - m_knots[size_t(k + 1)];
      if (d != 0.0)
        derivative -= lower[j] / d;
    }
    derivative *= p;
    const double weight = Weight(k);
    const T4DPoint& q = m_points[size_t(k)];
    const double f = n[j] * weight, g = derivative * weight;
    ax += f * q.x, ay += f * q.y, az += f * q.z, w += f;
    dx += g * q.x, dy += g * q.y, dz += g * q.z, dw += g;
  }
  if (w == 0.0)
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  // C' = (A' - W' C) / W with C = A / W.
  const double cx = ax / w, cy = ay / w, cz = az / w;
  const double vx = (dx - dw * cx) / w, vy = (dy - dw * cy) / w, vz = (dz - dw * cz) / w;
  return std::sqrt(vx * vx + vy * vy + vz * vz);
}

// Stores perSpan * SpanCount() + 1 points of the curve without its weights. On failure it returns
// 0 and the earlier samples stay.
int TBSplineHelper::SamplePoints(int perSpan, bool wholeRange)
{
  double lo = 0, hi = 0;
  if (perSpan < 1 || !GetRange(lo, hi))
    return 0;
  const int s = SpanCount();
  const int count = perSpan * s;
  std::vector<double> parameters;
  parameters.reserve(size_t(count) + 1);
  if (wholeRange || m_closed) {
    for (int i = 0; i <= count; ++i)
      parameters.push_back(lo + i * (hi - lo) / count);
  } else {
    // Dividing each span separately puts a sample on every knot of the domain. With inner knot 0.2
    // on [0, 1] and perSpan 2 the parameters are 0, 0.1, 0.2, 0.6, 1, where even spacing would
    // give steps of 0.25.
    for (int j = 0; j < s; ++j) {
      const double a = m_knots[size_t(m_degree + j)], b = m_knots[size_t(m_degree + j + 1)];
      for (int i = 0; i < perSpan; ++i)
        parameters.push_back(a + i * (b - a) / perSpan);
    }
    parameters.push_back(m_knots[size_t(m_degree + s)]);
  }
  m_samples.clear();
  std::vector<double> n;
  for (const double u : parameters) {
    const int span = FindSpan(u);
    BasisFunctions(span, u, n);
    T4DPoint c{0, 0, 0, 0};
    for (int j = 0; j <= m_degree; ++j) {
      const T4DPoint& p = m_points[size_t(span - m_degree + j)];
      c.x += n[size_t(j)] * p.x;
      c.y += n[size_t(j)] * p.y;
      c.z += n[size_t(j)] * p.z;
      c.w += n[size_t(j)] * p.w;
    }
    m_samples.push_back(c);
  }
  // The searches pair samples and parameters by index, so both lists must be replaced together.
  m_sampleParameters = std::move(parameters);
  return 1;
}

// Samples the range evenly. With weighted false the weights enter only the divisor, which fits
// control points whose coordinates are already multiplied by their weights.
int TBSplineHelper::SampleRational(int perSpan, bool weighted)
{
  // The loop indexes m_weights directly instead of through Weight(), so there must be an entry for
  // each point.
  if (m_weights.size() < m_points.size())
    m_weights.assign(m_points.size(), 1.0);
  double lo = 0, hi = 0;
  if (perSpan < 1 || !GetRange(lo, hi))
    return 0;
  const int count = perSpan * SpanCount();
  m_samples.resize(size_t(count) + 1);
  m_sampleParameters.resize(size_t(count) + 1);
  std::vector<double> n;
  for (int i = 0; i <= count; ++i) {
    const double u = lo + i * (hi - lo) / count;
    const int span = FindSpan(u);
    BasisFunctions(span, u, n);
    double w = 0.0, x = 0.0, y = 0.0, z = 0.0;
    for (int j = 0; j <= m_degree; ++j) {
      const int k = span - m_degree + j;
      const T4DPoint& p = m_points[size_t(k)];
      const double f = weighted ? n[size_t(j)] * m_weights[size_t(k)] : n[size_t(j)];
      w += n[size_t(j)] * m_weights[size_t(k)];
      x += f * p.x;
      y += f * p.y;
      z += f * p.z;
    }
    if (w != 0.0) {
      x /= w;
      y /= w;
      z /= w;
    }
    T4DPoint& s = m_samples[size_t(i)];
    s.x = x;
    s.y = y;
    s.z = z;
    m_sampleParameters[size_t(i)] = u;
  }
  return 1;
}

int TBSplineHelper::SampleClosed()
{
  if (!m_closed)
    return SampleRational(128, true);
  double lo = 0, hi = 0;
  if (!GetRange(lo, hi))
    return 0;
  m_samples.clear();
  m_sampleParameters.clear();
  // The step comes from the whole knot vector but only one turn is walked. Knots 0 to 11 give 11 /
  // 128, so the range 4 to 8 gets 47 samples plus the closing one.
  const double h = (m_knots.back() - m_knots.front()) / 128;
  for (double u = lo; u <= hi; u += h) {
    m_samples.push_back(PointAt(u));
    m_sampleParameters.push_back(u);
  }
  // The walk seldom lands on hi exactly; repeating the first sample closes the polyline without a
  // gap.
  m_samples.push_back(m_samples.front());
  m_sampleParameters.push_back(hi);
  return 1;
}

// Simpson's rule over the first steps of divisions equal panels, so 32 of 64 measures the first
// half of the parameter range.
double TBSplineHelper::ArcLength(int steps, int divisions) const
{
  double lo = 0, hi = 0;
  if (steps <= 0 || divisions <= 0 || !GetRange(lo, hi))
    return 0.0;
  const double h = (hi - lo) / divisions;
  double sum = 0.0;
  // The speed at the end of one panel is the start of the next, which leaves two new evaluations a
  // panel.
  double f0 = Speed(lo);
  for (int i = 0; i < steps; ++i) {
    const double a = lo + i * h;
    const double f1 = Speed(lo + (i + 1) * h);
    sum += h / 6 * (f0 + 4 * Speed(a + h / 2) + f1);
    f0 = f1;
  }
  return sum;
}

// Entry i of m_lengths is the length from the start of the range to m_lengthParameters[i]. An
// inconsistent curve leaves both lists empty yet marked valid, so readers must test GetRange() or
// emptiness.
void TBSplineHelper::BuildLengthTable() const
{
  if (m_lengthsValid)
    return;
  m_lengthParameters.clear();
  m_lengths.clear();
  double lo = 0, hi = 0;
  if (GetRange(lo, hi)) {
    const int count = kLengthPanelsPerSpan * SpanCount();
    const double h = (hi - lo) / count;
    double sum = 0.0;
    double f0 = Speed(lo);
    m_lengthParameters.push_back(lo);
    m_lengths.push_back(0.0);
    for (int i = 0; i < count; ++i) {
      const double a = lo + i * h;
      const double f1 = Speed(lo + (i + 1) * h);
      sum += h / 6 * (f0 + 4 * Speed(a + h / 2) + f1);
      f0 = f1;
      m_lengthParameters.push_back(lo + (i + 1) * h);
      m_lengths.push_back(sum);
    }
  }
  m_lengthsValid = true;
}

// The table uses 32 panels a span and the direct way 64 for the whole range, so the two answers
// can differ slightly.
double TBSplineHelper::GetLength(bool fromTable) const
{
  if (fromTable) {
    BuildLengthTable();
    return m_lengths.empty() ? 0.0 : m_lengths.back();
  }
  return ArcLength(64, 64);
}

// Parameters outside the range, and NaN through the negated test, return 0 and leave length unset.
int TBSplineHelper::LengthAtParameter(double u, double& length) const
{
  double lo = 0, hi = 0;
  if (!GetRange(lo, hi) || !(u >= lo && u <= hi))
    return 0;
  BuildLengthTable();
  const int count = int(m_lengths.size()) - 1;
  const double h = (hi - lo) / count;
  // With range 0 to 1 and 32 panels, u = 0.51 falls in panel 16, which starts at 0.5. The clamp is
  // for u = hi, which would otherwise index one panel too far.
  const int i = std::clamp(int((u - lo) / h), 0, count - 1);
  const double a = m_lengthParameters[size_t(i)];
  const double r = u - a;
  // The table gives the length up to the panel and Simpson's rule the rest. ParameterAtLength()
  // uses the same formula, so the two undo each other.
  length = m_lengths[size_t(i)] + r / 6 * (Speed(a) + 4 * Speed(a + r / 2) + Speed(u));
  return 1;
}

// The inverse of LengthAtParameter(). It returns 0 and leaves u alone when the length is not on
// the curve.
int TBSplineHelper::ParameterAtLength(double length, double& u) const
{
  double lo = 0, hi = 0;
  if (!GetRange(lo, hi) || !std::isfinite(length))
    return 0;
  BuildLengthTable();
  const double total = m_lengths.back();
  if (std::fabs(length) < kLengthTolerance) {
    u = lo;
    return 1;
  }
  if (std::fabs(length - total) < kLengthTolerance) {
    u = hi;
    return 1;
  }
  // Small overshoots are forgiven: with total 10, a length of 10.000005 is clamped to 10, while
  // 10.1 is refused.
  if (length > total + 1e-5 || length < -1e-5)
    return 0;
  length = std::clamp(length, 0.0, total);
  // Finds the first entry not below the length; the minimum of 1 guarantees a panel start at i -
  // 1. For lengths 0, 2, 5 and a length of 3, i is 2 and the first guess lies a third of the way
  // into that panel.
  const size_t i = std::max<size_t>(
      size_t(std::lower_bound(m_lengths.begin(), m_lengths.end(), length) - m_lengths.begin()), 1);
  const double a = m_lengthParameters[i - 1];
  const double l0 = m_lengths[i - 1], l1 = m_lengths[i];
  double low = a, high = m_lengthParameters[i];
  double t = l1 > l0 ? a + (high - a) * (length - l0) / (l1 - l0) : a;
  // Newton on the length inside the panel, kept within a shrinking bracket
  // (the length grows with the parameter).
  for (int step = 0; step < 15; ++step) {
    const double r = t - a;
    const double f = l0 + r / 6 * (Speed(a) + 4 * Speed(a + r / 2) + Speed(t)) - length;
    if (f > 0)
      high = t;
    else
      low = t;
    const double slope = Speed(t);
    // The speed is the derivative of the length, hence the Newton step. Where the curve stands
    // still or the step leaves the bracket, halving the bracket still makes progress.
    double next = slope > 0 ? t - f / slope : (low + high) / 2;
    if (!(next >= low && next <= high))
      next = (low + high) / 2;
    const double change = std::fabs(next - t);
    t = next;
    if (change <= 1e-15 * std::max(1.0, std::fabs(hi - lo)))
      break;
  }
  u = t;
  return 1;
}

T3DPoint TBSplineHelper::PointAtLength(double length) const
{
  double lo = 0, hi = 0;
  if (!GetRange(lo, hi))
    return {};
  // Set in advance because ParameterAtLength() leaves u alone when it refuses, so lengths beyond
  // either end give the end point.
  double u = length <= 0 ? lo : hi;
  ParameterAtLength(length, u);
  return Xyz(PointAt(u));
}

// Needs samples taken from the current curve and returns the start of the range without them. The
// samples choose which part of the curve is refined, so coarse ones can miss a nearer part.
double TBSplineHelper::NearestParameter(const T4DPoint& point) const
{
  double lo = 0, hi = 0;
  if (!GetRange(lo, hi))
    return 0.0;
  if (m_samples.size() < 2 || m_sampleParameters.size() != m_samples.size())
    return lo;
  // The sample segment nearest to the point brackets the foot.
  size_t best = 0;
  double bestDistance = HUGE_VAL;
  const T3DPoint p = Xyz(point);
  for (size_t i = 0; i + 1 < m_samples.size(); ++i) {
    const T3DPoint a = Xyz(m_samples[i]), d = Xyz(m_samples[i + 1]).Subtract(a);
    const double dd = d.Dot(d);
    const double t = dd > 0 ? std::clamp(p.Subtract(a).Dot(d) / dd, 0.0, 1.0) : 0.0;
    const double distance = p.Subtract(a.Add(ScaleVector3D(t, d))).Length();
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  // One more segment on each side is included, as the true foot may lie just past the nearest
  // chord. If best is 4 of ten samples, the bracket runs from sample 3 to sample 6.
  const size_t first = best > 0 ? best - 1 : 0;
  const size_t last = std::min(best + 2, m_samples.size() - 1);
  double a = std::max(lo, std::min(m_sampleParameters[first], m_sampleParameters[last]));
  double b = std::min(hi, std::max(m_sampleParameters[first], m_sampleParameters[last]));
  const auto distance2 = [&](double u) {
    const T4DPoint c = PointAt(u);
    return (c.x - p.x) * (c.x - p.x) + (c.y - p.y) * (c.y - p.y) + (c.z - p.z) * (c.z - p.z);
  };
  // Golden section near the foot, then Newton on the foot's condition.
  const double golden = (std::sqrt(5.0) - 1) / 2;
  // Each round cuts the bracket to about 0.618 of its width and reuses one of the two inner
  // distances, so it costs one new evaluation.
  double x1 = b - golden * (b - a), x2 = a + golden * (b - a);
  double f1 = distance2(x1), f2 = distance2(x2);
  for (int i = 0; i < 60 && b - a > 1e-13 * std::max(1.0, hi - lo); ++i) {
    if (f1 < f2) {
      b = x2;
      x2 = x1;
      f2 = f1;
      x1 = b - golden * (b - a);
      f1 = distance2(x1);
    } else {
      a = x1;
      x1 = x2;
      f1 = f2;
      x2 = a + golden * (b - a);
      f2 = distance2(x2);
    }
  }
  // Newton on the foot's condition C'(u)·(C(u) - p) = 0, while it shrinks.
  const auto foot = [&](double v, double& slope) {
    const T3DPoint c = Xyz(PointAt(v)).Subtract(p);
    const T3DPoint d1 = RationalDerivative(v, 1), d2 = RationalDerivative(v, 2);
    // The derivative of C'·(C - p) is C''·(C - p) + C'·C'. It must be positive for the foot to be
    // a nearest point and not a farthest one.
    slope = d2.Dot(c) + d1.Dot(d1);
    return d1.Dot(c);
  };
  double u = (a + b) / 2, slope = 0;
  double g = foot(u, slope);
  for (int i = 0; i < 8 && g != 0.0 && slope > 0; ++i) {
    const double next = std::clamp(u - g / slope, lo, hi);
    double nextSlope = 0;
    const double h = foot(next, nextSlope);
    // A step that does not reduce the residual is dropped, so Newton cannot spoil the
    // golden-section result; the negated test also stops on NaN.
    if (!(std::fabs(h) < std::fabs(g)))
      break;
    u = next;
    g = h;
    slope = nextSlope;
  }
  // At an end of the curve the nearest point need not be perpendicular to the tangent, so the ends
  // are compared on their own.
  double fu = distance2(u);
  if (distance2(lo) < fu)
    u = lo, fu = distance2(lo);
  if (distance2(hi) < fu)
    u = hi;
  return u;
}

// The length stays 0 when the curve is inconsistent.
double TBSplineHelper::LengthToNearestPoint(double x, double y, double z) const
{
  double length = 0.0;
  LengthAtParameter(NearestParameter(T4DPoint{x, y, z, 1}), length);
  return length;
}

// Tests the polyline through the stored samples, not the curve itself, and reports the first hit
// in sample order. Without samples there is none.
bool TBSplineHelper::IntersectSegment(const T3DPoint& a, const T3DPoint& b, T3DPoint& out) const
{
  for (size_t i = 0; i + 1 < m_samples.size(); ++i) {
    T3DPoint p1, p2;
    if (IntersectSegments3D(Xyz(m_samples[i]), Xyz(m_samples[i + 1]), a, b, &p1, &p2) > 0) {
      out = p1;
      return true;
    }
  }
  return false;
}

// Finds as many control points as there are points in q, so that the curve passes through each at
// its chord parameter. At least degree + 1 points are needed, and on failure the curve is
// unchanged.
bool TBSplineHelper::Interpolate(const std::vector<T3DPoint>& q)
{
  const int p = m_degree;
  const int c = int(q.size());
  std::vector<double> t;
  double total = 0.0;
  if (p < 1 || c < p + 1 || !ChordParameters(q, t, total))
    return false;
  std::vector<double> knots(size_t(c + p + 1), 0.0);
  for (int i = 0; i <= p; ++i)
    knots[size_t(c + i)] = 1.0;
  // Each inner knot is the mean of p successive parameters, which keeps the knots among the data
  // so that the system can be solved. For 5 evenly spaced points and degree 3, the one inner knot
  // is (0.25 + 0.5 + 0.75) / 3 = 0.5.
  for (int j = 1; j <= c - 1 - p; ++j) {
    double sum = 0.0;
    for (int k = j; k <= j + p - 1; ++k)
      sum += t[size_t(k)];
    knots[size_t(j + p)] = sum / p;
  }
  TUSkyline a;
  a.SetSize(c);
  std::vector<double> n;
  // The skyline matrix needs its pattern before its storage: this pass announces the non-zero
  // places, Allocate() follows, and the next pass writes the values.
  for (int k = 0; k < c; ++k) {
    const int span = SpanIn(knots, p, t[size_t(k)]);
    for (int j = 0; j <= p; ++j)
      a.AddEntry(k, std::min(span - p + j, c - 1));
  }
  a.Allocate();
  for (int k = 0; k < c; ++k) {
    const int span = SpanIn(knots, p, t[size_t(k)]);
    BasisIn(knots, p, span, t[size_t(k)], n);
    for (int j = 0; j <= p && span - p + j < c; ++j)
      *a.At(k, span - p + j) = n[size_t(j)];
  }
  if (!a.Factorize())
    return false;
  std::vector<double> x(static_cast<size_t>(c)), y(static_cast<size_t>(c)), z(static_cast<size_t>(c));
  for (int k = 0; k < c; ++k) {
    x[size_t(k)] = q[size_t(k)].x;
    y[size_t(k)] = q[size_t(k)].y;
    z[size_t(k)] = q[size_t(k)].z;
  }
  // Solve() replaces each right-hand side with its solution, and one factorization serves all
  // three coordinates.
  if (!a.Solve(x.data(), c) || !a.Solve(y.data(), c) || !a.Solve(z.data(), c))
    return false;
  for (int k = 0; k < c; ++k)
    if (!std::isfinite(x[size_t(k)]) || !std::isfinite(y[size_t(k)]) || !std::isfinite(z[size_t(k)]))
      return false;
  m_points.resize(size_t(c));
  for (int k = 0; k < c; ++k) {
    m_points[size_t(k)].x = x[size_t(k)];
    m_points[size_t(k)].y = y[size_t(k)];
    m_points[size_t(k)].z = z[size_t(k)];
  }
  m_knots = std::move(knots);
  m_weights.assign(size_t(c), 1.0);
  Changed();
  return true;
}

// Fits a cubic through q with a given or estimated start tangent. The two end tangents add two
// control points, so c points give c + 2. Returns 0, leaving the curve unchanged, for another
// degree, fewer than 3 points or an unusable system.
int TBSplineHelper::InterpolateWithTangent(const std::vector<T3DPoint>& q, bool tangentGiven,
                                           const T3DPoint& tangent)
{
  const int p = 3;
  const int c = int(q.size());
  std::vector<double> t;
  double total = 0.0;
  if (m_degree != p || c < 3 || !ChordParameters(q, t, total))
    return 0;
  const int n = c - 1;
  std::vector<double> u(size_t(c + p + 3), 0.0);
  for (int i = 0; i <= p; ++i)
    u[u.size() - 1 - size_t(i)] = 1.0;
  // For three points at parameters 0, 0.5 and 1 this sets one inner knot, u[4] = 0.5, where the
  // curve will meet q[1].
  for (int j = 0; j <= c - p; ++j) {
    double sum = 0.0;
    for (int k = j; k <= j + p - 1; ++k)
      sum += t[size_t(k)];
    u[size_t(p + 1 + j)] = sum / p;
  }
  T3DPoint d0 = tangent;
  if (!tangentGiven) {
    const T3DPoint chord = q[1].Subtract(q[0]);
    const double length = chord.Length();
    // The estimate points along the first chord and is half the total chord length long; the limit
    // avoids dividing by the length of a vanishing chord.
    d0 = ScaleVector3D(total / 2 / (length > 1e-10 ? length : 1.0), chord);
  }
  // Adds up at most two chords, those just before the last one, to scale the end tangent that
  // follows the last chord.
  double s = 0.0;
  for (int k = std::max(c - 4, 0) + 1; k <= c - 2; ++k)
    s += q[size_t(k)].Subtract(q[size_t(k - 1)]).Length();
  const T3DPoint endTangent = ScaleVector3D(s / (2.0 * (n - 1)), q[size_t(n)].Subtract(q[size_t(n - 1)]));

  std::vector<T3DPoint> cp(size_t(n + 3));
  cp[0] = q[0];
  cp[size_t(n + 2)] = q[size_t(n)];
  // A clamped cubic starts with derivative 3 (cp[1] - cp[0]) / u[4], so the tangent fixes cp[1]
  // directly; the end mirrors this.
  cp[1] = q[0].Add(ScaleVector3D(u[4] / 3, d0));
  cp[size_t(n + 1)] = q[size_t(n)].Subtract(ScaleVector3D((1 - u[size_t(n + 2)]) / 3, endTangent));
  // The curve meets q[i] at u[i + 3]: a tridiagonal system for cp[2..n].
  std::vector<double> abc;
  // At a simple inner knot only three cubic basis functions are non-zero, so abc[3] is not used
  // and each equation has three unknowns.
  BasisIn(u, p, 4, u[4], abc);
  double den = abc[1];
  // With three points cp[2] is the only unknown and both its neighbours are already known.
  if (n == 2) {
    if (den == 0.0)
      return 0;
    cp[2] = ScaleVector3D(1.0 / den,
                          q[1].Subtract(ScaleVector3D(abc[0], cp[1])).Subtract(ScaleVector3D(abc[2], cp[3])));
  } else {
    std::vector<double> dd(size_t(n + 1), 0.0);
    cp[2] = ScaleVector3D(1.0 / den, q[1].Subtract(ScaleVector3D(abc[0], cp[1])));
    // Forward elimination: dd[i] keeps the part of each row that still depends on the next control
    // point, for the backward loop to subtract.
    for (int i = 3; i < n; ++i) {
      dd[size_t(i)] = abc[2] / den;
      BasisIn(u, p, i + 2, u[size_t(i + 2)], abc);
      den = abc[1] - abc[0] * dd[size_t(i)];
      cp[size_t(i)] =
          ScaleVector3D(1.0 / den, q[size_t(i - 1)].Subtract(ScaleVector3D(abc[0], cp[size_t(i - 1)])));
    }
    dd[size_t(n)] = abc[2] / den;
    BasisIn(u, p, n + 2, u[size_t(n + 2)], abc);
    // The last row's right neighbour, cp[n + 1], is known from the end tangent and moves to the
    // right-hand side.
    den = abc[1] - abc[0] * dd[size_t(n)];
    cp[size_t(n)] = ScaleVector3D(1.0 / den, q[size_t(n - 1)]
                                                 .Subtract(ScaleVector3D(abc[2], cp[size_t(n + 1)]))
                                                 .Subtract(ScaleVector3D(abc[0], cp[size_t(n - 1)])));
    for (int i = n - 1; i >= 2; --i)
      cp[size_t(i)] = cp[size_t(i)].Subtract(ScaleVector3D(dd[size_t(i + 1)], cp[size_t(i + 1)]));
  }
  // The elimination divides by den untested; a zero there shows up here as an infinity or NaN,
  // before any member is changed.
  for (const T3DPoint& v : cp)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
      return 0;
  m_points.clear();
  for (const T3DPoint& v : cp)
    m_points.push_back(T4DPoint{v.x, v.y, v.z, 0.0});
  m_knots = std::move(u);
  m_weights.assign(m_points.size(), 1.0);
  Changed();
  return 1;
}

// Appends a second copy of the points and weights and numbers the knots 0, 1, 2 and so on, so the
// curve runs smoothly through its starting point again. Each call doubles the points. GetRange()
// then limits the curve to one turn.
void TBSplineHelper::Close()
{
  m_closed = 1;
  const size_t n = m_points.size();
  if (m_weights.size() != n)
    m_weights.assign(n, 1.0);
  for (size_t i = 0; i < n; ++i) {
    m_points.push_back(m_points[i]);
    m_weights.push_back(m_weights[i]);
  }
  // Four points of degree 3 become 8, with 3 + 8 + 1 = 12 knots from 0 to 11.
  m_knots.resize(size_t(m_degree) + 2 * n + 1);
  for (size_t i = 0; i < m_knots.size(); ++i)
    m_knots[i] = double(i);
  Changed();
}

// Recognises the layout that Close() makes. Exact comparison works because the second half is a
// plain copy and the knots are whole numbers.
bool TBSplineHelper::LooksClosed() const
{
  const size_t n = m_points.size();
  if (n < 2 || n % 2 != 0)
    return false;
  for (size_t i = 0; i < m_knots.size(); ++i)
    if (m_knots[i] != double(i))
      return false;
  for (size_t i = 0; i < n / 2; ++i) {
    const T4DPoint &a = m_points[i], &b = m_points[i + n / 2];
    if (a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w || Weight(int(i)) != Weight(int(i + n / 2)))
      return false;
  }
  return true;
}

// Stores points, knots and weights, each behind its count, then the degree; reading must keep this
// order. The closed flag and samples are not stored but worked out again on loading.
void TBSplineHelper::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << std::int32_t(m_points.size());
    for (const T4DPoint& p : m_points)
      ar << p.x << p.y << p.z << p.w;
    ar << std::int32_t(m_knots.size());
    for (const double k : m_knots)
      ar << k;
    ar << std::int32_t(m_weights.size());
    for (const double w : m_weights)
      ar << w;
    ar << std::int32_t(m_degree);
    return;
  }
  const auto refuse = [](const char* what) {
    throw CArchiveException(CArchiveException::badData, std::string("a B-spline with ") + what);
  };
  const auto count = [&](size_t itemSize) {
    std::int32_t n = 0;
    ar >> n;
    // Tested before anything is allocated, so a damaged count cannot ask for huge memory. With 100
    // bytes left, at most 3 points of 32 bytes are accepted.
    if (n < 0 || size_t(n) > ar.Remaining() / itemSize)
      refuse("a count beyond its record");
    return size_t(n);
  };
  const auto finite = [&](double v) {
    if (!std::isfinite(v))
      refuse("a value that is no number");
    return v;
  };
  // All is read into locals first, so an exception leaves the present curve as it was.
  std::vector<T4DPoint> points(count(32));
  for (T4DPoint& p : points) {
    ar >> p.x >> p.y >> p.z >> p.w;
    finite(p.x), finite(p.y), finite(p.z), finite(p.w);
  }
  std::vector<double> knots(count(8));
  for (double& k : knots)
    ar >> k, finite(k);
  std::vector<double> weights(count(8));
  for (double& w : weights)
    ar >> w, finite(w);
  std::int32_t degree = 0;
  ar >> degree;
  // A curve with no data at all is accepted, provided its degree is at least 1.
  const bool empty = points.empty() && knots.empty() && weights.empty();
  if (!empty) {
    if (degree < 1 || size_t(degree) + 1 > points.size())
      refuse("a degree its control points cannot carry");
    if (knots.size() != points.size() + size_t(degree) + 1)
      refuse("a knot count that does not match its control points");
    if (!weights.empty() && weights.size() != points.size())
      refuse("a weight count that does not match its control points");
    for (size_t i = 1; i < knots.size(); ++i)
      if (knots[i] < knots[i - 1])
        refuse("decreasing knots");
  } else if (degree < 1) {
    refuse("a degree below 1");
  }
  m_points = std::move(points);
  m_knots = std::move(knots);
  m_weights = std::move(weights);
  m_degree = degree;
  // LooksClosed() reads the members, so it must come after they are replaced.
  m_closed = LooksClosed() ? 1 : 0;
  Changed();
  // The old samples belong to the replaced curve. SampleRational() stores nothing for an empty
  // one, so they must be cleared here.
  m_samples.clear();
  m_sampleParameters.clear();
  SampleRational(50, false);
}
