/*
 * Keeps a circle as centre, radius and plane normal, and answers the drawing's requests on it:
 * drawing, picking, snapping, intersecting, dragging, journalling and storing. Most of the
 * geometry is worked flat, on x and y with the radius as it stands; the normal comes into play
 * where points are placed on the circle through LocalToWorld (grips, the bounds in a view) and in
 * Transform. Serialize, the journal helpers and the text record each carry the same seven numbers,
 * centre, normal, radius, in that order, so a new field has to be added to every writer together
 * with its reader. Edits that can be undone go through the two-argument ExchangeGeometry.
 */
#include "cad/entities/Circle.h"

#include <cfloat>
#include <cmath>
#include <istream>
#include <ostream>

#include "cad/entities/CurveGeometry.h"
#include "cad/entities/Line.h"
#include "foundation/CommandJournal.h"
#include "foundation/DoubleDCInterface.h"
#include "foundation/Intersections.h"
#include "foundation/TraceOutput.h"
#include "foundation/ViewMapping.h"
#include "graphics/TrfMatrix.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TCircle, TEntity1D, 1)

namespace {

// Applies the upper 3x3 of a column-major matrix and leaves out the translation in m[12..14],
// since a direction must not move with the origin.
T3DPoint LinearPart(const double* m, const T3DPoint& v)
{
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

// The block is raw doubles without a tag or count, so ReadGeometry must take the same seven values
// in the same order or everything after them in the journal is misread.
void WriteGeometry(TCommandJournal* journal, const T3DPoint& c, const T3DPoint& n, double r)
{
  const double v[7] = {c.x, c.y, c.z, n.x, n.y, n.z, r};
  journal->Write(v, sizeof v);
}

void ReadGeometry(TCommandJournal* journal, T3DPoint& c, T3DPoint& n, double& r)
{
  double v[7];
  journal->Read(v, sizeof v);
  c = T3DPoint(v[0], v[1], v[2]);
  n = T3DPoint(v[3], v[4], v[5]);
  r = v[6];
}

} // namespace

TCircle::TCircle(const T3DPoint& centre, double radius, const T3DPoint& normal, int id)
    : m_centre(centre), m_radius(radius), m_normal(normal)
{
  SetId(id);
}

// The plane's axes are whatever SetFromNormal derives from the normal, so where local (r, 0) lands
// in the drawing depends on that choice; its distance from the centre does not.
T3DPoint TCircle::LocalToWorld(double x, double y) const
{
  TTrfMatrix frame;
  frame.SetFromNormal(m_centre, m_normal);
  return TransformPoint(frame.m, T3DPoint(x, y, 0.0));
}

void TCircle::Serialize(CArchive& ar)
{
  TEntity1D::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_centre.x << m_centre.y << m_centre.z << m_normal.x << m_normal.y << m_normal.z << m_radius;
    return;
  }
  // The values wait in a scratch array and reach the fields after the check, so the circle is not
  // left half overwritten.
  double v[7];
  for (double& x : v)
    ar >> x;
  RequireFinite({v[0], v[1], v[2], v[3], v[4], v[5], v[6]}, "a circle with a value that is no number");
  m_centre = T3DPoint(v[0], v[1], v[2]);
  m_normal = T3DPoint(v[3], v[4], v[5]);
  m_radius = v[6];
}

int TCircle::Draw(IDoubleDC* dc, int stateFlags, int unused)
{
  if (!TEntity::Draw(dc, stateFlags, unused))
    return 0;
  dc->SelectStockObject(5); // hollow brush: the circle is not filled
  dc->DrawCircle(Flat(m_centre), m_radius, false);
  // Colour and line type go back to their defaults, so that what is drawn next does not inherit
  // this circle's.
  dc->SetColor(1, kColorDefault);
  dc->SetLineType(0);
  return 1;
}

void TCircle::GetEndPoint(T3DPoint& point, int) const
{
  point = m_centre;
}

void TCircle::GetBoundingRect(T2DRect& rect, IViewMapping* view) const
{
  if (!view) {
    rect =
        T2DRect(m_centre.x - m_radius, m_centre.y - m_radius, m_centre.x + m_radius, m_centre.y + m_radius);
    return;
  }
  rect.SetEmpty();
  // With a view the outline is sampled every 11.25 degrees and each point snapped to the view's
  // pixel grid, so the tilt of the plane counts. Sample 8, for example, is at 90 degrees, local
  // (0, r). Without a view the rectangle is the plain square around the centre.
  constexpr int n = 32;
  for (int i = 0; i < n; ++i) {
    const double a = i * 2 * kDrawingPi / n;
    const T2DPoint p = view->SnapToPixelGrid(LocalToWorld(m_radius * std::cos(a), m_radius * std::sin(a)));
    rect.Union(T2DRect(p, p));
  }
}

void TCircle::GetBoundingBox(T3DBox& box, const TTrfMatrix*, int) const
{
  // A cube of half edge m_radius holds the circle whatever its normal: radius 5 about (10, 0, 0)
  // gives x from 5 to 15 and z from -5 to 5, also for a circle lying flat.
  box.min = T3DPoint(m_centre.x - m_radius, m_centre.y - m_radius, m_centre.z - m_radius);
  box.max = T3DPoint(m_centre.x + m_radius, m_centre.y + m_radius, m_centre.z + m_radius);
}

int TCircle::GetNormal(T3DPoint& normal) const
{
  normal = m_normal;
  return 1;
}

int TCircle::GetInfoText(std::string& text) const
{
  char buffer[512];
  std::snprintf(buffer, sizeof buffer,
                "\r\n\tCERCHIO\t#%d\r\n\tCentro:\t X = %.2lf, Y = %.2lf, Z = %.2lf\r\n\tRaggio: %.2lf"
                "\r\n\tCirconferenza: %.2lf\r\n\tArea: %.2lf\r\n",
                GetId(), m_centre.x, m_centre.y, m_centre.z, m_radius, 2 * kDrawingPi * m_radius,
                kDrawingPi * m_radius * m_radius);
  text = buffer;
  PrintMessage("%s", buffer);
  return 1;
}

TEntity* TCircle::CopyAttributesTo(TEntity* other) const
{
  // With no target a new circle is made and passes to the caller; a target of another type is
  // refused before any attribute is copied.
  TCircle* target = other ? dynamic_cast<TCircle*>(other) : new TCircle;
  if (!target)
    return nullptr;
  TEntity::CopyAttributesTo(target);
  target->m_centre = m_centre;
  target->m_radius = m_radius;
  target->m_normal = m_normal;
  return target;
}

void TCircle::Transform(const TTrfMatrix& matrix, int full)
{
  m_flags &= ~efDragged;
  const double* m = matrix.m;
  if (!full) {
    m_centre = m_centre.Add(T3DPoint(m[12], m[13], m[14]));
    return;
  }
  // Two radii in the plane, through the matrix: their mean length is the
  // new radius and their cross product the new normal.
  TTrfMatrix frame;
  frame.SetFromNormal(T3DPoint(), m_normal);
  // Columns 0 and 1 of the frame are the plane's own axes. If the matrix stretches them by 3 and
  // 1, the radius grows by their mean, 2; a uniform scale of 2 doubles it.
  const T3DPoint u = LinearPart(m, T3DPoint(frame.m[0], frame.m[1], frame.m[2]));
  const T3DPoint v = LinearPart(m, T3DPoint(frame.m[4], frame.m[5], frame.m[6]));
  const T3DPoint n = u.CrossProduct(v);
  const double nLength = n.Length(), normalLength = m_normal.Length();
  m_centre = TransformPoint(m, m_centre);
  m_radius *= (u.Length() + v.Length()) / 2;
  // A matrix that flattens the plane leaves no cross product to take a direction from, and the old
  // normal stays. Otherwise the new one keeps the old one's length, and a mirroring within the
  // plane turns it round.
  if (nLength > Geom::kZeroLength)
    m_normal = ScaleVector3D(normalLength / nLength, n);
}

TEntity1D* TCircle::CreateOffset(double distance, const T3DPoint*) const
{
  // The sign of the distance picks the side, not the point: radius 5 becomes 7 for 2 and 3 for -2.
  // The caller owns the result.
  return new TCircle(m_centre, m_radius + distance, m_normal, -1);
}

int TCircle::ExchangeGeometry(int, TCommandJournal* journal)
{
  return ExchangeGeometry(nullptr, journal);
}

int TCircle::ExchangeGeometry(TCircle* other, TCommandJournal* journal)
{
  // The normal is taken along with centre and radius, so the other circle's plane replaces this
  // one's too.
  const auto take = [this](const TCircle& from) {
    m_centre = from.m_centre;
    m_radius = from.m_radius;
    m_normal = from.m_normal;
  };
  if (!journal) {
    if (other)
      take(*other);
    return 1;
  }
  const int mode = journal->GetState();
  // Recording writes the old state and, when another circle is given, the new one after it. With
  // radius 5 changing to 8 the journal holds 5, then 8.
  if (mode == TCommandJournal::recording) {
    WriteGeometry(journal, m_centre, m_normal, m_radius);
    if (other) {
      take(*other);
      WriteGeometry(journal, m_centre, m_normal, m_radius);
    }
    return 1;
  }
  // Replay reads the old state into this circle and the new one into `other`, which is overwritten
  // as scratch; redo then takes it over. `other` must be given here exactly when it was given at
  // recording, or the journal is read out of step.
  ReadGeometry(journal, m_centre, m_normal, m_radius);
  if (other) {
    ReadGeometry(journal, other->m_centre, other->m_normal, other->m_radius);
    if (mode == TCommandJournal::redoing)
      take(*other);
  }
  return 1;
}

void TCircle::AddGripPoints(std::vector<std::unique_ptr<TKnotArray>>& grips, int flags)
{
  // A knot array is added even when neither flag is set. The last argument of AddKnot is the index
  // that MoveGripPoint later receives.
  grips.push_back(std::make_unique<TKnotArray>());
  TKnotArray& knots = *grips.back();
  if (flags & 16)
    knots.AddKnot(m_centre, this, 16, 0);
  if (flags & 32) {
    const double r = m_radius;
    knots.AddKnot(LocalToWorld(0, r), this, 32, 1);
    knots.AddKnot(LocalToWorld(r, 0), this, 32, 2);
    knots.AddKnot(LocalToWorld(0, -r), this, 32, 3);
    knots.AddKnot(LocalToWorld(-r, 0), this, 32, 4);
  }
}

void TCircle::MoveGripPoint(const T3DPoint& p, int index)
{
  if (index == 0)
    m_centre = p;
  else
    m_radius = p.Subtract(m_centre).Length();
}

void TCircle::DrawGripDrag(IDoubleDC* dc, const T3DPoint& p, int, int index)
{
  if (index == -1)
    return;
  // The circle itself is changed for one drawing and then put back. The normal needs no saving
  // because MoveGripPoint leaves it alone.
  const T3DPoint centre = m_centre;
  const double radius = m_radius;
  MoveGripPoint(p, index);
  Draw(dc, 17);
  m_centre = centre;
  m_radius = radius;
}

double TCircle::FindSnapPoint(const SSnapEntity&, const T3DPoint& cursor, const T3DPoint& reference,
                              IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                              const std::vector<SSnapEntity>& others)
{
  double best = DBL_MAX;
  out = T3DPoint();
  if (modes & snapCentre)
    TestSnapPoint(best, out, cursor, m_centre, snapCentre, outKind, view);
  // Hands the shared snap code this circle's tangent construction, worked in the xy plane.
  const auto find = [this](int flags, const T2DPoint& from, T2DPoint* p1, T2DPoint* p2) {
    return CircleTangentPoints(flags, from, Flat(m_centre), m_radius, p1, p2);
  };
  SnapToRoundCurve(*this, find, modes, cursor, reference, view, others, best, out, outKind);
  return best == DBL_MAX ? -1.0 : best;
}

int TCircle::Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const
{
  if (!other || other == this)
    return 0;
  T2DPoint p1, p2;
  int found = 0;
  if (const auto* circle = dynamic_cast<const TCircle*>(other)) {
    found = IntersectCircles2D(Flat(m_centre), m_radius, Flat(circle->m_centre), circle->m_radius, &p1, &p2);
  } else if (const auto* line = dynamic_cast<const TLine*>(other)) {
    // A line that asks with the extend flag is unbounded.
    const bool unbounded = (flags & intersectSwapped) && (flags & intersectExtend);
    const T2DPoint a = Flat(line->GetStart()), b = Flat(line->GetEnd());
    found = unbounded ? IntersectLineCircle2D(a, b, Flat(m_centre), m_radius, &p1, &p2)
                      : IntersectSegmentCircle2D(a, b, Flat(m_centre), m_radius, &p1, &p2);
  } else {
    // Another type is asked to do the work with the roles swapped. The swapped flag stops two
    // types that don't know each other from passing the question back and forth without end.
    if (flags & intersectSwapped)
      return 0;
    return other->Intersect(this, points, intersectSwapped | (flags & intersectExtend));
  }
  return AppendFoundPoints(found, p1, p2, points);
}

int TCircle::IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping*, T3DPoint* point) const
{
  T2DRect bounds;
  GetBoundingRect(bounds, nullptr);
  const auto meet = [this](const T2DPoint& a, const T2DPoint& b, T2DPoint* p1, T2DPoint* p2) {
    return IntersectSegmentCircle2D(a, b, Flat(m_centre), m_radius, p1, p2);
  };
  return RoundCurveMeetsFence(bounds, fence, meet, point);
}

double TCircle::HitTest(const T3DPoint& p, double tolerance, IViewMapping*) const
{
  // Measured to the circumference, not the disc: with radius 10 and tolerance 0.5 a point 10.3
  // from the centre gives 0.3, and the centre itself gives -1.
  const double d = std::abs(Distance2D(Flat(p), Flat(m_centre)) - m_radius);
  return d <= tolerance ? d : -1.0;
}

int TCircle::IsInSelectionBox(const T3DBox& box, const TTrfMatrix*, int crossing) const
{
  T2DRect r;
  GetBoundingRect(r, nullptr);
  return RoundCurveInSelectionBox(*this, r, box, crossing);
}

void TCircle::ReadTextRecord(std::istream& in)
{
  double v[7];
  // A short or unreadable record returns before any field is touched.
  if (!ReadRecordNumbers(in, v, 7))
    return;
  m_centre = T3DPoint(v[0], v[1], v[2]);
  m_normal = T3DPoint(v[3], v[4], v[5]);
  m_radius = v[6];
}

void TCircle::WriteTextRecord(std::ostream& out) const
{
  const double c[3] = {m_centre.x, m_centre.y, m_centre.z};
  const double n[3] = {m_normal.x, m_normal.y, m_normal.z};
  out << "circle\n"
      << FormatRecordLine(c, 3) << '\n'
      << FormatRecordLine(n, 3) << '\n'
      << FormatRecordLine(&m_radius, 1);
}
