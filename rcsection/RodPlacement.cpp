/*
 * Turns bar counts and diameters into bar centres in the plane of a section, by two routes. With a
 * layout, a side code is taken as one row or expanded into several codes, and both cases end in
 * the same one-row routine, which reads the row's segments, moves each bar off them by its own
 * radius and stamps it with a key. Without a layout, the centres come straight from one side of a
 * contour. Both routes check their inputs before they touch the output, so a refused call leaves
 * it unchanged. A separate parameter class keeps the placed bars of a rod and archives them.
 */
#include "rcsection/RodPlacement.h"

#include <cmath>

#include "foundation/Intersections.h"
#include "foundation/Units.h"
#include "materials/CatalogueLinks.h"
#include "materials/SteelCover.h"
#include "materials/SteelRodProperty.h"
#include "platform/core/Archive.h"
#include "rcsection/ConcreteSection.h"

IMPLEMENT_SERIAL(TRodDefGroup, TParameter, 1)

namespace {

// The side code for which PlaceMultiRowBars picks end bars itself and ignores the caller's bar
// list.
constexpr int kAllSides = 0x8004;
// acos(0.5) is a third of pi.
const double kPi = 3 * std::acos(0.5);

// Half the diameter, taken from millimetres to metres and then scaled by the length unit's factor:
// 16 mm gives 0.008 times GetBaseUnitInverse(0).
double BarRadius(int diameter)
{
  return diameter * GetBaseUnitInverse(0) / 2000;
}

T2DPoint Unit(const T2DPoint& v)
{
  // A zero vector comes back unchanged instead of being divided by zero, so Shifted along a zero
  // direction leaves its point where it was.
  const double l = std::hypot(v.x, v.y);
  return l > 0 ? T2DPoint{v.x / l, v.y / l} : v;
}

T2DPoint LeftNormal(const T2DPoint& v)
{
  return {-v.y, v.x};
}

// The line through p along d, moved sideways by `by` along d's left normal.
T2DPoint Shifted(const T2DPoint& p, const T2DPoint& d, double by)
{
  const T2DPoint n = LeftNormal(Unit(d));
  return {p.x + by * n.x, p.y + by * n.y};
}

// The diameter of bar i of the groups (the last group's beyond them).
int DiameterOfBar(const TRodGroupArray& groups, int i)
{
  return groups.GetBarRecord(i).Diameter;
}

// The placement code dereferences the section, the rows and the cover without further tests, so
// each entry point must pass this check first.
bool HasPlacementInputs(TConcreteSection* section, const TRodGroupArray& groups, TSteelRodProperty* layout,
                        const std::vector<unsigned>& bars)
{
  return section && layout && layout->m_poser && layout->m_cover && groups.GetSize() > 0 && !bars.empty();
}

// One row, the code not expanded; appends to out.
void PlaceOneRow(TConcreteSection& section, const SSectionSideMap* beamInfo, const TRodGroupArray& groups,
                 TSteelRodProperty& layout, const std::vector<unsigned>& bars, int sideCode, TRodArray& out,
                 std::vector<unsigned>* skipped)
{
  TRodPoserType& poser = *layout.m_poser;
  const int row = section.GetPoserRow(sideCode, beamInfo);
  const int alignment = poser.GetRowAlignment(row);
  // Sign of the move across the row: alignment 1 gives +1, alignment 2 gives -1, and any other
  // value leaves the bars centred on the row line.
  const int u0 = alignment == 1 ? 1 : (alignment == 2 ? -1 : 0);
  std::vector<T2DSegment> segs;
  poser.ComputeRowPositions(&section, layout.m_cover.get(), row, 0.0, segs);
  const int o = TRodPoserType::GetSideOrientation(&section, row);
  T2DPoint s{1, 0};
  // The row's direction runs from the first bar's start to the last one's. With a single bar the
  // span is zero, so l1 below stays on the bar's start and gets no sideways move.
  if (!segs.empty()) {
    const T2DPoint span = segs.back().start - segs.front().start;
    s = std::hypot(span.x, span.y) < 1e-10 ? span : Unit(span);
  }
  const TRodPoserRow* items = poser.GetRow(row);
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const unsigned n = bars[i];
    int item = 0, place = 0;
    // A row shortened since the bar was numbered (or whose bars could not
    // all be placed) has no position for it.
    if (n >= segs.size() || !items || !poser.FindBarItem(row, static_cast<int>(n), item, place) || item < 0 ||
        item >= static_cast<int>(items->size()) || !(*items)[item]) {
      if (skipped)
        skipped->push_back(n);
      continue;
    }
    const int flags = (*items)[item]->m_flags;
    const T2DSegment& seg = segs[n];
    // The diameter goes by the place in the list, not by the bar number: for bars {0, 5}, bar 5
    // takes the diameter of bar 1 of the groups. A skipped bar still uses up its place, so the
    // later ones keep theirs.
    const int diameter = DiameterOfBar(groups, static_cast<int>(i));
    const double r = BarRadius(diameter);
    int v = 0;
    // Only the bar at place 0 of its item is moved sideways by the shift flags; the item's other
    // bars stay on their own segment line.
    if (place == 0)
      v = (flags & ROD_SHIFT_PLUS) ? 1 : ((flags & ROD_SHIFT_MINUS) ? -1 : 0);
    v *= o;
    T2DPoint centre;
    // A circular item has no row line to align with, so the centre goes one radius along the
    // segment's vector and the bar's edge touches the segment's start.
    if (flags & ROD_CIRCULAR) {
      const T2DPoint inward = Unit(seg.vector);
      centre = {seg.start.x + r * inward.x, seg.start.y + r * inward.y};
    } else {
      int u = o * u0;
      if (flags & ROD_NUMBER_FROM_END)
        u = -u;
      // The centre is where two shifted lines cross: the row line moved by r * u and the bar's
      // segment line moved by r * v. With start (2, 0), s (1, 0), vector (0, 1), r 0.01 and u = v
      // = 1, l1 is (2, 0.01), l2 is (1.99, 0) and the centre is (1.99, 0.01). If the lines do not
      // cross, only the sideways move is kept.
      const T2DPoint l1 = Shifted(seg.start, s, r * u);
      const T2DPoint l2 = Shifted(seg.start, seg.vector, r * v);
      if (!IntersectLines2D(l1, s, l2, seg.vector, centre))
        centre = l2;
    }
    SRodPosition rod;
    rod.SetPosition(centre);
    rod.d = diameter;
    // Side code 2 and bar 5 give 0x00020005. The shift is done unsigned because a code such as
    // 0x8004 would reach the sign bit of an int.
    rod.SetBarKey(static_cast<int>((static_cast<unsigned>(sideCode) << 16) | (n & 0xFFFF)));
    out.push_back(rod);
  }
}

} // namespace

TRodPositionSet InitRodPositionSet()
{
  return TRodPositionSet();
}

bool PlaceRowBars(TConcreteSection* section, const SSectionSideMap* beamInfo, const TRodGroupArray& groups,
                  TSteelRodProperty* layout, const std::vector<unsigned>& bars, int sideCode,
                  TRodPositionSet& out, std::vector<unsigned>* skipped)
{
  if (!HasPlacementInputs(section, groups, layout, bars))
    return false;
  out.positions.clear();
  std::vector<int> codes;
  if (section->ExpandPoserRow(sideCode, codes))
    return PlaceMultiRowBars(section, beamInfo, codes, groups, layout, bars, sideCode, out, skipped);
  PlaceOneRow(*section, beamInfo, groups, *layout, bars, sideCode, out.positions, skipped);
  return true;
}

bool PlaceMultiRowBars(TConcreteSection* section, const SSectionSideMap* beamInfo,
                       const std::vector<int>& codes, const TRodGroupArray& groups, TSteelRodProperty* layout,
                       const std::vector<unsigned>& bars, int sideCode, TRodPositionSet& out,
                       std::vector<unsigned>* skipped)
{
  if (!HasPlacementInputs(section, groups, layout, bars))
    return false;
  TRodPoserType& poser = *layout->m_poser;
  // Rows are gathered here and swapped in at the end. Each bar's key carries the code of its own
  // row, not the combined code that was asked for.
  TRodArray collected;
  if (sideCode == kAllSides) {
    const int rows = poser.GetRowCount();
    if (rows % 2 == 1) {
      // One bar per row, at the end where the side begins: with 4 bars, bar 0 on a forward side
      // and bar 3 on a backward one. Each call passes a list of one, so all these bars take the
      // diameter of bar 0 of the groups.
      for (int k = 0; k < rows; ++k) {
        const int count = poser.CountBars(k, section);
        const bool forward = TRodPoserType::GetSideOrientation(section, k) > 0;
        const unsigned bar = forward || count < 1 ? 0u : static_cast<unsigned>(count - 1);
        PlaceOneRow(*section, beamInfo, groups, *layout, {bar}, k, collected, skipped);
      }
    } else {
      for (const int e : codes) {
        const int count = poser.CountBars(section->GetPoserRow(e, beamInfo), section);
        // A row of one bar has the same first and last bar, so the second end is added only above
        // one; otherwise that bar would be placed twice.
        std::vector<unsigned> ends{0u};
        if (count > 1)
          ends.push_back(static_cast<unsigned>(count - 1));
        PlaceOneRow(*section, beamInfo, groups, *layout, ends, e, collected, skipped);
      }
    }
  } else {
    for (const int e : codes)
      PlaceOneRow(*section, beamInfo, groups, *layout, bars, e, collected, skipped);
  }
  out.positions.swap(collected);
  return true;
}

bool BuildSectionRowGroups(TConcreteSection* section, const SSectionSideMap* beamInfo,
                           TSteelRodProperty* layout, int row, int diameter, TRodPositionSet& out)
{
  if (!section || !layout || !layout->m_poser)
    return false;
  const int count = layout->m_poser->CountBars(row, section);
  if (count <= 0)
    return false;
  TRodGroupArray groups;
  SRodGroup group;
  // The group's count is capped at the 16-bit maximum. Bars past it still get the right diameter,
  // because numbers beyond the groups take the last group's and there is only this one.
  group.Set(count > INT16_MAX ? INT16_MAX : count, diameter, 0.0, 0);
  groups.SetAtGrow(0, group);
  std::vector<unsigned> bars(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    bars[static_cast<std::size_t>(i)] = static_cast<unsigned>(i);
  return PlaceRowBars(section, beamInfo, groups, layout, bars, row, out);
}

bool PlaceSectionBars(const TRodGroupArray& groups, const TExArrayPolygon2D& contours, int side,
                      int cornerMode, int normalSide, TRodPositionSet& out)
{
  const int g = groups.GetTotalCount();
  if (contours.GetSize() == 0 || g <= 0 || side < 0)
    return false;
  const TExPolygon2D* contour = nullptr;
  int local = side;
  // Takes each contour's side count off until the number falls inside one: with contours of 4 and
  // 3 sides, side 5 becomes side 1 of the second. A null contour counts as having no sides.
  for (int k = 0; k < contours.GetSize(); ++k) {
    const TExPolygon2D* c = contours.GetAt(k);
    const int n = c ? c->GetSize() : 0;
    if (local < n) {
      contour = c;
      break;
    }
    local -= n;
  }
  if (!contour)
    return false;
  out.positions.clear();
  const int n = contour->GetSize();
  const T2DPoint p0 = (*contour)[local].Point(), p1 = (*contour)[(local + 1) % n].Point();
  const T2DPoint d = p1 - p0;
  const double length = std::hypot(d.x, d.y);
  const T2DPoint along = Unit(d);
  T2DPoint normal{0, 0};
  if (normalSide == 1)
    normal = LeftNormal(along);
  else if (normalSide != 0)
    normal = {along.y, -along.x};
  // Only the position and diameter are set; there is no layout row here to build a bar key from.
  auto add = [&out](const T2DPoint& centre, int diameter) {
    SRodPosition rod;
    rod.SetPosition(centre);
    rod.d = diameter;
    out.positions.push_back(rod);
  };
  const bool corners = cornerMode != 0 && g > 1;
  TArcRecord arc;
  if (corners && (*contour)[local].bulge != 0 && contour->GetArcRecord(local, arc)) {
    // A whole circle held as two half arcs still spreads its bars all round.
    double span = arc.a1 - arc.a0;
    T2DPoint centre;
    double radius;
    if (GetWholeCircle(*contour, centre, radius))
      span = span < 0 ? -2 * kPi : 2 * kPi;
    for (int i = 0; i < g; ++i) {
      const int diameter = DiameterOfBar(groups, i);
      // Dividing by g rather than g - 1 keeps the last bar off the first on a whole circle: 4 bars
      // over 2 pi stand at 0, pi/2, pi and 3 pi/2.
      const double angle = i * span / g;
      const double radius = arc.radius - BarRadius(diameter);
      add({arc.centre.x + radius * std::cos(angle), arc.centre.y + radius * std::sin(angle)}, diameter);
    }
    return true;
  }
  auto offsetBy = [&](double r) { return T2DPoint{normal.x * r, normal.y * r}; };
  if (corners) {
    const int d0 = DiameterOfBar(groups, 0), dl = DiameterOfBar(groups, g - 1);
    const double r0 = BarRadius(d0), rl = BarRadius(dl);
    const T2DPoint q = (*contour)[(local + n - 1) % n].Point();
    const T2DPoint toQ = q - p0;
    // The side and the one before it are both moved left by the bar's radius and crossed. toQ runs
    // against the contour's direction, hence the minus sign. For corner (0, 0) with neighbours (1,
    // 0) and (0, 1) and r0 0.01, the centre is (0.01, 0.01).
    const T2DPoint a1 = Shifted(p0, d, r0), a2 = Shifted(p0, toQ, -r0);
    T2DPoint first;
    if (!IntersectLines2D(a1, d, a2, toQ, first))
      first = a1;
    add(first, d0);
    const T2DPoint s = (*contour)[(local + 2) % n].Point();
    const T2DPoint toS = s - p1;
    const T2DPoint b1 = Shifted(p0, d, rl), b2 = Shifted(p1, toS, rl);
    T2DPoint last;
    if (!IntersectLines2D(b1, d, b2, toS, last))
      last = b2;
    add(last, dl);
    // The inner bars follow both corner bars in the output, so bar g - 1 sits at index 1 and the
    // positions are not in bar order. A side of length 3 with 4 bars puts the inner ones at 1 and
    // 2.
    for (int j = 1; j <= g - 2; ++j) {
      const int diameter = DiameterOfBar(groups, j);
      const T2DPoint shift = offsetBy(BarRadius(diameter));
      const double t = j * length / (g - 1);
      add({p0.x + along.x * t + shift.x, p0.y + along.y * t + shift.y}, diameter);
    }
    return true;
  }
  for (int k = 0; k < g; ++k) {
    const int diameter = DiameterOfBar(groups, k);
    const T2DPoint shift = offsetBy(BarRadius(diameter));
    // g bars leave g + 1 equal gaps, the end ones included: 3 bars on a length of 4 stand at 1, 2
    // and 3.
    const double t = (k + 1) * length / (g + 1);
    add({p0.x + along.x * t + shift.x, p0.y + along.y * t + shift.y}, diameter);
  }
  return true;
}

// ------------------------------------------------------------ TRodDefGroup

void TRodDefGroup::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << static_cast<std::int32_t>(m_defs.size());
    for (const SRodDef& def : m_defs)
      ar << def.position.x << def.position.y << static_cast<std::int32_t>(def.diameter)
         << static_cast<std::int32_t>(def.key);
    ar << static_cast<std::int32_t>(m_sideCode) << static_cast<std::int32_t>(m_catalogueIndex);
    return;
  }
  std::int32_t count;
  ar >> count;
  if (count < 0)
    throw CArchiveException(CArchiveException::badData, "bar group with a negative bar count");
  // The count is checked against the bytes left before the vector is sized, so a corrupt count
  // cannot cause a huge allocation.
  ar.CheckCount(count, kRodDefBytes);
  std::vector<SRodDef> defs(static_cast<std::size_t>(count));
  for (SRodDef& def : defs) {
    std::int32_t diameter, key;
    ar >> def.position.x >> def.position.y >> diameter >> key;
    if (!std::isfinite(def.position.x) || !std::isfinite(def.position.y))
      throw CArchiveException(CArchiveException::badData, "bar group with a position that is not a number");
    def.diameter = diameter;
    def.key = key;
  }
  std::int32_t sideCode, catalogueIndex;
  ar >> sideCode >> catalogueIndex;
  // Members change only after the last read has succeeded; an exception thrown earlier drops just
  // the local copies.
  m_defs.swap(defs);
  m_sideCode = sideCode;
  m_catalogueIndex = catalogueIndex;
}

int TRodDefGroup::Notify(int code, int a, std::intptr_t b)
{
  OnCatalogueChange(code, a, b);
  return TParameter::Notify(code, a, b);
}

int& TRodDefGroup::GetSelectionRef(int catalogue)
{
  // The link table decides which index answers for the catalogue. The result is a reference, so a
  // caller can change the stored selection through it.
  return RodDefGroupCatalogueLinks().IndexRef(catalogue, m_catalogueIndex);
}

const std::vector<CElementCatalogue*>& TRodDefGroup::GetCatalogues() const
{
  return RodDefGroupCatalogueLinks().GetCatalogues();
}

const std::vector<const CRuntimeClass*>& TRodDefGroup::GetElementClasses() const
{
  return RodDefGroupCatalogueLinks().GetElementClasses();
}
