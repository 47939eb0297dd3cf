// The solid as an entity: its stored form, copy, transformation and view
// rectangle.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ClassManager.h"
#include "graphics/DoubleDC.h"
#include "foundation/ViewMapping.h"
#include "graphics/TrfMatrix.h"
#include "platform/core/Archive.h"
#include "sections/GeometryClassManager.h"
#include "sections/WEdgeSolid.h"

namespace {

// Files older than this carry no face tags.
const int kVersionFaceTags = 0x030729;
// A file names no more spare faces than this.
const int kMaxSpareFaces = 1 << 20;

// Bytes each record takes at least in a file.
const std::size_t kVertexBytes = 28;
const std::size_t kEdgeBytes = 34;
const std::size_t kFaceBytes = 5;
// Nine doubles: six for the box and three reserved.
const std::size_t kTailBytes = 72;

// Packs a half-edge into one number: twice its record's index, plus 1 for the second half, so the
// second half of edge 5 is 11 and none is -1. The twin is then found by flipping the lowest bit.
std::int32_t Reference(const TEdge* h)
{
  return h ? h->record->index * 2 + ((h->flags & TEdge::SecondHalf) ? 1 : 0) : -1;
}

[[noreturn]] void Refuse(const std::string& what)
{
  throw CArchiveException(CArchiveException::badData, "winged-edge solid: " + what);
}

struct TStoredHalf {
  std::int32_t vertex, next, prev, face;
  std::uint8_t flags;
};

struct TStoredFace {
  std::uint8_t count;
  std::int32_t edges[4];
  std::int32_t tag;
};

} // namespace

void TWEdgeSolid::Serialize(CArchive& ar)
{
  TEntity::Serialize(ar);
  if (ar.IsStoring()) {
    // References are built from the stored edge and face indices, so these must match the list
    // positions before anything is written.
    Renumber();
    ar << std::int32_t(GetVertexCount()) << std::int32_t(GetEdgeCount()) << std::int32_t(GetFaceCount())
       << std::int32_t(m_spareFaces);
    for (const auto& v : m_vertices)
      ar << v->point.x << v->point.y << v->point.z << Reference(v->edge);
    for (const auto& w : m_edges)
      for (const TEdge* h : {&w->first, &w->second})
        ar << std::int32_t(h->vertex) << Reference(h->next) << Reference(h->prev)
           << std::int32_t(h->face ? h->face->index : -1) << std::uint8_t(h->flags);
    for (const auto& f : m_faces) {
      ar << std::uint8_t(f->m_count);
      for (int i = 0; i < f->m_count; ++i)
        ar << Reference(f->m_edges[i]);
      ar << std::int32_t(f->tag);
    }
    for (double d : {m_box.min.x, m_box.min.y, m_box.min.z, m_box.max.x, m_box.max.y, m_box.max.z})
      ar << d;
    for (double d : m_reserved)
      ar << d;
    return;
  }

  // Everything is read and checked before the solid changes.
  std::int32_t nv = 0, ne = 0, nf = 0, spare = 0;
  ar >> nv >> ne >> nf >> spare;
  if (nv < 0 || ne < 0 || nf < 0 || spare < 0 || spare > kMaxSpareFaces)
    Refuse("bad counts");
  // Least size the counts imply. Comparing it with what remains stops a corrupt count before the
  // vectors below are allocated from it.
  const std::size_t need = std::size_t(nv) * kVertexBytes + std::size_t(ne) * kEdgeBytes +
                           std::size_t(nf) * kFaceBytes + kTailBytes;
  if (need > ar.Remaining())
    Refuse("counts larger than the file");
  const std::int64_t halves = 2 * std::int64_t(ne);
  // Accepts 0 up to twice the edge count less one. Only a vertex may pass -1, meaning no half-edge
  // leaves it; next, prev and face corners must name a real one.
  auto checkReference = [&](std::int32_t r, bool allowNone) {
    if (r == -1 ? !allowNone : (r < 0 || r >= halves))
      Refuse("half-edge reference out of range");
  };
  auto finite = [](double d) {
    if (!std::isfinite(d))
      Refuse("non-finite number");
    return d;
  };

  std::vector<T3DPoint> points(nv);
  std::vector<std::int32_t> vertexEdge(nv);
  for (std::int32_t i = 0; i < nv; ++i) {
    double x, y, z;
    ar >> x >> y >> z >> vertexEdge[i];
    points[i] = {finite(x), finite(y), finite(z)};
    checkReference(vertexEdge[i], true);
  }
  // Entries 2e and 2e + 1 are the two halves of edge e, the numbering that Reference writes.
  std::vector<TStoredHalf> half(halves);
  for (auto& h : half) {
    ar >> h.vertex >> h.next >> h.prev >> h.face >> h.flags;
    if (h.vertex < 0 || h.vertex >= nv)
      Refuse("vertex index out of range");
    if (h.face < -1 || h.face >= nf)
      Refuse("face index out of range");
    checkReference(h.next, false);
    checkReference(h.prev, false);
  }
  const bool tags = GetClassFileVersion(kGeometryManagerNumber) >= kVersionFaceTags;
  // A throwaway face tells how many corners this solid's faces can hold, so a quad is refused
  // where they hold only three.
  const int capacity = NewFace()->GetCapacity();
  std::vector<TStoredFace> faces(nf);
  for (std::int32_t f = 0; f < nf; ++f) {
    TStoredFace& face = faces[f];
    ar >> face.count;
    if (face.count < 3 || face.count > 4 || face.count > capacity)
      Refuse("corner count out of range");
    for (int i = 0; i < face.count; ++i) {
      ar >> face.edges[i];
      checkReference(face.edges[i], false);
    }
    face.tag = -1;
    if (tags)
      ar >> face.tag;
  }
  double box[6], reserved[3];
  for (double& d : box)
    ar >> d;
  for (double& d : reserved)
    ar >> d;

  // The links must make rings and face boundaries the operations can walk.
  auto twin = [](std::int32_t r) { return r ^ 1; };
  // Following next walks round the vertex a half-edge starts from, not round a face. So the next
  // half must point back through prev and start at the same vertex.
  for (std::int64_t r = 0; r < halves; ++r) {
    const TStoredHalf& h = half[r];
    if (half[h.next].prev != r || half[h.next].vertex != h.vertex)
      Refuse("broken vertex ring");
    // The half's flag must name its place in the record.
    if ((h.flags & TEdge::SecondHalf) != (r & 1))
      Refuse("half-edge flags out of place");
  }
  for (std::int32_t v = 0; v < nv; ++v)
    if (vertexEdge[v] >= 0 && half[vertexEdge[v]].vertex != v)
      Refuse("vertex half-edge starts elsewhere");
  // A vertex without any half-edge may stand alone, but once a half-edge starts there the vertex
  // must name one.
  for (std::int64_t r = 0; r < halves; ++r)
    if (vertexEdge[half[r].vertex] < 0)
      Refuse("vertex without its half-edge");
  std::vector<int> seen(halves, 0);
  for (std::int32_t f = 0; f < nf; ++f) {
    const TStoredFace& face = faces[f];
    for (int i = 0; i < face.count; ++i) {
      const std::int32_t r = face.edges[i];
      const std::int32_t after = face.edges[(i + 1) % face.count];
      const std::int32_t before = face.edges[(i + face.count - 1) % face.count];
      // Three conditions for each corner: the half belongs to this face and is used once; it ends
      // where the following one starts; and its next is the twin of the preceding one. With face
      // edges 0, 2, 4, half 1 must start at the vertex of half 2, and half 2 must have next 1.
      if (half[r].face != f || seen[r]++ || half[twin(r)].vertex != half[after].vertex ||
          half[r].next != twin(before))
        Refuse("broken face boundary");
    }
  }
  // The converse of the loop above: a half-edge that names a face must have been met on that
  // face's boundary.
  for (std::int64_t r = 0; r < halves; ++r)
    if (half[r].face >= 0 && !seen[r])
      Refuse("half-edge of a face that does not hold it");

  // Build.
  m_faces.clear();
  m_edges.clear();
  m_vertices.clear();
  // Half-edges name vertices by file position, so the points go in in file order; the edges follow
  // in the same way, so that record e holds halves 2e and 2e + 1.
  for (std::int32_t i = 0; i < nv; ++i)
    FindOrAddVertex(points[i], 0);
  for (std::int32_t e = 0; e < ne; ++e)
    NewEdge(half[2 * e].vertex, half[2 * e + 1].vertex);
  auto edge = [&](std::int32_t r) -> TEdge* {
    TWingedEdge* w = m_edges[r / 2].get();
    return (r & 1) ? &w->second : &w->first;
  };
  // Faces come before the links, because each half-edge takes its face pointer from m_faces.
  for (std::int32_t f = 0; f < nf; ++f) {
    auto face = NewFace();
    face->tag = faces[f].tag;
    face->m_count = faces[f].count;
    for (int i = 0; i < faces[f].count; ++i)
      face->m_edges[i] = edge(faces[f].edges[i]);
    face->index = f;
    m_faces.push_back(std::move(face));
  }
  // Sets the links straight from the checked record, replacing whatever NewEdge left in these
  // fields, flags included.
  for (std::int64_t r = 0; r < halves; ++r) {
    TEdge* h = edge(static_cast<std::int32_t>(r));
    h->next = edge(half[r].next);
    h->prev = edge(half[r].prev);
    h->face = half[r].face >= 0 ? m_faces[half[r].face].get() : nullptr;
    h->flags = half[r].flags;
  }
  for (std::int32_t v = 0; v < nv; ++v)
    m_vertices[v]->edge = vertexEdge[v] >= 0 ? edge(vertexEdge[v]) : nullptr;
  m_box.min = {box[0], box[1], box[2]};
  m_box.max = {box[3], box[4], box[5]};
  for (int i = 0; i < 3; ++i)
    m_reserved[i] = reserved[i];
  m_spareFaces = spare;
  Renumber();
}

// Each vertex joins as a rectangle of zero size. Without a view the plain x and y are used, and a
// solid without vertices leaves the rectangle empty.
void TWEdgeSolid::GetBoundingRect(T2DRect& rect, IViewMapping* view) const
{
  rect.SetEmpty();
  for (const auto& v : m_vertices) {
    const T2DPoint p = view ? view->SnapToPixelGrid(v->point) : T2DPoint(v->point.x, v->point.y);
    rect.Union(T2DRect(p.x, p.y, p.x, p.y));
  }
}

void TWEdgeSolid::Transform(const TTrfMatrix& matrix, int /*flags*/)
{
  for (auto& v : m_vertices) {
    const double in[4] = {v->point.x, v->point.y, v->point.z, 1};
    double out[4];
    TransformHomogeneous(matrix.m, in, out);
    // Divides by the homogeneous coordinate, so projective matrices work too; a zero is taken as 1
    // to avoid dividing by it.
    const double w = out[3] != 0 ? out[3] : 1;
    v->point = {out[0] / w, out[1] / w, out[2] / w};
  }
  // A negative determinant means mirroring, which turns a counter-clockwise face clockwise as seen
  // from outside, so the orientation is reversed to match.
  if (matrix.GetDeterminant() < 0)
    ReverseOrientation();
  GetBoundingBox();
}

// Rebuilds the topology from the faces instead of copying links, since those point into this
// solid. A given target loses its old content; without one a new solid is allocated and its raw
// pointer returned.
TWEdgeSolid* TWEdgeSolid::CreateCopy(TWEdgeSolid* target) const
{
  TWEdgeSolid* copy = target ? target : new TWEdgeSolid;
  copy->m_faces.clear();
  copy->m_edges.clear();
  copy->m_vertices.clear();
  // Vertices keep their order because the corner numbers passed to AddFace below are this solid's
  // own.
  for (const auto& v : m_vertices) {
    copy->FindOrAddVertex(v->point, 0);
    copy->m_vertices.back()->flags = v->flags;
  }
  for (const auto& f : m_faces) {
    std::vector<int> corners;
    for (int i = 0; i < f->m_count; ++i)
      corners.push_back(f->GetCorner(i));
    auto face = copy->NewFace();
    face->tag = f->tag;
    face->flags = f->flags;
    copy->AddFace(std::move(face), corners.data(), f->m_count);
  }
  // The marks; edges without faces are not copied.
  for (const auto& w : m_edges) {
    // Looked up by direction, because the copy may hold this edge with its halves swapped. The
    // flags then land on the half that runs the same way.
    TEdge* h = copy->FindHalfEdge(w->first.vertex, w->second.vertex);
    if (!h)
      continue;
    // SecondHalf is left out: it tells a half's place in its own record, which may differ in the
    // copy.
    const unsigned char kept = TEdge::Barrier | TEdge::Feature;
    h->flags |= w->first.flags & kept;
    h->Twin()->flags |= w->second.flags & kept;
  }
  copy->Renumber();
  copy->m_box = m_box;
  for (int i = 0; i < 3; ++i)
    copy->m_reserved[i] = m_reserved[i];
  copy->m_spareFaces = m_spareFaces;
  CopyAttributesTo(copy);
  return copy;
}

// Returns 1 even when the context is no TDoubleDC and nothing was written.
int TWEdgeSolid::WriteDxf(IDoubleDC* dc, int allEdgesVisible)
{
  if (auto* ddc = dynamic_cast<TDoubleDC*>(dc))
    ddc->WriteSolid(this, allEdgesVisible);
  return 1;
}
