#include "femodel/BeamSolid.h"

#include <cmath>
#include <vector>

#include "foundation/Intersections.h"
#include "foundation/Polygon.h"
#include "graphics/ColorScale.h"
#include "graphics/DoubleDC.h"
#include "graphics/ElementFill.h"
#include "graphics/VolumeDC.h"
#include "platform/core/Archive.h"
#include "sections/Region.h"

IMPLEMENT_SERIAL(TBeamSolid, TWEdgeMesh, 1)

namespace {

// What the DXF writer answers to GetKind.
constexpr int kDxfContextKind = 4;

// Sections build their solids through this library from its start, so no
// program has to remember to install it.
[[maybe_unused]] const bool s_builderInstalled = [] {
  TSection::s_solidBuilder = BuildBeamSolid;
  return true;
}();

// Every face as triangles (larger faces as fans), each corner with its value.
template <class Value> std::vector<TBandVertex> FanTriangles(const TWEdgeSolid& solid, Value value)
{
  std::vector<TBandVertex> triangles;
  triangles.reserve(size_t(3 * solid.GetFaceCount()));
  for (int f = 0; f < solid.GetFaceCount(); ++f) {
    const TFace* face = solid.GetFace(f);
    for (int i = 1; i + 1 < face->GetCount(); ++i)
      for (const T3DPoint& p :
           {face->GetCornerPoint(0), face->GetCornerPoint(i), face->GetCornerPoint(i + 1)})
        triangles.push_back({p.x, p.y, p.z, value(p)});
  }
  return triangles;
}

// The solid's vertices (each with value 0) and, as indices into them, its
// faces as triangles (larger faces as fans, as FanTriangles makes them) and
// its feature edges (as FeatureEdgePoints gives them): what OpenGL takes
// with each vertex once. Kept for the thread, so that members drawn one
// after another reuse the memory.
struct SharedMesh {
  std::vector<TBandVertex> vertices;
  std::vector<unsigned> triangles;
  std::vector<unsigned> lines;

  TIndexedMesh View() const
  {
    return {vertices.data(),       int(vertices.size()), triangles.data(),
            int(triangles.size()), lines.data(),         int(lines.size())};
  }
};

SharedMesh& IndexSolid(const TWEdgeSolid& solid, bool edges)
{
  static thread_local SharedMesh mesh;
  mesh.vertices.resize(size_t(solid.GetVertexCount()));
  for (int i = 0; i < solid.GetVertexCount(); ++i) {
    const T3DPoint& p = solid.GetVertex(i)->point;
    mesh.vertices[size_t(i)] = {p.x, p.y, p.z, 0.0};
  }
  mesh.triangles.clear();
  for (int f = 0; f < solid.GetFaceCount(); ++f) {
    const TFace* face = solid.GetFace(f);
    for (int i = 1; i + 1 < face->GetCount(); ++i)
      mesh.triangles.insert(mesh.triangles.end(), {unsigned(face->GetCorner(0)), unsigned(face->GetCorner(i)),
                                                   unsigned(face->GetCorner(i + 1))});
  }
  mesh.lines.clear();
  if (edges)
    for (int e = 0; e < solid.GetEdgeCount(); ++e) {
      const TEdge& half = solid.GetWingedEdge(e)->first;
      if (half.flags & TEdge::Feature)
        mesh.lines.insert(mesh.lines.end(), {unsigned(half.vertex), unsigned(half.EndVertex())});
    }
  return mesh;
}

} // namespace

TBeamSolid::TBeamSolid() = default;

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
  // Built aside, so that a failure leaves this solid as it was.
  TWEdgeSolid built;
  if (!built.BuildFromLoopGroups(*outline, 1) || built.GetFaceCount() == 0)
    return 0;
  const int ringSize = built.GetVertexCount();
  if (!built.ExtrudeMesh(length, divisions, mode))
    return 0;
  built.GetBoundingBox();
  CopyAttributesTo(&built);
  built.CreateCopy(this);
  m_ringSize = ringSize;
  m_length = length;
  return 1;
}

int TBeamSolid::ExtrudeFaces(const SMeshLoop* loops, int count, double length, int divisions, int mode)
{
  m_length = length;
  if (!ExtrudeLoops(loops, count, length, divisions, mode))
    return 0;
  GetBoundingBox();
  return 1;
}

int TBeamSolid::Draw(IDoubleDC* dc, int stateFlags, int unused)
{
  if (auto* volume = dynamic_cast<TVolumeDC*>(dc)) {
    for (int i = 0; i < TWEdgeSolid::GetVertexCount(); ++i)
      volume->AddPoint(TWEdgeSolid::GetVertex(i)->point);
    return 1;
  }
  return TWEdgeSolid::Draw(dc, stateFlags, unused);
}

TBeamSolid* TBeamSolid::Clone(TBeamSolid* target) const
{
  TBeamSolid* copy = target ? target : new TBeamSolid;
  if (copy == this)
    return copy;
  CreateCopy(copy);
  copy->m_length = m_length;
  copy->m_ringSize = m_ringSize;
  return copy;
}

void TBeamSolid::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TWEdgeMesh::Serialize(ar);
    ar << m_length;
    return;
  }
  // Read aside: damaged bytes leave this solid as it was.
  TWEdgeMesh read;
  read.Serialize(ar);
  double length = 0;
  ar >> length;
  if (!std::isfinite(length) || length < 0)
    throw CArchiveException(CArchiveException::badData, "beam solid: length");
  read.CreateCopy(this);
  m_length = length;
  m_ringSize = 0;
}

int TBeamSolid::ProjectRingOntoPlane(const T3DPoint& direction, const double* planeMatrix, int ring)
{
  if (m_ringSize <= 0 || ring < 0 || !planeMatrix)
    return 0;
  const int first = ring * m_ringSize;
  if (first + m_ringSize > TWEdgeSolid::GetVertexCount())
    return 0;
  int moved = 0;
  for (int i = first; i < first + m_ringSize; ++i) {
    TVertex* v = TWEdgeSolid::GetVertex(i);
    T3DPoint onPlane;
    if (IntersectLineWithPlane(planeMatrix, v->point, direction, &onPlane)) {
      v->point = onPlane;
      ++moved;
    }
  }
  if (moved)
    GetBoundingBox();
  return moved;
}

T3DPoint TBeamSolid::GetVertex(int i) const
{
  T3DPoint p = TWEdgeSolid::GetVertex(i)->point;
  p.z = m_length > 0 ? p.z / m_length : 0;
  return p;
}

void TBeamSolid::DrawSolid(TDoubleDC* dc, int) const
{
  if (auto* volume = dynamic_cast<TVolumeDC*>(dc)) {
    for (int i = 0; i < TWEdgeSolid::GetVertexCount(); ++i)
      volume->AddPoint(TWEdgeSolid::GetVertex(i)->point);
    return;
  }
  if (dc->GetKind() == kDxfContextKind) {
    // The file takes the faces as one polyface mesh.
    dc->WriteSolid(this, 1);
    return;
  }
  if (dc->IsOpenGL()) {
    // The faces are triangles and go to OpenGL as they stand: the general
    // polygon fill would tessellate each one, which costs most of a frame.
    // In a flat frame they wait with the other members'.
    if (DeferPlainMesh(dc, IndexSolid(*this, false).View()))
      return;
    const std::vector<TBandVertex> triangles = FanTriangles(*this, [](const T3DPoint&) { return 0.0; });
    FillValueTriangles(dc, triangles.data(), int(triangles.size()), nullptr);
    return;
  }
  std::vector<T3DPoint> corners;
  for (int f = 0; f < GetFaceCount(); ++f) {
    const TFace* face = GetFace(f);
    corners.clear();
    for (int i = 0; i < face->GetCount(); ++i)
      corners.push_back(face->GetCornerPoint(i));
    if (corners.size() >= 3)
      dc->FillPolygon3D(corners.data(), int(corners.size()));
  }
}

std::vector<T3DPoint> TBeamSolid::FeatureEdgePoints() const
{
  std::vector<T3DPoint> points;
  for (int e = 0; e < GetEdgeCount(); ++e) {
    const TWingedEdge* edge = GetWingedEdge(e);
    if (edge->first.flags & TEdge::Feature) {
      points.push_back(edge->first.StartPoint());
      points.push_back(edge->first.EndPoint());
    }
  }
  return points;
}

void TBeamSolid::DrawFeatureEdges(TDoubleDC* dc, std::uint32_t colour) const
{
  dc->SetColor(1, colour);
  const std::vector<T3DPoint> points = FeatureEdgePoints();
  if (points.empty())
    return;
  if (!dc->IsOpenGL()) {
    for (size_t i = 0; i + 1 < points.size(); i += 2)
      dc->DrawLine(points[i], points[i + 1]);
    return;
  }
  // Through OpenGL the edges go as one batch of lines: one primitive a
  // line costs more than the lines themselves over a frame of beams.
  constexpr int kLines = 1;
  dc->BeginPrimitiveAt(kLines, points[0]);
  for (size_t i = 1; i < points.size(); ++i)
    dc->VertexAt(points[i]);
  dc->EndPrimitive();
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
                            TColorScale& scale) const
{
  if (count < 1)
    return;
  auto valueAt = [&](const T3DPoint& p) {
    return InterpolateStations(positions, values, count, m_length > 0 ? p.z / m_length : 0);
  };
  if (dc->IsOpenGL()) {
    SharedMesh& mesh = IndexSolid(*this, true);
    for (TBandVertex& v : mesh.vertices)
      v.value = valueAt(T3DPoint(v.x, v.y, v.z));
    if (DeferResultMesh(dc, mesh.View(), scale))
      return;
    const std::vector<TBandVertex> triangles = FanTriangles(*this, valueAt);
    const std::vector<T3DPoint> edges = FeatureEdgePoints();
    if (FillResultWithEdges(dc, triangles.data(), int(triangles.size()), scale, edges.data(),
                            int(edges.size())))
      return;
    BeginResultFill(dc, &scale);
    FillValueTriangles(dc, triangles.data(), int(triangles.size()), &scale);
    EndElementFill(dc, &scale);
    BeginUnlitLines(dc);
    DrawFeatureEdges(dc, 0xFF000000);
    EndUnlitLines(dc);
    return;
  }
  std::vector<T3DPoint> corners;
  for (int f = 0; f < GetFaceCount(); ++f) {
    const TFace* face = GetFace(f);
    corners.clear();
    double sum = 0;
    for (int i = 0; i < face->GetCount(); ++i) {
      const T3DPoint& p = face->GetCornerPoint(i);
      corners.push_back(p);
      sum += valueAt(p);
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
