/*
 * Keeps the bars, stirrups and cover of a reinforced concrete section, draws them and answers
 * questions about them, with the round section as the one specialised shape. Design code checks go
 * through a single shared current checker: a scope object fetches the section's checker from an
 * installed source, makes it current and counts nesting, and the stress queries then ask that
 * checker before the base section. Stirrup groups become small records plus drawable objects, and
 * the records are enough to place the objects again from the catalogue. Layout formulas read edge
 * lengths and covers by name through a callback.
 */
#include "rcsection/ConcreteSection.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "foundation/ClassManager.h"
#include "foundation/DoubleDCInterface.h"
#include "foundation/ExPolygon.h"
#include "foundation/Expression.h"
#include "foundation/Intersections.h"
#include "foundation/Units.h"
#include "materials/CheckMessages.h"
#include "materials/MaterialClassManager.h"
#include "materials/ReferenceRule.h"
#include "materials/RodPoser.h"
#include "materials/SteelCover.h"
#include "materials/SteelHangerProperty.h"
#include "materials/SteelRodProperty.h"
#include "platform/core/Archive.h"
#include "sections/ILTRegions.h"
#include "sections/SolidRegions.h"

IMPLEMENT_SERIAL(TPostSection, TSection, 1)
IMPLEMENT_SERIAL(TConcreteSection, TPostSection, 1)
IMPLEMENT_SERIAL(TConcreteCircularSolid, TConcreteSection, 1)

bool TConcreteSection::s_showStirrups = false;

namespace {

// Draw sets this colour first and puts it back after the coloured parts, so that what is drawn
// next does not inherit theirs.
constexpr std::uint32_t kCurrentColour = 0xff000000;
constexpr std::uint32_t kOutlineColour = 0x0000ff;
constexpr std::uint32_t kAxesColour = 0x008000;
constexpr std::uint32_t kBarColour = 0xff0000;
constexpr std::uint32_t kFilledBarBrush = 0x808000;

// Null until SetSectionCheckerSource is called; until then GetSectionChecker returns null and a
// TDesignCodeScope does nothing.
TSectionCheckerSource g_checkerSource = nullptr;
TExtSectionData* g_currentChecker = nullptr;
// Number of open SetCurrentChecker calls. The stress queries consult the checker only while this
// is above zero.
int g_checkerNesting = 0;
std::unique_ptr<CObject> g_globalObject;

// One field function serves both directions, so the order of a record's fields is kept in one
// place. Reading fills a separate vector and swaps it in at the end: if a record throws halfway,
// the caller's array keeps its former content.
template <class T, class Field>
void ReadRecords(CArchive& ar, std::vector<T>& out, int bytesEach, Field field)
{
  if (ar.IsStoring()) {
    ar.WriteCount(out.size());
    for (T& r : out)
      field(ar, r);
    return;
  }
  const std::uint64_t n = ar.ReadCount(static_cast<std::size_t>(bytesEach));
  std::vector<T> read(static_cast<std::size_t>(n));
  for (T& r : read)
    field(ar, r);
  out.swap(read);
}

} // namespace

// ------------------------------------------------------------ record arrays

void SerializeStirrupData(CArchive& ar, std::vector<SStirrupData>& data)
{
  // Both branches must list the fields in the same order. The 16-bit zero after groupCode only
  // holds a place in the stream and is discarded on reading; leaving it out on one side would
  // shift the fields behind it.
  ReadRecords(ar, data, kStirrupDataBytes, [](CArchive& a, SStirrupData& r) {
    if (a.IsStoring()) {
      a << r.defined << r.groupCode << static_cast<std::uint16_t>(0) << r.groupValue << r.regionType
        << r.catalogueIndex;
    } else {
      std::uint16_t unused;
      a >> r.defined >> r.groupCode >> unused >> r.groupValue >> r.regionType >> r.catalogueIndex;
      if (!std::isfinite(r.groupValue))
        throw CArchiveException(CArchiveException::badData, "stirrup data with a value that is not a number");
    }
  });
}

void SerializeLocalCovers(CArchive& ar, std::vector<SLocalCover>& covers)
{
  ReadRecords(ar, covers, kLocalCoverBytes, [](CArchive& a, SLocalCover& r) {
    if (a.IsStoring()) {
      a << r.value << r.kind;
    } else {
      a >> r.value >> r.kind;
      // Rejects infinities as well as NaN, before the value can enter a cover calculation.
      if (!std::isfinite(r.value))
        throw CArchiveException(CArchiveException::badData, "a cover that is not a number");
    }
  });
}

// ------------------------------------------------------------------ checker

void TExtSectionData::Init(void* object, TConcreteSection* section, void* data)
{
  // A null object or data keeps the earlier one, while the section is replaced in any case. A
  // nested scope that knows no beam, such as the one in DrawCheckResults, therefore does not wipe
  // the beam an outer scope gave to the same checker.
  if (object)
    m_object = object;
  m_section = section;
  if (data)
    m_data = data;
}

void TExtSectionData::Reset()
{
  m_object = nullptr;
  m_section = nullptr;
  m_data = nullptr;
}

void SetSectionCheckerSource(TSectionCheckerSource source)
{
  g_checkerSource = source;
}

// Must be paired with ReleaseCurrentChecker, since each call raises the nesting count even when
// the same checker is set again.
void SetCurrentChecker(TExtSectionData* checker)
{
  g_currentChecker = checker;
  ++g_checkerNesting;
}

// Returns 1 when no scope remains open, which tells the caller that it may reset the checker, and
// 0 while an outer scope is still using it. The count stops at zero, so an extra release does no
// harm to later pairs.
int ReleaseCurrentChecker()
{
  if (g_checkerNesting > 0)
    --g_checkerNesting;
  if (g_checkerNesting == 0) {
    g_currentChecker = nullptr;
    return 1;
  }
  return 0;
}

TExtSectionData* GetCurrentChecker()
{
  return g_currentChecker;
}

int GetCheckerNesting()
{
  return g_checkerNesting;
}

// Init comes before SetCurrentChecker, so the checker already knows its section when queries start
// to reach it. With a null section or without a checker the scope stays empty and its destructor
// has nothing to undo.
TDesignCodeScope::TDesignCodeScope(TConcreteSection* section, void* beam, void* data)
{
  if (section)
    m_checker = section->GetSectionChecker();
  if (!m_checker)
    return;
  m_checker->Init(beam, section, data);
  SetCurrentChecker(m_checker);
}

TDesignCodeScope::~TDesignCodeScope()
{
  // Only the outermost scope resets. After two nested scopes on one checker the count goes from 2
  // to 1 and the inner destructor leaves the data alone; the outer one takes it to 0 and clears
  // them.
  if (m_checker && ReleaseCurrentChecker())
    m_checker->Reset();
}

// ------------------------------------------------------------- post section

TExtSectionData* TPostSection::GetSectionChecker()
{
  // The source takes a TConcreteSection, so a post section of another kind gets no checker.
  auto* self = dynamic_cast<TConcreteSection*>(this);
  return g_checkerSource && self ? g_checkerSource(*self) : nullptr;
}

int TPostSection::GetStressAtPoint(const std::string& quantity, const double* forces, const T2DPoint& point,
                                   double& value)
{
  if (g_checkerNesting && g_currentChecker) {
    const int r = g_currentChecker->GetStressAtPoint(quantity, forces, point, value);
    // A result of 2 means that the checker does not handle this quantity, and the base section
    // then computes it. Other results, 0 included, are final.
    if (r != 2)
      return r;
  }
  return TSection::GetStressAtPoint(quantity, forces, point, value);
}

int TPostSection::GetExtremeStress(const std::string& quantity, const double* forces, bool largest,
                                   T2DPoint& point, double& value)
{
  if (g_checkerNesting && g_currentChecker) {
    const int r = g_currentChecker->GetExtremeStress(quantity, forces, largest, point, value);
    if (r != 2)
      return r;
  }
  return TSection::GetExtremeStress(quantity, forces, largest, point, value);
}

// The outputs are zeroed before the checker is asked, so without a current checker the caller gets
// zeros and a return of 0.
int TPostSection::QueryChecker(double* a, double* b, int mode)
{
  *a = *b = 0;
  return g_currentChecker ? g_currentChecker->GetResistingMoments(a, b, mode) : 0;
}

int TPostSection::QueryCheckerPair(double* a, double* b)
{
  *a = *b = 0;
  return g_currentChecker ? g_currentChecker->CombineShearPairs(a, b) : 0;
}

// ---------------------------------------------------------- concrete section

TConcreteSection::TConcreteSection() = default;

TConcreteSection::TConcreteSection(std::unique_ptr<TRegion> region) : TPostSection(std::move(region)) {}

TConcreteSection::~TConcreteSection()
{
  m_transverse.DeleteOwned();
}

std::unique_ptr<TSection> TConcreteSection::Clone(TSection* target) const
{
  return CloneAs<TConcreteSection>(target);
}

// Takes ownership; the previous cover is destroyed, so pointers to it held elsewhere become
// invalid.
void TConcreteSection::SetCover(std::unique_ptr<TSteelCover> cover)
{
  m_cover = std::move(cover);
}

int TConcreteSection::SetRegionDimensions(double p1, double p2, double p3, double p4, double p5, double p6)
{
  return GetRegion() ? GetRegion()->SetDimensions(p1, p2, p3, p4, p5, p6) : 0;
}

// This and the next few methods give the neutral answers of a section without special rows: empty
// lists, 0 for nothing found and -1 for no edge or row. Shapes with their own bar rows override
// them.
int TConcreteSection::GetSpecialRows(std::vector<int>& list, const IConcreteSectionBeam*)
{
  list.clear();
  return 0;
}

int TConcreteSection::GetRowEdge(int, const SSectionSideMap*)
{
  return -1;
}

int TConcreteSection::GetRowOfPosition(int, const IConcreteSectionBeam*)
{
  return -1;
}

int TConcreteSection::RedirectRow(int, int& out)
{
  // INT_MAX marks that there is no target row, in agreement with the return of 0.
  out = INT_MAX;
  return 0;
}

// Compares opposite rows, 0 with 2 and 1 with 3, and needs at least four rows. Bar counts of 3, 2,
// 3, 2 are symmetric; 3, 2, 4, 2 are not. Only the counts are compared, not the diameters.
int TConcreteSection::IsSymmetricLayout(const TRodPoserType& layout)
{
  return layout.GetRowCount() > 3 && layout.CountBars(0) == layout.CountBars(2) &&
                 layout.CountBars(1) == layout.CountBars(3)
             ? 1
             : 0;
}

int TConcreteSection::GetRowGuides(const TPolygon2D&, std::vector<T2DSegment>&, std::vector<int>&)
{
  return 0;
}

int TConcreteSection::GetSubRows(int, std::vector<int>&)
{
  return 0;
}

int TConcreteSection::DrawCheckResults(IDoubleDC& dc, const std::string& quantity, const double* enable,
                                       int flags)
{
  // The scope must stay alive during DrawResults, because its destructor may reset the checker.
  TDesignCodeScope scope(this, nullptr, nullptr);
  if (TExtSectionData* checker = scope.GetChecker())
    checker->DrawResults(dc, quantity, enable ? 1 : 0, flags);
  return 1;
}

void TConcreteSection::Draw(IDoubleDC& dc, double textHeight, double rotation, int flags,
                            const std::string& quantity, const double* enable)
{
  dc.SetColor(1, kCurrentColour);
  TViewTurn turn(dc, rotation);
  DrawRegion(dc);
  TRegion* region = GetRegion();
  if ((flags & CONCRETE_DRAW_CHECK) && quantity == kCheckQuantity && enable)
    DrawCheckResults(dc, quantity, enable, flags);
  if (m_cover)
    m_cover->GetCoverPolygons().Draw(dc);
  if (region && (flags & SECTION_DRAW_LABELS)) {
    // When both name flags are set, SECTION_DRAW_NAMES wins; with neither of them the mode is 1.
    const int mode = (flags & SECTION_DRAW_NAMES) ? 3 : (flags & SECTION_DRAW_NAMES_VALUES) ? 2 : 1;
    region->DrawWithLabels(dc, mode, textHeight, 1);
  }
  if (region && (flags & CONCRETE_DRAW_OUTLINE)) {
    dc.SetColor(1, kOutlineColour);
    region->DrawOutline(dc);
    dc.SetColor(1, kCurrentColour);
  }
  if (region && (flags & SECTION_DRAW_AXES)) {
    dc.SetColor(1, kAxesColour);
    dc.SetColor(3, kAxesColour);
    region->DrawPrincipalAxes(dc, "1", "2", 1);
    dc.SetColor(1, kCurrentColour);
    dc.SetColor(3, kCurrentColour);
  }
  if (flags & CONCRETE_DRAW_BARS) {
    dc.SetColor(1, kBarColour);
    // Bar sizes are in millimetres and are halved here, hence 2000 and not 1000: with a unit
    // factor of 1 a 16 mm bar gets a radius of 16 / 2000 = 0.008.
    const double s = GetDisplayUnitFactor(uqLength) / 2000;
    for (const SRodPosition& rod : m_rods) {
      const double w = rod.d * s, h = rod.secondSize * s;
      if (rod.IsRectangular()) {
        dc.FillPolyPolygon(
            {{rod.x - w, rod.y - h}, {rod.x + w, rod.y - h}, {rod.x + w, rod.y + h}, {rod.x - w, rod.y + h}});
      } else if (rod.IsAreaGiven()) {
        // A point marker: a small cross.
        const double m = 0.005 * GetDisplayUnitFactor(uqLength);
        dc.DrawLine({rod.x - m, rod.y}, {rod.x + m, rod.y});
        dc.DrawLine({rod.x, rod.y - m}, {rod.x, rod.y + m});
      } else if ((rod.flags & 1) && (flags & CONCRETE_DRAW_FILLED_BARS)) {
        dc.SetColor(2, kFilledBarBrush);
        dc.DrawCircle({rod.x, rod.y}, w, true);
        dc.SetColor(2, kCurrentColour);
      } else {
        dc.DrawCircle({rod.x, rod.y}, w, false);
      }
    }
    // This test sits inside the bar branch, so neither the static switch nor the stirrup flag
    // shows stirrups unless CONCRETE_DRAW_BARS is set too.
    if (s_showStirrups || (flags & CONCRETE_DRAW_STIRRUPS))
      for (ITransverseReinforcement* t : m_transverse)
        if (t)
          t->Draw(dc);
    dc.SetColor(1, kCurrentColour);
  }
}

int TConcreteSection::BuildTransverseReinforcement(const std::vector<IStirrupGroup*>& groups)
{
  m_groups = groups;
  // Old objects and records go before the region test, so a section without a region ends up with
  // no stirrups instead of stale ones.
  m_transverse.DeleteOwned();
  m_stirrupData.clear();
  if (!GetRegion())
    return 0;
  for (IStirrupGroup* g : m_groups) {
    if (!g)
      continue;
    // The record is stored for an excluded group too; exclusion only keeps the group's objects out
    // of m_transverse.
    SStirrupData d;
    d.defined = 1;
    d.groupCode = g->GetGroupCode();
    d.groupValue = g->GetGroupValue();
    d.regionType = GetRegionType();
    d.catalogueIndex = g->GetCatalogueIndex();
    m_stirrupData.push_back(d);
    if (!g->IsExcluded())
      for (ITransverseReinforcement* t : g->GetTransverseObjects())
        m_transverse.push_back(t);
  }
  return 1;
}

// Places the stirrups again from m_stirrupData alone, without the groups, and leaves the records
// unchanged. Without a region it returns before deleting, so the present objects stay.
int TConcreteSection::RebuildTransverseReinforcement()
{
  if (!GetRegion())
    return 0;
  m_transverse.DeleteOwned();
  const THangerPropertyCatalogue* catalogue = GetHangerPropertyCatalogue(GetRegionType());
  const int count = catalogue ? catalogue->GetItemCount() : 0;
  TStirrupPlacer placer = GetStirrupPlacer();
  for (const SStirrupData& d : m_stirrupData) {
    // A record whose index does not fit the catalogue of the present region type is skipped, and
    // so are all records when no placer is installed. The return value is still 1.
    if (d.catalogueIndex == -1 || d.catalogueIndex < 0 || d.catalogueIndex >= count || !placer)
      continue;
    std::vector<ITransverseReinforcement*> placed;
    placer(d.catalogueIndex, GetRegionType(), *this, placed);
    m_transverse.insert(m_transverse.end(), placed.begin(), placed.end());
  }
  return 1;
}

// The catalogue depends on the region type, so the same index can mean another item once the
// region changes. Returns null for a missing region or catalogue and for an index out of range.
TSteelRodProperty* TConcreteSection::GetCatalogueItem(int i) const
{
  if (!GetRegion())
    return nullptr;
  TRodPropertyCatalogue* catalogue = GetRodPropertyCatalogue(GetRegionType());
  if (!catalogue || i < 0 || i >= catalogue->GetItemCount())
    return nullptr;
  return catalogue->GetAt(i);
}

// Collects the bars of one row, or the corner bars for ROD_POS_CORNER. With flag 0 a corner bar is
// left out of its own row and comes back only as a corner; with another flag an ordinary row keeps
// its end bars. Without a beam no bar is classed as a corner.
int TConcreteSection::GetRodPositions(int row, TRodArray& out, int flag, const IConcreteSectionBeam* beam)
{
  out.clear();
  for (const SRodPosition& rod : m_rods) {
    bool corner = false;
    if (row == ROD_POS_CORNER || flag == 0) {
      TSteelRodProperty* item = rod.barLink ? rod.barLink->GetLayoutItem() : nullptr;
      if (!item && beam)
        item = GetCatalogueItem(rod.catalogueIndex);
      if (beam && item && item->m_poser) {
        const SSectionSideMap map = beam->GetSideMap();
        const int edge = GetRowEdge(RodRow(rod), &map);
        const int n = item->m_poser->CountBars(edge, this);
        const int k = RodIndex(rod);
        // The first and last bars of a row are its corners: of 4 bars, those with index 0 and 3.
        // In a circular section every bar that gets this far counts as one.
        corner = GetRegionType() == REGION_CIRCULAR_SOLID || k == 0 || n == k + 1;
      }
    }
    const int own = RodRow(rod);
    // A bar can also belong to a second row through secondRowCode, and it is then returned for
    // either row.
    if ((row == ROD_POS_CORNER && corner) || (own == row && !corner) ||
        (own != row && rod.secondRowCode == row && !corner))
      out.push_back(rod);
  }
  return 1;
}

// Bounds of the bar centres, not of their surfaces, in axes that start at the line's origin and
// run along it; without a line these are the section axes. The rect stays in those turned axes,
// while the two corners are turned back to section coordinates. corner2 is filled only when
// corner1 is asked for as well. Returns 0 without bars.
int TConcreteSection::GetRodBounds(const T2DSegment* line, T2DPoint* corner1, T2DPoint* corner2,
                                   T2DRect& rect) const
{
  const T2DPoint origin = line ? line->start : T2DPoint(0, 0);
  const T2DPoint dir = line ? line->vector : T2DPoint(1, 0);
  if (m_rods.empty())
    return 0;
  const double a = std::atan2(dir.y, dir.x), s = std::sin(a), c = std::cos(a);
  bool first = true;
  for (const SRodPosition& rod : m_rods) {
    const double dx = rod.x - origin.x, dy = rod.y - origin.y;
    // Rotation by -a: u runs along the line and v to its left.
    const double u = c * dx + s * dy, v = -s * dx + c * dy;
    if (first) {
      rect.x1 = rect.x2 = u;
      rect.y1 = rect.y2 = v;
      first = false;
    } else {
      rect.x1 = std::min(rect.x1, u);
      rect.x2 = std::max(rect.x2, u);
      rect.y1 = std::min(rect.y1, v);
      rect.y2 = std::max(rect.y2, v);
    }
  }
  if (corner1) {
    *corner1 = {c * rect.x1 - s * rect.y1 + origin.x, s * rect.x1 + c * rect.y1 + origin.y};
    if (corner2)
      *corner2 = {c * rect.x2 - s * rect.y2 + origin.x, s * rect.x2 + c * rect.y2 + origin.y};
  }
  return 1;
}

// Takes the cover from the bar's layout item when there is one for this region type, and otherwise
// measures it on the outline. Returns 0 when there is no region or no edge qualifies.
int TConcreteSection::GetRodCover(const SRodPosition& rod, const T2DPoint& direction, int flag,
                                  const IConcreteSectionBeam* beam, double& out)
{
  TRegion* region = GetRegion();
  if (!region)
    return 0;
  out = 0;
  TSteelRodProperty* item = nullptr;
  double own = 0;
  if (rod.barLink) {
    item = rod.barLink->GetLayoutItem();
    own = rod.barLink->GetOwnCover();
  } else {
    item = GetCatalogueItem(rod.catalogueIndex);
  }
  if (item && item->m_sectionType == GetRegionType() && item->m_cover) {
    SSectionSideMap map;
    if (beam)
      map = beam->GetSideMap();
    // A positive cover set on the bar itself takes precedence over that of its edge. Without a
    // beam the edge is found with a default side map.
    out = item->m_cover->GetCover(GetRowEdge(RodRow(rod), &map));
    if (own > 0)
      out = own;
    return 1;
  }
  const T2DRect box = region->GetBoundingRect();
  const double diagonal = std::hypot(box.x2 - box.x1, box.y2 - box.y1);
  // Twice the diagonal carries a ray of unit direction from a bar inside the box past the outline
  // on the far side.
  const double length = std::max(2 * diagonal, 1.0);
  const T2DPoint p(rod.x, rod.y);
  const T2DPoint end(rod.x + length * direction.x, rod.y + length * direction.y);
  const bool anyEdge = direction.x == 0 && direction.y == 0;
  double best = DBL_MAX;
  if (TPolygonArray* polys = region->GetOutline())
    for (const auto& poly : *polys) {
      if (!poly)
        continue;
      const int n = poly->GetSize();
      for (int i = 0; i < n; ++i) {
        const T2DPoint& a = (*poly)[i];
        const T2DPoint& b = (*poly)[(i + 1) % n];
        // The hit only decides whether an edge lies in the asked direction; the distance taken
        // below is perpendicular to the edge, not along the ray. A zero direction skips the test,
        // so the nearest edge on any side counts.
        if (!anyEdge) {
          T2DPoint x1, x2;
          bool hit;
          if (flag == 0) {
            hit = IntersectSegmentWithLine2D(p, end, a, b, &x1, &x2) != 0 &&
                  (x1.x - p.x) * direction.x + (x1.y - p.y) * direction.y >= 0;
          } else {
            hit = IntersectSegments2D(p, end, a, b, &x1, &x2) != 0;
          }
          if (!hit)
            continue;
        }
        T3DPoint foot;
        const T3DPoint p3(p.x, p.y, 0), a3(a.x, a.y, 0), b3(b.x, b.y, 0);
        if (!ProjectPointOnLine3D(p3, a3, b3, &foot))
          continue;
        // An edge counts only if the perpendicular from the bar centre meets it between its ends,
        // within the tolerance.
        if (IsPointOnSegment3D(a3, b3, foot, 1.1920928955078125e-07))
          best = std::min(best, std::hypot(foot.x - p.x, foot.y - p.y));
      }
    }
  if (best == DBL_MAX)
    return 0;
  const int half = rod.IsRectangular() ? rod.secondSize : rod.d;
  // From centre distance to clear cover: a 16 mm bar whose centre is 0.036 from the edge gives
  // 0.036 - 0.008 = 0.028 with a unit factor of 1. A bar that reaches past the edge gives 0, not a
  // negative cover.
  out = std::max(0.0, best - half * GetDisplayUnitFactor(uqLength) / 2000);
  return 1;
}

// Buckling length over the radius of gyration sqrt(I / A). An inertia of 0.0016 and an area of
// 0.12 give a radius of 0.1155, so a length of 3 has a slenderness of about 26. The area must not
// be zero.
double TConcreteSection::GetSlenderness(int flag, const IConcreteSectionBeam& beam) const
{
  const double area = GetArea();
  const double i2 = std::sqrt(GetI22() / area), i1 = std::sqrt(GetI11() / area);
  return flag ? beam.GetBucklingLength(1) / i1 : beam.GetBucklingLength(0) / i2;
}

// ------------------------------------------------------- layout variables

namespace {

struct TShapeVariableContext {
  TRegion* region = nullptr;
  TSteelCover* cover = nullptr;
};

// A curved edge gives its arc length, radius times swept angle, and a straight one the distance to
// the next vertex, with the last edge closing back to vertex 0.
double ExPolygonEdgeLength(const TExPolygon2D& p, int i)
{
  TArcRecord arc;
  if (p.GetArcRecord(i, arc))
    return arc.radius * std::fabs(arc.a1 - arc.a0);
  const int n = p.GetSize();
  const TEx2DPoint& a = p[i];
  const TEx2DPoint& b = p[(i + 1) % n];
  return std::hypot(b.x - a.x, b.y - a.y);
}

// Called by the expression to value a name made of a letter and a number from 1 up: C for a cover,
// D for an edge of the cover polygons, L for an edge of the outline. Unknown letters, numbers out
// of range and absent data give 0, not an error.
double ShapeVariable(void* context, const std::string& name, int*)
{
  const auto* c = static_cast<const TShapeVariableContext*>(context);
  if (name.size() < 2)
    return 0;
  const int j = std::atoi(name.c_str() + 1);
  if (j <= 0)
    return 0;
  switch (name[0]) {
  case 'C':
    return c->cover && j <= c->cover->GetCoverCount()
               ? c->cover->GetCover(j - 1) * GetDisplayUnitFactor(uqLength)
               : 0.0;
  case 'D': {
    if (!c->cover)
      return 0;
    int k = j - 1;
    const TExArrayPolygon2D& polys = c->cover->GetCoverPolygons();
    for (int i = 0; i < polys.GetSize(); ++i) {
      const TExPolygon2D* p = polys.GetAt(i);
      if (!p)
        continue;
      if (k < p->GetEdgeCount())
        return ExPolygonEdgeLength(*p, k);
      k -= p->GetEdgeCount();
    }
    return 0;
  }
  case 'L': {
    TPolygonArray* polys = c->region ? c->region->GetOutline() : nullptr;
    if (!polys)
      return 0;
    // Edges are numbered on through the polygons. With two outlines of 4 vertices, L6 starts as k
    // = 5, drops to 1 after the first outline and so gives the second edge of the second.
    int k = j - 1;
    for (const auto& p : *polys) {
      if (!p)
        continue;
      const int n = p->GetSize();
      if (k < n)
        return Distance2D((*p)[k], (*p)[(k + 1) % n]);
      k -= n;
    }
    return 0;
  }
  default:
    return 0;
  }
}

} // namespace

int TConcreteSection::RegisterShapeVariables(TExpression& expression, TSteelCover& cover)
{
  TRegion* region = GetRegion();
  if (!region)
    return 0;
  // Must come first: the number of D variables registered below is counted from these polygons.
  cover.BuildCoverPolygons(this);
  // The expression keeps the context pointer beyond this call: one context
  // per region and cover, kept for the program's life.
  static std::vector<std::unique_ptr<TShapeVariableContext>> contexts;
  TShapeVariableContext* context = nullptr;
  for (const auto& c : contexts)
    if (c->region == region && c->cover == &cover)
      context = c.get();
  if (!context) {
    // Each context is allocated on its own, so the pointers already given to expressions stay
    // valid when the vector grows.
    contexts.push_back(std::make_unique<TShapeVariableContext>(TShapeVariableContext{region, &cover}));
    context = contexts.back().get();
  }
  char name[16];
  int vertices = 0;
  if (TPolygonArray* polys = region->GetOutline())
    for (const auto& p : *polys)
      if (p)
        vertices += p->GetSize();
  for (int i = 1; i <= vertices; ++i) {
    std::snprintf(name, sizeof name, "L%d", i);
    expression.AddVariable(name, context, ShapeVariable);
  }
  for (int i = 1; i <= cover.GetCoverCount(); ++i) {
    std::snprintf(name, sizeof name, "C%d", i);
    expression.AddVariable(name, context, ShapeVariable);
  }
  int edges = 0;
  const TExArrayPolygon2D& polys = cover.GetCoverPolygons();
  for (int i = 0; i < polys.GetSize(); ++i)
    if (polys.GetAt(i))
      edges += polys.GetAt(i)->GetEdgeCount();
  for (int i = 1; i <= edges; ++i) {
    std::snprintf(name, sizeof name, "D%d", i);
    expression.AddVariable(name, context, ShapeVariable);
  }
  return 1;
}

// ---------------------------------------------------------- circular solid

int TConcreteCircularSolid::GetSpecialRows(std::vector<int>& list, const IConcreteSectionBeam*)
{
  list.clear();
  list.push_back(ROD_POS_TOP);
  return 1;
}

// Codes without the flag are edge numbers already and pass through; of the flagged ones 0x8000 and
// 0x8001 map to edges 0 and 1, and 0x8004 has no edge.
int TConcreteCircularSolid::GetRowEdge(int row, const SSectionSideMap*)
{
  if (!(row & ROD_POS_FLAG))
    return row;
  switch (row) {
  case 0x8000:
    return 0;
  case 0x8001:
    return 1;
  case 0x8004:
    return -1;
  default:
    return row;
  }
}

int TConcreteCircularSolid::GetRowOfPosition(int position, const IConcreteSectionBeam* beam)
{
  if (!(position & ROD_POS_FLAG)) {
    // Plain positions run over eight places: 0 to 2 belong to row 2, 3 to row 1, 4 to 6 to row 3
    // and 7 to row 0.
    static const int rows[8] = {2, 2, 2, 1, 3, 3, 3, 0};
    return position >= 0 && position < 8 ? rows[position] : -1;
  }
  // A logical position: its side value (top 1, bottom 2, right 0, left 3)
  // is looked up among the first four mapped sides of the beam.
  static const int sideValue[4] = {1, 2, 0, 3};
  const int k = position & ~ROD_POS_FLAG;
  if (k > 3 || !beam)
    return -1;
  int mapped[9];
  beam->MapSectionSide(mapped);
  // Example: the first logical position looks for the value 1; if the beam maps its sides as 0, 1,
  // 2, 3, the match is at j = 1 and row 1 is returned.
  for (int j = 0; j < 4; ++j)
    if (mapped[j] == sideValue[k])
      return j;
  return -1;
}

int TConcreteCircularSolid::GetRowGuides(const TPolygon2D& outline, std::vector<T2DSegment>& segments,
                                         std::vector<int>& flags)
{
  segments.clear();
  flags.clear();
  if (outline.GetSize() < 8)
    return 0;
  // Two edges of an outline with at least 8 vertices serve as guides. The second is taken
  // backwards, from vertex 0 to 7, so that on a regular octagon both run in the same direction.
  segments.push_back({outline[3], outline[4] - outline[3]});
  flags.push_back(1);
  segments.push_back({outline[0], outline[7] - outline[0]});
  flags.push_back(0);
  return 1;
}

int TConcreteCircularSolid::GetSubRows(int row, std::vector<int>& list)
{
  list.clear();
  // The corner position stands for the top row here, the one special row of this shape; other rows
  // have no sub-rows.
  if (row == ROD_POS_CORNER)
    list.push_back(ROD_POS_TOP);
  return list.empty() ? 0 : 1;
}

int TConcreteCircularSolid::InitRodRows(TRodPoserType* layout, int a, int b)
{
  if (!layout)
    return 0;
  layout->SetEvenRowFlagged(0, a, b);
  return 1;
}

// ----------------------------------------------------------- default regions

std::unique_ptr<TRegion> CreateDefaultConcreteRegion(int type)
{
  // The sizes below are scaled by this factor before they reach the region. A type without a case
  // gives a null pointer, which the caller has to expect.
  const double u = GetBaseUnitInverse(uqLength);
  std::unique_ptr<TRegion> r;
  switch (type) {
  case REGION_CIRCULAR_SOLID:
    r = std::make_unique<TCircularSolidRegion>();
    r->SetDimensions(0.4 * u, 0, 0, 0, 0, 0);
    break;
  case REGION_RECT_SOLID:
    r = std::make_unique<TRectSolidRegion>();
    r->SetDimensions(0.3 * u, 0.4 * u, 0, 0, 0, 0);
    break;
  case REGION_SIMPLE_T:
    r = std::make_unique<TSimplexTRegion>();
    r->SetDimensions(0.4 * u, 0.5 * u, 0.2 * u, 0.2 * u, 0, 0);
    break;
  case REGION_L:
    r = std::make_unique<TSimplexLRegion>();
    r->SetDimensions(0.5 * u, 0.4 * u, 0.2 * u, 0.2 * u, 0, 0);
    break;
  case REGION_I:
    r = std::make_unique<TIRegion>();
    r->SetDimensions(0.5 * u, 0.4 * u, 0.15 * u, 0.15 * u, 0.15 * u, 0.4 * u);
    break;
  case REGION_RECT_L_LEFT:
  case REGION_RECT_L_RIGHT: {
    auto l = std::make_unique<TRectLRegion>(type == REGION_RECT_L_RIGHT);
    l->SetDimensions(0.5 * u, 0.4 * u, 0.2 * u, 0.2 * u, 0, 0);
    r = std::move(l);
    break;
  }
  default:
    break;
  }
  return r;
}

// ------------------------------------------------------------------ globals

void SetGlobalSectionObject(std::unique_ptr<CObject> object)
{
  // Takes ownership and destroys the object set before, so pointers obtained from
  // GetGlobalSectionObject do not survive this call.
  g_globalObject = std::move(object);
}

CObject* GetGlobalSectionObject()
{
  return g_globalObject.get();
}

void FreeGlobalSectionObject()
{
  g_globalObject.reset();
}

// Frees the shared registries and catalogues, so catalogue items obtained earlier, for example
// from GetCatalogueItem, must no longer be used.
void FreeSectionGlobals()
{
  FreeRefRuleRegistry();
  FreeHangerPropertyCatalogues();
  FreeRodPropertyCatalogues();
  FreeGlobalSectionObject();
  FreeCheckMessages();
}
