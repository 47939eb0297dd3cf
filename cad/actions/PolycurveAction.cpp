/*
 * Draws a chain of lines, tangent arcs and splines and turns it into one polycurve, recorded as a
 * single journal step. Accepted points become members held by the action, except spline points,
 * which are collected until the kind changes or the chain ends. Each finished member updates the
 * current direction, from which the next arc, spline or tangent line starts. Ending or closing the
 * chain passes the action to the journal; Execute gives the members their ids, moves them into the
 * polycurve and records them one by one. Replay rebuilds them from that record and not from the
 * action's fields.
 */
#include "cad/actions/PolycurveAction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cad/CadDocument.h"
#include "cad/CadRegistrations.h"
#include "cad/actions/CurveActions.h"
#include "cad/entities/Arc.h"
#include "cad/entities/BSpline.h"
#include "cad/entities/CurveGeometry.h"
#include "cad/entities/Line.h"
#include "cad/entities/Polycurve.h"
#include "foundation/CommandJournal.h"
#include "foundation/DoubleDCInterface.h"
#include "foundation/Intersections.h"
#include "foundation/Part.h"
#include "foundation/TraceOutput.h"
#include "graphics/TrfMatrix.h"

IMPLEMENT_COMMAND_CLASS(TPolycurveAction)

namespace {

// A point on the start point adds no member.
constexpr double kSamePoint = 1e-8;
// A journal record names at least its id, class name and one number.
constexpr std::int64_t kMemberRecordMin = 4 + 4 + 8;

// The lines stand in the same order as the actions given to SetInputOptions: close, tangent,
// point. Change both together.
const char* const chainOptions = "**&Chiudi**\n&Tangente\n{{Al punto}}";

// A zero vector comes back unchanged, so callers that need a direction must test its length.
T3DPoint Unit(const T3DPoint& v)
{
  const double length = v.Length();
  return length > 0 ? ScaleVector3D(1 / length, v) : v;
}

TEntityMap* EntityMapOf(TCadDocument* document)
{
  TPart* root = document ? document->GetRootPart() : nullptr;
  return root ? root->GetEntityMap() : nullptr;
}

} // namespace

// One direction is shared by all polycurve actions and outlasts a chain. It starts as (1,0,0), and
// a new chain does not reset it.
T3DPoint& TPolycurveAction::CurrentDirection()
{
  static T3DPoint direction(1, 0, 0);
  return direction;
}

TPolycurveAction::TPolycurveAction() = default;
TPolycurveAction::~TPolycurveAction() = default;

void TPolycurveAction::OfferChainOptions()
{
  auto* close = new TAction([this](int event, int, const TInputValue&) { return Complete(event); });
  auto* tangent = new TAction([this](int event, int, const TInputValue&) { return ToggleTangent(event); });
  SetInputOptions(0, chainOptions, {close, tangent, new TInputPointAction});
}

int TPolycurveAction::OnPointInput(int flags, const TInputValue& value)
{
  TAction::OnPointInput(flags, value);
  // Every chain starts straight.
  m_segmentKind = segmentLine;
  m_splinePoints.clear();
  m_first = m_start = m_end = value.GetPoint();
  EndInputLine(m_view);
  OfferChainOptions();
  return 1;
}

// Finds the arc that leaves m_start along the current direction and ends at p, working in X and Y
// only. Returns 0 with m_centre and m_sense set, or 1 with both unchanged. From (0,0) heading
// (1,0) to (2,2), the bisector through (1,1) meets the normal x = 0 at the centre (0,2).
int TPolycurveAction::TangentArcCentre(const T3DPoint& p)
{
  const T2DPoint s(m_start.x, m_start.y);
  const T2DPoint chord(p.x - s.x, p.y - s.y);
  const double chordLength = std::hypot(chord.x, chord.y);
  const T3DPoint t = Unit(T3DPoint(CurrentDirection().x, CurrentDirection().y, 0));
  // Written as "not greater than zero" so that a NaN is refused as well.
  if (!(chordLength > 0) || !(t.Length() > 0))
    return 1;
  const T2DPoint c(chord.x / chordLength, chord.y / chordLength);
  // The centre lies on the chord's bisector and on the normal at the start.
  T2DPoint centre;
  if (!IntersectLines2D(T2DPoint((s.x + p.x) / 2, (s.y + p.y) / 2), T2DPoint(-c.y, c.x), s,
                        T2DPoint(-t.y, t.x), centre))
    return 1;
  m_centre = T3DPoint(centre.x, centre.y, 0);
  // The cross product of direction and chord: positive, giving 1, when p lies to the left of the
  // direction. In the example above it is about 0.71.
  m_sense = t.x * c.y - t.y * c.x > 0 ? 1 : 0;
  return 0;
}

int TPolycurveAction::OnTrack(int, const TInputValue& value)
{
  const T3DPoint p = value.GetPoint();
  if (m_segmentKind == segmentArc) {
    // m_end moves only when an arc to the point exists, so here it changes together with m_centre.
    if (TangentArcCentre(p) == 0)
      m_end = p;
    return 1;
  }
  // With the tangent option on, the cursor is dropped onto the line through m_start along the
  // current direction. Heading (1,0,0) from the origin, a cursor at (5,2,0) gives the end (5,0,0).
  T3DPoint foot;
  if (m_segmentKind == segmentLine && m_tangent && m_stepCounter > 1 &&
      ProjectPointOnLine3D(p, m_start, m_start.Add(CurrentDirection()), &foot) != -1)
    m_end = foot;
  else
    m_end = p;
  return 1;
}

// Makes the member from m_start to p and turns the current direction to the way it arrives, so it
// must run before m_start moves and is not for previews. In spline mode it gives a straight line.
std::unique_ptr<TEntity1D> TPolycurveAction::BuildMember(const T3DPoint& p)
{
  if (m_segmentKind == segmentArc) {
    // The centre of the accepted point itself, not of the last cursor move
    // (a typed point would end the arc elsewhere). A point straight ahead
    // gives the limit of the tangent arcs: a straight member.
    if (TangentArcCentre(p) == 0) {
      // An arc turns on its way, so the direction is taken at its far end: the quarter arc from
      // (0,0) to (2,2) about (0,2) starts along (1,0) and ends along (0,1).
      std::unique_ptr<TArc> arc = ArcTo(p);
      T3DPoint tangent;
      if (arc->GetTangentAtDistance(arc->GetLength(), tangent))
        CurrentDirection() = Unit(tangent);
      return arc;
    }
  }
  auto line = std::make_unique<TLine>(m_start, p, -1);
  CurrentDirection() = Unit(p.Subtract(m_start));
  return line;
}

// Relies on m_centre and m_sense from a successful TangentArcCentre for the same p. The two ends
// are turned into coordinates of the frame at the centre, which is the form TArc takes them in.
// The id stays -1 until Execute assigns one.
std::unique_ptr<TArc> TPolycurveAction::ArcTo(const T3DPoint& p) const
{
  const T3DPoint normal = m_view ? WorkPlaneNormal(m_view) : T3DPoint(0, 0, 1);
  TTrfMatrix toWorld, toLocal;
  toWorld.SetFromNormal(m_centre, normal);
  toWorld.GetInverse(toLocal);
  const T3DPoint a = TransformPoint(toLocal.m, m_start), b = TransformPoint(toLocal.m, p);
  T3DFrame frame;
  frame.SetFromNormal(m_centre, normal);
  return std::make_unique<TArc>(frame, T2DPoint(a.x, a.y), T2DPoint(b.x, b.y), m_sense, -1);
}

// Changes nothing in the action, so it serves the preview as well as the final member. Fewer than
// two points or a failed fit give null, and two points give a plain line.
std::unique_ptr<TEntity1D> TPolycurveAction::SplineThrough(const std::vector<T3DPoint>& points)
{
  if (points.size() < 2)
    return nullptr;
  if (points.size() == 2)
    return std::make_unique<TLine>(points[0], points[1], -1);
  // The start tangent gets the summed length of at most the first four chords. For (0,0,0),
  // (3,0,0), (3,4,0) that is 3 + 4 = 7, so the direction (1,0,0) becomes (7,0,0).
  double chords = 0;
  for (size_t i = 1; i < std::min<size_t>(points.size(), 5); ++i)
    chords += points[i].Subtract(points[i - 1]).Length();
  auto spline = std::make_unique<TBSpline>();
  if (!spline->GetSpline().InterpolateWithTangent(points, true, ScaleVector3D(chords, CurrentDirection())))
    return nullptr;
  spline->MarkChanged();
  return spline;
}

// The swap empties the collected points, so a call with none collected does nothing. That is why
// it can be called whatever the segment kind.
void TPolycurveAction::FinishSpline()
{
  std::vector<T3DPoint> points;
  points.swap(m_splinePoints);
  std::unique_ptr<TEntity1D> member = SplineThrough(points);
  if (!member)
    return;
  // The chain goes on the way the curve arrives.
  T3DPoint tangent;
  if (member->GetTangentAtDistance(member->GetLength(), tangent) && tangent.Length() > 0)
    CurrentDirection() = Unit(tangent);
  m_members.push_back(std::move(member));
}

void TPolycurveAction::DrawTracking(IDoubleDC* dc)
{
  for (const auto& member : m_members)
    member->Draw(dc, 0);
  if (m_state != 1)
    return;
  if (m_segmentKind == segmentSpline && !m_splinePoints.empty()) {
    // The points given, and the curve they would make with the cursor's.
    std::vector<T2DPoint> given;
    for (const T3DPoint& p : m_splinePoints)
      given.emplace_back(p.x, p.y);
    dc->DrawPolylineArray2D(given, false);
    // A copy, because the cursor's point belongs to the preview only and must not join the
    // collected points.
    std::vector<T3DPoint> points = m_splinePoints;
    if (m_end.Subtract(points.back()).Length() > kSamePoint)
      points.push_back(m_end);
    // With two points the curve is a straight line, which the polyline above already shows.
    if (points.size() > 2)
      if (std::unique_ptr<TEntity1D> preview = SplineThrough(points))
        preview->Draw(dc, 0);
  }
  if (m_end.Subtract(m_start).Length() > kSamePoint) {
    if (m_segmentKind == segmentArc)
      ArcTo(m_end)->Draw(dc, 0);
    else
      TLine(m_start, m_end, -1).Draw(dc, 0);
  }
  // The chain's first point, where "Chiudi" goes back to: a square of
  // four pixels.
  const double half = kStartMarkerPixels / 2.0 * (m_view ? m_view->GetPixelSize() : 1.0);
  // The half width is scaled by the pixel size, so the square keeps its size on the screen when
  // the zoom changes.
  const std::vector<T2DPoint> marker{{m_first.x - half, m_first.y - half},
                                     {m_first.x + half, m_first.y - half},
                                     {m_first.x + half, m_first.y + half},
                                     {m_first.x - half, m_first.y + half}};
  dc->DrawPolylineArray2D(marker, true);
}

int TPolycurveAction::Cancel(int key)
{
  // Members drawn for the chain go with it.
  if (m_view)
    m_view->InvalidateView();
  return TChainAction::Cancel(key);
}

int TPolycurveAction::OnPointAccepted(int flags, const TInputValue& value)
{
  TAction::OnPointAccepted(flags, value);
  m_end = value.GetPoint();
  // The projection comes before the length test. A point exactly sideways of the direction falls
  // back on m_start and so makes no member.
  if (m_segmentKind == segmentLine && m_tangent && m_stepCounter > 2) {
    T3DPoint foot;
    if (ProjectPointOnLine3D(m_end, m_start, m_start.Add(CurrentDirection()), &foot) != -1)
      m_end = foot;
  }
  if (m_end.Subtract(m_start).Length() > kSamePoint) {
    EndInputLine(m_view);
    if (m_segmentKind == segmentSpline) {
      // Collected: the member is made when the kind or the chain ends.
      if (m_splinePoints.empty())
        m_splinePoints.push_back(m_start);
      m_splinePoints.push_back(m_end);
    } else {
      // Built while m_start is still the previous point; m_start moves on only at the end.
      m_members.push_back(BuildMember(m_end));
    }
  }
  m_start = m_end;
  return 1;
}

int TPolycurveAction::OnKeyDown(int key)
{
  if (key != kKeySegmentKind)
    return 0;
  // Collected spline points become a member before the kind changes; otherwise the next segment
  // would be added ahead of them.
  FinishSpline();
  // Steps through the three kinds and returns to the first after the last.
  m_segmentKind = (m_segmentKind + 1) % 3;
  if (m_view)
    m_view->InvalidateView();
  return 1;
}

// Takes back the last spline point or, when none are collected, the last member. With nothing left
// it does nothing and still returns 1.
int TPolycurveAction::StepBack()
{
  if (!m_splinePoints.empty()) {
    // Collected points number none or at least two, as the start goes in together with the first
    // point and a lone start is cleared below. So one always remains for back() after the pop.
    // From A, B, C one step leaves A, B; the next leaves the chain at A with the list empty.
    m_splinePoints.pop_back();
    m_start = m_end = m_splinePoints.back();
    // The start alone is no spline point yet.
    if (m_splinePoints.size() == 1)
      m_splinePoints.clear();
    if (m_view)
      m_view->InvalidateView();
    return 1;
  }
  if (m_members.empty())
    return 1;
  // Kept alive to the end of the method, since its start point and the direction it left in are
  // needed after it has gone from the list.
  std::unique_ptr<TEntity1D> last = std::move(m_members.back());
  m_members.pop_back();
  m_start = m_end = last->GetEndPoint2(0);
  T3DPoint direction;
  if (last->GetTangentAtDistance(0, direction))
    CurrentDirection() = direction;
  if (m_view)
    m_view->InvalidateView();
  return 1;
}

// The members are dropped even if there is no document or nothing was recorded, so the next chain
// starts empty.
void TPolycurveAction::Commit()
{
  if (TCadDocument* document = DocumentOf(m_view))
    document->GetJournal().ExecuteAndRecord(this, 0);
  m_members.clear();
}

// FinishSpline has to come before the test for members: a chain of spline points alone has none
// until then.
int TPolycurveAction::OnInputEvent(int flags, const TInputValue& value)
{
  if (m_state == 1) {
    if (!(flags & actionPassedOn) && value.GetType() == TInputValue::ivPoint)
      m_end = value.GetPoint();
    // The event's own point makes no segment: the chain ends at the last
    // accepted point.
    FinishSpline();
    if (m_stepCounter > 0 && !m_members.empty()) {
      Commit();
      EndInputLine(m_view);
    }
    m_members.clear();
    OfferFirstPoint();
  }
  Reset();
  return 1;
}

int TPolycurveAction::Complete(int event)
{
  if (m_stepCounter > 2 && event == 1) {
    m_end = m_first;
    // The first point is added to the collected ones only if the chain is not there already, which
    // avoids a doubled point. In spline mode with nothing collected, the branch below closes the
    // chain with a straight member.
    if (m_segmentKind == segmentSpline && !m_splinePoints.empty()) {
      // The spline itself goes back to the first point.
      if (m_end.Subtract(m_start).Length() > kSamePoint)
        m_splinePoints.push_back(m_first);
      FinishSpline();
    } else if (m_end.Subtract(m_start).Length() > kSamePoint) {
      m_members.push_back(BuildMember(m_first));
    }
    EndInputLine(m_view);
    Commit();
    OfferFirstPoint();
    Reset();
    return 1;
  }
  EndInputLine(m_view);
  PrintMessage("\r\n%s", cannotCloseText);
  OfferChainOptions();
  return 0;
}

int TPolycurveAction::ToggleTangent(int event)
{
  if (event != 1)
    return 0;
  // Flips between 0 and 1.
  m_tangent ^= 1;
  EndInputLine(m_view);
  PrintMessage("\r\nTangente %s", m_tangent ? "attiva" : "disattiva");
  OfferChainOptions();
  return 1;
}

int TPolycurveAction::Execute(TCommandJournal* journal, std::intptr_t, std::intptr_t)
{
  TCadDocument* document = DocumentOf(journal);
  if (!document || m_members.empty())
    return 0;
  // The map holds bare pointers to the members. They stay valid when the list is moved, because
  // moving a unique_ptr leaves the object where it is.
  TEntityMap* map = EntityMapOf(document);
  for (const auto& member : m_members) {
    member->SetId(document->AllocateNextId());
    if (map)
      (*map)[member->GetId()] = member.get();
  }
  const int id = document->AllocateNextId();
  std::unique_ptr<TPolycurve> polycurve = TPolycurve::ConstructFromList(std::move(m_members), id);
  // A vector that has been moved from is in an unspecified state, so it is emptied explicitly
  // before it is used again.
  m_members.clear();
  polycurve->SetColor(kColorDefault);
  TPolycurve* added = polycurve.release();
  document->AddEntity(added);

  journal->BeginRecord(this);
  // The record is the member count, then id, class name and geometry for each member, and the
  // polycurve's own id last. Replay must read in the same order.
  journal->WriteInt(std::int32_t(added->GetMemberCount()));
  for (size_t i = 0; i < added->GetMemberCount(); ++i) {
    TEntity1D* member = added->GetMember(i);
    journal->WriteInt(member->GetId());
    journal->WriteString(member->GetRuntimeClass()->m_lpszClassName);
    member->ExchangeGeometry(0, journal);
  }
  journal->WriteInt(id);
  journal->EndRecord();
  return 1;
}

int TPolycurveAction::Replay(TCommandJournal* journal)
{
  TCadDocument* document = DocumentOf(journal);
  if (!document)
    return 0;
  // The count is checked against the bytes left before anything is built. At 16 bytes or more for
  // each member, 160 bytes allow at most 10, so a count of 11 is refused.
  const std::int32_t count = journal->ReadInt();
  const std::int64_t left = journal->GetStream().GetLength() - journal->GetStream().GetPosition();
  if (count < 0 || count > left / kMemberRecordMin)
    return 0;
  std::vector<std::unique_ptr<TEntity1D>> members;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t memberId = journal->ReadInt();
    std::string name;
    journal->ReadString(name);
    // Only the curve classes that a polycurve is made of.
    const CRuntimeClass* cls = CRuntimeClass::FromName(name);
    if (!cls || !(cls->IsDerivedFrom(RUNTIME_CLASS(TLine)) || cls->IsDerivedFrom(RUNTIME_CLASS(TArc)) ||
                  cls->IsDerivedFrom(RUNTIME_CLASS(TBSpline))))
      return 0;
    // The unique_ptr deletes the object if it turns out to be no curve; it lets go only after the
    // cast has succeeded.
    std::unique_ptr<CObject> object(cls->CreateObject());
    auto* member = dynamic_cast<TEntity1D*>(object.get());
    if (!member)
      return 0;
    object.release();
    members.emplace_back(member);
    member->SetId(memberId);
    // The same call that wrote the geometry in Execute reads it back here.
    member->ExchangeGeometry(0, journal);
  }
  // The id stands after all the members, so they have to be read through even for an undo, which
  // then lets them go with the list.
  const int id = journal->ReadInt();
  std::unique_ptr<TPolycurve> redone;
  if (journal->GetState() != TCommandJournal::undoing) {
    // Entered only on redo: while undoing, these members are deleted on return and the map would
    // keep dangling pointers.
    if (TEntityMap* map = EntityMapOf(document))
      for (const auto& member : members)
        (*map)[member->GetId()] = member.get();
    redone = TPolycurve::ConstructFromList(std::move(members), id);
    redone->SetColor(kColorDefault);
  }
  // release() gives null while undoing, and otherwise passes the polycurve on to ReplayEntity.
  ReplayEntity(journal, document, id, redone.release());
  return 1;
}

void RegisterPolycurveCommand()
{
  TakeCadCommandPlace("TPolycurveAction", RUNTIME_CLASS(TPolycurveAction));
}
