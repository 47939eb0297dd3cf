/*
 * Draws a concrete beam on its construction drawing and answers geometric questions about the
 * drawn result. Drawing works from the plan axis and outline, adding the zone diagrams, parameters
 * and support marks that the settings ask for. Intersection, fence and snap queries share one
 * numbering of segments, with the axis first and the outline sides after it. Values of the
 * structural member are read through SourceBeam and BeamData, so the methods that need them do
 * nothing or fall back to the plan when these are null. The section cuts and plan reinforcement
 * are found through the beam's links.
 */
#include "detailing/ProjectBeam.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "beams/ConcreteBeam.h"
#include "cad/entities/Construction.h"
#include "detailing/ConcreteProjectPart.h"
#include "detailing/ConcreteViewSetting.h"
#include "detailing/ZoneDiagram.h"
#include "femodel/DesignComponentMap.h"
#include "femodel/ExtBeamData.h"
#include "femodel/FilterFem.h"
#include "femodel/ModelFem.h"
#include "foundation/Intersections.h"
#include "foundation/NumString.h"
#include "foundation/Part.h"
#include "foundation/Units.h"
#include "foundation/ViewMapping.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawHelpers.h"
#include "graphics/TrfMatrix.h"
#include "graphics/ViewState.h"
#include "graphics/VolumeDC.h"
#include "rcsection/SectionCutMarker.h"

IMPLEMENT_SERIAL(TProjectBeam, TProjectEntity, 1)

namespace {

constexpr int kNotXorPen = 10;

T2DPoint Flat(const T3DPoint& p)
{
  return {p.x, p.y};
}

void AddPoint(std::vector<T3DPoint>& points, const T2DPoint& p)
{
  points.push_back(T3DPoint(p.x, p.y, 0));
}

// The infinite line a1a2 against the segment b1b2: a crossing adds its
// point, a parallel pair the segment's two ends.
void AddLineSegmentCrossings(std::vector<T3DPoint>& points, const T2DPoint& a1, const T2DPoint& a2,
                             const T2DPoint& b1, const T2DPoint& b2)
{
  T2DPoint first, second;
  const int r = IntersectSegmentWithLine2D(a1, a2, b1, b2, &first, &second);
  if (r == INTERSECT_PARALLEL) {
    AddPoint(points, b1);
    AddPoint(points, b2);
  } else if (r & INTERSECT_FIRST) {
    AddPoint(points, first);
  }
}

} // namespace

TProjectBeam::TProjectBeam() = default;

TProjectBeam::TProjectBeam(TConcreteBeam* beam, const T3DFrame& frame, int index)
    : TProjectEntity(beam, frame, index)
{
  BeamData = beam ? beam->GetExtBeamData() : nullptr;
}

TProjectBeam::~TProjectBeam() = default;

void TProjectBeam::Serialize(CArchive& ar)
{
  TProjectEntity::Serialize(ar);
}

// Measures between the member's own end points in space, which can differ from the length drawn on
// the plan; the latter serves when there is no source beam.
double TProjectBeam::GetCutBeamLength() const
{
  if (!SourceBeam)
    return GetPlanLength();
  T3DPoint e0, e1;
  SourceBeam->GetEndPoint(e0, 0);
  SourceBeam->GetEndPoint(e1, 1);
  return e1.Subtract(e0).Length();
}

int TProjectBeam::Draw(IDoubleDC* dc, int stateFlags, int)
{
  auto* doubleDC = dynamic_cast<TDoubleDC*>(dc);
  return doubleDC ? Draw(doubleDC, stateFlags, GetCurrentProjectSettings()) : 0;
}

int TProjectBeam::Draw(TDoubleDC* dc, int stateFlags, const CConcreteViewSetting* settings)
{
  // The highlight is the axis alone in a not-xor pen, under which drawing the same line a second
  // time restores the pixels beneath it. For that reason nothing else is drawn in this mode, and
  // the previous raster operation is put back.
  if (stateFlags & 0x200) {
    dc->SetStyle(0xFF0000, 0, 3);
    const int previous = dc->SetRop2(kNotXorPen);
    dc->DrawLine(PlanStart, PlanEnd);
    dc->SetRop2(previous);
    ResetProjectStyle(dc);
    return 1;
  }
  if (!TEntity::Draw(dc, stateFlags))
    return 0;
  const int drawFlags = GetProjectDrawFlags(settings);
  DrawSegments(dc, settings);

  // The axis: dash-dot in the second formwork colour, its pattern at the
  // shown unit's size.
  dc->SetLineType(3);
  SelectProjectLayer(dc, settings, EProjectLayer::Formwork);
  dc->SetColor(1, GetProjectLayerStyle(settings, EProjectLayer::Formwork).secondColour);
  // The previous pattern scale is kept and restored after the axis, so later dashed lines on the
  // same context are not affected.
  const double scale = dc->SetLineTypeScale(1 / GetDisplayUnitInverse(0));
  dc->DrawLine(PlanStart, PlanEnd);
  dc->SetLineTypeScale(scale);
  dc->SetLineType(0);

  if (settings && dc->GetKind() != 3 && (drawFlags & 0x100)) {
    // The bands are built anew for each drawing and dropped afterwards. Building them also raises
    // settings.AreaBandHeight, which DrawParameters adds to its offset, so this block has to run
    // before that call or the parameters could land on the bands.
    std::vector<std::unique_ptr<TZoneDiagramArea>> areas;
    CreateZoneDiagramAreas(dc, areas, *settings);
    for (const auto& area : areas)
      area->Draw(dc, *settings);
  }
  DrawParameters(dc, settings);
  if (dc->GetKind() != 4 && (drawFlags & 0x800)) {
    DrawSupportMarks(dc);
    DrawSupportLengthMarks(dc);
  }
  ResetProjectStyle(dc);
  return 1;
}

void TProjectBeam::DrawParameters(TDoubleDC* dc, const CConcreteViewSetting* settings)
{
  if (!settings)
    return;
  if (dc->GetKind() == 4 && !(settings->DrawFlags & 0x4000))
    return;
  TFilterFem* filter = GetCurrentFilterFem();
  if (!filter || !filter->IsResultFileOpen())
    return;
  const auto* part = dynamic_cast<const TConcreteProjectPart*>(GetPart());
  const double titleTop = part ? part->GetTitleTop(*settings).y : 0;
  // The parameters stand clear of the title and the band above it by one and a half text heights
  // plus half a metre. With a title top of 100, a band of 40, texts of 10 and a metre of 100
  // units, y is 100 + 40 + 15 + 50 = 205 above PlanStart.
  const double y =
      titleTop + settings->AreaBandHeight + 1.5 * settings->GetTextHeight() + 0.5 * GetProjectMetre();
  TViewState* view = dc->GetViewState();
  view->PushMatrix();
  view->GetCurrentMatrix().Translate(PlanStart.x, PlanStart.y + y, 0);
  Param.Draw(dc, *settings);
  view->PopMatrix();
}

// Needs a shown result and an open result file. Flag 8 draws the source beam itself on the plan,
// and flag 8 or 0x10 draws the cross line at the mark position, so 0x10 alone gives just the line.
void TProjectBeam::DrawResultView(TDoubleDC* dc, const CConcreteViewSetting* settings)
{
  if (!dc || !settings || !settings->ShownBeamResult)
    return;
  TFilterFem* filter = GetCurrentFilterFem();
  if (!filter || !filter->IsResultFileOpen())
    return;
  TViewState* view = dc->GetViewState();
  if ((settings->DrawFlags & 8) && SourceBeam && view) {
    T3DPoint e0, e1;
    SourceBeam->GetEndPoint(e0, 0);
    SourceBeam->GetEndPoint(e1, 1);
    // Model coordinates into the beam's local frame at its start.
    TTrfMatrix local, toLocal;
    local.SetFromAxes(e0, SourceBeam->GetLocalAxis(0), SourceBeam->GetLocalAxis(1));
    // A member whose axis runs against the plan has its local start at the plan's end, so the
    // frame is anchored there.
    const T2DPoint at = SourceBeam->GetAxisSign() < 1 ? PlanEnd : PlanStart;
    // A frame that cannot be inverted leaves the beam undrawn, while the mark line below still
    // appears.
    if (local.GetInverse(toLocal)) {
      view->PushMatrix();
      TTrfMatrix& m = view->GetCurrentMatrix();
      m.Translate(at.x, at.y, 0);
      m.Rotate(90, T3DPoint(0, 1, 0));
      m.Translate(0, 0, 5);
      // Multiplied in last so that it meets the model coordinates first: they become local to the
      // beam, and the shift, rotation and plan offset set up above then act on local values.
      m.Multiply(toLocal);
      SourceBeam->Draw(dc, 0);
      view->PopMatrix();
    }
  }
  if (settings->DrawFlags & (8 | 0x10)) {
    const T2DPoint d = PlanEnd - PlanStart;
    // MarkPosition is a fraction of the plan axis, and the line reaches an eighth of the plan
    // length to each side. On a horizontal axis 800 long, a position of 0.25 puts the line at 200
    // along, 5 above the axis, and 200 long in total.
    const T2DPoint f = PlanStart + ScaleVector2D(settings->MarkPosition, d) + T2DPoint(0, 5);
    const T2DPoint reach = ScaleVector2D(GetPlanLength() / 8, LeftNormal2D(UnitVector2D(d)));
    dc->SetStyle(0x808080, 2, 0);
    dc->DrawLine(f - reach, f + reach);
    ResetProjectStyle(dc);
  }
}

void TProjectBeam::CreateZoneDiagramAreas(TDoubleDC* dc, std::vector<std::unique_ptr<TZoneDiagramArea>>& out,
                                          const CConcreteViewSetting& settings)
{
  if (!dc || !SourceBeam || (settings.AreaMode != 0 && settings.AreaMode != 1))
    return;
  const double g = GetZoneBandGap(settings);
  // The extent of the band drawn on its own: (0, 0) when it draws nothing.
  auto add = [&](std::unique_ptr<TZoneDiagramArea> area) {
    TVolumeDC volume(dc->GetDC(), dc->GetViewState(), dc->GetDrawData());
    volume.BeginDraw();
    area->Draw(&volume, settings);
    const T3DBox& box = volume.GetExtents();
    T2DPoint size;
    if (box.max.x >= box.min.x && box.max.y >= box.min.y)
      size = {box.max.x - box.min.x, box.max.y - box.min.y};
    out.push_back(std::move(area));
    return size;
  };
  const bool pillar = SourceBeam->IsPillar();
  const T2DPoint n = LeftNormal2D(UnitVector2D(EndOrigin - StartOrigin));
  const auto* part = dynamic_cast<const TConcreteProjectPart*>(GetPart());
  const double titleTop = part ? part->GetTitleTop(settings).y : 0;
  if (pillar) {
    double x = std::min(settings.SectionRect.x1, settings.SectionRect.x2) - g;
    auto place = [&](std::unique_ptr<TZoneDiagramArea> area) {
      area->BandOrigin = T3DPoint(x, 0, 0);
      const T2DPoint size = add(std::move(area));
      // Pillar bands are stacked to the left, spaced by the widest so far, so AreaBandHeight holds
      // a width here. With a gap of 10, a section edge at 0 and no earlier height, x starts at
      // -10; a first band 40 wide moves it to -60, and a second 30 wide still moves it by 50 to
      // -110.
      settings.AreaBandHeight = std::max(settings.AreaBandHeight, size.x);
      x -= g + settings.AreaBandHeight;
    };
    if (settings.AreaMode == 0) {
      auto* data = dynamic_cast<TExtConcreteBeamData*>(BeamData);
      for (int i = 0; data && i < 5; ++i) {
        // INT_MAX marks a slot without a bar marker, which takes no band and leaves no gap.
        const int code = data->GetMarker(i);
        if (code == INT_MAX)
          continue;
        auto area = std::make_unique<TZoneDiagramArea>(this, i, code | 0x8000, 1, -1);
        area->Caption = GetPillarAreaCaption(code);
        place(std::move(area));
      }
    } else {
      for (int k = 0; k < 2; ++k) {
        auto area = std::make_unique<TZoneDiagramArea>(this, k, k, 1, k);
        area->Caption = GetPillarStirrupCaption(k);
        place(std::move(area));
      }
    }
    return;
  }
  const T2DPoint top = ScaleVector2D(titleTop, n);
  if (settings.AreaMode == 0) {
    // The codes 0x8000 and 0x8001 for the upper and lower band are the same two that
    // GetSpanAbscissas returns as a side.
    auto upper = std::make_unique<TZoneDiagramArea>(this, 0, 0x8000, 1, -1);
    upper->BandOrigin = T3DPoint(top.x, top.y, 0);
    // Just the upper band raises the shared height, since the parameters are stacked above it; the
    // size of the lower one is not used.
    settings.AreaBandHeight = std::max(settings.AreaBandHeight, add(std::move(upper)).y);
    const double base =
        std::min(settings.BaseLevel, std::min(settings.DrawingRect.y1, settings.DrawingRect.y2)) - g;
    const T2DPoint bottom = ScaleVector2D(base, n);
    auto lower = std::make_unique<TZoneDiagramArea>(this, 1, 0x8001, -1, -1);
    lower->BandOrigin = T3DPoint(bottom.x, bottom.y, 0);
    add(std::move(lower));
  } else {
    // "Taglio V1" is the local shear of direction 1.
    const int direction = MapComponentToLocal(*SourceBeam, kVerticalShearId, nullptr) == 5 ? 0 : 1;
    auto band = std::make_unique<TZoneDiagramArea>(this, 0, 0, 1, direction);
    band->BandOrigin = T3DPoint(top.x, top.y, 0);
    settings.AreaBandHeight = std::max(settings.AreaBandHeight, add(std::move(band)).y);
  }
}

void TProjectBeam::DrawSupportMarks(TDoubleDC* dc) const
{
  if (!SourceBeam)
    return;
  const T2DPoint c = UnitVector2D(PlanEnd - PlanStart);
  const T2DPoint n = LeftNormal2D(c);
  const double mid = (SectionExtent[0] + SectionExtent[1]) / 2;
  // The line runs past the section by a quarter of its depth on both sides. For extents 40 and 0,
  // mid is 20 and h is 30, so it goes from 50 down to -10.
  const double h = 0.75 * (SectionExtent[0] - SectionExtent[1]);
  auto mark = [&](const T2DPoint& f) {
    const T2DPoint a = f + ScaleVector2D(mid + h, n);
    const T2DPoint b = f + ScaleVector2D(mid - h, n);
    dc->DrawLine(a, b);
    DrawPointMarker(dc, T3DPoint(a.x, a.y, 0), 3);
    DrawPointMarker(dc, T3DPoint(b.x, b.y, 0), 3);
  };
  dc->SetColor(1, 0xFFFF);
  const double start = SourceBeam->GetEndZone(0).SupportOffset;
  const double end = SourceBeam->GetEndZone(1).SupportOffset;
  if (start > 0)
    mark(PlanStart + ScaleVector2D(start, c));
  if (end > 0)
    mark(PlanEnd - ScaleVector2D(end, c));
}

// Marks where the supports end, with lines spanning the section exactly. The length at the far end
// is stored negative, so adding it to PlanEnd moves back into the beam: -30 gives a mark 30 before
// the end. Lengths of zero or of the other sign are not drawn.
void TProjectBeam::DrawSupportLengthMarks(TDoubleDC* dc) const
{
  if (!SourceBeam)
    return;
  const T2DPoint c = UnitVector2D(PlanEnd - PlanStart);
  const T2DPoint n = LeftNormal2D(c);
  auto mark = [&](const T2DPoint& f) {
    dc->SetStyle(0xFF00FF, 2, 0);
    const T2DPoint a = f + ScaleVector2D(SectionExtent[0], n);
    const T2DPoint b = f + ScaleVector2D(SectionExtent[1], n);
    dc->DrawLine(a, b);
    dc->SetStyle(0xFF00FF, 0, 0);
    DrawPointMarker(dc, T3DPoint(a.x, a.y, 0), 4);
    DrawPointMarker(dc, T3DPoint(b.x, b.y, 0), 4);
  };
  const double start = SourceBeam->GetEndZone(0).SupportLength;
  const double end = SourceBeam->GetEndZone(1).SupportLength;
  if (start > 0)
    mark(PlanStart + ScaleVector2D(start, c));
  if (end < 0)
    mark(PlanEnd + ScaleVector2D(end, c));
}

int TProjectBeam::GetInfoLines(std::vector<std::string>* lines) const
{
  if (!lines)
    return 0;
  if (SourceBeam)
    SourceBeam->GetInfoLines(lines);
  const T2DPoint offset = SourceBeam ? SourceBeam->GetGeometricOffset() : T2DPoint();
  // The geometric offset is listed, in display units, as soon as one of its components is not
  // zero.
  if (offset.x != 0 || offset.y != 0) {
    CNumString x(0), y(0);
    x.SetValue(offset.x * GetDisplayUnitFactor(0));
    y.SetValue(offset.y * GetDisplayUnitFactor(0));
    lines->push_back("Offset Geom.: " + static_cast<const std::string&>(x) + "," +
                     static_cast<const std::string&>(y) + " " + GetAppUnitTables().display[0].symbol);
  }
  return 1;
}

// Segment 0 is the plan axis and segments 1 to n are the outline sides. The modulo closes the
// outline: with four points, side 4 joins the last point to the first. An empty outline leaves
// index 0 alone valid, so the modulo is not reached with n at zero.
bool TProjectBeam::GetSegment(int i, T3DPoint& p, T3DPoint& q) const
{
  const int n = Outline.GetSize();
  if (i < 0 || i > n)
    return false;
  if (i == 0) {
    p = T3DPoint(PlanStart.x, PlanStart.y, 0);
    q = T3DPoint(PlanEnd.x, PlanEnd.y, 0);
    return true;
  }
  const T2DPoint& a = Outline[i - 1];
  const T2DPoint& b = Outline[i % n];
  p = T3DPoint(a.x, a.y, 0);
  q = T3DPoint(b.x, b.y, 0);
  return true;
}

int TProjectBeam::Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const
{
  // Bit 1 of an entity's flags says it is asking back.
  return Intersect(other, points, flags & 1, flags & ~1);
}

// The result is the size of the whole list, so points already in it on entry are counted too. For
// the beam against itself each pair of segments is taken once.
int TProjectBeam::Intersect(const TEntity* other, std::vector<T3DPoint>& points, int reverse, int extra) const
{
  const int count = GetSegmentCount();
  if (other == this) {
    for (int i = 0; i < count; ++i)
      for (int j = i + 1; j < count; ++j) {
        T3DPoint a1, a2, b1, b2;
        GetSegment(i, a1, a2);
        GetSegment(j, b1, b2);
        AddLineSegmentCrossings(points, Flat(a1), Flat(a2), Flat(b1), Flat(b2));
      }
  } else if (const auto* line = dynamic_cast<const TBuildLine*>(other)) {
    for (int i = 0; i < count; ++i) {
      T3DPoint b1, b2;
      GetSegment(i, b1, b2);
      AddLineSegmentCrossings(points, Flat(line->GetBase()), Flat(line->GetSecond()), Flat(b1), Flat(b2));
    }
  } else if (const auto* circle = dynamic_cast<const TBuildCircle*>(other)) {
    for (int i = 0; i < count; ++i) {
      T3DPoint b1, b2;
      GetSegment(i, b1, b2);
      T2DPoint first, second;
      const int r = IntersectSegmentCircle2D(Flat(b1), Flat(b2), Flat(circle->GetCentre()),
                                             circle->GetRadius(), &first, &second);
      if (r & INTERSECT_FIRST)
        AddPoint(points, first);
      if (r & INTERSECT_SECOND)
        AddPoint(points, second);
    }
  } else if (other && reverse == 0) {
    // Any other entity knows its own geometry: asked once, the other way.
    return other->Intersect(this, points, extra | 1);
  }
  return int(points.size());
}

// Stops at the first outline or axis segment that meets the fence. The fence is an open chain: its
// last point is not joined to its first, so a closed one must repeat it, and fewer than two points
// hit nothing.
int TProjectBeam::IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view,
                                  T3DPoint* point) const
{
  const int count = GetSegmentCount();
  const T2DPoint axis = PlanEnd - PlanStart;
  const double length = axis.Length();
  for (int i = 0; i < count; ++i) {
    T3DPoint p, q;
    GetSegment(i, p, q);
    T2DPoint a = Flat(p), b = Flat(q);
    if (view) {
      a = view->SnapToPixelGrid(p);
      b = view->SnapToPixelGrid(q);
    }
    for (std::size_t k = 0; k + 1 < fence.size(); ++k) {
      T2DPoint first, second;
      const int r = IntersectSegments2D(a, b, fence[k], fence[k + 1], &first, &second);
      if (!r)
        continue;
      if (point) {
        const T2DPoint at = r == 1 ? first : second;
        // The hit is moved to its foot on the axis, so a fence that cuts an outline side still
        // reports a point on the beam's centre line. An axis of no length reports PlanStart.
        const double along = length > 0 ? Dot2D(at - PlanStart, axis) / length : 0;
        const T2DPoint foot = length > 0 ? PlanStart + ScaleVector2D(along / length, axis) : PlanStart;
        *point = T3DPoint(foot.x, foot.y, 0);
      }
      return 1;
    }
  }
  return 0;
}

// The kinds are bits: 1 for end points, 2 for midpoints, 8 for intersections with the given
// entities, 0x10 for the foot of the cursor and 0x20 for the foot of the previous point. The tests
// share one best distance and output over all segments, and without a candidate the result stays
// DBL_MAX.
double TProjectBeam::GetDistance(const T3DPoint& cursor, const T3DPoint& previous, IViewMapping* view,
                                 int kinds, T3DPoint& out, int& outKind, const TEntityList* entities) const
{
  double best = DBL_MAX;
  const int count = GetSegmentCount();
  for (int i = 0; i < count; ++i) {
    T3DPoint p, q;
    GetSegment(i, p, q);
    if (kinds & 1) {
      TestSnapPoint(best, out, cursor, p, 1, outKind, view);
      TestSnapPoint(best, out, cursor, q, 1, outKind, view);
    }
    if (kinds & 2)
      TestSnapPoint(best, out, cursor, ScaleVector3D(0.5, p.Add(q)), 2, outKind, view);
    const T3DPoint d = q.Subtract(p);
    const double dd = d.Dot(d);
    // The foot lies on the segment's infinite line and may fall beyond its ends; a segment of no
    // length gives its own point.
    auto foot = [&](const T3DPoint& from) {
      return dd > 0 ? p.Add(ScaleVector3D(from.Subtract(p).Dot(d) / dd, d)) : p;
    };
    if (kinds & 0x10)
      TestSnapPoint(best, out, cursor, foot(cursor), 0x10, outKind, view);
    if (kinds & 0x20)
      TestSnapPoint(best, out, previous, foot(previous), 0x20, outKind, view);
  }
  if (kinds & 8)
    FindIntersectionSnaps(entities, cursor, best, out, outKind, view);
  return best;
}

void TProjectBeam::FindSnapPoint(const T3DPoint& cursor, double& best, T3DPoint& out, IViewMapping* view)
{
  int kind = 0;
  T3DPoint point;
  // Intersections are not requested, so no entity list is needed. The caller's best and point
  // change just when this beam is strictly nearer, which lets one search run over several
  // entities.
  const double d = GetDistance(cursor, cursor, view, 1 | 2 | 0x10, point, kind, nullptr);
  if (d < best) {
    best = d;
    out = point;
  }
}

// Turns two picked points into fractions of the plan axis, whichever order they were picked in. On
// an axis 500 long, points at 100 and -50 are swapped and give -0.1 and 0.2, or 0 and 0.2 when
// clamped.
int TProjectBeam::GetSpanAbscissas(T2DPoint a, T2DPoint b, double& r0, double& r1, int& side, int clamp) const
{
  T2DFrame frame;
  frame.SetFromTwoPoints(PlanStart, PlanEnd);
  const double L = GetPlanLength();
  T2DPoint pa = frame.PointToLocal(a);
  T2DPoint pb = frame.PointToLocal(b);
  if (pa.x > pb.x)
    std::swap(pa, pb);
  // Taken after the swap, so the side is that of the point nearer the start, with a point on the
  // axis counted as upper.
  side = pa.y >= 0 ? 0x8000 : 0x8001;
  r0 = r1 = -1;
  if (pa.x < 0 && pb.x > L) {
    r0 = clamp ? 0 : pa.x / L;
    r1 = clamp ? 1 : pb.x / L;
    return 1;
  }
  if (pa.x >= 0 && pa.x <= L)
    r0 = pa.x / L;
  else if (pa.x < 0)
    r0 = clamp ? 0 : pa.x / L;
  if (pb.x >= 0 && pb.x <= L)
    r1 = pb.x / L;
  else if (pb.x > L)
    r1 = clamp ? 1 : pb.x / L;
  // A span wholly past the end leaves r0 at -1 and one wholly before the start leaves r1 at -1,
  // and both cases are refused.
  return r0 == -1 || r1 == -1 ? 0 : 1;
}

int TProjectBeam::GetPointAtAbscissa(double x, T3DPoint& out) const
{
  if (!SourceBeam)
    return 0;
  // The abscissa is counted along the drawing, so for a member running the other way 0.25 becomes
  // 0.75 before the point is taken between its own ends.
  if (SourceBeam->GetAxisSign() < 0)
    x = 1 - x;
  if (x < 0 || x > 1)
    return 0;
  T3DPoint e0, e1;
  SourceBeam->GetEndPoint(e0, 0);
  SourceBeam->GetEndPoint(e1, 1);
  out = e0.Add(ScaleVector3D(x, e1.Subtract(e0)));
  return 1;
}

// Gives the fraction along the plan axis, not limited to 0 to 1. For an axis from (0, 0) to (400,
// 0), the point (100, 30) gives 40000 / 160000 = 0.25; an axis of no length gives 0.
int TProjectBeam::GetAbscissaOfPoint(const T2DPoint& p, double& x) const
{
  const T2DPoint d = PlanEnd - PlanStart;
  const double dd = d.GetSquaredLength();
  // The foot's distance along the axis is the point's.
  x = dd > 0 ? Dot2D(p - PlanStart, d) / dd : 0;
  return 1;
}

int TProjectBeam::GetSectionMarkerCount()
{
  int count = 0;
  for (TParameter* link : GetLinks())
    if (dynamic_cast<TPosConcreteSection*>(link))
      ++count;
  return count;
}

// Counts with the same filter as GetSectionMarkerCount, so indices from 0 to that count less one
// find a marker and others give null. Adding or removing a cut's link can shift the indices.
TPosConcreteSection* TProjectBeam::GetSectionMarker(int i)
{
  for (TParameter* link : GetLinks())
    if (auto* marker = dynamic_cast<TPosConcreteSection*>(link))
      if (i-- == 0)
        return marker;
  return nullptr;
}

// Flag 1 removes the linked reinforcement of kind 1 and flag 2 that of kind 2. Kind 1 is erased
// during the walk, while kind 2 is first unlinked and collected.
int TProjectBeam::RemovePlanReinforcement(int flags)
{
  TPart* part = GetPart();
  if (!part)
    return 1;
  // Erasing a stirrup set can take other sets and their links with it:
  // the linked entities are taken before anything is erased, and each is
  // looked at only while it is still in the part.
  std::vector<TEntity*> entities;
  for (TParameter* link : GetLinks())
    if (auto* entity = dynamic_cast<TEntity*>(link); entity && part->ContainsEntity(entity))
      entities.push_back(entity);
  std::vector<TEntity*> sets;
  for (TEntity* entity : entities) {
    if (!part->ContainsEntity(entity))
      continue;
    const auto* plan = dynamic_cast<const IPlanReinforcement*>(entity);
    const int kind = plan ? plan->GetPlanReinforcementKind() : 0;
    if ((flags & 1) && kind == 1) {
      entity->SaveLinks(nullptr);
      part->RemoveEntity(entity, 1);
    } else if ((flags & 2) && kind == 2) {
      entity->SaveLinks(nullptr);
      sets.push_back(entity);
    }
  }
  // Each set is looked up again because erasing an earlier one may have removed it already.
  for (TEntity* set : sets)
    if (part->ContainsEntity(set))
      part->RemoveEntity(set, 1);
  return 1;
}

// A parameter may be linked to project beams in several parts, so the owning part decides which is
// meant. The first match in link order is returned, and null when the part holds none.
TProjectBeam* FindProjectBeamFor(TParameter& parameter, const TPart* part)
{
  if (!parameter.HasLinkList())
    return nullptr;
  for (TParameter* link : parameter.GetLinks())
    if (auto* beam = dynamic_cast<TProjectBeam*>(link); beam && beam->GetPart() == part)
      return beam;
  return nullptr;
}
