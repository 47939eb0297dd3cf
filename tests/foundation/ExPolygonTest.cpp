/*
 * Checks contours whose edges may be arcs: measuring, stepping into points, drawing, offsetting
 * and archiving. Each vertex carries the bulge of the edge that leaves it, the tangent of a
 * quarter of the arc's angle, positive for counterclockwise. A full circle is a single vertex at
 * the centre whose bulge holds the radius, so code that reads a bulge has to know which form it
 * has. Contour builds single test contours, and the set tests combine them, with null entries that
 * keep their place. Expected values come from simple geometry, apart from one table read from a
 * file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/ExPolygon.h"
#include "platform/core/Archive.h"
#include "tests/foundation/PolygonShapes.h"
#include "tests/foundation/RecordingDoubleDC.h"

namespace {

const double kPi = std::acos(-1.0);

// An angle brought into [0, 2*pi).
double Wrap(double a)
{
  a = std::fmod(a, 2 * kPi);
  // fmod keeps the sign of its argument, so -pi/2 needs a full turn added to become 3*pi/2.
  if (a < 0)
    a += 2 * kPi;
  // A value a rounding error below a full turn counts as 0; otherwise two equal directions on
  // either side of the seam would differ by almost 2*pi.
  return a > 2 * kPi - 1e-12 ? 0.0 : a;
}

TExPolygon2D Contour(std::initializer_list<TEx2DPoint> vertices, int flags = TExPolygon2D::kClosed)
{
  TExPolygon2D c;
  for (const auto& v : vertices)
    c.Add(v);
  c.m_flags = flags;
  return c;
}

TEST(ExPolygon, BulgeArcsMatchEzdxf)
{
  std::ifstream file(MIRANDEL_TEST_DATA "/foundation/bulge_arcs.csv");
  ASSERT_TRUE(file) << "bulge_arcs.csv";
  std::string line;
  int cases = 0;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::vector<double> v;
    std::stringstream fields(line);
    for (std::string f; std::getline(fields, f, ',');)
      v.push_back(std::stod(f));
    // The fields are start x and y, end x and y, bulge, centre x and y, radius, and the two
    // angles.
    ASSERT_EQ(v.size(), 10u) << line;
    const T2DPoint p(v[0], v[1]), q(v[2], v[3]);
    const double bulge = v[4];
    SCOPED_TRACE(line);

    // Left open, so the arc is the only edge and GetLength can be compared with radius times
    // angle.
    const TExPolygon2D c = Contour({TEx2DPoint(p, bulge), TEx2DPoint(q, 0)}, 0);
    TArcRecord arc;
    ASSERT_EQ(c.GetArcRecord(0, arc), 1);
    EXPECT_NEAR(arc.centre.x, v[5], 1e-9);
    EXPECT_NEAR(arc.centre.y, v[6], 1e-9);
    EXPECT_NEAR(arc.radius, v[7], 1e-9);
    // ezdxf gives the counterclockwise range whatever the direction, as the
    // arc record does.
    EXPECT_NEAR(Wrap(arc.a0), Wrap(v[8]), 1e-9);
    const double span = Wrap(v[9] - v[8]);
    EXPECT_NEAR(arc.a1 - arc.a0, span, 1e-9);
    EXPECT_EQ(arc.direction, bulge > 0 ? 1 : 0);
    EXPECT_EQ(arc.start, p);
    EXPECT_EQ(arc.end, q);
    // The included angle is 4 atan(|bulge|).
    EXPECT_NEAR(span, 4 * std::atan(std::fabs(bulge)), 1e-9);
    EXPECT_NEAR(c.GetLength(), v[7] * span, 1e-9);
    ++cases;
  }
  // Without this count, a file with no data rows would pass.
  EXPECT_EQ(cases, 10);
}

TEST(ExPolygon, StraightAndCircleForms)
{
  EXPECT_TRUE(TExPolygon2D().IsStraight());
  TExPolygon2D circle;
  ASSERT_EQ(BuildCircleContour({3, 1}, 2, circle, false), 1);
  EXPECT_TRUE(circle.IsCircle());
  EXPECT_FALSE(circle.IsStraight());
  EXPECT_EQ(circle.CircleCentre(), T2DPoint(3, 1));
  EXPECT_NEAR(circle.GetLength(), 4 * kPi, 1e-12);

  T2DPoint c, s(9, 9), e(9, 9);
  double r, a0, a1;
  int dir;
  ASSERT_EQ(circle.GetArc(0, c, s, e, r, a0, a1, dir), 1);
  EXPECT_EQ(a0, 0);
  EXPECT_NEAR(a1, 2 * kPi, 1e-15);
  EXPECT_EQ(s, T2DPoint(9, 9)) << "the full circle leaves start and end alone";
  // With the bulge holding the radius, its sign gives the direction: -2 turns the sweep into
  // -2*pi, and the radius comes back negative too.
  circle[0].bulge = -2;
  ASSERT_EQ(circle.GetArc(0, c, s, e, r, a0, a1, dir), 1);
  EXPECT_NEAR(a1, -2 * kPi, 1e-15);
  EXPECT_EQ(r, -2);
  EXPECT_EQ(circle.GetArc(5, c, s, e, r, a0, a1, dir), 0);

  // The other form of a circle has two vertices joined by half circles, each with bulge tan(pi/4)
  // = 1. It measures like a circle, but IsCircle is false for it.
  TExPolygon2D arcs;
  ASSERT_EQ(BuildCircleContour({0, 0}, 1, arcs, true), 1);
  ASSERT_EQ(arcs.GetSize(), 2);
  EXPECT_EQ(arcs[0].bulge, 1);
  EXPECT_EQ(arcs[1].bulge, 1);
  EXPECT_FALSE(arcs.IsCircle());
  EXPECT_NEAR(arcs.GetLength(), 2 * kPi, 1e-12);
  // A radius of 0 is refused, and the output is emptied rather than left with the previous circle.
  EXPECT_EQ(BuildCircleContour({0, 0}, 0, arcs, true), 0);
  EXPECT_TRUE(arcs.IsEmpty());
}

// The sign of the radius gives the direction. Each accepted arc sets the bulge of the last vertex
// and then appends the end point, unless that is the first vertex.
TEST(ExPolygon, AddArcTo)
{
  TExPolygon2D c;
  EXPECT_EQ(c.AddArcTo(1, {1, 1}), 0) << "no vertex to start from";
  c.Add(TEx2DPoint({0, 0}, 0));
  EXPECT_EQ(c.AddArcTo(0.99, {2, 0}), 0) << "shorter than half the chord";
  EXPECT_EQ(c.GetSize(), 1);
  ASSERT_EQ(c.AddArcTo(1, {2, 0}), 1);
  EXPECT_EQ(c[0].bulge, 1) << "half circle";
  // The chord from (2, 0) to (2, 2) is 2 long. With radius sqrt(2) it spans a quarter turn, so the
  // bulge is tan(pi/8), about 0.414, negated for clockwise.
  ASSERT_EQ(c.AddArcTo(-std::sqrt(2.0), {2, 2}), 1);
  EXPECT_NEAR(c[1].bulge, -std::tan(kPi / 8), 1e-12) << "clockwise quarter";
  ASSERT_EQ(c.AddArcTo(5, {0, 0}), 1);
  EXPECT_EQ(c.GetSize(), 3) << "back at the first vertex: closed, nothing added";
  EXPECT_GT(c[2].bulge, 0);
  EXPECT_EQ(c.AddArcTo(5, c[2].Point()), 0) << "no arc from a point to itself";
}

TEST(ExPolygon, DiscretizeSteps)
{
  TExPolygon2D circle;
  BuildCircleContour({1, 1}, 2, circle, false);
  T2DPointArray out;
  ASSERT_EQ(circle.Discretize(out, 90), 1);
  // Four steps of 90 degrees give four points; the first is not repeated at the end.
  ASSERT_EQ(out.GetSize(), 4);
  const T2DPoint expected[4] = {{3, 1}, {1, 3}, {-1, 1}, {1, -1}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(out[k].x, expected[k].x, 1e-12);
    EXPECT_NEAR(out[k].y, expected[k].y, 1e-12);
  }

  // A half circle of 0.5 degree steps uses one degree.
  const TExPolygon2D half = Contour({TEx2DPoint({1, 0}, 1), TEx2DPoint({-1, 0}, 0)});
  out.RemoveAll();
  half.Discretize(out, 0.5);
  EXPECT_EQ(out.GetSize(), 181) << "180 steps over the arc; the straight edge home adds nothing";

  // A closed contour ending with an arc repeats vertex 0; one ending with a
  // straight edge does not.
  const TExPolygon2D endsWithArc = Contour({TEx2DPoint({1, 0}, 0), TEx2DPoint({-1, 0}, 1)});
  out.RemoveAll();
  endsWithArc.Discretize(out, 45);
  // Vertex 0, vertex 1, three points inside the arc at 45 degree steps, and vertex 0 again make 6.
  // The middle one, at index 3, is the lowest point.
  EXPECT_EQ(out.GetSize(), 6);
  EXPECT_EQ(out[out.GetSize() - 1], out[0]);
  // The arc runs below the straight edge, through (0, -1).
  for (const T2DPoint& p : out)
    EXPECT_TRUE(p.y == 0 || std::fabs(p.GetSquaredLength() - 1) < 1e-12) << p.x << " " << p.y;
  EXPECT_NEAR(out[3].y, -1, 1e-12);
  out.RemoveAll();
  half.Discretize(out, 45);
  EXPECT_EQ(out.GetSize(), 5);
  EXPECT_NE(out[out.GetSize() - 1], out[0]);

  out.RemoveAll();
  // One vertex without a radius is neither a circle nor an edge, so there is nothing to step
  // along.
  EXPECT_EQ(Contour({TEx2DPoint({1, 0}, 0)}).Discretize(out, 10), 0);
}

TEST(ExPolygon, ArcRecordBoundsAndPoints)
{
  TArcRecord quarter;
  quarter.start = {1, 0};
  quarter.end = {0, 1};
  quarter.radius = 1;
  quarter.a1 = kPi / 2;
  T2DRect r;
  quarter.GetBounds(r);
  EXPECT_EQ(r.GetMinCorner(), T2DPoint(0, 0));
  EXPECT_EQ(r.GetMaxCorner(), T2DPoint(1, 1));

  TArcRecord top;
  top.start = {std::sqrt(0.5), std::sqrt(0.5)};
  top.end = {-std::sqrt(0.5), std::sqrt(0.5)};
  top.radius = 1;
  top.a0 = kPi / 4;
  top.a1 = 3 * kPi / 4;
  top.GetBounds(r);
  // Both ends lie at about 0.707, so the 1 comes from the top of the arc at 90 degrees, between
  // the two angles.
  EXPECT_NEAR(r.y2, 1, 1e-15);
  EXPECT_NEAR(r.x1, -std::sqrt(0.5), 1e-15);

  // Clockwise records are walked from a1.
  top.direction = 0;
  EXPECT_NEAR(top.PointAt(0).x, -std::sqrt(0.5), 1e-15);
  T2DPointArray pts;
  ArcToPoints(top, pts, 45);
  // Walking clockwise from 135 down to 45 degrees in 45 degree steps gives three points, the
  // middle one at 90.
  ASSERT_EQ(pts.GetSize(), 3);
  EXPECT_NEAR(pts[1].x, 0, 1e-15);
  EXPECT_NEAR(pts[2].x, std::sqrt(0.5), 1e-15);
  pts.RemoveAll();
  ArcToPoints(top, pts, 0);
  EXPECT_EQ(pts.GetSize(), 91) << "a zero step draws one-degree steps";

  // The bounds of a contour take in its arcs.
  const TExPolygon2D d = Contour({TEx2DPoint({0, -1}, 1), TEx2DPoint({0, 1}, 0)});
  d.GetBounds(r);
  EXPECT_NEAR(r.x2, 1, 1e-12);
  EXPECT_NEAR(r.x1, 0, 1e-12);
}

// The arguments are the outer radius and the ring's width. Radius 10 and width 2 leave an inner
// circle of 8, stored as -8 so that it runs the other way. A width above the radius is refused.
// Equal values leave no hole, but index 1 is still filled, with two coincident vertices.
TEST(ExPolygon, RingContours)
{
  TExArrayPolygon2D ring;
  EXPECT_EQ(BuildRingContours({0, 0}, 2, 3, ring), 0);
  ASSERT_EQ(BuildRingContours({5, 5}, 10, 2, ring), 1);
  ASSERT_EQ(ring.GetSize(), 2);
  const TExPolygon2D& inner = *ring.GetAt(1);
  EXPECT_TRUE(inner.IsCircle());
  EXPECT_EQ(inner[0].bulge, -8);
  EXPECT_EQ(inner.CircleCentre(), T2DPoint(5, 5));
  EXPECT_EQ(ring.GetVertexCount(), 2);

  ASSERT_EQ(BuildRingContours({0, 0}, 3, 3, ring), 1);
  const TExPolygon2D& none = *ring.GetAt(1);
  EXPECT_EQ(none.GetSize(), 2);
  EXPECT_EQ(none[0].bulge, 0);
  EXPECT_EQ(none[0].Point(), none[1].Point());
  EXPECT_FALSE(none.IsCircle());
}

TEST(ExPolygon, AbscissaAndTangents)
{
  // A slot: two straight sides joined by half circles of radius 1.
  const TExPolygon2D slot =
      Contour({TEx2DPoint({0, 0}, 0), TEx2DPoint({4, 0}, 1), TEx2DPoint({4, 2}, 0), TEx2DPoint({0, 2}, 1)});
  // The sides are 4 long and the half circles pi, so the edges start at 0, 4, 4 + pi and 8 + pi
  // along the contour. The point halfway round an arc adds pi/2 to its start.
  EXPECT_NEAR(slot.GetLength(), 8 + 2 * kPi, 1e-12);
  double s;
  int edge;
  ASSERT_EQ(slot.GetAbscissaAtPoint({3, 0}, s, edge), 1);
  EXPECT_EQ(edge, 0);
  EXPECT_NEAR(s, 3, 1e-12);
  ASSERT_EQ(slot.GetAbscissaAtPoint({5, 1}, s, edge), 1);
  EXPECT_EQ(edge, 1);
  EXPECT_NEAR(s, 4 + kPi / 2, 1e-12);
  ASSERT_EQ(slot.GetAbscissaAtPoint({-1, 1}, s, edge), 1);
  EXPECT_EQ(edge, 3);
  EXPECT_NEAR(s, 8 + kPi + kPi / 2, 1e-12);
  EXPECT_EQ(slot.GetAbscissaAtPoint({2, 1}, s, edge), 0);
  EXPECT_EQ(edge, -1);

  T2DPoint t;
  // The flag picks the edge: true for the one leaving the vertex, false for the one reaching it.
  // An index out of range gives a zero vector.
  slot.GetTangent(t, 1, true);
  EXPECT_NEAR(t.x, 1, 1e-12);
  EXPECT_NEAR(t.y, 0, 1e-12) << "leaving (4,0) counterclockwise round (4,1)";
  slot.GetTangent(t, 2, false);
  EXPECT_NEAR(t.x, -1, 1e-12) << "reaching (4,2) on the arc";
  slot.GetTangent(t, 0, false);
  EXPECT_NEAR(t.x, 1, 1e-12) << "the closing arc ends at the bottom of its circle";
  slot.GetTangent(t, 9, true);
  EXPECT_EQ(t, T2DPoint(0, 0));

  // An open polyline: at its ends the one edge there gives the tangent.
  const TExPolygon2D open = Contour({TEx2DPoint({0, 0}, 0), TEx2DPoint({0, 3}, 0), TEx2DPoint({4, 3}, 0)}, 0);
  open.GetTangent(t, 0, false);
  EXPECT_EQ(t, T2DPoint(0, 1));
  open.GetTangent(t, 2, true);
  EXPECT_EQ(t, T2DPoint(1, 0));
}

// The null entry is skipped, so three contours give four calls: the circle, the arc and line of
// the half circle, and the line given by a direction.
TEST(ExPolygon, Draw)
{
  TExArrayPolygon2D set;
  auto circle = std::make_unique<TExPolygon2D>();
  BuildCircleContour({1, 2}, 3, *circle, false);
  set.Add(std::move(circle));
  set.Add(nullptr);
  // Half circle from (1,0) to (-1,0) through (0,1), a straight edge back,
  // and a line through (5,5) along (1,1).
  set.Add(std::make_unique<TExPolygon2D>(Contour({TEx2DPoint({1, 0}, 1), TEx2DPoint({-1, 0}, 0)})));
  TEx2DPoint direction({1, 1}, 0);
  // This vertex is an offset from the one before it, not a position, so (5, 5) with (1, 1) is
  // drawn towards (6, 6).
  direction.flags = TEx2DPoint::kDirection;
  set.Add(std::make_unique<TExPolygon2D>(Contour({TEx2DPoint({5, 5}, 0), direction}, 0)));

  RecordingDoubleDC dc;
  set.Draw(dc);
  ASSERT_EQ(dc.calls.size(), 4u);
  EXPECT_EQ(dc.calls[0].op, "DrawCircle");
  EXPECT_EQ(dc.calls[0].values, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(dc.calls[1].op, "DrawArc");
  EXPECT_NEAR(dc.calls[1].values[0], 0, 1e-12);
  EXPECT_NEAR(dc.calls[1].values[1], 0, 1e-12);
  EXPECT_EQ(dc.calls[1].flag, 1);
  EXPECT_EQ(dc.calls[2].op, "DrawLine");
  EXPECT_EQ(dc.calls[3].op, "DrawScreenAligned");
  EXPECT_EQ(dc.calls[3].values, (std::vector<double>{5, 5, 6, 6}));
  EXPECT_EQ(dc.calls[3].flag, 0);
}

TEST(ExPolygon, OffsetContours)
{
  TExPolygon2D square;
  square.CopyConstruct(*MakeRect(0, 0, 2, 2, true));
  square.m_flags = TExPolygon2D::kClosed;
  TExPolygon2D out;
  // A positive distance moves this square's sides inwards, so the corners (0, 0) and (2, 2) go to
  // (0.5, 0.5) and (1.5, 1.5).
  ASSERT_EQ(square.OffsetContour(out, 0.5, nullptr), 1);
  ASSERT_EQ(out.GetSize(), 4);
  EXPECT_EQ(out[0].Point(), T2DPoint(0.5, 0.5));
  EXPECT_EQ(out[2].Point(), T2DPoint(1.5, 1.5));
  EXPECT_EQ(out.m_flags, 3);

  TExPolygon2D circle;
  BuildCircleContour({0, 0}, 2, circle, false);
  ASSERT_EQ(circle.OffsetContour(out, 0.5, nullptr), 1);
  EXPECT_TRUE(out.IsCircle());
  EXPECT_EQ(out[0].bulge, 1.5);
  EXPECT_EQ(out.CircleCentre(), T2DPoint(0, 0));
  // An offset equal to the radius would leave a circle of radius 0, so it is refused.
  EXPECT_EQ(circle.OffsetContour(out, 2, nullptr), 0);

  // Arcs mixed with straight edges are not offset.
  const TExPolygon2D mixed = Contour({TEx2DPoint({1, 0}, 1), TEx2DPoint({-1, 0}, 0)});
  TExPolygon2D empty;
  EXPECT_EQ(mixed.OffsetContour(empty, 0.1, nullptr), 0);
  EXPECT_EQ(mixed.OffsetContour(out, 0.1, nullptr), 1);
}

std::vector<std::uint8_t> Stored(TExArrayPolygon2D& set)
{
  CArchive ar;
  set.Serialize(ar);
  return ar.Bytes();
}

TEST(ExPolygon, ArchiveKeepsNullEntriesAtTheirIndex)
{
  TExArrayPolygon2D set;
  set.Add(nullptr);
  set.Add(std::make_unique<TExPolygon2D>(Contour({TEx2DPoint({1, 2}, 0.5), TEx2DPoint({3, 4}, 0)}, 3)));
  set.Add(nullptr);
  const auto bytes = Stored(set);
  // count, null byte, present byte + contour (count, 2 x 24, flags), null byte
  ASSERT_EQ(bytes.size(), 4u + 1 + 1 + 4 + 48 + 2 + 1);
  // Counts are stored lowest byte first: 3 entries here, and 2 vertices at index 6, after the null
  // byte and the present byte. Each vertex takes 24 bytes, three doubles for x, y and bulge.
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(bytes[4], 0);
  EXPECT_EQ(bytes[5], 1);
  EXPECT_EQ(bytes[6], 2);
  EXPECT_EQ(bytes[bytes.size() - 3], 3) << "contour flags, 16 bits";
  EXPECT_EQ(bytes[bytes.size() - 1], 0);

  CArchive in(bytes);
  TExArrayPolygon2D back;
  back.Serialize(in);
  ASSERT_EQ(back.GetSize(), 3);
  EXPECT_EQ(back.GetAt(0), nullptr);
  EXPECT_EQ(back.GetAt(2), nullptr);
  ASSERT_NE(back.GetAt(1), nullptr);
  EXPECT_EQ((*back.GetAt(1))[0].bulge, 0.5);
  EXPECT_EQ(back.GetAt(1)->m_flags, 3);
  EXPECT_EQ(Stored(back), bytes);
  EXPECT_THROW(back.GetAt(3), std::invalid_argument);
}

TEST(ExPolygon, DamagedArchiveLeavesTheSetAlone)
{
  TExArrayPolygon2D set;
  set.Add(std::make_unique<TExPolygon2D>(Contour({TEx2DPoint({1, 2}, 0), TEx2DPoint({3, 4}, 0)})));
  const auto good = Stored(set);

  auto truncated = good;
  truncated.resize(truncated.size() - 5);
  CArchive in1(truncated);
  // The target starts with two vertices of its own, so a failed load that cleared or partly filled
  // it would show in the count.
  TExArrayPolygon2D target(set);
  EXPECT_THROW(target.Serialize(in1), CArchiveException);
  EXPECT_EQ(target.GetVertexCount(), 2);

  // Vertex and contour counts beyond the data are refused before allocating.
  auto hugeVertices = good;
  // Bytes 5 to 8 are the vertex count, after the contour count and the present byte. They become
  // 0x7FFFFFFF, the largest positive int32.
  hugeVertices[5] = 0xFF;
  hugeVertices[6] = 0xFF;
  hugeVertices[7] = 0xFF;
  hugeVertices[8] = 0x7F;
  CArchive in2(hugeVertices);
  EXPECT_THROW(target.Serialize(in2), CArchiveException);
  const std::vector<std::uint8_t> hugeContours = {0xFF, 0xFF, 0xFF, 0x7F, 0};
  CArchive in3(hugeContours);
  EXPECT_THROW(target.Serialize(in3), CArchiveException);
  const std::vector<std::uint8_t> negative = {0xFF, 0xFF, 0xFF, 0xFF};
  CArchive in4(negative);
  EXPECT_THROW(target.Serialize(in4), CArchiveException);
  EXPECT_EQ(target.GetVertexCount(), 2);
}

TEST(ExPolygon, RegionCopiesAndCounts)
{
  TPolygonArray polys = MakeSet(MakeRect(0, 0, 1, 1), nullptr);
  // Added by hand, since the null passed to MakeSet puts no entry in the set. The region must then
  // keep it at index 1.
  polys.push_back(nullptr);
  polys.push_back(MakeRect(0, 0, 1, 1, false));
  polys.back()->m_solid = 0;
  TExArrayPolygon2D region;
  region.ConstructFromContours(polys);
  ASSERT_EQ(region.GetSize(), 3);
  EXPECT_EQ(region.GetAt(1), nullptr);
  EXPECT_EQ(region.GetAt(0)->m_flags, 3);
  // The flags come to 3 for the first rectangle and 1 for the one whose m_solid was set to 0.
  EXPECT_EQ(region.GetAt(2)->m_flags, 1);
  EXPECT_EQ(region.GetVertexCount(), 8);

  TExArrayPolygon2D copy(region);
  region.RemoveAll();
  // The copy holds its own contours, so emptying the original leaves all 8 vertices in place.
  EXPECT_EQ(copy.GetVertexCount(), 8);
  const TExArrayPolygon2D& alias = copy;
  copy = alias;
  EXPECT_EQ(copy.GetSize(), 3) << "assigning a set to itself keeps it";

  double s;
  int contour, edge;
  ASSERT_EQ(copy.GetAbscissaAtPoint({0, 0.5}, s, contour, edge), 1);
  // The rectangles at index 0 and 2 cover the same square, so the point lies on both, and the
  // lower index is reported. Three sides of length 1 and half of the last give 3.5.
  EXPECT_EQ(contour, 0);
  EXPECT_EQ(edge, 3);
  EXPECT_NEAR(s, 3.5, 1e-12);
  EXPECT_EQ(copy.GetAbscissaAtPoint({5, 5}, s, contour, edge), 0);
}

} // namespace
