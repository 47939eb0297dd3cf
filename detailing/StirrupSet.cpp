/*
 * Shows one stirrup group along its beam's plan axis and lets it be picked, snapped to and erased
 * there. A set holds only pointers to its project beam and group, so positions are worked out anew
 * on each call. GetReferenceLine supplies the segment for dimension, distance, snapping and
 * selection, and ComputeStirrupLines the strokes that Draw puts over the dimension. Erasing edits
 * the beam's shared group lists, so the indices stored in the groups are renumbered in the same
 * call.
 */
#include "detailing/StirrupSet.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "beams/ConcreteBeam.h"
#include "beams/HangerGroup.h"
#include "detailing/ConcreteViewSetting.h"
#include "detailing/PlanReinforcement.h"
#include "detailing/ProjectBeam.h"
#include "foundation/NumString.h"
#include "foundation/Part.h"
#include "foundation/Units.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawData.h"
#include "graphics/LinearQuote.h"
#include "graphics/TextFont.h"
#include "materials/SteelHangerProperty.h"
#include "materials/StirrupShapes.h"
#include "sections/Region.h"
#include "sections/Section.h"

IMPLEMENT_SERIAL(TPlaneSteelHanger, TEntity, 1)

namespace {

constexpr double kEps = 1.1920929e-7;
constexpr int kNotXorPen = 10;
const double kPi = 3 * std::acos(0.5);
constexpr int kStirrupsPerTurn = 16;

// The fallback is static because a reference is returned: a plain local would be gone before Draw
// could read it.
const CConcreteViewSetting& SettingsOrDefault(const CConcreteViewSetting* settings)
{
  static const CConcreteViewSetting defaults;
  return settings ? *settings : defaults;
}

T3DPoint To3D(const T2DPoint& p)
{
  return {p.x, p.y, 0};
}

// Goes from the owner beam to its project beams in the given part and on to their links. The match
// is by the group's address, and the first hit wins.
TPlaneSteelHanger* FindSetOfGroup(const THangerGroup& group, TPart* part)
{
  TConcreteBeam* owner = group.GetOwnerBeam();
  if (!owner || !owner->HasLinkList())
    return nullptr;
  for (TParameter* link : owner->GetLinks()) {
    auto* pb = dynamic_cast<TProjectBeam*>(link);
    if (!pb || pb->GetPart() != part || !pb->HasLinkList())
      continue;
    for (TParameter* shown : pb->GetLinks())
      if (auto* set = dynamic_cast<TPlaneSteelHanger*>(shown); set && set->GetHangerGroup() == &group)
        return set;
  }
  return nullptr;
}

} // namespace

void RegisterPlanHangers()
{
  // A group that nothing links to has no set.
  SetPlaneHangerFinder([](const THangerGroup& group, TPart* part) -> TEntity* {
    return const_cast<THangerGroup&>(group).HasBackLinkList() ? FindSetOfGroup(group, part) : nullptr;
  });
}

TPlaneSteelHanger::TPlaneSteelHanger() = default;

TPlaneSteelHanger::TPlaneSteelHanger(TProjectBeam* beam, THangerGroup* group) : Beam(beam), Group(group) {}

void TPlaneSteelHanger::Serialize(CArchive& ar)
{
  TEntity::Serialize(ar);
}

void TPlaneSteelHanger::GetReferenceLine(T2DPoint& s, T2DPoint& e, bool origins) const
{
  // Both ends start at the origin, so a set without beam or group yields a zero-length segment
  // that callers must cope with.
  s = e = T2DPoint();
  if (!Beam || !Group)
    return;
  // Only the direction depends on origins; the base point is the plan start either way.
  const T2DPoint d = origins ? UnitVector2D(Beam->GetEndOrigin() - Beam->GetStartOrigin())
                             : UnitVector2D(Beam->GetPlanEnd() - Beam->GetPlanStart());
  // r points to the right of d: for d = (1, 0) it is (0, -1), so a RowOffset of 5 moves the line
  // down by 5.
  const T2DPoint r(d.y, -d.x);
  const T2DPoint base = Beam->GetPlanStart() + ScaleVector2D(RowOffset, r);
  s = base + ScaleVector2D(Group->GetStartAbscissa(), d);
  e = base + ScaleVector2D(Group->GetEndAbscissa(), d);
}

void TPlaneSteelHanger::GetEndPoint(T3DPoint& point, int which) const
{
  if (which == 0 || which == 1) {
    T2DPoint s, e;
    GetReferenceLine(s, e);
    point = To3D(which == 0 ? s : e);
  } else if (Beam) {
    Beam->GetEndPoint(point, which);
  }
}

void TPlaneSteelHanger::GetBoundingRect(T2DRect& rect, IViewMapping*) const
{
  T2DPoint s, e;
  GetReferenceLine(s, e, true);
  rect.SetNormalized(s.x, s.y, e.x, e.y);
}

std::string TPlaneSteelHanger::BuildLabel(const CConcreteViewSetting& settings) const
{
  if (!Group || Group->IsEmpty())
    return " ";
  char buffer[64];
  // The spacing is divided by a hundredth of the unit factor and rounded: with a factor of 1, 0.2
  // / 0.01 prints as 20. The diameter is cut to an integer instead.
  if (settings.DrawFlags & CConcreteViewSetting::DRAW_STIRRUP_SPACING_LABELS)
    std::snprintf(buffer, sizeof buffer, "\xC3\xB8%d/%.lf", int(Group->m_diameter),
                  Group->m_spacing / (GetBaseUnitInverse(0) / 100));
  else
    std::snprintf(buffer, sizeof buffer, "POS.%s", Group->HasName() ? Group->GetName().c_str() : "");
  return buffer;
}

int TPlaneSteelHanger::Draw(IDoubleDC* dc, int stateFlags, int)
{
  auto* doubleDC = dynamic_cast<TDoubleDC*>(dc);
  return doubleDC ? Draw(doubleDC, stateFlags, GetCurrentProjectSettings()) : 0;
}

int TPlaneSteelHanger::Draw(TDoubleDC* dc, int stateFlags, const CConcreteViewSetting* given)
{
  if (!Beam || !Group)
    return 0;
  // This state draws the bare reference line in a raster mode that is put back at once; dimension
  // and ticks are skipped.
  if (stateFlags & 0x200) {
    T2DPoint s, e;
    GetReferenceLine(s, e);
    dc->SetStyle(0xFF0000, 0, 3);
    const int previous = dc->SetRop2(kNotXorPen);
    dc->DrawLine(To3D(s), To3D(e));
    dc->SetRop2(previous);
    ResetProjectStyle(dc);
    return 1;
  }
  if (!TEntity::Draw(dc, stateFlags))
    return 0;
  if (!Beam->GetSourceBeam() || !Beam->GetSourceBeam()->GetSection())
    return 0;
  const CConcreteViewSetting& settings = SettingsOrDefault(given);
  // The font is a local, so previousFont must be selected again on every way out from here, or the
  // context keeps a destroyed font.
  TTextFont font;
  font.Create(settings.BuilderData.FontName, TTextFont::kindVector, 50.0, 0, 0, 0x30000);
  TTextFont* previousFont = dc->GetSelectedFont();
  dc->SelectFont(&font);
  dc->SetColor(1, 0xFF000000);
  DrawContents(dc, settings);
  std::vector<std::vector<T2DPoint>> lines;
  if (ComputeStirrupLines(lines)) {
    dc->SetCurrentLayerByName(settings.Style.StirrupLayer, 0, 0);
    dc->SetColor(1, settings.Style.StirrupColour);
    for (const std::vector<T2DPoint>& line : lines) {
      if (line.size() == 2)
        dc->DrawLine(To3D(line[0]), To3D(line[1]));
      else
        dc->DrawPolylineArray2D(line, 0);
    }
  }
  dc->SelectFont(previousFont);
  ResetProjectStyle(dc);
  return 1;
}

void TPlaneSteelHanger::DrawContents(TDoubleDC* dc, const CConcreteViewSetting& settings)
{
  dc->SetCurrentLayerByName(settings.Style.StirrupDimLayer, 0, 0);
  if (TDrawData* data = dc->GetDrawData())
    data->SetCurrentQuoteStyle(TConcreteViewStyle::kDimStyleNames[3]);
  T2DPoint s, e;
  GetReferenceLine(s, e, true);
  TLinearQuote quote;
  // In dimension text <> stands for the measured value and \P starts a new line, which puts the
  // label under the measure.
  quote.m_text = "<>\\P" + BuildLabel(settings);
  if (quote.SetPoints(To3D(s), To3D(e), To3D(s)))
    quote.Draw(dc, nullptr);
}

bool TPlaneSteelHanger::ComputeStirrupLines(std::vector<std::vector<T2DPoint>>& lines) const
{
  lines.clear();
  if (!Beam || !Group || Group->IsEmpty())
    return false;
  TConcreteBeam* beam = Beam->GetSourceBeam();
  TSection* section = beam ? beam->GetSection() : nullptr;
  TSteelHangerProperty* property = Group->GetHangerProperty();
  if (!section || !property)
    return false;
  const T2DPoint d = UnitVector2D(Beam->GetPlanEnd() - Beam->GetPlanStart());
  const T2DPoint n = LeftNormal2D(d);
  const T2DPoint o = beam->GetGeometricOffset() + beam->m_offsets;

  property->PlaceShapes(section);
  const double alpha = section->GetPrincipalAngle();
  const double beta = beam->GetRollAngle();
  double unsnapped = beta - alpha;
  // rot gets snapped and serves only to turn the bounds; unsnapped keeps the true angle for the
  // eccentricity.
  double rot = unsnapped;
  const double quarter = kPi / 2;
  // Counts quarter turns, cutting towards zero after adding 0.05 on the side of the sign. 86
  // degrees gives 0.956 + 0.05 = 1.006, hence a turn of 90; 80 degrees gives 0.939, hence none.
  const double g = std::trunc(rot / quarter + 0.05 * (rot > 0 ? 1 : rot < 0 ? -1 : 0));
  if (std::fabs(rot - g * quarter) > kEps)
    rot = g * quarter;
  // A pillar stands across the drawing: turned a quarter, snapped or not.
  if (beam->IsPillar()) {
    rot -= quarter;
    unsnapped -= quarter;
  }
  // Adding alpha back leaves the roll angle, less a quarter turn for a pillar. The eccentricity is
  // the offset seen across the drawn axis: at roll angle 0 it is o.y for a beam and -o.x for a
  // pillar.
  const double theta = unsnapped + alpha;
  const double eccentricity = o.x * std::sin(theta) + o.y * std::cos(theta);

  T2DRect bounds;
  if (!property->GetBounds(bounds, 1.0))
    return false;
  T2DRect turned;
  T2DRect::GetRotatedBounds(turned, bounds, rot);

  const double s0 = Group->GetStartAbscissa(), s1 = Group->GetEndAbscissa();
  const T2DPoint start = Beam->GetPlanStart();
  const std::vector<TShapeHanger*>& shapes = property->GetFlatList();
  const auto* circle = shapes.empty() ? nullptr : dynamic_cast<const TShapeCircularHanger*>(shapes.front());
  TRegion* region = section->GetRegion();
  // A spiral needs both a region of type code 1 and a circular hanger of type 1 as first shape;
  // otherwise straight ticks follow.
  if (region && region->GetTypeCode() == 1 && circle && circle->m_type == 1) {
    const double spacing = Group->m_spacing;
    // A spacing that does not step would never reach the end.
    if (!std::isfinite(spacing) || spacing <= 0)
      return false;
    const double radius = (turned.y2 - turned.y1) / 2;
    std::vector<T2DPoint> spiral;
    bool done = false;
    // Seen from the side the spiral is a sine with one turn per spacing. With a spacing of 0.16
    // the points lie 0.01 apart, and i = 4 reaches the full radius since sin(pi/2) = 1. The first
    // point past s1 ends both loops.
    for (double x0 = s0; x0 <= s1 && !done; x0 += spacing)
      for (int i = 0; i < kStirrupsPerTurn; ++i) {
        const double x = x0 + i * spacing / kStirrupsPerTurn;
        if (x > s1) {
          done = true;
          break;
        }
        spiral.push_back(start + ScaleVector2D(x, d) +
                         ScaleVector2D(radius * std::sin(i * 2 * kPi / kStirrupsPerTurn) + eccentricity, n));
      }
    // A group shorter than one step gives a single point, which makes no line.
    if (spiral.size() < 2)
      return false;
    lines.push_back(std::move(spiral));
    return true;
  }
  std::vector<double> xs;
  if (!Group->ComputeStirrupAbscissas(xs))
    return false;
  for (double x : xs) {
    const T2DPoint p = start + ScaleVector2D(x, d);
    lines.push_back(
        {p + ScaleVector2D(eccentricity + turned.y2, n), p + ScaleVector2D(eccentricity + turned.y1, n)});
  }
  return !lines.empty();
}

int TPlaneSteelHanger::GetInfoLines(std::vector<std::string>* lines) const
{
  if (!lines || !Group)
    return 0;
  auto length = [](double v) {
    CNumString n(0);
    n.SetValue(v * GetDisplayUnitFactor(0));
    return static_cast<const std::string&>(n) + " " + GetAppUnitTables().display[0].symbol;
  };
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "Diametro: \xC3\x98%d", int(Group->m_diameter));
  lines->push_back(buffer);
  const TSteelHangerProperty* property = Group->GetHangerProperty();
  lines->push_back("Propriet\xC3\xA0: " + (property ? property->GetName() : std::string()));
  lines->push_back("Campo: " + length(Group->GetEndAbscissa() - Group->GetStartAbscissa()));
  lines->push_back("Passo: " + length(Group->m_spacing));
  lines->push_back("Posizione: " + (Group->HasName() ? Group->GetName() : std::string()));
  return 1;
}

int TPlaneSteelHanger::GetDistance(const T3DPoint& p, double& distance, T3DPoint* nearest, int) const
{
  T2DPoint s, e;
  GetReferenceLine(s, e);
  const T2DPoint v = e - s;
  const double l2 = Dot2D(v, v);
  // The point is projected on the segment and held between its ends. For (0, 0) to (10, 0) and the
  // point (12, 3), t goes from 1.2 to 1 and the distance is sqrt(13). A zero-length line takes t =
  // 0 and so avoids the division.
  const double t = l2 > 0 ? std::clamp(Dot2D(T2DPoint(p.x, p.y) - s, v) / l2, 0.0, 1.0) : 0.0;
  const T2DPoint foot = s + ScaleVector2D(t, v);
  distance = Distance2D(foot, T2DPoint(p.x, p.y));
  if (nearest)
    *nearest = To3D(foot);
  return 1;
}

int TPlaneSteelHanger::SaveLinks(TCommandJournal*)
{
  const int result = EraseFromBeam();
  if (result == 0)
    SetFlags(GetFlags() & ~efSelected);
  return result;
}

// Empties this group, absorbs its empty neighbours, and drops the whole list if this group is then
// alone in it and still empty. Only that last case returns 1.
int TPlaneSteelHanger::EraseFromBeam()
{
  TConcreteBeam* beam = Group ? Group->GetOwnerBeam() : nullptr;
  THangerGroupList* list = Group ? Group->GetOwnerList() : nullptr;
  if (!beam || !list)
    return 0;
  Group->Reset();
  SetFlags(GetFlags() & ~efSelected);
  const auto at = std::find(list->begin(), list->end(), Group);
  if (at == list->end())
    return 0;
  const int a = int(at - list->begin());
  TPart* part = GetPart();
  auto setOf = [&](THangerGroup* g) { return part ? FindSetOfGroup(*g, part) : nullptr; };
  auto joins = [&](THangerGroup* g) {
    TPlaneSteelHanger* set = setOf(g);
    // An empty neighbour whose set is selected is not absorbed, and it ends the run on its side.
    return g->IsEmpty() && !(set && set->IsSelected());
  };
  // In a list of full, empty, this, empty, full, a is 2, low ends at 1 and high at 3.
  int low = a, high = a;
  while (low > 0 && joins((*list)[size_t(low - 1)]))
    --low;
  while (high + 1 < int(list->size()) && joins((*list)[size_t(high + 1)]))
    ++high;
  if (high > low) {
    // The joint range is read from the neighbours, so it must be taken before they are deleted.
    double from = Group->GetRelativeStart(), to = Group->GetRelativeEnd();
    for (int i = low; i <= high; ++i) {
      from = std::min(from, (*list)[size_t(i)]->GetRelativeStart());
      to = std::max(to, (*list)[size_t(i)]->GetRelativeEnd());
    }
    Group->SetRange(from, to);
    // Going from high to low, an erase does not shift the entries still to be visited.
    for (int i = high; i >= low; --i) {
      THangerGroup* other = (*list)[size_t(i)];
      if (other == Group)
        continue;
      // The neighbour's set must go first, since it points to the group deleted below.
      if (TPlaneSteelHanger* set = setOf(other)) {
        if (Beam)
          Beam->RemoveLink(set);
        part->RemoveEntity(set, 1);
      }
      list->erase(list->begin() + i);
      delete other;
    }
    // The erased entries leave gaps in the stored positions.
    for (int i = 0; i < int(list->size()); ++i)
      (*list)[size_t(i)]->SetSecondaryIndex(i);
  }
  if (list->size() == 1 && Group->IsEmpty()) {
    auto& lists = beam->GetHangerGroupLists();
    // Read before the delete, as both the erase and the renumbering of later lists need it.
    const int index = Group->GetListIndex();
    delete Group;
    // The methods here test Group for null, and a pointer to the deleted group would pass that
    // test.
    Group = nullptr;
    lists.erase(lists.begin() + index);
    for (int i = index; i < int(lists.size()); ++i)
      for (THangerGroup* g : *lists[size_t(i)])
        g->SetListIndex(i);
    if (Beam)
      Beam->RemoveLink(this);
    return 1;
  }
  return 0;
}

TEntity* TPlaneSteelHanger::CopyAttributesTo(TEntity* other) const
{
  // A set created here has no beam and no group; the call passes on only what the base class
  // copies.
  return TEntity::CopyAttributesTo(other ? other : new TPlaneSteelHanger);
}

namespace {
// The result has two points in every case, so callers may index 0 and 1 without checking the size.
std::vector<T2DPoint> ReferencePath(const TPlaneSteelHanger& set)
{
  T2DPoint s, e;
  set.GetReferenceLine(s, e);
  return {s, e};
}
} // namespace

void TPlaneSteelHanger::FindSnapPoint(const T3DPoint& cursor, double& best, T3DPoint& out, IViewMapping* view)
{
  SnapToPlanPath(*this, ReferencePath(*this), cursor, best, out, view);
  if (view) {
    const std::vector<T2DPoint> line = ReferencePath(*this);
    const T2DPoint mid = ScaleVector2D(0.5, line[0] + line[1]);
    int kind = 0;
    TestSnapPoint(best, out, cursor, T3DPoint(mid.x, mid.y, 0), 2, kind, view);
  }
}

int TPlaneSteelHanger::IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view,
                                       T3DPoint* point) const
{
  return PlanPathIntersectsFence(ReferencePath(*this), fence, view, point);
}

int TPlaneSteelHanger::IsInSelectionBox(const T3DBox& box, const TTrfMatrix* matrix, int crossing) const
{
  return PlanPathInSelectionBox(ReferencePath(*this), box, matrix, crossing);
}

int TPlaneSteelHanger::Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const
{
  const std::vector<T2DPoint> line = ReferencePath(*this);
  const auto* set = dynamic_cast<const TPlaneSteelHanger*>(other);
  // A named local, because the call below takes pointers into it; for another kind of entity both
  // pointers are null.
  const std::vector<T2DPoint> otherLine = set ? ReferencePath(*set) : std::vector<T2DPoint>();
  return IntersectPlanSegment(*this, line[0], line[1], other, set ? &otherLine[0] : nullptr,
                              set ? &otherLine[1] : nullptr, points, flags);
}
