/*
 * Models an elliptical arc as centre + a cos t along the major axis + b sin t along the minor one,
 * with t running from m_start to m_end. BuildSamples tabulates points and arc lengths at even
 * steps of t; drawing, bounds, fences and lengths use that table, while end points and tangents
 * are computed from the geometry. Distances become parameters through ParameterAtLength, and
 * points become distances through ProjectPoint and LengthAtParameter. Code that changes the
 * geometry must rebuild the table itself, because EnsureSamples fills only an empty one.
 */
#include "cad/entities/Ellipse.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "cad/entities/CurveGeometry.h"
#include "cad/entities/Line.h"
#include "foundation/CommandJournal.h"
#include "foundation/DoubleDCInterface.h"
#include "foundation/Intersections.h"
#include "foundation/TraceOutput.h"
#include "foundation/ViewMapping.h"
#include "graphics/TrfMatrix.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TEllipse, TEntity1D, 1)

namespace {

// Serves both as a distance along the curve and, in ProjectPoint, as the unitless error of the
// ellipse equation.
constexpr double kLengthTolerance = 1.1920929e-7;

// Leaves out the translation in m[12] to m[14], so directions and semi-axes turn and scale but do
// not shift.
T3DPoint LinearPart(const double* m, const T3DPoint& v)
{
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

} // namespace

double EllipseArcLength(double a, double b, double e, double t0, double t1, int n)
{
  if (n <= 0)
    return 0.0;
  // With b = a sqrt(1 - e^2) both forms are the same speed, the length of the derivative of (a cos
  // t, b sin t).
  const auto speed = [&](double t) {
    if (e > 0.9)
      return std::sqrt(a * std::sin(t) * a * std::sin(t) + b * std::cos(t) * b * std::cos(t));
    const double ec = e * std::cos(t);
    return a * std::sqrt(1 - ec * ec);
  };
  const double w = (t1 - t0) / n;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = t0 + i * w;
    // For a circle with a = b = 2 from 0 to pi, one panel gives pi * (2 + 8 + 2) / 6 = 2 pi, the
    // exact half circumference.
    sum += w * (speed(t) + 4 * speed(t + w / 2) + speed(t + w)) / 6;
  }
  return sum;
}

int IntersectLineEllipse(const T2DPoint& p, const T2DPoint& q, double a, double b, T2DPoint* out1,
                         T2DPoint* out2)
{
  // The line is E x + F y + G = 0. Coinciding points make E and F zero and define no line.
  const double E = q.y - p.y, F = p.x - q.x, G = -(E * p.x + F * p.y);
  if (E == 0 && F == 0)
    return 0;
  // A vertical line cannot be solved for y, so x is fixed first: x = 1 with a = 2 and b = 1 leaves
  // rest = 0.75 and y = -0.866 and 0.866.
  if (F == 0) {
    const double x = -G / E;
    const double rest = 1 - x * x / (a * a);
    if (rest < 0)
      return 0;
    *out1 = T2DPoint(x, -b * std::sqrt(rest));
    *out2 = T2DPoint(x, b * std::sqrt(rest));
    return 3;
  }
  // Putting y = -(E x + G) / F into the ellipse gives A x^2 + B x + C = 0 with C = a^2 (G^2 - b^2
  // F^2). The x axis from (0, 0) to (1, 0) with a = 2, b = 1 gives A = 1, B = 0, D = 16, hence x =
  // 2 and -2.
  const double A = b * b * F * F + a * a * E * E, B = 2 * a * a * E * G;
  const double D = B * B - 4 * a * a * (G * G - b * b * F * F) * A;
  if (D < 0 || A == 0)
    return 0;
  const double x1 = (-B + std::sqrt(D)) / (2 * A), x2 = (-B - std::sqrt(D)) / (2 * A);
  *out1 = T2DPoint(x1, -(E * x1 + G) / F);
  *out2 = T2DPoint(x2, -(E * x2 + G) / F);
  return 3;
}

TEllipse::TEllipse() : m_end(2 * kDrawingPi) {}

TEllipse::TEllipse(const T3DPoint& centre, const T2DPoint& major, double ratio, double start, double end,
                   const T3DPoint& normal, int id)
    : m_centre(centre), m_major(major), m_ratio(ratio), m_start(start), m_end(end), m_normal(normal)
{
  SetId(id);
  BuildSamples();
}

// m_major is given in the frame that SetFromNormal derives from the normal, so that frame is
// turned by the major axis's angle. A major axis of (0, 5) turns it a quarter: x becomes y0 and y
// becomes -x0.
void TEllipse::GetPlaneAxes(T3DPoint& x, T3DPoint& y) const
{
  TTrfMatrix frame;
  frame.SetFromNormal(T3DPoint(), m_normal);
  const T3DPoint x0(frame.m[0], frame.m[1], frame.m[2]), y0(frame.m[4], frame.m[5], frame.m[6]);
  const double phi = std::atan2(m_major.y, m_major.x);
  x = ScaleVector3D(std::cos(phi), x0).Add(ScaleVector3D(std::sin(phi), y0));
  y = ScaleVector3D(-std::sin(phi), x0).Add(ScaleVector3D(std::cos(phi), y0));
}

// The component along the normal is lost, so a point off the plane counts as its foot on it.
T2DPoint TEllipse::ToPlane(const T3DPoint& p) const
{
  T3DPoint x, y;
  GetPlaneAxes(x, y);
  const T3DPoint d = p.Subtract(m_centre);
  return {d.Dot(x), d.Dot(y)};
}

void TEllipse::GetParameters(double& start, double& end) const
{
  start = m_start;
  end = m_end;
}

// Major (3, 4) with ratio 0.6 gives a = 5, b = 3, e = 0.8. The clamp keeps the root real, and a
// zero axis gives e = 0 instead of a division by zero.
void TEllipse::GetAxes(double& a, double& b, double& e) const
{
  a = std::hypot(m_major.x, m_major.y);
  b = a * m_ratio;
  e = a > 0 ? std::sqrt(std::max(0.0, 1 - b * b / (a * a))) : 0.0;
}

// t is not the angle seen from the centre: with a = 5 and b = 3, t = 45 degrees lies at about 31
// degrees from the major axis.
T3DPoint TEllipse::PointAtParameter(double t) const
{
  double a = 0, b = 0, e = 0;
  GetAxes(a, b, e);
  T3DPoint x, y;
  GetPlaneAxes(x, y);
  return m_centre.Add(ScaleVector3D(a * std::cos(t), x)).Add(ScaleVector3D(b * std::sin(t), y));
}

// Halves the parameter range, not the length; on an ellipse the two sides can differ in length.
T3DPoint TEllipse::GetMidPoint() const
{
  return PointAtParameter((m_start + m_end) / 2);
}

void TEllipse::BuildSamples() const
{
  double a = 0, b = 0, e = 0;
  GetAxes(a, b, e);
  const double sweep = m_end - m_start;
  // A range that is no number or far beyond a turn makes no samples.
  if (!std::isfinite(sweep) || sweep < 0 || sweep > 8 * kDrawingPi) {
    m_points.clear();
    m_lengths.clear();
    m_step = 0.0;
    return;
  }
  // A whole turn is 64 steps whichever rounding of pi gave its end.
  const int n = int(sweep / (kDrawingPi / 32) + 1e-9) + 1;
  m_step = sweep / n;
  m_points.resize(n + 1);
  m_lengths.resize(n + 1);
  for (int i = 0; i <= n; ++i) {
    const double t = m_start + i * m_step;
    m_points[i] = PointAtParameter(t);
    // Each length is measured anew from m_start, not summed from the entry before; the first is 0
    // and the last the whole length.
    m_lengths[i] = EllipseArcLength(a, b, e, m_start, t, n);
  }
}

void TEllipse::EnsureSamples() const
{
  if (m_points.empty())
    BuildSamples();
}

void TEllipse::CopyGeometry(const TEllipse& other)
{
  m_centre = other.m_centre;
  m_major = other.m_major;
  m_ratio = other.m_ratio;
  m_start = other.m_start;
  m_end = other.m_end;
  m_normal = other.m_normal;
  m_direction = other.m_direction;
  BuildSamples();
}

void TEllipse::Serialize(CArchive& ar)
{
  TEntity1D::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_centre.x << m_centre.y << m_centre.z << m_major.x << m_major.y << m_start << m_end << m_ratio
       << m_normal.x << m_normal.y << m_normal.z << std::int32_t(m_direction);
    return;
  }
  double v[11];
  for (double& x : v)
    ar >> x;
  std::int32_t direction = 0;
  ar >> direction;
  // All values are checked before any member is assigned, so a bad record throws with this class's
  // geometry still as it was.
  RequireFinite({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]},
                "an ellipse with a value that is no number");
  m_centre = T3DPoint(v[0], v[1], v[2]);
  m_major = T2DPoint(v[3], v[4]);
  m_start = v[5];
  m_end = v[6];
  m_ratio = v[7];
  m_normal = T3DPoint(v[8], v[9], v[10]);
  // Kept to 0 or 1 because ReverseChain flips it with an exclusive or.
  m_direction = direction ? 1 : 0;
  BuildSamples();
}

int TEllipse::Draw(IDoubleDC* dc, int stateFlags, int unused)
{
  if (!TEntity::Draw(dc, stateFlags, unused))
    return 0;
  EnsureSamples();
  std::vector<T2DPoint> flat;
  flat.reserve(m_points.size());
  for (const T3DPoint& p : m_points)
    flat.push_back(Flat(p));
  dc->DrawPolylineArray2D(flat, false);
  // Set again after the polyline so that what is drawn next does not inherit this curve's colour
  // and line type.
  dc->SetColor(1, kColorDefault);
  dc->SetLineType(0);
  return 1;
}

// The centre is the single defining point, whatever index is asked for; the arc's ends come from
// GetEndPoint2.
void TEllipse::GetEndPoint(T3DPoint& point, int) const
{
  point = m_centre;
}

// Bounds the samples, not the exact curve, so an extreme between two samples can be missed by
// about 0.12% of a. Without samples the rectangle stays empty.
void TEllipse::GetBoundingRect(T2DRect& rect, IViewMapping* view) const
{
  EnsureSamples();
  rect.SetEmpty();
  for (const T3DPoint& p : m_points) {
    const T2DPoint q = view ? view->SnapToPixelGrid(p) : Flat(p);
    rect.Union(T2DRect(q, q));
  }
}

int TEllipse::GetNormal(T3DPoint& normal) const
{
  normal = m_normal;
  return 1;
}

int TEllipse::GetInfoText(std::string& text) const
{
  char buffer[640];
  // The parameters are printed in degrees, and snprintf cuts the text at the buffer's size if huge
  // coordinates make it longer.
  std::snprintf(
      buffer, sizeof buffer,
      "\r\n\tELLISSE\t#%d\r\n\tCentro:\t X: %.2lf, Y: %.2lf, Z: %.2lf\r\n\tAsse maggiore:\t X: %.2lf, Y: "
      "%.2lf\r\n\tRapporto raggio:\t %.2lf\r\n\tAngolo iniziale:\t %.2lf\r\n\tAngolo finale:  \t "
      "%.2lf\r\n\tLunghezza:      \t %.2lf\r\n",
      GetId(), m_centre.x, m_centre.y, m_centre.z, m_major.x, m_major.y, m_ratio, m_start * 180 / kDrawingPi,
      m_end * 180 / kDrawingPi, GetLength());
  return ReportInfoText(buffer, text);
}

TEntity* TEllipse::CopyAttributesTo(TEntity* other) const
{
  return CopyCurveAttributes(*this, other);
}

void TEllipse::Transform(const TTrfMatrix& matrix, int full)
{
  m_flags &= ~efDragged;
  const double* m = matrix.m;
  if (!full) {
    m_centre = m_centre.Add(T3DPoint(m[12], m[13], m[14]));
    BuildSamples();
    return;
  }
  // Both semi-axes through the matrix: the new plane is theirs, the new
  // major axis the first expressed in it.
  double a = 0, b = 0, e = 0;
  GetAxes(a, b, e);
  T3DPoint x, y;
  GetPlaneAxes(x, y);
  const T3DPoint major = LinearPart(m, ScaleVector3D(a, x));
  const T3DPoint minor = LinearPart(m, ScaleVector3D(b, y));
  // Mirroring x turns major (5, 0, 0) into (-5, 0, 0) and leaves minor (0, 3, 0), so n = (0, 0,
  // -15) and the normal flips. That keeps the minor axis on its positive side, and m_start and
  // m_end stay valid unchanged.
  const T3DPoint n = major.CrossProduct(minor);
  m_centre = TransformPoint(m, m_centre);
  const double majorLength = major.Length();
  // Without a plane or a major axis the old axes stay and only the centre moves. The negated
  // comparisons send NaN this way too.
  if (!(n.Length() > Geom::kZeroLength) || !(majorLength > Geom::kZeroLength)) {
    BuildSamples();
    return;
  }
  m_normal = ScaleVector3D(1 / n.Length(), n);
  TTrfMatrix frame;
  // The major axis must be expressed in the new normal's frame, since GetPlaneAxes will read it
  // there.
  frame.SetFromNormal(T3DPoint(), m_normal);
  m_major = T2DPoint(major.Dot(T3DPoint(frame.m[0], frame.m[1], frame.m[2])),
                     major.Dot(T3DPoint(frame.m[4], frame.m[5], frame.m[6])));
  m_ratio = minor.Length() / majorLength;
  BuildSamples();
}

int TEllipse::ExchangeGeometry(int, TCommandJournal* journal)
{
  // nullptr selects the TEllipse overload: there is no after-curve, so recording writes just the
  // present geometry.
  return ExchangeGeometry(nullptr, journal);
}

int TEllipse::ExchangeGeometry(TEllipse* other, TCommandJournal* journal)
{
  // Write and read must keep the same order, eleven doubles and then the direction. Both use the
  // journal unchecked, because ExchangeCurveGeometry calls them only when there is one.
  const auto write = [journal](const TEllipse& e) {
    const double v[11] = {e.m_centre.x, e.m_centre.y, e.m_centre.z, e.m_major.x,  e.m_major.y, e.m_start,
                          e.m_end,      e.m_ratio,    e.m_normal.x, e.m_normal.y, e.m_normal.z};
    journal->Write(v, sizeof v);
    journal->WriteInt(e.m_direction);
  };
  const auto read = [journal](TEllipse& e) {
    double v[11];
    journal->Read(v, sizeof v);
    e.m_direction = journal->ReadInt();
    e.m_centre = T3DPoint(v[0], v[1], v[2]);
    e.m_major = T2DPoint(v[3], v[4]);
    e.m_start = v[5];
    e.m_end = v[6];
    e.m_ratio = v[7];
    e.m_normal = T3DPoint(v[8], v[9], v[10]);
    e.BuildSamples();
  };
  return ExchangeCurveGeometry(*this, other, journal, write, read);
}

double TEllipse::FindSnapPoint(const SSnapEntity&, const T3DPoint& cursor, const T3DPoint&,
                               IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                               const std::vector<SSnapEntity>& others)
{
  double best = DBL_MAX;
  out = T3DPoint();
  SnapToCurvePoints(*this, GetMidPoint(), m_centre, modes, cursor, view, best, out, outKind);
  if (modes & snapIntersection)
    SnapToIntersections(*this, others, cursor, best, out, outKind, view);
  // An untouched DBL_MAX means no snap was taken, reported as -1.
  return best == DBL_MAX ? -1.0 : best;
}

int TEllipse::Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const
{
  if (!other || other == this)
    return 0;
  const auto* line = dynamic_cast<const TLine*>(other);
  if (!line) {
    // The swapped flag stops two curves from handing the question back and forth: with two
    // ellipses the second call ends here with 0.
    if (flags & intersectSwapped)
      return 0;
    return other->Intersect(this, points, intersectSwapped);
  }
  double a = 0, b = 0, e = 0;
  GetAxes(a, b, e);
  const T2DPoint p = ToPlane(line->GetStart()), q = ToPlane(line->GetEnd());
  T2DPoint p1, p2;
  if (!IntersectLineEllipse(p, q, a, b, &p1, &p2))
    return 0;
  const bool unbounded = flags & intersectExtend;
  int found = 0;
  for (const T2DPoint& x : {p1, p2}) {
    // The tolerance grows with the ellipse: 5e-9 for a = 5, and never below 1e-9.
    if (!unbounded && !IsPointOnSegment2D(p, q, x, 1e-9 * std::max(1.0, a)))
      continue;
    // Only the part of the ellipse in the parameter range.
    double s = 0;
    T3DPoint ax, ay;
    GetPlaneAxes(ax, ay);
    const T3DPoint world = m_centre.Add(ScaleVector3D(x.x, ax)).Add(ScaleVector3D(x.y, ay));
    // Used only as a test of the parameter range; the distance in s is not needed.
    if (!ProjectPoint(world, s))
      continue;
    points.push_back(T3DPoint(world.x, world.y, 0.0));
    found = 1;
  }
  return found;
}

int TEllipse::IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const
{
  if (fence.size() < 2)
    return 0;
  EnsureSamples();
  if (m_points.size() < 2)
    return 0;
  std::vector<T2DPoint> samples;
  samples.reserve(m_points.size());
  T2DRect bounds;
  for (const T3DPoint& p : m_points) {
    samples.push_back(view ? view->SnapToPixelGrid(p) : Flat(p));
    if (samples.size() == 1)
      bounds = T2DRect(samples[0], samples[0]);
    else
      bounds.Inflate(samples.back());
  }
  if (!MayMeetFence(bounds, fence))
    return 0;
  int met = 0;
  // The fence is closed: its last corner joins the first.
  for (size_t i = 0; i < fence.size(); ++i) {
    const T2DPoint& c = fence[i];
    const T2DPoint& d = fence[(i + 1) % fence.size()];
    for (size_t k = 1; k < samples.size(); ++k) {
      T2DPoint x, y;
      if (!IntersectSegments2D(samples[k - 1], samples[k], c, d, &x, &y))
        continue;
      met = 1;
      if (point) {
        const double span = Distance2D(samples[k - 1], samples[k]);
        // The fraction is measured where the samples were compared, perhaps in pixels, and applied
        // to the unprojected samples: a hit 4 along a span of 10 lies 0.4 along the chord. Two
        // samples on one pixel have span 0 and give the first.
        const double t = span > 0 ? Distance2D(x, samples[k - 1]) / span : 0.0;
        *point = m_points[k - 1].Add(ScaleVector3D(t, m_points[k].Subtract(m_points[k - 1])));
      }
      // Ends the search for this edge only; a later edge that meets the curve overwrites the
      // point.
      break;
    }
  }
  return met;
}

double TEllipse::GetLength() const
{
  EnsureSamples();
  return m_lengths.empty() ? 0.0 : m_lengths.back();
}

int TEllipse::ParameterAtLength(double s, double& t) const
{
  EnsureSamples();
  if (m_lengths.empty())
    return 0;
  const double total = m_lengths.back();
  if (s < -kLengthTolerance || s > total + kLengthTolerance)
    return 0;
  // Both ends are settled before the search, returning the exact limits. What remains lies
  // strictly between the first and last table entries, so lo and hi below are valid indices.
  if (std::abs(s) < kLengthTolerance) {
    t = m_start;
    return 1;
  }
  if (std::abs(s - total) < kLengthTolerance) {
    t = m_end;
    return 1;
  }
  // The first entry greater than s closes the bracket: lengths 0, 1, 2, 3 with s = 1.5 give hi = 2
  // and lo = 1.
  const size_t hi = size_t(std::upper_bound(m_lengths.begin(), m_lengths.end(), s) - m_lengths.begin());
  const size_t lo = hi - 1;
  if (std::abs(s - m_lengths[lo]) <= kLengthTolerance) {
    t = m_start + double(lo) * m_step;
    return 1;
  }
  if (std::abs(s - m_lengths[hi]) <= kLengthTolerance) {
    t = m_start + double(hi) * m_step;
    return 1;
  }
  double a = 0, b = 0, e = 0;
  GetAxes(a, b, e);
  double t0 = m_start + double(lo) * m_step, t1 = m_start + double(hi) * m_step;
  double mid = (t0 + t1) / 2;
  // Halves the bracket until the length is within 1e-5 of s; the cap of 100 ends the loop if
  // rounding keeps it from getting that close.
  for (int i = 0; i < 100; ++i) {
    mid = (t0 + t1) / 2;
    const double length = EllipseArcLength(a, b, e, m_start, mid, 32);
    if (std::abs(length - s) <= 1e-5)
      break;
    (length < s ? t0 : t1) = mid;
  }
  t = mid;
  return 1;
}

int TEllipse::LengthAtParameter(double t, double& s) const
{
  EnsureSamples();
  const double twoPi = 2 * kDrawingPi;
  // One turn is added or taken, as atan2 answers from -pi to pi: -pi/2 becomes 3 pi/2, inside a
  // range from pi to 2 pi. Exactly 2 pi is kept, so the end of a whole turn gives the full length
  // and not 0.
  if (t < 0)
    t += twoPi;
  else if (t > twoPi)
    t -= twoPi;
  if (m_lengths.empty() || t < m_start || t > m_end)
    return 0;
  double a = 0, b = 0, e = 0;
  GetAxes(a, b, e);
  s = EllipseArcLength(a, b, e, m_start, t, 32);
  return 1;
}

int TEllipse::GetPointAtDistance(double s, T3DPoint& point) const
{
  double t = 0;
  if (!ParameterAtLength(s, t))
    return 0;
  point = PointAtParameter(t);
  return 1;
}

// Accepts only points already on the curve, seen along the normal; it does not look for the
// nearest one. With a = 5 and b = 3 the plane point (3, 2.4) gives v = 0.6 and u = 0.8, whose
// squares sum to 1, and t = atan2(0.8, 0.6) = 0.927.
int TEllipse::ProjectPoint(const T3DPoint& point, double& s) const
{
  double a = 0, b = 0, e = 0;
  GetAxes(a, b, e);
  if (!(a > 0) || !(b > 0))
    return 0;
  const T2DPoint p = ToPlane(point);
  const double u = p.y / b, v = p.x / a;
  if (std::abs(u * u + v * v - 1) >= kLengthTolerance)
    return 0;
  return LengthAtParameter(std::atan2(u, v), s);
}

T3DPoint TEllipse::GetEndPoint2(int which) const
{
  return PointAtParameter(which == 0 ? m_start : m_end);
}

int TEllipse::GetTangentAtDistance(double s, T3DPoint& vector) const
{
  double t = 0;
  if (!ParameterAtLength(s, t))
    return 0;
  double a = 0, b = 0, e = 0;
  GetAxes(a, b, e);
  T3DPoint x, y;
  GetPlaneAxes(x, y);
  // The derivative of PointAtParameter: it points towards growing t whatever m_direction holds,
  // and its length is the speed, not 1.
  vector = ScaleVector3D(-a * std::sin(t), x).Add(ScaleVector3D(b * std::cos(t), y));
  return 1;
}

double TEllipse::GetRadiusAtDistance(double s, int isSigned) const
{
  double t = 0;
  if (!ParameterAtLength(s, t))
    return 0.0;
  double a = 0, b = 0, e = 0;
  GetAxes(a, b, e);
  // This is the distance from the centre to the point: a at t = 0 and b at t = pi/2.
  const double r = std::sqrt(a * a * std::cos(t) * std::cos(t) + b * b * std::sin(t) * std::sin(t));
  return isSigned && !m_direction ? -r : r;
}

// Only the flag turns; the parameter range and the samples stay, so distances still count from
// m_start.
void TEllipse::ReverseChain(TEntity1D*)
{
  m_direction ^= 1;
}
