/*
 * Turns dimensions into polygon contours for triangles, trapezoids, the cross and the C, and keeps
 * free-form contours for the generic region. Shapes made by BuildFromContours pass through
 * SetOutline, where the section properties and then the torsion constant are computed. For the
 * hollow shapes the validity check and the outline share HoleCorners, so a set of dimensions that
 * passes leaves a real hole. The generic region has no dimensions to rebuild from and takes its
 * contours as given or as read from a file.
 */
#include "sections/PolygonalRegions.h"

#include <cmath>

#include "foundation/ClassManager.h"
#include "platform/core/Archive.h"
#include "sections/GeometryClassManager.h"

IMPLEMENT_SERIAL(TTriangleSolidRegion, TRegion, 1)
IMPLEMENT_SERIAL(TTriangleHollowRegion, TRegion, 1)
IMPLEMENT_SERIAL(TTrapezoidSolidRegion, TRegion, 1)
IMPLEMENT_SERIAL(TTrapezoidHollowRegion, TRegion, 1)
IMPLEMENT_SERIAL(TCruciformRegion, TRegion, 1)
IMPLEMENT_SERIAL(TSimplexCRegion, TRegion, 1)
IMPLEMENT_SERIAL(TGenRegion, TRegion, 1)

namespace {
// Widens the C's outer box and shrinks its opening, so points on the border count as inside.
constexpr double kInsideTolerance = 1e-10;
constexpr int kVersionGenericReference = 0x071024;
// As a plain distance, vertices closer than about 1.2e-7 count as one.
constexpr double kVertexCoincidence = 1.4210854715202004e-14; // 2^-46, squared distance

} // namespace

TPolygonArray* TCutAlongRegion::BuildFromContours(std::initializer_list<T2DPoint> outer,
                                                  std::initializer_list<T2DPoint> hole)
{
  TPolygonArray contours;
  auto o = std::make_unique<TPolygon2D>();
  for (const T2DPoint& p : outer)
    o->Add(p);
  contours.push_back(std::move(o));
  // An empty hole list leaves a single contour. GetCutData cuts single contours and gives zero
  // moment and chord for outlines with more.
  if (hole.size()) {
    auto h = std::make_unique<TPolygon2D>();
    // Marks the contour as a hole; the callers also list its vertices clockwise, against the
    // counter-clockwise outer one.
    h->m_solid = 0;
    for (const T2DPoint& p : hole)
      h->Add(p);
    contours.push_back(std::move(h));
  }
  return SetOutline(std::move(contours));
}

// ------------------------------------------------------------- triangles

std::string TTriangleSolidRegion::GetParameterName(int index) const
{
  static const char* const names[6] = {"D", "B", "", "", "", ""};
  return NameFromList(names, index);
}

TPolygonArray* TTriangleSolidRegion::BuildOutline()
{
  const double d = m_p[0], b = m_p[1];
  // The apex points down at the origin and the base lies at y = d.
  return BuildFromContours({{0, 0}, {b / 2, d}, {-b / 2, d}}, {});
}

std::string TTriangleHollowRegion::GetParameterName(int index) const
{
  static const char* const names[6] = {"D", "B", "T1", "T2", "", ""};
  return NameFromList(names, index);
}

void TTriangleHollowRegion::HoleCorners(double d, double b, double t1, double t2, double& apex, double& xc)
{
  // The sides moved inwards by their wall thickness, intersected.
  const double l = std::sqrt(d * d + b * b / 4);
  // With d = 120, b = 100, t1 = 12 and t2 = 5 the side l is 130, so apex = 2 * 5 * 130 / 100 = 13
  // and xc = (5400 - 650) / 120 = 39.58.
  apex = b != 0 ? 2 * t2 * l / b : 0;
  xc = d != 0 ? (b * (d - t1) / 2 - t2 * l) / d : 0;
}

int TTriangleHollowRegion::IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const
{
  // A width of zero is refused first, since HoleCorners then sets apex to 0 instead of dividing.
  if (!TCutAlongRegion::IsValid(p1, p2, p3, p4, p5, p6) || p2 <= 0)
    return 0;
  // Walls that leave no hole.
  double apex, xc;
  HoleCorners(p1, p2, p3, p4, apex, xc);
  return xc > 0 && apex < p1 - p3;
}

TPolygonArray* TTriangleHollowRegion::BuildOutline()
{
  const double d = m_p[0], b = m_p[1];
  double apex, xc;
  HoleCorners(d, b, m_p[2], m_p[3], apex, xc);
  return BuildFromContours({{0, 0}, {b / 2, d}, {-b / 2, d}}, {{0, apex}, {-xc, d - m_p[2]}, {xc, d - m_p[2]}});
}

// ------------------------------------------------------------ trapezoids

std::string TTrapezoidSolidRegion::GetParameterName(int index) const
{
  static const char* const names[6] = {"D", "B1", "", "", "", "B2"};
  return NameFromList(names, index);
}

TPolygonArray* TTrapezoidSolidRegion::BuildOutline()
{
  const double d = m_p[0], b1 = m_p[1], b2 = m_p[5];
  return BuildFromContours({{b1 / 2, 0}, {b2 / 2, d}, {-b2 / 2, d}, {-b1 / 2, 0}}, {});
}

std::string TTrapezoidHollowRegion::GetParameterName(int index) const
{
  static const char* const names[6] = {"D", "B1", "T1", "T2", "", "B2"};
  return NameFromList(names, index);
}

void TTrapezoidHollowRegion::HoleCorners(double d, double b1, double b2, double t1, double t2, double& xb,
                                         double& xt)
{
  const double l = std::sqrt(d * d + (b2 - b1) * (b2 - b1) / 4);
  // slope is the change in half width over the height t1, wall the horizontal width of a side wall
  // t2 thick. With d = 120, b1 = 100, b2 = 200, t1 = 12 and t2 = 6: slope = 5, wall = 6.5, xb =
  // 48.5 and xt = 88.5.
  const double slope = d != 0 ? (b2 - b1) * t1 / (2 * d) : 0;
  const double wall = d != 0 ? t2 * l / d : 0;
  xb = b1 / 2 + slope - wall;
  xt = b2 / 2 - slope - wall;
}

int TTrapezoidHollowRegion::IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const
{
  if (!TCutAlongRegion::IsValid(p1, p2, p3, p4, p5, p6))
    return 0;
  // Walls that leave no hole.
  double xb, xt;
  HoleCorners(p1, p2, p6, p3, p4, xb, xt);
  return xb > 0 && xt > 0 && p1 > 2 * p3;
}

TPolygonArray* TTrapezoidHollowRegion::BuildOutline()
{
  const double d = m_p[0], b1 = m_p[1], t1 = m_p[2], b2 = m_p[5];
  double xb, xt;
  HoleCorners(d, b1, b2, t1, m_p[3], xb, xt);
  return BuildFromContours({{b1 / 2, 0}, {b2 / 2, d}, {-b2 / 2, d}, {-b1 / 2, 0}},
                           {{xb, t1}, {-xb, t1}, {-xt, d - t1}, {xt, d - t1}});
}

// ----------------------------------------------------------------- cross

TPolygonArray* TCruciformRegion::BuildOutline()
{
  const double d = m_p[0] / 2, b = m_p[1] / 2, t1 = m_p[2] / 2, t2 = m_p[3] / 2;
  return BuildFromContours({{-t2, -d}, {t2, -d}, {t2, -t1}, {b, -t1}, {b, t1}, {t2, t1}, {t2, d}, {-t2, d},
                            {-t2, t1}, {-b, t1}, {-b, -t1}, {-t2, -t1}},
                           {});
}

int TCruciformRegion::IsPointInside(const T2DPoint& point)
{
  const double d = m_p[0] / 2, b = m_p[1] / 2, t1 = m_p[2] / 2, t2 = m_p[3] / 2;
  const double ax = std::fabs(point.x), ay = std::fabs(point.y);
  if (ax > 1.00001 * b || ay > 1.00001 * d)
    return 0;
  // This is the notch between the arms. With D = B = 200 and T1 = T2 = 20, the point (50, 50)
  // falls in it, while (50, 5) lies in the horizontal arm.
  if (ax >= std::min(b, t2 + 1e-6) && ax <= std::max(b, t2 + 1e-6) && ay >= t1 + 1e-6 && ay <= d)
    return 0;
  return 1;
}

// --------------------------------------------------------------------- C

int TSimplexCRegion::IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const
{
  return BaseValid(p1, p2, p3, p4, p5, p6) && p2 > p4 && p1 > 2 * p3;
}

TPolygonArray* TSimplexCRegion::BuildOutline()
{
  const double d = m_p[0], b = m_p[1], t1 = m_p[2], t2 = m_p[3];
  return BuildFromVertices(
      {{0, 0}, {b, 0}, {b, t1}, {t2, t1}, {t2, d - t1}, {b, d - t1}, {b, d}, {0, d}});
}

int TSimplexCRegion::ComputeTorsionConstant()
{
  const double d = m_p[0], b = m_p[1], t1 = m_p[2], t2 = m_p[3];
  // Two flanges over the full width b, the web over the clear height: d = 200, b = 80, t1 = 10 and
  // t2 = 6 give (160000 + 38880) / 3 = 66293.33 before scaling.
  m_props[TSectionProps::Torsion] = (2 * b * t1 * t1 * t1 + (d - 2 * t1) * t2 * t2 * t2) / 3;
  ScaleTorsionConstant();
  return 1;
}

int TSimplexCRegion::IsPointInside(const T2DPoint& point)
{
  const double d = m_p[0], b = m_p[1], t1 = m_p[2], t2 = m_p[3];
  const double e = kInsideTolerance;
  const double t = point.x + m_props[TSectionProps::RefX], u = point.y + m_props[TSectionProps::RefY];
  if (t < std::min(0.0, b) - e || t > std::max(0.0, b) + e || u < std::min(0.0, d) - e || u > std::max(0.0, d) + e)
    return 0;
  const bool opening = t >= std::min(b, t2) + e && t <= std::max(b, t2) - e && u >= std::min(t1, d - t1) + e &&
                       u <= std::max(t1, d - t1) - e;
  return opening ? 0 : 1;
}

int TSimplexCRegion::GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction)
{
  const double d = m_p[0], T1 = m_p[2], T2 = m_p[3];
  direction = {0, 0};
  if (m_props[TSectionProps::RefX] + point.x > T2) {
    t1 = t2 = T1;
    direction = {0, -1};
  } else if (std::fabs(point.y) <= d / 2 - T1 / 2) {
    t1 = t2 = T2;
    direction = {1, 0};
  } else {
    Junction(T2 > T1, T2, {1, 0}, T1, {0, -1}, t1, t2, direction);
  }
  return 1;
}

// --------------------------------------------------------------- generic

TGenRegion::TGenRegion(const TPolygonArray& contours, int centre)
{
  m_outline = std::make_unique<TPolygonArray>();
  for (const auto& c : contours)
    m_outline->push_back(c ? std::make_unique<TPolygon2D>(*c) : nullptr);
  const int previous = s_centreOnCentroid;
  // The switch is static and shared by all regions, so it is set for this one computation and then
  // put back.
  s_centreOnCentroid = centre;
  ComputeProperties();
  s_centreOnCentroid = previous;
}

std::string TGenRegion::GetParameterName(int index) const
{
  static const char* const names[6] = {"", "", "", "", "", ""};
  return NameFromList(names, index);
}

void TGenRegion::CleanLoadedContours(TPolygonArray& contours)
{
  TPolygonArray kept;
  for (auto& c : contours) {
    if (!c)
      continue;
    for (int j = 0; j < c->GetSize();) {
      const int n = c->GetSize();
      // The last vertex is compared with the first, so a contour stored closed loses its repeated
      // point. j stays put after a removal, because the next vertex has moved into its place.
      if (n > 1 && ((*c)[j] - (*c)[(j + 1) % n]).GetSquaredLength() < kVertexCoincidence)
        c->RemoveAt(j);
      else
        ++j;
    }
    // Fewer than three vertices bound nothing.
    if (c->GetSize() >= 3)
      kept.push_back(std::move(c));
  }
  // Thrown before contours is assigned, and LoadRead calls this before it changes the region.
  if (kept.empty())
    throw CArchiveException(CArchiveException::badData, "a generic region holds no contour");
  contours = std::move(kept);
}

void TGenRegion::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TRegion::Serialize(ar);
    ar << m_props[TSectionProps::RefX] << m_props[TSectionProps::RefY] << m_props[TSectionProps::Angle];
    return;
  }
  const bool withReference = GetClassFileVersion(kGeometryManagerNumber) >= kVersionGenericReference;
  // The base computes the properties anew, so the stored reference point and angle can replace
  // them only afterwards.
  TRegion::Serialize(ar);
  if (withReference) {
    double x, y, angle;
    ar >> x >> y >> angle;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(angle))
      throw CArchiveException(CArchiveException::badData, "a generic region holds a value that is not a number");
    m_props[TSectionProps::RefX] = x;
    m_props[TSectionProps::RefY] = y;
    m_props[TSectionProps::Angle] = angle;
  }
}
