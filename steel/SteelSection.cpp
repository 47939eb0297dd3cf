/*
 * Implements the steel section on top of TPostSection: stress points, shear centre and warping
 * values, integration by the solver, cached shear stresses and stress diagrams. A new region or
 * new dimensions rebuild the points and then call ComputeShearCentre, whose version here gives
 * plain fallback values. AskAndIntegrate can replace these with the solver's, and a flag in
 * m_attribute records that this is still pending. The fast stress helper is dropped whenever
 * values it may depend on change. Diagrams clear the static s_drawing, which sends shear queries
 * past the cache until the drawing ends.
 */
#include "steel/SteelSection.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "foundation/ClassManager.h"
#include "foundation/DoubleDCInterface.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"
#include "platform/core/MessageSink.h"
#include "steel/SectionStressHelper.h"
#include "steel/SectionTorsionAnalysis.h"

IMPLEMENT_SERIAL(TSteelSection, TPostSection, 1)

int TSteelSection::s_drawing = 1;

namespace {

// Raised while the integration question is up.
bool s_asking = false;

T2DPoint Mul(const T2DPoint& p, double s)
{
  return {p.x * s, p.y * s};
}

// Compares squared distances, so no root is needed; a point exactly kEps away does not match.
bool Near(const T2DPoint& a, double x, double y)
{
  const double dx = a.x - x, dy = a.y - y;
  return dx * dx + dy * dy < TSteelSection::kEps * TSteelSection::kEps;
}

} // namespace

// Bit 1 of joinedMask marks the start as joined and bit 2 the end, so 3 means both. Thickness and
// kind are the same at both ends, while offsets and values are separate.
TMidlinePlate::TMidlinePlate(const T2DPoint& start, const T2DPoint& end, double thickness, int kind,
                             int joinedMask, double offset1, double offset2, double value1, double value2)
{
  ends[0] = {start, thickness, offset1, value1, kind, joinedMask & 1 ? 1 : 0};
  ends[1] = {end, thickness, offset2, value2, kind, joinedMask & 2 ? 1 : 0};
}

TSteelSection::TSteelSection() = default;
TSteelSection::TSteelSection(std::unique_ptr<TRegion> region) : TPostSection(std::move(region)) {}
TSteelSection::~TSteelSection() = default;

// ------------------------------------------------------------ helpers

double TSteelSection::P(int i) const
{
  return m_region ? m_region->GetDimension(i) : 0.0;
}

T2DPoint TSteelSection::Ref() const
{
  // The centroid in the shape's own frame, as the property record keeps it
  // (the region's reference point serves its drawings).
  if (!m_region)
    return {0, 0};
  const TSectionProps& r = m_region->GetPropertyBlock();
  return {r[TSectionProps::RefX], r[TSectionProps::RefY]};
}

// Turns a point given about the centroid by the record's angle, then shifts it by the centroid
// into the shape's own frame. With a quarter turn and a centroid at (1, 1), the point (2, 0)
// becomes (1, 3).
T2DPoint TSteelSection::ToOwn(const T2DPoint& p) const
{
  const double a = m_region ? m_region->GetPropertyBlock()[TSectionProps::Angle] : 0.0;
  const double c = std::cos(a), s = std::sin(a);
  const T2DPoint r = Ref();
  return {p.x * c - p.y * s + r.x, p.x * s + p.y * c + r.y};
}

// True guarantees that the first contour exists and that its vertices below the given count can be
// indexed.
bool TSteelSection::HasShape(int typeCode, int vertices) const
{
  if (!m_region || m_region->GetTypeCode() != typeCode)
    return false;
  const TPolygonArray* outline = m_region->GetOutline();
  return outline && !outline->empty() && (*outline)[0] && (*outline)[0]->GetSize() >= vertices;
}

// The comparison is strict: a wall exactly at the limit does not count, and an empty list gives
// false.
bool TSteelSection::ThickerThanLimit(std::initializer_list<double> walls) const
{
  // Dimensions are held in metres.
  return std::any_of(walls.begin(), walls.end(), [](double t) { return t > kThickWall; });
}

// Area and inertias must be current before the call, because m_ip is worked out from them here. An
// area of 0.01 with the centre at (0.03, 0.04) adds 0.01 * 0.0025 = 0.000025 to the two inertias.
void TSteelSection::SetShearCentre(double xc, double yc, double iw)
{
  m_xc = xc;
  m_yc = yc;
  m_iw = iw;
  m_ip = GetArea() * (xc * xc + yc * yc) + GetI11() + GetI22();
}

// The cache is keyed by point coordinates of the present shape, so it has to go together with the
// points.
void TSteelSection::ClearStressPoints()
{
  m_stressPoints.clear();
  m_shearCache.clear();
}

// Segments no longer than minLength are left out. The start is made relative to the centroid; the
// vector is a difference and needs no shift.
void TSteelSection::AddLine(std::vector<T2DSegment>& lines, const T2DPoint& a, const T2DPoint& b,
                            double minLength) const
{
  const T2DPoint v = b - a;
  if (std::hypot(v.x, v.y) > minLength)
    lines.push_back({a - Ref(), v});
}

void TSteelSection::DropHelper()
{
  m_helper.reset();
}

void TSteelSection::SetIntegrationFlag(bool on)
{
  if (on)
    m_attribute |= kIntegrationFlag;
  else
    m_attribute &= ~kIntegrationFlag;
}

// ------------------------------------------------------- base behaviour

void TSteelSection::AddFirstContourPoints()
{
  // Clearing first means the points are replaced, not added to. Contours after the first, such as
  // those of holes, contribute none.
  ClearStressPoints();
  const TPolygonArray* outline = m_region ? m_region->GetOutline() : nullptr;
  if (outline && !outline->empty() && (*outline)[0])
    for (const T2DPoint& p : *(*outline)[0])
      m_stressPoints.push_back(p);
}

// Takes the vertices of all contours, holes included; without a region the list stays empty.
void TSteelSection::BuildStressPoints()
{
  ClearStressPoints();
  if (!m_region)
    return;
  if (const TPolygonArray* outline = m_region->GetOutline())
    for (const auto& c : *outline)
      if (c)
        for (const T2DPoint& p : *c)
          m_stressPoints.push_back(p);
}

void TSteelSection::ComputePlasticModuli()
{
  // The region's polygon routine already filled 15-18 with its properties.
}

// Fallback with the shear centre at the centroid: the area term of SetShearCentre then vanishes
// and m_ip is just the sum of the inertias. Warping is taken as zero.
int TSteelSection::ComputeShearCentre()
{
  if (m_region)
    ComputePlasticModuli();
  m_xc = m_yc = 0;
  m_ip = GetI11() + GetI22();
  m_iw = 0;
  return 0;
}

int TSteelSection::GetShearLines(const std::string&, std::vector<T2DSegment>&) const
{
  return 0;
}

int TSteelSection::GetMidlinePlates(std::vector<TMidlinePlate>&, double) const
{
  return 0;
}

int TSteelSection::GetTorsionStress(const std::string&, double, const T2DPoint&, TTorsionStress&,
                                    double) const
{
  // A code other than 0 tells the caller that the stress argument was not filled.
  return 2;
}

// ------------------------------------------------------------- values

int TSteelSection::SetArea(double v)
{
  // Setting the value already held keeps the helper and its prepared coefficients. The next three
  // setters follow the same rule.
  if (v != GetArea())
    DropHelper();
  return TPostSection::SetArea(v);
}

int TSteelSection::SetI11(double v)
{
  if (v != GetI11())
    DropHelper();
  return TPostSection::SetI11(v);
}

int TSteelSection::SetI22(double v)
{
  if (v != GetI22())
    DropHelper();
  return TPostSection::SetI22(v);
}

int TSteelSection::SetTorsionConstant(double v)
{
  if (v != GetTorsionConstant())
    DropHelper();
  return TPostSection::SetTorsionConstant(v);
}

void TSteelSection::SetRegion(std::unique_ptr<TRegion> region)
{
  DropHelper();
  // The base must take the new region before the points and the shear centre are rebuilt, since
  // both are read from m_region.
  TPostSection::SetRegion(std::move(region));
  BuildStressPoints();
  ComputeShearCentre();
}

int TSteelSection::SetDimensions(double d1, double d2, double d3, double d4, double d5, double d6)
{
  if (!m_region)
    return ComputeShearCentre();
  const double wanted[6] = {d1, d2, d3, d4, d5, d6};
  // One differing dimension is enough to drop the helper. The points and the shear centre are
  // rebuilt below even when nothing differs.
  for (int i = 0; i < 6; ++i)
    if (wanted[i] != m_region->GetDimension(i)) {
      DropHelper();
      break;
    }
  m_region->SetDimensions(d1, d2, d3, d4, d5, d6);
  BuildStressPoints();
  return ComputeShearCentre();
}

void TSteelSection::CopyValues(const TCatElement& other, int withLinks)
{
  TCatElement::CopyValues(other, withLinks);
  DropHelper();
  const auto* section = dynamic_cast<const TSection*>(&other);
  // The region is cloned, so each section owns its own. A source that is no section, or has no
  // region, leaves this one without a region and without stress points.
  m_region = section && section->GetRegion() ? section->GetRegion()->Clone() : nullptr;
  BuildStressPoints();
  ComputeShearCentre();
}

namespace {
// The page that edits a steel section; the window library puts it in.
const CRuntimeClass* s_pageClass = nullptr;
} // namespace

void SetSteelSectionPageClass(const CRuntimeClass* page)
{
  s_pageClass = page;
}

// Only index 0 has a page, and that is null until SetSteelSectionPageClass has been called.
const CRuntimeClass* TSteelSection::GetPageClass(int index) const
{
  return index == 0 ? s_pageClass : nullptr;
}

std::unique_ptr<TSection> TSteelSection::Clone(TSection* target) const
{
  // The target only supplies the class to create; the copy goes into a new object of that class
  // and the target itself is not filled.
  const CRuntimeClass* cls = target ? target->GetRuntimeClass() : GetRuntimeClass();
  std::unique_ptr<CObject> object(cls->CreateObject());
  auto* created = dynamic_cast<TSection*>(object.get());
  if (!created)
    return nullptr;
  // Ownership moves from the CObject pointer to the section pointer; without the release both
  // would delete the same object.
  object.release();
  std::unique_ptr<TSection> result(created);
  TSection::Clone(created);
  if (auto* steel = dynamic_cast<TSteelSection*>(created)) {
    steel->BuildStressPoints();
    steel->ComputeShearCentre();
    // The recomputation above has just put fallback values in place, so the source's integrated
    // ones are written over them, and only when the source is no longer pending.
    if (!IsIntegrationPending()) {
      // Integrated values survive the copy.
      steel->SetIntegrationFlag(false);
      steel->m_xc = m_xc;
      steel->m_yc = m_yc;
      steel->m_ip = m_ip;
      steel->m_iw = m_iw;
    }
  }
  return result;
}

// -------------------------------------------------------------- files

void TSteelSection::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TPostSection::Serialize(ar);
    ar << static_cast<std::int32_t>(m_stressPoints.size());
    for (const T2DPoint& p : m_stressPoints)
      ar << p.x << p.y;
    return;
  }
  // Everything is read before anything changes.
  TSteelSection read;
  read.TPostSection::Serialize(ar);
  std::int32_t count;
  ar >> count;
  if (count < 0)
    throw CArchiveException(CArchiveException::badData, "a steel section with a negative point count");
  // The count goes through this check, at 16 bytes a point, before the vector is sized from it.
  ar.CheckCount(count, 2 * sizeof(double));
  std::vector<T2DPoint> points(static_cast<size_t>(count));
  for (T2DPoint& p : points) {
    ar >> p.x >> p.y;
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      throw CArchiveException(CArchiveException::badData, "a steel section point that is not a number");
  }
  TCatElement::CopyValues(read, 0);
  m_record = read.m_record;
  m_region = std::move(read.m_region);
  DropHelper();
  m_stressPoints = std::move(points);
  m_shearCache.clear();
  const int version = GetClassFileVersion(kMaterialManagerNumber);
  // Noted before the recomputation and put back after it, so whatever ComputeShearCentre does to
  // the flag, files from kFlagKeptFrom on keep their stored state.
  const bool saved = (m_attribute & kIntegrationFlag) != 0;
  ComputeShearCentre();
  if (version >= kFlagKeptFrom)
    SetIntegrationFlag(saved);
  // Circles from older files get their points from the outline again; other shapes keep the points
  // just read.
  const int code = m_region ? m_region->GetTypeCode() : 0;
  if ((code == REGION_CIRCULAR_SOLID || code == REGION_CIRCULAR_HOLLOW) && version < kCirclePointsFrom)
    BuildStressPoints();
  BuildSolids();
}

// -------------------------------------------------------- integration

int TSteelSection::AskAndIntegrate(bool ask)
{
  // A result of 1 does not prove that the solver ran: it is also returned when no integration is
  // needed, when asking is not allowed and when the user declines. 0 means there was nothing to do
  // or the solver failed. The pending flag is what tells whether integrated values are in.
  if (!m_region || !IsIntegrationPending())
    return 0;
  if (!NeedsIntegration())
    return 1;
  // A message box keeps handling window messages, so this method can be entered again while the
  // question is up; the second call returns instead of opening another box.
  if (!ask || s_asking)
    return 1;
  s_asking = true;
  const int answer = Platform::ShowMessage(
      std::string("La tipologia e le dimensioni degli elementi richiedono un'integrazione per il calcolo di "
                  "alcuni valori. ") +
          "(Centro di taglio, I_w, ecc.). La procedura richiede alcuni secondi. Continuare?",
      Platform::MB_YESNO | Platform::MB_ICONQUESTION);
  s_asking = false;
  if (answer != Platform::IDYES)
    return 1;
  // The flag goes only once the solver's values are in.
  const int result = IntegrateNumerically();
  if (result)
    SetIntegrationFlag(false);
  return result;
}

int TSteelSection::IntegrateNumerically()
{
  if (!m_region)
    return 0;
  // The analysis works on a copy of the outline, so a failure leaves this section's values as they
  // were.
  TSectionTorsionAnalysis analysis(m_region.get());
  std::string why;
  if (!analysis.Analyse(false, &why)) {
    // A section without any contour fails silently; other failures are shown with their reason.
    if (!analysis.empty())
      Platform::ShowMessage("Integrazione numerica non riuscita: " + why +
                                "\nRestano i valori approssimati (centro di taglio, I_w).",
                            Platform::MB_OK | Platform::MB_ICONWARNING);
    return 0;
  }
  // The torsion constant is written straight into the record, past the setter that would have
  // dropped the helper. Area and inertias stay those of the region.
  DropHelper();
  m_record[TSectionProps::Torsion] = analysis.GetPropertyRecord()[TSectionProps::Torsion];
  const double* c = analysis.GetShearCentreRecord();
  m_xc = c[TSectionTorsionAnalysis::kXc];
  m_yc = c[TSectionTorsionAnalysis::kYc];
  m_ip = c[TSectionTorsionAnalysis::kIp];
  m_iw = c[TSectionTorsionAnalysis::kIw];
  return 1;
}

// -1 marks a radius that cannot be formed, and GetSlenderness passes it on. An inertia of 8e-6
// over an area of 2e-3 gives the root of 0.004, about 0.063.
double TSteelSection::GetRadiusOfGyration(bool second) const
{
  const double i = second ? GetI22() : GetI11();
  const double a = GetArea();
  if (i <= 0 || a <= 0)
    return -1;
  return std::sqrt(i / a);
}

double TSteelSection::GetSlenderness(int plane, double length, const double* factors) const
{
  // Plane 0 uses I22 and other planes I11, while the length factor is picked by the plane number
  // itself. A length of 3 with factor 1 and radius 0.05 gives 60.
  const double radius = GetRadiusOfGyration(plane == 0);
  if (radius < 0)
    return -1;
  return length * factors[plane] / radius;
}

// ------------------------------------------------------------ stresses

int TSteelSection::GetStressAtPoint(const std::string& quantity, const double* forces, const T2DPoint& point,
                                    double& value)
{
  // Only the two shear stresses are cached, and only while no diagram is being drawn; the rest
  // goes to the base class.
  const bool v1 = quantity == SteelStress::kTauV1;
  if (s_drawing == 0 || (!v1 && quantity != SteelStress::kTauV2))
    return TPostSection::GetStressAtPoint(quantity, forces, point, value);
  const bool composed = m_region && m_region->GetCompositionType() > 0;
  // Stress is proportional to the shear force, so a cached 2 per unit with a force of 10 gives 20.
  // A zero unit returns plain zero whatever the force is.
  auto scaled = [&](const TShearCacheEntry& e) {
    const double unit = v1 ? e.tauV1 : e.tauV2;
    value = unit == 0 ? 0.0 : unit * forces[v1 ? TSectionForces::V1 : TSectionForces::V2];
  };
  for (const TShearCacheEntry& e : m_shearCache)
    if (Near(point, e.x, e.y)) {
      if (composed)
        return STRESS_COMPOSED;
      scaled(e);
      return 0;
    }
  // Both directions are evaluated with a force of 1, so one entry serves either quantity and later
  // calls with other forces. If either evaluation fails, nothing is cached.
  double unitForces[6];
  std::copy(forces, forces + 6, unitForces);
  unitForces[TSectionForces::V1] = 1;
  unitForces[TSectionForces::V2] = 1;
  double t1 = 0, t2 = 0;
  if (const int r = TPostSection::GetStressAtPoint(SteelStress::kTauV1, unitForces, point, t1))
    return r;
  if (const int r = TPostSection::GetStressAtPoint(SteelStress::kTauV2, unitForces, point, t2))
    return r;
  m_shearCache.push_back({point.x, point.y, t1, t2});
  scaled(m_shearCache.back());
  return 0;
}

int TSteelSection::GetExtremeStress(const std::string& quantity, const double* forces, bool largest,
                                    T2DPoint& point, double& value)
{
  const bool normal = quantity == SteelStress::kSigmaM1 || quantity == SteelStress::kSigmaM2 ||
                      quantity == SteelStress::kSigmaN || quantity == SteelStress::kSigmaNM;
  const bool vm = quantity == SteelStress::kVonMises;
  const bool shear = quantity == SteelStress::kTauV1 || quantity == SteelStress::kTauV2 ||
                     quantity == SteelStress::kTau1MT || quantity == SteelStress::kTau2MT;
  // Normal stresses, unknown quantities and sections without a region are left to the base search.
  if (normal || !m_region || (!vm && !shear))
    return TPostSection::GetExtremeStress(quantity, forces, largest, point, value);
  double kept = largest ? -DBL_MAX : DBL_MAX;
  bool composed = false;
  // For von Mises a composed section does not stop the scan: the extreme is still found and the
  // code is returned at the end. For the shear stresses it ends the search like other non-zero
  // codes. Of equal values the first one visited is kept.
  auto visit = [&](const T2DPoint& p) -> int {
    double v = 0;
    const int r = GetStressAtPoint(quantity, forces, p, v);
    if (r == STRESS_COMPOSED && vm)
      composed = true;
    else if (r)
      return r;
    if (largest ? v > kept : v < kept) {
      kept = v;
      point = p;
    }
    return 0;
  };
  // Von Mises also scans the outline vertices, ahead of the stress points that serve all the
  // quantities handled here.
  if (vm)
    if (const TPolygonArray* outline = m_region->GetOutline())
      for (const auto& c : *outline)
        if (c)
          for (const T2DPoint& p : *c)
            if (const int r = visit(p))
              return r;
  // A copy: evaluating may not change the points, but the cache grows.
  const std::vector<T2DPoint> points = m_stressPoints;
  for (const T2DPoint& p : points)
    if (const int r = visit(p))
      return r;
  value = kept;
  return composed ? STRESS_COMPOSED : 0;
}

int TSteelSection::PrepareFastStress()
{
  // Each call makes a fresh helper with no area reduction. The stress points go in as its extra
  // points, so they must be built before the coefficients are prepared.
  m_helper = std::make_unique<TSectionStressHelper>(this, 0.0);
  if (m_stressPoints.empty())
    BuildStressPoints();
  return m_helper->PrepareCoefficients(m_stressPoints);
}

int TSteelSection::GetPerimeterStations(std::vector<T2DPoint>& points, std::vector<unsigned>& ends) const
{
  if (!m_region)
    return 0;
  const TPolygonArray* outline = m_region->GetPolygonArray();
  if (!outline || outline->empty())
    return 0;
  // Stations are appended contour by contour, and ends holds the running total: 5 stations on the
  // first contour and 4 on the second give 5 and 9.
  for (const auto& c : *outline) {
    if (!c || c->GetSize() < 3)
      continue;
    const T2DPointArray& v = *c;
    const int n = v.GetSize();
    // Distance along the contour from its first vertex.
    std::vector<double> start(n + 1, 0.0);
    // The last step covers the closing edge, so start[n] is the whole perimeter: a triangle with
    // sides 3, 4 and 5 gives 0, 3, 7, 12.
    for (int i = 0; i < n; ++i) {
      const T2DPoint d = v[(i + 1) % n] - v[i];
      start[i + 1] = start[i] + std::hypot(d.x, d.y);
    }
    const double tolerance = kEps * std::max(1.0, start[n]);
    std::vector<std::pair<double, T2DPoint>> kept;
    // Projects the point onto each edge in turn and keeps it at the first edge within tolerance.
    // Points that lie on no edge of this contour are dropped, which is how stress points of other
    // contours are sorted out. Zero-length edges are skipped because the projection divides by the
    // squared length.
    auto locate = [&](const T2DPoint& q) {
      for (int i = 0; i < n; ++i) {
        const T2DPoint a = v[i], d = v[(i + 1) % n] - a;
        const double len2 = d.x * d.x + d.y * d.y;
        if (len2 == 0)
          continue;
        const double t = std::clamp(((q.x - a.x) * d.x + (q.y - a.y) * d.y) / len2, 0.0, 1.0);
        const double ex = a.x + t * d.x - q.x, ey = a.y + t * d.y - q.y;
        if (std::hypot(ex, ey) <= tolerance) {
          kept.push_back({start[i] + t * std::sqrt(len2), q});
          return;
        }
      }
    };
    for (int i = 0; i < n; ++i) {
      const T2DPoint prev = v[(i + n - 1) % n], cur = v[i], next = v[(i + 1) % n];
      const T2DPoint a = next - cur, b = cur - prev;
      // Positive where the contour turns right, as from (0,0) over (1,0) to (1,-1). On a
      // counter-clockwise outline these are the re-entrant corners, on a clockwise hole the convex
      // ones.
      if (a.x * b.y - a.y * b.x > 0)
        locate(cur);
    }
    for (const T2DPoint& p : m_stressPoints)
      locate(p);
    // One contour without stations fails the whole call; points and ends may by then hold those of
    // earlier contours.
    if (kept.empty())
      return 0;
    // Stable, so at equal distance the corners stay ahead of the stress points, in the order they
    // were located.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& l, const auto& r) { return l.first < r.first; });
    for (const auto& k : kept)
      points.push_back(k.second);
    ends.push_back(static_cast<unsigned>(points.size()));
  }
  return 1;
}

// ------------------------------------------------------------- drawing

void TSteelSection::Draw(IDoubleDC& dc, double textHeight, double angle, int flags,
                         const std::string& quantity, const double* forces)
{
  if (!m_region)
    return;
  TPostSection::Draw(dc, textHeight, angle, flags, quantity, forces);
}

int TSteelSection::DrawCheckResults(IDoubleDC& dc, const std::string& quantity, const double* forces, int)
{
  return DrawStressDiagram(dc, quantity, forces);
}

int TSteelSection::DrawStressDiagram(IDoubleDC& dc, const std::string& quantity, const double* forces)
{
  if (!m_region)
    return 0;
  const T2DRect box = m_region->GetBoundingRect();
  const double size = std::min(box.x2 - box.x1, box.y2 - box.y1);
  constexpr double kThreshold = 1e-10;
  // Puts s_drawing back to 1 on every way out. While it is 0, GetStressAtPoint neither reads nor
  // fills the shear cache.
  struct Restore {
    ~Restore() { s_drawing = 1; }
  } restore;
  s_drawing = 0;

  T2DPoint pMax, pMin;
  double vMax = 0, vMin = 0;
  const bool hasMax = GetExtremeStress(quantity, forces, true, pMax, vMax) == 0;
  const bool hasMin = GetExtremeStress(quantity, forces, false, pMin, vMin) == 0;
  dc.SelectTextFont("Courier New", 10);
  dc.SetTextAlign(8);
  const double radius = size / 50;
  if (hasMax) {
    dc.DrawCircle(pMax, radius, false);
    dc.DrawText(T3DPoint(pMax.x, pMax.y, 0), "Max");
  }
  // When both extremes fall on the same point, only the Max mark is drawn.
  if (hasMin && (!hasMax || pMin.x != pMax.x || pMin.y != pMax.y)) {
    dc.DrawCircle(pMin, radius, false);
    dc.DrawText(T3DPoint(pMin.x, pMin.y, 0), "Min");
  }

  const bool m1 = quantity == SteelStress::kSigmaM1;
  // The bending diagram evaluates just the two ends of a line across the bounding box and
  // interpolates between them, as the stress varies linearly.
  if (m1 || quantity == SteelStress::kSigmaM2) {
    const T2DPoint a = m1 ? T2DPoint(box.x1, 0) : T2DPoint(0, box.y1);
    const T2DPoint b = m1 ? T2DPoint(box.x2, 0) : T2DPoint(0, box.y2);
    const T2DPoint normal = m1 ? T2DPoint(0, 1) : T2DPoint(-1, 0);
    double s1 = 0, s2 = 0;
    if (GetStressAtPoint(quantity, forces, a, s1) == 0 && GetStressAtPoint(quantity, forces, b, s2) == 0) {
      const double f = std::max(std::fabs(s1), std::fabs(s2));
      // The larger end stress is drawn a third of the smaller box side long: a size of 0.3 and a
      // stress of 200 give 0.0005, hence 0.1. Near-zero stresses get scale 0, which avoids the
      // division and leaves the diagram flat on its base line.
      const double scale = f < kThreshold ? 0.0 : size / (3 * f);
      dc.SetColor(1, m1 ? 0xff0000u : 255u);
      dc.DrawLine(a, b);
      dc.DrawLine(a + Mul(normal, s1 * scale), b + Mul(normal, s2 * scale));
      // 21 ordinates, one at every twentieth of the line, both ends included.
      for (int k = 0; k <= 20; ++k) {
        const double t = k / 20.0;
        const T2DPoint base = a + Mul(b - a, t);
        dc.DrawLine(base, base + Mul(normal, (s1 + (s2 - s1) * t) * scale));
      }
      dc.SetColor(1, 0xff000000u);
    }
  } else if (quantity == SteelStress::kTauV1 || quantity == SteelStress::kTauV2) {
    std::vector<T2DSegment> lines;
    // The base version supplies no lines, so only the extreme marks appear unless a class provides
    // its own.
    GetShearLines(quantity, lines);
    if (!lines.empty() && hasMax && hasMin) {
      const double f = std::max(std::fabs(vMax), std::fabs(vMin));
      // Here the larger extreme is drawn a quarter of the size long, and all lines share this
      // scale so they can be compared.
      const double scale = f < kThreshold ? 0.0 : size / (4 * f);
      dc.SetColor(1, quantity == SteelStress::kTauV2 ? 255u : 0xff0000u);
      for (const T2DSegment& line : lines) {
        const double len = std::hypot(line.vector.x, line.vector.y);
        if (len == 0)
          continue;
        // The line's direction turned a quarter to the left: (1, 0) gives (0, 1). Zero-length
        // lines were skipped above because of this division.
        const T2DPoint normal(-line.vector.y / len, line.vector.x / len);
        T2DPoint previous;
        for (int j = 0; j <= 10; ++j) {
          const T2DPoint station = line.start + Mul(line.vector, j / 10.0);
          double tau = 0;
          // A station that cannot be evaluated is drawn with zero stress, so the curve stays
          // connected.
          if (GetStressAtPoint(quantity, forces, station, tau) != 0)
            tau = 0;
          const T2DPoint tip = station + Mul(normal, tau * scale);
          dc.DrawLine(station, tip);
          if (j > 0)
            dc.DrawLine(previous, tip);
          previous = tip;
        }
        dc.DrawLine(line.start, line.GetEndPoint());
      }
      dc.SetColor(1, 0xff000000u);
    }
  }
  return 1;
}
