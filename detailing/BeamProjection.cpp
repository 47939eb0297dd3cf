/*
 * Turns a concrete beam's section solid into drawing entities by moving its vertices onto the
 * beam's end faces and mapping the result into the drawing. CreateProjectBeam and BuildProjection
 * both start from a TProjectionSetup, which alters the beam's own solid and puts it back when the
 * setup goes, so work on the placed solid has to be finished before they return. Feature edges
 * become flat segments whose outline is traced through a region graph, while plane cuts serve
 * members that cross the drawing. InstallBeamProjector registers an adapter from matrices to these
 * functions.
 */
#include "detailing/BeamProjection.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <utility>
#include <algorithm>

#include "beams/ConcreteBeam.h"
#include "detailing/ProjectBeam.h"
#include "detailing/ProjectEntity.h"
#include "detailing/ProjectSolid.h"
#include "femodel/BeamSolid.h"
#include "foundation/Intersections.h"
#include "foundation/Polygon.h"
#include "foundation/RgnSurface.h"
#include "graphics/TrfMatrix.h"
#include "platform/core/Files.h"
#include "sections/WEdgeSolid.h"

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
    // The distance tests are needed because IsPointOnSegment also accepts points near a or b. They
    // make both pieces of a split longer than t.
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
  // A positive t has already accepted p equal to a; this line keeps the division below from a zero
  // length.
  if (ab.GetSquaredLength() == 0 || ap.GetSquaredLength() == 0)
    return p == a;
  const double u = Dot2D(ap, ab) / ab.GetSquaredLength();
  // q is the foot of p on the line through a and b. For a (0,0), b (4,0) and p (1,0.001), u is 4 /
  // 16 = 0.25, q is (1,0) and the distance 0.001 is held against t. The bounds on u shut out the
  // line's extension.
  const T2DPoint q = a + ScaleVector2D(u, ab);
  return Distance2D(q, p) < t && u > -kFloatEpsilon && u < 1 + kFloatEpsilon;
}

int BuildOutlineFromSegments(std::vector<T2DSegment>& segments, std::vector<T2DPoint>& out)
{
  const double t = 10 * kFloatEpsilon * GetProjectMetre();
  TRegionToleranceScope tolerance(t);
  TRgnSurface region;
  // Taken before any split: 4 segments may grow to 200, and the 201st ends the call with 0. This
  // bounds a loop that runs on as long as splits append pieces.
  const std::size_t limit = 50 * segments.size();
  bool failed = false;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    // Copies, since the push_back below may move the vector's storage.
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
      // The first piece overwrites entry i and the rest goes to the end, which the loop reaches
      // later because it reads size() anew. A segment passing several vertices is thus split at
      // each.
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
          // Once the edge is split the point is a vertex, so GetOrAddVertex below finds it instead
          // of adding a loose one.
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
    // The box covers the whole list, segments not yet in the region included. The list itself
    // stays as the loop left it, with its split pieces.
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
      // A closed face meets each half-edge at most once, so twice the edge count is enough; the
      // larger limit stops a walk that does not return to its start.
      do {
        h->flags |= TRgnEdge::Visited;
        loop.push_back(h->vertex->Point());
        h = h->FaceSuccessor();
      } while (h && h != start && loop.size() <= 4 * std::size_t(region.GetEdgeCount()));
      // Shoelace sum, twice the signed area. The square (0,0), (1,0), (1,1), (0,1) gives 2 and is
      // skipped as an inner face; walked the other way it gives -2 and is kept. A lone segment
      // walked out and back gives 0 and is kept too.
      double area = 0;
      for (std::size_t k = 0; k < loop.size(); ++k) {
        const T2DPoint& p = loop[k];
        const T2DPoint& q = loop[(k + 1) % loop.size()];
        area += p.x * q.y - q.x * p.y;
      }
      if (area <= 0)
        out.insert(out.end(), loop.begin(), loop.end());
    }
  // out may hold points from before the call, which the count leaves out.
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

namespace {

T3DPoint UnitVector3D(const T3DPoint& v)
{
  const double length = v.Length();
  return length > 0 ? ScaleVector3D(1 / length, v) : T3DPoint();
}

T2DPoint Flat(const T3DPoint& p)
{
  return {p.x, p.y};
}

// The section solid of the beam, moved in place between the end faces for
// one projection and always put back as it was.
class TPlacedSectionSolid {
public:
  explicit TPlacedSectionSolid(TConcreteBeam& beam)
  {
    // Without a TBeamSolid m_solid stays null and Place returns false. The solid is handed out as
    // const, so the cast is what lets its vertices be moved in place.
    const auto* holder = dynamic_cast<const TBeamSolid*>(beam.GetSectionSolid());
    if (!holder)
      return;
    m_solid = const_cast<TWEdgeSolid*>(&holder->GetSolid());
    // Place and GetSectionOutline work from these unmoved points. A second object made on the same
    // beam while one is placed would take moved points for the section.
    for (int i = 0; i < m_solid->GetVertexCount(); ++i)
      m_saved.push_back(m_solid->GetVertex(i)->point);
  }
  ~TPlacedSectionSolid()
  {
    if (m_solid)
      for (int i = 0; i < m_solid->GetVertexCount() && std::size_t(i) < m_saved.size(); ++i)
        m_solid->GetVertex(i)->point = m_saved[std::size_t(i)];
  }
  TPlacedSectionSolid(const TPlacedSectionSolid&) = delete;
  TPlacedSectionSolid& operator=(const TPlacedSectionSolid&) = delete;

  TWEdgeSolid* GetSolid() const { return m_solid; }
  // The section's own points: the first ring, in the section plane.
  std::vector<T3DPoint> GetSectionOutline() const
  {
    // Read from the saved points: after Place the solid's own vertices are in model space, and
    // their z no longer tells the ring.
    std::vector<T3DPoint> out;
    for (const T3DPoint& p : m_saved)
      if (p.z == 0)
        out.push_back(p);
    return out;
  }

  // Every vertex along the beam's axis onto its end face: those of the
  // first ring onto the face at the frame's origin.
  bool Place(const TConcreteBeam& beam, const T3DFrame& frame)
  {
    if (!m_solid || m_saved.empty())
      return false;
    // faces[0] must be the face at the frame's origin. GetStartFaceFrame picks end 1 for a
    // negative axis sign and the swap follows the same rule, so the two have to change together.
    const SEndZone* faces[2] = {&beam.GetEndZone(0), &beam.GetEndZone(1)};
    if (beam.GetAxisSign() < 0)
      std::swap(faces[0], faces[1]);
    const T3DPoint axis = UnitVector3D(frame.GetAxis(2));
    for (int i = 0; i < m_solid->GetVertexCount(); ++i) {
      const T3DPoint v = m_saved[std::size_t(i)];
      const SEndZone& face = *faces[v.z == 0 ? 0 : 1];
      const T3DPoint normal = face.FaceAxis1.CrossProduct(face.FaceAxis2);
      const T3DPoint p = TransformPointRowMajor(frame.m, T3DPoint(v.x, v.y, 0));
      const double along = axis.Dot(normal);
      if (along == 0)
        continue;
      // Distance from p along the axis to the face's plane; the normal's length cancels, so it
      // need not be a unit vector. With axis (1,0,0), normal (1,1,0), Origin (5,0,0) and p
      // (0,1,0), along is 1, t is 4 and the vertex lands on the skewed face at (4,1,0).
      const double t = face.Origin.Subtract(p).Dot(normal) / along;
      m_solid->GetVertex(i)->point = p.Add(ScaleVector3D(t, axis));
    }
    return true;
  }

private:
  TWEdgeSolid* m_solid = nullptr;
  std::vector<T3DPoint> m_saved;
};

// One projection: the section solid placed between the beam's faces (put
// back when it goes), the frame at the first face, the model-to-drawing
// frame.
struct TProjectionSetup {
  // q, the inverse of the frame passed in, carries model points into the drawing. Callers must
  // test ready before using GetSolid, which is null without a section solid.
  TProjectionSetup(TConcreteBeam& beam, const T3DFrame& drawingToModel)
      : placed(beam), start(GetStartFaceFrame(beam))
  {
    drawingToModel.GetInverse(q);
    ready = placed.Place(beam, start);
  }
  TPlacedSectionSolid placed;
  T3DFrame start;
  T3DFrame q;
  bool ready = false;
};

T3DPoint ToDrawing(const T3DFrame& modelToDrawing, const T3DPoint& p)
{
  return TransformPointRowMajor(modelToDrawing.m, p);
}

// The frame's plane section as polylines in its own (u, v).
std::vector<std::vector<T2DPoint>> CutSolid(TWEdgeSolid& solid, const T3DFrame& frame)
{
  std::vector<std::vector<T2DPoint>> loops;
  solid.GetPlaneSection(frame, loops);
  return loops;
}

TProjectSolid* BuildSectionCut(TConcreteBeam& beam, const T3DFrame& frame,
                               const std::vector<std::vector<T2DPoint>>& loops)
{
  auto* solid = new TProjectSolid(&beam, frame, -1);
  std::vector<T2DPoint> outline = loops.front();
  // The polyline closes on its first point; the outline closes itself.
  if (outline.size() > 1 && outline.front() == outline.back())
    outline.pop_back();
  solid->SetOutline(outline);
  return solid;
}

TProjectSolid* BuildProjectSolid(TConcreteBeam& beam, const T3DFrame& modelToDrawing, const T3DFrame& start,
                                 const std::vector<T3DPoint>& section)
{
  auto* solid = new TProjectSolid(&beam, modelToDrawing, -1);
  solid->SetKindFlags(2);
  const T2DPoint a = Flat(ToDrawing(modelToDrawing, beam.GetEndZone(0).Origin));
  const T2DPoint b = Flat(ToDrawing(modelToDrawing, beam.GetEndZone(1).Origin));
  T2DFrame along;
  // The offsets are measured across the line from end 0 to end 1 on the drawing, with each section
  // point sampled at z 0 and 1 of the start frame. Extreme ys of -0.15 and 0.15 become
  // SideOffset[0] and SideOffset[1].
  along.SetFromTwoPoints(a, b);
  double low = DBL_MAX, high = -DBL_MAX;
  for (const T3DPoint& v : section)
    for (double z : {0.0, 1.0}) {
      const T3DPoint model = TransformPointRowMajor(start.m, T3DPoint(v.x, v.y, z));
      const double y = along.PointToLocal(Flat(ToDrawing(modelToDrawing, model))).y;
      low = std::min(low, y);
      high = std::max(high, y);
    }
  solid->SideOffset[0] = low;
  solid->SideOffset[1] = high;
  solid->StartOrigin = a;
  solid->EndOrigin = b;
  return solid;
}

class TDrawingBeamProjector : public IBeamProjector {
public:
  TEntity* BuildProjection(TConcreteBeam& beam, const TTrfMatrix* transform, TNode* node) override
  {
    // The leading :: reaches the free function; the bare name would find this member. transform
    // must not be null.
    return ::BuildProjection(beam, FrameOf(*transform), node);
  }
  TEntity* CreateProjectBeam(TConcreteBeam& beam, const TTrfMatrix* transform) override
  {
    return ::CreateProjectBeam(beam, FrameOf(*transform));
  }

private:
  static T3DFrame FrameOf(const TTrfMatrix& t)
  {
    // The origin is in elements 12 to 14 and the first two axes in 0 to 2 and 4 to 6. Elements 8
    // to 10 are not read, as the third axis follows from the other two.
    const T3DPoint origin(t.m[12], t.m[13], t.m[14]);
    T3DFrame frame;
    frame.SetFromThreePoints(origin, origin.Add(T3DPoint(t.m[0], t.m[1], t.m[2])),
                             origin.Add(T3DPoint(t.m[4], t.m[5], t.m[6])));
    return frame;
  }
};

} // namespace

T3DFrame GetStartFaceFrame(const TConcreteBeam& beam)
{
  const T3DPoint origin = beam.GetEndZone(beam.GetAxisSign() < 0 ? 1 : 0).Origin;
  T3DPoint axis1, axis2, direction;
  beam.ComputeAxisFrame(axis1, axis2, direction);
  T3DFrame frame;
  frame.SetFromThreePoints(origin, origin.Add(axis1), origin.Add(axis2));
  return frame;
}

TProjectBeam* CreateProjectBeam(TConcreteBeam& beam, const T3DFrame& drawingToModel)
{
  TProjectionSetup setup(beam, drawingToModel);
  if (!setup.ready)
    return nullptr;
  TWEdgeSolid& solid = *setup.placed.GetSolid();

  auto* project = new TProjectBeam(&beam, setup.q, -1);
  T3DPoint p0, p1;
  beam.GetEndPoint(p0, 0);
  beam.GetEndPoint(p1, 1);
  T2DPoint a = Flat(ToDrawing(setup.q, beam.GetEndZone(0).Origin));
  T2DPoint b = Flat(ToDrawing(setup.q, beam.GetEndZone(1).Origin));
  T2DPoint s0 = Flat(ToDrawing(setup.q, p0));
  T2DPoint s1 = Flat(ToDrawing(setup.q, p1));
  const int sign = beam.GetAxisSign();
  // Face origins and end points swap together, so that StartOrigin and PlanStart stay at the end
  // GetStartFaceFrame uses.
  if (sign < 0) {
    std::swap(a, b);
    std::swap(s0, s1);
  }
  project->StartOrigin = a;
  project->EndOrigin = b;
  project->PlanStart = s0;
  project->PlanEnd = s1;

  std::vector<T2DSegment> segments;
  for (int i = 0; i < solid.GetEdgeCount(); ++i) {
    const TWingedEdge* e = solid.GetWingedEdge(i);
    if (!(e->first.flags & TEdge::Feature))
      continue;
    const T2DPoint from = Flat(ToDrawing(setup.q, e->first.StartPoint()));
    const T2DPoint to = Flat(ToDrawing(setup.q, e->first.EndPoint()));
    // An edge along the line of sight shrinks to a point on the drawing and is left out.
    if (Distance2D(from, to) > kFloatEpsilon)
      segments.push_back({from, to - from});
  }
  std::vector<T2DPoint> outline;
  // The traced outline is clockwise and is turned to run the other way. On 0 it stays as it came:
  // box corners, or nothing.
  if (BuildOutlineFromSegments(segments, outline) != 0) {
    TPolygon2D turned;
    turned.Items() = outline;
    ReversePolygon(turned);
    outline = turned.Items();
  }
  project->SetOutline(outline);
  project->SetSegments(segments);

  // Top and bottom of the section across the axis, along its left normal.
  const T2DPoint n = LeftNormal2D(UnitVector2D(s1 - s0));
  // Distances run from s0 along n. For an axis from (0,0) to (5,0), n is (0,1), and section points
  // at heights 0 and -0.6 give a top of 0 and a bottom of -0.6.
  double top = -DBL_MAX, bottom = DBL_MAX;
  for (const T3DPoint& v : setup.placed.GetSectionOutline()) {
    const T2DPoint p = Flat(ToDrawing(setup.q, TransformPointRowMajor(setup.start.m, T3DPoint(v.x, v.y, 0))));
    const double y = Dot2D(p - s0, n);
    top = std::max(top, y);
    bottom = std::min(bottom, y);
  }
  project->SectionExtent[0] = top;
  project->SectionExtent[1] = bottom;
  return project;
}

TProjectSolid* BuildProjection(TConcreteBeam& beam, const T3DFrame& drawingToModel, TNode* node)
{
  TProjectionSetup setup(beam, drawingToModel);
  if (!setup.ready)
    return nullptr;
  TWEdgeSolid& solid = *setup.placed.GetSolid();
  const T3DPoint view = UnitVector3D(drawingToModel.GetAxis(2));
  // Cosine of the angle between beam and line of sight. At 30 degrees it is 0.87, above cos 45 =
  // 0.71, so the beam is cut end-on; at 60 degrees it is 0.5 and the beam is taken from the side.
  const double c = UnitVector3D(beam.GetLocalAxis(2)).Dot(view);
  const double u = GetProjectMetre();

  if (std::fabs(c) > std::cos(Geom::kPi / 4)) {
    // End-on: cut just in front of the drawing plane, else just behind.
    for (const auto& [offset, flags] : {std::pair{0.02, 5}, std::pair{-0.02, 1}}) {
      // Moving just the origin along the view keeps the loops in the drawing's own coordinates. A
      // member crossing both planes is taken at the first, with flags 5.
      T3DFrame cut = drawingToModel;
      SetFrameOrigin(cut, drawingToModel.GetOrigin().Add(ScaleVector3D(offset * u, view)));
      const auto loops = CutSolid(solid, cut);
      if (!loops.empty() && !loops.front().empty()) {
        TProjectSolid* result = BuildSectionCut(beam, cut, loops);
        result->SetKindFlags(flags);
        return result;
      }
    }
    return nullptr;
  }
  // Here the member has to meet the drawing plane itself, with no offset tried; the loops serve as
  // a test and are dropped.
  if (CutSolid(solid, drawingToModel).empty())
    return nullptr;
  TProjectSolid* result = BuildProjectSolid(beam, setup.q, setup.start, setup.placed.GetSectionOutline());
  result->StartNode = node;
  // The solid runs from end 0 to end 1, so a node other than end 0's turns it round; a null node
  // leaves it.
  if (node && node != beam.GetEndNode(0))
    result->Reverse();
  return result;
}

void InstallBeamProjector()
{
  // Static, because its address is handed over and has to stay valid after this function returns.
  static TDrawingBeamProjector projector;
  SetBeamProjector(&projector);
}
