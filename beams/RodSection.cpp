// The concrete beam's longitudinal bars at an abscissa: which bars cross
// the section plane there and where, where the bar layout changes, and
// which bar numbers of a row are taken along a stretch.
#include <algorithm>
#include <cmath>

#include "beams/ConcreteBeam.h"
#include "beams/SteelRod.h"
#include "foundation/Units.h"
#include "materials/RodPoser.h"
#include "materials/SteelRodProperty.h"
#include "rcsection/ConcreteSection.h"
#include "rcsection/RodPlacement.h"
#include "sections/Region.h"

namespace {

// Cuts a concrete beam's linked steel rods with a plane at a distance along the beam and answers
// questions from that cut. GetRodPositionsAt does the cutting and leaves its result in the
// concrete section's rod position array, which the range query and the group builder then read.
// That array is shared state: a new cut replaces it, and the break point collection and the point
// search empty it, so results needed later must be copied first. The range query takes its
// stations from the break points, cuts at those inside the range and gathers the bar numbers
// already in use.
constexpr double kTolerance = 1.1920928955078125e-7;
// Stations either side of a change of the bars.
constexpr double kStationGap = 0.00001;

// A vector of zero length gives a default point, which avoids the division by zero.
T3DPoint UnitOf(const T3DPoint& v)
{
  const double l = v.Length();
  return l > 0 ? ScaleVector3D(1 / l, v) : T3DPoint();
}

// Links of other kinds are passed over, and a beam without a link list gives an empty vector.
std::vector<TSteelRod*> LinkedRods(TConcreteBeam& beam)
{
  std::vector<TSteelRod*> rods;
  if (beam.HasLinkList())
    for (TParameter* p : beam.GetLinks())
      if (auto* rod = dynamic_cast<TSteelRod*>(p))
        rods.push_back(rod);
  return rods;
}

} // namespace

// The result is null when the beam has no section or one of another kind.
TConcreteSection* TConcreteBeam::GetConcreteSection() const
{
  return dynamic_cast<TConcreteSection*>(GetSection());
}

SSectionSideMap TConcreteBeam::GetSectionSideMap() const
{
  SSectionSideMap map;
  map.Init(GetRollAngle(), IsPillar() != 0, GetAxisSign() > 0);
  return map;
}

T3DFrame TConcreteBeam::GetStartFaceFrame() const
{
  const SEndZone& z = m_zones[0];
  T3DFrame f;
  f.SetFromThreePoints(z.Origin, z.Origin.Add(z.FaceAxis1), z.Origin.Add(z.FaceAxis2));
  return f;
}

// Returns false only when there is no concrete section or no link list; true with an empty array
// means that no bar was found at x. The abscissa is also stored in m_sectionAbscissa.
bool TConcreteBeam::GetRodPositionsAt(double x, bool sectionOnly, bool withHooks)
{
  TConcreteSection* section = GetConcreteSection();
  if (!section || !HasLinkList())
    return false;
  m_sectionAbscissa = x;
  TRodArray& out = section->GetRodPositionArray();
  out.clear();
  T3DPoint p, q;
  GetEnds(p, q);
  // With a negative axis sign the ends are swapped, so x is measured from the other end of the
  // beam.
  const bool negative = GetAxisSign() < 0;
  if (negative)
    std::swap(p, q);
  const T3DPoint u = UnitOf(q.Subtract(p));
  const T3DPoint r = p.Add(GetOffsetVector()).Add(ScaleVector3D(x, u));
  T3DPoint axis1, axis2, direction;
  ComputeAxisFrame(axis1, axis2, direction);
  T3DFrame beamFrame;
  beamFrame.SetFromThreePoints(p, p.Add(axis1), p.Add(axis2));
  // The cutting plane passes through r, the offset axis point at x, and is spanned by the two
  // local axes. A point's z in this frame is therefore its signed distance from the cut.
  T3DFrame plane;
  plane.SetFromThreePoints(r, r.Add(GetLocalAxis(0)), r.Add(GetLocalAxis(1)));
  const double length = GetLength();
  for (TSteelRod* rod : LinkedRods(*this)) {
    if (rod->Groups.empty() || rod->Groups.front()->Pieces.empty())
      continue;
    T3DFrame t;
    rod->GetGroupPlacement(0, t);
    // The first group's path and placement stand for the whole rod; the other groups add only
    // their bars.
    const TRodPieceArray& pieces = rod->Groups.front()->Pieces;
    // Distance of a path point along the beam, in the same sense as x.
    const auto along = [&](size_t i) {
      const double z = TransformPoint(beamFrame.m, TransformPointRowMajor(t.m, pieces[i].Point)).z;
      return negative ? -z : z;
    };
    // The piece count serves as the mark for "no piece found".
    size_t taken = pieces.size();
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
      const double z0 = along(i), z1 = along(i + 1);
      // Pieces are half open, so a joint belongs to the piece that starts there: with pieces 0 to
      // 2 and 2 to 5, x = 2 takes the second. A piece that reaches the beam's end also takes x at
      // that end, and a rod's last piece takes its own end point, so a bar stopping at 3 still
      // counts at 3.
      if ((z0 <= x && (x < z1 || z1 >= length - kTolerance)) ||
          (i + 2 == pieces.size() && x == z1 && x > 0)) {
        taken = i;
        break;
      }
    }
    if (taken == pieces.size())
      continue;
    const int flags = pieces[taken].Flags;
    // The flags of the piece that was hit decide for the rod as a whole, before its groups are
    // looked at.
    if ((sectionOnly && !(flags & rpSection)) || (!withHooks && (flags & rpHook)))
      continue;
    for (const auto& group : rod->Groups) {
      const TRodDefList* defs = group->GetFirstDefs();
      if (!defs)
        continue;
      for (size_t k = 0; k < defs->size(); ++k) {
        const SRodDef& bar = (*defs)[k];
        const T3DPoint offset(bar.position.x, bar.position.y, 0);
        const T3DPoint a =
            TransformPoint(plane.m, TransformPointRowMajor(t.m, pieces[taken].Point.Add(offset)));
        const T3DPoint b =
            TransformPoint(plane.m, TransformPointRowMajor(t.m, pieces[taken + 1].Point.Add(offset)));
        // A piece parallel to the plane has no single crossing point, and the division below would
        // be by zero.
        if (a.z == b.z)
          continue;
        // Share of the way from a to b at which z becomes zero. With a.z = -1 and b.z = 3 it is
        // 0.25, so x values of 0 and 8 give 2.
        const double s = -a.z / (b.z - a.z);
        SRodPosition rec;
        rec.x = a.x + s * (b.x - a.x);
        rec.y = a.y + s * (b.y - a.y);
        rec.d = bar.diameter;
        // The index counts within the group's own list and starts again at 0 for the next group;
        // rowCode carries the bar's key.
        rec.firstIndex = int(k);
        rec.barLink = rod;
        rec.secondRowCode = rod->SideCode;
        rec.rowCode = bar.key;
        rec.catalogueIndex = rod->RodIndex;
        out.push_back(rec);
      }
    }
  }
  return true;
}

// Returns 0 without a concrete section or link list, otherwise 1. The result can still be empty:
// when no rod gives a value, the beam's ends are not added either.
int TConcreteBeam::CollectRodBreakPoints(std::vector<double>& out, bool split)
{
  out.clear();
  TConcreteSection* section = GetConcreteSection();
  if (!section || !HasLinkList())
    return 0;
  section->GetRodPositionArray().clear();
  const double length = GetLength();
  const double eps = kTolerance / GetBaseUnitInverse(0);
  T3DPoint start, end;
  GetEnds(start, end);
  std::vector<double> values;
  for (TSteelRod* rod : LinkedRods(*this)) {
    if (rod->Groups.empty() || rod->Groups.front()->Pieces.empty())
      continue;
    const TSRGroup& g = *rod->Groups.front();
    // The beam's start measured in the group's frame, so that subtracting it turns path heights
    // into distances from the start.
    const double z0 = TransformPoint(g.Frame.m, start).z;
    for (size_t i = 0; i + 1 < g.Pieces.size(); ++i) {
      // These are the pieces that a cut with sectionOnly set and hooks left out would also pass
      // over.
      if (!(g.Pieces[i].Flags & rpSection) || (g.Pieces[i].Flags & rpHook))
        continue;
      for (size_t j : {i, i + 1}) {
        const double z = g.Pieces[j].Point.z - z0;
        // A point at or past the beam's end is dropped here; the end itself is added once below.
        if (z >= -eps && z < length)
          values.push_back(z);
      }
    }
  }
  if (values.empty())
    return 1;
  values.push_back(0);
  values.push_back(length);
  std::sort(values.begin(), values.end());
  std::vector<double> kept;
  // Sorting has put near-equal values side by side, so comparing with the last kept one is enough
  // to merge them.
  for (double v : values)
    if (kept.empty() || std::fabs(v - kept.back()) > kTolerance)
      kept.push_back(v);
  if (!split || kept.size() < 2) {
    out = kept;
    return 1;
  }
  // Each inner break becomes two stations, one just before and one just after it, while the ends
  // stay single: 0, 2, 5 gives 0, 1.99999, 2.00001, 5.
  out.push_back(kept.front());
  for (size_t i = 1; i + 1 < kept.size(); ++i) {
    out.push_back(kept[i] - kStationGap);
    out.push_back(kept[i] + kStationGap);
  }
  out.push_back(kept.back());
  return 1;
}

// The bounds a and b are fractions of the beam's length. Numbers are added to what out already
// holds, and the result is true when out ends up empty, that is, when no number is taken.
bool TConcreteBeam::GetRodPositionsInRange(double a, double b, TSteelRodProperty* layout, int sideCode,
                                           int diameter, std::vector<unsigned>& out)
{
  // A range that shrinks to a point at either end of the beam is not examined.
  if ((std::fabs(a) < kTolerance && std::fabs(b) < kTolerance) ||
      (std::fabs(a - 1) < kTolerance && std::fabs(b - 1) < kTolerance))
    return out.empty();
  const double length = GetLength();
  const double xa = a * length, xb = b * length;
  std::vector<double> stations;
  CollectRodBreakPoints(stations, false);
  stations.push_back(xa);
  stations.push_back(xb);
  std::sort(stations.begin(), stations.end());
  std::vector<SRodPosition> obstacles;
  bool first = true;
  double previous = 0;
  for (double v : stations) {
    // Stations count from xa up to but not including xb, each value once. For length 5, a = 0.2, b
    // = 0.6 and breaks 0, 2, 5, the cuts are made at 1 and 2.
    if (v < xa || v >= xb || (!first && v == previous))
      continue;
    first = false;
    previous = v;
    if (!GetRodPositionsAt(v, true, false))
      continue;
    for (const SRodPosition& p : GetConcreteSection()->GetRodPositionArray()) {
      auto* rod = static_cast<TSteelRod*>(p.barLink);
      if (!rod)
        continue;
      // Bars of the same row and layout occupy their own number directly. The others are copied as
      // obstacles, because the next cut overwrites the section's array.
      if (p.secondRowCode == sideCode && rod->GetRodProperty() == layout)
        out.push_back(unsigned(p.rowCode) & 0xFFFF);
      else
        obstacles.push_back(p);
    }
  }
  TConcreteSection* section = GetConcreteSection();
  // Obstacles carry numbers of other rows, so the full row is laid out with the given diameter and
  // each place is tested against them.
  if (!obstacles.empty() && section && layout && layout->m_poser) {
    const SSectionSideMap map = GetSectionSideMap();
    const int row = section->GetPoserRow(sideCode, &map);
    const int n = layout->m_poser->CountBars(row, section);
    if (n > 0) {
      TRodGroupArray groups;
      SRodGroup g;
      g.Set(n, diameter, 0, 0);
      groups.Add(g);
      std::vector<unsigned> bars;
      for (int i = 0; i < n; ++i)
        bars.push_back(unsigned(i));
      TRodPositionSet placed;
      if (PlaceRowBars(section, &map, groups, layout, bars, sideCode, placed)) {
        // The diameter is in thousandths of the base unit: 16 gives 0.016 times the unit factor. A
        // place is taken when the centres are closer than this one diameter.
        const double reach = diameter / 1000.0 * GetBaseUnitInverse(0);
        for (const SRodPosition& bar : placed.positions)
          for (const SRodPosition& o : obstacles)
            if (std::hypot(bar.x - o.x, bar.y - o.y) < reach)
              out.push_back(unsigned(bar.rowCode) & 0xFFFF);
      }
    }
  }
  // The same bar is usually met at several stations, and unique removes only neighbours, so the
  // sort must come first.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out.empty();
}

// The groups are made with new and handed over as plain pointers, so the caller must delete them.
// Clearing out does not delete groups left in it from before.
bool TConcreteBeam::BuildRodDefGroupsAt(double x, std::vector<TRodDefGroup*>& out)
{
  out.clear();
  if (!GetRodPositionsAt(x, true, false))
    return false;
  // The section can be used without a test here, since a successful cut implies that it exists.
  const TRodArray& positions = GetConcreteSection()->GetRodPositionArray();
  const ISteelRodLink* current = nullptr;
  for (const SRodPosition& p : positions) {
    auto* rod = static_cast<TSteelRod*>(p.barLink);
    if (!rod)
      continue;
    // A new group starts when the rod changes. This works because the cut appends the bars of one
    // rod in one unbroken run.
    if (out.empty() || p.barLink != current) {
      current = p.barLink;
      auto* group = new TRodDefGroup;
      group->SetSideCode(rod->SideCode);
      const int type = rod->GetSectionTypeCode();
      if (type >= 0 && rod->RodIndex >= 0 && !group->SetSelection(type, rod->RodIndex, 1)) {
        int& ref = group->GetSelectionRef(type);
        // The end marker is a shared object that stands for "no such entry", so it must not be
        // written to.
        if (&ref != &CatalogueEndMarker())
          ref = rod->RodIndex;
      }
      out.push_back(group);
    }
    SRodDef def;
    def.position = {p.x, p.y};
    def.diameter = p.d;
    def.key = p.rowCode;
    out.back()->GetDefs().push_back(def);
  }
  return true;
}

// Adds to out without clearing it, and leaves out rods that are already there.
int TConcreteBeam::CollectRods(std::vector<TSteelRod*>& out)
{
  if (!HasLinkList())
    return 0;
  for (TSteelRod* rod : LinkedRods(*this))
    if (std::find(out.begin(), out.end(), rod) == out.end())
      out.push_back(rod);
  return 1;
}

// Looks for a bar whose position in the group matches the point and whose rod spans z. The index
// is written only on a hit and counts within the group where the bar was found.
TSteelRod* TConcreteBeam::FindRodAtPoint(double z, const T2DPoint& point, int& index)
{
  TConcreteSection* section = GetConcreteSection();
  if (!section || !HasLinkList())
    return nullptr;
  section->GetRodPositionArray().clear();
  T3DPoint start, end;
  GetEnds(start, end);
  for (TSteelRod* rod : LinkedRods(*this)) {
    if (rod->Groups.empty() || rod->Groups.front()->Pieces.empty())
      continue;
    const TSRGroup& g = *rod->Groups.front();
    const double z0 = TransformPoint(g.Frame.m, start).z;
    bool inside = false;
    // Spans are half open, so z exactly at the end of the last piece is outside.
    for (size_t i = 0; i + 1 < g.Pieces.size() && !inside; ++i)
      inside = g.Pieces[i].Point.z - z0 <= z && z < g.Pieces[i + 1].Point.z - z0;
    if (!inside)
      continue;
    for (const auto& group : rod->Groups)
      if (const TRodDefList* defs = group->GetFirstDefs())
        for (size_t k = 0; k < defs->size(); ++k)
          if (std::hypot((*defs)[k].position.x - point.x, (*defs)[k].position.y - point.y) < kTolerance) {
            index = int(k);
            return rod;
          }
  }
  return nullptr;
}
