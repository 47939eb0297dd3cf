/*
 * Stores, draws and measures geometry vertices and the regions outlined by them. A region's loops
 * hold indices into the current model's vertex list, not coordinates, so drawing, bounds and end
 * points look the vertices up afresh and follow any move. Loops must be added before LinkVertices
 * is called, since it links only the vertices the loops name at that moment. Vertices share one
 * style object for markers and restraint symbols.
 */
#include "femodel/GeoEntities.h"

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <string>

#include "femodel/ModelFem.h"
#include "foundation/Units.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawHelpers.h"
#include "graphics/TrfMatrix.h"
#include "graphics/ViewState.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TGeoVertex, TFemEntity, 1)
IMPLEMENT_SERIAL(TGeoRegion, TFemEntity, 1)

void TGeoVertex::Serialize(CArchive& ar)
{
  TFemEntity::Serialize(ar);
  if (ar.IsStoring()) {
    ar << x << y << z << std::int32_t(m_restraints) << m_spring[0] << m_spring[1] << m_spring[2] << m_extra;
    return;
  }
  double px, py, pz, s0, s1, s2, extra;
  std::int32_t restraints;
  // Read into locals in the order of storing, so a read that throws leaves the fields below
  // unchanged; the base data has been read by then.
  ar >> px >> py >> pz >> restraints >> s0 >> s1 >> s2 >> extra;
  x = px, y = py, z = pz;
  m_restraints = restraints;
  m_spring[0] = s0, m_spring[1] = s1, m_spring[2] = s2;
  m_extra = extra;
  // Not part of the record, so a vertex just read has no coordinate system of its own and its
  // restraints are drawn without a frame.
  m_coordSystem = -1;
}

int TGeoVertex::GetRestraintFlags(int out[6]) const
{
  // One bit per direction, lowest first: m_restraints = 5 gives 1, 0, 1, 0, 0, 0.
  for (int i = 0; i < 6; ++i)
    out[i] = (m_restraints >> i) & 1;
  return 1;
}

SGeoVertexStyle& GetGeoVertexStyle()
{
  // One object for the whole program, handed out by reference: a change through it shows on all
  // vertices at their next drawing.
  static SGeoVertexStyle style;
  return style;
}

int TGeoVertex::DrawVertex(TDoubleDC* dc, const CFemViewSetting* settings)
{
  TEntity::Draw(dc, 0);
  if (!settings)
    return 0;
  const T3DPoint p(x, y, z);
  DrawPointMarker(dc, p, GetGeoVertexStyle().markerKind);
  dc->SetTextAlign(0);
  dc->SetColor(3, 0xFF000000);
  // Numbers count from 0 but labels from 1, so number 0 reads V1.
  dc->DrawText(p, " V" + std::to_string(GetNumber() + 1));
  return 1;
}

void TGeoVertex::DrawRestraints(TDoubleDC* dc) const
{
  const SGeoVertexStyle& style = GetGeoVertexStyle();
  // Scaled with the view's factor, so the symbol length follows the view and not the model's
  // dimensions.
  const double length = dc->GetViewState()->GetScaleX() * style.restraintFactor;
  const TTrfMatrix* frame = nullptr;
  if (TModelFem* model = GetCurrentModelFem(); model && m_coordSystem > 0) {
    auto& systems = model->GetCoordSystems();
    // Indices of 0 or below, indices past the end and empty slots all leave the frame null.
    if (m_coordSystem < int(systems.size()) && systems[size_t(m_coordSystem)])
      frame = &systems[size_t(m_coordSystem)]->m_matrix;
  }
  std::vector<std::pair<T3DPoint, T3DPoint>> translations, rotations;
  GetRestraintSymbolLines(ScaleVector3D(GetDisplayUnitFactor(0), T3DPoint(x, y, z)), m_restraints, length,
                          frame, translations, rotations);
  dc->SetColor(1, style.translationColour);
  for (const auto& [a, b] : translations)
    dc->DrawLine(a, b);
  dc->SetColor(1, style.rotationColour);
  for (const auto& [a, b] : rotations)
    dc->DrawLine(a, b);
}

void TGeoVertex::DrawSpring(TDoubleDC* dc, double scale) const
{
  const T3DPoint spring(m_spring[0], m_spring[1], m_spring[2]);
  const double size = std::sqrt(spring.Dot(spring));
  // Without a spring there is no direction, and the divisions by size below would fail.
  if (size == 0)
    return;
  const double p = size * scale;
  // Local z against the vector; x any direction across it.
  const T3DPoint axis = ScaleVector3D(-1 / size, spring);
  // The helper must not be parallel to the axis, or the cross product vanishes. When the x share
  // reaches 0.9, the y share is at most about 0.44, so the y axis is then a sound choice.
  const T3DPoint helper = std::fabs(axis.x) < 0.9 ? T3DPoint(1, 0, 0) : T3DPoint(0, 1, 0);
  // For a spring of (0,0,-2) the axis is (0,0,1), across becomes (1,0,0) and second (0,1,0), a
  // right-handed frame.
  T3DPoint across = axis.CrossProduct(helper).CrossProduct(axis);
  across = ScaleVector3D(1 / std::sqrt(across.Dot(across)), across);
  const T3DPoint second = axis.CrossProduct(across);
  const T3DPoint origin(x, y, z);
  TTrfMatrix frame;
  frame.SetFromPoints(origin, origin.Add(across), origin.Add(second));
  TViewState* view = dc->GetViewState();
  view->PushMatrix();
  view->GetCurrentMatrix().Multiply(frame);
  dc->SetColor(1, 0xFF00FF);
  // A zigzag along local z. With p = 9 it runs through z = 0, 3, 4, 5, 6 and 9, swinging to x = 3
  // and x = -3 at z = 4 and 5.
  dc->DrawPolylineArray3D(
      {{0, 0, 0}, {0, 0, p / 3}, {p / 3, 0, 4 * p / 9}, {-p / 3, 0, 5 * p / 9}, {0, 0, 2 * p / 3}, {0, 0, p}},
      0);
  DrawPointMarker(dc, T3DPoint(0, 0, p), 3);
  view->PopMatrix();
}

double TGeoVertex::TestSnap(const T3DPoint& cursor, int kinds, double& best, T3DPoint& point, int& kind,
                            IViewMapping* view) const
{
  // Bit 0x80 switches vertex snapping on; it is the same value as the 128 passed below.
  if (!(kinds & 0x80) || !view)
    return DBL_MAX;
  TestSnapPoint(best, point, cursor, T3DPoint(x, y, z), 128, kind, view);
  // May still be the caller's earlier best if this vertex is no closer.
  return best;
}

TGeoRegion::~TGeoRegion() = default;

// All or nothing: one index that is out of range or names no vertex fails the whole loop. The list
// may then be partly filled, so it is to be used only on true.
bool TGeoRegion::GetLoopPoints(const TGeoLoop& loop, std::vector<T3DPoint>& points) const
{
  const TModelFem* model = GetCurrentModelFem();
  if (!model)
    return false;
  const auto& vertices = model->GetGeoVertices();
  points.clear();
  for (const int k : loop.vertices) {
    const auto* v =
        k >= 0 && k < int(vertices.size()) ? dynamic_cast<const TGeoVertex*>(vertices[size_t(k)]) : nullptr;
    if (!v)
      return false;
    points.emplace_back(v->x, v->y, v->z);
  }
  return true;
}

void TGeoRegion::GetBoundingRect(T2DRect& rect, IViewMapping* view) const
{
  // Stays empty when there is no view or no loop can be resolved.
  rect.SetEmpty();
  const double f = GetDisplayUnitFactor(0);
  std::vector<T3DPoint> points;
  for (const TGeoLoop& loop : m_loops)
    if (view && GetLoopPoints(loop, points))
      for (const T3DPoint& p : points) {
        const T2DPoint w = view->SnapToPixelGrid(ScaleVector3D(f, p));
        ExtendRect(rect, w);
      }
}

void TGeoRegion::GetBoundingBox(T3DBox& box, const TTrfMatrix* transform, int) const
{
  box.SetEmpty();
  const double f = GetDisplayUnitFactor(0);
  std::vector<T3DPoint> points;
  for (const TGeoLoop& loop : m_loops)
    if (GetLoopPoints(loop, points))
      for (const T3DPoint& p : points) {
        // The transform works in model units; the display factor is applied after it, so its
        // translation is scaled too.
        const T3DPoint q = ScaleVector3D(f, transform ? TransformPoint(transform->m, p) : p);
        ExtendBox(box, q);
      }
}

int TGeoRegion::DrawRegion(TDoubleDC* dc, int flags, const CFemViewSetting* settings)
{
  (void)settings;
  if (m_attached)
    m_attached->Draw(dc, flags);
  dc->SetColor(1, GetColor(dc));
  std::vector<T3DPoint> points;
  for (const TGeoLoop& loop : m_loops)
    if (GetLoopPoints(loop, points))
      dc->DrawPolylineArray3D(points, loop.closed ? 1 : 0);
  return 1;
}

int TGeoRegion::LinkVertices()
{
  for (int i = 0; i < int(m_loops.size()); ++i)
    for (int j = 0; j < int(m_loops[size_t(i)].vertices.size()); ++j)
      if (TGeoVertex* v = GetLoopVertex(i, j))
        v->AddLink(this, 1); // the region follows its vertices

  // The number of loops, not of links made; a vertex named twice is linked twice.
  return int(m_loops.size());
}

void TGeoRegion::GetEndPoint(T3DPoint& point, int which) const
{
  // Which is an index into the first loop. If it finds no vertex, the caller's point stays
  // unchanged.
  if (const TGeoVertex* v = GetLoopVertex(0, which))
    point = {v->x, v->y, v->z};
}

void TGeoRegion::AddLoop(const std::vector<int>& vertices, int closed)
{
  // Indices are not checked here; GetLoopVertex and GetLoopPoints check them at each lookup.
  m_loops.push_back({vertices, std::uint8_t(closed & 0xFF)});
}

TGeoVertex* TGeoRegion::GetLoopVertex(int i, int j) const
{
  const TModelFem* model = GetCurrentModelFem();
  if (model == nullptr || i < 0 || i >= int(m_loops.size()))
    return nullptr;
  const std::vector<int>& loop = m_loops[size_t(i)].vertices;
  if (j < 0 || j >= int(loop.size()))
    return nullptr;
  const auto& vertices = model->GetGeoVertices();
  const int k = loop[size_t(j)];
  if (k < 0 || k >= int(vertices.size()))
    return nullptr;
  // Null as well when the slot holds an entity of another class.
  return dynamic_cast<TGeoVertex*>(vertices[size_t(k)]);
}

int TGeoRegion::DetachEntity()
{
  // Afterwards DrawRegion draws only the loops. The result is 1 even if nothing was attached.
  m_attached.reset();
  return 1;
}
