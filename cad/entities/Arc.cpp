/*
 * Keeps a circular arc as a centre, a normal, a radius and a counter-clockwise sweep between two
 * angles, and measures, draws, picks, edits and stores it. Once the arc is built, the direction
 * flag only tells which end the curve starts from, and distances along the curve run from that
 * end. Building from points ends in OrderArcAngles, which depends on the direction, so the
 * direction has to be set first. Grip moves, transforms and splits take the points they need from
 * the old arc before they overwrite it. Measuring and intersecting drop z and work in the XY
 * plane.
 */
#include "cad/entities/Arc.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>

#include "cad/entities/Circle.h"
#include "cad/entities/CurveGeometry.h"
#include "cad/entities/Line.h"
#include "foundation/CommandJournal.h"
#include "foundation/DoubleDCInterface.h"
#include "foundation/Intersections.h"
#include "foundation/TraceOutput.h"
#include "foundation/ViewMapping.h"
#include "graphics/TrfMatrix.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TArc, TEntity1D, 1)

namespace {

// Writes nine doubles as one block and then the direction as an integer. The read lambda in
// ExchangeGeometry takes them back by position, so a change of order or count here has to be made
// there too.
void WriteGeometry(TCommandJournal* journal, const TArc& arc)
{
  double start = 0, end = 0;
  arc.GetAngles(start, end);
  const T3DPoint& c = arc.GetCentre();
  const T3DPoint& n = arc.GetNormalVector();
  const double v[9] = {c.x, c.y, c.z, start, end, arc.GetRadius(), n.x, n.y, n.z};
  journal->Write(v, sizeof v);
  journal->WriteInt(arc.GetDirection());
}

// The plane's normal of the three points, turned to a non-negative z;
// (0, 0, 1) when they span no plane.
T3DPoint PlaneNormal(const T3DPoint& origin, const T3DPoint& onX, const T3DPoint& onXY)
{
  const T3DPoint a = onX.Subtract(origin), b = onXY.Subtract(origin);
  const T3DPoint n = a.CrossProduct(b);
  const double length = n.Length();
  // Relative to the points' distances: a tiny arc keeps its plane.
  if (!(length > 1e-12 * a.Length() * b.Length()))
    return T3DPoint(0, 0, 1);
  // Turning the normal upwards keeps one sense of counter-clockwise for points given in either
  // order, so the direction flag alone tells which way a curve runs.
  return ScaleVector3D(n.z < 0 ? -1 / length : 1 / length, n);
}

// Limit for the absolute value of each number ReadRecordBody takes; a number of exactly this size
// still passes.
constexpr double kLargestRecordCoordinate = 1e15;

// Gives p in the frame's own plane and drops its height above it, so a point off the plane counts
// as its foot on the plane.
T2DPoint InFrame(const TTrfMatrix& toLocal, const T3DPoint& p)
{
  const T3DPoint q = TransformPoint(toLocal.m, p);
  return {q.x, q.y};
}

} // namespace

TArc::TArc(const T3DPoint& centre, double radius, double start, double end, const T3DPoint& normal,
           int direction, int id)
    : m_centre(centre), m_start(start), m_end(end), m_radius(radius), m_normal(normal), m_direction(direction)
{
  SetId(id);
}

// Takes the geometry only: the base part starts from its defaults, so the other arc's id,
// attributes and links do not come along.
TArc::TArc(const TArc& other) : TEntity1D(), ICadSnapEntity()
{
  CopyGeometry(other);
}

TArc::TArc(const T3DPoint& centre, const T3DPoint& p1, const T3DPoint& p2, int direction, int id)
    : m_direction(direction)
{
  SetId(id);
  SetFromCentreAndPoints(centre, p1, p2);
}

TArc::TArc(const T3DFrame& frame, const T2DPoint& p1, const T2DPoint& p2, int direction, int id)
{
  SetId(id);
  SetFromFrame(frame, p1, p2, direction);
}

void TArc::CopyGeometry(const TArc& other)
{
  m_centre = other.m_centre;
  m_start = other.m_start;
  m_end = other.m_end;
  m_radius = other.m_radius;
  m_normal = other.m_normal;
  m_direction = other.m_direction;
}

void TArc::GetAngles(double& start, double& end) const
{
  start = m_start;
  end = m_end;
}

// Turns a polar position in the arc's plane into a drawing point. Angle zero lies wherever
// SetFromNormal puts the frame's X axis, so the stored angles have a meaning only together with
// the normal.
T3DPoint TArc::AtAngle(double a) const
{
  TTrfMatrix frame;
  frame.SetFromNormal(m_centre, m_normal);
  return TransformPoint(frame.m, T3DPoint(m_radius * std::cos(a), m_radius * std::sin(a), 0.0));
}

T3DPoint TArc::GetMidPoint() const
{
  // The plain mean lies inside the sweep because the end angle is kept above the start: 170 to 190
  // degrees gives 180, where 170 and -170 would give 0.
  return AtAngle((m_start + m_end) / 2);
}

T3DPoint TArc::GetEndPoint2(int which) const
{
  // The two tests agree for the first end of a counter-clockwise curve and for the second end of a
  // clockwise one, and both of those lie at the start angle.
  const bool atStartAngle = (which == 0) == (m_direction != 0);
  return AtAngle(atStartAngle ? m_start : m_end);
}

void TArc::SetAngles(double a1, double a2)
{
  OrderArcAngles(a1, a2, m_direction, m_start, m_end);
}

void OrderArcAngles(double a1, double a2, int direction, double& start, double& end)
{
  // A clockwise curve covers the same points as the counter-clockwise one from its end to its
  // start, hence the swap. From 135 to -135 degrees, direction 1 gives 135 to 225, a sweep of 90;
  // direction 0 gives -135 to 135, a sweep of 270.
  if (!direction)
    std::swap(a1, a2);
  // One added turn is enough for angles from atan2, which lie within half a turn of zero. Equal
  // angles are left alone and make an empty sweep, not a full circle.
  if (a2 < a1)
    a2 += 2 * kDrawingPi;
  start = a1;
  end = a2;
}

// The radius comes from p1 alone; p2 gives only the angle of the other end and need not lie on the
// circle. m_direction has to be right before the call, because SetAngles reads it.
int TArc::SetFromCentreAndPoints(const T3DPoint& centre, const T3DPoint& p1, const T3DPoint& p2)
{
  // When the centre and both points lie in one line, as for a half circle, this falls back to (0,
  // 0, 1).
  m_normal = PlaneNormal(centre, p1, p2);
  m_centre = centre;
  TTrfMatrix frame, toLocal;
  frame.SetFromNormal(centre, m_normal);
  frame.GetInverse(toLocal);
  const T2DPoint a = InFrame(toLocal, p1), b = InFrame(toLocal, p2);
  m_radius = std::hypot(a.x, a.y);
  // A point on the centre has no angle to measure. Centre, normal and a radius of 0 are already
  // stored by now.
  if (a.x == 0 && a.y == 0)
    return 0;
  SetAngles(std::atan2(a.y, a.x), std::atan2(b.y, b.x));
  return 1;
}

// Here p1 and p2 are already coordinates in the frame's plane, so no inverse matrix is needed.
// Again p1 alone sets the radius.
int TArc::SetFromFrame(const T3DFrame& frame, const T2DPoint& p1, const T2DPoint& p2, int direction)
{
  m_direction = direction;
  m_centre = frame.GetOrigin();
  m_normal = frame.GetAxis(2);
  m_radius = std::hypot(p1.x, p1.y);
  if (p1.x == 0 && p1.y == 0)
    return 0;
  SetAngles(std::atan2(p1.y, p1.x), std::atan2(p2.y, p2.x));
  return 1;
}

// Works in a frame with its origin at p1 and finds the centre where the bisectors of p1-p2 and
// p2-p3 cross. Members are written only after the last test, so a refusal leaves the arc whole.
int TArc::SetThroughThreePoints(const T3DPoint& p1, const T3DPoint& p2, const T3DPoint& p3)
{
  if (IsPointOnLine3D(p1, p2, p3))
    return 0;
  const T3DPoint normal = PlaneNormal(p1, p2, p3);
  TTrfMatrix frame, toLocal;
  frame.SetFromNormal(p1, normal);
  frame.GetInverse(toLocal);
  const T2DPoint a = InFrame(toLocal, p1), b = InFrame(toLocal, p2), c = InFrame(toLocal, p3);
  const auto bisector = [](const T2DPoint& from, const T2DPoint& to, T2DPoint& middle, T2DPoint& along) {
    const double length = Distance2D(from, to);
    middle = T2DPoint((from.x + to.x) / 2, (from.y + to.y) / 2);
    // Coinciding points get a zero direction here instead of a division by zero.
    along = length > 0 ? T2DPoint(-(to.y - from.y) / length, (to.x - from.x) / length) : T2DPoint(0, 0);
  };
  T2DPoint m1, d1, m2, d2, o;
  bisector(a, b, m1, d1);
  bisector(b, c, m2, d2);
  if (!IntersectLines2D(m1, d1, m2, d2, o))
    return 0;
  if (a.x - o.x == 0 && a.y - o.y == 0)
    return 0;
  m_normal = normal;
  m_radius = Distance2D(a, o);
  // The angles below are measured round o in the frame at p1, while AtAngle builds its frame at
  // the centre. This relies on SetFromNormal giving the same axes for the same normal at either
  // origin.
  m_centre = TransformPoint(frame.m, T3DPoint(o.x, o.y, 0));
  // The sign tells on which side of the line from a to b the point c lies. For (0,0), (1,1), (2,0)
  // it is 0 * 1 - 2 * 1 = -2, so the curve runs clockwise; the centre is (1,0) and the swept
  // angles become 0 to 180 degrees. It has to be set before SetAngles.
  m_direction = (c.y - a.y) * (b.x - a.x) - (c.x - a.x) * (b.y - a.y) > 0 ? 1 : 0;
  SetAngles(std::atan2(a.y - o.y, a.x - o.x), std::atan2(c.y - o.y, c.x - o.x));
  return 1;
}

void TArc::Serialize(CArchive& ar)
{
  TEntity1D::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_centre.x << m_centre.y << m_centre.z << m_start << m_end << m_radius << m_normal.x << m_normal.y
       << m_normal.z << std::int32_t(m_direction);
    return;
  }
  double v[9];
  for (double& x : v)
    ar >> x;
  std::int32_t direction = 0;
  ar >> direction;
  // The numbers are checked while still in locals, before the arc takes over any of them.
  RequireFinite({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]},
                "an arc with a value that is no number");
  m_centre = T3DPoint(v[0], v[1], v[2]);
  m_start = v[3];
  m_end = v[4];
  m_radius = v[5];
  m_normal = T3DPoint(v[6], v[7], v[8]);
  // Reduced to 0 or 1 because ReverseChain flips only the lowest bit: a 2 would become 3 and still
  // count as counter-clockwise.
  m_direction = direction ? 1 : 0;
}

int TArc::Draw(IDoubleDC* dc, int stateFlags, int unused)
{
  if (!TEntity::Draw(dc, stateFlags, unused))
    return 0;
  // Drawn in the XY plane, as the drawing shows its curves.
  dc->SelectStockObject(5);
  // The points go in sweep order, start angle first, whatever the direction, since the direction
  // does not change what is seen.
  dc->DrawArcCentreStartEnd(Flat(m_centre), Flat(AtAngle(m_start)), Flat(AtAngle(m_end)), true);
  dc->SetColor(1, kColorDefault);
  dc->SetLineType(0);
  return 1;
}

void TArc::GetEndPoint(T3DPoint& point, int which) const
{
  point = which == 0 || which == 1 ? GetEndPoint2(which) : m_centre;
}

void TArc::GetBoundingRect(T2DRect& rect, IViewMapping* view) const
{
  if (view) {
    rect.SetEmpty();
    constexpr int n = 32;
    for (int i = 0; i <= n; ++i) {
      // A view may tilt the arc's plane, so the quadrant points need not be the extremes there.
      // The 33 samples, both ends included, bound the arc as closely as their spacing allows.
      const T2DPoint p = view->SnapToPixelGrid(AtAngle(m_start + i * (m_end - m_start) / n));
      rect.Union(T2DRect(p, p));
    }
    return;
  }
  const T2DPoint a = Flat(GetEndPoint2(0)), b = Flat(GetEndPoint2(1));
  rect = T2DRect(a, b);
  // The quadrant points inside the sweep widen it.
  const double quarter = kDrawingPi / 2;
  // Finds the first multiple of a quarter turn inside the sweep. The cast rounds towards zero,
  // which is already upwards for a negative start, so only a positive start adds 1. From -2 to 2
  // radians k starts at int(-1.27) = -1 and takes -1, 0 and 1; 2 * 1.57 lies past the end.
  int k = (m_start > 0 ? 1 : 0) + int(m_start / quarter);
  for (int taken = 0; taken < 4 && k * quarter <= m_end; ++taken, ++k) {
    const T2DPoint q(m_centre.x + m_radius * std::cos(k * quarter),
                     m_centre.y + m_radius * std::sin(k * quarter));
    rect.Union(T2DRect(q, q));
  }
}

void TArc::GetBoundingBox(T3DBox& box, const TTrfMatrix*, int) const
{
  T2DRect r;
  GetBoundingRect(r, nullptr);
  // The box has no height: both corners take the centre's z, and the matrix is not applied.
  box.min = T3DPoint(r.x1, r.y1, m_centre.z);
  box.max = T3DPoint(r.x2, r.y2, m_centre.z);
}

int TArc::GetNormal(T3DPoint& normal) const
{
  normal = m_normal;
  return 1;
}

int TArc::GetInfoText(std::string& text) const
{
  char buffer[512];
  // The angles print in degrees as they are stored, so the end may exceed 360: a sweep from 100
  // round to 90 shows 450.
  std::snprintf(
      buffer, sizeof buffer,
      "\r\n\tARCO\t#%d\r\n\tCentro:\t X: %.2lf, Y: %.2lf, Z: %.2lf\r\n\tRaggio:\t %.2lf"
      "\r\n\tAngolo iniziale:\t %.2lf\r\n\tAngolo finale:  \t %.2lf\r\n\tLunghezza:      \t %.2lf\r\n",
      GetId(), m_centre.x, m_centre.y, m_centre.z, m_radius, m_start * 180 / kDrawingPi,
      m_end * 180 / kDrawingPi, GetLength());
  return ReportInfoText(buffer, text);
}

TEntity* TArc::CopyAttributesTo(TEntity* other) const
{
  return CopyCurveAttributes(*this, other);
}

void TArc::Transform(const TTrfMatrix& matrix, int full)
{
  m_flags &= ~efDragged;
  // Without full only the matrix's translation is used; radius, angles, normal and direction stay.
  if (!full) {
    m_centre = m_centre.Add(T3DPoint(matrix.m[12], matrix.m[13], matrix.m[14]));
    return;
  }
  // Through the curve's own start, middle and end, so that the curve keeps
  // its course (a mirror turns the sweep round).
  const T3DPoint a = TransformPoint(matrix.m, GetEndPoint2(0));
  const T3DPoint m = TransformPoint(matrix.m, GetMidPoint());
  const T3DPoint b = TransformPoint(matrix.m, GetEndPoint2(1));
  // The three points were all taken before this call, which overwrites the members they come from.
  // If the matrix brings them into one line, the call refuses and the arc stays as it was.
  SetThroughThreePoints(a, m, b);
}

TEntity1D* TArc::CreateOffset(double distance, const T3DPoint* side) const
{
  if (!side)
    return nullptr;
  // The side point only chooses between shrinking and growing: for radius 10 and distance 2 the
  // new radius is 8 or 12. A point exactly on the circle counts as outside. The angles are kept,
  // so the new ends lie on the same rays from the centre.
  const bool inside = side->Subtract(m_centre).Length() < m_radius;
  return new TArc(m_centre, inside ? m_radius - distance : m_radius + distance, m_start, m_end, m_normal,
                  m_direction, -1);
}

int TArc::ExchangeGeometry(int, TCommandJournal* journal)
{
  return ExchangeGeometry(nullptr, journal);
}

int TArc::ExchangeGeometry(TArc* other, TCommandJournal* journal)
{
  const auto read = [journal](TArc& arc) {
    double v[9];
    journal->Read(v, sizeof v);
    arc.m_direction = journal->ReadInt();
    arc.m_centre = T3DPoint(v[0], v[1], v[2]);
    // The recorded angles are already in order, so they go straight into the members without
    // SetAngles.
    arc.m_start = v[3];
    arc.m_end = v[4];
    arc.m_radius = v[5];
    arc.m_normal = T3DPoint(v[6], v[7], v[8]);
  };
  const auto write = [journal](const TArc& arc) { WriteGeometry(journal, arc); };
  return ExchangeCurveGeometry(*this, other, journal, write, read);
}

void TArc::AddGripPoints(std::vector<std::unique_ptr<TKnotArray>>& grips, int flags)
{
  // The array is added even when no flag asks for a knot. The last argument of each AddKnot is the
  // index that MoveGripPoint chooses its case by.
  grips.push_back(std::make_unique<TKnotArray>());
  TKnotArray& knots = *grips.back();
  if (flags & 1) {
    knots.AddKnot(GetEndPoint2(0), this, 1, 0);
    if (flags & 2)
      knots.AddKnot(GetEndPoint2(1), this, 1, 1);
  }
  if (flags & (2 | 8))
    knots.AddKnot(GetMidPoint(), this, 8, 2);
  // The tangent handles sit a third of the length from each end. Both tangents point along the
  // curve, so the end's handle is subtracted to lie back from the end, not beyond it.
  if (flags & 0x40) {
    const double length = GetLength();
    T3DPoint t0, t1;
    GetTangentAtDistance(0, t0);
    GetTangentAtDistance(length, t1);
    knots.AddKnot(GetEndPoint2(0).Add(ScaleVector3D(length / 3, t0)), this, 64, 3);
    knots.AddKnot(GetEndPoint2(1).Subtract(ScaleVector3D(length / 3, t1)), this, 64, 4);
  }
}

void TArc::MoveGripPoint(const T3DPoint& p, int index)
{
  // Taken before the switch, since the setters overwrite the members these points are computed
  // from.
  const T3DPoint a = GetEndPoint2(0), b = GetEndPoint2(1), m = GetMidPoint();
  switch (index) {
  case 0:
    SetThroughThreePoints(p, m, b);
    return;
  case 1:
    SetThroughThreePoints(a, m, p);
    return;
  case 2:
    SetThroughThreePoints(a, p, b);
    return;
  case 3:
  case 4: {
    // The centre lies on the normal of the handle's tangent at its end and
    // on the chord's bisector.
    const T2DPoint end = Flat(index == 3 ? a : b);
    const T2DPoint tangent = index == 3 ? Flat(p) - end : end - Flat(p);
    const T2DPoint chord = Flat(b) - Flat(a);
    const T2DPoint middle((a.x + b.x) / 2, (a.y + b.y) / 2);
    T2DPoint centre;
    // With ends (0,0) and (2,0) and the start handle at (0,1), the normal at the start is the X
    // axis and the bisector is x = 1, so the centre is (1,0). A tangent along the chord makes the
    // two lines parallel, and the arc stays as it is.
    if (!IntersectLines2D(end, T2DPoint(-tangent.y, tangent.x), middle, T2DPoint(-chord.y, chord.x), centre))
      return;
    SetFromCentreAndPoints(T3DPoint(centre.x, centre.y, m_centre.z), a, b);
    return;
  }
  default:
    return;
  }
}

void TArc::DrawGripDrag(IDoubleDC* dc, const T3DPoint& p, int, int index)
{
  if (index == -1)
    return;
  // The arc itself is changed for the drawing and then put back; the copy holds all that
  // CopyGeometry needs for that.
  TArc saved(*this);
  MoveGripPoint(p, index);
  Draw(dc, 17);
  CopyGeometry(saved);
}

double TArc::FindSnapPoint(const SSnapEntity&, const T3DPoint& cursor, const T3DPoint& reference,
                           IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                           const std::vector<SSnapEntity>& others)
{
  // DBL_MAX stands for nothing found yet. Both helpers below work on the same best, out and
  // outKind, and the return turns an untouched best into -1.
  double best = DBL_MAX;
  out = T3DPoint();
  SnapToCurvePoints(*this, GetMidPoint(), m_centre, modes, cursor, view, best, out, outKind);
  const auto find = [this](int flags, const T2DPoint& from, T2DPoint* p1, T2DPoint* p2) {
    return ArcTangentPoints(flags, from, Flat(m_centre), m_radius, m_start, m_end, p1, p2);
  };
  SnapToRoundCurve(*this, find, modes, cursor, reference, view, others, best, out, outKind);
  return best == DBL_MAX ? -1.0 : best;
}

int TArc::Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const
{
  if (!other || other == this)
    return 0;
  // Extend without swapped widens this arc to its full circle and leaves the other curve bounded.
  // With swapped it is the other way round, so this arc keeps its sweep.
  const bool extend = flags & intersectExtend;
  const bool swapped = flags & intersectSwapped;
  const T2DPoint c = Flat(m_centre);
  T2DPoint p1, p2;
  int found = 0;
  if (const auto* arc = dynamic_cast<const TArc*>(other)) {
    const T2DPoint o = Flat(arc->m_centre);
    if (!extend)
      found =
          IntersectArcs2D(c, m_radius, m_start, m_end, o, arc->m_radius, arc->m_start, arc->m_end, &p1, &p2);
    else if (swapped) // the asking arc is a full circle
      found = IntersectCircleWithArc2D(o, arc->m_radius, c, m_radius, m_start, m_end, &p1, &p2);
    else
      found = IntersectCircleWithArc2D(c, m_radius, o, arc->m_radius, arc->m_start, arc->m_end, &p1, &p2);
  } else if (const auto* circle = dynamic_cast<const TCircle*>(other)) {
    const T2DPoint o = Flat(circle->GetCentre());
    // A circle has no ends to extend, so only this arc's own sweep matters: it is dropped when
    // this arc asks with extend and respected otherwise.
    found = extend && !swapped
                ? IntersectCircles2D(c, m_radius, o, circle->GetRadius(), &p1, &p2)
                : IntersectCircleWithArc2D(o, circle->GetRadius(), c, m_radius, m_start, m_end, &p1, &p2);
  } else if (const auto* line = dynamic_cast<const TLine*>(other)) {
    const T2DPoint a = Flat(line->GetStart()), b = Flat(line->GetEnd());
    if (!extend)
      found = IntersectSegmentWithArc2D(a, b, c, m_radius, m_start, m_end, &p1, &p2);
    else if (swapped) // the line asks as an unbounded line
      found = IntersectLineWithArc2D(a, b, c, m_radius, m_start, m_end, &p1, &p2);
    else // this arc as its full circle
      found = IntersectSegmentCircle2D(a, b, c, m_radius, &p1, &p2);
  } else {
    // A type not handled above is asked in turn, with the swapped flag set. If that flag is
    // already set, both sides have been tried, and stopping here keeps them from calling each
    // other forever.
    if (swapped)
      return 0;
    return other->Intersect(this, points, intersectSwapped | (flags & intersectExtend));
  }
  return AppendFoundPoints(found, p1, p2, points);
}

int TArc::IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping*, T3DPoint* point) const
{
  T2DRect bounds;
  GetBoundingRect(bounds, nullptr);
  const auto meet = [this](const T2DPoint& a, const T2DPoint& b, T2DPoint* p1, T2DPoint* p2) {
    return IntersectSegmentWithArc2D(a, b, Flat(m_centre), m_radius, m_start, m_end, p1, p2);
  };
  return RoundCurveMeetsFence(bounds, fence, meet, point);
}

double TArc::HitTest(const T3DPoint& p, double tolerance, IViewMapping*) const
{
  const double a = std::atan2(p.y - m_centre.y, p.x - m_centre.x);
  double d = DBL_MAX;
  // atan2 stays between -180 and 180 degrees while the sweep may reach beyond, so the angle is
  // tried one turn down, as it is and one turn up. For a sweep of 135 to 225 a point at -160
  // matches as 200.
  for (const double turn : {-2.0, 0.0, 2.0})
    if (a + turn * kDrawingPi >= m_start && a + turn * kDrawingPi <= m_end)
      d = std::abs(Distance2D(Flat(p), Flat(m_centre)) - m_radius);
  // Outside the sweep d is still DBL_MAX, so only the distances to the two ends count there.
  d = std::min({d, Distance2D(Flat(p), Flat(GetEndPoint2(0))), Distance2D(Flat(p), Flat(GetEndPoint2(1)))});
  return d <= tolerance ? d : -1.0;
}

int TArc::IsInSelectionBox(const T3DBox& box, const TTrfMatrix*, int crossing) const
{
  T2DRect r;
  GetBoundingRect(r, nullptr);
  return RoundCurveInSelectionBox(*this, r, box, crossing);
}

TArc* TArc::PieceBetween(const T3DPoint& from, const T3DPoint& to) const
{
  // The builder takes its first point as the curve's start whatever the
  // direction.
  auto* piece = new TArc;
  // Set before the builder runs, because the builder orders the angles by it. The piece carries
  // geometry only, and the caller owns it.
  piece->m_direction = m_direction;
  piece->SetFromCentreAndPoints(m_centre, from, to);
  return piece;
}

TEntity1D* TArc::CreatePiece(const T3DPoint& from, const T3DPoint& to) const
{
  return PieceBetween(from, to);
}

int TArc::Trim(const TEntityList* entities, const T3DPoint& pick, TEntityList* out, IViewMapping*, int)
{
  return TrimToPieces(entities, pick, out);
}

double TArc::UnboundedDistance(const T3DPoint& p) const
{
  double s = 0;
  if (ProjectPoint(p, s))
    return s;
  const double twoPi = 2 * kDrawingPi;
  const double a = std::atan2(p.y - m_centre.y, p.x - m_centre.x);
  // How far past the end angle and short of the start angle, counter-clockwise.
  const double pastEnd = std::fmod(std::fmod(a - m_end, twoPi) + twoPi, twoPi);
  // The inner fmod may leave a negative rest, so a turn is added and the remainder taken again,
  // giving a value from 0 up to a full turn.
  const double beforeStart = std::fmod(std::fmod(m_start - a, twoPi) + twoPi, twoPi);
  const double length = GetLength();
  const double beyondCurveEnd = m_direction ? pastEnd : beforeStart;
  const double beforeCurveStart = m_direction ? beforeStart : pastEnd;
  // For radius 10, a sweep of 0 to 90 degrees and direction 1, a point at 180 is 90 past the end
  // and 180 short of the start, so the result is 15.7 + 15.7 = 31.4. A point at -45 is nearer the
  // start and gives -7.85. A tie goes to the end.
  return beyondCurveEnd <= beforeCurveStart ? length + beyondCurveEnd * m_radius
                                            : -beforeCurveStart * m_radius;
}

int TArc::Extend(const TEntityList* entities, const T3DPoint& pick, TEntity** out, IViewMapping*, int)
{
  return ExtendToPiece(entities, pick, out);
}

int TArc::GetPointAtDistance(double s, T3DPoint& point) const
{
  // Distance over radius is the angle travelled: up from the start angle, or down from the end
  // angle for a clockwise curve. The radius must not be 0, and s is not held within the length.
  const double a = m_direction ? m_start + s / m_radius : m_end - s / m_radius;
  point = T3DPoint(m_centre.x + m_radius * std::cos(a), m_centre.y + m_radius * std::sin(a), 0.0);
  return 1;
}

int TArc::ProjectPoint(const T3DPoint& point, double& s) const
{
  return ArcDistanceAtPoint(Flat(m_centre), m_radius, m_start, m_end, m_direction != 0, Flat(point), &s);
}

int TArc::GetTangentAtDistance(double s, T3DPoint& vector) const
{
  // The small allowance keeps a distance that rounding has pushed just past an end from being
  // refused.
  if (s < -1e-6 || s > GetLength() + 1e-6)
    return 0;
  // A quarter turn ahead of the radius points along a counter-clockwise curve, a quarter turn
  // behind it along a clockwise one. A clockwise curve at 90 degrees gives angle 0, so it runs
  // towards +X. The vector has unit length, and its z is left as the caller had it.
  const double a =
      m_direction ? m_start + s / m_radius + kDrawingPi / 2 : m_end - s / m_radius - kDrawingPi / 2;
  vector.x = std::cos(a);
  vector.y = std::sin(a);
  return 1;
}

double TArc::GetRadiusAtDistance(double, int isSigned) const
{
  return isSigned && !m_direction ? -m_radius : m_radius;
}

TEntity1D* TArc::SplitAt(const T3DPoint& point)
{
  double s = 0;
  // A cut exactly at either end would leave an empty piece, so it is refused and this arc stays
  // unchanged.
  if (!ProjectPoint(point, s) || s == 0 || s == GetLength())
    return nullptr;
  const T3DPoint start = GetEndPoint2(0), end = GetEndPoint2(1);
  // Both pieces are built before CopyGeometry, because PieceBetween reads this arc's centre and
  // direction. This arc then keeps the part from its start to the point, and the rest is returned.
  const std::unique_ptr<TArc> rest(PieceBetween(point, end));
  const std::unique_ptr<TArc> first(PieceBetween(start, point));
  CopyGeometry(*first);
  return CreateArcCopy(rest.get());
}

void TArc::ReverseChain(TEntity1D*)
{
  // The angles stay, because the sweep covers the same points either way; only the end that
  // GetEndPoint2 calls the start changes.
  m_direction ^= 1;
}

bool TArc::ReadRecordBody(std::istream& in)
{
  std::string sign;
  if (!std::getline(in, sign))
    return false;
  // The writer indents the sign by two blanks, so the line is trimmed before it is compared.
  const size_t first = sign.find_first_not_of(" \t\r");
  sign = first == std::string::npos ? std::string()
                                    : sign.substr(first, sign.find_last_not_of(" \t\r") - first + 1);
  // The numbers are the centre, the curve's start and its end, three each.
  double v[9];
  if (!ReadRecordNumbers(in, v, 9))
    return false;
  // Beyond this no drawing reaches, and angles of such points would not
  // write back to the same arc.
  for (const double x : v)
    if (std::abs(x) > kLargestRecordCoordinate) {
      in.setstate(std::ios::failbit);
      return false;
    }
  // Anything but a lone plus sign reads as clockwise. It is set before the points are used,
  // because the order of the angles depends on it.
  m_direction = sign == "+" ? 1 : 0;
  m_normal = T3DPoint(0, 0, 1);
  // Points that make no arc, or one too large to measure, are a damaged
  // record.
  if (!SetFromCentreAndPoints(T3DPoint(v[0], v[1], v[2]), T3DPoint(v[3], v[4], v[5]),
                              T3DPoint(v[6], v[7], v[8])) ||
      !std::isfinite(m_radius) || !std::isfinite(m_start) || !std::isfinite(m_end) ||
      !std::isfinite(GetEndPoint2(0).Length()) || !std::isfinite(GetEndPoint2(1).Length())) {
    in.setstate(std::ios::failbit);
    return false;
  }
  return true;
}

void TArc::ReadTextRecord(std::istream& in)
{
  if (!ReadRecordBody(in))
    return;
  // An arc whose own record would not read back (a radius below the
  // record's fifteen decimals, say) is refused as damaged too.
  std::ostringstream text;
  // The trial run goes through a second arc, so this one keeps the values it has read.
  // WriteTextRecord puts the keyword line first, and ReadRecordBody expects it to be consumed
  // already.
  WriteTextRecord(text);
  std::istringstream again(text.str());
  std::string keyword;
  TArc copy;
  if (!std::getline(again, keyword) || !copy.ReadRecordBody(again))
    in.setstate(std::ios::failbit);
}

// Neither radius nor normal is written, since the reader derives both from the centre and the
// ends. The ends go out in curve order to match the sign, and no line break follows the last line.
void TArc::WriteTextRecord(std::ostream& out) const
{
  const T3DPoint a = GetEndPoint2(0), b = GetEndPoint2(1);
  const double c[3] = {m_centre.x, m_centre.y, m_centre.z};
  const double s[3] = {a.x, a.y, a.z};
  const double e[3] = {b.x, b.y, b.z};
  out << "arc\n  " << (m_direction ? '+' : '-') << '\n'
      << FormatRecordLine(c, 3) << '\n'
      << FormatRecordLine(s, 3) << '\n'
      << FormatRecordLine(e, 3);
}
