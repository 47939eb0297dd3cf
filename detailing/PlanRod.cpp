/*
 * Draws a steel bar of a beam or pillar once more on the construction drawing, with its label,
 * dimensions and position mark. A factory finds or makes the plan entity of a bar in a part and
 * links it to the project beams there; the entity later finds its project beam back through those
 * links. BuildPlanGeometry derives the axis path, the single bar lines and the dimension points
 * from the bar, and drawing, picking and intersection work on that result. An empty path means
 * "not built yet" and makes Draw build it first, so AttachRod must come before any drawing.
 */
#include "detailing/PlanRod.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "beams/ConcreteBeam.h"
#include "beams/SteelRod.h"
#include "detailing/ConcreteViewSetting.h"
#include "detailing/ProjectBeam.h"
#include "femodel/StructuralParts.h"
#include "foundation/NumString.h"
#include "foundation/Part.h"
#include "foundation/Units.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawData.h"
#include "graphics/LinearQuote.h"
#include "graphics/TextFont.h"
#include "graphics/VolumeDC.h"
#include "materials/SteelRodProperty.h"

// MFC writes the class name and this schema number into archives and checks them on reading, so
// changing either makes stored plan rods unreadable.
IMPLEMENT_SERIAL(TPlaneSteelRod, TPlaneReinfEntity, 1)

namespace {

// Serves both as a length tolerance and as the limit for differences between unit vectors, so a
// change affects corner detection as well as coincident points.
constexpr double kEps = 1.1920929e-7;
constexpr double kWalkTolerance = 1e-8;
// In this raster mode a line drawn twice at the same place restores the pixels below it;
// DrawRubberBand depends on that.
constexpr int kNotXorPen = 10;
// acos(0.5) is a third of pi, hence the factor 3.
const double kPi = 3 * std::acos(0.5);

const CConcreteViewSetting& SettingsOrDefault(const CConcreteViewSetting* settings)
{
  // Static, so the returned reference stays valid after the call.
  static const CConcreteViewSetting defaults;
  return settings ? *settings : defaults;
}

double Length2D(const T2DPoint& v)
{
  return std::hypot(v.x, v.y);
}

T2DPoint RightNormal2D(const T2DPoint& v)
{
  return {v.y, -v.x};
}

T2DRect EmptyRect()
{
  T2DRect r;
  r.SetEmpty();
  return r;
}

// Widens r just enough to hold p. Start from EmptyRect, or the old bounds remain part of the
// result.
void Grow(T2DRect& r, const T2DPoint& p)
{
  r.x1 = std::min(r.x1, p.x);
  r.y1 = std::min(r.y1, p.y);
  r.x2 = std::max(r.x2, p.x);
  r.y2 = std::max(r.y2, p.y);
}

T3DPoint To3D(const T2DPoint& p)
{
  return {p.x, p.y, 0};
}

// The size of the current dimension style's text, 0 without one.
double QuoteTextSize(TDoubleDC* dc)
{
  TDrawData* data = dc ? dc->GetDrawData() : nullptr;
  const TQuoteStyle* style = data ? data->GetCurrentQuoteStyle() : nullptr;
  return style ? style->m_textHeight * style->m_overallScale : 0.0;
}

// The chosen style stays current on the drawing data, and QuoteTextSize reads it from there, so
// select the style before measuring with it.
void SetQuoteStyle(TDoubleDC* dc, int index)
{
  if (TDrawData* data = dc ? dc->GetDrawData() : nullptr)
    data->SetCurrentQuoteStyle(TConcreteViewStyle::kDimStyleNames[index]);
}

// Where the lines through p along u and through q along v cross.
bool CrossLines(const T2DPoint& p, const T2DPoint& u, const T2DPoint& q, const T2DPoint& v, T2DPoint& out)
{
  // Solves p + s*u = q + t*v for s by crossing both sides with v. With p (0,0), u (10,0), q (3,5)
  // and v (0,1), det is 10, s is 3/10 and the lines cross at (3,0).
  const double det = u.x * v.y - u.y * v.x;
  // The limit grows with the lengths of u and v, so long vectors that are nearly parallel are
  // rejected too; out is then left unchanged.
  if (std::fabs(det) < kEps * std::max(1.0, Length2D(u) * Length2D(v)))
    return false;
  const T2DPoint w = q - p;
  const double s = (w.x * v.y - w.y * v.x) / det;
  out = p + ScaleVector2D(s, u);
  return true;
}

class PlanRodFactory : public IPlaneRodFactory {
public:
  // Goes from the bar to its concrete beams and on to their project beams in this part. All
  // matching project beams share one plan entity. It is created or attached at the first match, so
  // without a match the result is null and the given entity stays untouched.
  TPlaneSteelRod* CreatePlaneSteelRod(TSteelRod& rod, TPart* part, TPlaneSteelRod* given) override
  {
    TPlaneSteelRod* chosen = nullptr;
    for (TParameter* link : rod.GetBackLinks()) {
      auto* beam = dynamic_cast<TConcreteBeam*>(link);
      if (!beam || !beam->HasLinkList())
        continue;
      for (TParameter* other : beam->GetLinks()) {
        auto* pb = dynamic_cast<TProjectBeam*>(other);
        if (!pb || pb->GetPart() != part)
          continue;
        if (!chosen) {
          chosen = given ? given : new TPlaneSteelRod;
          chosen->AttachRod(&rod, rod.SideCode);
        }
        // FindPlaneSteelRod looks through these links later, so an entity that is not linked here
        // would not be found again.
        pb->AddLink(chosen, 1);
      }
    }
    return chosen;
  }

  // Follows the same way as the creation, one step further into the links of the project beam.
  // Bars are compared by address, so two bars with the same name keep separate plan entities.
  TPlaneSteelRod* FindPlaneSteelRod(const TSteelRod& rod, TPart* part) override
  {
    for (TParameter* link : const_cast<TSteelRod&>(rod).GetBackLinks()) {
      auto* beam = dynamic_cast<TConcreteBeam*>(link);
      if (!beam || !beam->HasLinkList())
        continue;
      for (TParameter* other : beam->GetLinks()) {
        auto* pb = dynamic_cast<TProjectBeam*>(other);
        if (!pb || pb->GetPart() != part || !pb->HasLinkList())
          continue;
        for (TParameter* shown : pb->GetLinks())
          if (auto* plan = dynamic_cast<TPlaneSteelRod*>(shown); plan && plan->GetRod() == &rod)
            return plan;
      }
    }
    return nullptr;
  }
};

} // namespace

void RegisterPlanRods()
{
  // Static because only its address is handed over, which has to stay valid after this function
  // returns.
  static PlanRodFactory factory;
  SetPlaneRodFactory(&factory);
}

TPlaneSteelRod::TPlaneSteelRod() = default;
TPlaneSteelRod::~TPlaneSteelRod() = default;

void TPlaneSteelRod::Serialize(CArchive& ar)
{
  // Neither the bar pointer nor the path is written, so a loaded entity has no bar and draws
  // nothing until AttachRod is called.
  TEntity::Serialize(ar);
}

// Clearing the path is what makes the next Draw rebuild it for the new bar. The bar is only
// referenced; this class never deletes it.
void TPlaneSteelRod::AttachRod(TSteelRod* rod, int sideCode)
{
  PlanPoints.clear();
  BarLines.clear();
  Rod = rod;
  SideCode = sideCode;
}

// An entity can be linked to several project beams; the one wanted shows the beam that owns the
// bar. A non-null result also guarantees that Rod is set, which callers rely on.
TProjectBeam* TPlaneSteelRod::FindProjectBeam() const
{
  if (!Rod || !HasBackLinkList())
    return nullptr;
  for (TParameter* link : const_cast<TPlaneSteelRod*>(this)->GetBackLinks())
    if (auto* pb = dynamic_cast<TProjectBeam*>(link); pb && pb->GetSourceBeam() == Rod->GetOwnerBeam())
      return pb;
  return nullptr;
}

T2DPoint& TPlaneSteelRod::GetPlanStartPoint(T2DPoint& out, const CConcreteViewSetting*)
{
  // Builds a fresh path instead of reading PlanPoints, because those may have been moved to a
  // target. If there is no path, out is returned as it came.
  std::vector<T2DPoint> path;
  if (TProjectBeam* pb = FindProjectBeam(); pb && Rod->BuildGroupPlanPath(0, pb->GetProjectionFrame(), path))
    out = path.front();
  return out;
}

// Rebuilds everything derived from the bar. Without a project beam or groups it returns 0 and
// leaves the path, bar lines and dimension points empty. A target moves the axis path only; the
// bar lines keep the place given by the model.
int TPlaneSteelRod::BuildPlanGeometry(const T2DPoint* target)
{
  PlanPoints.clear();
  BarLines.clear();
  QuotePoints.clear();
  TProjectBeam* pb = FindProjectBeam();
  if (!pb || Rod->Groups.empty())
    return 0;
  T2DPoint d = UnitVector2D(pb->GetPlanEnd() - pb->GetPlanStart());
  if (pb->GetSourceBeam() && pb->GetSourceBeam()->GetAxisSign() < 0)
    d = ScaleVector2D(-1, d);
  Rod->BuildGroupPlanPath(0, pb->GetProjectionFrame(), PlanPoints);
  // An alias, not a copy: the steps after the move below read the moved points through it.
  const std::vector<T2DPoint>& p = PlanPoints;

  // The longest straight run: the plan's reference for moving the bar.
  T2DPoint runStart = p.empty() ? T2DPoint() : p.front();
  double runLength = 0;
  // Each pass joins consecutive segments on one line into a run from c to e. The next run starts
  // at the corner where this one stopped, and of equally long runs the first is kept.
  for (size_t j = 0; j + 1 < p.size();) {
    const T2DPoint c = p[j];
    size_t k = j + 1;
    T2DPoint e = p[k];
    while (k + 1 < p.size()) {
      const T2DPoint axis = e - c;
      const double l = Length2D(axis);
      const T2DPoint w = p[k + 1] - c;
      // The cross product divided by l is the distance of the next point from the line c-e. While
      // the run has no length yet there is no line to measure from, so the next point has to
      // coincide with c.
      const bool onLine = l < kEps ? Length2D(w) < kEps : std::fabs(axis.x * w.y - axis.y * w.x) / l < 1e-6;
      if (!onLine)
        break;
      e = p[++k];
    }
    if (Distance2D(c, e) > runLength) {
      runLength = Distance2D(c, e);
      runStart = c;
    }
    j = k;
  }

  const T3DFrame& plan = pb->GetProjectionFrame();
  for (int a = 0; a < int(Rod->Groups.size()); ++a) {
    T3DFrame placement;
    const TRodDefList* defs = Rod->Groups[size_t(a)]->GetFirstDefs();
    if (!defs || !Rod->GetGroupPlacement(a, placement))
      continue;
    // One line per bar definition, so a group with three definitions adds three entries to
    // BarLines. Groups without definitions or placement add none.
    for (const SRodDef& def : *defs) {
      std::vector<T3DPoint> line;
      for (const SRodPiece& piece : Rod->Groups[size_t(a)]->Pieces) {
        const T3DPoint model =
            TransformPointRowMajor(placement.m, piece.Point.Add(T3DPoint(def.position.x, def.position.y, 0)));
        // Flattened into the plan, so lengths taken along a bar line later are plan lengths.
        T3DPoint q = TransformPoint(plan.m, model);
        q.z = 0;
        line.push_back(q);
      }
      BarLines.push_back(std::move(line));
    }
  }

  // The move puts the longest run, not the first point, on the line through the target along the
  // beam. With the path starting at (0,0), the run at (3,4), the beam along x and the target
  // (0,10), c is (0,10) and local.x is 4. The move becomes (0,6) and the run starts at (3,10). If
  // the run begins at the first point, that point lands on the target itself.
  if (target && !p.empty()) {
    T2DPoint c = *target - p.front();
    const T2DPoint e = runStart - p.front();
    if (Length2D(e) > kEps) {
      const T2DPoint uc = UnitVector2D(c);
      TAffine2D frame;
      frame.SetFromAxes(p.front(), uc, d);
      const double det = frame.GetDeterminant();
      if (std::fabs(det) > kEps) {
        TAffine2D inverse;
        frame.GetInverse(inverse, det);
        const T2DPoint local = inverse.TransformPoint(runStart);
        c = c - ScaleVector2D(local.x, uc);
      }
    }
    for (T2DPoint& q : PlanPoints)
      q = q + c;
  }

  const double half = GetDevelopedLength() / 2;
  // Reset first, because GetPointAtLength leaves the point alone when half the developed length
  // falls beyond the plan path.
  MidPoint = T3DPoint();
  GetPointAtLength(half, MidPoint);
  const int segments = int(p.size()) - 1;
  // The last segment is the fallback when the sum never reaches half. With segments 2, 6 and 2 and
  // half 5, the sums 2 and 8 select segment 1; SegmentsAfter is then 2, counting segment 1 itself.
  MidSegment = std::max(0, segments - 1);
  double sum = 0;
  for (int i = 0; i < segments; ++i) {
    sum += Distance2D(p[size_t(i)], p[size_t(i) + 1]);
    if (sum >= half) {
      MidSegment = i;
      break;
    }
  }
  SegmentsAfter = int(p.size()) - 1 - MidSegment;
  // Has to come last, since it reads the path in its final place.
  BuildQuotePoints(0);
  return 1;
}

// Ignores the x coordinate of the pieces. Points with (z, y) of (0,0), (3,4) and (10,4) give 5 + 7
// = 12. The plan path is measured separately, so a length taken from here can miss it.
double TPlaneSteelRod::GetDevelopedLength() const
{
  if (!Rod || Rod->Groups.empty())
    return 0;
  const TRodPieceArray& pieces = Rod->Groups.front()->Pieces;
  double sum = 0;
  for (size_t i = 1; i < pieces.size(); ++i)
    sum += std::hypot(pieces[i].Point.z - pieces[i - 1].Point.z, pieces[i].Point.y - pieces[i - 1].Point.y);
  return sum;
}

// The tolerance keeps a length equal to the whole path on the last segment despite rounding. A
// length that ends on a corner belongs to the segment before it: with segments 4 and 3, s = 4
// gives segment 0, s = 5 gives segment 1 with 4 before it, and s = 8 gives -1. Negative lengths
// would land on segment 0, so callers turn them away first.
int TPlaneSteelRod::FindSegmentAtLength(double s, double& before) const
{
  before = 0;
  for (size_t i = 0; i + 1 < PlanPoints.size(); ++i) {
    const double l = Distance2D(PlanPoints[i], PlanPoints[i + 1]);
    if (before + l >= s - kWalkTolerance)
      return int(i);
    before += l;
  }
  return -1;
}

// A result of 1 does not prove that out was written, so give it a usable value before the call.
int TPlaneSteelRod::GetPointAtLength(double s, T3DPoint& out) const
{
  if (s < -kWalkTolerance)
    return 0;
  double before = 0;
  const int i = FindSegmentAtLength(s, before);
  if (i >= 0)
    out = To3D(PlanPoints[size_t(i)] +
               ScaleVector2D(s - before, UnitVector2D(PlanPoints[size_t(i) + 1] - PlanPoints[size_t(i)])));
  return 1;
}

int TPlaneSteelRod::GetDirectionAtLength(double s, T3DPoint& out) const
{
  double before = 0;
  const int i = s < -kWalkTolerance ? -1 : FindSegmentAtLength(s, before);
  if (i < 0)
    return 0;
  out = To3D(PlanPoints[size_t(i) + 1] - PlanPoints[size_t(i)]);
  return 1;
}

void TPlaneSteelRod::GetPathEnd(T3DPoint& out, int last) const
{
  if (!PlanPoints.empty())
    out = To3D(last ? PlanPoints.back() : PlanPoints.front());
}

// Here which is the index of any path point, not just a choice between start and end; an index out
// of range leaves the point unchanged.
void TPlaneSteelRod::GetEndPoint(T3DPoint& point, int which) const
{
  if (which >= 0 && size_t(which) < PlanPoints.size())
    point = To3D(PlanPoints[size_t(which)]);
}

// Covers the axis path alone, without bar lines, texts or dimensions. An empty path gives the
// empty rectangle.
void TPlaneSteelRod::GetBoundingRect(T2DRect& rect, IViewMapping*) const
{
  rect = EmptyRect();
  for (const T2DPoint& p : PlanPoints)
    Grow(rect, p);
}

void TPlaneSteelRod::GetMidPointData(T3DPoint& mid, int& segment, int& after) const
{
  mid = MidPoint;
  segment = MidSegment;
  after = SegmentsAfter;
}

// Takes a group index and a piece index. The flags are cleared first, so they read 0 on failure as
// well.
bool TPlaneSteelRod::GetPieceFlags(int a, int b, int& flags) const
{
  flags = 0;
  if (!Rod || a < 0 || size_t(a) >= Rod->Groups.size())
    return false;
  const TRodPieceArray& pieces = Rod->Groups[size_t(a)]->Pieces;
  if (b < 0 || size_t(b) >= pieces.size())
    return false;
  flags = pieces[size_t(b)].Flags;
  return true;
}

int TPlaneSteelRod::GetDrawnSegmentCount() const
{
  if (!Rod || Rod->Groups.empty())
    return 0;
  const int pieces = int(Rod->Groups.front()->Pieces.size());
  // A path that could not be built has no points to address.
  if (pieces < 2 || int(PlanPoints.size()) < pieces)
    return 0;
  // Counted from the pieces, so piece i and plan segment i belong together in Draw. A result n
  // guarantees at least n + 1 path points.
  return pieces - 1;
}

// The values t are positions along the beam axis, 0 at its start and 1 at its end; q holds the
// matching points. For a beam from x = 0 to 10 and a segment from -5 to 20, t is -0.5, 0, 1, 2 and
// q lies at x = -5, 0, 10, 20. A segment inside the beam gets its end points twice.
void TPlaneSteelRod::ClipSegmentToBeam(const TProjectBeam& beam, const T2DPoint& a, const T2DPoint& b,
                                       double t[4], T2DPoint q[4])
{
  const bool pillar = beam.GetSourceBeam() && beam.GetSourceBeam()->IsPillar();
  TAffine2D frame;
  // The second axis is vertical for beams and horizontal for pillars whatever the slope, so a
  // sloping beam is cut along upright faces, not square to its axis.
  frame.SetFromAxes(beam.GetPlanStart(), UnitVector2D(beam.GetPlanEnd() - beam.GetPlanStart()),
                    pillar ? T2DPoint(-1, 0) : T2DPoint(0, 1));
  TAffine2D inverse;
  frame.GetInverse(inverse, 0);
  const double end = inverse.TransformPoint(beam.GetPlanEnd()).x;
  const double tA = inverse.TransformPoint(a).x / end;
  const double tB = inverse.TransformPoint(b).x / end;
  t[0] = t[1] = tA;
  t[2] = t[3] = tB;
  // Both ends at the same position along the beam leave nothing to cut, and the division below
  // would be by zero.
  if (std::fabs(tB - tA) > kEps) {
    if (tA < 0 && tB > 0)
      t[1] = 0;
    if (tA < 1 && tB > 1)
      t[2] = 1;
    for (int k = 0; k < 4; ++k)
      q[k] = a + ScaleVector2D((t[k] - tA) / (tB - tA), b - a);
  } else {
    q[0] = q[1] = a;
    q[2] = q[3] = b;
  }
}

// Makes the dimension chain: the path is reduced to its corners, then each stretch is split at the
// ends of the beams it meets. With repeatAll every path point counts as a corner.
void TPlaneSteelRod::BuildQuotePoints(int repeatAll)
{
  QuotePoints.clear();
  const int n = GetDrawnSegmentCount();
  if (n == 0)
    return;
  const std::vector<T2DPoint>& p = PlanPoints;
  std::vector<T2DPoint> corners{p[0]};
  T2DPoint taken = UnitVector2D(p[1] - p[0]);
  for (int i = 1; i < n; ++i) {
    const T2DPoint u = UnitVector2D(p[size_t(i) + 1] - p[size_t(i)]);
    // Compared with the last direction taken, not with the previous segment, so a slow curve still
    // gets a corner once its small turns add up.
    if (repeatAll || Length2D(u - taken) > kEps) {
      corners.push_back(p[size_t(i)]);
      taken = u;
    }
  }
  corners.push_back(p[size_t(n)]);

  TConcreteBeam* owner = Rod->GetOwnerBeam();
  std::vector<TPostBeam*> beams;
  if (owner && owner->GetPart())
    CollectBeams(*owner->GetPart(), beams);
  for (size_t j = 0; j < beams.size(); ++j) {
    TProjectBeam* pb = FindProjectBeamFor(*beams[j], GetPart());
    if (!pb)
      continue;
    for (size_t c = 0; c + 1 < corners.size(); ++c) {
      double t[4];
      T2DPoint q[4];
      ClipSegmentToBeam(*pb, corners[c], corners[c + 1], t, q);
      // The first point goes in without a test, which also makes back() valid in the loop below.
      if (QuotePoints.empty())
        QuotePoints.push_back(q[0]);
      for (int k = 1; k < 4; ++k) {
        // Points outside a beam count only before the first beam or after the last, so neighbours
        // do not report each other's stretch. With beams 0-10 and 10-20 and a bar from 2 to 18,
        // the first beam gives 2 and 10 and drops 18 at t = 1.8; the second repeats 10, which the
        // distance test removes, and adds 18. The chain is 2, 10, 18.
        const bool used =
            (t[k] >= 0 && t[k] <= 1) || (t[k] < 0 && j == 0) || (t[k] > 1 && j + 1 == beams.size());
        if (used && Distance2D(q[k], QuotePoints.back()) > kEps)
          QuotePoints.push_back(q[k]);
      }
    }
  }
  if (!QuotePoints.empty()) {
    const T2DPoint shift = p[0] - QuotePoints.front();
    for (T2DPoint& q : QuotePoints)
      q = q + shift;
  }
}

// Converts the text height on paper to model size: a height of 3 at scale 50 gives 0.15 when the
// unit factor is 1.
double TPlaneSteelRod::TextHeight(const CConcreteViewSetting& settings) const
{
  return settings.BuilderData.RodTextHeight * settings.BuilderData.DrawingScale * GetBaseUnitInverse(0) /
         1000;
}

// Adds one reinforcement dimension per pair of neighbouring chain points. Formwork dimensions
// follow only when the chain is a single stretch.
void TPlaneSteelRod::BuildQuotes(TDoubleDC* dc, const CConcreteViewSetting& settings,
                                 const T2DFrame& labelFrame, std::vector<SPlaneSteelRodQuote>& out)
{
  if (PlanPoints.empty())
    BuildPlanGeometry(nullptr);
  const double h = TextHeight(settings);
  T2DRect rq = EmptyRect();
  for (const T2DPoint& p : PlanPoints)
    Grow(rq, labelFrame.PointToLocal(p));

  for (size_t i = 0; i + 1 < QuotePoints.size(); ++i) {
    T2DPoint P = QuotePoints[i], N = QuotePoints[i + 1];
    T2DPoint u = UnitVector2D(N - P);
    const double a = std::atan2(u.y, u.x);
    T2DPoint line = P;
    // Only dimensions steeper than 45 degrees are checked against the label. Those pointing down
    // are turned to run upwards first, so the offset below falls on the same side for both.
    if (std::fabs(a) > kPi / 4 && std::fabs(a) < 3 * kPi / 4) {
      if (a < -kPi / 4) {
        std::swap(P, N);
        u = UnitVector2D(N - P);
      }
      TLinearQuote trial;
      trial.SetPoints(To3D(P), To3D(N), To3D(P));
      TVolumeDC measuring(dc ? dc->GetDC() : nullptr, dc ? dc->GetViewState() : nullptr,
                          dc ? dc->GetDrawData() : nullptr);
      measuring.SelectFont(dc ? dc->GetSelectedFont() : nullptr);
      // A trial drawing on the measuring device, which only serves to learn how much room the
      // dimension and its text take.
      trial.Draw(&measuring, nullptr);
      const T3DBox& box = measuring.GetExtents();
      if (box.min.x <= box.max.x) {
        T2DRect r = EmptyRect();
        // All four corners are needed: the label frame is turned against the box, so two opposite
        // corners would not bound it.
        for (const T2DPoint& corner : {T2DPoint(box.min.x, box.min.y), T2DPoint(box.max.x, box.min.y),
                                       T2DPoint(box.max.x, box.max.y), T2DPoint(box.min.x, box.max.y)})
          Grow(r, labelFrame.PointToLocal(corner));
        // When the dimension, widened by h, spans the whole path as seen from the label, its line
        // is moved clear by one and a half text sizes plus h.
        if (r.x1 - h <= rq.x1 && r.x2 + h >= rq.x2)
          line = P - ScaleVector2D(1.5 * QuoteTextSize(dc) + h, LeftNormal2D(u));
      }
    }
    out.push_back({P, N, line, 0});
  }

  if (QuotePoints.size() != 2)
    return;
  TProjectBeam* pb = FindProjectBeam();
  if (!pb)
    return;
  // Must precede the offset below, because QuoteTextSize measures the style that is current.
  SetQuoteStyle(dc, 1);
  const double o = 2 * QuoteTextSize(dc) + h;
  const bool pillar = pb->GetSourceBeam() && pb->GetSourceBeam()->IsPillar();
  const T2DPoint v = pillar ? T2DPoint(1, 0) : T2DPoint(0, 1);
  const T2DPoint A = QuotePoints[0] + ScaleVector2D(o, v);
  const T2DPoint B = QuotePoints[1] + ScaleVector2D(o, v);
  // True when both shifted bar ends lie between the start and end of the beam, that is at
  // positions from 0 to 1.
  auto within = [&](const TProjectBeam* beam) {
    double r0 = 0, r1 = 0;
    int side = 0;
    beam->GetSpanAbscissas(A, B, r0, r1, side, 0);
    return r0 >= 0 && r0 <= 1 && r1 >= 0 && r1 <= 1;
  };
  // The bar's own project beam is preferred; other linked ones are tried only if the bar does not
  // fit within it.
  const TProjectBeam* chosen = within(pb) ? pb : nullptr;
  for (TParameter* link : GetBackLinks()) {
    if (chosen)
      break;
    if (auto* other = dynamic_cast<TProjectBeam*>(link); other && other != pb && within(other))
      chosen = other;
  }
  if (!chosen)
    return;
  T2DPoint S, E;
  if (!CrossLines(A, B - A, chosen->GetPlanStart(), v, S) ||
      !CrossLines(A, B - A, chosen->GetPlanEnd(), v, E))
    return;
  // A bar end flush with a face would give a dimension of zero length; in that case both formwork
  // dimensions are dropped.
  if (Distance2D(A, S) <= kEps || Distance2D(B, E) <= kEps)
    return;
  // For a beam from 0 to 10 and a bar from 1 to 9 these measure 0-1 and 9-10, the distances from
  // the faces to the bar ends.
  out.push_back({S, A, A, 1});
  out.push_back({B, E, B, 1});
}

const std::string& TPlaneSteelRod::SelectSideLayer(const CConcreteViewSetting& settings) const
{
  if (SideCode == 0x8000)
    return settings.Style.RodTopLayer;
  if (SideCode == 0x8001)
    return settings.Style.RodBottomLayer;
  return settings.Style.RodLayer;
}

// A second call with the same path erases the first, so the path must not change between the two.
int TPlaneSteelRod::DrawRubberBand(TDoubleDC* dc)
{
  dc->SetStyle(0xFF0000, 0, 3);
  const int previous = dc->SetRop2(kNotXorPen);
  const int n = GetDrawnSegmentCount();
  for (int i = 0; i < n; ++i)
    dc->DrawLine(To3D(PlanPoints[size_t(i)]), To3D(PlanPoints[size_t(i) + 1]));
  dc->SetRop2(previous);
  ResetProjectStyle(dc);
  return 1;
}

int TPlaneSteelRod::Draw(IDoubleDC* dc, int stateFlags, int)
{
  auto* doubleDC = dynamic_cast<TDoubleDC*>(dc);
  return doubleDC ? Draw(doubleDC, stateFlags, GetCurrentProjectSettings()) : 0;
}

// Draws in a fixed order: axis, label, dimensions, bar lines, position label. Layer, colour and
// dimension style are set again before each part because the previous one changed them. A null
// settings pointer means the defaults.
int TPlaneSteelRod::Draw(TDoubleDC* dc, int stateFlags, const CConcreteViewSetting* given)
{
  if (!Rod || Rod->Groups.empty())
    return 0;
  if (PlanPoints.empty())
    BuildPlanGeometry(nullptr);
  if (stateFlags & 0x200)
    return DrawRubberBand(dc);
  if (!TEntity::Draw(dc, stateFlags))
    return 0;
  const int n = GetDrawnSegmentCount();
  if (n == 0)
    return 0;
  const CConcreteViewSetting& settings = SettingsOrDefault(given);
  const TConcreteViewStyle& style = settings.Style;
  const double h = TextHeight(settings);
  // This font lives only as long as the call, so the previous one has to be selected again before
  // returning; do not add an early return after the selection.
  TTextFont font;
  font.Create(settings.BuilderData.FontName, TTextFont::kindVector, h, 0, 0, 0x30000);
  TTextFont* previousFont = dc->GetSelectedFont();
  const int previousAlign = dc->GetTextAlign();
  dc->SelectFont(&font);

  // The label's frame: at half the developed length, along the bar there.
  const double L = GetDevelopedLength();
  T3DPoint direction, mid;
  GetDirectionAtLength(L / 2, direction);
  GetPointAtLength(L / 2, mid);
  const T2DPoint u = UnitVector2D(T2DPoint(direction.x, direction.y));
  const double angle = std::atan2(u.y, u.x);
  T2DFrame labelFrame;
  labelFrame.SetFromAngle(T2DPoint(mid.x, mid.y), angle);
  T2DRect r = EmptyRect();
  for (const T2DPoint& p : PlanPoints)
    Grow(r, labelFrame.PointToLocal(p));

  const std::string& layer = SelectSideLayer(settings);
  dc->SetCurrentLayerByName(layer, 0, 0);
  const std::uint32_t axisColour = (settings.DrawFlags & CConcreteViewSetting::DRAW_RODS_IN_STYLE_COLOUR)
                                       ? style.RodColour
                                       : Rod->GetColor(dc);
  dc->SetColor(1, axisColour);
  // An exchange file gets the axis as one polyline; pieces are not marked.
  if (dc->GetKind() == 4)
    dc->DrawPolylineArray2D(std::vector<T2DPoint>(PlanPoints.begin(), PlanPoints.begin() + n + 1), 0);
  for (int i = 0; i < n && dc->GetKind() != 4; ++i) {
    int flags = 0;
    if (GetPieceFlags(0, i, flags) && (flags & rpHook))
      dc->SetColor(1, style.RodHighlightColour);
    dc->DrawLine(To3D(PlanPoints[size_t(i)]), To3D(PlanPoints[size_t(i) + 1]));
    if (!IsSelected())
      dc->SetLineType(0);
  }

  font.m_angle = angle * 180 / kPi;
  dc->SetTextAlign(6);
  dc->SetCurrentLayerByName(style.RodDimLayer, 0, 0);
  dc->SetColor(1, style.RodLabelColour);
  const std::string label =
      Rod->BuildLabel((settings.DrawFlags & CConcreteViewSetting::DRAW_ROD_SIDE_PREFIX) ? 1 : 0);
  T2DPoint extent;
  dc->GetTextExtent(extent, label);
  // The label sits at the middle of the bar if it fits with h to spare at each end. With a path 10
  // wide and h 0.5 there is room for 9; a longer label goes to the middle of the lower edge of the
  // path's box.
  T2DPoint at = (r.x2 - r.x1) - 2 * h < extent.x ? labelFrame.PointToWorld(T2DPoint((r.x1 + r.x2) / 2, r.y1))
                                                 : T2DPoint(mid.x, mid.y);
  at = at - ScaleVector2D(h / 5, LeftNormal2D(u));
  dc->DrawText(To3D(at), label);

  std::vector<SPlaneSteelRodQuote> quotes;
  BuildQuotes(dc, settings, labelFrame, quotes);
  for (const SPlaneSteelRodQuote& q : quotes) {
    // BuildQuotes may have left the formwork style current, so every dimension selects its own.
    SetQuoteStyle(dc, q.formwork ? 1 : 0);
    TLinearQuote quote;
    if (quote.SetPoints(To3D(q.first), To3D(q.second), To3D(q.linePoint)))
      quote.Draw(dc, nullptr);
  }

  dc->SetCurrentLayerByName(layer, 0, 0);
  dc->SetColor(1, style.RodColour2);
  for (const std::vector<T3DPoint>& line : BarLines)
    dc->DrawPolylineArray3D(line, 0);

  // DrawPositionLabel turns whichever font is selected, so the local one must be selected here and
  // not the caller's.
  dc->SelectFont(&font);
  DrawPositionLabel(dc, settings);
  dc->SetTextAlign(previousAlign);
  dc->SelectFont(previousFont);
  ResetProjectStyle(dc);
  return 1;
}

// Finds the point at a share of the bar line's length. With legs 2 and 8, ratio 0.5 looks for
// length 5 and lands 3 along the second leg.
int TPlaneSteelRod::GetLabelAnchor(T2DPoint& point, int a, double ratio, T2DPoint& direction,
                                   int& flags) const
{
  flags = 0;
  if (a < 0 || size_t(a) >= BarLines.size())
    return 0;
  const std::vector<T3DPoint>& line = BarLines[size_t(a)];
  double total = 0;
  for (size_t i = 0; i + 1 < line.size(); ++i)
    total += line[i + 1].Subtract(line[i]).Length();
  const double target = ratio * total;
  double before = 0;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const double l = line[i + 1].Subtract(line[i]).Length();
    if (before + l >= target - kWalkTolerance) {
      direction = UnitVector2D(T2DPoint(line[i + 1].x - line[i].x, line[i + 1].y - line[i].y));
      point = T2DPoint(line[i].x, line[i].y) + ScaleVector2D(target - before, direction);
      GetPieceFlags(a, int(i), flags);
      return 1;
    }
    before += l;
  }
  // Reached when the ratio points past the end: the start of the line is used and the flags stay
  // 0. A line with fewer than two points has no direction and fails.
  if (line.size() < 2)
    return 0;
  point = T2DPoint(line[0].x, line[0].y);
  direction = UnitVector2D(T2DPoint(line[1].x - line[0].x, line[1].y - line[0].y));
  return 1;
}

std::string TPlaneSteelRod::GetPositionLabel() const
{
  return "POS." + (Rod && Rod->HasName() ? Rod->GetName() : std::string());
}

// The distance from the bar is one and a half text heights plus twice the mark height on paper.
// With h 0.15, mark height 2.5, scale 50 and unit factor 1 that is 0.225 + 0.25 = 0.475. The
// direction u must have unit length.
T2DPoint TPlaneSteelRod::LabelLeaderEnd(const T2DPoint& e, const T2DPoint& u,
                                        const CConcreteViewSetting& settings) const
{
  const double h = TextHeight(settings);
  const double c =
      settings.BuilderData.MarkHeight * 2 * settings.BuilderData.DrawingScale * GetBaseUnitInverse(0) / 1000;
  const T2DPoint normal = SideCode == 0x8000 ? LeftNormal2D(u) : RightNormal2D(u);
  return e + ScaleVector2D(1.5 * h + c, normal);
}

// On a hook or knee the result is 0 but out is filled all the same; only a missing anchor leaves
// it unset. The trailing space in the measured text has to match DrawPositionLabel, or the frame
// and the drawn leader differ in length.
int TPlaneSteelRod::GetPositionLabelFrame(TDoubleDC* dc, T2DSegment& out,
                                          const CConcreteViewSetting& settings) const
{
  T2DPoint e, u;
  int flags = 0;
  if (!GetLabelAnchor(e, 0, LabelRatio, u, flags))
    return 0;
  T2DPoint extent;
  if (dc)
    dc->GetTextExtent(extent, GetPositionLabel() + " ");
  out.start = LabelLeaderEnd(e, u, settings);
  out.vector = ScaleVector2D(-extent.x, u);
  return (flags & (rpHook | rpKnee)) ? 0 : 1;
}

void TPlaneSteelRod::DrawPositionLabel(TDoubleDC* dc, const CConcreteViewSetting& settings)
{
  const TConcreteViewStyle& style = settings.Style;
  dc->SetCurrentLayerByName(style.PositionLayer, 0, 0);
  const double h = TextHeight(settings);
  const std::string text = GetPositionLabel();
  T2DPoint extent;
  dc->GetTextExtent(extent, text + " ");
  const double W = extent.x;
  T2DPoint e, u;
  int flags = 0;
  if (!GetLabelAnchor(e, 0, LabelRatio, u, flags))
    return;
  T2DPoint textAt;
  std::vector<std::pair<T2DPoint, T2DPoint>> leader;
  const bool pillar = Rod->GetOwnerBeam() && Rod->GetOwnerBeam()->IsPillar();
  if (pillar) {
    dc->SetTextAlign(14);
    const T2DPoint normal = SideCode == 0x8004 ? LeftNormal2D(u) : RightNormal2D(u);
    const T2DPoint M = e + ScaleVector2D(h, normal);
    // The shoulder of a pillar label is always horizontal and as long as the text, leftwards for
    // side 0x8004 and rightwards otherwise; the text is centred above it.
    const T2DPoint F = M - T2DPoint(SideCode == 0x8004 ? W : -W, 0);
    textAt = ScaleVector2D(0.5, M + F) + T2DPoint(0, 0.3 * h);
    leader = {{e, M}, {M, F}};
  } else {
    dc->SetTextAlign(46);
    const T2DPoint M = LabelLeaderEnd(e, u, settings);
    const T2DPoint F = M - ScaleVector2D(W, u);
    textAt = ScaleVector2D(0.5, M + F);
    // For beams the text is centred on the line M-F, so the leader is set 0.7 of a text height
    // aside to run along the text, not through it.
    const T2DPoint under = ScaleVector2D(0.7 * h, LeftNormal2D(u));
    leader = {{e, M - under}, {M - under, F - under}};
  }
  dc->SetColor(1, style.PositionColour);
  for (const auto& [a, b] : leader)
    dc->DrawLine(To3D(a), To3D(b));
  const double scale = 0.02 * GetBaseUnitInverse(0);
  dc->DrawBlockByName("_CIRCLE", To3D(e), 0, T3DPoint(scale, scale, 1.0));
  if (TTextFont* font = dc->GetSelectedFont())
    font->m_angle = std::atan2(u.y, u.x) * 180 / kPi;
  dc->SetColor(1, style.PositionColour2);
  dc->DrawText(To3D(textAt), text);
}

int TPlaneSteelRod::GetInfoLines(std::vector<std::string>* lines) const
{
  if (!lines || !Rod)
    return 0;
  auto length = [](double v) {
    CNumString n(0);
    n.SetValue(v * GetDisplayUnitFactor(0));
    return static_cast<const std::string&>(n) + " " + GetAppUnitTables().display[0].symbol;
  };
  // Only the first definition of the first group is reported, and 0 when there is none.
  int diameter = 0;
  if (!Rod->Groups.empty() && Rod->Groups.front()->GetFirstDefs() &&
      !Rod->Groups.front()->GetFirstDefs()->empty())
    diameter = Rod->Groups.front()->GetFirstDefs()->front().diameter;
  char buffer[64];
  // The escapes are UTF-8 bytes. A hex digit placed directly after one would be read as part of
  // it.
  std::snprintf(buffer, sizeof buffer, "Diametro: \xC3\x98%d", diameter);
  lines->push_back(buffer);
  lines->push_back("Lunghezza: " + length(Rod->GetLength(true)));
  const TSteelRodProperty* property = Rod->GetRodProperty();
  lines->push_back("Propriet\xC3\xA0: " + (property ? property->GetName() : std::string()));
  lines->push_back("Posizione: " + (Rod->HasName() ? Rod->GetName() : std::string()));
  lines->push_back("Lato: " + Rod->GetPositionText());
  return 1;
}

int TPlaneSteelRod::SaveLinks(TCommandJournal* journal)
{
  if (Rod) {
    // The bar's links go to the journal before the bar leaves its part.
    Rod->SaveLinks(journal);
    if (TPart* part = Rod->GetPart())
      part->RemoveEntity(Rod, 0);
  }
  if (HasBackLinkList()) {
    // Works on a copy, because removing a link can change the list being walked.
    const std::vector<TParameter*> holders(GetBackLinks().begin(), GetBackLinks().end());
    for (TParameter* holder : holders)
      if (auto* pb = dynamic_cast<TProjectBeam*>(holder))
        pb->RemoveLink(this);
  }
  return 1;
}

// With no entity given a new one is created, which the caller receives. Neither the bar nor its
// geometry is handed on here.
TEntity* TPlaneSteelRod::CopyAttributesTo(TEntity* other) const
{
  return TEntity::CopyAttributesTo(other ? other : new TPlaneSteelRod);
}

// Only the axis path can be snapped to; the fence and selection box tests below use the same path,
// so bar lines, texts and dimensions cannot be picked through them.
void TPlaneSteelRod::FindSnapPoint(const T3DPoint& cursor, double& best, T3DPoint& out, IViewMapping* view)
{
  SnapToPlanPath(*this, PlanPoints, cursor, best, out, view);
}

int TPlaneSteelRod::IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view,
                                    T3DPoint* point) const
{
  return PlanPathIntersectsFence(PlanPoints, fence, view, point);
}

int TPlaneSteelRod::IsInSelectionBox(const T3DBox& box, const TTrfMatrix* matrix, int crossing) const
{
  return PlanPathInSelectionBox(PlanPoints, box, matrix, crossing);
}

// Looks at the straight line from the first to the last path point and asks whether all of it is
// past the beam's end. For a beam from 0 to 10, a bar from 12 to 15 passes, while one from 8 to 15
// fails with t[0] = 0.8.
bool TPlaneSteelRod::LiesBeyondBeam(const TProjectBeam& beam) const
{
  if (PlanPoints.size() < 2)
    return false;
  double t[4];
  T2DPoint q[4];
  ClipSegmentToBeam(beam, PlanPoints.front(), PlanPoints.back(), t, q);
  return t[0] > 1 && t[1] > 1 && t[2] > 1 && t[3] > 1;
}

int TPlaneSteelRod::Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const
{
  if (PlanPoints.size() < 2)
    return 0;
  const auto* rod = dynamic_cast<const TPlaneSteelRod*>(other);
  // Another plan rod also takes part with its first segment only; for any other entity the two
  // pointers are null.
  const bool paired = rod && rod->PlanPoints.size() >= 2;
  return IntersectPlanSegment(*this, PlanPoints[0], PlanPoints[1], other,
                              paired ? &rod->PlanPoints[0] : nullptr, paired ? &rod->PlanPoints[1] : nullptr,
                              points, flags);
}
