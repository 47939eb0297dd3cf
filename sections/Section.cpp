/*
 * Combines a section's own property record with its region: a positive entry of the record wins,
 * else the region's property block answers. Moduli, extreme stresses and bounds are found by
 * walking contour vertices, and the stress at a point comes from an evaluator installed from
 * outside. Drawing runs from Draw through DrawParts to the region, under a view turn that undoes
 * itself. The solids are derived data: Serialize rebuilds them after loading, while SetRegion,
 * Clone and CopyValues leave that to a call of BuildSolids.
 */
#include "sections/Section.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "foundation/ClassManager.h"
#include "foundation/DoubleDCInterface.h"
#include "foundation/Units.h"
#include "graphics/DoubleDC.h"
#include "graphics/ViewState.h"
#include "platform/core/Archive.h"
#include "sections/GeometryClassManager.h"

IMPLEMENT_SERIAL(TSection, TCatElement, 1)

namespace {
const CRuntimeClass* s_sectionPageClass = nullptr;
}

void SetSectionPageClass(const CRuntimeClass* page)
{
  s_sectionPageClass = page;
}

const CRuntimeClass* TSection::GetPageClass(int index) const
{
  // Concrete and other derived sections are edited on pages of their own.
  if (index != 0 || GetRuntimeClass() != RUNTIME_CLASS(TSection))
    return nullptr;
  return s_sectionPageClass;
}

// Both hooks are shared by all sections and start null, so the methods that use them test them
// first.
ISectionStressEvaluator* TSection::s_stressEvaluator = nullptr;
TBeamSolidBuilder TSection::s_solidBuilder = nullptr;

namespace {
constexpr std::uint32_t kCurrentColour = 0xFF000000;
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kGreen = 0x008000;
constexpr int kNoStressEvaluator = 2;
} // namespace

TSection::TSection() = default;
TSection::TSection(std::unique_ptr<TRegion> region) : m_region(std::move(region)) {}
TSection::~TSection() = default;

int TSection::SetEntry(int entry, double v)
{
  // Written as a negated test so that NaN is refused too. Zero is accepted and in effect removes
  // an override, since GetOverridden takes only positive entries from the record.
  if (!(v >= 0) || !std::isfinite(v))
    return 0;
  m_record[entry] = v;
  return 1;
}

double TSection::GetOverridden(int entry, double none) const
{
  if (m_record[entry] > 0)
    return m_record[entry];
  if (m_region)
    return m_region->GetPropertyBlock()[entry];
  return none;
}

void TSection::SetRegion(std::unique_ptr<TRegion> region)
{
  m_region = std::move(region);
}

void TSection::CopyValues(const TCatElement& other, int withLinks)
{
  TCatElement::CopyValues(other, withLinks);
  if (const auto* section = dynamic_cast<const TSection*>(&other)) {
    m_record = section->m_record;
    if (section->m_region)
      m_region = section->m_region->Clone();
  }
}

std::unique_ptr<TSection> TSection::Clone(TSection* target) const
{
  std::unique_ptr<TSection> created;
  // Without a target the new section is returned and belongs to the caller. With one, the target
  // is filled and the result is null. The fields of the catalogue element are not copied here,
  // unlike in CopyValues.
  if (!target) {
    created = std::make_unique<TSection>();
    target = created.get();
  }
  target->m_record = m_record;
  if (m_region)
    target->m_region = m_region->Clone();
  return created;
}

// ---------------------------------------------------------------- moduli

double TSection::GetElasticModulus(bool first, double* top, double* bottom) const
{
  // A modulus is the inertia over a vertex's distance from the coordinate axis, taken over the
  // contours of the region. An inertia of 6000 with y from -10 to 20 gives top 300 and bottom 600,
  // and returns the smaller, 300.
  const double inertia = first ? GetI11() : GetI22();
  if (top)
    *top = 0;
  if (bottom)
    *bottom = 0;
  // The getters give -1 when neither the record nor a region has an inertia.
  if (inertia < 0)
    return -1;
  double smallest = DBL_MAX;
  double lo = DBL_MAX, hi = -DBL_MAX;
  const TPolygonArray* outline = m_region ? m_region->GetPolygonArray() : nullptr;
  if (outline)
    for (const auto& c : *outline) {
      if (!c)
        continue;
      for (const T2DPoint& p : *c) {
        const double v = first ? p.y : p.x;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        // A vertex on the axis has no lever arm and would divide by zero.
        if (v != 0)
          smallest = std::min(smallest, std::fabs(inertia / v));
      }
    }
  // False when no vertex was met: top and bottom then stay 0 and the result is DBL_MAX.
  if (lo <= hi) {
    if (top)
      *top = hi != 0 ? std::fabs(inertia / hi) : DBL_MAX;
    if (bottom)
      *bottom = lo != 0 ? std::fabs(inertia / lo) : DBL_MAX;
  }
  return smallest;
}

double TSection::GetElasticModulus1(double* top, double* bottom) const
{
  return GetElasticModulus(true, top, bottom);
}

double TSection::GetElasticModulus2(double* top, double* bottom) const
{
  return GetElasticModulus(false, top, bottom);
}

// ---------------------------------------------------------------- stress

int TSection::GetShearDataX(const T2DPoint& point, double& moment, double& chord, T2DPoint& direction)
{
  // Set before the region is asked, so the caller gets a direction even without one.
  direction = {1, 0};
  return m_region ? m_region->GetShearData(0, point, moment, chord, direction) : 0;
}

int TSection::GetShearDataY(const T2DPoint& point, double& moment, double& chord, T2DPoint& direction)
{
  direction = {1, 0};
  return m_region ? m_region->GetShearData(1, point, moment, chord, direction) : 0;
}

int TSection::GetStressAtPoint(const std::string& quantity, const double* forces, const T2DPoint& point,
                               double& value)
{
  if (!s_stressEvaluator)
    return kNoStressEvaluator;
  return s_stressEvaluator->GetStress(*this, quantity, forces, point, value);
}

int TSection::GetExtremeStress(const std::string& quantity, const double* forces, bool largest, T2DPoint& point,
                               double& value)
{
  // Starts at the far end of the float range, so that an ordinary first value replaces it. The
  // search tries the vertices of the first contour and no points between them.
  double kept = largest ? -3.4028235e38 : 3.4028235e38;
  if (m_region) {
    if (quantity == kVonMises)
      return 3;
    const TPolygonArray* outline = m_region->GetOutline();
    if (outline && !outline->empty() && (*outline)[0])
      for (const T2DPoint& p : *(*outline)[0]) {
        double v = 0;
        // The first failing vertex ends the search with its code. By then point may hold an
        // earlier vertex, but value has not been written.
        if (const int code = GetStressAtPoint(quantity, forces, p, v))
          return code;
        if (largest ? v > kept : v < kept) {
          kept = v;
          point = p;
        }
      }
    value = kept;
    return 0;
  }
  if (quantity == kAxialStress) {
    // A section without a region still has the area of its record: a force of 1000 on an area of
    // 50 gives 20. GetArea returns -1 when no area was set, which the next test catches together
    // with zero.
    const double area = GetArea();
    if (!(area > 0))
      return 257;
    // The axial force is component 4 of the six.
    value = forces[4] / area;
  }
  return 0;
}

T2DRect TSection::GetBoundsAlong(const T2DPoint& start, const T2DPoint& direction, T2DPoint* first,
                                 T2DPoint* second) const
{
  T2DRect box;
  box.SetEmpty();
  // Each vertex is shifted to start and turned by -a, so that x runs along the line. For direction
  // (0,1), a vertex 5 above start lands at x = 5, y = 0.
  const double a = std::atan2(direction.y, direction.x);
  const double c = std::cos(a), s = std::sin(a);
  const TPolygonArray* outline = m_region ? m_region->GetPolygonArray() : nullptr;
  if (outline && !outline->empty() && (*outline)[0])
    for (const T2DPoint& p : *(*outline)[0]) {
      const T2DPoint q = p - start;
      const double x = q.x * c + q.y * s, y = -q.x * s + q.y * c;
      box.x1 = std::min(box.x1, x);
      box.y1 = std::min(box.y1, y);
      box.x2 = std::max(box.x2, x);
      box.y2 = std::max(box.y2, y);
    }
  // The inverse turn. The two corners are opposite ends of the box in the line's frame, so in
  // world axes the first need not be the lower left one.
  auto world = [&](double x, double y) { return T2DPoint(start.x + x * c - y * s, start.y + x * s + y * c); };
  if (first)
    *first = world(box.x1, box.y1);
  if (second)
    *second = world(box.x2, box.y2);
  return box;
}

// --------------------------------------------------------------- drawing

void TSection::DrawRegion(IDoubleDC& dc)
{
  if (m_region)
    m_region->DrawOutline(dc);
}

void TSection::Draw(IDoubleDC& dc, double textHeight, double angle, int flags, const std::string& quantity,
                    const double* forces)
{
  dc.SetColor(1, kCurrentColour);
  // Must stay a named local: the turn lasts until Draw returns, and its destructor restores the
  // matrix even if a part throws.
  TViewTurn turn(dc, angle);
  DrawParts(dc, textHeight, flags, quantity, forces);
}

TSection::TViewTurn::TViewTurn(IDoubleDC& dc, double angle)
{
  auto* window = dynamic_cast<TDoubleDC*>(&dc);
  m_view = window ? window->GetViewState() : nullptr;
  if (!m_view)
    return;
  // The push comes first so that the pop can bring the old matrix back. Rotate is given degrees:
  // an angle of pi / 2 becomes 90.
  m_view->PushMatrix();
  m_view->GetCurrentMatrix().Rotate(angle * 180.0 / std::numbers::pi, T3DPoint(0, 0, 1));
}

TSection::TViewTurn::~TViewTurn()
{
  if (m_view)
    m_view->PopMatrix();
}

void TSection::DrawParts(IDoubleDC& dc, double textHeight, int flags, const std::string& quantity,
                         const double* forces)
{
  DrawRegion(dc);
  if (!m_region)
    return;
  if (flags & SECTION_DRAW_LABELS) {
    // Names win over names with values when both flags are set, and neither has an effect without
    // SECTION_DRAW_LABELS.
    const int mode = (flags & SECTION_DRAW_NAMES) ? 3 : (flags & SECTION_DRAW_NAMES_VALUES) ? 2 : 1;
    m_region->DrawWithLabels(dc, mode, textHeight, 1);
  }
  if ((flags & SECTION_DRAW_CHECK_RESULTS) && forces && !quantity.empty() && quantity != "Ness. par.")
    DrawCheckResults(dc, quantity, forces, flags);
  if (flags & SECTION_DRAW_ELLIPSE) {
    // Each overlay puts the current colour back, so that the next one and the caller do not
    // inherit it.
    dc.SetColor(1, kRed);
    m_region->DrawInertiaEllipse(dc);
    dc.SetColor(1, kCurrentColour);
  }
  if (flags & SECTION_DRAW_AXES) {
    dc.SetColor(1, kGreen);
    dc.SetColor(3, kGreen);
    m_region->DrawPrincipalAxes(dc, "1", "2", 1);
    dc.SetColor(1, kCurrentColour);
    dc.SetColor(3, kCurrentColour);
  }
}

int TSection::BuildSolids()
{
  if (!m_region || !s_solidBuilder)
    return 0;
  // Length 1 makes z a relative abscissa, so one solid serves beams of different lengths.
  m_plainSolid = s_solidBuilder(*m_region, 1, 1, false);
  m_refinedSolid = s_solidBuilder(*m_region, 1, kRefinedSegments, true);
  return 0;
}

void InflateSectionViewRect(T2DRect& rect)
{
  const double f = GetDisplayUnitFactor(uqLength);
  rect.x1 *= f;
  rect.y1 *= f;
  rect.x2 *= f;
  rect.y2 *= f;
  // The margins use the size after the change of unit. With factor 1, a square from -1 to 1 gets x
  // from -2.86 to 2.86 and y from -1.76 to 2.64; the factor 1.3 acts about x = 0.
  const double w = rect.x2 - rect.x1, h = rect.y2 - rect.y1;
  rect.x1 -= 0.6 * w;
  rect.x2 += 0.6 * w;
  rect.y1 -= 0.6 * h;
  rect.y2 += 0.6 * h;
  rect.x1 *= 1.3;
  rect.x2 *= 1.3;
  const double h2 = rect.y2 - rect.y1;
  rect.y1 += 0.1 * h2;
  rect.y2 += 0.1 * h2;
}

// ------------------------------------------------------------- file form

void TSection::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    // The loading branch reads in this same order: element, record, region flag, region. A change
    // here needs its match there.
    TCatElement::Serialize(ar);
    m_record.Serialize(ar, kGeometryClassVersion);
    ar << static_cast<std::int32_t>(m_region ? 1 : 0);
    if (m_region)
      WriteObjectById(ar, *m_region);
    return;
  }
  // Read into a scratch section, so that a damaged file changes nothing.
  TSection read;
  read.TCatElement::Serialize(ar);
  read.m_record.Serialize(ar, GetClassFileVersion(kGeometryManagerNumber));
  for (double v : read.m_record.v)
    if (!std::isfinite(v))
      throw CArchiveException(CArchiveException::badData, "a section holds a value that is not a number");
  std::int32_t hasRegion;
  ar >> hasRegion;
  if (hasRegion)
    read.m_region = ReadObjectById<TRegion>(ar, RUNTIME_CLASS(TRegion));
  // Reading and checking are over, so the section may change now. The base version is called on
  // purpose: the override would clone the region, which is moved instead.
  TCatElement::CopyValues(read, 0);
  m_record = read.m_record;
  m_region = std::move(read.m_region);
  // The file does not hold the solids, so they are made again from the region just read.
  BuildSolids();
}
