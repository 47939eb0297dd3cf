/*
 * Gives construction lines, circles and points their behaviour: drawing, picking, snapping,
 * intersecting, dragging, journalled edits, and saving to an archive or to text. The line and the
 * point hold their own coordinates, while the circle wraps a TCircle and forwards most calls to
 * it, adding its own identity, colour and record keyword. An intersection between a line and a
 * circle is worked out on the circle's side. Text leaves through WriteTextRecord and comes back
 * through ReadConstructionTextRecords, which recognises the keyword and hands only the value lines
 * to ReadTextRecord, so the writers and that reader must agree on keywords and line counts.
 */
#include "cad/entities/Construction.h"

#include <cfloat>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

#include "cad/entities/Circle.h"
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

IMPLEMENT_SERIAL(TBuildLine, TEntity, 1)
IMPLEMENT_SERIAL(TBuildCircle, TEntity, 1)
IMPLEMENT_SERIAL(TBuildPoint, TEntity, 1)

namespace {

// Construction geometry is drawn dashed.
constexpr int kConstructionLineType = 2;

// Puts the context back to the default colour and line type 0, so that what is drawn next does not
// inherit the dashes.
void EndDrawing(IDoubleDC* dc)
{
  dc->SetColor(1, kColorDefault);
  dc->SetLineType(0);
}

// A zero vector comes back unchanged instead of being divided by zero, so callers must expect a
// result of length 0.
T3DPoint Unit(const T3DPoint& v)
{
  const double length = v.Length();
  return length > 0 ? ScaleVector3D(1 / length, v) : v;
}

// Within 2^-23: a float's precision, as the plane test has always used.
constexpr double kPlaneTolerance = 1.0 / (1 << 23);

// The point's z through the matrix.
bool InPlane(const TTrfMatrix& plane, const T3DPoint& p)
{
  return std::abs(TransformPoint(plane.m, p).z) < kPlaneTolerance;
}

// Stores raw doubles with no count or tag in front. The reader must therefore ask for the same
// number of values in the same order.
void WriteValues(TCommandJournal* journal, const double* values, size_t count)
{
  journal->Write(values, count * sizeof(double));
}

void ReadValues(TCommandJournal* journal, double* values, size_t count)
{
  journal->Read(values, count * sizeof(double));
}

// A record's integer, written as a number line.
bool ReadRecordInt(std::istream& in, int& value)
{
  double v = 0;
  if (!ReadRecordNumbers(in, &v, 1))
    return false;
  // The number arrives as a double, so 2.5 or a value beyond the int range must be refused before
  // the cast, which would be undefined for the latter. A NaN fails too, as it never equals its own
  // floor. The test is symmetric, so -2147483648 is also refused. Setting failbit lets the caller
  // see the damage in the stream state.
  if (v != std::floor(v) || std::abs(v) > 2147483647.0) {
    in.setstate(std::ios::failbit);
    return false;
  }
  value = int(v);
  return true;
}

} // namespace

// Turns the XY part a quarter turn anticlockwise and drops z: (3, 4, 7) gives (-4, 3, 0), then
// (-0.8, 0.6, 0). A vector whose XY length is not zero but at most 1e-10 comes back turned but not
// scaled.
T3DPoint LeftNormalXY(const T3DPoint& v)
{
  T3DPoint n = (v.x == 0 && v.y == 0) ? T3DPoint(1, 0, 0) : T3DPoint(-v.y, v.x, 0);
  const double length = n.Length();
  if (length > 1e-10)
    n = ScaleVector3D(1 / length, n);
  return n;
}

// ---- construction line

TBuildLine::TBuildLine()
{
  m_colour = kConstructionColour;
}

TBuildLine::TBuildLine(const T3DPoint& base, const T3DPoint& second, int id) : m_base(base), m_second(second)
{
  // The colour is an inherited member, so it is assigned here and cannot go in the initialiser
  // list.
  m_colour = kConstructionColour;
  SetId(id);
}

void TBuildLine::Serialize(CArchive& ar)
{
  TEntity::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_base.x << m_base.y << m_base.z << m_second.x << m_second.y << m_second.z;
    return;
  }
  double v[6];
  for (double& x : v)
    ar >> x;
  // The values are checked while still in a local array, before either point is overwritten.
  RequireFinite({v[0], v[1], v[2], v[3], v[4], v[5]},
                "a construction line with a coordinate that is no number");
  m_base = T3DPoint(v[0], v[1], v[2]);
  m_second = T3DPoint(v[3], v[4], v[5]);
}

int TBuildLine::Draw(IDoubleDC* dc, int stateFlags, int unused)
{
  if (!TEntity::Draw(dc, stateFlags, unused))
    return 0;
  dc->SetLineType(kConstructionLineType);
  dc->DrawScreenAligned(Flat(m_base), Flat(m_second), false);
  EndDrawing(dc);
  return 1;
}

void TBuildLine::GetEndPoint(T3DPoint& point, int which) const
{
  point = which == 0 ? m_base : m_second;
}

int TBuildLine::GetInfoText(std::string& text) const
{
  // When both points coincide the direction stays (0, 0, 0), and atan2 then reports an angle of 0.
  // The angle is measured in XY in degrees from -180 to 180, so a direction of (0, -1, 0) shows as
  // -90.
  const T3DPoint d = Unit(m_second.Subtract(m_base));
  char buffer[512];
  // snprintf cuts the text at the buffer's end, so huge coordinates shorten the report and cannot
  // overrun it.
  std::snprintf(buffer, sizeof buffer,
                "\r\n\tLINEA DI COSTRUZIONE\t#%d\r\n\tPunto base:\t X = %.2lf, Y = %.2lf, Z = %.2lf"
                "\r\n\tDirezione Dx: %.2lf \tDy: %.2lf \tDz:%.2lf \r\n\tAngolo: %.2lf\r\n",
                GetId(), m_base.x, m_base.y, m_base.z, d.x, d.y, d.z,
                std::atan2(d.y, d.x) * 180 / kDrawingPi);
  return ReportInfoText(buffer, text);
}

void TBuildLine::CopyGeometry(const TBuildLine& other)
{
  m_base = other.m_base;
  m_second = other.m_second;
  m_tag = other.m_tag;
}

// With no target a new line is made, which the caller then owns. A target of another type gives
// null and is left untouched.
TEntity* TBuildLine::CopyAttributesTo(TEntity* other) const
{
  TBuildLine* target = other ? dynamic_cast<TBuildLine*>(other) : new TBuildLine;
  if (!target)
    return nullptr;
  TEntity::CopyAttributesTo(target);
  target->m_base = m_base;
  target->m_second = m_second;
  return target;
}

// Without full, only the translation in elements 12 to 14 is applied, and any rotation or scale in
// the matrix is ignored. Both points move by the same vector, so the direction is kept. Either way
// the dragged flag is cleared.
void TBuildLine::Transform(const TTrfMatrix& matrix, int full)
{
  m_flags &= ~efDragged;
  if (full) {
    m_base = TransformPoint(matrix.m, m_base);
    m_second = TransformPoint(matrix.m, m_second);
    return;
  }
  const T3DPoint t(matrix.m[12], matrix.m[13], matrix.m[14]);
  m_base = m_base.Add(t);
  m_second = m_second.Add(t);
}

TEntity* TBuildLine::CreateOffset(double distance, const T3DPoint* side) const
{
  if (!side)
    return nullptr;
  // The offset is worked out in a plane frame with its origin at the base point, u along the line
  // and v across it, then carried back to space. This lets a 2D segment offset serve a line of any
  // direction.
  const T3DPoint u = Unit(m_second.Subtract(m_base));
  const double length = m_second.Subtract(m_base).Length();
  if (!(length > 0))
    return nullptr;
  // The side point fixes the frame's second axis, unless it lies on the
  // line: then the left side in XY.
  const T3DPoint w = side->Subtract(m_base);
  // Removing the part of w along u leaves the perpendicular from the line to the side point. For a
  // line along X from the origin and a side point (3, -2, 0), w.Dot(u) is 3, across is (0, -2, 0)
  // and v becomes (0, -1, 0), pointing to the side point.
  const T3DPoint across = w.Subtract(ScaleVector3D(w.Dot(u), u));
  // The threshold grows with the side point's distance from the base, because the rounding error
  // left in across grows with it. A fixed one would take noise from a far point on the line for a
  // real direction.
  const T3DPoint v = across.Length() > 1e-12 * std::max(1.0, w.Length()) ? Unit(across) : LeftNormalXY(u);
  const T2DSegment shifted = T2DSegment{T2DPoint(0, 0), T2DPoint(length, 0)}.GetOffset(distance);
  const auto toWorld = [&](const T2DPoint& p) {
    return m_base.Add(ScaleVector3D(p.x, u)).Add(ScaleVector3D(p.y, v));
  };
  return new TBuildLine(toWorld(shifted.start), toWorld(shifted.GetEndPoint()), -1);
}

// Passing nullptr selects the overload that takes another line. A literal 0 would match this int
// overload instead and recurse without end.
int TBuildLine::ExchangeGeometry(int, TCommandJournal* journal)
{
  return ExchangeGeometry(nullptr, journal);
}

int TBuildLine::ExchangeGeometry(TBuildLine* other, TCommandJournal* journal)
{
  // The write and read lambdas must stay mirror images: six doubles, base before second, then the
  // tag. A value added to one and not the other would shift everything read from the journal after
  // it.
  const auto write = [journal](const TBuildLine& line) {
    const double v[6] = {line.m_base.x,   line.m_base.y,   line.m_base.z,
                         line.m_second.x, line.m_second.y, line.m_second.z};
    WriteValues(journal, v, 6);
    journal->WriteInt(line.m_tag);
  };
  const auto read = [journal](TBuildLine& line) {
    double v[6];
    ReadValues(journal, v, 6);
    line.m_base = T3DPoint(v[0], v[1], v[2]);
    line.m_second = T3DPoint(v[3], v[4], v[5]);
    line.m_tag = journal->ReadInt();
  };
  return ExchangeCurveGeometry(*this, other, journal, write, read);
}

// An array is added even when bit 1 of flags is off; it is then empty. The knots carry 0 for the
// base and 1 for the second point, the numbers MoveGripPoint takes.
void TBuildLine::AddGripPoints(std::vector<std::unique_ptr<TKnotArray>>& grips, int flags)
{
  grips.push_back(std::make_unique<TKnotArray>());
  if (flags & 1) {
    grips.back()->AddKnot(m_base, this, 1, 0);
    grips.back()->AddKnot(m_second, this, 1, 1);
  }
}

void TBuildLine::MoveGripPoint(const T3DPoint& p, int index)
{
  (index ? m_second : m_base) = p;
}

void TBuildLine::DrawGripDrag(IDoubleDC* dc, const T3DPoint& p, int, int index)
{
  // MoveGripPoint would take -1 for the second point, so this index has to be stopped here.
  if (index == -1)
    return;
  // The preview really moves the line, draws it and then puts both points back, so the line ends
  // unchanged and nothing reaches the journal.
  const T3DPoint base = m_base, second = m_second;
  MoveGripPoint(p, index);
  Draw(dc, 17);
  m_base = base;
  m_second = second;
}

// Tries each requested mode in turn, with best carried through all the tests so that they compete
// with each other. The result is negative when none of them found a point, since 0 is a valid
// distance.
double TBuildLine::FindSnapPoint(const SSnapEntity&, const T3DPoint& cursor, const T3DPoint& reference,
                                 IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                                 const std::vector<SSnapEntity>& others)
{
  double best = DBL_MAX;
  out = T3DPoint();
  T3DPoint foot;
  if ((modes & snapNearest) && ProjectPointOnLine3D(cursor, m_base, m_second, &foot))
    TestSnapPoint(best, out, cursor, foot, snapNearest, outKind, view);
  if (modes & snapIntersection)
    SnapToIntersections(*this, others, cursor, best, out, outKind, view);
  // The foot is dropped from the reference point, but it is still tested against the cursor.
  if ((modes & snapPerpendicular) && ProjectPointOnLine3D(reference, m_base, m_second, &foot))
    TestSnapPoint(best, out, cursor, foot, snapPerpendicular, outKind, view);
  return best == DBL_MAX ? -1.0 : best;
}

int TBuildLine::Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const
{
  if (!other || other == this)
    return 0;
  // Two construction lines meet in their flattened form. Anything but a single common point, as
  // with parallel lines, adds nothing to points.
  if (const auto* line = dynamic_cast<const TBuildLine*>(other)) {
    T2DPoint p;
    if (IntersectLinesByPoints2D(Flat(m_base), Flat(m_second), Flat(line->m_base), Flat(line->m_second),
                                 &p) != 1)
      return 0;
    points.push_back(Raise(p));
    return 1;
  }
  // The circle does the work for this pair. The swapped flag marks a question already handed over
  // once, so that two entities cannot keep passing it back and forth.
  if (dynamic_cast<const TBuildCircle*>(other))
    return (flags & intersectSwapped) ? 0 : other->Intersect(this, points, intersectSwapped);
  // The curves know an unbounded line: a line that asks with the extend
  // flag.
  const TLine asking(m_base, m_second, -1);
  return asking.Intersect(other, points, intersectExtend);
}

// Reports the first fence edge, in the fence's own order, that meets the line, which need not be
// the one nearest the base point.
int TBuildLine::IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const
{
  if (fence.size() < 2)
    return 0;
  const T2DPoint a = view ? view->SnapToPixelGrid(m_base) : Flat(m_base);
  const T2DPoint b = view ? view->SnapToPixelGrid(m_second) : Flat(m_second);
  const T2DPoint ab = b - a;
  // A line seen end on collapses to one point in the view. It has no direction there, and the
  // division by the squared length below would fail.
  if (!(ab.GetSquaredLength() > 0))
    return 0;
  // The modulo closes the fence: with four corners, the last edge runs from corner 3 back to
  // corner 0.
  for (size_t i = 0; i < fence.size(); ++i) {
    T2DPoint x, y;
    if (!IntersectSegmentWithLine2D(a, b, fence[i], fence[(i + 1) % fence.size()], &x, &y))
      continue;
    if (point) {
      // t is the hit's position along the line, measured in view coordinates and then applied to
      // the points in space. With a = (0, 0), ab = (10, 0) and a hit at (25, 0), t is 2.5. It may
      // be negative or above 1 because the line has no ends.
      const double t = ((x.x - a.x) * ab.x + (x.y - a.y) * ab.y) / ab.GetSquaredLength();
      *point = m_base.Add(ScaleVector3D(t, m_second.Subtract(m_base)));
    }
    return 1;
  }
  return 0;
}

double TBuildLine::HitTest(const T3DPoint& p, double tolerance, IViewMapping*) const
{
  const T2DPoint a = Flat(m_base), ab = Flat(m_second) - a, q = Flat(p) - a;
  const double length = std::sqrt(ab.GetSquaredLength());
  // The cross product divided by the length is the distance to the unbounded line: for (0, 0) to
  // (10, 0) and the point (20, 3) it is 30 / 10 = 3, although the point lies past the second
  // point. If the two points coincide, the distance to the base is used.
  const double d = length > 0 ? std::abs(ab.x * q.y - ab.y * q.x) / length : std::sqrt(q.GetSquaredLength());
  return d <= tolerance ? d : -1.0;
}

int TBuildLine::LiesInPlane(const TTrfMatrix& plane) const
{
  return InPlane(plane, m_base) && InPlane(plane, m_second) ? 1 : 0;
}

// Everything is read into locals first, so a failed record leaves the line as it was, with the
// failure visible in the stream.
void TBuildLine::ReadTextRecord(std::istream& in)
{
  double v[6];
  int tag = 0;
  if (!ReadRecordNumbers(in, v, 6) || !ReadRecordInt(in, tag))
    return;
  m_base = T3DPoint(v[0], v[1], v[2]);
  m_second = T3DPoint(v[3], v[4], v[5]);
  m_tag = tag;
}

// Writes the keyword and three value lines, the number ReadConstructionTextRecords expects. No
// newline ends the record; WriteConstructionTextRecords puts one between records.
void TBuildLine::WriteTextRecord(std::ostream& out) const
{
  const double a[3] = {m_base.x, m_base.y, m_base.z};
  const double b[3] = {m_second.x, m_second.y, m_second.z};
  out << "buildline\n" << FormatRecordLine(a, 3) << '\n' << FormatRecordLine(b, 3) << "\n  " << m_tag;
}

// ---- construction circle: the geometry and its measures are those of a
// full circle, kept in m_circle.

TBuildCircle::TBuildCircle()
{
  m_colour = kConstructionColour;
}

TBuildCircle::TBuildCircle(const T3DPoint& centre, double radius, const T3DPoint& normal, int id)
    : m_circle(centre, radius, normal, -1)
{
  m_colour = kConstructionColour;
  SetId(id);
}

// The new values first go into a temporary circle, which m_circle then takes over. The null
// journal means that nothing is recorded for undo.
void TBuildCircle::SetGeometry(const T3DPoint& centre, double radius, const T3DPoint& normal)
{
  TCircle circle(centre, radius, normal, -1);
  m_circle.ExchangeGeometry(&circle, nullptr);
}

void TBuildCircle::Serialize(CArchive& ar)
{
  TEntity::Serialize(ar);
  const T3DPoint& c = GetCentre();
  const T3DPoint& n = m_circle.GetNormalVector();
  if (ar.IsStoring()) {
    // The radius is stored last, after the normal, while SetGeometry takes it second; hence v[6]
    // stands in the middle of the call below.
    ar << c.x << c.y << c.z << n.x << n.y << n.z << GetRadius();
    return;
  }
  double v[7];
  for (double& x : v)
    ar >> x;
  RequireFinite({v[0], v[1], v[2], v[3], v[4], v[5], v[6]},
                "a construction circle with a value that is no number");
  SetGeometry(T3DPoint(v[0], v[1], v[2]), v[6], T3DPoint(v[3], v[4], v[5]));
}

int TBuildCircle::Draw(IDoubleDC* dc, int stateFlags, int unused)
{
  if (!TEntity::Draw(dc, stateFlags, unused))
    return 0;
  dc->SetLineType(kConstructionLineType);
  dc->SelectStockObject(5); // hollow brush
  dc->DrawCircle(Flat(GetCentre()), GetRadius(), false);
  EndDrawing(dc);
  return 1;
}

void TBuildCircle::GetEndPoint(T3DPoint& point, int) const
{
  point = GetCentre();
}

void TBuildCircle::GetBoundingRect(T2DRect& rect, IViewMapping* view) const
{
  m_circle.GetBoundingRect(rect, view);
}

int TBuildCircle::GetNormal(T3DPoint& normal) const
{
  return m_circle.GetNormal(normal);
}

int TBuildCircle::GetInfoText(std::string& text) const
{
  const T3DPoint& c = GetCentre();
  const double r = GetRadius();
  char buffer[512];
  std::snprintf(buffer, sizeof buffer,
                "\r\n\tCERCHIO DI COSTRUZIONE\t#%d\r\n\tCentro:\t X = %.2lf, Y = %.2lf, Z = %.2lf"
                "\r\n\tRaggio: %.2lf\r\n\tCirconferenza: %.2lf\r\n\tArea: %.2lf\r\n",
                GetId(), c.x, c.y, c.z, r, 2 * kDrawingPi * r, kDrawingPi * r * r);
  return ReportInfoText(buffer, text);
}

void TBuildCircle::CopyGeometry(const TBuildCircle& other)
{
  // Only the geometry is taken over; id and colour stay this circle's own.
  SetGeometry(other.GetCentre(), other.GetRadius(), other.m_circle.GetNormalVector());
}

TEntity* TBuildCircle::CopyAttributesTo(TEntity* other) const
{
  return CopyCurveAttributes(*this, other);
}

void TBuildCircle::Transform(const TTrfMatrix& matrix, int full)
{
  m_flags &= ~efDragged;
  m_circle.Transform(matrix, full);
}

TEntity* TBuildCircle::CreateOffset(double distance, const T3DPoint*) const
{
  // The side point is not consulted, so the sign of distance alone decides: a radius of 5 with -2
  // gives 3, with 2 gives 7.
  return new TBuildCircle(GetCentre(), GetRadius() + distance, m_circle.GetNormalVector(), -1);
}

int TBuildCircle::ExchangeGeometry(int, TCommandJournal* journal)
{
  return ExchangeGeometry(nullptr, journal);
}

int TBuildCircle::ExchangeGeometry(TBuildCircle* other, TCommandJournal* journal)
{
  // Unwraps the other construction circle, so the journal holds just what TCircle writes for
  // itself.
  return m_circle.ExchangeGeometry(other ? &other->m_circle : nullptr, journal);
}

void TBuildCircle::AddGripPoints(std::vector<std::unique_ptr<TKnotArray>>& grips, int flags)
{
  // The circle's grips, handed by this entity.
  const size_t first = grips.size();
  // m_circle's knots name m_circle as their entity, and a drag through them would bypass this
  // object. Only the arrays added from first onwards are redirected, since earlier ones belong to
  // other entities.
  m_circle.AddGripPoints(grips, flags);
  for (size_t i = first; i < grips.size(); ++i)
    for (int k = 0; k < grips[i]->GetSize(); ++k)
      grips[i]->GetAt(k)->entity = this;
}

void TBuildCircle::MoveGripPoint(const T3DPoint& p, int index)
{
  m_circle.MoveGripPoint(p, index);
}

void TBuildCircle::DrawGripDrag(IDoubleDC* dc, const T3DPoint& p, int, int index)
{
  if (index == -1)
    return;
  // Copies, not references: GetCentre refers into m_circle, which the move below changes. The
  // normal is not saved but read back from the circle afterwards.
  const T3DPoint centre = GetCentre();
  const double radius = GetRadius();
  MoveGripPoint(p, index);
  Draw(dc, 17);
  SetGeometry(centre, radius, m_circle.GetNormalVector());
}

double TBuildCircle::FindSnapPoint(const SSnapEntity& candidate, const T3DPoint& cursor,
                                   const T3DPoint& reference, IViewMapping* view, int modes, T3DPoint& out,
                                   int& outKind, const std::vector<SSnapEntity>& others)
{
  return m_circle.FindSnapPoint(candidate, cursor, reference, view, modes, out, outKind, others);
}

// Both wrappers are opened here: another construction circle is passed on as its inner TCircle,
// and a construction line is solved directly as unbounded. What remains goes to TCircle. The line
// case never calls the line back, so the exchange between the two classes ends here.
int TBuildCircle::Intersect(const TEntity* other, std::vector<T3DPoint>& points, int) const
{
  if (!other || other == this)
    return 0;
  if (const auto* circle = dynamic_cast<const TBuildCircle*>(other))
    return m_circle.Intersect(&circle->m_circle, points, 0);
  if (const auto* line = dynamic_cast<const TBuildLine*>(other)) {
    T2DPoint p1, p2;
    const int found = IntersectLineCircle2D(Flat(line->GetBase()), Flat(line->GetSecond()), Flat(GetCentre()),
                                            GetRadius(), &p1, &p2);
    return AppendFoundPoints(found, p1, p2, points);
  }
  return m_circle.Intersect(other, points, 0);
}

int TBuildCircle::IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view,
                                  T3DPoint* point) const
{
  return m_circle.IntersectsFence(fence, view, point);
}

double TBuildCircle::HitTest(const T3DPoint& p, double tolerance, IViewMapping* view) const
{
  return m_circle.HitTest(p, tolerance, view);
}

// The plane's normal is read from elements 2, 6 and 10, the factors that produce z in the matrix.
// The circle's normal must match it in direction as well: with a plane normal of (0, 0, 1), a
// circle with normal (0, 0, -1) answers 0 even when its centre lies in the plane.
int TBuildCircle::LiesInPlane(const TTrfMatrix& plane) const
{
  const double* m = plane.m;
  const T3DPoint& n = m_circle.GetNormalVector();
  const bool sameNormal = std::abs(n.x - m[2]) < kPlaneTolerance && std::abs(n.y - m[6]) < kPlaneTolerance &&
                          std::abs(n.z - m[10]) < kPlaneTolerance;
  return InPlane(plane, GetCentre()) && sameNormal ? 1 : 0;
}

void TBuildCircle::ReadTextRecord(std::istream& in)
{
  // The values of a circle's record.
  m_circle.ReadTextRecord(in);
}

// The circle's own record is prefixed so that its leading "circle" becomes the keyword
// "buildcircle", which the reader looks for.
void TBuildCircle::WriteTextRecord(std::ostream& out) const
{
  std::ostringstream circle;
  m_circle.WriteTextRecord(circle);
  out << "build" << circle.str();
}

// ---- construction point

std::vector<TPointSymbol>& GetPointSymbols()
{
  // Created on the first call, so code that runs during static initialisation can already add
  // symbols. Points refer to entries by position, so reordering the list changes what existing
  // points look like.
  static std::vector<TPointSymbol> symbols;
  return symbols;
}

TBuildPoint::TBuildPoint()
{
  m_colour = kConstructionColour;
}

TBuildPoint::TBuildPoint(const T3DPoint& point, int id, int symbol) : m_point(point), m_symbol(symbol)
{
  m_colour = kConstructionColour;
  SetId(id);
}

void TBuildPoint::Serialize(CArchive& ar)
{
  TEntity::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_point.x << m_point.y << m_point.z;
    return;
  }
  double v[3];
  for (double& x : v)
    ar >> x;
  RequireFinite({v[0], v[1], v[2]}, "a construction point with a coordinate that is no number");
  m_point = T3DPoint(v[0], v[1], v[2]);
}

int TBuildPoint::Draw(IDoubleDC* dc, int stateFlags, int unused)
{
  if (!TEntity::Draw(dc, stateFlags, unused))
    return 0;
  const std::vector<TPointSymbol>& symbols = GetPointSymbols();
  // An index outside the list, or an entry that holds no function, falls back to the standard
  // marker. The marker needs a TDoubleDC; on another kind of context nothing is drawn, yet the
  // call still returns 1.
  if (m_symbol >= 0 && size_t(m_symbol) < symbols.size() && symbols[size_t(m_symbol)])
    symbols[size_t(m_symbol)](dc, m_point);
  else if (auto* context = dynamic_cast<TDoubleDC*>(dc))
    DrawPointMarker(context, m_point, 3);
  EndDrawing(dc);
  return 1;
}

void TBuildPoint::GetEndPoint(T3DPoint& point, int) const
{
  point = m_point;
}

void TBuildPoint::GetBoundingRect(T2DRect& rect, IViewMapping* view) const
{
  const T2DPoint p = view ? view->SnapToPixelGrid(m_point) : Flat(m_point);
  // The rectangle has no extent: both corners are the point, in view coordinates when a view is
  // given.
  rect = T2DRect(p, p);
}

int TBuildPoint::GetInfoText(std::string& text) const
{
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "\r\n\tPUNTO\t#%d\r\n\tX = %.2lf, Y = %.2lf, Z = %.2lf\r\n", GetId(),
                m_point.x, m_point.y, m_point.z);
  return ReportInfoText(buffer, text);
}

TEntity* TBuildPoint::CopyAttributesTo(TEntity* other) const
{
  return CopyCurveAttributes(*this, other);
}

void TBuildPoint::Transform(const TTrfMatrix& matrix, int full)
{
  // As for the line, a call without full takes only the translation from the matrix.
  m_flags &= ~efDragged;
  m_point = full ? TransformPoint(matrix.m, m_point)
                 : m_point.Add(T3DPoint(matrix.m[12], matrix.m[13], matrix.m[14]));
}

int TBuildPoint::ExchangeGeometry(int, TCommandJournal* journal)
{
  return ExchangeGeometry(nullptr, journal);
}

int TBuildPoint::ExchangeGeometry(TBuildPoint* other, TCommandJournal* journal)
{
  // The symbol is not part of the exchange, so an edit or its undo leaves it alone.
  const auto write = [journal](const TBuildPoint& p) {
    const double v[3] = {p.m_point.x, p.m_point.y, p.m_point.z};
    WriteValues(journal, v, 3);
  };
  const auto read = [journal](TBuildPoint& p) {
    double v[3];
    ReadValues(journal, v, 3);
    p.m_point = T3DPoint(v[0], v[1], v[2]);
  };
  return ExchangeCurveGeometry(*this, other, journal, write, read);
}

void TBuildPoint::AddGripPoints(std::vector<std::unique_ptr<TKnotArray>>& grips, int flags)
{
  grips.push_back(std::make_unique<TKnotArray>());
  if (flags & 1)
    grips.back()->AddKnot(m_point, this, 1, 0);
}

void TBuildPoint::MoveGripPoint(const T3DPoint& p, int index)
{
  if (index != -1)
    m_point = p;
}

// Needs no test of its own for index -1, as MoveGripPoint ignores it; the point is then drawn
// where it stands.
void TBuildPoint::DrawGripDrag(IDoubleDC* dc, const T3DPoint& p, int, int index)
{
  const T3DPoint point = m_point;
  MoveGripPoint(p, index);
  Draw(dc, 17);
  m_point = point;
}

double TBuildPoint::FindSnapPoint(const SSnapEntity&, const T3DPoint& cursor, const T3DPoint&,
                                  IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                                  const std::vector<SSnapEntity>&)
{
  double best = DBL_MAX;
  out = T3DPoint();
  // Either mode bit offers the same point. If 0x80 is set it is the kind reported, even when
  // snapNearest is requested too.
  if (modes & (snapNearest | 0x80))
    TestSnapPoint(best, out, cursor, m_point, (modes & 0x80) ? 0x80 : snapNearest, outKind, view);
  return best == DBL_MAX ? -1.0 : best;
}

int TBuildPoint::IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view,
                                 T3DPoint* point) const
{
  // A point meets the aperture when it lies in the fence's bounds.
  if (fence.empty())
    return 0;
  const T2DPoint p = view ? view->SnapToPixelGrid(m_point) : Flat(m_point);
  // Starting from the first corner means that only the fence's own corners shape the bounds. For
  // the triangle (0, 0), (4, 0), (4, 4) they span 0 to 4 both ways, so a point at (1, 3) counts
  // although it lies outside the triangle. Points on the border count as well.
  T2DRect bounds(fence[0], fence[0]);
  for (const T2DPoint& corner : fence)
    bounds.Union(T2DRect(corner, corner));
  bounds.Normalize();
  const bool inside = p.x >= bounds.x1 && p.x <= bounds.x2 && p.y >= bounds.y1 && p.y <= bounds.y2;
  if (inside && point)
    *point = m_point;
  return inside ? 1 : 0;
}

double TBuildPoint::HitTest(const T3DPoint& p, double tolerance, IViewMapping*) const
{
  const double d = Distance2D(Flat(p), Flat(m_point));
  // A direct hit returns 0, so callers must test for a negative value, not for zero, to detect a
  // miss.
  return d <= tolerance ? d : -1.0;
}

int TBuildPoint::LiesInPlane(const TTrfMatrix& plane) const
{
  return InPlane(plane, m_point) ? 1 : 0;
}

void TBuildPoint::ReadTextRecord(std::istream& in)
{
  double v[3];
  if (ReadRecordNumbers(in, v, 3))
    m_point = T3DPoint(v[0], v[1], v[2]);
}

void TBuildPoint::WriteTextRecord(std::ostream& out) const
{
  const double p[3] = {m_point.x, m_point.y, m_point.z};
  out << "buildpoint\n" << FormatRecordLine(p, 3);
}

// ---- text records

int ReadConstructionTextRecords(std::istream& in, std::vector<std::unique_ptr<TEntity>>& entities,
                                std::string& error)
{
  // The whole stream is split into lines before parsing, so a record's length can be checked up
  // front and errors can name a line. The length limit is applied before a trailing carriage
  // return is removed, so that character counts towards it.
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.size() > kLongestRecordLine) {
      error = "line " + std::to_string(lines.size() + 1) + " is too long for a construction record";
      return 0;
    }
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  std::vector<std::unique_ptr<TEntity>> read;
  for (size_t i = 0; i < lines.size();) {
    const std::string& keyword = lines[i];
    // Blank lines are skipped only between records. Inside a record they count as value lines.
    if (keyword.find_first_not_of(" \t") == std::string::npos) {
      ++i;
      continue;
    }
    std::unique_ptr<TEntity> entity;
    size_t valueLines = 0;
    // The keyword must fill its line exactly; a leading or trailing space makes the record
    // unknown. valueLines has to match what the class's WriteTextRecord puts after the keyword.
    if (keyword == "buildline") {
      entity = std::make_unique<TBuildLine>();
      valueLines = 3;
    } else if (keyword == "buildcircle") {
      entity = std::make_unique<TBuildCircle>();
      valueLines = 3;
    } else if (keyword == "buildpoint") {
      entity = std::make_unique<TBuildPoint>();
      valueLines = 1;
    }
    const std::string where = "line " + std::to_string(i + 1);
    if (!entity) {
      // Only the first 40 characters are quoted, which keeps the message short when the input is
      // not a record at all.
      error = where + ": no construction record begins with \"" + keyword.substr(0, 40) + "\"";
      return 0;
    }
    // The last value line has index i + valueLines and must exist. A "buildline" at index 0 needs
    // indexes 1 to 3, so a text of three lines is cut short and one of four is enough.
    if (i + valueLines >= lines.size()) {
      error = where + ": the " + keyword + " record is cut short";
      return 0;
    }
    std::string values;
    for (size_t k = 1; k <= valueLines; ++k)
      values += lines[i + k] + '\n';
    // The record gets a stream of its own, so missing values cannot be taken from the record that
    // follows.
    std::istringstream record(values);
    entity->ReadTextRecord(record);
    std::string rest;
    // Reading must succeed and also use up the values: any leftover text, such as a fourth
    // coordinate, makes the record damaged. Trailing blanks do no harm. The message names the
    // keyword's line, not the value line at fault.
    if (record.fail() || (record >> rest)) {
      error = where + ": the " + keyword + " record is damaged";
      return 0;
    }
    read.push_back(std::move(entity));
    i += valueLines + 1;
  }
  // The caller's list is touched only now, when every record has been read, which is what makes
  // the call all or nothing.
  for (auto& entity : read)
    entities.push_back(std::move(entity));
  return 1;
}

// Separates records with a newline and writes none after the last. The pointers must not be null,
// and ReadConstructionTextRecords can read the text back only if the entities are construction
// lines, circles and points.
void WriteConstructionTextRecords(std::ostream& out, const std::vector<const TEntity*>& entities)
{
  for (size_t i = 0; i < entities.size(); ++i) {
    if (i)
      out << '\n';
    entities[i]->WriteTextRecord(out);
  }
}
