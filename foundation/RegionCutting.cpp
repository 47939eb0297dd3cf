/*
 * Offsets polylines, cuts one piece off a region along a line, splits a whole region into its two
 * sides, and sorts loose contours into outer contours with their holes. CutRegionByLine works on a
 * TRgnSurface built from the region: it inserts a chord and reads off the face beside it.
 * SplitPolygonsByLine works on the vertex arrays directly, through a RegionSplitter that finds the
 * crossings, pairs them into chords and traces the pieces. Both leave the input region unchanged,
 * while OrganizeRegionContours rewrites the contours it is given.
 */
#include "foundation/RegionCutting.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "foundation/Intersections.h"
#include "foundation/RgnSurface.h"

using Geom::kCoincidence;
using Geom::kZeroLength;

// ---------------------------------------------------------------- offsets

namespace {
// start and end are the shifted ends; dir is the edge's original vector at full length, not a unit
// vector.
struct OffsetEdge {
  T2DPoint start, end, dir;
};

OffsetEdge MoveEdge(const T2DPoint& p, const T2DPoint& q, double d)
{
  const T2DPoint v = q - p;
  const double l = v.Length();
  // A zero-length edge has no normal and stays where it is.
  const T2DPoint n = l > kZeroLength ? T2DPoint(-v.y / l, v.x / l) : T2DPoint(0, 0);
  // n points to the left of the direction of travel, so a positive d moves the edges of a
  // counterclockwise contour inwards. The edge (0,0) to (2,0) with d = 1 becomes (0,1) to (2,1).
  const T2DPoint shift = ScaleVector2D(d, n);
  return {p + shift, q + shift, v};
}

// Where two consecutive offset edges meet.
void AddCorner(const OffsetEdge& prev, const OffsetEdge& cur, T2DPointArray& out)
{
  const T2DPoint d1 = prev.dir;
  const T2DPoint d2 = cur.dir;
  const double det = d2.x * d1.y - d1.x * d2.y;
  // Parallel edges have no single meeting point. Moved by the same distance, they touch end to
  // start and one point is enough; with different distances both points are kept and form a step.
  // det grows with both edge lengths, so zero-length and very short edges also end up here.
  if (std::fabs(det) < 1e-6) {
    out.Add(prev.end);
    if ((prev.end - cur.start).GetSquaredLength() >= Geom::kSameSquared)
      out.Add(cur.start);
    return;
  }
  // Solves prev.start + s * d1 = cur.start + t * d2 for s. For the path (0,0), (2,0), (2,2) moved
  // by 0.5, prev starts at (0,0.5) and cur at (1.5,0), so w = (1.5,-0.5), det = -4 and s = 0.75,
  // which puts the corner at (1.5,0.5).
  const T2DPoint w = cur.start - prev.start;
  const double s = (w.y * d2.x - w.x * d2.y) / det;
  out.Add(prev.start + ScaleVector2D(s, d1));
}
} // namespace

int OffsetPolyline(const T2DPointArray& points, T2DPointArray& out, bool closed, double d,
                   const double* perEdge)
{
  const auto& p = points.Items();
  const int n = static_cast<int>(p.size());
  if (n < 2)
    return 0;
  out.Reserve(out.GetSize() + n * 3 / 2);
  // Edge i runs from vertex i to the next one, and perEdge is indexed the same way: a closed
  // polyline reads n distances, an open one n - 1. The corners are appended to whatever out
  // already holds.
  auto edge = [&](int i) { return MoveEdge(p[i], p[(i + 1) % n], perEdge ? perEdge[i] : d); };
  if (closed) {
    // Starting from the closing edge makes the first corner belong to vertex 0, so the output
    // follows the input order. An open polyline has no corner at its two ends, which are only
    // shifted.
    OffsetEdge prev = edge(n - 1);
    for (int i = 0; i < n; ++i) {
      const OffsetEdge cur = edge(i);
      AddCorner(prev, cur, out);
      prev = cur;
    }
  } else {
    OffsetEdge prev = edge(0);
    out.Add(prev.start);
    for (int i = 1; i + 1 < n; ++i) {
      const OffsetEdge cur = edge(i);
      AddCorner(prev, cur, out);
      prev = cur;
    }
    out.Add(prev.end);
  }
  return out.IsEmpty() ? 0 : 1;
}

// ---------------------------------------------------------------- cutting

namespace {

// The edge of the surface holding p, or null.
TRgnWingedEdge* EdgeThrough(const TRgnSurface& surface, const T2DPoint& p)
{
  for (int e = 0; e < surface.GetEdgeCount(); ++e) {
    TRgnWingedEdge* w = surface.GetEdge(e);
    if (IsPointOnSegment2D(w->first.vertex->Point(), w->second.vertex->Point(), p, kCoincidence))
      return w;
  }
  return nullptr;
}

// The boundary of the face on the left of h, from h's start; empty when
// the walk meets h's twin (h has that face on both sides and separates
// nothing) or does not come back.
std::vector<T2DPoint> LeftLoop(const TRgnSurface& surface, TRgnEdge* h)
{
  std::vector<T2DPoint> loop;
  // A closed walk round a face passes each half-edge at most once, and there are two per edge, so
  // a longer loop can no longer return to h.
  const std::size_t limit = 2 * static_cast<std::size_t>(surface.GetEdgeCount()) + 2;
  TRgnEdge* e = h;
  do {
    loop.push_back(e->vertex->Point());
    e = e->FaceSuccessor();
    if (e == h->Twin() || loop.size() > limit)
      return {};
  } while (e != h);
  return loop;
}

} // namespace

int CutRegionByLine(const T2DSegment& line, const TPolygonArray& region, TPolygonArray& pieces,
                    T2DPointArray& chordPoints)
{
  if (region.empty() || !region[0])
    return 0;
  TRgnSurface surface(region, 0);
  if (surface.GetEdgeCount() < 3)
    return 0;
  const T2DPoint p = line.start;
  const T2DPoint d = line.vector;
  // a, b and c are not normalised: value() is the distance from the line times the length of d,
  // and along() is the distance from the line's start times that same length. The tolerances below
  // apply to these scaled numbers.
  const double a = d.y, b = -d.x, c = -d.y * p.x + d.x * p.y;
  auto value = [&](const T2DPoint& q) {
    const double v = a * q.x + b * q.y + c;
    // Snapping to exactly 0 lets the sign product and the == 0 tests below treat a vertex almost
    // on the line as on it.
    return std::fabs(v) < kCoincidence ? 0.0 : v;
  };
  auto along = [&](const T2DPoint& q) { return (q.x - p.x) * d.x + (q.y - p.y) * d.y; };
  auto crossing = [&](const T2DPoint& q, TRgnWingedEdge* e) { return SRgnIntersect{q.x, q.y, along(q), e}; };

  std::vector<SRgnIntersect> crossings;
  for (int e = 0; e < surface.GetEdgeCount(); ++e) {
    TRgnWingedEdge* w = surface.GetEdge(e);
    const T2DPoint s = w->first.vertex->Point();
    const T2DPoint f = w->second.vertex->Point();
    const double u = value(s), v = value(f);
    if (u * v > 0)
      continue;
    // An edge lying along the line has no single crossing, so both its ends are recorded. Past
    // this test u and v cannot be equal, so the division below is by a non-zero number; u = 2 and
    // v = -1 give the point two thirds of the way from s to f.
    if (u == 0 && v == 0) {
      crossings.push_back(crossing(s, w));
      crossings.push_back(crossing(f, w));
      continue;
    }
    crossings.push_back(crossing(s + ScaleVector2D(-u / (v - u), f - s), w));
  }
  if (crossings.size() < 2)
    return 0;
  std::stable_sort(crossings.begin(), crossings.end(), [](const SRgnIntersect& l, const SRgnIntersect& r) {
    return CompareCrossingParameter(&l, &r) < 0;
  });

  // The chord nearest to the line's start whose middle lies in the region.
  int chosen = -1;
  double bestReach = 0.0;
  for (size_t k = 1; k < crossings.size(); ++k) {
    const SRgnIntersect& l = crossings[k - 1];
    const SRgnIntersect& r = crossings[k];
    // A line through a vertex meets both edges there and yields two crossings with about the same
    // parameter; such a pair spans no chord.
    if (r.parameter - l.parameter <= kCoincidence)
      continue;
    // Holes excluded: a line starting in a hole must not cut the hole out.
    if (!PointInRegion(region, T2DPoint(0.5 * (l.x + r.x), 0.5 * (l.y + r.y))))
      continue;
    // The farther end decides, on either side of the start: chords at -2 to -1 and at 1 to 5 have
    // reaches 2 and 5, so the first is taken. On a tie the one earlier along the line stays.
    const double reach = std::max(std::fabs(l.parameter), std::fabs(r.parameter));
    if (chosen < 0 || reach < bestReach) {
      chosen = static_cast<int>(k);
      bestReach = reach;
    }
  }
  if (chosen < 0)
    return 0;

  const SRgnIntersect first = crossings[chosen - 1];
  const SRgnIntersect second = crossings[chosen];
  TRgnWingedEdge* edge = first.edge;
  TRgnVertex* v1 = surface.GetVertexOnEdge({first.x, first.y}, &edge);
  // Splitting replaced the first crossing's edge: when the second lay on it
  // too, it lies on one of the pieces now.
  edge = second.edge == first.edge ? EdgeThrough(surface, {second.x, second.y}) : second.edge;
  TRgnVertex* v2 = surface.GetVertexOnEdge({second.x, second.y}, &edge);
  if (!v1 || !v2 || v1 == v2)
    return 0;
  TRgnEdge* chord = surface.GetOrAddEdge(v1, v2);
  if (!chord)
    return 0;
  const std::vector<T2DPoint> loop = LeftLoop(surface, chord);
  // A chord joining the outer contour to a hole has the same face on both sides and cuts nothing
  // off. The outputs are filled only after this last test, so a return of 0 leaves them as they
  // were.
  if (loop.empty())
    return 0;
  chordPoints.Add({first.x, first.y});
  chordPoints.Add({second.x, second.y});
  auto piece = std::make_unique<TPolygon2D>();
  piece->Items() = loop;
  pieces.push_back(std::move(piece));
  return 1;
}

// --------------------------------------------------------------- splitting

namespace {

struct TSplitCrossing {
  T2DPoint point;
  int edge; // the crossing lies on the edge from this vertex to the next
  int contour;
  int visited;
  double param; // position along the line
};

// Splits one region by the line a*x + b*y + c = 0. The steps depend on their order: the crossings
// must be sorted along the line before Pair, which joins neighbours and stores indices into the
// sorted list, and Trace follows those indices. The region is held by reference and must outlive
// the object.
class RegionSplitter {
public:
  RegionSplitter(double a, double b, double c, const TPolygonArray& region)
      : m_a(a), m_b(b), m_c(c), m_region(region)
  {
  }

  int Run(TPolygonArray& neg, TPolygonArray& pos, bool toLine)
  {
    // The outputs may already hold pieces from the caller; only those added from here on are
    // turned into line coordinates.
    const size_t negStart = neg.size(), posStart = pos.size();
    // A vertex on the line would make its side ambiguous: the line moves off
    // it and everything starts again. Every move clears at least one
    // vertex, so the vertex count bounds the restarts.
    size_t vertices = 0;
    for (const auto& contour : m_region)
      vertices += contour ? contour->GetSize() : 0;
    size_t restarts = 0;
    while (!FindCrossings()) {
      if (++restarts > 2 * vertices + 2)
        return 0;
      // The step is at least 1e-8, and 2e-8 for a unit normal, which is the full width of the band
      // FindCrossings rejects. As m_c only grows, a vertex that has left the band upwards does not
      // fall back into it.
      m_c += (m_a * m_a + m_b * m_b + 1) * 1e-8;
    }
    if (m_crossings.size() >= 2) {
      std::stable_sort(m_crossings.begin(), m_crossings.end(),
                       [](const TSplitCrossing& l, const TSplitCrossing& r) { return l.param < r.param; });
      Pair();
      Trace(-1, neg);
      Trace(1, pos);
    }
    // Contours with a crossing are dealt with by Trace. The others lie wholly on one side and are
    // copied there, judged by their first vertex clearly off the line; a contour without such a
    // vertex makes the result 0.
    std::vector<bool> touched(m_region.size(), false);
    for (const auto& x : m_crossings)
      touched[x.contour] = true;
    for (size_t i = 0; i < m_region.size(); ++i) {
      if (!m_region[i] || touched[i])
        continue;
      const TPolygon2D& contour = *m_region[i];
      int side = 0;
      for (const T2DPoint& v : contour) {
        const double value = Value(v);
        if (std::fabs(value) >= 1e-10) {
          side = value < 0 ? -1 : 1;
          break;
        }
      }
      if (side == 0)
        return 0;
      auto copy = std::make_unique<TPolygon2D>();
      copy->Items() = contour.Items();
      (side < 0 ? neg : pos).push_back(std::move(copy));
    }
    if (toLine) {
      ToLineFrame(neg, negStart);
      ToLineFrame(pos, posStart);
    }
    return 1;
  }

private:
  double Value(const T2DPoint& p) const { return m_a * p.x + m_b * p.y + m_c; }
  int Side(const T2DPoint& p) const
  {
    const double v = Value(p);
    return v < -1e-10 ? -1 : v > 1e-10 ? 1 : 0;
  }

  void LineFrame()
  {
    // The angle is that of the direction (-b, a), which runs along the line. The base point is
    // where the line meets an axis, found by dividing by the larger coefficient so that a steep or
    // flat line causes no division by nearly zero. It depends on m_c and is therefore recomputed
    // after each move.
    m_theta = std::atan2(m_a, -m_b);
    if (std::fabs(m_b) < std::fabs(m_a))
      m_base = {-m_c / m_a, 0};
    else if (m_b != 0)
      m_base = {0, -m_c / m_b};
    else
      m_base = {-m_c, -m_c};
  }

  // False when a vertex lies on the line.
  bool FindCrossings()
  {
    LineFrame();
    m_crossings.clear();
    const double cs = std::cos(m_theta), sn = std::sin(m_theta);
    for (size_t ci = 0; ci < m_region.size(); ++ci) {
      const TPolygon2D* contour = m_region[ci].get();
      if (!contour || contour->GetSize() <= 2)
        continue;
      const auto& v = contour->Items();
      const int n = static_cast<int>(v.size());
      for (int i = 0; i < n; ++i) {
        const T2DPoint& p = v[i];
        const T2DPoint& q = v[(i + 1) % n];
        const double f = Value(p), g = Value(q);
        // Only p needs to stop the search, since every vertex has its turn as p. Past the next
        // test f and g have opposite signs, so g - f is not zero.
        if (std::fabs(f) < 1e-8)
          return false;
        if (std::fabs(g) < 1e-8 || f * g > 0 || g == 0)
          continue;
        const T2DPoint e = q - p;
        const double k = e.Length();
        const T2DPoint dir = k > kZeroLength ? ScaleVector2D(1 / k, e) : e;
        const T2DPoint x = p + ScaleVector2D(-k * f / (g - f), dir);
        // Position along the line, measured against the frame's direction; only the order matters.
        // For y = 2, given as (0, 1, -2), the angle is pi and param comes out as x.
        const double param = -((x.x - m_base.x) * cs + (x.y - m_base.y) * sn);
        TSplitCrossing rec{x, i, static_cast<int>(ci), 0, param};
        if (!m_crossings.empty() && (m_crossings.back().point - x).Length() < 1e-8)
          m_crossings.back() = rec;
        else
          m_crossings.push_back(rec);
      }
    }
    return true;
  }

  // Joins neighbours in line order whose middle lies in the region: the
  // chords that bound the pieces on both sides.
  void Pair()
  {
    const size_t m = m_crossings.size();
    m_partner.assign(m, -1);
    for (size_t k = 0; k + 1 < m; ++k) {
      if (m_partner[k] >= 0)
        continue;
      const T2DPoint mid = ScaleVector2D(0.5, m_crossings[k].point + m_crossings[k + 1].point);
      // With crossings at 0, 1, 3 and 4 and a hole from 1 to 3, crossings 0 and 1 are joined and
      // then 2 and 3. A crossing whose neighbours both lie across a gap keeps the partner -1.
      // PointInRegion throws when the region's first contour is null.
      if (PointInRegion(m_region, mid)) {
        m_partner[k] = static_cast<int>(k + 1);
        m_partner[k + 1] = static_cast<int>(k);
      }
    }
    m_byEdge.clear();
    // A straight edge crosses the line at most once, so contour and edge identify a crossing. The
    // map must be built after the sort, because it stores sorted positions.
    for (size_t k = 0; k < m; ++k)
      m_byEdge[{m_crossings[k].contour, m_crossings[k].edge}] = static_cast<int>(k);
  }

  // The pieces on one side: from a crossing along its contour while the
  // vertices stay on the side, across the chord to the partner crossing,
  // and on until the piece closes.
  void Trace(int side, TPolygonArray& out)
  {
    // Both sides are traced over the same crossings, so the marks of the previous side have to go
    // first.
    for (auto& x : m_crossings)
      x.visited = 0;
    const size_t m = m_crossings.size();
    while (true) {
      // Start where the contour, walked forwards, enters the side, so that
      // the pieces keep the contours' orientation.
      int start = -1;
      for (size_t k = 0; k < m && start < 0; ++k)
        if (!m_crossings[k].visited && Forward(m_crossings[k], side))
          start = static_cast<int>(k);
      for (size_t k = 0; k < m && start < 0; ++k)
        if (!m_crossings[k].visited)
          start = static_cast<int>(k);
      if (start < 0)
        return;
      // The square (0,0), (2,0), (2,2), (0,2) split at y = 1 has the crossings (0,1) and (2,1).
      // The negative side starts at (0,1), walks (0,0) and (2,0), leaves at (2,1), and the partner
      // of that is the start, so the piece closes with four points, still counterclockwise.
      auto piece = std::make_unique<TPolygon2D>();
      int k = start;
      for (size_t guard = 0; guard <= m; ++guard) {
        TSplitCrossing& entry = m_crossings[k];
        entry.visited = 1;
        piece->Add(entry.point);
        const int exit = WalkContour(entry, side, *piece);
        if (exit < 0)
          break;
        m_crossings[exit].visited = 1;
        piece->Add(m_crossings[exit].point);
        k = m_partner[exit];
        if (k < 0 || k == start || m_crossings[k].visited)
          break;
      }
      if (piece->GetSize() > 2)
        out.push_back(std::move(piece));
    }
  }

  bool Forward(const TSplitCrossing& x, int side) const
  {
    const auto& v = m_region[x.contour]->Items();
    return Side(v[(x.edge + 1) % v.size()]) == side;
  }

  // Appends the vertices after the crossing that lie on the side, and
  // returns the crossing where the contour leaves it (-1 when none).
  int WalkContour(const TSplitCrossing& entry, int side, TPolygon2D& piece) const
  {
    const auto& v = m_region[entry.contour]->Items();
    const int n = static_cast<int>(v.size());
    const bool forward = Forward(entry, side);
    int i = forward ? (entry.edge + 1) % n : entry.edge;
    for (int steps = 0; steps < n; ++steps) {
      if (Side(v[i]) != side)
        break;
      piece.Add(v[i]);
      const int next = forward ? (i + 1) % n : (i + n - 1) % n;
      if (Side(v[next]) != side) {
        // An edge is numbered by the vertex it starts from: walking forwards the contour leaves
        // over edge i, walking backwards over the edge that starts at next.
        const int edge = forward ? i : next;
        auto found = m_byEdge.find({entry.contour, edge});
        return found == m_byEdge.end() ? -1 : found->second;
      }
      i = next;
    }
    return -1;
  }

  void ToLineFrame(TPolygonArray& pieces, size_t from) const
  {
    const double cs = std::cos(m_theta), sn = std::sin(m_theta);
    for (size_t i = from; i < pieces.size(); ++i)
      for (T2DPoint& p : *pieces[i]) {
        const double dx = p.x - m_base.x, dy = p.y - m_base.y;
        // The line becomes the x axis, and y is minus the signed distance, so pieces of the
        // positive side end up at y <= 0. For y = 2, given as (0, 1, -2), the point (3,5) becomes
        // (-3,-3).
        p = {dx * cs + dy * sn, dy * cs - dx * sn};
      }
  }

  double m_a, m_b, m_c;
  const TPolygonArray& m_region;
  double m_theta = 0.0;
  T2DPoint m_base;
  // As many crossings as the line makes: a fixed table would lose the pieces
  // of a region with many edges across the line.
  std::vector<TSplitCrossing> m_crossings;
  std::vector<int> m_partner;
  std::map<std::pair<int, int>, int> m_byEdge;
};

} // namespace

int SplitPolygonsByLine(double a, double b, double c, const TPolygonArray& region, TPolygonArray& negative,
                        TPolygonArray& positive, bool toLineCoordinates)
{
  RegionSplitter splitter(a, b, c, region);
  return splitter.Run(negative, positive, toLineCoordinates);
}

// ------------------------------------------------------------- organising

int OrganizeRegionContours(TPolygonArray& contours, std::vector<T3DPointArray>* points3d)
{
  // With 3-D contours the plane contours are only a working copy.
  TPolygonArray working;
  TPolygonArray& set = points3d ? working : contours;
  if (points3d) {
    contours.clear();
    for (const T3DPointArray& c : *points3d) {
      auto p = std::make_unique<TPolygon2D>();
      for (const T3DPoint& q : c)
        p->Add({q.x, q.y});
      working.push_back(std::move(p));
    }
  }
  // From here on contours are counted without the null ones, and index leads back to the position
  // in set: {A, null, B} gives {0, 2}. Null entries thus drop out of the reordered result.
  std::vector<int> index; // positions of the non-null contours
  for (size_t i = 0; i < set.size(); ++i)
    if (set[i])
      index.push_back(static_cast<int>(i));
  const int n = static_cast<int>(index.size());
  if (n == 0)
    return ORGANIZE_NOTHING;

  std::vector<T2DRect> bounds(n);
  // Each list starts with the contour's own number, followed by k for a contour k inside it and -k
  // for one around it. Numbers start at 1 because 0 could not carry a sign.
  std::vector<std::vector<int>> lists(n);
  for (int i = 0; i < n; ++i) {
    const TPolygon2D& c = *set[index[i]];
    GetPolygonBounds(bounds[i], c);
    lists[i].push_back(i + 1);
    if (IsPolygonSelfIntersecting(c))
      return ORGANIZE_CROSSING;
  }
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      int outer = -1, inner = -1;
      if (bounds[i].Contains(bounds[j]))
        outer = i, inner = j;
      else if (bounds[j].Contains(bounds[i]))
        outer = j, inner = i;
      else
        continue;
      // Nested boxes only suggest nesting; the contours themselves must confirm it.
      if (!PolygonInsidePolygon(*set[index[outer]], *set[index[inner]]))
        return ORGANIZE_CROSSING;
      lists[outer].push_back(inner + 1);
      lists[inner].push_back(-(outer + 1));
    }

  auto containers = [](const std::vector<int>& list) {
    std::vector<int> r;
    for (int e : list)
      if (e < 0)
        r.push_back(-e - 1);
    return r;
  };
  auto erase = [](std::vector<int>& list, int value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
  };
  // A contour with an even number of containers is an outer one, with an odd number a hole. For
  // nested A, B, C, D, numbered 1 to 4 from the outside, A and C are outer. The first pass takes 3
  // out of A's list, the second empties the lists of B and D, and the third takes C's hole 4 out
  // of A's list as well. That leaves {1, 2} and {3, 4}: A with hole B, and C with hole D.
  std::vector<bool> outer(n);
  for (int i = 0; i < n; ++i)
    outer[i] = containers(lists[i]).size() % 2 == 0;
  for (int i = 0; i < n; ++i)
    if (outer[i])
      for (int k : containers(lists[i]))
        erase(lists[k], i + 1);
  for (int i = 0; i < n; ++i)
    if (!outer[i])
      lists[i].clear();
  for (int i = 0; i < n; ++i) {
    for (int k : containers(lists[i]))
      for (int e : lists[i])
        erase(lists[k], e);
    lists[i].erase(std::remove_if(lists[i].begin(), lists[i].end(), [](int e) { return e < 0; }),
                   lists[i].end());
  }

  std::vector<int> order;
  for (int i = 0; i < n; ++i) {
    bool first = true;
    for (int e : lists[i]) {
      const int k = e - 1;
      TPolygon2D& c = *set[index[k]];
      // Closed means that the last vertex repeats the first exactly. An outer contour must be
      // closed and is turned counterclockwise; a hole is turned clockwise only when closed, and
      // otherwise keeps its order.
      const bool closed = c.GetSize() > 0 && c[c.GetSize() - 1] == c[0];
      const double area = PolygonSignedArea(c);
      bool reverse;
      if (first) {
        if (!closed)
          return ORGANIZE_NOT_CLOSED;
        reverse = area < 0;
        c.m_solid = 1;
      } else {
        reverse = closed && area > 0;
        c.m_solid = 0;
      }
      if (reverse) {
        // The area was measured on the plane copy, so the 3-D contour has to be turned along with
        // it.
        ReversePolygon(c);
        if (points3d)
          ReversePoint3DArray((*points3d)[index[k]]);
      }
      order.push_back(k);
      first = false;
    }
  }

  // The 3-D contours are reordered in place of the plane ones, each outer contour followed by its
  // holes; contours stays empty, as it was cleared at the start.
  if (points3d) {
    std::vector<T3DPointArray> reordered;
    for (int k : order)
      reordered.push_back(std::move((*points3d)[index[k]]));
    points3d->swap(reordered);
    return ORGANIZE_DONE;
  }
  TPolygonArray reordered;
  for (int k : order)
    reordered.push_back(std::move(set[index[k]]));
  contours.swap(reordered);
  return ORGANIZE_DONE;
}
