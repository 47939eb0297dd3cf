#include "femodel/BeamSolid.h"

#include <cmath>
#include <vector>

#include "foundation/Intersections.h"
#include "foundation/Polygon.h"
#include "graphics/ColorScale.h"
#include "graphics/DoubleDC.h"
#include "graphics/VolumeDC.h"
#include "platform/core/Archive.h"
#include "sections/Region.h"

TBeamSolid::TBeamSolid() : m_solid(std::make_unique<TWEdgeSolid>()) {}

TBeamSolid::~TBeamSolid() = default;

int TBeamSolid::ExtrudeSection(const TRegion& region, double length, int divisions, int mode)
{
  if (!(length > 0) || divisions < 1)
    return 0;
  // Building the outline is lazy, so it is asked of a copy.
  std::unique_ptr<TRegion> copy = region.Clone();
  const TPolygonArray* outline = copy ? copy->GetOutline() : nullptr;
  if (!outline || outline->empty())
    return 0;
  auto solid = std::make_unique<TWEdgeSolid>();
  if (!solid->BuildFromLoopGroups(*outline, 1) || solid->GetFaceCount() == 0)
    return 0;
  const int ringSize = solid->GetVertexCount();
  if (!solid->ExtrudeMesh(length, divisions, mode))
    return 0;
  solid->GetBoundingBox();
  m_solid = std::move(solid);
  m_ringSize = ringSize;
  m_length = length;
  return 1;
}

TBeamSolid* TBeamSolid::Clone(TBeamSolid* target) const
{
  TBeamSolid* copy = target ? target : new TBeamSolid;
  if (copy == this)
    return copy;
  m_solid->CreateCopy(copy->m_solid.get());
  copy->m_length = m_length;
  copy->m_ringSize = m_ringSize;
  return copy;
}

void TBeamSolid::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    m_solid->Serialize(ar);
    ar << m_length;
    return;
  }
  auto solid = std::make_unique<TWEdgeSolid>();
  solid->Serialize(ar);
  double length = 0;
  ar >> length;
  if (!std::isfinite(length) || length < 0)
    throw CArchiveException(CArchiveException::badData, "beam solid: length");
  m_solid = std::move(solid);
  m_length = length;
  m_ringSize = 0;
}

int TBeamSolid::ProjectRingOntoPlane(const T3DPoint& direction, const double* planeMatrix, int ring)
{
  if (m_ringSize <= 0 || ring < 0 || !planeMatrix)
    return 0;
  const int first = ring * m_ringSize;
  if (first + m_ringSize > m_solid->GetVertexCount())
    return 0;
  int moved = 0;
  for (int i = first; i < first + m_ringSize; ++i) {
    TVertex* v = m_solid->GetVertex(i);
    T3DPoint onPlane;
    if (IntersectLineWithPlane(planeMatrix, v->point, direction, &onPlane)) {
      v->point = onPlane;
      ++moved;
    }
  }
  if (moved)
    m_solid->GetBoundingBox();
  return moved;
}

T3DPoint TBeamSolid::GetVertex(int i) const
{
  T3DPoint p = m_solid->GetVertex(i)->point;
  p.z = m_length > 0 ? p.z / m_length : 0;
  return p;
}

void TBeamSolid::DrawSolid(TDoubleDC* dc, int) const
{
  if (auto* volume = dynamic_cast<TVolumeDC*>(dc)) {
    for (int i = 0; i < m_solid->GetVertexCount(); ++i)
      volume->AddPoint(m_solid->GetVertex(i)->point);
    return;
  }
  std::vector<T3DPoint> corners;
  for (int f = 0; f < m_solid->GetFaceCount(); ++f) {
    const TFace* face = m_solid->GetFace(f);
    corners.clear();
    for (int i = 0; i < face->GetCount(); ++i)
      corners.push_back(face->GetCornerPoint(i));
    if (corners.size() >= 3)
      dc->FillPolygon3D(corners.data(), int(corners.size()));
  }
}

void TBeamSolid::DrawFeatureEdges(TDoubleDC* dc, std::uint32_t colour) const
{
  dc->SetColor(1, colour);
  for (int e = 0; e < m_solid->GetEdgeCount(); ++e) {
    const TWingedEdge* edge = m_solid->GetWingedEdge(e);
    if (edge->first.flags & TEdge::Feature)
      dc->DrawLine(edge->first.StartPoint(), edge->first.EndPoint());
  }
}

double InterpolateStations(const double* positions, const double* values, int count, double at)
{
  if (count < 1)
    return 0;
  if (at <= positions[0])
    return values[0];
  for (int i = 1; i < count; ++i)
    if (at <= positions[i]) {
      const double span = positions[i] - positions[i - 1];
      const double t = span > 0 ? (at - positions[i - 1]) / span : 1;
      return values[i - 1] + t * (values[i] - values[i - 1]);
    }
  return values[count - 1];
}

void TBeamSolid::DrawValues(TDoubleDC* dc, const double* positions, const double* values, int count,
                            const TColorScale& scale) const
{
  if (count < 1)
    return;
  std::vector<T3DPoint> corners;
  for (int f = 0; f < m_solid->GetFaceCount(); ++f) {
    const TFace* face = m_solid->GetFace(f);
    corners.clear();
    double sum = 0;
    for (int i = 0; i < face->GetCount(); ++i) {
      const T3DPoint& p = face->GetCornerPoint(i);
      corners.push_back(p);
      sum += InterpolateStations(positions, values, count, m_length > 0 ? p.z / m_length : 0);
    }
    if (corners.size() < 3)
      continue;
    const std::uint32_t colour = scale.GetColorForValue(sum / double(corners.size()));
    dc->SetColor(1, colour);
    dc->SetColor(2, colour);
    dc->FillPolygon3D(corners.data(), int(corners.size()));
  }
  DrawFeatureEdges(dc, 0xFF000000);
}

std::unique_ptr<CObject> BuildBeamSolid(const TRegion& region, double length, int segments, bool refine)
{
  auto solid = std::make_unique<TBeamSolid>();
  if (!solid->ExtrudeSection(region, length, segments, refine ? 1 : 0))
    return nullptr;
  return solid;
}
