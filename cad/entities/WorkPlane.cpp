#include "cad/entities/WorkPlane.h"

#include <cmath>

#include "cad/entities/CurveGeometry.h"
#include "foundation/DoubleDCInterface.h"
#include "foundation/Intersections.h"
#include "foundation/ViewMapping.h"
#include "graphics/DoubleDC.h"
#include "graphics/ViewState.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TWorkPlane, TEntity, 1)

namespace {

// The icon's size in pixels: it keeps its size on the screen.
constexpr double kIconPixels = 90.0;

struct IconPoint {
  double x, y;
};

// The outline of the two axis arrows, then the letters X and Y, in units of
// the icon's size; the corner square from 0 to 0.3 sits on the origin.
const std::vector<std::vector<IconPoint>>& IconStrokes()
{
  static const std::vector<std::vector<IconPoint>> strokes = {
      {{0.3, 0},
       {0.3, 0.75},
       {0.4, 0.75},
       {0.15, 1},
       {-0.1, 0.75},
       {0, 0.75},
       {0, 0},
       {0.75, 0},
       {0.75, -0.1},
       {1, 0.15},
       {0.75, 0.4},
       {0.75, 0.3},
       {0, 0.3}},
      {{0.6875, 0.075}, {0.8125, 0.225}},
      {{0.6875, 0.225}, {0.8125, 0.075}},
      {{0.15, 0.6875}, {0.15, 0.75}},
      {{0.075, 0.8125}, {0.15, 0.75}, {0.225, 0.8125}},
  };
  return strokes;
}

} // namespace

TWorkPlane::TWorkPlane()
{
  m_frame.SetIdentity();
}

TWorkPlane::TWorkPlane(const TTrfMatrix& frame, int id) : m_frame(frame)
{
  SetId(id);
}

void TWorkPlane::Serialize(CArchive& ar)
{
  TEntity::Serialize(ar);
  if (ar.IsStoring()) {
    for (double v : m_frame.m)
      ar << v;
    return;
  }
  double v[16];
  for (double& x : v)
    ar >> x;
  for (double x : v)
    RequireFinite({x}, "a work plane with a value that is no number");
  for (int i = 0; i < 16; ++i)
    m_frame.m[i] = v[i];
}

std::vector<std::pair<T3DPoint, T3DPoint>> TWorkPlane::GetOutline(double pixel) const
{
  const double size = kIconPixels * pixel;
  const std::vector<IconPoint>& outline = IconStrokes()[0];
  std::vector<std::pair<T3DPoint, T3DPoint>> segments;
  const auto world = [&](const IconPoint& p) {
    return TransformPoint(m_frame.m, T3DPoint((p.x - 0.15) * size, (p.y - 0.15) * size, 0));
  };
  for (size_t i = 0; i + 1 < outline.size(); ++i)
    segments.emplace_back(world(outline[i]), world(outline[i + 1]));
  return segments;
}

void TWorkPlane::DrawIcon(IDoubleDC* dc, const TTrfMatrix& viewPlane, double pixel) const
{
  dc->SetColor(1, viewPlane.IsEqual(m_frame) ? kCurrentPlaneColour : kOtherPlaneColour);
  const double size = kIconPixels * pixel;
  for (const std::vector<IconPoint>& stroke : IconStrokes()) {
    std::vector<T2DPoint> points;
    for (const IconPoint& p : stroke)
      points.push_back(
          Flat(TransformPoint(m_frame.m, T3DPoint((p.x - 0.15) * size, (p.y - 0.15) * size, 0))));
    dc->DrawPolylineArray2D(points, false);
  }
  dc->SetColor(1, kColorDefault);
  dc->SetLineType(0);
}

int TWorkPlane::Draw(IDoubleDC* dc, int stateFlags, int unused)
{
  if (!TEntity::Draw(dc, stateFlags, unused))
    return 0;
  TTrfMatrix viewPlane;
  viewPlane.SetIdentity();
  double pixel = 1.0;
  if (auto* context = dynamic_cast<TDoubleDC*>(dc))
    if (TViewState* view = context->GetViewState()) {
      view->GetModelMatrix(viewPlane);
      pixel = view->GetScaleX();
    }
  DrawIcon(dc, viewPlane, pixel);
  return 1;
}

void TWorkPlane::GetEndPoint(T3DPoint& point, int) const
{
  point = T3DPoint(m_frame.m[12], m_frame.m[13], m_frame.m[14]);
}

int TWorkPlane::EditProperties(void* view)
{
  if (!view)
    return 0;
  static_cast<TViewState*>(view)->SetModelMatrix(m_frame);
  return 1;
}

int TWorkPlane::GetNormal(T3DPoint& normal) const
{
  normal = T3DPoint(m_frame.m[8], m_frame.m[9], m_frame.m[10]);
  const double length = normal.Length();
  normal = length > 1e-10 ? ScaleVector3D(1 / length, normal) : T3DPoint(0, 0, 0);
  return 1;
}

TEntity* TWorkPlane::CopyAttributesTo(TEntity* other) const
{
  TWorkPlane* target = other ? dynamic_cast<TWorkPlane*>(other) : new TWorkPlane;
  if (!target)
    return nullptr;
  TEntity::CopyAttributesTo(target);
  target->m_frame.CopyFrom(m_frame);
  return target;
}

void TWorkPlane::Transform(const TTrfMatrix& matrix, int)
{
  TTrfMatrix product(matrix);
  product.Multiply(m_frame);
  m_frame.CopyFrom(product);
}

TEntity* TWorkPlane::CreateOffset(double distance, const T3DPoint* side) const
{
  T3DPoint normal, origin;
  GetNormal(normal);
  GetEndPoint(origin, 0);
  // The side point's side of the plane; on the plane the normal's side.
  const double sideSign = side && side->Subtract(origin).Dot(normal) < 0 ? -1.0 : 1.0;
  auto* offset = new TWorkPlane(m_frame, -1);
  const T3DPoint moved = origin.Add(ScaleVector3D(sideSign * distance, normal));
  offset->m_frame.m[12] = moved.x;
  offset->m_frame.m[13] = moved.y;
  offset->m_frame.m[14] = moved.z;
  return offset;
}

int TWorkPlane::IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const
{
  if (fence.size() < 2)
    return 0;
  auto* state = dynamic_cast<TViewState*>(view);
  for (const auto& [a, b] : GetOutline(state ? state->GetScaleX() : 1.0)) {
    const T2DPoint pa = view ? view->SnapToPixelGrid(a) : Flat(a);
    const T2DPoint pb = view ? view->SnapToPixelGrid(b) : Flat(b);
    for (size_t i = 0; i < fence.size(); ++i) {
      T2DPoint x, y;
      const int found = IntersectSegments2D(pa, pb, fence[i], fence[(i + 1) % fence.size()], &x, &y);
      if (!found)
        continue;
      if (point) {
        // Overlapping segments: the second point reported is the hit.
        const T2DPoint hit = (found & INTERSECT_PARALLEL) ? y : x;
        const double length = Distance2D(pa, pb);
        const double t = length > 0 ? Distance2D(pa, hit) / length : 0.0;
        *point = a.Add(ScaleVector3D(t, b.Subtract(a)));
      }
      return 1;
    }
  }
  return 0;
}
