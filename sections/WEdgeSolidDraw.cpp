// The solid on a drawing context: wire frame, hidden lines, shaded faces,
// feature edges and face marks.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/Part.h"
#include "graphics/DoubleDC.h"
#include "graphics/ViewState.h"
#include "sections/WEdgeSolid.h"

namespace {

// What TDxfDC answers to GetKind.
const int kDxfContext = 4;
const std::uint32_t kSelectedPen = 0xFFFF00;
const std::uint32_t kOpenEdgePen = 0x0000FF;
const std::uint32_t kFeatureEdgePen = 0xF0F0F0;
const std::uint32_t kFaceMarkPen = 0xFF0000;
const std::uint32_t kBackMaterial = 0x00FF00;
// Neighbouring faces closer than this (cosine) share a smooth normal.
const double kSmoothCosine = 0.7;

double Dot(const T3DPoint& a, const T3DPoint& b)
{
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The view direction in world coordinates: the third row of the view's
// model-view rotation.
T3DPoint ViewDirection(TViewState* view)
{
  if (!view)
    return T3DPoint(0, 0, 1);
  const double* m = view->GetModelview().m;
  return T3DPoint(m[2], m[6], m[10]);
}

// Corner of a triangle moved inwards by d from both edges at it: along the
// sum of the two edge directions, which bisects the angle there.
T3DPoint InsetCorner(const T3DPoint& p, const T3DPoint& out, const T3DPoint& in, double d)
{
  const double s = std::sin(std::acos(std::clamp(Dot(in, out), -1.0, 1.0)));
  if (s < 1e-12)
    return p;
  return p.Add(ScaleVector3D(d / s, out.Subtract(in)));
}

T3DPoint Unit(const T3DPoint& v)
{
  const double l = v.Length();
  return l > 0 ? ScaleVector3D(1 / l, v) : v;
}

// The edges carrying every bit of mask as lines, until the context is
// cancelled.
template <class Edges> void DrawEdgeLines(TDoubleDC* dc, const Edges& edges, unsigned char mask)
{
  for (const auto& w : edges) {
    if (dc->IsCancelled())
      break;
    if ((w->first.flags & mask) == mask)
      dc->DrawLine(w->first.StartPoint(), w->second.StartPoint());
  }
}

} // namespace

void TWingedEdge::DrawFeature(TDoubleDC* dc, const T3DPoint& v) const
{
  if (first.face && second.face) {
    const double a = Dot(first.face->ComputeNormal(), v);
    const double b = Dot(second.face->ComputeNormal(), v);
    if (a * b <= 0)
      dc->DrawLine(first.StartPoint(), second.StartPoint());
    return;
  }
  dc->SetColor(1, kOpenEdgePen);
  dc->DrawLine(first.StartPoint(), second.StartPoint());
  dc->SetColor(1, kColorDefault);
}

T3DPoint TFace::SmoothNormal(int corner) const
{
  TEdge* start = m_edges[corner];
  const T3DPoint own = ComputeNormal();
  T3DPoint sum = own;
  // Round the vertex one way (across this face first), then, unless the
  // ring closed, the other way.
  T3DPoint last = own;
  TEdge* e = start->next;
  while (e != start && e->face) {
    const T3DPoint n = e->face->ComputeNormal();
    if (Dot(n, last) <= kSmoothCosine)
      break;
    sum = sum.Add(n);
    last = n;
    e = e->next;
  }
  if (e != start) {
    last = own;
    e = start->prev;
    while (e != start && e->face) {
      const T3DPoint n = e->face->ComputeNormal();
      if (Dot(n, last) <= kSmoothCosine)
        break;
      sum = sum.Add(n);
      last = n;
      e = e->prev;
    }
  }
  const double l = sum.Length();
  return l > 1e-10 ? ScaleVector3D(1 / l, sum) : sum;
}

void TFace::Draw(TDoubleDC* dc, const T3DPoint& /*viewDirection*/, int mode) const
{
  if (m_count >= 3 && (mode == 2 || mode == 3)) {
    const int corners = m_count == 4 ? 4 : 3;
    dc->SetNormal(ComputeNormal());
    dc->BeginPrimitiveAt(corners == 4 ? GL_QUADS : GL_TRIANGLES, GetCornerPoint(0));
    for (int i = 1; i < corners; ++i)
      dc->VertexAt(GetCornerPoint(i));
    dc->EndPrimitive();
  } else if (m_count >= 3 && mode == 4) {
    dc->SetNormal(SmoothNormal(0));
    dc->BeginPrimitiveAt(GL_TRIANGLES, GetCornerPoint(0));
    for (int i = 1; i < 3; ++i) {
      dc->SetNormal(SmoothNormal(i));
      dc->VertexAt(GetCornerPoint(i));
    }
    dc->EndPrimitive();
  }
  if (!(flags & 1) || m_count < 3)
    return;
  const T3DPoint& p0 = GetCornerPoint(0);
  const T3DPoint& p1 = GetCornerPoint(1);
  const T3DPoint& p2 = GetCornerPoint(2);
  const T3DPoint d01 = p1.Subtract(p0), d12 = p2.Subtract(p1), d20 = p0.Subtract(p2);
  const double d = std::min({d01.Length(), d12.Length(), d20.Length()}) / 10;
  const T3DPoint e01 = Unit(d01), e12 = Unit(d12), e20 = Unit(d20);
  const T3DPoint mark[3] = {InsetCorner(p0, e01, e20, d), InsetCorner(p1, e12, e01, d),
                            InsetCorner(p2, e20, e12, d)};
  dc->SetColor(1, kFaceMarkPen);
  dc->DrawPolyline3D(mark, 3, 1);
}

void TWEdgeSolid::DrawMarkedEdges(TDoubleDC* dc)
{
  dc->EnableGlState(TDoubleDC::kGlLighting, 0);
  dc->SetColor(1, kFeatureEdgePen);
  DrawEdgeLines(dc, m_edges, TEdge::Feature);
  dc->EnableGlState(TDoubleDC::kGlLighting, 1);
}

int TWEdgeSolid::Draw(IDoubleDC* dc, int stateFlags, int unused)
{
  if (!dc)
    return 0;
  const int flags = stateFlags ? stateFlags : GetFlags();
  if (!(flags & efVisible))
    return 0;
  auto* ddc = dynamic_cast<TDoubleDC*>(dc);
  if (ddc && ddc->GetKind() == kDxfContext)
    return WriteDxf(dc, 1);
  if (!TEntity::Draw(dc, stateFlags, unused))
    return 0;
  if (!ddc)
    return 1;
  if (GetPart() && !GetPart()->IsFlagInForce(pfDrawnNormally)) {
    DrawMarkedEdges(ddc);
    return 1;
  }
  const T3DPoint v = ViewDirection(ddc->GetViewState());
  int mode = ddc->GetShadingMode();
  if (mode > 1 && !ddc->IsOpenGL())
    mode = 0;
  if (mode < 0 || mode > 4)
    return 1;
  const std::uint32_t colour = GetColor(ddc);
  switch (mode) {
  case 0:
    ddc->SetColor(1, (flags & efSelected) ? kSelectedPen : kColorDefault);
    DrawEdgeLines(ddc, m_edges, 0);
    break;
  case 1:
    ddc->SetColor(1, kColorDefault);
    for (const auto& w : m_edges) {
      if (ddc->IsCancelled())
        break;
      w->DrawFeature(ddc, v);
    }
    for (const auto& f : m_faces)
      f->Draw(ddc, v, mode);
    break;
  case 3:
    // Faces pushed back so that the feature lines stay on top; the back
    // faces green, so that a face turned the wrong way shows.
    ddc->EnableGlState(TDoubleDC::kGlColorMaterial, 1);
    ddc->SetColorMaterial(1);
    ddc->SetColor(2, colour);
    ddc->SetColorMaterial(2);
    ddc->SetColor(2, kBackMaterial);
    ddc->EnableGlState(TDoubleDC::kGlLighting, 1);
    ddc->EnableGlState(TDoubleDC::kGlLight0, 1);
    ddc->EnableGlState(TDoubleDC::kGlLight1, 1);
    ddc->EnableGlState(TDoubleDC::kGlPolygonOffsetFill, 1);
    ddc->SetPolygonOffset(1, 1);
    for (const auto& f : m_faces)
      f->Draw(ddc, v, mode);
    ddc->EnableGlState(TDoubleDC::kGlPolygonOffsetFill, 0);
    ddc->SetColorMaterial(3);
    ddc->EnableGlState(TDoubleDC::kGlLighting, 0);
    ddc->EnableGlState(TDoubleDC::kGlLight0, 0);
    ddc->EnableGlState(TDoubleDC::kGlLight1, 0);
    ddc->SetColor(1, kColorDefault);
    DrawEdgeLines(ddc, m_edges, TEdge::Feature);
    ddc->EnableGlState(TDoubleDC::kGlLighting, 1);
    ddc->EnableGlState(TDoubleDC::kGlLight0, 1);
    ddc->EnableGlState(TDoubleDC::kGlLight1, 1);
    break;
  default: // 2 flat, 4 smooth
    ddc->SetColor(2, colour);
    ddc->SetMaterialColor(1, colour);
    ddc->SetMaterialColor(2, GetBackColor());
    for (const auto& f : m_faces)
      f->Draw(ddc, v, mode);
    ddc->SetColorMaterial(3);
    break;
  }
  return 1;
}
