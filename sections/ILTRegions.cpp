/*
 * Builds the outlines of I, T, angle and L-shaped beam sections from their dimensions and answers
 * torsion, thickness, point and shear queries on them. Outlines are written in construction
 * coordinates, and the queries bring a point back to these through the reference values in m_props
 * or ToConstruction before comparing it with the dimensions. Shear data builds on the local
 * thickness: the direction across the wall defines the cut. The L-shaped beam differs, since it
 * draws its own contour but integrates the T of the same dimensions. Vertex order matters
 * throughout, because the angle's wall directions and the dimension rows pick corners by index.
 */
#include "sections/ILTRegions.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TIRegion, TRegion, 1)
IMPLEMENT_SERIAL(TSimplexTRegion, TRegion, 1)
IMPLEMENT_SERIAL(TSimplexLRegion, TRegion, 1)
IMPLEMENT_SERIAL(TRectLRegion, TRegion, 1)

namespace {
// Margin that lets points on an edge count as material in the tests below.
constexpr double kInsideTolerance = 1e-10;
} // namespace

// ---------------------------------------------------------- wall shapes

TPolygonArray* TWallRegion::BuildFromVertices(std::initializer_list<T2DPoint> vertices)
{
  // Vertices keep the order given, which fixes the indices other methods use to fetch corners.
  auto c = std::make_unique<TPolygon2D>();
  for (const T2DPoint& p : vertices)
    c->Add(p);
  TPolygonArray contours;
  contours.push_back(std::move(c));
  return SetOutline(std::move(contours));
}

int TWallRegion::GetShearData(int axis, const T2DPoint& point, double& moment, double& chord, T2DPoint& direction)
{
  double t1, t2;
  T2DPoint d;
  // A virtual call, so each shape supplies its own wall rule and shares the rest of this method.
  GetLocalThickness(point, t1, t2, d);
  const double length = d.Length();
  // A quarter turn from across the wall to along it: {1, 0} becomes {0, -1}. A zero vector is
  // skipped to avoid dividing by zero, and direction then keeps the caller's value.
  if (length > 0)
    direction = {d.y / length, -d.x / length};
  return GetCutData(axis, point, d, moment, chord);
}

std::string TFourDimensionRegion::GetParameterName(int index) const
{
  static const char* const names[6] = {"D", "B", "T1", "T2", "", ""};
  return NameFromList(names, index);
}

int TFourDimensionRegion::FlangeAndWebTorsion()
{
  const double d = m_p[0], b = m_p[1], t1 = m_p[2], t2 = m_p[3];
  // Each wall adds length by thickness cubed over 3, and the web is shortened by T1 so that the
  // overlap counts once. D 110, B 60, T1 10 and T2 6 give (60000 + 21600) / 3 = 27200 before
  // scaling.
  m_props[TSectionProps::Torsion] = (b * t1 * t1 * t1 + (d - t1) * t2 * t2 * t2) / 3;
  ScaleTorsionConstant();
  return 1;
}

// -------------------------------------------------------------------- I

std::string TIRegion::GetParameterName(int index) const
{
  static const char* const names[6] = {"D", "B1", "T1", "T2", "T3", "B2"};
  return NameFromList(names, index);
}

int TIRegion::IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const
{
  // The flanges must leave some web between them, and both must be wider than the web, or the
  // outline would fold over itself.
  return BaseValid(p1, p2, p3, p4, p5, p6) && p3 != 0 && p4 != 0 && p5 != 0 && p6 != 0 && p1 > p3 + p4 &&
         p2 > p5 && p6 > p5;
}

TPolygonArray* TIRegion::BuildOutline()
{
  const double d = m_p[0], b1 = m_p[1], t1 = m_p[2], t2 = m_p[3], t3 = m_p[4], b2 = m_p[5];
  // Centred on x = 0 with the foot at y = 0: the lower flange uses B1 and T1, the upper one B2 and
  // T2. The twelve corners run counterclockwise from the lower left.
  return BuildFromVertices({{-b1 / 2, 0}, {b1 / 2, 0}, {b1 / 2, t1}, {t3 / 2, t1}, {t3 / 2, d - t2},
                            {b2 / 2, d - t2}, {b2 / 2, d}, {-b2 / 2, d}, {-b2 / 2, d - t2}, {-t3 / 2, d - t2},
                            {-t3 / 2, t1}, {-b1 / 2, t1}});
}

int TIRegion::ComputeTorsionConstant()
{
  const double d = m_p[0], b1 = m_p[1], t1 = m_p[2], t2 = m_p[3], t3 = m_p[4], b2 = m_p[5];
  // Three walls, with the web taken between the flanges.
  m_props[TSectionProps::Torsion] = (b1 * t1 * t1 * t1 + b2 * t2 * t2 * t2 + (d - t1 - t2) * t3 * t3 * t3) / 3;
  ScaleTorsionConstant();
  return 1;
}

T2DPoint TIRegion::GetReferencePoint() const
{
  // The outline is centred in x, so half the wider flange reaches its left edge; the height comes
  // from the computed properties.
  return {std::max(m_p[1], m_p[5]) / 2, m_props[TSectionProps::RefY]};
}

int TIRegion::GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction)
{
  const double d = m_p[0], T1 = m_p[2], T2 = m_p[3], T3 = m_p[4];
  direction = {0, 0};
  if (std::fabs(point.x) <= T3 / 2) {
    // Back to the height above the foot. With D 200, T1 10 and T2 20, heights between 10 and 180
    // are web, and the rest of this strip is where web and flange meet.
    const double y = point.y + m_props[TSectionProps::RefY];
    if (y > T1 && y < d - T2) {
      t1 = t2 = T3;
      direction = {1, 0};
      return 1;
    }
    // Which flange meets the web is decided by the half of the depth the point lies in.
    const double tf = y > d / 2 ? T2 : T1;
    Junction(T3 >= tf, T3, {1, 0}, tf, {0, -1}, t1, t2, direction);
    return 1;
  }
  direction = {0, -1};
  // Beside the web there is only flange, and the sign of y relative to the reference height picks
  // the upper or the lower one.
  t1 = t2 = point.y > 0 ? T2 : T1;
  return 1;
}

// -------------------------------------------------------------------- T

int TSimplexTRegion::IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const
{
  // The flange must leave some stem below it. T2 is not compared with B here, which is why the
  // point test orders the two itself.
  return BaseValid(p1, p2, p3, p4, p5, p6) && p1 > p3;
}

TPolygonArray* TSimplexTRegion::BuildOutline()
{
  const double d = m_p[0], b = m_p[1], t1 = m_p[2], t2 = m_p[3];
  // Counterclockwise from the top left corner, with the stem's foot at vertices 3 and 4;
  // DrawWithQuotes relies on these positions.
  return BuildFromVertices({{0, d}, {0, d - t1}, {(b - t2) / 2, d - t1}, {(b - t2) / 2, 0}, {(b + t2) / 2, 0},
                            {(b + t2) / 2, d - t1}, {b, d - t1}, {b, d}});
}

int TSimplexTRegion::IsPointInside(const T2DPoint& point)
{
  const double d = m_p[0], b = m_p[1], t1 = m_p[2], t2 = m_p[3];
  const double e = kInsideTolerance;
  const double f = m_props[TSectionProps::RefY];
  // Underside of the flange measured from the reference height. With D 100, T1 10 and a reference
  // height of 70 it is 20, and the gaps beside the stem run from -70 to 20.
  const double h = d - f - t1;
  const double ax = std::fabs(point.x);
  // Tests the gap on both sides at once through the absolute x; shrinking it by the tolerance
  // keeps its edges in the material.
  if (ax >= std::min(b / 2, t2 / 2) + e && ax <= std::max(b / 2, t2 / 2) - e && point.y >= std::min(h, -f) + e &&
      point.y <= std::max(h, -f) - e)
    return 0;
  if (ax > b / 2 + e)
    return 0;
  return point.y + f >= -e && point.y + f <= d + e ? 1 : 0;
}

int TSimplexTRegion::GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction)
{
  const double d = m_p[0], T1 = m_p[2], T2 = m_p[3];
  direction = {0, 0};
  if (std::fabs(point.x) > T2 / 2) {
    t1 = t2 = T1;
    direction = {0, -1};
    return 1;
  }
  const double y = point.y + m_props[TSectionProps::RefY];
  // The stem rule reaches up to the middle of the flange: with D 100 and T1 10 the junction starts
  // above 95.
  if (y <= d - T1 / 2) {
    t1 = t2 = T2;
    direction = {1, 0};
  } else {
    Junction(T2 > T1, T2, {1, 0}, T1, {0, -1}, t1, t2, direction);
  }
  return 1;
}

// ---------------------------------------------------------------- angle

int TSimplexLRegion::IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const
{
  // Each leg must be longer than the other one is thick, otherwise the notch between them would
  // vanish.
  return BaseValid(p1, p2, p3, p4, p5, p6) && p3 != 0 && p4 != 0 && p1 > p3 && p2 > p4;
}

TPolygonArray* TSimplexLRegion::BuildOutline()
{
  const double d = m_p[0], b = m_p[1], t1 = m_p[2], t2 = m_p[3];
  return BuildFromVertices({{0, 0}, {b, 0}, {b, t1}, {t2, t1}, {t2, d}, {0, d}});
}

int TSimplexLRegion::IsPointInside(const T2DPoint& point)
{
  // The outline is turned into its principal axes: test in construction
  // coordinates.
  const double d = m_p[0], b = m_p[1], t1 = m_p[2], t2 = m_p[3];
  const double e = kInsideTolerance;
  const T2DPoint q = ToConstruction(point);
  // Minimum and maximum put the bounds in order whatever the sign of a dimension.
  if (q.x < std::min(0.0, b) - e || q.x > std::max(0.0, b) + e || q.y < std::min(0.0, d) - e ||
      q.y > std::max(0.0, d) + e)
    return 0;
  // The rectangle between the legs, from T2 to B and from T1 to D, taken without its edges.
  const bool notch = q.x >= std::min(t2, b) + e && q.x <= std::max(t2, b) - e && q.y >= std::min(t1, d) + e &&
                     q.y <= std::max(t1, d) - e;
  return notch ? 0 : 1;
}

int TSimplexLRegion::GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction)
{
  const double T1 = m_p[2], T2 = m_p[3];
  direction = {0, 0};
  const T2DPoint q = ToConstruction(point);
  // Edge vectors of the outline as it stands now, so the directions follow its rotation: a runs
  // along the bottom leg, c down the upright one. They are not unit vectors; the shear data
  // normalizes its own result.
  const T2DPoint a = GetOutlineVertex(0, 1) - GetOutlineVertex(0, 0);
  const T2DPoint c = GetOutlineVertex(0, 0) - GetOutlineVertex(0, 5);
  if (q.y <= T1) {
    // Beyond the upright leg the wall is the bottom leg, crossed along c; within both legs the
    // corner is left to Junction.
    if (q.x > T2) {
      t1 = t2 = T1;
      direction = c;
    } else {
      Junction(T1 > T2, T1, c, T2, a, t1, t2, direction);
    }
  } else {
    t1 = t2 = T2;
    direction = a;
  }
  return 1;
}

// ------------------------------------------------------- L-shaped beam

int TRectLRegion::IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const
{
  // The properties come from the T of the same dimensions, which needs D > T1.
  return BaseValid(p1, p2, p3, p4, p5, p6) && p1 > p3;
}

TPolygonArray* TRectLRegion::BuildOutline()
{
  const double d = m_p[0], b = m_p[1], t1 = m_p[2], t2 = m_p[3];
  // Side 1 puts the leg under the right end of the flange, side 0 under the left. Both lists start
  // at the foot of the leg and run counterclockwise.
  if (m_side)
    return BuildFromVertices({{b - t2, 0}, {b, 0}, {b, d}, {0, d}, {0, d - t1}, {b - t2, d - t1}});
  return BuildFromVertices({{0, 0}, {t2, 0}, {t2, d - t1}, {b, d - t1}, {b, d}, {0, d}});
}

int TRectLRegion::ComputeProperties()
{
  if (!m_outline || m_outline->empty() || !(*m_outline)[0])
    return 0;
  TSimplexTRegion t;
  t.SetDimensions(m_p[0], m_p[1], m_p[2], m_p[3], 0, 0);
  // The T may not have an outline yet, and the copy below needs one.
  if (!t.GetPolygonArray())
    t.BuildOutline();
  m_integration.clear();
  if (const TPolygonArray* tOutline = t.GetPolygonArray())
    for (const auto& c : *tOutline)
      m_integration.push_back(c ? std::make_unique<TPolygon2D>(*c) : nullptr);
  // Middle of the leg in construction coordinates: with B 80 and T2 6 it is 77 for side 1 and 3
  // for side 0.
  const double b = m_side ? m_p[1] - m_p[3] / 2 : m_p[3] / 2;
  const double c = t.GetPropertyBlock()[TSectionProps::RefY];
  // Moves the drawn outline in place so that the leg's mid-line lies at x = 0 and the T's
  // reference height at y = 0. It expects the outline still in construction coordinates, because a
  // second pass would move it again.
  for (T2DPoint& p : *(*m_outline)[0])
    p = p - T2DPoint(b, c);
  m_props = TSectionProps();
  const int result = m_integration.empty() ? 0 : PolygonsSectionProperties(m_integration, m_props, false, false);
  // Written after the integration, so the L's own offsets replace what it stored for the T; the
  // angles are zeroed because the outline was moved and not turned.
  m_props[TSectionProps::RefX] = b;
  m_props[TSectionProps::RefY] = c;
  m_props[TSectionProps::Angle] = m_props[TSectionProps::Rotation] = 0;
  return result;
}

int TRectLRegion::IsPointInside(const T2DPoint& point)
{
  const double d = m_p[0], b = m_p[1], t1 = m_p[2], t2 = m_p[3];
  const double e = kInsideTolerance;
  // Undoes the shift made by ComputeProperties, so the test runs on the original dimensions.
  const double t = point.x + m_props[TSectionProps::RefX], u = point.y + m_props[TSectionProps::RefY];
  if (t < -e || t > b + e || u < -e || u > d + e)
    return 0;
  // The empty part lies under the flange, on the side away from the leg. For side 0 with D 100, B
  // 80, T1 10 and T2 6 it spans x from 6 to 80 and y from 0 to 90.
  const bool notch = m_side ? (t >= e && t <= b - t2 - e && u >= e && u <= d - t1 - e)
                            : (t >= t2 + e && t <= b - e && u >= e && u <= d - t1 - e);
  return notch ? 0 : 1;
}

std::unique_ptr<TRegion> TRectLRegion::Clone() const
{
  auto copy = std::make_unique<TRectLRegion>(m_side);
  CopyInto(*copy);
  // The contours are held by unique pointers, so each is duplicated; a null entry stays null to
  // keep the positions.
  for (const auto& c : m_integration)
    copy->m_integration.push_back(c ? std::make_unique<TPolygon2D>(*c) : nullptr);
  return copy;
}

void TRectLRegion::Serialize(CArchive& ar)
{
  // The side follows the common data in the archive, and reading must keep that order.
  SerializeRebuilding(ar);
  if (ar.IsStoring()) {
    ar << static_cast<std::int32_t>(m_side);
    return;
  }
  std::int32_t side;
  ar >> side;
  m_side = side ? 1 : 0;
  // The side was unknown while the common data was read, so the outline is dropped and built again
  // with the right one.
  m_outline.reset();
  BuildOutline();
}

int TSimplexTRegion::DrawWithQuotes(IDoubleDC& dc, const T2DRect& box, int, TQuoteStyle* style,
                                    const TRegionQuoteFrame* frame)
{
  QuoteRows rows;
  if (!GetOutline())
    return 0;
  const int n = m_outline->empty() || !(*m_outline)[0] ? 0 : (*m_outline)[0]->GetSize();
  // Eight corners are a plain T and twelve one with lips; other outlines go to the general
  // drawing.
  if (n != 8 && n != 12)
    return TRegion::DrawWithQuotes(dc, box, 0, style, frame);
  if (!BeginQuoteRows(dc, box, style, frame, rows))
    return 0;
  T2DPoint v[8];
  if (n == 8) {
    for (int i = 0; i < 8; ++i)
      v[i] = GetScaledVertex(0, i);
  } else {
    // With lips: the plain T's corners among the lipped outline's.
    v[0] = GetScaledVertex(0, 0);
    v[3] = GetScaledVertex(0, 5);
    v[4] = GetScaledVertex(0, 6);
    v[7] = GetScaledVertex(0, 11);
    // The flange's underside is taken from an inner corner, since the ends of a lipped flange
    // reach lower.
    const double under = GetScaledVertex(0, 4).y;
    v[1] = {v[0].x, under};
    v[6] = {v[7].x, under};
  }
  // O and R: the stem's foot level under the flange's ends.
  const T2DPoint o(v[0].x, v[3].y), r(v[6].x, v[3].y);
  // The first row chains the parts: height below the flange, flange thickness, then overhang, stem
  // and overhang. The second row gives total height and width.
  rows.Quote(o, v[1], 1);
  rows.Quote(v[1], v[0], 1);
  rows.Quote(o, v[3], 1);
  rows.Quote(v[3], v[4], 1);
  rows.Quote(v[4], r, 1);
  rows.Quote(o, v[0], 2);
  rows.Quote(o, r, 2);
  return 1;
}

int TRectLRegion::DrawWithQuotes(IDoubleDC& dc, const T2DRect& box, int, TQuoteStyle* style,
                                 const TRegionQuoteFrame* frame)
{
  QuoteRows rows;
  if (!GetOutline() || !BeginQuoteRows(dc, box, style, frame, rows))
    return 0;
  T2DPoint v[6];
  for (int i = 0; i < 6; ++i)
    v[i] = GetScaledVertex(0, i);
  // The auxiliary point o is the corner of the bounding box below the free end of the flange,
  // where no outline vertex exists. It splits the width into leg and remainder and the height into
  // clearance and flange.
  if (m_side == 0) {
    const T2DPoint o(v[3].x, v[0].y);
    rows.Quote(v[0], v[1], 1);
    rows.Quote(v[1], o, 1);
    rows.Quote(o, v[3], 1);
    rows.Quote(v[3], v[4], 1);
    rows.Quote(v[0], v[5], 2);
    rows.Quote(v[0], o, 2);
  } else {
    const T2DPoint o(v[4].x, v[0].y);
    rows.Quote(o, v[0], 1);
    rows.Quote(v[0], v[1], 1);
    rows.Quote(o, v[4], 1);
    rows.Quote(v[4], v[3], 1);
    rows.Quote(o, v[1], 2);
    rows.Quote(o, v[3], 2);
  }
  return 1;
}
