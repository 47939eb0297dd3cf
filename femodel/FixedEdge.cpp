/*
 * Draws, picks, snaps and stores straight 3D edges tied to a beam, and has the beam rebuild them
 * when one is activated. An edge keeps no pointer to its beam: the constructor enters it in the
 * beam's links, and GetBeam searches the back-links to find the beam again. Activate hands the
 * view's camera matrix to Refresh, which lets the beam recompute its geometry, deselects the old
 * edges and then has them replaced. That replacement deletes the edge itself, so it must stay the
 * last step. Draw takes its work plane from the same kind of matrix.
 */
#include "femodel/FixedEdge.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "cad/Action.h"
#include "femodel/FemEntity.h"
#include "foundation/CadDocumentInterface.h"
#include "foundation/Intersections.h"
#include "graphics/DoubleDC.h"
#include "graphics/TrfMatrix.h"
#include "graphics/ViewState.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TFixedEdgePart, TPart, 1)
IMPLEMENT_SERIAL(TFixedEdge, TEntity, 1)

TFixedEdgePart::TFixedEdgePart(const std::string& name, TPart* owner) : TPart(name, -1, 0, 1)
{
  // Without an owner the part stands alone and is put under no other part.
  if (owner)
    owner->AddSubPart(this);
}

void TFixedEdgePart::Serialize(CArchive& ar)
{
  TPart::Serialize(ar);
}

namespace {

// The plane tolerance: one unit in the last place of a float at 1.
constexpr double kPlaneTolerance = 1.1920928955078125e-07;

T2DPoint OnScreen(const T3DPoint& p, IViewMapping* view)
{
  return view ? view->SnapToPixelGrid(p) : T2DPoint(p.x, p.y);
}

// The work plane of a view: the camera matrix's translation as origin and
// its third column as normal.
void WorkPlaneOf(const TTrfMatrix& camera, TTrfMatrix& plane)
{
  // The matrix is laid out column by column: elements 8 to 10 are the third column, 12 to 14 the
  // translation. LiesInPlane reads the same elements from the resulting plane.
  const double* m = camera.m;
  plane.SetFromNormal(T3DPoint(m[12], m[13], m[14]), T3DPoint(m[8], m[9], m[10]));
}

ISelectionSet* DocumentSelection()
{
  // Null without a document; callers then clear the flag on the edge directly.
  ICadDocument* document = GetGlobalDocument();
  return document ? document->GetSelectionSet() : nullptr;
}

} // namespace

TFixedEdge::TFixedEdge(const T3DPoint& start, const T3DPoint& end, int kind, int loop, int vertex,
                       IFixedEdgeBeam* beam, int referenceNumber)
    : m_start(start), m_end(end), m_kind(kind), m_position(loop * (1 << 24) + vertex)
{
  m_index = referenceNumber;
  // This link is what GetBeam later follows backwards, and what Refresh and SetSecondFlag walk to
  // reach the sibling edges.
  if (beam)
    beam->GetEdgeLinkHolder()->AddLink(this, 1);
}

void TFixedEdge::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TEntity::Serialize(ar);
    ar << m_start.x << m_start.y << m_start.z << m_end.x << m_end.y << m_end.z;
    return;
  }
  // Everything is read aside first, so that a refused record changes nothing.
  TFixedEdge read;
  read.TEntity::Serialize(ar);
  T3DPoint start, end;
  ar >> start.x >> start.y >> start.z >> end.x >> end.y >> end.z;
  for (const double v : {start.x, start.y, start.z, end.x, end.y, end.z})
    if (!std::isfinite(v))
      throw CArchiveException(CArchiveException::badData, "a fixed edge with a non-finite end point");
  // Copied field by field, so the edge's kind, position and links stay as they are; none of them
  // is in the record.
  m_flags = read.m_flags;
  m_colour = read.m_colour;
  m_lineType = read.m_lineType;
  m_name = std::move(read.m_name);
  m_index = read.m_index;
  m_owner = read.m_owner;
  m_pendingOwnerId = read.m_pendingOwnerId;
  m_start = start;
  m_end = end;
}

int TFixedEdge::Draw(IDoubleDC* dc, int stateFlags, int)
{
  if (!TEntity::Draw(dc, stateFlags))
    return 0;
  auto* context = dynamic_cast<TDoubleDC*>(dc);
  TTrfMatrix camera;
  // Only a TDoubleDC carries a view state. With any other device the matrix keeps its default.
  if (context && context->GetViewState())
    context->GetViewState()->GetModelMatrix(camera);
  TTrfMatrix plane;
  WorkPlaneOf(camera, plane);
  // The default colour keeps what the set-up chose (the selection's, say).
  const std::uint32_t own = m_colour == kColorDefault ? kColorDefault : GetColor(dc);
  // In the work plane: pure red.
  dc->SetColor(1, LiesInPlane(plane) ? 0x0000FF : own);
  if (context) {
    context->DrawLine(m_start, m_end);
    context->SetStyle(kColorDefault, 0, 0);
  } else {
    // A plain device takes 2D points only, so z is dropped. Both branches put colour and line type
    // back to their defaults, or the next entity would inherit the red.
    dc->DrawLine(T2DPoint(m_start.x, m_start.y), T2DPoint(m_end.x, m_end.y));
    dc->SetColor(1, kColorDefault);
    dc->SetLineType(0);
  }
  return 1;
}

void TFixedEdge::GetEndPoint(T3DPoint& point, int which) const
{
  // Every value of which other than 0 gives the end.
  point = which == 0 ? m_start : m_end;
}

void TFixedEdge::GetBoundingRect(T2DRect& rect, IViewMapping* view) const
{
  const T2DPoint a = OnScreen(m_start, view), b = OnScreen(m_end, view);
  rect.SetNormalized(a.x, a.y, b.x, b.y);
}

void TFixedEdge::GetBoundingBox(T3DBox& box, const TTrfMatrix* transform, int) const
{
  // The ends are transformed before the box grows. Boxing first and transforming the box would
  // give too large a result under a rotation.
  box.SetEmpty();
  for (const T3DPoint& p : {m_start, m_end})
    ExtendBox(box, transform ? TransformPoint(transform->m, p) : p);
}

IFixedEdgeBeam* TFixedEdge::GetBeam() const
{
  // Holders of other classes are passed over by the cast, and the first beam found wins.
  if (!HasBackLinkList())
    return nullptr;
  for (TParameter* holder : const_cast<TFixedEdge*>(this)->GetBackLinks())
    if (auto* beam = dynamic_cast<IFixedEdgeBeam*>(holder))
      return beam;
  return nullptr;
}

void TFixedEdge::Activate(void* window)
{
  IFixedEdgeBeam* beam = GetBeam();
  if (!window || !beam)
    return;
  // The cast cannot check the pointer: the caller must pass an IActionView converted to void*, not
  // a pointer to some other base of the window.
  auto* view = static_cast<IActionView*>(window);
  if (ICadDocument* document = view->GetActionDocument())
    document->UpdateAllViews(nullptr);
  TTrfMatrix camera;
  if (TViewState* state = view->GetActionViewState())
    state->GetModelMatrix(camera);
  // The beam deletes this edge: nothing of it may be touched afterwards.
  Refresh(camera);
}

void TFixedEdge::Refresh(const TTrfMatrix& camera)
{
  IFixedEdgeBeam* beam = GetBeam();
  if (!beam)
    return;
  // Fetched while the edge still exists, because the part is needed for the last call.
  TPart* part = GetPart();
  // Must come before the rebuild, since the beam receives this edge as the picked one and the
  // rebuild deletes it.
  beam->GetFixedEdgeGeometry(this, camera);
  // The old edges are deleted by the rebuild: none may stay selected.
  ISelectionSet* selection = DocumentSelection();
  // A local list, so the loop does not depend on the holder's list staying unchanged while edges
  // are deselected.
  const TParameterList links = beam->GetEdgeLinkHolder()->GetLinks();
  for (TParameter* link : links)
    if (auto* edge = dynamic_cast<TFixedEdge*>(link); edge && edge->IsSelected()) {
      if (selection)
        selection->Select(edge, 1, 0);
      else
        edge->TEntity::SetSecondFlag(0);
    }
  // From here on this edge may be gone, so no member may be read after the call.
  beam->UpdateFixedEdgeGeometry(part);
}

TEntity* TFixedEdge::SetSecondFlag(int on)
{
  // Switching off skips the search, so clearing a sibling cannot start another round through the
  // links.
  if (on)
    if (IFixedEdgeBeam* beam = GetBeam()) {
      ISelectionSet* selection = DocumentSelection();
      const TParameterList links = beam->GetEdgeLinkHolder()->GetLinks();
      for (TParameter* link : links) {
        auto* edge = dynamic_cast<TFixedEdge*>(link);
        if (!edge || edge == this || !edge->IsSelected())
          continue;
        if (selection)
          selection->Select(edge, 1, 1);
        else
          edge->TEntity::SetSecondFlag(0);
      }
    }
  // The edge's own flag is set last, after its siblings have been dealt with.
  return TEntity::SetSecondFlag(on);
}

double TFixedEdge::HitTest(const T3DPoint& p, double tolerance, IViewMapping* view) const
{
  const T2DPoint a = OnScreen(m_start, view), b = OnScreen(m_end, view), c = OnScreen(p, view);
  const T2DPoint ab = b - a, ac = c - a;
  const double l2 = ab.GetSquaredLength();
  // The share of the foot point along the edge, clamped so that beyond an end the distance is
  // taken to that end. For a projected edge from (0,0) to (10,0) and a point at (4,3), t is 0.4
  // and d is 3; a tolerance of 2 then gives -1. An edge seen end-on has l2 = 0 and is tested as
  // its start point.
  const double t = l2 > 0 ? std::clamp((ac.x * ab.x + ac.y * ab.y) / l2, 0.0, 1.0) : 0.0;
  const double d = (c - (a + ScaleVector2D(t, ab))).Length();
  return d <= tolerance ? d : -1.0;
}

double TFixedEdge::FindSnapPoint(const SSnapEntity&, const T3DPoint& cursor, const T3DPoint& reference,
                                 IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                                 const std::vector<SSnapEntity>& others)
{
  // Each enabled mode competes through this one value, so a later candidate is measured against
  // the best so far. If it is still DBL_MAX at the end, nothing snapped and the result is -1.
  double best = DBL_MAX;
  if (!view)
    return -1.0;
  if (modes & snapEnd) {
    TestSnapPoint(best, out, cursor, m_start, snapEnd, outKind, view);
    TestSnapPoint(best, out, cursor, m_end, snapEnd, outKind, view);
  }
  if (modes & snapMiddle)
    TestSnapPoint(best, out, cursor, ScaleVector3D(0.5, m_start.Add(m_end)), snapMiddle, outKind, view);
  if (modes & snapNearest) {
    T3DPoint foot;
    // The foot is taken from the cursor here, but from the reference point for the perpendicular
    // mode below; both are then tested against the cursor.
    ProjectPointOnLine3D(cursor, m_start, m_end, &foot);
    TestSnapPoint(best, out, cursor, foot, snapNearest, outKind, view);
  }
  if (modes & snapIntersection) {
    TEntityList list;
    // The edge itself is left out, as it would meet itself along its whole length.
    for (const SSnapEntity& other : others)
      if (other.entity && other.entity != this)
        list.push_back(other.entity);
    FindIntersectionSnaps(&list, cursor, best, out, outKind, view);
  }
  if (modes & snapPerpendicular) {
    T3DPoint foot;
    ProjectPointOnLine3D(reference, m_start, m_end, &foot);
    TestSnapPoint(best, out, cursor, foot, snapPerpendicular, outKind, view);
  }
  return best == DBL_MAX ? -1.0 : best;
}

int TFixedEdge::Intersect(const TEntity* other, std::vector<T3DPoint>& points, int) const
{
  // Kind 2 is what this class reports for itself; other kinds are left alone with 0, and the
  // points stay untouched.
  if (!other || other->GetCurveKind(0) != 2)
    return 0;
  T3DPoint c, d, first, second;
  other->GetEndPoint(c, 0);
  other->GetEndPoint(d, 1);
  const int result = IntersectSegments3D(m_start, m_end, c, d, &first, &second);
  if (result == 0)
    return 0;
  // Points are appended, so earlier contents of the list survive. An overlap adds two points but
  // still returns 1: the result is a yes or no, not a count.
  points.push_back(first);
  if (result == INTERSECT_PARALLEL)
    points.push_back(second);
  return 1;
}

int TFixedEdge::IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const
{
  double t = 0;
  // An edge seen end-on has no share to take: its start stands for it.
  if (!CrossFence(OnScreen(m_start, view), OnScreen(m_end, view), fence, point ? &t : nullptr))
    return 0;
  // With t = 0.25, an edge from (0,0,0) to (8,0,4) gives (2,0,1).
  if (point)
    *point = m_start.Add(ScaleVector3D(t, m_end.Subtract(m_start)));
  return 1;
}

int TFixedEdge::LiesInPlane(const TTrfMatrix& plane) const
{
  const double* m = plane.m;
  const T3DPoint origin(m[12], m[13], m[14]);
  T3DPoint normal(m[8], m[9], m[10]);
  const double length = normal.Length();
  // Written as a negation so that a NaN length is refused along with zero; the distance test below
  // does the same for NaN.
  if (!(length > 0))
    return 0;
  // Normalised so that the dot product is a true distance and the tolerance does not depend on the
  // length of the column.
  normal = ScaleVector3D(1 / length, normal);
  for (const T3DPoint& p : {m_start, m_end})
    if (!(std::fabs(p.Subtract(origin).Dot(normal)) < kPlaneTolerance))
      return 0;
  return 1;
}

double TFixedEdge::GetLength() const
{
  return m_end.Subtract(m_start).Length();
}
