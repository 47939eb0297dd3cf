/*
 * Implements the straight segment, whose geometry is just its two end points; length, middle,
 * tangent and boxes are worked out from them on each call. Selection, hit testing and crossings
 * flatten the ends to 2D, while offset, projection and splitting work in 3D. Trim and Extend run
 * in the base class, which calls back into the projection, crossing and piece methods here. The
 * text record helpers write and read numbers in a fixed form for the line's own record.
 */
#include "cad/entities/Line.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>

#include "cad/CadRegistrations.h"
#include "cad/entities/CurveGeometry.h"
#include "foundation/CommandJournal.h"
#include "foundation/DoubleDCInterface.h"
#include "foundation/Intersections.h"
#include "foundation/Part.h"
#include "foundation/TraceOutput.h"
#include "foundation/VarRegistry.h"
#include "foundation/ViewMapping.h"
#include "graphics/TrfMatrix.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TLine, TEntity1D, 1)

namespace {

// The seven geometric descriptors, registered on first use (again after
// the registry was freed).
struct LineDescriptors {
  var_property* items[7] = {};
};

const LineDescriptors& GetLineDescriptors()
{
  // The stored pointers are only compared with those in the registry, never followed, so they may
  // be stale at this point. Finding the first one stands for all seven.
  static LineDescriptors descriptors;
  const auto* registered = GetVarProperties();
  bool present = false;
  if (registered && descriptors.items[0])
    for (const auto& property : *registered)
      present = present || property.get() == descriptors.items[0];
  if (present)
    return descriptors;
  static const char* const names[7] = {"X iniziale", "Y iniziale", "Z iniziale", "X finale",
                                       "Y finale",   "Z finale",   "Lunghezza"};
  static const var_option_entry none[] = {{"", TVarValue::Int(0)}};
  var_category* geometry = nullptr;
  if (const auto* categories = GetVarCategories())
    for (const auto& category : *categories)
      if (!geometry && category->caption == "Geometria")
        geometry = category.get();
  // An existing category with this caption is reused, so registering again does not add a second
  // one.
  if (!geometry)
    geometry = RegisterVarCategory("Geometria");
  for (int i = 0; i < 7; ++i) {
    descriptors.items[i] = RegisterVarProperty(geometry, names[i], 5, i == 6 ? 1 : 0);
    SetVarPropertyDescription(descriptors.items[i], names[i]);
    SetVarPropertyOptions(descriptors.items[i], none, 1);
  }
  return descriptors;
}

int DescriptorIndex(const var_property* property)
{
  // The order of registration is the meaning of the index: 0 to 2 are x, y, z of the start, 3 to 5
  // those of the end, 6 the length. The property getter and setter rely on it.
  const LineDescriptors& d = GetLineDescriptors();
  for (int i = 0; i < 7; ++i)
    if (d.items[i] == property)
      return i;
  return -1;
}

void WritePoints(TCommandJournal* journal, const T3DPoint& a, const T3DPoint& b)
{
  // Six raw doubles, start before end; ReadPoints must take them back in the same order and size.
  const double v[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
  journal->Write(v, sizeof v);
}

void ReadPoints(TCommandJournal* journal, T3DPoint& a, T3DPoint& b)
{
  double v[6];
  journal->Read(v, sizeof v);
  a = T3DPoint(v[0], v[1], v[2]);
  b = T3DPoint(v[3], v[4], v[5]);
}

} // namespace

TLine::TLine(const T3DPoint& start, const T3DPoint& end, int id) : m_start(start), m_end(end)
{
  SetId(id);
}

// The base class cannot be copied, so it is built afresh and only the end points are taken over.
// The copy is therefore in no chain; attributes need CopyAttributesTo.
TLine::TLine(const TLine& other) : TEntity1D(), ICadSnapEntity(), m_start(other.m_start), m_end(other.m_end)
{
}

void TLine::Serialize(CArchive& ar)
{
  TEntity1D::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_start.x << m_start.y << m_start.z << m_end.x << m_end.y << m_end.z;
    return;
  }
  double v[6];
  for (double& x : v)
    ar >> x;
  // The values are checked while still local, before either end point is overwritten.
  RequireFinite({v[0], v[1], v[2], v[3], v[4], v[5]}, "a line with a coordinate that is no number");
  m_start = T3DPoint(v[0], v[1], v[2]);
  m_end = T3DPoint(v[3], v[4], v[5]);
}

int TLine::GetProperties(std::vector<var_property*>& properties)
{
  const TCadPropertyDescriptors& general = GetCadPropertyDescriptors();
  properties.push_back(general.colour);
  properties.push_back(general.group);
  properties.push_back(general.lineType);
  for (var_property* p : GetLineDescriptors().items)
    properties.push_back(p);
  return 1;
}

int TLine::GetPropertyValue(const var_property* property, TVarValue& value)
{
  const TCadPropertyDescriptors& general = GetCadPropertyDescriptors();
  if (property == general.colour) {
    value = TVarValue::Color(GetStoredColor());
    return 1;
  }
  if (property == general.group) {
    if (!GetPart())
      return 0;
    value = TVarValue::Text(GetPart()->GetName());
    return 1;
  }
  if (property == general.lineType) {
    value = TVarValue::Int(GetLineType());
    return 1;
  }
  const int i = DescriptorIndex(property);
  if (i < 0)
    return 0;
  if (i == 6) {
    value = TVarValue::Double(GetLength());
    return 1;
  }
  // Index 4, for example, gives 4 / 3 = 1, the end point, and 4 % 3 = 1, its y.
  const T3DPoint p = GetEndPoint2(i / 3);
  value = TVarValue::Double(i % 3 == 0 ? p.x : i % 3 == 1 ? p.y : p.z);
  return 1;
}

int TLine::SetPropertyValue(const var_property* property, TVarValue value)
{
  if (property == GetCadPropertyDescriptors().colour) {
    SetColor(value.GetType() == TVarValue::vtColor ? std::uint32_t(value.GetInt()) : kColorDefault);
    return 1;
  }
  const int i = DescriptorIndex(property);
  if (i < 0 || i == 6)
    return 0;
  // An integer is accepted as a coordinate; a value of any other type than these two sets the
  // coordinate to 0.
  const double x = value.GetType() == TVarValue::vtDouble ? value.GetDouble()
                   : value.GetType() == TVarValue::vtInt  ? double(value.GetInt())
                                                          : 0.0;
  T3DPoint& p = i < 3 ? m_start : m_end;
  (i % 3 == 0 ? p.x : i % 3 == 1 ? p.y : p.z) = x;
  return 1;
}

int TLine::Draw(IDoubleDC* dc, int stateFlags, int unused)
{
  if (!TEntity::Draw(dc, stateFlags, unused))
    return 0;
  dc->DrawLine(Flat(m_start), Flat(m_end));
  // Colour and line type go back to their defaults, so this line's own do not carry over to what
  // is drawn next on the same dc.
  dc->SetColor(1, kColorDefault);
  dc->SetLineType(0);
  return 1;
}

void TLine::GetEndPoint(T3DPoint& point, int which) const
{
  point = which == 0 ? m_start : m_end;
}

void TLine::GetBoundingRect(T2DRect& rect, IViewMapping* view) const
{
  const T2DPoint a = view ? view->SnapToPixelGrid(m_start) : Flat(m_start);
  const T2DPoint b = view ? view->SnapToPixelGrid(m_end) : Flat(m_end);
  rect = T2DRect(a, b);
}

int TLine::GetInfoText(std::string& text) const
{
  const T3DPoint d = m_end.Subtract(m_start);
  char buffer[512];
  std::snprintf(
      buffer, sizeof buffer,
      "\r\n\tLINEA\t#%d\r\n\tP1:\t %.2lf, %.2lf, %.2lf\r\n\tP2:\t %.2lf, %.2lf, %.2lf"
      "\r\n\tLunghezza:\t %.2lf\tAngolo:\t %.2lf\r\n\tDelta X:%.2lf \tDelta Y:%.2lf Delta Z:%.2lf \r\n",
      GetId(), m_start.x, m_start.y, m_start.z, m_end.x, m_end.y, m_end.z, GetLength(),
      std::atan2(d.y, d.x) * 180 / kDrawingPi, d.x, d.y, d.z);
  text = buffer;
  PrintMessage("%s", buffer);
  return 1;
}

TEntity* TLine::CopyAttributesTo(TEntity* other) const
{
  // Without a target a new line is made, which the caller then owns; a target that is no line is
  // left untouched and gives null. Despite the name, the end points are copied too.
  TLine* target = other ? dynamic_cast<TLine*>(other) : new TLine;
  if (!target)
    return nullptr;
  TEntity::CopyAttributesTo(target);
  target->m_start = m_start;
  target->m_end = m_end;
  return target;
}

void TLine::Transform(const TTrfMatrix& matrix, int full)
{
  if (full) {
    m_start = TransformPoint(matrix.m, m_start);
    m_end = TransformPoint(matrix.m, m_end);
    return;
  }
  // Without full only the translation in elements 12 to 14 is applied, any rotation or scale in
  // the matrix is ignored, and the dragged flag is cleared.
  const T3DPoint t(matrix.m[12], matrix.m[13], matrix.m[14]);
  m_start = m_start.Add(t);
  m_end = m_end.Add(t);
  m_flags &= ~efDragged;
}

TEntity1D* TLine::CreateOffset(double distance, const T3DPoint* side) const
{
  if (!side)
    return nullptr;
  // The local frame: X along the line, the side point in its XY plane.
  const double length = GetLength();
  const T3DPoint u = ScaleVector3D(1 / length, m_end.Subtract(m_start));
  const T3DPoint w = side->Subtract(m_start);
  // Taking away the part of w along the line leaves the direction towards the side point. For a
  // line from (0,0) to (10,0) and side (3,-4), w.Dot(u) is 3, across is (0,-4) and v becomes
  // (0,-1), so positive y in the local frame points to the side point.
  const T3DPoint across = w.Subtract(ScaleVector3D(w.Dot(u), u));
  const double acrossLength = across.Length();
  // A line of no length has already divided by zero above. The negated comparisons are also true
  // for a NaN, so such a result ends here.
  if (!(length > Geom::kZeroLength) || !(acrossLength > Geom::kZeroLength))
    return nullptr;
  const T3DPoint v = ScaleVector3D(1 / acrossLength, across);
  const T2DSegment shifted = T2DSegment{T2DPoint(0, 0), T2DPoint(length, 0)}.GetOffset(distance);
  const auto toWorld = [&](const T2DPoint& p) {
    return m_start.Add(ScaleVector3D(p.x, u)).Add(ScaleVector3D(p.y, v));
  };
  return new TLine(toWorld(shifted.start), toWorld(shifted.GetEndPoint()), -1);
}

int TLine::ExchangeGeometry(int, TCommandJournal* journal)
{
  // The nullptr selects the overload that takes a line; an integer argument would call this method
  // again without end.
  return ExchangeGeometry(nullptr, journal);
}

int TLine::ExchangeGeometry(TLine* other, TCommandJournal* journal)
{
  if (!journal) {
    if (other) {
      m_start = other->m_start;
      m_end = other->m_end;
    }
    return 1;
  }
  const int mode = journal->GetState();
  // With this line at A and other at B, recording writes A then B and leaves this line at B.
  // Undoing reads both back and leaves this line at A, redoing moves it on to B. How much is read
  // depends on other, so a replay must pass one exactly when the recording did.
  if (mode == TCommandJournal::recording) {
    WritePoints(journal, m_start, m_end);
    if (other) {
      m_start = other->m_start;
      m_end = other->m_end;
      WritePoints(journal, m_start, m_end);
    }
    return 1;
  }
  ReadPoints(journal, m_start, m_end);
  if (other) {
    ReadPoints(journal, other->m_start, other->m_end);
    if (mode == TCommandJournal::redoing) {
      m_start = other->m_start;
      m_end = other->m_end;
    }
  }
  return 1;
}

void TLine::AddGripPoints(std::vector<std::unique_ptr<TKnotArray>>& grips, int flags)
{
  grips.push_back(std::make_unique<TKnotArray>());
  TKnotArray& knots = *grips.back();
  if (flags & 1) {
    knots.AddKnot(m_start, this, 1, 0);
    // The end point needs flags 1 and 2 together; 2 alone adds nothing. The last arguments 0, 1
    // and 2 are the indices MoveGripPoint understands.
    if (flags & 2)
      knots.AddKnot(m_end, this, 1, 1);
  }
  if (flags & 8)
    knots.AddKnot(ScaleVector3D(0.5, m_start.Add(m_end)), this, 8, 2);
}

void TLine::MoveGripPoint(const T3DPoint& p, int index)
{
  if (index == 0) {
    m_start = p;
  } else if (index == 1) {
    m_end = p;
  } else if (index == 2) {
    // The middle grip moves the whole line: with ends at x 0 and 10 and p at 8, the shift is 3 and
    // the ends go to 3 and 13.
    const T3DPoint shift = p.Subtract(ScaleVector3D(0.5, m_start.Add(m_end)));
    m_start = m_start.Add(shift);
    m_end = m_end.Add(shift);
  }
}

void TLine::DrawGripDrag(IDoubleDC* dc, const T3DPoint& p, int, int index)
{
  if (index == -1)
    return;
  // The line is really moved for the preview, since Draw reads the members, and is put back
  // afterwards.
  const T3DPoint start = m_start, end = m_end;
  MoveGripPoint(p, index);
  Draw(dc, 17);
  m_start = start;
  m_end = end;
}

double TLine::FindSnapPoint(const SSnapEntity&, const T3DPoint& cursor, const T3DPoint& reference,
                            IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                            const std::vector<SSnapEntity>& others)
{
  // The candidates share best, out and outKind, so each test is made against what the earlier ones
  // left. If best is still DBL_MAX at the end nothing was found, and the result is -1.
  double best = DBL_MAX;
  out = T3DPoint();
  if (modes & snapEnd) {
    TestSnapPoint(best, out, cursor, m_start, snapEnd, outKind, view);
    TestSnapPoint(best, out, cursor, m_end, snapEnd, outKind, view);
  }
  if (modes & snapMiddle)
    TestSnapPoint(best, out, cursor, ScaleVector3D(0.5, m_start.Add(m_end)), snapMiddle, outKind, view);
  T3DPoint foot;
  if ((modes & snapNearest) && ProjectPointOnLine3D(cursor, m_start, m_end, &foot))
    TestSnapPoint(best, out, cursor, foot, snapNearest, outKind, view);
  if (modes & snapIntersection)
    SnapToIntersections(*this, others, cursor, best, out, outKind, view);
  // The foot is dropped from the reference point, not from the cursor, but it still competes by
  // its place relative to the cursor.
  if ((modes & snapPerpendicular) && ProjectPointOnLine3D(reference, m_start, m_end, &foot))
    TestSnapPoint(best, out, cursor, foot, snapPerpendicular, outKind, view);
  return best == DBL_MAX ? -1.0 : best;
}

int TLine::Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const
{
  if (other == this || !other)
    return 0;
  const auto* line = dynamic_cast<const TLine*>(other);
  if (!line) {
    // The other entity has already passed the pair on, so handing it back again would recurse for
    // ever between two kinds that do not know each other.
    if (flags & intersectSwapped)
      return 0;
    return other->Intersect(this, points, intersectSwapped | (flags & intersectExtend));
  }
  T2DPoint p1, p2;
  const int found =
      (flags & intersectExtend)
          ? IntersectSegmentWithLine2D(Flat(m_start), Flat(m_end), Flat(line->m_start), Flat(line->m_end),
                                       &p1, &p2)
          : IntersectSegments2D(Flat(m_start), Flat(m_end), Flat(line->m_start), Flat(line->m_end), &p1, &p2);
  if (found & INTERSECT_FIRST) {
    points.push_back(Raise(p1));
  } else if (found & INTERSECT_PARALLEL) {
    // Overlapping lines have no single crossing, so two points are reported instead.
    points.push_back(Raise(p1));
    points.push_back(Raise(p2));
  }
  return found ? 1 : 0;
}

int TLine::IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const
{
  if (fence.size() < 2)
    return 0;
  const T2DPoint a = view ? view->SnapToPixelGrid(m_start) : Flat(m_start);
  const T2DPoint b = view ? view->SnapToPixelGrid(m_end) : Flat(m_end);
  if (!MayMeetFence(T2DRect(a, b), fence))
    return 0;
  // The fence is closed: its last corner joins the first.
  for (size_t i = 0; i < fence.size(); ++i) {
    const T2DPoint& c = fence[i];
    const T2DPoint& d = fence[(i + 1) % fence.size()];
    T2DPoint x, y;
    if (!IntersectSegments2D(a, b, c, d, &x, &y))
      continue;
    if (point) {
      const double ab = Distance2D(a, b);
      // The crossing is found in view coordinates, and its fraction of the way is carried over to
      // the 3D line: a quarter of the way from a to b becomes a quarter of the way from start to
      // end. The point belongs to the first fence edge that is met, not to the crossing nearest
      // the start.
      const double t = ab > 0 ? Distance2D(x, a) / ab : 0.0;
      *point = m_start.Add(ScaleVector3D(t, m_end.Subtract(m_start)));
    }
    return 1;
  }
  return 0;
}

int TLine::LiesInPlane(const TTrfMatrix& plane) const
{
  TTrfMatrix inverse;
  // In the plane's own coordinates a point of the plane has z 0, so both ends are taken there; a
  // matrix without an inverse gives 0.
  if (!plane.GetInverse(inverse))
    return 0;
  return std::abs(TransformPoint(inverse.m, m_start).z) < 1e-6 &&
                 std::abs(TransformPoint(inverse.m, m_end).z) < 1e-6
             ? 1
             : 0;
}

double TLine::HitTest(const T3DPoint& p, double tolerance, IViewMapping*) const
{
  const T2DPoint a = Flat(m_start), b = Flat(m_end), q = Flat(p);
  const T2DPoint ab = b - a;
  const double l2 = ab.GetSquaredLength();
  // The clamp keeps the foot on the segment. For a line from (0,0) to (10,0) and q (12,1), t is
  // 1.2, becomes 1, and d is measured to the end, about 2.24. A direct hit gives 0, so a miss must
  // be recognised by the negative result.
  const double t = l2 > 0 ? std::clamp(((q.x - a.x) * ab.x + (q.y - a.y) * ab.y) / l2, 0.0, 1.0) : 0.0;
  const double d = Distance2D(q, a + ScaleVector2D(t, ab));
  return d <= tolerance ? d : -1.0;
}

int TLine::IsInSelectionBox(const T3DBox& box, const TTrfMatrix*, int crossing) const
{
  const auto inside = [&](const T3DPoint& p) {
    return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y;
  };
  const bool a = inside(m_start), b = inside(m_end);
  if (a && b)
    return 1;
  if (!crossing)
    return 0;
  // With both ends outside the line may still pass through the box, which the fence test finds. It
  // gets no view because box and ends are compared in drawing coordinates.
  return a || b || IntersectsFence(BoxFence(box), nullptr, nullptr) ? 1 : 0;
}

void TLine::GetBoundingBox(T3DBox& box, const TTrfMatrix*, int) const
{
  box.min =
      T3DPoint(std::min(m_start.x, m_end.x), std::min(m_start.y, m_end.y), std::min(m_start.z, m_end.z));
  box.max =
      T3DPoint(std::max(m_start.x, m_end.x), std::max(m_start.y, m_end.y), std::max(m_start.z, m_end.z));
}

int TLine::Trim(const TEntityList* entities, const T3DPoint& pick, TEntityList* out, IViewMapping*, int)
{
  return TrimToPieces(entities, pick, out);
}

int TLine::Extend(const TEntityList* entities, const T3DPoint& pick, TEntity** out, IViewMapping*, int)
{
  return ExtendToPiece(entities, pick, out);
}

TEntity1D* TLine::CreatePiece(const T3DPoint& from, const T3DPoint& to) const
{
  return new TLine(from, to, -1);
}

double TLine::UnboundedDistance(const T3DPoint& p) const
{
  // The crossings lie on the line, in its plane.
  const double length = GetLength();
  // For a line from (0,0) to (10,0) the point (13,0) gives 130 / 10 = 13 and (-2,0) gives -2. The
  // 0 for a line of no length is neither before its start nor beyond its end, so ExtendTarget
  // finds nothing.
  return length > 0 ? p.Subtract(m_start).Dot(m_end.Subtract(m_start)) / length : 0.0;
}

std::string FormatRecordNumber(double value)
{
  char buffer[400];
  // The buffer holds the largest double, 309 digits before the point and 15 after. Unlike printf,
  // to_chars ignores the locale, so the decimal sign is always a point.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 15);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0.000000000000000");
}

std::string FormatRecordLine(const double* values, int count)
{
  std::string line = " ";
  for (int i = 0; i < count; ++i)
    line += ' ' + FormatRecordNumber(values[i]);
  return line;
}

bool ReadRecordNumbers(std::istream& in, double* values, int count)
{
  for (int i = 0; i < count; ++i) {
    std::string token;
    if (!(in >> token)) {
      in.setstate(std::ios::failbit);
      return false;
    }
    const char* first = token.data();
    const char* last = first + token.size();
    // from_chars does not accept a leading plus sign, so it is skipped here.
    if (first != last && *first == '+')
      ++first;
    const auto result = std::from_chars(first, last, values[i], std::chars_format::general);
    // The whole token must be a finite number: "12abc", "inf" and "nan" all fail. The stream's
    // fail bit carries the error to callers that ignore the result; values read before it stay in
    // the array.
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(values[i])) {
      in.setstate(std::ios::failbit);
      return false;
    }
  }
  return true;
}

void TLine::ReadTextRecord(std::istream& in)
{
  double v[6];
  // Either all six numbers are read or the line stays as it was. The word "line" that
  // WriteTextRecord puts first must already have been consumed.
  if (!ReadRecordNumbers(in, v, 6))
    return;
  m_start = T3DPoint(v[0], v[1], v[2]);
  m_end = T3DPoint(v[3], v[4], v[5]);
}

void TLine::WriteTextRecord(std::ostream& out) const
{
  const double a[3] = {m_start.x, m_start.y, m_start.z};
  const double b[3] = {m_end.x, m_end.y, m_end.z};
  out << "line\n" << FormatRecordLine(a, 3) << '\n' << FormatRecordLine(b, 3);
}

double TLine::GetLength() const
{
  return m_end.Subtract(m_start).Length();
}

int TLine::GetPointAtDistance(double s, T3DPoint& point) const
{
  const double length = GetLength();
  const T3DPoint d = m_end.Subtract(m_start);
  // The distance is not limited to the line: 15 on a line of length 10 gives a point 5 beyond the
  // end.
  point = length > 0 ? m_start.Add(ScaleVector3D(s / length, d)) : m_start;
  return 1;
}

int TLine::ProjectPoint(const T3DPoint& point, double& s) const
{
  double t = 0;
  const int on = ProjectionParameter3D(m_start, m_end, point, &t);
  // A line of no length answers only for its own point.
  if (on || GetLength() > 0)
    s = t;
  return on;
}

int TLine::GetTangentAtDistance(double s, T3DPoint& vector) const
{
  if (s < -1e-8 || s > GetLength() + 1e-8)
    return 0;
  // The vector has the length of the line, not length 1.
  vector = m_end.Subtract(m_start);
  return 1;
}

TEntity1D* TLine::SplitAt(const T3DPoint& point)
{
  double s = 0;
  if (!ProjectPoint(point, s) || s == 0 || s == GetLength())
    return nullptr;
  // The rest must be built before m_end moves, as it needs the old end. A line from 0 to 10 split
  // at 4 keeps 0 to 4 and returns a new line from 4 to 10, which the caller owns.
  const TLine rest(point, m_end, -1);
  m_end = point;
  return CreateLineCopy(&rest);
}

void TLine::ReverseChain(TEntity1D*)
{
  std::swap(m_start, m_end);
}

std::string TLine::GetLengthText() const
{
  char buffer[400];
  // A length of 5 gives "r 5.000000000000000".
  std::snprintf(buffer, sizeof buffer, "r %.15f", GetLength());
  return buffer;
}
