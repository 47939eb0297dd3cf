/*
 * Holds a clothoid that leads from one curve into the next, fits it between a line and an arc or
 * between two arcs, and trims those neighbours to meet it. The curve is given by an origin, a
 * rotation, the size K, a turn of 1 or -1 and a parameter range t1 to t2; end points, tangents,
 * radii and lengths follow from these through ComputeFresnel. InsertBetween makes and links an
 * unfitted curve, Fit solves for K or for the arc's radius and reshapes the neighbours, and
 * RemoveTransition rebuilds them from the junction and the radii noted at the first fit. Drawing,
 * picking, fences and projection work on a cached polyline, so a change of the parameters has to
 * be followed by BuildSamples, or by clearing the samples for Draw to rebuild.
 */
#include "cad/entities/Clothoid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <istream>
#include <ostream>

#include "cad/entities/Arc.h"
#include "cad/entities/CurveGeometry.h"
#include "cad/entities/Line.h"
#include "foundation/CommandJournal.h"
#include "foundation/DoubleDCInterface.h"
#include "foundation/Intersections.h"
#include "foundation/TraceOutput.h"
#include "graphics/TrfMatrix.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TClothoid, TEntity1D, 1)

const char* const transitionBeyondLimitText = "Parametri della curva oltre il limite consentito";

namespace {

// Ties the parameter to the drawing: the arc length from the origin is K·√π·t and the radius there
// K/(√π·t), so radius times length is K². With K = 100 and radius 200, t is about 0.282 and the
// length 50.
const double kSqrtPi = std::sqrt(kDrawingPi);
// Samples lie at most this far apart along the curve.
constexpr double kSampleSpacing = 0.1;
constexpr std::uint32_t kClothoidColour = 0x00FF00;
// The most crossings one call of Intersect reports.
constexpr size_t kMostCrossings = 10;

T3DPoint Rotated(const T3DPoint& p, double angle)
{
  // Turns about the z axis, counterclockwise for a positive angle, and keeps z.
  const double c = std::cos(angle), s = std::sin(angle);
  return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}

int TurnOf(const TArc& arc)
{
  // 1 stands for a curve that bends to the left of its direction, with the centre on that side,
  // and -1 for the right. The fitting multiplies curvatures and normals by it.
  return arc.GetDirection() ? 1 : -1;
}

// Solves f(x) = 0 within [lo, hi]: Newton steps with central differences
// from x, and where they leave the range or stall, the sign change nearest
// x on a geometric scan of the range, narrowed by bisection. False when
// there is none.
bool SolveInRange(const std::function<double(double)>& f, double& x, double lo, double hi)
{
  double y = x;
  for (int step = 0; step < 60; ++step) {
    // The step follows the size of y, a millionth of it, with a fixed step near zero where a
    // relative one would vanish.
    const double h = std::abs(y) > 1e-10 ? y / 1e6 : 1e-6;
    // This is the bare difference, not yet divided by 2h; the Newton step below makes up for that.
    const double slope = f(y + h) - f(y - h);
    if (slope == 0 || !std::isfinite(slope))
      break;
    const double delta = -f(y) * 2 * h / slope;
    y += delta;
    if (!std::isfinite(y) || y < lo || y > hi)
      break;
    if (std::abs(delta) <= 1e-12 * std::max(1.0, std::abs(y))) {
      x = y;
      return true;
    }
  }
  // The scan multiplies its way from lo to hi, which needs a positive start and a range that isn't
  // empty.
  if (!(lo > 0) || !(hi > lo))
    return false;
  constexpr int kScanSteps = 400;
  // Equal ratios search small and large values with the same care: from 1e-9 to 1e3, twelve
  // decades, each of the 400 steps grows by about 7 percent.
  const double ratio = std::pow(hi / lo, 1.0 / kScanSteps);
  double bestA = 0, bestB = 0, bestDistance = HUGE_VAL;
  double a = lo, fa = f(a);
  for (int i = 1; i <= kScanSteps; ++i) {
    // The last step lands on hi itself, so rounding in the repeated product can't leave the end of
    // the range out.
    const double b = i == kScanSteps ? hi : a * ratio, fb = f(b);
    if (std::isfinite(fa) && std::isfinite(fb) && (fa == 0 || fa * fb < 0)) {
      // Nearness is measured as a ratio, to match the scan: half of x and twice x are equally far.
      // x has to be positive for this.
      const double distance = std::abs(std::log(a / x));
      if (distance < bestDistance) {
        bestDistance = distance;
        bestA = a;
        bestB = b;
      }
    }
    a = b;
    fa = fb;
  }
  if (bestDistance == HUGE_VAL)
    return false;
  double fLo = f(bestA);
  // The width is compared relative to the root's size, and the count ends the loop where rounding
  // keeps the interval from shrinking further.
  for (int i = 0; i < 200 && bestB - bestA > 1e-14 * bestB; ++i) {
    const double mid = (bestA + bestB) / 2, fMid = f(mid);
    if (fLo == 0 || (fLo < 0) == (fMid < 0)) {
      bestA = mid;
      fLo = fMid;
    } else {
      bestB = mid;
    }
  }
  x = (bestA + bestB) / 2;
  return true;
}

// K from a micrometre to beyond any drawing: within it the records'
// fifteen decimals keep K positive and the samples stay countable.
constexpr double kSmallestK = 1e-9, kLargestK = 1e15;
// A polyline of more samples would draw no better.
constexpr double kMostSamples = 100000;

bool ValidState(int turn, double k, double t1, double t2)
{
  // A value that is no number fails these comparisons too, so it is refused like one out of range.
  // t1 equal to t2 passes: a curve of no length is a valid state.
  return (turn == 1 || turn == -1) && k >= kSmallestK && k <= kLargestK &&
         std::abs(t1) <= kClothoidParameterLimit && std::abs(t2) <= kClothoidParameterLimit && t1 <= t2;
}

} // namespace

std::pair<double, double> ComputeFresnel(double t, int turn)
{
  const double a = std::abs(t);
  if (a < 1e-15)
    return {a, 0.0};
  // Beyond the limit the result is the origin, not an error, so callers have to check the
  // parameter themselves, as the fitting and ValidState do.
  if (a > kClothoidParameterLimit)
    return {0.0, 0.0};
  // term_k = a (πa²/2)^k / k!, divided by 2k + 1: even k to C, odd k to S,
  // with the signs alternating within each integral.
  const double x = kDrawingPi * a * a / 2;
  // For t = 1, x is 1.571: the first round adds 1.571/3 = 0.524 to S, the second takes 1.234/5 =
  // 0.247 from C, leaving 0.753, and later terms bring them to about 0.438 and 0.780.
  double term = a, c = a, s = 0.0;
  for (int k = 1; k <= 21; ++k) {
    term *= x / k;
    const double sign = (k / 2) % 2 == 0 ? 1.0 : -1.0;
    (k % 2 ? s : c) += sign * term / (2 * k + 1);
  }
  // Both integrals are odd in t, so the series is summed for |t| and the signs are put back here.
  // The turn mirrors S alone, which bends the curve to the other side of its starting tangent.
  if (t < 0) {
    c = -c;
    s = -s;
  }
  return {c, turn * s};
}

namespace {

TClothoidEditor& Editor()
{
  // A static inside the function exists from its first use, so an editor can be set from another
  // static's constructor, whatever the order of initialisation.
  static TClothoidEditor editor;
  return editor;
}

} // namespace

void SetClothoidEditor(TClothoidEditor editor)
{
  Editor() = std::move(editor);
}

int TClothoid::EditProperties(void*)
{
  // Returns 0 while no editor is set; otherwise the editor's own result.
  return Editor() ? Editor()(*this) : 0;
}

TClothoid::TClothoid()
{
  m_colour = kClothoidColour;
}

TClothoid::~TClothoid()
{
  // The neighbours are referred to, not owned, so they are let go without being deleted.
  m_incoming = m_outgoing = nullptr;
}

TClothoid* TClothoid::InsertBetween(TEntity1D* incoming, TEntity1D* outgoing)
{
  if (!incoming || !outgoing || incoming == outgoing)
    return nullptr;
  // The incoming curve has to end where the outgoing one starts, within 1e-7; the pair in the
  // wrong order or apart gives null and changes nothing.
  const T3DPoint junction = incoming->GetEndPoint2(1);
  if (!PointsCoincide(junction, outgoing->GetEndPoint2(0), 1e-7))
    return nullptr;
  auto* clothoid = new TClothoid;
  // Until Fit succeeds the curve is a mere point at the junction. m_junction keeps that place
  // after the fit has moved the neighbours' ends away, and RemoveTransition needs it to join them
  // again.
  clothoid->m_start = clothoid->m_end = clothoid->m_origin = clothoid->m_junction = junction;
  clothoid->LinkBetween(incoming, outgoing);
  return clothoid;
}

void TClothoid::SetCurve(const T3DPoint& origin, double rotation, double k, int turn, double t1, double t2)
{
  m_origin = origin;
  m_rotation = rotation;
  m_k = k;
  m_turn = turn;
  m_t1 = t1;
  m_t2 = t2;
  // The end points come last because PointAtParameter reads the origin, rotation, K and turn set
  // above. No range is checked here, and the junction and noted radii stay.
  m_start = PointAtParameter(t1);
  m_end = PointAtParameter(t2);
  BuildSamples();
}

T3DPoint TClothoid::LocalPoint(double t) const
{
  // The curve in its own frame: it passes through the origin along x with curvature 0 there, and
  // bends more the farther t is from 0.
  const auto [c, s] = ComputeFresnel(t, m_turn);
  return {m_k * kSqrtPi * c, m_k * kSqrtPi * s, 0.0};
}

T3DPoint TClothoid::PointAtParameter(double t) const
{
  const T3DPoint p = Rotated(LocalPoint(t), m_rotation);
  // z is the origin's throughout: the curve lies level, whatever height its neighbours have.
  return {p.x + m_origin.x, p.y + m_origin.y, m_origin.z};
}

void TClothoid::GetSampling(double& step, int& count) const
{
  // The parameter interval that covers kSampleSpacing along the curve; 0 marks a curve without a
  // size, which then gets a single interval.
  const double spacing = m_k > 0 ? kSampleSpacing / (m_k * kSqrtPi) : 0.0;
  const double n = spacing > 0 ? (m_t2 - m_t1) / spacing + 1 : 1.0;
  // The count is of intervals, not points. A length of 0.25 gives n = 3.5, so 3 intervals of
  // 0.083. At the cap the intervals stretch instead: a length of 20000 is cut into 100000 pieces
  // of 0.2.
  count = n >= kMostSamples ? int(kMostSamples) : n >= 1 ? int(n) : 1;
  step = (m_t2 - m_t1) / count;
}

int TClothoid::BuildSamples()
{
  double step = 0;
  int count = 0;
  GetSampling(step, count);
  m_samples.clear();
  m_samples.reserve(size_t(count) + 1);
  const T2DPoint first = Flat(PointAtParameter(m_t1));
  // The extent starts from a point of the curve, so it doesn't take in anything that is not on it.
  m_extent = T2DRect(first, first);
  // count intervals need count + 1 points, the last one at t2. Sample i lies at t1 + i·step, and
  // ProjectPoint counts on that to turn an index back into a parameter.
  for (int i = 0; i <= count; ++i) {
    const T2DPoint p = Flat(PointAtParameter(m_t1 + i * step));
    m_samples.push_back(p);
    m_extent.Union(T2DRect(p, p));
  }
  return 1;
}

void TClothoid::Serialize(CArchive& ar)
{
  TEntity1D::Serialize(ar);
  const auto writePoint = [&ar](const T3DPoint& p) { ar << p.x << p.y << p.z; };
  if (ar.IsStoring()) {
    writePoint(m_start);
    writePoint(m_end);
    ar << std::int32_t(m_turn);
    // Both end points and the turn are part of the stored layout twice. Loading has to read both
    // sets to stay in step, and uses the second.
    writePoint(m_start);
    writePoint(m_end);
    writePoint(m_origin);
    writePoint(m_junction);
    ar << m_firstRadius << m_secondRadius << std::int32_t(m_turn) << m_t1 << m_t2 << m_k << m_rotation
       << std::int32_t(m_kGiven);
    return;
  }
  // Six numbers for the first pair of end points, then twelve for start, end, origin and junction,
  // which is why SetState gets points + 6.
  double points[18];
  std::int32_t turn = 0, kGiven = 0;
  for (int i = 0; i < 6; ++i)
    ar >> points[i];
  ar >> turn;
  for (int i = 6; i < 18; ++i)
    ar >> points[i];
  double v[6];
  ar >> v[0] >> v[1] >> turn >> v[2] >> v[3] >> v[4] >> v[5] >> kGiven;
  for (double x : points)
    RequireFinite({x}, "a transition curve with a value that is no number");
  RequireFinite({v[0], v[1], v[2], v[3], v[4], v[5]}, "a transition curve with a value that is no number");
  // Tested before SetState, so a refused curve has changed nothing beyond what the base class
  // read. v holds the two radii, t1, t2, K and the rotation, in that order.
  if (!ValidState(turn, v[4], v[2], v[3]))
    throw CArchiveException(CArchiveException::badData, "a transition curve whose parameters make no curve");
  SetState(points + 6, turn, v, kGiven);
}

void TClothoid::SetState(const double* points, int turn, const double* values, int kGiven)
{
  // The stored end points are taken as they are, not worked out again from the parameters.
  // Archive, journal and text record all come through here, so the order of both arrays is shared
  // by the three.
  m_start = T3DPoint(points[0], points[1], points[2]);
  m_end = T3DPoint(points[3], points[4], points[5]);
  m_origin = T3DPoint(points[6], points[7], points[8]);
  m_junction = T3DPoint(points[9], points[10], points[11]);
  m_turn = turn < 0 ? -1 : 1;
  m_firstRadius = values[0];
  m_secondRadius = values[1];
  m_t1 = values[2];
  m_t2 = values[3];
  m_k = values[4];
  m_rotation = values[5];
  m_kGiven = kGiven ? 1 : 0;
  // The samples are no part of any stored form and have to be made again from the new parameters.
  BuildSamples();
}

int TClothoid::Notify(int code, int a, std::intptr_t b)
{
  // The base class goes first, since the links read below are its own and have to be resolved by
  // then.
  const int result = TEntity1D::Notify(code, a, b);
  if (code != 5)
    return result;
  // The links, resolved from their ids, are the neighbours.
  m_incoming = m_previous;
  m_outgoing = m_next;
  return 0;
}

int TClothoid::Draw(IDoubleDC* dc, int stateFlags, int unused)
{
  if (!TEntity::Draw(dc, stateFlags, unused))
    return 0;
  // CopyFrom leaves the samples empty, so a fresh copy gets its polyline at its first drawing.
  if (m_samples.empty())
    BuildSamples();
  if (!m_samples.empty())
    dc->DrawPolylineArray2D(m_samples, false);
  dc->SetColor(1, kColorDefault);
  dc->SetLineType(0);
  return 1;
}

void TClothoid::GetEndPoint(T3DPoint& point, int which) const
{
  // The numbers 0 to 3 name start, end, origin and junction, and any other number also gives the
  // junction. MoveGripPoint uses the same numbering.
  point = which == 0 ? m_start : which == 1 ? m_end : which == 2 ? m_origin : m_junction;
}

// Sets the stored point alone: K, the parameters and the samples stay as they were.
void TClothoid::MoveGripPoint(const T3DPoint& p, int index)
{
  (index == 0 ? m_start : index == 1 ? m_end : index == 2 ? m_origin : m_junction) = p;
}

void TClothoid::GetBoundingRect(T2DRect& rect, IViewMapping*) const
{
  rect = m_extent;
}

int TClothoid::GetInfoText(std::string& text) const
{
  char buffer[512];
  // GetRadiusAtDistance reports a straight end as -1, so the end that meets a line shows a radius
  // of -1.00.
  std::snprintf(buffer, sizeof buffer,
                "\r\n\tCLOTOIDE\t#%d\r\n\tP1:\t %.2lf, %.2lf, %.2lf\r\n\tP2:\t %.2lf, %.2lf, %.2lf"
                "\r\n\tT1:\t %.2lf\tR1: %.2lf\r\n\tT2:\t %.2lf\tR2: %.2lf\r\n\tK:\t %.2lf"
                "\r\n\tLunghezza:\t %.2lf\r\n",
                GetId(), m_start.x, m_start.y, m_start.z, m_end.x, m_end.y, m_end.z, m_t1,
                GetRadiusAtDistance(0, 0), m_t2, GetRadiusAtDistance(GetLength(), 0), m_k, GetLength());
  return ReportInfoText(buffer, text);
}

void TClothoid::CopyFrom(const TClothoid& other)
{
  m_start = other.m_start;
  m_end = other.m_end;
  m_origin = other.m_origin;
  m_junction = other.m_junction;
  m_firstRadius = other.m_firstRadius;
  m_secondRadius = other.m_secondRadius;
  m_turn = other.m_turn;
  m_t1 = other.m_t1;
  m_t2 = other.m_t2;
  m_k = other.m_k;
  m_rotation = other.m_rotation;
  m_kGiven = other.m_kGiven;
  // The neighbours are not copied: the copy has the shape but no link to the curves around the
  // source. The old polyline no longer fits, so it is dropped.
  m_samples.clear();
}

TEntity* TClothoid::CopyAttributesTo(TEntity* other) const
{
  return CopyCurveAttributes(*this, other);
}

void TClothoid::Transform(const TTrfMatrix& matrix, int full)
{
  m_flags &= ~efDragged;
  const double* m = matrix.m;
  if (!full) {
    // A shift leaves K, turn, rotation and parameters valid, so moving the four points and
    // resampling is enough.
    const T3DPoint t(m[12], m[13], m[14]);
    for (T3DPoint* p : {&m_start, &m_end, &m_origin, &m_junction})
      *p = p->Add(t);
    BuildSamples();
    return;
  }
  // Lengths in the plane scale with the square root of the plane's
  // determinant, and so does K.
  const double planar = m[0] * m[5] - m[1] * m[4];
  // A uniform scale of 2 has the determinant 4 and doubles K; t1 and t2 have no unit and stay. A
  // negative determinant means a mirroring, which swaps left and right and so flips the turn.
  m_k *= std::sqrt(std::abs(planar));
  if (planar < 0)
    m_turn = -m_turn;
  for (T3DPoint* p : {&m_start, &m_end, &m_origin, &m_junction})
    *p = TransformPoint(m, *p);
  const T3DPoint offset = m_start.Subtract(m_origin);
  // A start on the origin, as where the curve leaves a line, gives no direction to measure, so the
  // end is used. The limit applies to the squared distance, so it stands for 1e-8.
  const bool startAtOrigin = offset.Dot(offset) < 1e-16;
  const T3DPoint reference = (startAtOrigin ? m_end : m_start).Subtract(m_origin);
  // K and turn must already be the new ones here, since the mirrored curve has another local
  // point.
  const T3DPoint local = LocalPoint(startAtOrigin ? m_t2 : m_t1);
  // The rotation is what takes the local direction to that point onto its direction in the
  // drawing: a turn by 90 degrees moves the second angle and not the first, and so adds 90
  // degrees.
  m_rotation = std::atan2(reference.y, reference.x) - std::atan2(local.y, local.x);
  BuildSamples();
}

int TClothoid::ExchangeGeometry(int, TCommandJournal* journal)
{
  const auto write = [journal](const TClothoid& c) {
    // The reader below has to mirror this: twelve doubles, the turn, six doubles, the K flag. The
    // values are in the order SetState expects, and SetState also refreshes the polyline on undo
    // and redo.
    const double points[12] = {c.m_start.x,  c.m_start.y,    c.m_start.z,    c.m_end.x,
                               c.m_end.y,    c.m_end.z,      c.m_origin.x,   c.m_origin.y,
                               c.m_origin.z, c.m_junction.x, c.m_junction.y, c.m_junction.z};
    journal->Write(points, sizeof points);
    journal->WriteInt(c.m_turn);
    const double values[6] = {c.m_firstRadius, c.m_secondRadius, c.m_t1, c.m_t2, c.m_k, c.m_rotation};
    journal->Write(values, sizeof values);
    journal->WriteInt(c.m_kGiven);
  };
  const auto read = [journal](TClothoid& c) {
    double points[12], values[6];
    journal->Read(points, sizeof points);
    const int turn = journal->ReadInt();
    journal->Read(values, sizeof values);
    const int kGiven = journal->ReadInt();
    c.SetState(points, turn, values, kGiven);
  };
  return ExchangeCurveGeometry<TClothoid>(*this, nullptr, journal, write, read);
}

double TClothoid::GetLength() const
{
  // The parameter runs evenly along the curve, so length is a plain multiple of its range and no
  // integration is needed.
  return m_k * kSqrtPi * (m_t2 - m_t1);
}

int TClothoid::GetPointAtDistance(double s, T3DPoint& point) const
{
  if (!(m_k > 0))
    return 0;
  // Distance s from the start becomes a parameter offset. The small margin lets a distance equal
  // to the length through after rounding, and the negated test also refuses a distance that is no
  // number.
  const double u = s / (m_k * kSqrtPi);
  if (!(u > -1e-8 && u < (m_t2 - m_t1) + 1e-8))
    return 0;
  point = PointAtParameter(m_t1 + u);
  return 1;
}

int TClothoid::GetTangentAtDistance(double s, T3DPoint& vector) const
{
  if (!(m_k > 0))
    return 0;
  const double u = s / (m_k * kSqrtPi);
  if (u < -1e-8 || u > (m_t2 - m_t1) + 1e-8)
    return 0;
  const double t = u + m_t1;
  // The tangent turns by πt²/2 from its direction at the origin, so t = 1 stands at 90 degrees. It
  // points the way t grows, also where t is negative.
  const double phi = m_rotation + m_turn * kDrawingPi * t * t / 2;
  vector = T3DPoint(std::cos(phi), std::sin(phi), 0);
  return 1;
}

double TClothoid::GetRadiusAtDistance(double s, int isSigned) const
{
  if (!(m_k > 0))
    return -1.0;
  const double t = s / (m_k * kSqrtPi) + m_t1;
  // Near t = 0 the curve is straight and the radius has no bound; -1 says so, in the signed form
  // too. A caller that asks for signed radii has to keep this apart from a real radius of 1 to the
  // right.
  if (std::abs(t) < 1e-10)
    return -1.0;
  // Signed as the curve bends: positive to the left, as an arc's.
  const double r = m_k / (kSqrtPi * t);
  return isSigned ? r * m_turn : std::abs(r);
}

int TClothoid::ProjectPoint(const T3DPoint& point, double& s) const
{
  if (m_samples.size() < 2)
    return 0;
  double step = 0;
  int count = 0;
  // Must be the sampling BuildSamples used, or the indices below stand for other parameters.
  GetSampling(step, count);
  const T2DPoint q = Flat(point);
  for (size_t i = 1; i < m_samples.size(); ++i) {
    const T2DPoint p = m_samples[i - 1], d = m_samples[i] - p;
    const double d2 = d.GetSquaredLength();
    if (!(d2 > 0))
      continue;
    const double m = ((q.x - p.x) * d.x + (q.y - p.y) * d.y) / d2;
    // Allows a hair beyond both ends, so a point at the joint of two chords isn't missed by both.
    if (!(m > -1e-8 && m < 1.00000001))
      continue;
    // The first chord closer than 0.05 settles it; it need not be the nearest one. Farther points
    // count as off the curve.
    if (Distance2D(q, p + ScaleVector2D(m, d)) >= 0.05)
      continue;
    // Chord i runs from sample i - 1 to sample i: halfway along chord 3 is 2.5 steps after t1.
    const double t = (double(i) - 1 + m) * step + m_t1;
    s = m_k * kSqrtPi * (t - m_t1);
    return 1;
  }
  return 0;
}

int TClothoid::SaveNextLink(TCommandJournal* journal, int side)
{
  // The base class saves its link first; then the neighbour on that side is dropped, so nothing
  // here points to a curve that may go away. Side 1 is the incoming one, as in LoadNextLink.
  TEntity1D::SaveNextLink(journal, side);
  (side == 1 ? m_incoming : m_outgoing) = nullptr;
  return 1;
}

int TClothoid::LoadNextLink(TCommandJournal* journal, int side)
{
  // The base class has to restore its links before they can be copied into the neighbours.
  TEntity1D::LoadNextLink(journal, side);
  if (side == 1)
    m_incoming = m_previous;
  else
    m_outgoing = m_next;
  return 1;
}

void TClothoid::ReverseDirection()
{
  std::swap(m_start, m_end);
  // Half a turn together with negated parameters gives the same points, as both integrals are odd.
  // The range 0 to 0.28 becomes -0.28 to 0, so the old end comes first. The turn stays: the sign
  // of t already swaps the side.
  m_rotation += kDrawingPi;
  std::swap(m_firstRadius, m_secondRadius);
  const double t1 = m_t1;
  m_t1 = -m_t2;
  m_t2 = -t1;
  BuildSamples();
}

double TClothoid::FindSnapPoint(const SSnapEntity&, const T3DPoint& cursor, const T3DPoint&,
                                IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                                const std::vector<SSnapEntity>& others)
{
  double best = DBL_MAX;
  out = T3DPoint();
  // The centre mode is masked out, as a clothoid has a different centre of curvature at each
  // point.
  SnapToCurvePoints(*this, GetMidPoint(), m_origin, modes & ~snapCentre, cursor, view, best, out, outKind);
  if (modes & snapIntersection)
    SnapToIntersections(*this, others, cursor, best, out, outKind, view);
  return best == DBL_MAX ? -1.0 : best;
}

namespace {

// Where the other entity crosses the chord a-b: 1 with the chord's fraction.
int ChordCrossing(const TEntity* other, const T3DPoint& a, const T3DPoint& b, double& fraction, T3DPoint& at)
{
  // A throwaway line lets each entity type's own line intersection do the work, with flag 0 so
  // that the chord keeps its ends.
  const TLine chord(a, b, -1);
  std::vector<T3DPoint> crossings;
  if (!chord.Intersect(other, crossings, 0) || crossings.empty())
    return 0;
  at = crossings[0];
  const T2DPoint ab = Flat(b) - Flat(a);
  const double ab2 = ab.GetSquaredLength();
  // A chord of no length has no fraction, and 0 avoids the division; the clamp takes off what
  // rounding puts beyond the ends.
  fraction = ab2 > 0 ? std::clamp(((at.x - a.x) * ab.x + (at.y - a.y) * ab.y) / ab2, 0.0, 1.0) : 0.0;
  return 1;
}

} // namespace

// Finds where the curve between two neighbouring parameters crosses the other entity, starting
// from the crossings of their chord. A crossing of the curve that its chord misses is not seen, so
// the spacing of the samples decides what can be found.
void TClothoid::RefineCrossings(const TEntity* other, double ta, double tb,
                                std::vector<T3DPoint>& found) const
{
  const TLine chord(PointAtParameter(ta), PointAtParameter(tb), -1);
  std::vector<T3DPoint> crossings;
  chord.Intersect(other, crossings, 0);
  for (const T3DPoint& first : crossings) {
    if (found.size() >= kMostCrossings)
      return;
    // The crossing of the chord gives a parameter and a point of the curve;
    // the chord on the side that still crosses takes its place, until the
    // point stays where the chord meets.
    double lo = ta, hi = tb;
    T3DPoint a = chord.GetStart(), b = chord.GetEnd();
    const T2DPoint ab = Flat(b) - Flat(a);
    // The floor keeps a chord of no length from dividing by zero.
    double m = ((first.x - a.x) * ab.x + (first.y - a.y) * ab.y) / std::max(ab.GetSquaredLength(), 1e-300);
    double t = lo + std::clamp(m, 0.0, 1.0) * (hi - lo);
    T3DPoint point = PointAtParameter(t), at = first;
    for (int round = 0; round < 60 && Distance2D(Flat(point), Flat(at)) > 1e-13; ++round) {
      if (ChordCrossing(other, a, point, m, at)) {
        hi = t;
        b = point;
      } else if (ChordCrossing(other, point, b, m, at)) {
        lo = t;
        a = point;
      } else {
        // Neither half crosses any more, as can happen where the other entity just grazes the
        // curve; the point reached so far is kept.
        break;
      }
      // m is now the fraction on the shortened chord. With lo = 0 and t = 0.4, a crossing at 0.9
      // of the first half sets hi to 0.4 and the next t to 0.36.
      t = lo + m * (hi - lo);
      point = PointAtParameter(t);
    }
    point.z = 0;
    // A crossing right at a sample is found from the chords on both sides of it, so one within
    // 1e-4 of the last is left out.
    const bool repeated = !found.empty() && Distance2D(Flat(found.back()), Flat(point)) <= 1e-4;
    if (!repeated)
      found.push_back(point);
  }
}

int TClothoid::Intersect(const TEntity* other, std::vector<T3DPoint>& points, int) const
{
  if (!other || other == this || m_samples.size() < 2)
    return 0;
  double step = 0;
  int count = 0;
  GetSampling(step, count);
  // Gathered apart from the caller's list, so the limit and the test for repeats don't count
  // points that were there before.
  std::vector<T3DPoint> found;
  for (int i = 1; i <= count && found.size() < kMostCrossings; ++i)
    RefineCrossings(other, m_t1 + (i - 1) * step, m_t1 + i * step, found);
  points.insert(points.end(), found.begin(), found.end());
  // The result says whether there was a crossing, not how many.
  return found.empty() ? 0 : 1;
}

int TClothoid::IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping*, T3DPoint* point) const
{
  // The extent is a cheap first test that spares the loop over each pair of fence edge and chord.
  if (fence.size() < 2 || !MayMeetFence(m_extent, fence))
    return 0;
  for (size_t f = 0; f < fence.size(); ++f)
    for (size_t i = 1; i < m_samples.size(); ++i) {
      T2DPoint x, y;
      // The modulo closes the fence from its last point to its first. Edges are tested, not the
      // inside, so a curve lying wholly within the fence gives 0.
      if (!IntersectSegments2D(fence[f], fence[(f + 1) % fence.size()], m_samples[i - 1], m_samples[i], &x,
                               &y))
        continue;
      if (point)
        *point = Raise(x);
      return 1;
    }
  return 0;
}

double TClothoid::HitTest(const T3DPoint& p, double tolerance, IViewMapping*) const
{
  double best = -1.0;
  const T2DPoint q = Flat(p);
  for (size_t i = 1; i < m_samples.size(); ++i) {
    const T2DPoint a = m_samples[i - 1], ab = m_samples[i] - a;
    const double l2 = ab.GetSquaredLength();
    // The clamp keeps the foot on the chord, so beyond its ends the distance is to the nearer
    // sample.
    const double t = l2 > 0 ? std::clamp(((q.x - a.x) * ab.x + (q.y - a.y) * ab.y) / l2, 0.0, 1.0) : 0.0;
    const double d = Distance2D(q, a + ScaleVector2D(t, ab));
    // The search goes on after a hit, since a later chord may be closer and the smallest distance
    // is wanted.
    if (d <= tolerance && (best < 0 || d < best))
      best = d;
  }
  return best;
}

// ---- records

void TClothoid::WriteTextRecord(std::ostream& out) const
{
  const double points[4][3] = {{m_start.x, m_start.y, m_start.z},
                               {m_end.x, m_end.y, m_end.z},
                               {m_origin.x, m_origin.y, m_origin.z},
                               {m_junction.x, m_junction.y, m_junction.z}};
  const double radii[2] = {m_firstRadius, m_secondRadius};
  const double curve[4] = {m_t1, m_t2, m_k, m_rotation};
  // The turn is stored as a sign on its own line and the K flag as one at the end, with eighteen
  // numbers between them. The last line is left open for the caller to end.
  out << "clothoid\n  " << (m_turn == 1 ? '+' : '-') << '\n';
  for (const auto& p : points)
    out << FormatRecordLine(p, 3) << '\n';
  out << FormatRecordLine(radii, 2) << '\n' << FormatRecordLine(curve, 4) << "\n  " << (m_kGiven ? '+' : '-');
}

void TClothoid::ReadTextRecord(std::istream& in)
{
  const auto readSign = [&in](int& sign) {
    std::string token;
    // Anything but a lone plus or minus fails the stream, so the caller sees a broken record as it
    // would see a bad number.
    if (!(in >> token) || (token != "+" && token != "-")) {
      in.setstate(std::ios::failbit);
      return false;
    }
    sign = token == "+" ? 1 : -1;
    return true;
  };
  int turn = 1, kGiven = 1;
  double v[18];
  if (!readSign(turn) || !ReadRecordNumbers(in, v, 18) || !readSign(kGiven))
    return;
  // In v the points fill 0 to 11, the radii 12 and 13, then t1, t2, K and the rotation. The curve
  // keeps its old state unless the whole record is read and makes a valid curve.
  if (!ValidState(turn, v[16], v[14], v[15])) {
    in.setstate(std::ios::failbit);
    return;
  }
  SetState(v, turn, v + 12, kGiven == 1);
}

// ---- fitting

int TClothoid::Fit(double k, double radius, int)
{
  const bool lineIn = dynamic_cast<TLine*>(m_incoming) != nullptr;
  const bool lineOut = dynamic_cast<TLine*>(m_outgoing) != nullptr;
  const bool arcIn = dynamic_cast<TArc*>(m_incoming) != nullptr;
  const bool arcOut = dynamic_cast<TArc*>(m_outgoing) != nullptr;
  // At least one arc is needed: between two lines there is no curvature for the transition to
  // reach.
  if (!((lineIn && arcOut) || (arcIn && lineOut) || (arcIn && arcOut)))
    return 0;
  // A k other than 0 is kept and the arc's radius is solved for; with 0 the radius is kept and K
  // is solved for. m_kGiven tells the two fits which of them is the unknown.
  if (k != 0) {
    if (!(k >= kSmallestK && k <= kLargestK))
      return 0;
    m_k = k;
    m_kGiven = 1;
  } else {
    if (!(radius > 0))
      return 0;
    m_givenRadius = radius;
    m_kGiven = 0;
  }
  return arcIn && arcOut ? FitArcArc() : FitLineArc();
}

int TClothoid::FitArcArc()
{
  // Fit has tested both types already, so the casts hold.
  auto* in = static_cast<TArc*>(m_incoming);
  auto* out = static_cast<TArc*>(m_outgoing);
  // Noted at the first fit alone, since later fits see arcs already reshaped. RemoveTransition
  // gives the outgoing arc this second radius back and takes two zeros as a curve that was not
  // fitted.
  if (m_firstRadius == 0 && m_secondRadius == 0) {
    m_firstRadius = in->GetRadius();
    m_secondRadius = out->GetRadius();
  }
  // The incoming arc keeps its circle, the outgoing one its far end and the
  // tangent there. The transition's osculating circles at its ends must be
  // those two circles: it starts at the incoming curvature and ends at the
  // outgoing one, and the distance of its two centres of curvature equals
  // that of the circles' centres.
  const double r1 = in->GetRadius();
  const double kappa1 = TurnOf(*in) / r1;
  const int sigmaOut = TurnOf(*out);
  const T3DPoint c1 = in->GetCentre();
  const T3DPoint far = out->GetEndPoint2(1);
  T3DPoint tau;
  out->GetTangentAtDistance(out->GetLength(), tau);
  // The far end and its tangent fix the arc's centre for any radius: r along the left normal
  // (-tau.y, tau.x), or to the other side for a right turn.
  const auto outgoingCentre = [&](double r) {
    return T3DPoint(far.x - r * sigmaOut * tau.y, far.y + r * sigmaOut * tau.x, 0.0);
  };
  // Puts the single unknown x where it belongs, so the same equation serves both ways of fitting.
  const auto curveOf = [&](double x, double& kk, double& r) {
    kk = m_kGiven ? m_k : x;
    r = m_kGiven ? x : m_givenRadius;
  };
  // The clothoid of turn `turn` whose signed curvature is κ has t = turn·K·κ/√π.
  const auto parameters = [&](double kk, double r, int& turn, double& t1, double& t2) {
    const double kappa2 = sigmaOut / r;
    // Chosen so that t2 comes out above t1. From radius 200 to 100, both left, the curvature grows
    // from 0.005 to 0.01 and the turn is 1; the other way round it is -1, and both parameters are
    // negative.
    turn = kappa2 > kappa1 ? 1 : -1;
    t1 = turn * kk * kappa1 / kSqrtPi;
    t2 = turn * kk * kappa2 / kSqrtPi;
  };
  const auto centreOfCurvature = [&](double kk, int turn, double t) {
    const auto [c, s] = ComputeFresnel(t, turn);
    const double phi = turn * kDrawingPi * t * t / 2;
    // Divides by t, which is not 0 here because an arc's curvature isn't.
    const double radius = kk / (turn * kSqrtPi * t); // signed
    return T3DPoint(kk * kSqrtPi * c - radius * std::sin(phi), kk * kSqrtPi * s + radius * std::cos(phi),
                    0.0);
  };
  const auto mismatch = [&](double x) {
    double kk = 0, r = 0, t1 = 0, t2 = 0;
    int turn = 1;
    curveOf(x, kk, r);
    parameters(kk, r, turn, t1, t2);
    // A distance between centres doesn't depend on where the curve lies, so position and rotation
    // drop out and one equation in x remains; they are found afterwards.
    const T3DPoint local = centreOfCurvature(kk, turn, t2).Subtract(centreOfCurvature(kk, turn, t1));
    const T3DPoint drawing = outgoingCentre(r).Subtract(c1);
    return std::hypot(local.x, local.y) - std::hypot(drawing.x, drawing.y);
  };
  // A given K fixes the start's parameter: beyond the series' domain no
  // radius helps.
  if (m_kGiven && std::abs(m_k * kappa1 / kSqrtPi) > kClothoidParameterLimit) {
    PrintMessage("\r\n%s", transitionBeyondLimitText);
    return 0;
  }
  double x = m_kGiven ? out->GetRadius() : (m_k > 0 ? m_k : out->GetRadius() / 2);
  // The outgoing end has |t| = K/(R·√π). For a given K the limit on t sets the smallest radius;
  // for a given radius it sets the largest K, where the smaller of the two radii decides.
  const double lo = m_kGiven ? m_k / (kClothoidParameterLimit * kSqrtPi) : kSmallestK;
  const double hi = m_kGiven ? 1e3 * std::max(out->GetRadius(), lo)
                             : kClothoidParameterLimit * kSqrtPi * std::min(r1, m_givenRadius);
  if (!SolveInRange(mismatch, x, lo, hi))
    return 0;
  double k = 0, r2 = 0, t1 = 0, t2 = 0;
  int turn = 1;
  curveOf(x, k, r2);
  if (!(k >= kSmallestK && k <= kLargestK) || !(r2 > 0))
    return 0;
  parameters(k, r2, turn, t1, t2);
  if (std::abs(t1) > kClothoidParameterLimit || std::abs(t2) > kClothoidParameterLimit) {
    PrintMessage("\r\n%s", transitionBeyondLimitText);
    return 0;
  }
  // The rigid motion that takes the local centres onto the circles'.
  const T3DPoint o1 = centreOfCurvature(k, turn, t1), o2 = centreOfCurvature(k, turn, t2);
  const T3DPoint c2 = outgoingCentre(r2);
  // First the angle between the two lines of centres, then the shift that puts the rotated first
  // centre on c1; the second falls on c2 because the distances agree.
  const double rotation = std::atan2(c2.y - c1.y, c2.x - c1.x) - std::atan2(o2.y - o1.y, o2.x - o1.x);
  const T3DPoint shift = c1.Subtract(Rotated(o1, rotation));
  m_k = k;
  m_givenRadius = r2;
  m_turn = turn;
  m_rotation = rotation;
  m_origin = T3DPoint(shift.x, shift.y, 0.0);
  m_t1 = t1;
  m_t2 = t2;
  // PointAtParameter reads the K, turn, rotation and origin just set, and the new arcs below need
  // these points.
  m_start = PointAtParameter(t1);
  m_end = PointAtParameter(t2);
  TArc incoming(c1, in->GetEndPoint2(0), m_start, in->GetDirection(), -1);
  TArc outgoing(c2, m_end, far, out->GetDirection(), -1);
  // The null journal means that nothing is recorded here; a caller that wants undo has to save the
  // neighbours' old geometry itself.
  in->ExchangeGeometry(&incoming, nullptr);
  out->ExchangeGeometry(&outgoing, nullptr);
  BuildSamples();
  return 1;
}

int TClothoid::FitLineArc()
{
  const bool arcFirst = dynamic_cast<TArc*>(m_incoming) != nullptr;
  auto* line = dynamic_cast<TLine*>(arcFirst ? m_outgoing : m_incoming);
  auto* arc = dynamic_cast<TArc*>(arcFirst ? m_incoming : m_outgoing);
  if (m_firstRadius == 0 && m_secondRadius == 0) {
    // -1 stands for the straight side, so that the pair is not taken for an unfitted curve.
    m_firstRadius = -1;
    m_secondRadius = arc->GetRadius();
  }
  // Worked as line, then transition, then arc: an arc-first pair is taken
  // the other way along and the curve turned round at the end.
  const int turn = arcFirst ? -TurnOf(*arc) : TurnOf(*arc);
  const T3DPoint from = line->GetEndPoint2(arcFirst ? 1 : 0);
  const T3DPoint to = line->GetEndPoint2(arcFirst ? 0 : 1);
  const T3DPoint far = arc->GetEndPoint2(arcFirst ? 0 : 1);
  T3DPoint tangent;
  arc->GetTangentAtDistance(arcFirst ? 0.0 : arc->GetLength(), tangent);
  if (arcFirst)
    tangent = ScaleVector3D(-1, tangent);
  // The line's frame: x along the line towards the junction, y to its left.
  const T3DPoint along = to.Subtract(from);
  const double lineLength = std::hypot(along.x, along.y);
  // A line of no length has no direction to build the frame on.
  if (!(lineLength > 0))
    return 0;
  const double angle = std::atan2(along.y, along.x);
  const T3DPoint q = Rotated(far.Subtract(from), -angle);
  const T3DPoint tau = Rotated(tangent, -angle);

  // The arc keeps its far end and its tangent there; its centre lies at R
  // to the side it turns to. The clothoid leaves the line at curvature 0
  // and must reach that centre's circle with its tangent and curvature:
  // the heights of the two centres agree.
  const auto centreOf = [&](double r) {
    return T3DPoint(q.x - r * turn * tau.y, q.y + r * turn * tau.x, 0.0);
  };
  const auto curveOf = [&](double x, double& kk, double& r) {
    kk = m_kGiven ? m_k : x;
    r = m_kGiven ? x : m_givenRadius;
  };
  const auto heightMismatch = [&](double x) {
    double kk = 0, r = 0;
    curveOf(x, kk, r);
    // The parameter at which the curve has the arc's radius; there the transition ends and the arc
    // begins.
    const double t = kk / (r * kSqrtPi);
    const double s = ComputeFresnel(t, turn).second;
    // Only heights are compared: sliding the start along the line changes the centre's x but not
    // its y, so x is left to be met by along0.
    return centreOf(r).y - (kk * kSqrtPi * s + turn * r * std::cos(kDrawingPi * t * t / 2));
  };
  // t = K / (R √π) stays within the series' domain.
  double x = m_kGiven ? arc->GetRadius() : (m_k > 0 ? m_k : arc->GetRadius() / 2);
  const double lo = m_kGiven ? m_k / (kClothoidParameterLimit * kSqrtPi) : kSmallestK;
  const double hi =
      m_kGiven ? 1e3 * std::max(arc->GetRadius(), lo) : kClothoidParameterLimit * kSqrtPi * m_givenRadius;
  if (!SolveInRange(heightMismatch, x, lo, hi))
    return 0;
  double k = 0, r = 0;
  curveOf(x, k, r);
  if (!(k >= kSmallestK && k <= kLargestK) || !(r > 0))
    return 0;
  const double t = k / (r * kSqrtPi);
  if (t > kClothoidParameterLimit) {
    PrintMessage("\r\n%s", transitionBeyondLimitText);
    return 0;
  }
  const T3DPoint centre = centreOf(r);
  // The start is the arc centre's x less the centre's offset from the start of the curve, which is
  // K·√π·C - r·sin φ.
  const double along0 =
      centre.x - k * kSqrtPi * ComputeFresnel(t, turn).first + r * std::sin(kDrawingPi * t * t / 2);
  // The transition must start on the line, before its junction end.
  if (along0 < -1e-9 || along0 > lineLength + 1e-9)
    return 0;

  const auto toDrawing = [&](const T3DPoint& p) {
    const T3DPoint w = Rotated(p, angle);
    return T3DPoint(from.x + w.x, from.y + w.y, 0.0);
  };
  const T3DPoint origin = toDrawing(T3DPoint(along0, 0, 0));
  m_k = k;
  m_givenRadius = r;
  m_turn = turn;
  m_origin = origin;
  m_rotation = angle;
  m_t1 = 0;
  m_t2 = t;
  // Taken while the curve still runs from line to arc. Turning it round below leaves this point
  // where it is.
  const T3DPoint junction = PointAtParameter(t);

  // Line and arc are rebuilt in their own direction, so an arc-first pair has the ends swapped
  // back.
  TLine trimmed(arcFirst ? origin : from, arcFirst ? from : origin, -1);
  TArc reshaped(toDrawing(centre), arcFirst ? far : junction, arcFirst ? junction : far, arc->GetDirection(),
                -1);
  line->ExchangeGeometry(&trimmed, nullptr);
  arc->ExchangeGeometry(&reshaped, nullptr);
  // The same step as in ReverseDirection: half a turn and negated parameters, so the curve now
  // runs from the arc to the line.
  if (arcFirst) {
    m_rotation += kDrawingPi;
    m_t1 = -t;
    m_t2 = 0;
  }
  m_start = PointAtParameter(m_t1);
  m_end = PointAtParameter(m_t2);
  BuildSamples();
  return 1;
}

int TClothoid::RemoveTransition(TCommandJournal* journal)
{
  // Two zeros mean no fit has noted its radii, so there is nothing to restore.
  if (m_firstRadius == 0 && m_secondRadius == 0)
    return 0;
  const bool arcFirst = dynamic_cast<TArc*>(m_incoming) != nullptr;
  if (arcFirst && dynamic_cast<TArc*>(m_outgoing)) {
    auto* in = static_cast<TArc*>(m_incoming);
    auto* out = static_cast<TArc*>(m_outgoing);
    // The far end and its tangent are what the fit left alone, so with the noted radius they give
    // the arc's centre again.
    const T3DPoint far = out->GetEndPoint2(1);
    T3DPoint tau;
    out->GetTangentAtDistance(out->GetLength(), tau);
    const double r = m_secondRadius;
    const int sigma = TurnOf(*out);
    // The incoming arc kept its circle in the fit and just needs its end brought back to the
    // junction.
    TArc incoming(in->GetCentre(), in->GetEndPoint2(0), m_junction, in->GetDirection(), -1);
    TArc outgoing(T3DPoint(far.x - r * sigma * tau.y, far.y + r * sigma * tau.x, 0.0), m_junction, far,
                  out->GetDirection(), -1);
    RestoreNeighbour(*in, incoming, journal);
    RestoreNeighbour(*out, outgoing, journal);
    return 1;
  }
  auto* line = dynamic_cast<TLine*>(arcFirst ? m_outgoing : m_incoming);
  auto* arc = dynamic_cast<TArc*>(arcFirst ? m_incoming : m_outgoing);
  if (!line || !arc)
    return 0;
  // The same reversed view of an arc-first pair as in FitLineArc, so that far end, tangent and
  // centre come out alike.
  const int turn = arcFirst ? -TurnOf(*arc) : TurnOf(*arc);
  const T3DPoint far = arc->GetEndPoint2(arcFirst ? 0 : 1);
  T3DPoint tau;
  arc->GetTangentAtDistance(arcFirst ? 0.0 : arc->GetLength(), tau);
  if (arcFirst)
    tau = ScaleVector3D(-1, tau);
  const double r = m_secondRadius;
  const T3DPoint centre(far.x - r * turn * tau.y, far.y + r * turn * tau.x, 0.0);
  TArc restored(centre, arcFirst ? far : m_junction, arcFirst ? m_junction : far, arc->GetDirection(), -1);
  RestoreNeighbour(*arc, restored, journal);
  TLine joined(line->GetStart(), line->GetEnd(), -1);
  // Moves the end that met the transition back to the junction: the start when the arc comes
  // first, else the end.
  joined.MoveGripPoint(m_junction, arcFirst ? 0 : 1);
  RestoreNeighbour(*line, joined, journal);
  return 1;
}

template <class Curve>
void TClothoid::RestoreNeighbour(Curve& neighbour, Curve& restored, TCommandJournal* journal)
{
  // The id goes ahead of the geometry, so that on replay the neighbour can be looked up before its
  // record is read.
  if (journal)
    journal->WriteInt(neighbour.GetId());
  neighbour.ExchangeGeometry(&restored, journal);
}

int TClothoid::ReplayNeighbour(TEntity* neighbour, TCommandJournal* journal)
{
  if (auto* line = dynamic_cast<TLine*>(neighbour)) {
    // Recording passed a second curve, so replay has to pass one too, to receive its part of the
    // record. The id written by RestoreNeighbour is not read here; the caller must have taken it
    // already.
    TLine scratch;
    return line->ExchangeGeometry(&scratch, journal);
  }
  if (auto* arc = dynamic_cast<TArc*>(neighbour)) {
    TArc scratch;
    return arc->ExchangeGeometry(&scratch, journal);
  }
  return 0;
}

void TClothoid::LinkBetween(TEntity1D* incoming, TEntity1D* outgoing)
{
  // Set directly as well as through Connect, because Fit and RemoveTransition work on these two
  // and not on the base class's links.
  m_incoming = incoming;
  m_outgoing = outgoing;
  // The pair's own link gives way to the transition.
  if (incoming->GetNextCurve() == outgoing)
    incoming->Connect(nullptr, 0);
  // Side 1 is the incoming neighbour and 0 the outgoing one, as for SaveNextLink. The direct link
  // has to be gone before these are made.
  Connect(incoming, 1);
  Connect(outgoing, 0);
}
