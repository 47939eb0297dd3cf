#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "foundation/ExPolygon.h"
#include "foundation/SectionProps.h"
#include "platform/core/Archive.h"
#include "tests/foundation/PolygonShapes.h"

namespace {

const double kPi = std::acos(-1.0);
using P = TSectionProps;

TEST(SectionProps, TriangleIntegrals)
{
  // Exact integrals over the unit right triangle.
  const double expected[10] = {0.5,      1.0 / 6,  1.0 / 6,  1.0 / 24, 1.0 / 12,
                               1.0 / 12, 1.0 / 60, 1.0 / 60, 0.05,     0.05};
  TAreaMoments m;
  TriangleSectionProperties({0, 0}, {1, 0}, {0, 1}, m);
  for (int i = 0; i < 10; ++i)
    EXPECT_NEAR(m.m[i], expected[i], 1e-15) << i;
  TriangleSectionProperties({0, 0}, {0, 1}, {1, 0}, m);
  for (int i = 0; i < 10; ++i)
    EXPECT_NEAR(m.m[i], -expected[i], 1e-15) << "clockwise " << i;

  // Any anchor gives the same sums over a closed contour: a triangle away
  // from the origin against the formula for x^3 over it.
  const T2DPoint a(1, 2), b(4, 3), c(2, 6);
  TriangleSectionProperties(a, b, c, m);
  const double area = 0.5 * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
  const double x3 = area *
                    (a.x * a.x * a.x + b.x * b.x * b.x + c.x * c.x * c.x + a.x * a.x * (b.x + c.x) +
                     b.x * b.x * (a.x + c.x) + c.x * c.x * (a.x + b.x) + a.x * b.x * c.x) /
                    10;
  EXPECT_NEAR(m.m[0], area, 1e-12);
  EXPECT_NEAR(m.m[8], x3, 1e-10);
}

TEST(SectionProps, RectangleKeepsI1WithTheXAxis)
{
  TPolygonArray set = MakeSet(MakeRect(1, 1, 5, 3));
  TSectionProps props;
  ASSERT_EQ(PolygonsSectionProperties(set, props, true, false), 1);
  EXPECT_DOUBLE_EQ(props[P::Area], 8);
  EXPECT_DOUBLE_EQ(props[P::RefX], 3);
  EXPECT_DOUBLE_EQ(props[P::RefY], 2);
  EXPECT_EQ(props[P::CentroidX], 0);
  EXPECT_EQ(props[P::Sx], 0);
  // 4 wide and 2 high: b h^3/12 = 8/3 about x, h b^3/12 = 32/3 about y.
  EXPECT_NEAR(props[P::Ixx], 8.0 / 3, 1e-12);
  EXPECT_NEAR(props[P::Iyy], 32.0 / 3, 1e-12);
  EXPECT_NEAR(props[P::Ixy], 0, 1e-12);
  EXPECT_EQ(props[P::Angle], 0);
  EXPECT_NEAR(props[P::I1], 8.0 / 3, 1e-12);
  EXPECT_NEAR(props[P::I2], 32.0 / 3, 1e-12);
  // Centring moved the contour onto its centroid.
  EXPECT_EQ((*set[0])[0], T2DPoint(-2, -1));

  // Without centring the first moments stay about the origin.
  TPolygonArray raw = MakeSet(MakeRect(1, 1, 5, 3));
  ASSERT_EQ(PolygonsAreaProperties(raw, props, false), 1);
  EXPECT_DOUBLE_EQ(props[P::Sx], 24);
  EXPECT_DOUBLE_EQ(props[P::Sy], 16);
  EXPECT_EQ((*raw[0])[0], T2DPoint(1, 1));
}

TEST(SectionProps, TurnedSquareHasNoPrincipalAngle)
{
  const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
  auto square = std::make_unique<TPolygon2D>();
  for (const T2DPoint& p : std::vector<T2DPoint>{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
    square->Add({p.x * c - p.y * s, p.x * s + p.y * c});
  TPolygonArray set = MakeSet(std::move(square));
  TSectionProps props;
  ASSERT_EQ(PolygonsSectionProperties(set, props, true, true), 1);
  EXPECT_EQ(props[P::Angle], 0);
  EXPECT_NEAR(props[P::I1], 16.0 / 12, 1e-12);
}

TEST(SectionProps, AngleSectionPrincipalAxes)
{
  // L of a 60 x 10 leg and a 10 x 90 leg. By rectangles and parallel axes:
  // centroid (15, 35), Ixx 1,512,500, Iyy 412,500, Ixy -450,000.
  TPolygonArray set = MakeSet(MakePolygon({{0, 0}, {60, 0}, {60, 10}, {10, 10}, {10, 100}, {0, 100}}));
  TSectionProps props;
  ASSERT_EQ(PolygonsSectionProperties(set, props, true, false), 1);
  EXPECT_NEAR(props[P::Area], 1500, 1e-9);
  EXPECT_NEAR(props[P::RefX], 15, 1e-12);
  EXPECT_NEAR(props[P::RefY], 35, 1e-12);
  EXPECT_NEAR(props[P::Ixx], 1512500, 1e-6);
  EXPECT_NEAR(props[P::Iyy], 412500, 1e-6);
  EXPECT_NEAR(props[P::Ixy], -450000, 1e-6);
  const double m = (1512500 + 412500) / 2.0, r = std::sqrt(550000.0 * 550000 + 450000.0 * 450000);
  EXPECT_NEAR(props[P::I1], m + r, 1e-6);
  EXPECT_NEAR(props[P::I2], m - r, 1e-6);
  const double angle = props[P::Angle];
  EXPECT_NE(angle, 0);
  EXPECT_EQ(props[P::Rotation], angle);

  // Turned onto the principal axes, the product vanishes and I1 lies on x.
  RotatePolygons(set, props);
  EXPECT_EQ(props[P::Rotation], 0);
  EXPECT_EQ(props[P::Angle], angle);
  TSectionProps turned;
  ASSERT_EQ(PolygonsSectionProperties(set, turned, false, false), 1);
  EXPECT_NEAR(turned[P::Ixy], 0, 1e-6);
  EXPECT_NEAR(turned[P::Ixx], m + r, 1e-6);
  EXPECT_NEAR(turned[P::Area], 1500, 1e-9);
}

TEST(SectionProps, CircleRegion)
{
  TExArrayPolygon2D region;
  auto circle = std::make_unique<TExPolygon2D>();
  BuildCircleContour({3, 1}, 2, *circle, false);
  region.Add(std::move(circle));
  TSectionProps props;
  ASSERT_EQ(region.GetSectionProperties(props, true, false), 1);
  EXPECT_NEAR(props[P::Area], 4 * kPi, 1e-12);
  EXPECT_NEAR(props[P::RefX], 3, 1e-12);
  EXPECT_NEAR(props[P::RefY], 1, 1e-12);
  EXPECT_NEAR(props[P::Iyy], 4 * kPi, 1e-12) << "pi r^4 / 4";
  EXPECT_NEAR(props[P::Ixx], 4 * kPi, 1e-12);
  EXPECT_NEAR(region.GetAt(0)->CircleCentre().x, 0, 1e-12) << "centred";

  // A clockwise circle counts negative throughout.
  TExArrayPolygon2D hole;
  auto negative = std::make_unique<TExPolygon2D>();
  BuildCircleContour({3, 1}, 2, *negative, false);
  (*negative)[0].bulge = -2;
  hole.Add(std::move(negative));
  TSectionProps neg;
  ASSERT_EQ(hole.GetSectionProperties(neg, false, false), 1);
  TSectionProps pos;
  TExArrayPolygon2D again;
  auto positive = std::make_unique<TExPolygon2D>();
  BuildCircleContour({3, 1}, 2, *positive, false);
  again.Add(std::move(positive));
  ASSERT_EQ(again.GetSectionProperties(pos, false, false), 1);
  EXPECT_NEAR(neg[P::Area], -4 * kPi, 1e-12);
  for (int i : {P::Sx, P::Sy, P::Ixx, P::Iyy, P::Ixy})
    EXPECT_NEAR(neg[i], -pos[i], 1e-9) << i;
  EXPECT_NEAR(neg[P::RefX], 3, 1e-12);

  // A ring: the tube's area and inertia are the difference of the discs.
  TExArrayPolygon2D ring;
  BuildRingContours({0, 0}, 10, 2, ring);
  ASSERT_EQ(ring.GetSectionProperties(props, true, false), 1);
  EXPECT_NEAR(props[P::Area], kPi * (100 - 64), 1e-9);
  EXPECT_NEAR(props[P::Ixx], kPi * (10000 - 4096) / 4, 1e-6);
}

// Half discs of radius 1 below the x axis, walked both ways round.
TEST(SectionProps, ClockwiseArcsSubtractTheirSector)
{
  auto region = [](double x0, double bulge) {
    TExArrayPolygon2D r;
    auto c = std::make_unique<TExPolygon2D>();
    c->Add(TEx2DPoint({x0, 0}, bulge));
    c->Add(TEx2DPoint({-x0, 0}, 0));
    r.Add(std::move(c));
    return r;
  };
  TSectionProps ccw, cw;
  auto a = region(-1, 1); // counterclockwise from (-1,0) through (0,-1)
  auto b = region(1, -1); // clockwise from (1,0) through (0,-1)
  ASSERT_EQ(a.GetAreaProperties(ccw, false), 1);
  ASSERT_EQ(b.GetAreaProperties(cw, false), 1);
  EXPECT_NEAR(ccw[P::Area], kPi / 2, 1e-12);
  EXPECT_NEAR(cw[P::Area], -kPi / 2, 1e-12);
  EXPECT_NEAR(ccw[P::RefY], -4 / (3 * kPi), 1e-12);
  EXPECT_NEAR(cw[P::RefY], -4 / (3 * kPi), 1e-12);

  // A square with a clockwise half circle bitten out of its top.
  TExArrayPolygon2D bitten;
  auto c = std::make_unique<TExPolygon2D>();
  for (const TEx2DPoint& v : {TEx2DPoint({-2, -2}, 0), TEx2DPoint({2, -2}, 0), TEx2DPoint({2, 2}, 0),
                              TEx2DPoint({1, 2}, -1), TEx2DPoint({-1, 2}, 0), TEx2DPoint({-2, 2}, 0)})
    c->Add(v);
  bitten.Add(std::move(c));
  TSectionProps props;
  ASSERT_EQ(bitten.GetAreaProperties(props, false), 1);
  EXPECT_NEAR(props[P::Area], 16 - kPi / 2, 1e-12);
}

TEST(SectionProps, TeeSectionByHand)
{
  // Flange 200 x 20 on a web 180 x 20 (mm), the web's foot at y = 0.
  TPolygonArray set = MakeSet(MakePolygon(
      {{-10, 0}, {10, 0}, {10, 180}, {100, 180}, {100, 200}, {-100, 200}, {-100, 180}, {-10, 180}}));
  TPlasticModuli plastic;
  ASSERT_EQ(PlasticSectionModuli(set, plastic), PLASTIC_OK);
  TSectionProps props;
  ASSERT_EQ(PolygonsSectionProperties(set, props, true, false), 1);
  EXPECT_NEAR(props[P::Area], 7600, 1e-9);
  EXPECT_NEAR(props[P::RefY], 142.63, 0.005);
  EXPECT_NEAR(props[P::RefX], 0, 1e-12);
  // Parallel axes: web 20*180^3/12 + 3600 (yc - 90)^2, flange
  // 200*20^3/12 + 4000 (190 - yc)^2.
  const double yc = 1084000.0 / 7600;
  const double ixx = 20 * std::pow(180, 3) / 12 + 3600 * std::pow(yc - 90, 2) + 200 * std::pow(20, 3) / 12 +
                     4000 * std::pow(190 - yc, 2);
  EXPECT_NEAR(props[P::Ixx], ixx, 1e-6 * ixx);
  EXPECT_NEAR(props[P::Ixx], 28.80e6, 0.005e6);
  EXPECT_NEAR(props[P::I1], ixx, 1e-6 * ixx);

  // Half the area, 3800 mm2, lies below y = 181; the halves' first moments
  // about it: 3800 * 9.5 above, 200 * 0.5 + 3600 * 91 below.
  EXPECT_NEAR(plastic.yAxis, 181, 1e-9);
  EXPECT_NEAR(plastic.zHorizontal, 363800, 1e-6);
  EXPECT_NEAR(plastic.xAxis, 0, 1e-9);
  EXPECT_NEAR(plastic.zVertical, 2 * (1800 * 5 + 2000 * 50), 1e-6);
}

TEST(SectionProps, PlasticModuliOfARectangle)
{
  // b x h = 6 x 2 off the origin: axes on its centre lines, moduli b h^2/4
  // and h b^2/4.
  TPolygonArray set = MakeSet(MakeRect(1, 2, 7, 4));
  TPlasticModuli out;
  ASSERT_EQ(PlasticSectionModuli(set, out), PLASTIC_OK);
  EXPECT_NEAR(out.xAxis, 4, 1e-9);
  EXPECT_NEAR(out.yAxis, 3, 1e-9);
  EXPECT_NEAR(out.zHorizontal, 6 * 4 / 4.0, 1e-9);
  EXPECT_NEAR(out.zVertical, 2 * 36 / 4.0, 1e-9);
  // Drawn clockwise, the same rectangle gives the same axes and moduli.
  TPolygonArray cw = MakeSet(MakeRect(1, 2, 7, 4, false));
  TPlasticModuli back;
  ASSERT_EQ(PlasticSectionModuli(cw, back), PLASTIC_OK);
  EXPECT_NEAR(back.xAxis, 4, 1e-9);
  EXPECT_NEAR(back.yAxis, 3, 1e-9);
  EXPECT_NEAR(back.zHorizontal, 6, 1e-9);
  EXPECT_NEAR(back.zVertical, 18, 1e-9);
  EXPECT_NEAR(AreaLeftOfX(set, 2.5), 3, 1e-12);
  EXPECT_NEAR(AreaBelowY(set, 3.5), 9, 1e-12);
  EXPECT_EQ(AreaBelowY(set, 0), 0);
}

TEST(SectionProps, ZeroAreaIsAFailureWithoutNaN)
{
  TPolygonArray set = MakeSet(MakePolygon({{0, 0}, {1, 0}, {2, 0}}));
  TSectionProps props;
  for (double& v : props.v)
    v = 7;
  EXPECT_EQ(PolygonsAreaProperties(set, props, true), 0);
  EXPECT_EQ(PolygonsSectionProperties(set, props, true, true), 0);
  for (double v : props.v)
    EXPECT_EQ(v, 7) << "record untouched";
  EXPECT_EQ((*set[0])[2], T2DPoint(2, 0)) << "contours untouched";

  T2DPoint centroid;
  EXPECT_EQ(PolygonCentroid(centroid, *set[0]), 0);
  EXPECT_EQ(centroid, T2DPoint(1, 0));
  EXPECT_EQ(PolygonCentroid(centroid, *MakeRect(0, 0, 2, 4)), 1);
  EXPECT_EQ(centroid, T2DPoint(1, 2));

  TPlasticModuli plastic;
  plastic.xAxis = 5;
  EXPECT_EQ(PlasticSectionModuli(set, plastic), PLASTIC_FAILED);
  EXPECT_EQ(plastic.xAxis, 0);

  // A figure-eight's lobes cancel.
  TExArrayPolygon2D eight;
  eight.ConstructCopy(*MakePolygon({{0, 0}, {2, 2}, {2, 0}, {0, 2}}));
  EXPECT_EQ(eight.GetSectionProperties(props, true, false), 0);
  EXPECT_EQ(props[P::Area], 7);
  EXPECT_EQ(TExArrayPolygon2D().GetAreaProperties(props, false), 0);
  TPolygonArray none;
  EXPECT_EQ(PolygonsAreaProperties(none, props, false), 0);
}

TEST(SectionProps, PlasticAxisSearchIsBounded)
{
  // So far from the origin that abscissae step by 1/8: none splits the
  // area (0.375) in halves within the tolerance. The search used to run
  // for ever; now it stops and says so.
  TPolygonArray set = MakeSet(MakeRect(1e15, 0, 1e15 + 0.375, 1));
  TPlasticModuli out;
  EXPECT_EQ(PlasticSectionModuli(set, out), PLASTIC_FAILED);
  EXPECT_EQ(out.zHorizontal, 0);
  EXPECT_EQ(out.xAxis, 0);
}

TEST(SectionProps, SplitSquareThroughTwoVertices)
{
  const auto square = MakeRect(0, 0, 1, 1);
  T2DPointArray neg, pos;
  ASSERT_EQ(SplitPolygonByLine(1, -1, 0, *square, neg, pos), 1);
  auto holds = [](const T2DPointArray& a, const T2DPoint& p) {
    for (const T2DPoint& q : a)
      if (q == p)
        return true;
    return false;
  };
  for (const T2DPoint& v : {T2DPoint(0, 0), T2DPoint(1, 1)}) {
    EXPECT_TRUE(holds(neg, v));
    EXPECT_TRUE(holds(pos, v));
  }
  EXPECT_EQ(PolygonSignedArea(neg), 0.5);
  EXPECT_EQ(PolygonSignedArea(pos), 0.5);

  // A line across two edges adds the crossings to both parts.
  ASSERT_EQ(SplitPolygonByLine(0, 1, -0.25, *square, neg, pos), 1);
  EXPECT_EQ(neg.GetSize(), 4);
  EXPECT_EQ(pos.GetSize(), 4);
  EXPECT_DOUBLE_EQ(PolygonSignedArea(neg), 0.25);
}

struct VersionCase {
  int version;
  int doublesRead;
};

void PrintTo(const VersionCase& c, std::ostream* os)
{
  *os << std::hex << "0x" << c.version;
}

class SectionPropsVersions : public testing::TestWithParam<VersionCase> {};

TEST_P(SectionPropsVersions, LoadsTheFieldsOfTheLayout)
{
  TSectionProps stored;
  for (int i = 0; i < 19; ++i)
    stored[i] = i + 1;
  CArchive out;
  stored.Serialize(out, 0);
  ASSERT_EQ(out.Bytes().size(), 19u * 8) << "storing always writes all nineteen";

  CArchive in(out.Bytes());
  TSectionProps loaded;
  for (double& v : loaded.v)
    v = -1;
  loaded.Serialize(in, GetParam().version);
  EXPECT_EQ(in.Position(), GetParam().doublesRead * 8u);
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(loaded[i], i + 1);
  // An old layout stops after index 14: what follows in its file is not
  // section data, and the values not read keep what the record held.
  const bool extras = GetParam().doublesRead >= 17;
  const bool point = GetParam().doublesRead == 19;
  EXPECT_EQ(loaded[15], extras ? 16 : -1);
  EXPECT_EQ(loaded[16], extras ? 17 : -1);
  EXPECT_EQ(loaded[17], point ? 18 : -1);
  EXPECT_EQ(loaded[18], point ? 19 : -1);
}

INSTANTIATE_TEST_SUITE_P(SectionProps, SectionPropsVersions,
                         testing::Values(VersionCase{0, 15}, VersionCase{0x070906, 15},
                                         VersionCase{0x070907, 17}, VersionCase{0x080214, 17},
                                         VersionCase{0x080215, 19}, VersionCase{0x090304, 19}));

TEST(SectionProps, ShortRecordLeavesItAlone)
{
  CArchive out;
  TSectionProps stored;
  stored.Serialize(out, 0);
  std::vector<std::uint8_t> bytes = out.Bytes();
  bytes.resize(100);
  CArchive in(bytes);
  TSectionProps loaded;
  loaded[0] = 42;
  EXPECT_THROW(loaded.Serialize(in, 0x080215), CArchiveException);
  EXPECT_EQ(loaded[0], 42);
}

TEST(SectionProps, RotatingARegionKeepsCirclesWhole)
{
  // An L of rectangles with a circular hole in its long leg.
  TExArrayPolygon2D region;
  region.ConstructCopy(*MakePolygon({{0, 0}, {60, 0}, {60, 10}, {10, 10}, {10, 100}, {0, 100}}));
  auto hole = std::make_unique<TExPolygon2D>();
  BuildCircleContour({5, 70}, 3, *hole, false);
  (*hole)[0].bulge = (*hole)[1].bulge = -3;
  region.Add(std::move(hole));
  TSectionProps props;
  ASSERT_EQ(region.GetSectionProperties(props, true, true), 1);
  EXPECT_NE(props[P::Angle], 0);
  EXPECT_EQ(props[P::Rotation], 0);
  EXPECT_NEAR(props[P::Area], 1500 - 9 * kPi, 1e-9);
  const TExPolygon2D& turned = *region.GetAt(1);
  ASSERT_TRUE(turned.IsCircle());
  // Recomputed on the turned region: principal already, same area.
  TSectionProps again;
  ASSERT_EQ(region.GetSectionProperties(again, false, false), 1);
  EXPECT_NEAR(again[P::Ixy], 0, 1e-6 * again[P::I1]);
  EXPECT_NEAR(again[P::Ixx], props[P::I1], 1e-6 * props[P::I1]);
  EXPECT_NEAR(again[P::Area], props[P::Area], 1e-9);
}

} // namespace
