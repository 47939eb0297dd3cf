#include "detailing/BeamProjection.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "detailing/ProjectEntity.h"
#include "foundation/RgnSurface.h"
#include "platform/core/Files.h"

bool DumpProjectionSegments = false;

namespace {

constexpr double kFloatEpsilon = 1.1920928955078125e-7;

bool IsFinite(const T2DPoint& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// The edge whose segment holds p, or null.
TRgnEdge* FindEdgeHolding(const TRgnSurface& region, const T2DPoint& p)
{
  for (int i = 0; i < region.GetEdgeCount(); ++i) {
    TRgnWingedEdge* e = region.GetEdge(i);
    if (IsPointOnSegment(e->first.vertex->Point(), e->second.vertex->Point(), p, kFloatEpsilon))
      return &e->first;
  }
  return nullptr;
}

// A vertex of the region lying on ab away from both ends, or null.
const TRgnVertex* FindVertexInside(const TRgnSurface& region, const T2DPoint& a, const T2DPoint& b, double t)
{
  for (int i = 0; i < region.GetVertexCount(); ++i) {
    const TRgnVertex* v = region.GetVertex(i);
    const T2DPoint h = v->Point();
    if (Distance2D(h, a) > t && Distance2D(h, b) > t && IsPointOnSegment(a, b, h, t))
      return v;
  }
  return nullptr;
}

void AppendBoxCorners(const std::vector<T2DSegment>& segments, std::vector<T2DPoint>& out)
{
  T2DRect box;
  box.SetEmpty();
  for (const T2DSegment& s : segments)
    for (const T2DPoint& p : {s.start, s.GetEndPoint()})
      if (IsFinite(p)) {
        box.x1 = std::min(box.x1, p.x);
        box.y1 = std::min(box.y1, p.y);
        box.x2 = std::max(box.x2, p.x);
        box.y2 = std::max(box.y2, p.y);
      }
  if (box.IsEmpty())
    return;
  for (int i = 0; i < 4; ++i)
    out.push_back(box.GetCorner(i));
}

} // namespace

bool IsPointOnSegment(const T2DPoint& a, const T2DPoint& b, const T2DPoint& p, double t)
{
  if (Distance2D(p, a) < t || Distance2D(p, b) < t)
    return true;
  const T2DPoint ab = b - a;
  const T2DPoint ap = p - a;
  if (ab.GetSquaredLength() == 0 || ap.GetSquaredLength() == 0)
    return p == a;
  const double u = Dot2D(ap, ab) / ab.GetSquaredLength();
  const T2DPoint q = a + ScaleVector2D(u, ab);
  return Distance2D(q, p) < t && u > -kFloatEpsilon && u < 1 + kFloatEpsilon;
}

int BuildOutlineFromSegments(std::vector<T2DSegment>& segments, std::vector<T2DPoint>& out)
{
  const double t = 10 * kFloatEpsilon * GetProjectMetre();
  TRegionToleranceScope tolerance(t);
  TRgnSurface region;
  const std::size_t limit = 50 * segments.size();
  bool failed = false;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const T2DPoint a = segments[i].start;
    const T2DPoint b = segments[i].GetEndPoint();
    // A point that is not a number can join no edge.
    if (!IsFinite(a) || !IsFinite(b)) {
      failed = true;
      break;
    }
    if (Distance2D(a, b) < t)
      continue;
    if (const TRgnVertex* h = FindVertexInside(region, a, b, t)) {
      // Split at the vertex and handle the first piece again.
      const T2DPoint at = h->Point();
      segments[i] = {a, at - a};
      segments.push_back({at, b - at});
      if (segments.size() > limit)
        return 0;
      --i;
      continue;
    }
    TRgnVertex* ends[2] = {nullptr, nullptr};
    const T2DPoint points[2] = {a, b};
    for (int k = 0; k < 2; ++k) {
      // An end on an existing edge splits it there.
      if (region.FindVertex(points[k]) < 0)
        if (TRgnEdge* edge = FindEdgeHolding(region, points[k])) {
          TRgnWingedEdge* added = nullptr;
          region.InsertVertexOnEdge(edge, points[k], &added);
        }
      ends[k] = region.GetOrAddVertex(points[k], 1);
    }
    if (!ends[0] || !ends[1] || ends[0] == ends[1] || !region.GetOrAddEdge(ends[0], ends[1])) {
      failed = true;
      break;
    }
  }
  if (failed) {
    AppendBoxCorners(segments, out);
    return 0;
  }

  segments.clear();
  for (int i = 0; i < region.GetEdgeCount(); ++i) {
    const TRgnWingedEdge* e = region.GetEdge(i);
    const T2DPoint a = e->first.vertex->Point();
    segments.push_back({a, e->first.EndVertex()->Point() - a});
  }
  // Every face is traced once; the loop with no positive area is the
  // outside.
  for (int i = 0; i < region.GetEdgeCount(); ++i) {
    region.GetEdge(i)->first.flags &= ~TRgnEdge::Visited;
    region.GetEdge(i)->second.flags &= ~TRgnEdge::Visited;
  }
  const std::size_t before = out.size();
  for (int i = 0; i < region.GetEdgeCount(); ++i)
    for (TRgnEdge* start : {&region.GetEdge(i)->first, &region.GetEdge(i)->second}) {
      if (start->flags & TRgnEdge::Visited)
        continue;
      std::vector<T2DPoint> loop;
      TRgnEdge* h = start;
      do {
        h->flags |= TRgnEdge::Visited;
        loop.push_back(h->vertex->Point());
        h = h->FaceSuccessor();
      } while (h && h != start && loop.size() <= 4 * std::size_t(region.GetEdgeCount()));
      double area = 0;
      for (std::size_t k = 0; k < loop.size(); ++k) {
        const T2DPoint& p = loop[k];
        const T2DPoint& q = loop[(k + 1) % loop.size()];
        area += p.x * q.y - q.x * p.y;
      }
      if (area <= 0)
        out.insert(out.end(), loop.begin(), loop.end());
    }
  return int(out.size() - before);
}

std::string DumpSegments(const std::vector<T2DSegment>& segments)
{
  if (!DumpProjectionSegments)
    return {};
  std::string folder, message;
  if (!Platform::GetTempFolder(folder, message))
    return {};
  const std::string path = folder + "/segm.txt";
  FILE* file = std::fopen(path.c_str(), "w");
  if (!file)
    return {};
  for (const T2DSegment& s : segments) {
    const T2DPoint e = s.GetEndPoint();
    std::fprintf(file, "%f\t%f\t%f\t%f\n", s.start.x, s.start.y, e.x, e.y);
    std::fflush(file);
  }
  std::fclose(file);
  return path;
}
