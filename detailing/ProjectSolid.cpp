/*
 * Draws a concrete member where it meets the beams of an elevation, either as a closed section
 * outline or as two side lines joined by a zig-zag. The side lines are the shared state: whoever
 * creates the solid fills them, TrimAtNode rewrites them at the outlines of the linked beams, and
 * drawing reads them together with the break mark worked out from their ends. Trimming therefore
 * has to follow the node link and the setting of offsets and lengths.
 */
#include "detailing/ProjectSolid.h"

#include <algorithm>
#include <cmath>

#include "detailing/ProjectBeam.h"
#include "detailing/ProjectNode.h"
#include "foundation/Intersections.h"
#include "graphics/DoubleDC.h"
#include "graphics/HatchLines.h"

IMPLEMENT_SERIAL(TProjectSolid, TProjectEntity, 1)

namespace {

// Where the infinite line (p, d) crosses the edge ab, ends included;
// parallel edges give none.
bool CrossEdge(const T2DPoint& p, const T2DPoint& d, const T2DPoint& a, const T2DPoint& b, T2DPoint& out)
{
  const T2DPoint e = b - a;
  const double det = d.x * e.y - d.y * e.x;
  if (det == 0)
    return false;
  // With p (0, 0), d (1, 0) and an edge from (2, -1) to (2, 3), det is 4, w is (2, -1) and s is
  // 0.25, so out is (2, 0).
  const T2DPoint w = a - p;
  // Along the edge: a + s e lies on the line.
  const double s = (w.x * d.y - w.y * d.x) / det;
  const double tol = Geom::kCoincidence;
  if (s < -tol || s > 1 + tol)
    return false;
  out = a + ScaleVector2D(s, e);
  return true;
}

} // namespace

TProjectSolid::TProjectSolid() = default;

TProjectSolid::TProjectSolid(TConcreteBeam* beam, const T3DFrame& frame, int index)
    : TProjectEntity(beam, frame, index)
{
}

void TProjectSolid::Serialize(CArchive& ar)
{
  TProjectEntity::Serialize(ar);
}

int TProjectSolid::Draw(IDoubleDC* dc, int stateFlags, int)
{
  auto* doubleDC = dynamic_cast<TDoubleDC*>(dc);
  return doubleDC ? Draw(doubleDC, stateFlags, GetCurrentProjectSettings()) : 0;
}

std::vector<T2DPoint> TProjectSolid::GetBreakMark() const
{
  const T2DPoint e0 = SideLines[0].GetEndPoint();
  const T2DPoint e1 = SideLines[1].GetEndPoint();
  const T2DPoint b = e1 - e0;
  const double length = b.Length();
  const T2DPoint u = UnitVector2D(b);
  const T2DPoint n = LeftNormal2D(u);
  const double d = GetProjectMetre() * BreakSize;
  // For ends 2 m apart and BreakSize 0.05 the points lie at 0, 0.5, 1, 1.5 and 2 m along the gap,
  // offset by 0, 0.05, 0, -0.05 and 0 m.
  const double k[5] = {0, d, 0, -d, 0};
  std::vector<T2DPoint> points;
  for (int i = 0; i < 5; ++i)
    points.push_back(e0 + ScaleVector2D(i / 4.0 * length, u) + ScaleVector2D(k[i], n));
  return points;
}

int TProjectSolid::Draw(TDoubleDC* dc, int stateFlags, const CConcreteViewSetting* settings)
{
  if (!TEntity::Draw(dc, stateFlags))
    return 0;
  const int drawFlags = GetProjectDrawFlags(settings);
  DrawSegments(dc, settings);

  if ((Flags & 1) && (drawFlags & 4)) {
    SelectProjectLayer(dc, settings, EProjectLayer::Section);
    dc->DrawPolylineArray2D(Outline.Items(), true);
    if (Flags & 4) {
      const THatchLines hatch({Outline.Items()}, T2DPoint(1, 1), 0.05 * GetProjectMetre(), 0, nullptr);
      hatch.Draw(dc);
    }
  } else if (drawFlags & 1) {
    SelectProjectLayer(dc, settings, EProjectLayer::Connection);
    for (const T2DSegment& s : SideLines)
      dc->DrawLine(s.start, s.GetEndPoint());
    SelectProjectLayer(dc, settings, EProjectLayer::Interruption);
    dc->DrawPolylineArray2D(GetBreakMark(), false);
  }
  ResetProjectStyle(dc);
  return 1;
}

int TProjectSolid::TrimAtNode()
{
  TProjectNode* node = GetFirstNode();
  if (!node)
    node = GetLastNode();
  if (!node)
    return 0;

  // The closing line squares both side lines on the longer one's end.
  const T2DSegment& longer = SideLines[1].vector.GetSquaredLength() > SideLines[0].vector.GetSquaredLength()
                                 ? SideLines[1]
                                 : SideLines[0];
  // Point and direction are copied out before the loop below zeroes the vectors that longer refers
  // to.
  const T2DPoint rPoint = longer.GetEndPoint();
  const T2DPoint rDirection = LeftNormal2D(longer.vector);

  for (T2DSegment& s : SideLines)
    s.vector = T2DPoint();

  const T2DPoint c = UnitVector2D(EndOrigin - StartOrigin);
  const T2DPoint n = LeftNormal2D(c);
  for (TParameter* link : node->GetLinks()) {
    auto* beam = dynamic_cast<TProjectBeam*>(link);
    if (!beam)
      continue;
    const TPolygon2D& outline = beam->GetOutline();
    const int count = outline.GetSize();
    for (int i = 0; i < 2; ++i) {
      T2DSegment& side = SideLines[i];
      const T2DPoint start = StartOrigin + ScaleVector2D(SideOffset[i], n);
      double farthest = -HUGE_VAL;
      T2DPoint crossing;
      for (int k = 0; k < count; ++k) {
        T2DPoint p;
        if (!CrossEdge(start, c, outline[k], outline[(k + 1) % count], p))
          continue;
        const double along = Dot2D(p - start, c);
        // The line can enter and leave the outline; the largest signed distance keeps the far
        // face, so crossings at -0.15 and 0.15 start the side line at 0.15.
        if (along > farthest) {
          farthest = along;
          crossing = p;
        }
      }
      if (farthest != -HUGE_VAL) {
        side.start = crossing;
        side.vector = ScaleVector2D(CutExtension, c);
      } else if (side.vector.GetSquaredLength() == 0) {
        // No beam has cut this side so far: it keeps its start and takes the full EndLength.
        side.vector = ScaleVector2D(EndLength, c);
      }
      // Squared on r unless parallel to it.
      const double det = side.vector.x * rDirection.y - side.vector.y * rDirection.x;
      if (std::fabs(det) > 1e-8) {
        const T2DPoint w = rPoint - side.start;
        // With side.start at x 0.3, a vector of (1, 0) and the closing line at x 5, t is 4.7 and
        // the side line ends at x 5.
        const double t = (w.x * rDirection.y - w.y * rDirection.x) / det;
        side.vector = ScaleVector2D(t, side.vector);
      }
    }
  }
  return 1;
}
