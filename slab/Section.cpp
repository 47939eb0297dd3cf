/*
 * Builds the cross-section of a slab strip from the step lists of a dome and a pier profile, and
 * works out the plate thickness and cracked stresses that go with it. The region turns its
 * parameters into an outline, in base length units, and narrows it around the piers. Torsion
 * constant, sizes and drawn dimensions then read the parameters and pier indexes which that build
 * leaves behind, so they hold only for the last outline built. The section takes its plate
 * thickness from two tables by soil stiffness, lays the wire meshes out as bars and has a strain
 * plane solver find the stress plane of a moment.
 */
#include "slab/Section.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "foundation/BreakPointFunction.h"
#include "foundation/RegionCutting.h"
#include "foundation/Units.h"
#include "slab/Dome.h"
#include "slab/SlabMaterials.h"

IMPLEMENT_SERIAL(TOrvnRegion, TRegion, 1)

namespace {

// Thickness factors of the domed slab by top-slab thickness (m), measured
// for two soils: law A at k = 7.5e7 N/m³, law B at k = 1.8e8 N/m³.
constexpr double kSoftK = 7.5e7;
constexpr double kStiffK = 1.8e8;
const T2DPoint kLawA[] = {{0, 2.2},   {0.01, 2.2},  {0.04, 1.6},  {0.06, 1.35},
                          {0.08, 1.25}, {0.1, 1.2}, {0.12, 1.15}, {1.0, 1.1}};
const T2DPoint kLawB[] = {{0, 2.2},  {0.01, 2.0}, {0.04, 1.5},  {0.06, 1.3},
                          {0.08, 1.2}, {0.1, 1.15}, {0.12, 1.1}, {1.0, 1.05}};

// Metres in the base length unit (1 when the base is the metre).
double BaseLengthScale() { return GetBaseUnitInverse(uqLength); }

// Step of the pier foot along the outline (m).
constexpr double kPierStep = 0.024;

// Renumbers the polygon to start at its upper-left-most vertex: scanning in
// order, a vertex takes over when it is not further right and not lower.
void StartAtDominantCorner(TPolygon2D& polygon)
{
  const int n = polygon.GetSize();
  if (n == 0)
    return;
  int best = 0;
  for (int i = 1; i < n; ++i)
    if (polygon[i].x <= polygon[best].x && polygon[i].y >= polygon[best].y)
      best = i;
  // The rotation goes through a copy because writing in place would overwrite vertices that still
  // have to be read.
  std::vector<T2DPoint> rotated;
  for (int i = 0; i < n; ++i)
    rotated.push_back(polygon[(best + i) % n]);
  for (int i = 0; i < n; ++i)
    polygon[i] = rotated[static_cast<size_t>(i)];
}

} // namespace

// ----------------------------------------------------------------- region

TOrvnRegion::TOrvnRegion(const TOrvanaObject* dome, const TDuvraObject* duvra, double t, int flag)
{
  Set(dome, duvra, t, flag);
}

void TOrvnRegion::SetObjects(const TOrvanaObject* dome, const TDuvraObject* duvra)
{
  m_dome = dome;
  m_duvra = duvra;
}

// Takes t in metres. Zeroing the parameters also clears the pier count and the limit width, so the
// outline built here has no piers; both have to be given again after each call.
void TOrvnRegion::Set(const TOrvanaObject* dome, const TDuvraObject* duvra, double t, int)
{
  m_outline.reset();
  SetObjects(dome, duvra);
  const double f = BaseLengthScale();
  std::fill(std::begin(m_param), std::end(m_param), 0.0);
  m_param[kS] = f * t;
  if (dome) {
    m_param[kB] = f * dome->ModuleX;
    m_param[kR] = f * dome->SectionR;
    m_param[kP] = f * dome->SectionP;
  }
  if (duvra) {
    m_param[kH] = f * duvra->Values[3];
    m_param[kD1] = f * duvra->Values[1];
    m_param[kD2] = f * duvra->Values[2];
  }
  BuildOutline();
}

// x is compared with the outline's width as it stands, so it is in base length units, unlike the
// metres of Set; 0 means no limit. Answers false when there is no dome or the cut leaves nothing.
bool TOrvnRegion::SetLimitWidth(double x)
{
  m_param[kLimitWidth] = x;
  return BuildOutline() != nullptr;
}

std::unique_ptr<TRegion> TOrvnRegion::Clone() const
{
  auto copy = std::make_unique<TOrvnRegion>();
  CopyInto(*copy);
  std::copy(std::begin(m_param), std::end(m_param), copy->m_param);
  copy->m_dome = m_dome;
  copy->m_duvra = m_duvra;
  // The pier indexes are found only while an outline is built, so a copy without them would be
  // measured and drawn as if it had no piers.
  copy->m_pierIndexes = m_pierIndexes;
  return copy;
}

std::string TOrvnRegion::GetParameterName(int index) const
{
  static const char* const names[] = {"B", "S", "H", "R", "D1", "D2", "P", "N"};
  return index >= 0 && index < 8 ? names[index] : std::string();
}

// Profile points are steps from the previous vertex, not coordinates. The path starts at the upper
// left, goes down the slab edge, along the dome profile, through each pier, then back along the
// dome profile reversed with y negated, and up the right edge. Null without a dome or when the cut
// leaves no piece; the old outline is gone by then.
TPolygonArray* TOrvnRegion::BuildOutline()
{
  m_outline.reset();
  m_pierIndexes.clear();
  if (!m_dome)
    return nullptr;
  const double f = BaseLengthScale();
  const double s = kPierStep * f;
  const double S = m_param[kS];
  auto polygon = std::make_unique<TPolygon2D>();
  T2DPoint at(0, 0);
  auto add = [&](double dx, double dy) {
    at.x += dx;
    at.y += dy;
    polygon->Add(at);
  };
  polygon->Add(at);
  add(0, -S);
  for (const T2DPoint& v : m_dome->Profile)
    add(f * v.x, f * v.y);
  const int piers = static_cast<int>(m_param[kN]);
  for (int k = 0; k < piers && m_duvra; ++k) {
    for (const T2DPoint& v : m_duvra->Profile)
      add(f * v.x, f * v.y);
    // Marks the third vertex from the end of this pier's profile, so it must be taken before the
    // foot step adds another vertex: 12 vertices so far give index 9.
    m_pierIndexes.push_back(polygon->GetSize() - 3);
    add(s, 0);
  }
  for (auto v = m_dome->Profile.rbegin(); v != m_dome->Profile.rend(); ++v)
    add(f * v->x, -f * v->y);
  add(0, S);

  const int n = polygon->GetSize();
  const double B = std::fabs((*polygon)[0].x - (*polygon)[n - 1].x);
  // Replaces the module width stored by Set with the width the outline really has. It stays the
  // uncut width even when the outline is narrowed below.
  m_param[kB] = B;
  double e = B;
  if (m_param[kN] != 0 && !m_pierIndexes.empty()) {
    const int first = m_pierIndexes.front();
    e = std::fabs((*polygon)[std::max(first - 1, 0)].x - (*polygon)[m_pierIndexes.back()].x);
  }
  // Width to keep around the piers. With e = 0.1, S = 0.05 and the other terms 0, w = 0.6; a limit
  // width of 2 lowers it to 0.1 + 0.4 = 0.5. Without piers e is B itself, so nothing is cut as
  // long as the added terms are not negative.
  double w = e + 10 * S + 2 * m_param[kP] + (m_param[kD2] - m_param[kD1]);
  const double L = m_param[kLimitWidth];
  if (L != 0 && e + 2 * L / 10 < w)
    w = e + 2 * L / 10;

  TPolygonArray contours;
  if (B > w) {
    // The cut consumes the polygon and renumbers its vertices, so the pier vertices are remembered
    // by position and looked up again afterwards.
    std::vector<T2DPoint> piersAt;
    for (int i : m_pierIndexes)
      piersAt.push_back((*polygon)[i]);
    TPolygonArray whole, left, rest, middle, right;
    whole.push_back(std::move(polygon));
    // x = (B - w) / 2 and x = B - (B - w) / 2; keep what lies between.
    SplitPolygonsByLine(1, 0, -(B - w) / 2, whole, left, rest, false);
    SplitPolygonsByLine(1, 0, -(B - (B - w) / 2), rest, middle, right, false);
    for (auto& piece : middle)
      if (piece && piece->GetSize() > 0)
        contours.push_back(std::move(piece));
    if (contours.empty())
      return nullptr;
    // Has to come before the lookup, which records indexes in the final numbering.
    StartAtDominantCorner(*contours.front());
    const TPolygon2D& first = *contours.front();
    for (size_t k = 0; k < piersAt.size(); ++k)
      for (int i = 0; i < first.GetSize(); ++i)
        if (std::hypot(first[i].x - piersAt[k].x, first[i].y - piersAt[k].y) <= 1e-8) {
          m_pierIndexes[k] = i;
          break;
        }
  } else {
    contours.push_back(std::move(polygon));
  }
  return SetOutline(std::move(contours));
}

// Sum of two rectangles, each length times thickness cubed over 3: the top slab, B by S, and a rib
// of thickness 0.048 m plus a and length a - S, where a is the net height of the dome profile.
// Needs the B and S of a built outline.
int TOrvnRegion::ComputeTorsionConstant()
{
  if (!m_dome)
    return 0;
  const double f = BaseLengthScale();
  double y = 0;
  for (const T2DPoint& v : m_dome->Profile)
    y += f * v.y;
  const double a = std::fabs(y);
  const double B = m_param[kB];
  const double S = m_param[kS];
  m_props[TSectionProps::Torsion] = (B * S * S * S + std::pow(0.048 * f + a, 3) * (a - S)) / 3;
  return 1;
}

int TOrvnRegion::DrawWithLabels(IDoubleDC& dc, int, double h, double c)
{
  if (!m_outline || m_outline->empty() || !m_outline->front() || m_outline->front()->GetSize() < 2)
    return 0;
  const double m = h != 0 ? h : s_defaultDimensionTextHeight;
  const double scale = GetDisplayUnitFactor(uqLength);
  // A unit factor of 1 gives two decimals; 0.001 gives 2 - 3 = -1, which is raised to 0.
  int decimals = scale > 0 ? static_cast<int>(2 - std::log10(1 / scale)) : 0;
  if (decimals < 1)
    decimals = 0;
  const std::string format = "%." + std::to_string(decimals) + "f";
  const int n = m_outline->front()->GetSize();
  if (m_param[kN] != 0 && !m_pierIndexes.empty()) {
    const T2DPoint top = GetScaledVertex(0, 0), foot = GetScaledVertex(0, m_pierIndexes.back());
    const T2DPoint before = GetScaledVertex(0, std::max(m_pierIndexes.front() - 1, 0));
    DrawDimension(dc, top, foot, IRegionDimensionDrawer::kVertical, {top.x - m * c, top.y}, 0, m, "", format);
    DrawDimension(dc, before, foot, IRegionDimensionDrawer::kAligned, {foot.x, foot.y - 1.5 * m * c}, 0, m, "",
                  format);
  }
  // In the outline as built, the last two vertices are the ends of the right slab edge, whose
  // length is the top thickness.
  const T2DPoint low = GetScaledVertex(0, n - 2), high = GetScaledVertex(0, n - 1);
  DrawDimension(dc, low, high, IRegionDimensionDrawer::kVertical, {low.x + 2 * m * c, low.y}, 0, m, "t", format);
  return 1;
}

// The values set first come from the parameters and are all a caller gets, with answer 0, when
// there is no outline. With piers the height runs from the first vertex to the last pier's marked
// vertex and the width stays N times D1; without them the width is B and the height the outline's
// full extent.
int TOrvnRegion::GetSizes(double& height, double& width, double& top, double& pierWidth) const
{
  top = m_param[kS];
  height = m_param[kS] + m_param[kH];
  width = pierWidth = m_param[kN] * m_param[kD1];
  if (!m_outline || m_outline->empty() || !m_outline->front())
    return 0;
  const TPolygon2D& outline = *m_outline->front();
  if (!m_pierIndexes.empty() && m_pierIndexes.back() != 0) {
    height = std::fabs(outline[0].y - outline[m_pierIndexes.back()].y);
  } else {
    width = m_param[kB];
    double low = outline[0].y, high = outline[0].y;
    for (int i = 1; i < outline.GetSize(); ++i) {
      low = std::min(low, outline[i].y);
      high = std::max(high, outline[i].y);
    }
    height = high - low;
  }
  return 1;
}

// ------------------------------------------------------------------ strip

int TOrvnCrackedStripSolver::Solve(double width, double height, const std::vector<SOrvnStripBar>& bars,
                                   double modularRatio, double axialForce, double moment, double (&plane)[3])
{
  // A zero plane goes with every answer of 0, so callers may test either one.
  plane[0] = plane[1] = plane[2] = 0;
  if (axialForce != 0 || moment == 0 || !(width > 0) || !(height > 0))
    return 0;
  // Depths below the compressed face; the other face mirrors y.
  const double side = moment > 0 ? 1 : -1;
  double nA = 0, nAd = 0;
  std::vector<double>& depths = m_depths;
  depths.clear();
  for (const SOrvnStripBar& bar : bars) {
    // Diameters are in millimetres, and the 4e6 turns the area into square metres.
    const double area = std::numbers::pi * bar.diameter * bar.diameter / 4e6;
    const double d = height / 2 - side * bar.y;
    depths.push_back(d);
    nA += modularRatio * area;
    nAd += modularRatio * area * d;
  }
  // Cracked concrete carries no tension, so without bars no equilibrium exists.
  if (nA <= 0)
    return 0;
  // No axial force: the compressed concrete's first moment about the axis
  // equals the bars': width x² / 2 = Σ n A (d - x).
  const double x = (-nA + std::sqrt(nA * nA + 2 * width * nAd)) / width;
  if (!(x > 0) || x > height)
    return 0;
  double inertia = width * x * x * x / 3;
  size_t i = 0;
  for (const SOrvnStripBar& bar : bars) {
    const double area = std::numbers::pi * bar.diameter * bar.diameter / 4e6;
    inertia += modularRatio * area * (depths[i] - x) * (depths[i] - x);
    ++i;
  }
  // σ = -κ (side·y - y0): compression above the axis on the compressed side.
  const double curvature = std::fabs(moment) / inertia;
  const double axis = height / 2 - x;
  // At the compressed face this gives -curvature times x, and 0 at the axis. The plane is concrete
  // stress; bar stress is the plane times the modular ratio.
  plane[1] = -curvature * side;
  plane[2] = curvature * axis;
  return 1;
}

// ---------------------------------------------------------------- section

TOrvnSection::TOrvnSection(const TOrvanaObject* dome, const TDuvraObject* duvra)
    : TSection(std::make_unique<TOrvnRegion>(dome, duvra, 0.05, 0))
{
}

// Copies sizes only; the region keeps its outline until Update rebuilds it from TopThickness.
void TOrvnSection::CopyDimensions(const TOrvnSection& other)
{
  TopThickness = other.TopThickness;
  PlateThickness = other.PlateThickness;
  TopCover = other.TopCover;
  BottomCover = other.BottomCover;
}

int TOrvnSection::Update(const TOrvanaObject& dome, const TDuvraObject& duvra, double k)
{
  GetOrvnRegion()->Set(&dome, &duvra, TopThickness, 0);
  SetPlateThickness(k);
  return 1;
}

int TOrvnSection::SetPlateThickness(double k)
{
  // Set first so that a slab too thick for the tables, or a failed lookup, leaves the plain
  // thickness in place.
  PlateThickness = TopThickness;
  if (TopThickness > kMaxLawThickness)
    return 0;
  static const TPieceFunction lawA(kLawA, 8);
  static const TPieceFunction lawB(kLawB, 8);
  double a = 0, b = 0;
  int segment = 0;
  if (!lawA.GetValue(TopThickness, a, segment) || !lawB.GetValue(TopThickness, b, segment))
    return 0;
  // Interpolates between the two soils by k, which is held at the nearer law outside their range.
  // With a = 1.25, b = 1.2 and k = 1.275e8, halfway, the factor is 1.225.
  double factor = a + (b - a) * (k - kSoftK) / (kStiffK - kSoftK);
  if (k < kSoftK)
    factor = a;
  else if (k > kStiffK)
    factor = b;
  PlateThickness = factor * TopThickness;
  return 1;
}

// Gives s[0] and s[1] as the least and most compressive concrete stress at the corners, s[2] and
// s[3] as the largest and smallest bar stress, each with its point. Answers 0, with all of them
// zero, for a standard type other than 1 or when the solver finds no plane.
int TOrvnSection::ComputeStresses(int standardType, const TOrvnWireNet& top, const TOrvnWireNet& bottom,
                                  double moment, double (&s)[4], T2DPoint (&points)[4],
                                  IOrvnStrainPlaneSolver& solver) const
{
  std::fill(std::begin(s), std::end(s), 0.0);
  std::fill(std::begin(points), std::end(points), T2DPoint());
  if (standardType != 1)
    return 0;
  const double h = PlateThickness;
  // Built again for each moment, in memory kept by the thread: the
  // envelopes ask for every point of the slab.
  thread_local std::vector<SOrvnStripBar> bars;
  bars.clear();
  auto addMesh = [&](const TOrvnWireNet& net, double y) {
    if (!net.Active || net.Diameter == 0 || !(net.Spacing > 0))
      return;
    // Whole bars in a strip 1 m wide, centred on it: a spacing of 0.15 gives 6 bars from -0.375 to
    // 0.375. The small addend keeps a quotient just under a whole number from losing a bar.
    const int n = static_cast<int>(1 / net.Spacing + std::ldexp(1.0, -23));
    for (int i = 0; i < n; ++i)
      bars.push_back({i * net.Spacing - net.Spacing * (n - 1) / 2, y, net.Diameter});
  };
  addMesh(top, h / 2 - TopCover - top.Diameter / 2000);
  addMesh(bottom, -h / 2 + BottomCover + bottom.Diameter / 2000);
  double plane[3];
  if (!solver.Solve(1.0, h, bars, kModularRatio, 0.0, moment, plane))
    return 0;
  if (plane[0] == 0 && plane[1] == 0 && plane[2] == 0)
    return 0;
  auto stress = [&](double x, double y) { return plane[0] * x + plane[1] * y + plane[2]; };
  const double tiny = std::ldexp(1.0, -23);
  bool anyConcrete = false;
  for (const T2DPoint corner : {T2DPoint(-0.5, -h / 2), T2DPoint(0.5, -h / 2), T2DPoint(0.5, h / 2),
                                T2DPoint(-0.5, h / 2)}) {
    double sigma = stress(corner.x, corner.y);
    if (std::fabs(sigma) <= tiny)
      sigma = 0;
    // A corner in tension is cracked and carries no stress, so it is left out; one on the axis,
    // within rounding, counts as 0.
    if (sigma > 0)
      continue;
    if (!anyConcrete || sigma > s[0])
      s[0] = sigma, points[0] = corner;
    if (!anyConcrete || sigma < s[1])
      s[1] = sigma, points[1] = corner;
    anyConcrete = true;
  }
  bool anyBar = false;
  for (const SOrvnStripBar& bar : bars) {
    // Must be the same ratio the solver was given, or the bar forces would not balance the
    // concrete.
    const double sigma = kModularRatio * stress(bar.x, bar.y);
    if (!anyBar || sigma > s[2])
      s[2] = sigma, points[2] = T2DPoint(bar.x, bar.y);
    if (!anyBar || sigma < s[3])
      s[3] = sigma, points[3] = T2DPoint(bar.x, bar.y);
    anyBar = true;
  }
  return 1;
}
