/*
 * Keeps one cover distance per section side and derives from them the contours that lie at those
 * distances from the section's outline. Distances are stored in metres and converted with
 * GetBaseUnitInverse on the way in and out, while the contours are in the base unit. Setting a
 * cover leads to BuildCoverPolygons, which reads the section's region afresh, so after a change of
 * geometry it has to run again before contours are read or drawn. The list of local covers is
 * shared by all objects and overrides stored distances only during such a rebuild.
 */
#include "materials/SteelCover.h"

#include <cmath>

#include "foundation/ClassManager.h"
#include "foundation/DoubleDCInterface.h"
#include "foundation/Units.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"
#include "sections/Region.h"
#include "sections/Section.h"

IMPLEMENT_SERIAL(TSteelCover, CObject, 1)

namespace {

// A contour that is one whole circle, in either of its two forms.
bool IsWholeCircle(const TExPolygon2D& contour)
{
  // This form must be caught before the loop, which recognises only circles made of arc segments.
  if (contour.IsCircle())
    return true;
  T2DPoint centre0;
  double radius0 = 0;
  for (int i = 0; i < contour.GetSize(); ++i) {
    T2DPoint centre, start, end;
    double radius, a0, a1;
    int direction;
    // One straight segment is enough to rule out a circle; the arcs must also share centre and
    // radius within 1e-9.
    if (!contour.GetArc(i, centre, start, end, radius, a0, a1, direction))
      return false;
    if (i == 0) {
      centre0 = centre;
      radius0 = radius;
    } else if (std::fabs(centre.x - centre0.x) > 1e-9 || std::fabs(centre.y - centre0.y) > 1e-9 ||
               std::fabs(radius - radius0) > 1e-9) {
      return false;
    }
  }
  return contour.GetSize() > 0;
}

} // namespace

bool GetWholeCircle(const TExPolygon2D& contour, T2DPoint& centre, double& radius)
{
  if (!IsWholeCircle(contour))
    return false;
  if (contour.IsCircle()) {
    centre = contour.CircleCentre();
    // In the single-circle form the first vertex's bulge field holds the radius, possibly signed,
    // hence the absolute value.
    radius = std::fabs(contour[0].bulge);
    return true;
  }
  T2DPoint start, end;
  double a0, a1;
  int direction;
  return contour.GetArc(0, centre, start, end, radius, a0, a1, direction) != 0;
}

namespace {

bool HasArcContours(TRegion& region)
{
  return region.GetContourSet().GetSize() > 0;
}

} // namespace

std::vector<SLocalCover>& GetLocalCovers()
{
  // One list for the whole program: entries stay in force for every later rebuild until
  // ClearLocalCovers is called.
  static std::vector<SLocalCover> covers;
  return covers;
}

void ClearLocalCovers()
{
  GetLocalCovers().clear();
}

// The value is in metres and kind is the index of the side it applies to; adding an entry does not
// rebuild any contour by itself.
void AddLocalCover(double value, int kind)
{
  if (kind >= 0)
    GetLocalCovers().push_back({value, kind});
}

namespace {

long long g_coverRebuilds = 0;

} // namespace

long long GetCoverRebuildCount()
{
  return g_coverRebuilds;
}

void TSteelCover::Clear()
{
  m_polygons.RemoveAll();
  m_covers.clear();
}

// The numbering implied here must match the one BuildCoverPolygons uses to hand out distances:
// contours in order, null ones taking no numbers. The contour set, when not empty, takes
// precedence over the outline.
int TSteelCover::CountSides(TSection* section)
{
  TRegion* region = section ? section->GetRegion() : nullptr;
  if (!region)
    return 0;
  if (HasArcContours(*region)) {
    // A full circle is one side, however many vertices hold it.
    const TExArrayPolygon2D& contours = region->GetContourSet();
    int sides = 0;
    for (int k = 0; k < contours.GetSize(); ++k)
      if (const TExPolygon2D* contour = contours.GetAt(k))
        sides += IsWholeCircle(*contour) ? 1 : contour->GetSize();
    return sides;
  }
  int sides = 0;
  if (TPolygonArray* outline = region->GetOutline())
    for (const auto& polygon : *outline)
      if (polygon)
        sides += static_cast<int>(polygon->GetSize());
  return sides;
}

bool TSteelCover::SetUniformCover(TSection* section, double value)
{
  // Clearing comes first, so a call without a section or region returns false and leaves no covers
  // at all.
  Clear();
  if (!section || !section->GetRegion())
    return false;
  // With 100 base units to the metre, a value of 2.5 is stored as 0.025 for each side.
  m_covers.assign(CountSides(section), value / GetBaseUnitInverse(0));
  BuildCoverPolygons(section);
  return true;
}

double TSteelCover::GetCover(int side) const
{
  // A single stored value answers for any index, even one out of range; otherwise an unknown side
  // gives 0.
  if (m_covers.size() == 1)
    return m_covers[0] * GetBaseUnitInverse(0);
  if (side < 0 || side >= GetCoverCount())
    return 0;
  return m_covers[side] * GetBaseUnitInverse(0);
}

bool TSteelCover::SetCover(double value, int side, TSection* section)
{
  if (side < 0 || side >= GetCoverCount())
    return false;
  const double stored = value / GetBaseUnitInverse(0);
  // Exact comparison in metres, taken before the overwrite. The contours are rebuilt even when
  // nothing changed, but without a section they keep their former shape.
  const bool changed = m_covers[side] != stored;
  m_covers[side] = stored;
  if (section)
    BuildCoverPolygons(section);
  return changed;
}

int TSteelCover::BuildCoverPolygons(TSection* section)
{
  // Counts every call, including those that end early for want of a region.
  ++g_coverRebuilds;
  m_polygons.RemoveAll();
  TRegion* region = section ? section->GetRegion() : nullptr;
  if (!region)
    return 1;
  const int sides = CountSides(section);
  const double unit = GetBaseUnitInverse(0);
  // One distance per side. A layout made for a section with fewer sides
  // (or a single value meant for all) leaves sides without a cover of
  // their own: they take side 0's rather than none.
  static std::vector<double> working;
  // The buffer is static and keeps its memory between calls, so each entry is reset here.
  working.assign(sides > 0 ? sides : 0, 0.0);
  // For example, stored covers 0.03 and 0.05 on a four-sided section give 0.03, 0.05, 0.03 and
  // 0.03, each times the unit.
  for (int i = 0; i < sides; ++i)
    if (!m_covers.empty())
      working[i] = (i < GetCoverCount() ? m_covers[i] : m_covers[0]) * unit;
  // Of several entries for one side the last wins. An entry needs a stored cover at its index, so
  // a layout with a single value accepts overrides for side 0 only.
  for (const SLocalCover& local : GetLocalCovers())
    if (local.value > 0 && local.kind >= 0 && local.kind < GetCoverCount() && local.kind < sides)
      working[local.kind] = local.value * unit;
  if (HasArcContours(*region)) {
    // Contours with arcs take one distance for all their sides, that of side 0.
    const double d = working.empty() ? 0.0 : working[0];
    const TExArrayPolygon2D& contours = region->GetContourSet();
    for (int k = 0; k < contours.GetSize(); ++k) {
      TExPolygon2D* contour = contours.GetAt(k);
      auto out = std::make_unique<TExPolygon2D>();
      if (!contour)
        continue;
      // A whole circle shrinks about its centre; a collapsed one adds nothing.
      T2DPoint centre, start, end;
      double radius = 0, a0, a1;
      int direction;
      // Only circles made of arcs come this way, and GetArc supplies their centre and radius
      // within the condition. A radius of 30 with a distance of 3 gives a circle of 27.
      if (IsWholeCircle(*contour) && !contour->IsCircle() &&
          contour->GetArc(0, centre, start, end, radius, a0, a1, direction)) {
        if (BuildCircleContour(centre, radius - d, *out, true))
          m_polygons.Add(std::move(out));
      } else if (contour->OffsetContour(*out, d, nullptr)) {
        m_polygons.Add(std::move(out));
      }
    }
    return 1;
  }
  TPolygonArray* outline = region->GetOutline();
  if (!outline)
    return 1;
  int first = 0;
  for (const auto& polygon : *outline) {
    if (!polygon)
      continue;
    const int n = static_cast<int>(polygon->GetSize());
    TExPolygon2D contour;
    contour.CopyConstruct(*polygon);
    auto out = std::make_unique<TExPolygon2D>();
    // The offset reads one distance per side from the polygon's own stretch of the buffer, so the
    // whole stretch must lie within it.
    if (n >= 2 && first + n <= sides && contour.OffsetContour(*out, 0.0, working.data() + first))
      m_polygons.Add(std::move(out));
    // Advances even when the offset failed, so later polygons keep their own distances: after a
    // polygon of 4 sides the next starts at entry 4.
    first += n;
  }
  return 1;
}

int TSteelCover::GetSideSegment(int side, T2DSegment& out) const
{
  const TExPolygon2D* polygon = m_polygons.GetSize() > 0 ? m_polygons.GetAt(0) : nullptr;
  if (!polygon || side < 0 || side >= polygon->GetSize())
    return 0;
  const int n = polygon->GetSize();
  out.start = (*polygon)[side].Point();
  // The modulo closes the polygon: with 4 vertices, side 3 runs from vertex 3 back to vertex 0.
  out.vector = (*polygon)[(side + 1) % n].Point() - out.start;
  return 1;
}

std::unique_ptr<TSteelCover> TSteelCover::Clone() const
{
  auto copy = std::make_unique<TSteelCover>();
  // The contours are copied along with the distances, so the copy is usable without a section to
  // rebuild from.
  copy->m_polygons.Assign(m_polygons);
  copy->m_covers = m_covers;
  return copy;
}

void TSteelCover::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    m_polygons.Serialize(ar);
    ar.WriteCount(m_covers.size());
    for (double v : m_covers)
      ar << v;
    return;
  }
  const int version = GetClassFileVersion(kMaterialManagerNumber);
  // Everything is read into locals and handed over at the end, so an exception on damaged data
  // leaves the object as it was.
  TExArrayPolygon2D polygons;
  if (version >= kCoverContoursFrom) {
    polygons.Serialize(ar);
  } else {
    std::int32_t count;
    ar >> count;
    if (count < 0)
      throw CArchiveException(CArchiveException::badData, "cover with a negative polygon count");
    // Each polygon takes at least 8 bytes, its two 32-bit integers; checking before the loop stops
    // a damaged count early. Points below take 16 bytes, two doubles.
    ar.CheckCount(count, 8);
    TPolygonArray legacy;
    for (std::int32_t i = 0; i < count; ++i) {
      std::int32_t vertices, closed;
      // The closed value is read only to keep the archive position right.
      ar >> vertices >> closed;
      if (vertices < 0)
        throw CArchiveException(CArchiveException::badData, "cover polygon with a negative vertex count");
      ar.CheckCount(vertices, 16);
      auto polygon = std::make_unique<TPolygon2D>();
      for (std::int32_t v = 0; v < vertices; ++v) {
        T2DPoint p;
        ar >> p.x >> p.y;
        polygon->Add(p);
      }
      legacy.push_back(std::move(polygon));
    }
    polygons.ConstructFromContours(legacy);
  }
  const std::uint64_t count = ar.ReadCount(sizeof(double));
  std::vector<double> covers(count);
  for (double& v : covers) {
    ar >> v;
    if (!std::isfinite(v))
      throw CArchiveException(CArchiveException::badData, "cover that is not a number");
    // Older files hold covers in the base unit, which are brought to metres here.
    if (version < kCoverInMetresFrom)
      v /= GetBaseUnitInverse(0);
  }
  m_polygons.Assign(polygons);
  m_covers.swap(covers);
}

void TSteelCover::Draw(IDoubleDC& dc) const
{
  dc.SetColor(1, 0xFF0000);
  const int previous = dc.SetLineType(2);
  m_polygons.Draw(dc);
  // The line type returns to what the caller had, whereas the colour is set to a fixed value.
  dc.SetLineType(previous);
  dc.SetColor(1, 0xFF000000);
}
