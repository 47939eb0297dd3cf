/*
 * Makes a spline curve a drawing entity around the helper m_spline, which holds control points,
 * knots and weights. Drawing, bounds and fence tests work on a polyline of samples that
 * EnsureSamples derives on demand, so a method has to call it before it reads them. Methods that
 * change the geometry set m_stale, and those that edit control points in place also drop the
 * helper's cached lengths. The journal and the text reader both pass through the helper's archive
 * form, so one loader serves them all.
 */
#include "cad/entities/BSpline.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>

#include "cad/entities/CurveGeometry.h"
#include "cad/entities/Line.h"
#include "foundation/CommandJournal.h"
#include "foundation/DoubleDCInterface.h"
#include "foundation/Intersections.h"
#include "foundation/TraceOutput.h"
#include "foundation/ViewMapping.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawHelpers.h"
#include "graphics/TrfMatrix.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TBSpline, TEntity1D, 1)

namespace {

// Absolute tolerance in drawing units, used for the plane test and for deciding whether the end
// points coincide.
constexpr double kSameCoordinate = 1.1920929e-7;

// Drops z and w, giving the plan view that the device's polyline call takes.
std::vector<T2DPoint> FlatPolyline(const std::vector<T4DPoint>& points)
{
  std::vector<T2DPoint> flat;
  flat.reserve(points.size());
  for (const T4DPoint& p : points)
    flat.push_back(T2DPoint{p.x, p.y});
  return flat;
}

} // namespace

// Takes x, y and z as they stand, without dividing by w.
T3DPoint CartesianPoint(const T4DPoint& p)
{
  return T3DPoint(p.x, p.y, p.z);
}

TBSpline::TBSpline() = default;

TBSpline::TBSpline(const std::vector<T4DPoint>& points, bool interpolate, int id)
{
  SetId(id);
  // The points are either the control points themselves or places the curve has to pass through;
  // in the second case the helper works out the control points, and w is not used.
  if (!interpolate) {
    m_spline.SetPoints(points);
    return;
  }
  std::vector<T3DPoint> xyz;
  for (const T4DPoint& p : points)
    xyz.push_back(T3DPoint(p.x, p.y, p.z));
  m_spline.Interpolate(xyz);
}

// Refreshes the cached samples if the geometry changed or none exist yet. It is const so that
// queries can call it.
void TBSpline::EnsureSamples() const
{
  if (!m_stale && !m_spline.GetSamples().empty())
    return;
  // The lengths belong to the old geometry as well, so they are dropped before the new samples are
  // taken.
  m_spline.InvalidateLengths();
  if (m_spline.IsClosedCurve())
    m_spline.SampleClosed();
  else
    m_spline.SampleRational(128, true);
  m_stale = false;
}

void TBSpline::CopyGeometry(const TBSpline& other)
{
  m_spline.Assign(other.m_spline);
  m_stale = true;
}

void TBSpline::Serialize(CArchive& ar)
{
  TEntity1D::Serialize(ar);
  m_spline.Serialize(ar);
  // Samples taken before the load describe the old curve.
  if (ar.IsLoading())
    m_stale = true;
}

int TBSpline::Draw(IDoubleDC* dc, int stateFlags, int unused)
{
  // The control polygon shows in every context, the entity's own state aside.
  dc->SetColor(1, 0xFF0000);
  dc->SetLineType(2);
  dc->DrawPolylineArray2D(FlatPolyline(m_spline.GetControlPoints()), false);
  if (!TEntity::Draw(dc, stateFlags, unused))
    return 0;
  // A device that takes the spline itself needs no polyline, so nothing more is drawn after it.
  if (WriteDxf(dc))
    return 1;
  if (IsEmpty())
    return 0;
  EnsureSamples();
  const std::vector<T4DPoint>& samples = m_spline.GetSamples();
  dc->DrawPolylineArray2D(FlatPolyline(samples), false);
  dc->SetColor(1, kColorDefault);
  dc->SetLineType(0);
  // Markers at the knots of a uniform vector.
  if (auto* device = dynamic_cast<TDoubleDC*>(dc)) {
    const int spans = std::max(int(m_spline.GetControlPoints().size()) - m_spline.GetDegree(), 1);
    // Steps through the samples span by span. With 7 control points, degree 3 and 129 samples
    // there are 4 spans, and markers fall on samples 0, 32, 64, 96 and 128. With fewer sample
    // steps than spans the step is 0, and the loop draws none.
    const int every = int(samples.size() - 1) / spans;
    for (int i = 0; every > 0 && i <= spans; ++i) {
      const T4DPoint& s = samples[size_t(i * every)];
      DrawPointMarker(device, T3DPoint(s.x, s.y, s.z), 4);
    }
  }
  return 1;
}

int TBSpline::WriteDxf(IDoubleDC* dc)
{
  auto* device = dynamic_cast<TDoubleDC*>(dc);
  return device && !IsEmpty() && device->DrawSpline(m_spline) ? 1 : 0;
}

void TBSpline::GetEndPoint(T3DPoint& point, int which) const
{
  // For a spline the index names a control point, not an end of the curve. An index out of range
  // leaves the point untouched.
  const auto& cp = m_spline.GetControlPoints();
  if (which >= 0 && size_t(which) < cp.size())
    point = T3DPoint(cp[size_t(which)].x, cp[size_t(which)].y, cp[size_t(which)].z);
}

void TBSpline::GetBoundingRect(T2DRect& rect, IViewMapping* view) const
{
  rect.SetEmpty();
  if (IsEmpty())
    return;
  EnsureSamples();
  // The samples bound the curve, so the rectangle is as close as their spacing; control points
  // could lie well outside the curve.
  for (const T4DPoint& s : m_spline.GetSamples()) {
    const T3DPoint p = CartesianPoint(s);
    const T2DPoint q = view ? view->SnapToPixelGrid(p) : Flat(p);
    rect.Union(T2DRect(q, q));
  }
}

void TBSpline::GetBoundingBox(T3DBox& box, const TTrfMatrix* transform, int) const
{
  // Starts inside out so that the first sample sets both corners. An empty curve returns the box
  // in this state.
  box.min = T3DPoint(DBL_MAX, DBL_MAX, DBL_MAX);
  box.max = T3DPoint(-DBL_MAX, -DBL_MAX, -DBL_MAX);
  if (IsEmpty())
    return;
  EnsureSamples();
  for (const T4DPoint& s : m_spline.GetSamples()) {
    T3DPoint p(s.x, s.y, s.z);
    if (transform)
      p = TransformPoint(transform->m, p);
    box.min = T3DPoint(std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z));
    box.max = T3DPoint(std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z));
  }
}

int TBSpline::GetInfoText(std::string& text) const
{
  EnsureSamples();
  // The length of the sample polyline is reported beside the curve's own length, which shows how
  // closely the samples follow the curve.
  double polyline = 0.0;
  const auto& samples = m_spline.GetSamples();
  for (size_t i = 1; i < samples.size(); ++i)
    polyline += CartesianPoint(samples[i]).Subtract(CartesianPoint(samples[i - 1])).Length();
  char buffer[512];
  std::snprintf(buffer, sizeof buffer,
                "\r\n\tB-SPLINE%s\t#%d\r\n\tLunghezza: %f\r\n\t# Punti di controllo: %d\r\n\t# Nodi: %d"
                "\r\n\tLunghezza spezzata: %f",
                m_spline.IsClosedCurve() ? " chiusa" : "", GetId(), GetLength(),
                int(m_spline.GetControlPoints().size()), int(m_spline.GetKnots().size()), polyline);
  return ReportInfoText(buffer, text);
}

TEntity* TBSpline::CopyAttributesTo(TEntity* other) const
{
  return CopyCurveAttributes(*this, other);
}

void TBSpline::Transform(const TTrfMatrix& matrix, int)
{
  m_flags &= ~efDragged;
  // Moving the control points by an affine matrix moves the whole curve the same way, so knots and
  // weights stay as they are.
  for (T4DPoint& p : m_spline.ControlPoints()) {
    const T3DPoint q = TransformPoint(matrix.m, T3DPoint(p.x, p.y, p.z));
    p.x = q.x;
    p.y = q.y;
    p.z = q.z;
  }
  // The points were changed in place through a reference, so the lengths and samples have to be
  // marked out of date here.
  m_spline.InvalidateLengths();
  m_stale = true;
}

int TBSpline::ExchangeGeometry(int, TCommandJournal* journal)
{
  if (!journal)
    return 1;
  // The record is the closed flag, the byte count and then the helper's archive bytes. The reading
  // half below has to take them in the same order.
  if (journal->GetState() == TCommandJournal::recording) {
    CArchive ar;
    m_spline.Serialize(ar);
    const std::int32_t closed = m_spline.IsClosedCurve();
    const std::uint32_t size = std::uint32_t(ar.Bytes().size());
    journal->Write(&closed, sizeof closed);
    journal->Write(&size, sizeof size);
    journal->Write(ar.Bytes().data(), size);
    return 1;
  }
  std::int32_t closed = 0;
  std::uint32_t size = 0;
  journal->Read(&closed, sizeof closed);
  journal->Read(&size, sizeof size);
  // A damaged size never reaches the allocator.
  const IJournalStream& stream = journal->GetStream();
  // Compared as 64-bit signed numbers with what is left in the stream, so a size that is too large
  // throws before the vector is made.
  if (std::int64_t(size) > stream.GetLength() - stream.GetPosition())
    throw TJournalStreamError("spline record longer than the journal");
  std::vector<std::uint8_t> bytes(size);
  journal->Read(bytes.data(), size);
  CArchive ar(std::move(bytes));
  m_spline.Serialize(ar);
  m_stale = true;
  return 1;
}

void TBSpline::AddGripPoints(std::vector<std::unique_ptr<TKnotArray>>& grips, int flags)
{
  grips.push_back(std::make_unique<TKnotArray>());
  TKnotArray& knots = *grips.back();
  if (!(flags & 1))
    return;
  const auto& cp = m_spline.GetControlPoints();
  // The last control point gets a knot only when flag 2 is set as well. The knot's index is the
  // control point's index, as MoveGripPoint expects.
  for (size_t i = 0; i < cp.size(); ++i)
    if (i + 1 < cp.size() || (flags & 2))
      knots.AddKnot(CartesianPoint(cp[i]), this, 1, int(i));
}

void TBSpline::MoveGripPoint(const T3DPoint& p, int index)
{
  auto& cp = m_spline.ControlPoints();
  if (index < 0 || size_t(index) >= cp.size())
    return;
  cp[size_t(index)] = T4DPoint{p.x, p.y, p.z, 0.0};
  m_spline.InvalidateLengths();
  m_stale = true;
}

double TBSpline::FindSnapPoint(const SSnapEntity&, const T3DPoint& cursor, const T3DPoint&,
                               IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                               const std::vector<SSnapEntity>& others)
{
  // The modes below compete for the same best; if none of them finds a point it is still DBL_MAX,
  // and -1 is returned.
  double best = DBL_MAX;
  out = T3DPoint();
  if (IsEmpty())
    return -1.0;
  if (modes & snapEnd) {
    TestSnapPoint(best, out, cursor, GetEndPoint2(0), snapEnd, outKind, view);
    TestSnapPoint(best, out, cursor, GetEndPoint2(1), snapEnd, outKind, view);
  }
  if (modes & snapNearest) {
    // The foot of the cursor on the curve, searched from its samples.
    EnsureSamples();
    const double u = m_spline.NearestParameter(T4DPoint{cursor.x, cursor.y, cursor.z, 1});
    TestSnapPoint(best, out, cursor, CartesianPoint(m_spline.PointAt(u)), snapNearest, outKind, view);
  }
  if (modes & snapIntersection)
    SnapToIntersections(*this, others, cursor, best, out, outKind, view);
  return best == DBL_MAX ? -1.0 : best;
}

int TBSpline::Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const
{
  if (!other || other == this || IsEmpty())
    return 0;
  const auto* line = dynamic_cast<const TLine*>(other);
  // Only lines are worked out here. Another type is asked in turn with the swapped flag, and a
  // request that already carries it ends with 0, so two curves cannot pass the question back and
  // forth without end.
  if (!line) {
    if (flags & intersectSwapped)
      return 0;
    return other->Intersect(this, points, intersectSwapped);
  }
  EnsureSamples();
  T3DPoint p;
  // At most one point is reported, even for a line that crosses the curve more than once.
  if (!m_spline.IntersectSegment(line->GetStart(), line->GetEnd(), p))
    return 0;
  points.push_back(p);
  return 1;
}

int TBSpline::IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const
{
  if (IsEmpty() || fence.size() < 2)
    return 0;
  EnsureSamples();
  const auto& samples = m_spline.GetSamples();
  for (size_t k = 0; k + 1 < samples.size(); ++k) {
    const T3DPoint p = CartesianPoint(samples[k]), q = CartesianPoint(samples[k + 1]);
    const T2DPoint a = view ? view->SnapToPixelGrid(p) : Flat(p);
    const T2DPoint b = view ? view->SnapToPixelGrid(q) : Flat(q);
    for (size_t i = 0; i < fence.size(); ++i) {
      T2DPoint x, y;
      // The modulo closes the fence by joining its last point to its first.
      const int found = IntersectSegments2D(a, b, fence[i], fence[(i + 1) % fence.size()], &x, &y);
      if (!found)
        continue;
      if (point) {
        const T2DPoint hit = found > 1 ? y : x;
        const double ab = std::hypot(b.x - a.x, b.y - a.y);
        // The hit is found in the flat or pixel plane, so its share of the piece is carried back
        // to the 3D piece from p to q. With a at (0,0), b at (10,0) and a hit at (4,0), t is 0.4.
        // A piece that shrinks to one pixel gives 0, its start.
        const double t = ab > 0 ? std::hypot(hit.x - a.x, hit.y - a.y) / ab : 0.0;
        *point = p.Add(ScaleVector3D(t, q.Subtract(p)));
      }
      return 1;
    }
  }
  return 0;
}

int TBSpline::LiesInPlane(const TTrfMatrix& plane) const
{
  TTrfMatrix inverse;
  // A matrix without an inverse describes no plane to measure from.
  if (!plane.GetInverse(inverse))
    return 0;
  // Testing the control points is enough: the curve is a blend of them, so it lies in any plane
  // that holds them all.
  for (const T4DPoint& p : m_spline.GetControlPoints())
    if (std::fabs(TransformPoint(inverse.m, CartesianPoint(p)).z) > kSameCoordinate)
      return 0;
  return 1;
}

double TBSpline::GetLength() const
{
  return IsEmpty() ? 0.0 : m_spline.GetLength(true);
}

int TBSpline::GetPointAtDistance(double s, T3DPoint& point) const
{
  if (IsEmpty())
    return 0;
  point = m_spline.PointAtLength(s);
  return 1;
}

int TBSpline::ProjectPoint(const T3DPoint& point, double& s) const
{
  if (IsEmpty())
    return 0;
  EnsureSamples();
  // Finds the nearest place on the curve for any point, so the result 1 does not mean that the
  // point lies on it.
  s = m_spline.LengthToNearestPoint(point.x, point.y, point.z);
  return 1;
}

T3DPoint TBSpline::GetEndPoint2(int which) const
{
  const auto& cp = m_spline.GetControlPoints();
  if (cp.empty())
    return {};
  if (m_spline.IsClosedCurve() && !IsEmpty()) {
    // A closed curve starts and ends where its period does.
    double start = 0, end = 0;
    m_spline.GetRange(start, end);
    return CartesianPoint(m_spline.PointAt(which == 0 ? start : end));
  }
  // An open curve is taken to start and end on its outer control points, as a knot vector with
  // repeated end knots makes it.
  return CartesianPoint(which == 0 ? cp.front() : cp.back());
}

int TBSpline::GetTangentAtDistance(double s, T3DPoint& vector) const
{
  double u = 0;
  if (IsEmpty() || !m_spline.ParameterAtLength(s, u))
    return 0;
  // This is the first derivative as it comes and is not scaled to unit length here, so a caller
  // that needs a direction only has to normalise it.
  vector = m_spline.RationalDerivative(u, 1);
  return 1;
}

int TBSpline::IsClosed() const
{
  const auto& cp = m_spline.GetControlPoints();
  if (cp.empty())
    return 0;
  // Compares the outer control points and does not ask the helper's closed-curve flag, so the two
  // answers can differ.
  const T4DPoint &a = cp.front(), &b = cp.back();
  return std::fabs(a.x - b.x) < kSameCoordinate && std::fabs(a.y - b.y) < kSameCoordinate &&
                 std::fabs(a.z - b.z) < kSameCoordinate
             ? 1
             : 0;
}

void TBSpline::ReverseChain(TEntity1D*)
{
  // Works on copies and builds a second helper from them, so m_spline stays complete until the
  // final Assign.
  std::vector<T4DPoint> cp = m_spline.GetControlPoints();
  std::vector<double> weights = m_spline.GetWeights(), knots = m_spline.GetKnots();
  std::reverse(cp.begin(), cp.end());
  std::reverse(weights.begin(), weights.end());
  if (!knots.empty()) {
    const double last = knots.back();
    std::vector<double> reversed(knots.size());
    for (size_t i = 0; i < knots.size(); ++i)
      reversed[i] = last - knots[knots.size() - 1 - i];
    knots = std::move(reversed);
  }
  const int closed = m_spline.IsClosedCurve();
  TBSplineHelper reversed(m_spline.GetDegree());
  reversed.SetPoints(cp);
  reversed.SetKnots(knots);
  reversed.SetWeights(weights);
  if (closed)
    reversed.MarkClosed();
  m_spline.Assign(reversed);
  m_stale = true;
}

int TBSpline::SetUniformKnots()
{
  const int n = int(m_spline.GetControlPoints().size());
  const int p = m_spline.GetDegree();
  // At least degree + 1 points are needed; this also keeps n - p above 0 for the division below.
  if (n < 2 || p < 1 || n < p + 1)
    return 0;
  std::vector<double> knots(size_t(n + p + 1), 0.0);
  // For 7 points and degree 3 the result is 0 0 0 0 0.25 0.5 0.75 1 1 1 1. The repeated end knots
  // make the curve start and end on its outer control points.
  for (int k = 1; k <= n - p; ++k)
    knots[size_t(p + k)] = double(k) / (n - p);
  for (int i = n; i <= n + p; ++i)
    knots[size_t(i)] = 1.0;
  m_spline.SetPoints(m_spline.GetControlPoints());
  m_stale = true;
  return m_spline.SetKnots(knots);
}

void TBSpline::ReadTextRecord(std::istream& in)
{
  double head[4];
  if (!ReadRecordNumbers(in, head, 4))
    return;
  // Counts beyond a million values are no drawing's curve.
  constexpr double kMostValues = 1e6;
  // The head holds degree, points, knots and weights. A NaN fails the comparison with its floor
  // and an infinity the upper limit, so the casts to int below stay in range.
  for (const double v : head)
    if (v != std::floor(v) || v < 0 || v > kMostValues) {
      in.setstate(std::ios::failbit);
      return;
    }
  const int degree = int(head[0]), points = int(head[1]), knots = int(head[2]), weights = int(head[3]);
  // The archive's record, so that its checks decide.
  CArchive record;
  // Each count stands before its values and the degree comes last, the order in which the helper's
  // Serialize has to find them.
  record << std::int32_t(points);
  double v[4];
  for (int i = 0; i < points; ++i) {
    if (!ReadRecordNumbers(in, v, 4))
      return;
    record << v[0] << v[1] << v[2] << v[3];
  }
  record << std::int32_t(knots);
  for (int i = 0; i < knots; ++i) {
    if (!ReadRecordNumbers(in, v, 1))
      return;
    record << v[0];
  }
  record << std::int32_t(weights);
  for (int i = 0; i < weights; ++i) {
    if (!ReadRecordNumbers(in, v, 1))
      return;
    record << v[0];
  }
  record << std::int32_t(degree);
  // Loads into a separate helper, so a record that fails leaves this curve as it was.
  TBSplineHelper read(degree);
  try {
    CArchive load(record.Bytes());
    read.Serialize(load);
  } catch (const CArchiveException&) {
    in.setstate(std::ios::failbit);
    return;
  }
  m_spline.Assign(read);
  m_stale = true;
}

void TBSpline::WriteTextRecord(std::ostream& out) const
{
  const auto& cp = m_spline.GetControlPoints();
  const auto& knots = m_spline.GetKnots();
  const auto& weights = m_spline.GetWeights();
  // The counts go first because the reader needs them to know how many lines follow, first points,
  // then knots, then weights.
  const double head[4] = {double(m_spline.GetDegree()), double(cp.size()), double(knots.size()),
                          double(weights.size())};
  out << "bspline\n" << FormatRecordLine(head, 4);
  for (const T4DPoint& p : cp) {
    const double v[4] = {p.x, p.y, p.z, p.w};
    out << '\n' << FormatRecordLine(v, 4);
  }
  for (const double k : knots)
    out << '\n' << FormatRecordLine(&k, 1);
  for (const double w : weights)
    out << '\n' << FormatRecordLine(&w, 1);
}

int TBSpline::GetTextRecordLines() const
{
  // Counts the line with the four head numbers and one line for each value, but not the keyword
  // line: 4 points, 8 knots and 4 weights give 17.
  return 1 +
         int(m_spline.GetControlPoints().size() + m_spline.GetKnots().size() + m_spline.GetWeights().size());
}
