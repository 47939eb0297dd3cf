// Section properties of the parametric shapes against values computed
// outside the code (section_reference.py: Green's theorem on the vertex
// tables; closed forms for circles, torsion constants and shear data).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "sections/HollowRegions.h"
#include "sections/LippedRegions.h"

namespace {

const double kPi = std::acos(-1.0);

void ExpectRel(double expected, double actual, double rel, const std::string& what)
{
  EXPECT_NEAR(actual, expected, std::fabs(expected) * rel + 1e-15) << what;
}

struct PropertyCase {
  const char* name;
  std::function<std::unique_ptr<TRegion>()> make;
  double p[6];
  double area, cx, cy, ix, iy, i11, i22, theta;
};

template <class T> std::function<std::unique_ptr<TRegion>()> Make()
{
  return [] { return std::make_unique<T>(); };
}

class RegionPropertyTable : public testing::TestWithParam<PropertyCase> {};

TEST_P(RegionPropertyTable, RecordAfterSetDimensions)
{
  const PropertyCase& c = GetParam();
  auto region = c.make();
  ASSERT_EQ(region->SetDimensions(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]), 1);
  const TSectionProps& r = region->GetPropertyBlock();
  const double rel = 2e-5;
  ExpectRel(c.area, r[TSectionProps::Area], rel, "area");
  EXPECT_NEAR(r[TSectionProps::RefX], c.cx, 1e-6) << "centroid x";
  EXPECT_NEAR(r[TSectionProps::RefY], c.cy, 1e-6) << "centroid y";
  EXPECT_EQ(r[TSectionProps::CentroidX], 0);
  ExpectRel(c.ix, r[TSectionProps::Ixx], rel, "Ix");
  ExpectRel(c.iy, r[TSectionProps::Iyy], rel, "Iy");
  ExpectRel(c.i11, r[TSectionProps::I1], rel, "I11");
  ExpectRel(c.i22, r[TSectionProps::I2], rel, "I22");
  EXPECT_NEAR(r[TSectionProps::Angle], c.theta, 1e-6) << "theta";
  EXPECT_EQ(r[TSectionProps::Rotation], 0) << "the outline lies in its principal axes";
}

// Entries 7 and 8 are taken before the outline is turned into its principal axes.
const PropertyCase kPropertyCases[] = {
    {"rectangle", Make<TRectSolidRegion>(), {0.5, 0.3, 0, 0, 0, 0}, 0.15, 0, 0, 3.125e-3, 1.125e-3, 3.125e-3,
     1.125e-3, 0},
    {"I", Make<TIRegion>(), {0.6, 0.3, 0.03, 0.02, 0.012, 0.2}, 0.0196, 0, 0.23, 1.13873e-3, 8.09125e-5,
     1.13873e-3, 8.09125e-5, 0},
    {"angle", Make<TSimplexLRegion>(), {0.2, 0.1, 0.01, 0.01, 0, 0}, 0.0029, 0.0205172, 0.0705172, 1.22759e-5,
     2.17589e-6, 1.30735e-5, 1.37826e-6, 0.264218},
    {"Z", Make<TZRegion>(), {0.3, 0.1, 0.01, 0.01, 0.008, 0.1}, 0.00424, 0.004, 0.15, 5.67013e-5, 5.91061e-6,
     5.99919e-5, 2.62009e-6, 0.241838},
    {"C", Make<TSimplexCRegion>(), {0.3, 0.1, 0.01, 0.006, 0, 0}, 0.00368, 0.0285435, 0.15, 5.30427e-5,
     3.68862e-6, 5.30427e-5, 3.68862e-6, 0},
    {"lip channel", Make<TLipChannelRegion>(), {0.4, 0.3, 0.02, 0.01, 0.01, 0.05}, 0.0166, 0.127289, 0.2,
     4.96713e-4, 1.78191e-4, 4.96713e-4, 1.78191e-4, 0},
    {"top-hat", Make<TTopHatChannelRegion>(), {0.4, 0.3, 0.02, 0.01, 0.01, 0.05}, 0.0166, 0.127289, 0.2,
     5.23313e-4, 1.78191e-4, 5.23313e-4, 1.78191e-4, 0},
    {"lipped T", Make<TTRegion>(), {0.4, 0.3, 0.02, 0.01, 0.01, 0.05}, 0.0108, 0.15, 0.316389, 1.40839e-4,
     6.60650e-5, 1.40839e-4, 6.60650e-5, 0},
    {"hollow triangle", Make<TTriangleHollowRegion>(), {0.8, 0.6, 0.05, 0.04, 0, 0}, 0.0882759, 0, 0.525358,
     5.11405e-3, 2.16124e-3, 5.11405e-3, 2.16124e-3, 0},
    {"hollow trapezoid", Make<TTrapezoidHollowRegion>(), {0.5, 0.4, 0.05, 0.04, 0, 0.6}, 0.0826337, 0, 0.274607,
     2.92675e-3, 2.88565e-3, 2.92675e-3, 2.88565e-3, 0},
    {"solid trapezoid", Make<TTrapezoidSolidRegion>(), {0.5, 0.4, 0, 0, 0, 0.6}, 0.25, 0, 0.266667, 5.13889e-3,
     5.41667e-3, 5.13889e-3, 5.41667e-3, 0},
    // A zero product keeps I11 with the x axis however small the section.
    {"flat bar", Make<TRectSolidRegion>(), {0.006, 0.06, 0, 0, 0, 0}, 3.6e-4, 0, 0, 1.08e-9, 1.08e-7, 1.08e-9,
     1.08e-7, 0},
};

INSTANTIATE_TEST_SUITE_P(Shapes, RegionPropertyTable, testing::ValuesIn(kPropertyCases),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch)))
                               ch = '_';
                           return n;
                         });

TEST(RegionReference, IAndRectanglesGiveTheirOwnReferencePoints)
{
  TIRegion i;
  i.SetDimensions(0.6, 0.3, 0.03, 0.02, 0.012, 0.2);
  EXPECT_DOUBLE_EQ(i.GetReferencePoint().x, 0.15);
  TRectSolidRegion r;
  r.SetDimensions(0.5, 0.3, 0, 0, 0, 0);
  EXPECT_DOUBLE_EQ(r.GetReferencePoint().x, 0.15);
  EXPECT_DOUBLE_EQ(r.GetReferencePoint().y, 0.25);
}

TEST(RegionComposition, AnglesAndRectangles)
{
  for (int type = 5; type <= 8; ++type) {
    TSimplexLRegion a;
    ASSERT_EQ(a.SetComposition(type, 0.02, 0.02), 1);
    ASSERT_EQ(a.SetDimensions(0.1, 0.1, 0.01, 0.01, 0, 0), 1);
    ExpectRel(0.0076, a.GetArea(), 1e-9, "four angles");
    EXPECT_EQ(a.GetOutline()->size(), 4u);
    if (type == 7) {
      ExpectRel(5.74533e-5, a.GetPropertyBlock()[TSectionProps::Ixx], 2e-5, "Ix");
      ExpectRel(5.74533e-5, a.GetPropertyBlock()[TSectionProps::Iyy], 2e-5, "Iy");
    }
  }
  TSimplexLRegion turned;
  turned.SetComposition(9, 0.02, 0.02);
  turned.SetDimensions(0.1, 0.1, 0.01, 0.01, 0, 0);
  ExpectRel(0.0038, turned.GetArea(), 1e-9, "A");
  ExpectRel(3.612e-5, turned.GetI11(), 2e-5, "I11");
  ExpectRel(1.89335e-6, turned.GetI22(), 2e-5, "I22");
  EXPECT_NEAR(turned.GetPropertyBlock()[TSectionProps::Angle], 0.483374, 1e-6);

  TRectSolidRegion r;
  r.SetComposition(2, 0.1, 0);
  r.SetDimensions(0.4, 0.2, 0, 0, 0, 0);
  ExpectRel(0.16, r.GetArea(), 1e-12, "A");
  ExpectRel(0.0121333, r.GetPropertyBlock()[TSectionProps::Ixx], 2e-5, "Ix");
  ExpectRel(5.33333e-4, r.GetPropertyBlock()[TSectionProps::Iyy], 2e-5, "Iy");
  EXPECT_NEAR(r.GetPropertyBlock()[TSectionProps::RefY], -0.25, 1e-12);
}

TEST(RegionComposition, AChangedCompositionRebuildsTheOutline)
{
  // A cross of area 0.029; mirrored below itself (type 2) it is two.
  struct Case {
    const char* what;
    int first;                // composition before the dimensions, -1 none
    int second;               // composition set after them
    bool sameDimensionsAgain; // else only the outline is asked for
    double area;
    size_t contours;
  } cases[] = {
      {"composed after its dimensions", -1, 2, true, 0.058, 2},
      {"composed after its dimensions, outline asked", -1, 2, false, 0.058, 2},
      {"composition taken off", 2, 0, true, 0.029, 1},
      {"composition refused", 2, 13, true, 0.029, 1},
      {"composition refused, outline asked", 2, 13, false, 0.029, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TCruciformRegion cross;
    if (c.first >= 0)
      cross.SetComposition(c.first, 0.1, 0);
    ASSERT_EQ(cross.SetDimensions(0.4, 0.3, 0.05, 0.04, 0, 0), 1);
    cross.SetComposition(c.second, 0.1, 0);
    if (c.sameDimensionsAgain) {
      ASSERT_EQ(cross.SetDimensions(0.4, 0.3, 0.05, 0.04, 0, 0), 1);
    }
    EXPECT_EQ(cross.GetOutline()->size(), c.contours);
    EXPECT_NEAR(cross.GetArea(), c.area, 1e-12);
    // Built once: the same dimensions again change nothing.
    ASSERT_EQ(cross.SetDimensions(0.4, 0.3, 0.05, 0.04, 0, 0), 1);
    EXPECT_EQ(cross.GetOutline()->size(), c.contours);
    EXPECT_NEAR(cross.GetArea(), c.area, 1e-12);
  }
}

TEST(RegionComposition, RefusedTypesAndDistances)
{
  TRegion r;
  EXPECT_EQ(r.SetComposition(3, 0.1, 0), 1);
  EXPECT_EQ(r.SetComposition(13, 0.1, 0), 0);
  EXPECT_EQ(r.GetCompositionType(), 0);
  EXPECT_EQ(r.SetComposition(2, -0.1, 0), 0);
  EXPECT_EQ(r.GetCompositionType(), 0);
}

TEST(CircularRegions, ExactArcsNotThePolygon)
{
  TCircularSolidRegion c;
  ASSERT_EQ(c.SetDimensions(0.4, 0, 0, 0, 0, 0), 1);
  ExpectRel(kPi * 0.04, c.GetArea(), 1e-9, "A");
  ExpectRel(kPi * std::pow(0.2, 4) / 4, c.GetI11(), 1e-9, "I");
  ExpectRel(kPi * std::pow(0.2, 4) / 2, c.GetTorsionConstant(), 1e-9, "J");
  ASSERT_EQ(c.GetOutline()->front()->GetSize(), 24);
  EXPECT_DOUBLE_EQ(c.GetOutlineVertex(0, 0).x, 0.2);
  // The 24-gon itself would give 0.124233.
  EXPECT_GT(c.GetArea(), 0.1256);

  TCircularHollowRegion ring;
  ASSERT_EQ(ring.SetDimensions(0.2, 0, 0.01, 0, 0, 0), 1);
  ExpectRel(kPi * (0.01 - 0.0081), ring.GetArea(), 1e-9, "A");
  ExpectRel(kPi * (std::pow(0.1, 4) - std::pow(0.09, 4)) / 4, ring.GetI11(), 1e-9, "I");
  ExpectRel(kPi * (std::pow(0.1, 4) - std::pow(0.09, 4)) / 2, ring.GetTorsionConstant(), 1e-9, "J");
}

struct TorsionCase {
  const char* name;
  std::function<std::unique_ptr<TRegion>()> make;
  double p[6];
  int composition;
  double j;
};

TEST(RegionTorsion, ThinWalledAndClosedForms)
{
  const TorsionCase cases[] = {
      {"I", Make<TIRegion>(), {0.5, 0.3, 0.02, 0.02, 0.01, 0.3}, 0, 1.75333e-6},
      {"T", Make<TSimplexTRegion>(), {0.6, 0.8, 0.12, 0.3, 0, 0}, 0, 4.7808e-3},
      {"L", Make<TSimplexLRegion>(), {0.6, 0.8, 0.12, 0.3, 0, 0}, 0, 4.7808e-3},
      {"L-shaped beam", Make<TRectLRegion>(), {0.6, 0.8, 0.12, 0.3, 0, 0}, 0, 4.7808e-3},
      {"C", Make<TSimplexCRegion>(), {0.3, 0.1, 0.01, 0.006, 0, 0}, 0, 8.68267e-8},
      {"Z", Make<TZRegion>(), {0.3, 0.1, 0.01, 0.01, 0.008, 0.1}, 0, 1.14453e-7},
      {"Z four times", Make<TZRegion>(), {0.3, 0.1, 0.01, 0.01, 0.008, 0.1}, 5, 4.57813e-7},
      {"lipped T", Make<TTRegion>(), {0.4, 0.3, 0.02, 0.01, 0.01, 0.05}, 0, 9.6e-7},
      {"lip channel", Make<TLipChannelRegion>(), {0.4, 0.3, 0.02, 0.01, 0.01, 0.05}, 0, 1.75333e-6},
      {"top-hat", Make<TTopHatChannelRegion>(), {0.4, 0.3, 0.02, 0.01, 0.01, 0.05}, 0, 1.75333e-6},
      {"box", Make<TRectHollowRegion>(), {0.3, 0.2, 0.01, 0.02, 0, 0}, 0, 1.67682e-4},
      // Saint-Venant with the fifth power of the side ratio (series 2.81626e-3).
      {"rectangle", Make<TRectSolidRegion>(), {0.5, 0.3, 0, 0, 0, 0}, 0, 2.81720e-3},
      {"cross", Make<TCruciformRegion>(), {0.4, 0.3, 0.05, 0.04, 0, 0}, 2, 0},
  };
  for (const auto& c : cases) {
    auto r = c.make();
    r->SetComposition(c.composition, 0.01, 0.01);
    ASSERT_EQ(r->SetDimensions(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]), 1) << c.name;
    ExpectRel(c.j, r->GetTorsionConstant(), 1e-5, c.name);
  }
}

TEST(RegionShear, ClosedFormsAndCuts)
{
  double q = 0, chord = 0;
  T2DPoint dir;
  TRectSolidRegion rect;
  rect.SetDimensions(0.5, 0.3, 0, 0, 0, 0);
  ASSERT_EQ(rect.GetShearData(0, {0, 0}, q, chord, dir), 1);
  ExpectRel(9.375e-3, q, 1e-12, "rectangle Q");
  EXPECT_DOUBLE_EQ(chord, 0.3);
  rect.GetShearData(0, {0, 0.25}, q, chord, dir);
  EXPECT_NEAR(q, 0, 1e-15);

  // The chord at distance s is 2 r cos g.
  TCircularSolidRegion circle;
  circle.SetDimensions(0.4, 0, 0, 0, 0, 0);
  ASSERT_EQ(circle.GetShearData(0, {0, 0.1}, q, chord, dir), 1);
  ExpectRel(3.46410e-3, q, 1e-5, "circle Q");
  ExpectRel(0.346410, chord, 1e-5, "circle chord");
  EXPECT_EQ(circle.GetShearData(0, {0, 0.3}, q, chord, dir), 0);

  TRectHollowRegion box;
  box.SetDimensions(0.3, 0.2, 0.01, 0.02, 0, 0);
  ASSERT_EQ(box.GetShearData(0, {0.09, 0}, q, chord, dir), 1);
  // Upper half: two side walls and the top wall between them.
  ExpectRel(2 * 0.02 * 0.15 * 0.075 + 0.16 * 0.01 * 0.145, q, 1e-9, "box Q");
  ExpectRel(6.82e-4, q, 1e-9, "box Q");
  EXPECT_DOUBLE_EQ(chord, 0.04);

  TCircularHollowRegion tube;
  tube.SetDimensions(0.2, 0, 0.01, 0, 0, 0);
  ASSERT_EQ(tube.GetShearData(0, {0.095, 0}, q, chord, dir), 1);
  ExpectRel(1.80667e-4, q, 1e-5, "tube Q");
  EXPECT_DOUBLE_EQ(chord, 0.02);

  TIRegion i;
  i.SetDimensions(0.5, 0.3, 0.02, 0.02, 0.01, 0.3);
  ASSERT_EQ(i.GetShearData(0, {0, 0}, q, chord, dir), 1);
  ExpectRel(1.7045e-3, q, 1e-6, "I at its centroid");
  EXPECT_NEAR(chord, 0.01, 1e-12);
  EXPECT_NEAR(dir.x, 0, 1e-15);
  EXPECT_NEAR(dir.y, -1, 1e-15);
  ASSERT_EQ(i.GetShearData(0, {0.1, 0.24}, q, chord, dir), 1);
  ExpectRel(2.4e-4, q, 1e-6, "I in the top flange");
  EXPECT_NEAR(chord, 0.02, 1e-12);
}

TEST(RegionShear, CutThatCrossesNothingAnswersZero)
{
  TIRegion i;
  i.SetDimensions(0.5, 0.3, 0.02, 0.02, 0.01, 0.3);
  double q = 1, chord = 1;
  EXPECT_EQ(i.GetCutData(0, {5, 5}, {1, 0}, q, chord), 0);
  EXPECT_EQ(q, 0);
  EXPECT_EQ(chord, 0);
}

struct ValidityCase {
  const char* name;
  std::function<std::unique_ptr<TRegion>()> make;
  double p[6];
  int valid;
};

TEST(RegionValidity, StrictRules)
{
  const ValidityCase cases[] = {
      {"I D = T1 + T2", Make<TIRegion>(), {0.04, 0.3, 0.02, 0.02, 0.01, 0.3}, 0},
      {"I T3 = B1", Make<TIRegion>(), {0.5, 0.01, 0.02, 0.02, 0.01, 0.3}, 0},
      {"I B2 = 0", Make<TIRegion>(), {0.5, 0.3, 0.02, 0.02, 0.01, 0}, 0},
      {"angle D = T1", Make<TSimplexLRegion>(), {0.01, 0.1, 0.01, 0.01, 0, 0}, 0},
      {"T web wider than flange", Make<TSimplexTRegion>(), {0.5, 0.1, 0.02, 0.2, 0, 0}, 1},
      {"T D = T1", Make<TSimplexTRegion>(), {0.02, 0.3, 0.02, 0.01, 0, 0}, 0},
      {"L-shaped beam D = T1", Make<TRectLRegion>(), {0.12, 0.8, 0.12, 0.3, 0, 0}, 0},
      {"C D = 2 T1", Make<TSimplexCRegion>(), {0.02, 0.1, 0.01, 0.006, 0, 0}, 0},
      {"C B = T2", Make<TSimplexCRegion>(), {0.3, 0.006, 0.01, 0.006, 0, 0}, 0},
      {"Z T1 + T2 = D", Make<TZRegion>(), {0.02, 0.1, 0.01, 0.01, 0.008, 0.1}, 1},
      {"Z B1 = T3", Make<TZRegion>(), {0.3, 0.008, 0.01, 0.01, 0.008, 0.1}, 0},
      {"lip channel lips touch", Make<TLipChannelRegion>(), {0.5, 0.3, 0.125, 0.01, 0.01, 0.125}, 0},
      {"top-hat long lip", Make<TTopHatChannelRegion>(), {0.4, 0.3, 0.02, 0.01, 0.01, 5}, 1},
      {"box B = 2 T2", Make<TRectHollowRegion>(), {0.3, 0.04, 0.01, 0.02, 0, 0}, 0},
      {"tube T = 0", Make<TCircularHollowRegion>(), {0.2, 0, 0, 0, 0, 0}, 0},
      {"tube D = 2 T", Make<TCircularHollowRegion>(), {0.2, 0, 0.1, 0, 0, 0}, 0},
      {"hollow triangle no hole", Make<TTriangleHollowRegion>(), {0.8, 0.6, 0.05, 0.3, 0, 0}, 0},
      {"hollow trapezoid no hole", Make<TTrapezoidHollowRegion>(), {0.5, 0.4, 0.05, 0.25, 0, 0.6}, 0},
      {"rectangle B = 0", Make<TRectSolidRegion>(), {0.5, 0, 0, 0, 0, 0}, 0},
      {"not a number", Make<TRectSolidRegion>(), {NAN, 0.3, 0, 0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    auto r = c.make();
    EXPECT_EQ(r->SetDimensions(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]), c.valid) << c.name;
    if (!c.valid) {
      EXPECT_EQ(r->GetArea(), 0) << c.name;
    }
  }
}

TEST(RegionValidity, RefusedDimensionsKeepTheShape)
{
  TIRegion i;
  ASSERT_EQ(i.SetDimensions(0.5, 0.3, 0.02, 0.02, 0.01, 0.3), 1);
  const double area = i.GetArea();
  EXPECT_EQ(i.SetDimensions(0.04, 0.3, 0.02, 0.02, 0.01, 0.3), 0);
  EXPECT_EQ(i.GetArea(), area);
  EXPECT_EQ(i.GetDimension(0), 0.5);
  EXPECT_EQ(i.GetDimension(6), 1.7976931348623157e308);
  EXPECT_EQ(i.GetDimension(-1), 1.7976931348623157e308);
}

TEST(RegionParameters, NamesAddressTheirOwnDimension)
{
  TIRegion i;
  i.SetDimensions(0.5, 0.3, 0.02, 0.02, 0.01, 0.3);
  EXPECT_EQ(i.SetParameterValue("T3", 0.015, 0), 1);
  double v = 0;
  int flag = -1;
  EXPECT_EQ(i.GetParameterValue("T3", v, flag), 1);
  EXPECT_EQ(v, 0.015);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(i.GetDimension(4), 0.015);
  EXPECT_EQ(i.GetDimension(2), 0.02);
  EXPECT_EQ(i.GetParameterValue("t3", v, flag), 0);

  TCircularHollowRegion tube;
  EXPECT_EQ(tube.SetParameterValue("T", 0.01, 0), 1);
  EXPECT_EQ(tube.GetDimension(2), 0.01);
  EXPECT_EQ(tube.SetParameterValue("T1", 0.01, 0), 0);
  EXPECT_EQ(tube.GetParameterName(2), "T1");

  TTrapezoidSolidRegion trapezoid;
  std::vector<std::string> names;
  trapezoid.GetParameterNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"B1", "B2", "D"}));
  EXPECT_EQ(trapezoid.SetParameterValue("B2", 0.6, 0), 1);
  EXPECT_EQ(trapezoid.GetDimension(5), 0.6);
  EXPECT_EQ(TSimplexTRegion().GetParameterName(4), "");
}

TEST(RegionNames, TypeNamesAndCaptions)
{
  TRegion base;
  EXPECT_EQ(base.GetTypeCode(), -1);
  EXPECT_EQ(base.GetTypeName(), "Sezione non standard");
  EXPECT_EQ(base.GetOutline(), nullptr);
  EXPECT_EQ(TRegionNames::Instance().GetTypeName(21), "");
  EXPECT_EQ(TRegionNames::Instance().GetTypeName(11), "Sezione a T");
  EXPECT_EQ(TCircularHollowRegion().GetDimensionCaption(1), "");
  EXPECT_EQ(TCircularHollowRegion().GetDimensionCaption(2), "Spessore");
  EXPECT_EQ(TGenRegion().GetDimensionCaption(0), "");
  EXPECT_EQ(TGenRegion().GetTypeName(), "Regione generica");
  EXPECT_EQ(TRectLRegion(1).GetTypeName(), "L-retta destra");
}

TEST(RectLRegion, PropertiesOfTheEquivalentT)
{
  for (int side : {0, 1}) {
    TRectLRegion l(side);
    ASSERT_EQ(l.SetDimensions(0.6, 0.8, 0.12, 0.3, 0, 0), 1);
    TSimplexTRegion t;
    t.SetDimensions(0.6, 0.8, 0.12, 0.3, 0, 0);
    ExpectRel(0.24, l.GetArea(), 1e-12, "A");
    ExpectRel(t.GetPropertyBlock()[TSectionProps::Ixx], l.GetPropertyBlock()[TSectionProps::Ixx], 1e-12, "Ix");
    EXPECT_EQ(l.GetPrincipalAngle(), 0);
    EXPECT_DOUBLE_EQ(l.GetReferencePoint().x, side ? 0.65 : 0.15);
    EXPECT_EQ(l.GetTypeCode(), side ? 20 : 19);
    EXPECT_EQ(l.GetPolygonArray()->front()->GetSize(), 8);
    EXPECT_EQ(l.GetOutline()->front()->GetSize(), 6);
    // A point of the flange beyond the leg, and one in the notch under it.
    const double c = l.GetReferencePoint().y;
    const double x = side ? 0.2 - 0.65 : 0.6 - 0.15;
    EXPECT_EQ(l.IsPointInside({x, 0.54 - c}), 1);
    EXPECT_EQ(l.IsPointInside({x, 0.2 - c}), 0);
  }
}

TEST(RegionPointTests, LipsAreInsideTheirShape)
{
  // The middle of a lip, in local coordinates.
  TLipChannelRegion lip;
  lip.SetDimensions(0.4, 0.3, 0.02, 0.01, 0.01, 0.05);
  const T2DPoint ref = lip.GetPropertyBlock().v[0] == 0 ? T2DPoint() : T2DPoint(lip.GetPropertyBlock()[0],
                                                                                  lip.GetPropertyBlock()[1]);
  EXPECT_EQ(lip.IsPointInside(T2DPoint(0.295, 0.045) - ref), 1);
  EXPECT_EQ(lip.IsPointInside(T2DPoint(0.2, 0.2) - ref), 0);
  TTopHatChannelRegion hat;
  hat.SetDimensions(0.4, 0.3, 0.02, 0.01, 0.01, 0.05);
  EXPECT_EQ(hat.IsPointInside(T2DPoint(0.295, -0.025) - T2DPoint(hat.GetPropertyBlock()[0], hat.GetPropertyBlock()[1])),
            1);
  TTRegion t;
  t.SetDimensions(0.4, 0.3, 0.02, 0.01, 0.01, 0.05);
  EXPECT_EQ(t.IsPointInside(T2DPoint(0.005 - 0.15, 0.355 - t.GetPropertyBlock()[1])), 1);
  EXPECT_EQ(t.IsPointInside(T2DPoint(0.05 - 0.15, 0.355 - t.GetPropertyBlock()[1])), 0);
}

TEST(RegionPointTests, TurnedAngleIsTestedInItsOwnCoordinates)
{
  TSimplexLRegion a;
  a.SetDimensions(0.2, 0.1, 0.01, 0.01, 0, 0);
  ASSERT_NE(a.GetPropertyBlock()[TSectionProps::Angle], 0);
  // Local coordinates of construction points: the outline is turned by -theta.
  auto local = [&](double x, double y) {
    const double t = a.GetPropertyBlock()[TSectionProps::Angle];
    const double dx = x - a.GetPropertyBlock()[0], dy = y - a.GetPropertyBlock()[1];
    return T2DPoint(dx * std::cos(t) + dy * std::sin(t), -dx * std::sin(t) + dy * std::cos(t));
  };
  EXPECT_EQ(a.IsPointInside(local(0.005, 0.15)), 1);
  EXPECT_EQ(a.IsPointInside(local(0.08, 0.005)), 1);
  EXPECT_EQ(a.IsPointInside(local(0.05, 0.05)), 0);
  EXPECT_EQ(a.IsPointInside(local(0.05, 0.05)), a.TRegion::IsPointInside(local(0.05, 0.05)));
}

TEST(RegionThickness, WallsAndJunctions)
{
  TIRegion i;
  i.SetDimensions(0.5, 0.3, 0.02, 0.02, 0.01, 0.3);
  double t1 = 0, t2 = 0;
  T2DPoint d;
  i.GetLocalThickness({0, 0}, t1, t2, d);
  EXPECT_EQ(t1, 0.01);
  EXPECT_EQ(d.x, 1);
  i.GetLocalThickness({0.1, -0.24}, t1, t2, d);
  EXPECT_EQ(t1, 0.02);
  EXPECT_EQ(d.y, -1);
  i.GetLocalThickness({0, 0.24}, t1, t2, d);
  EXPECT_EQ(t1, 0.02);
  EXPECT_EQ(t2, 0.01);

  TRectHollowRegion box;
  box.SetDimensions(0.3, 0.2, 0.02, 0.02, 0, 0);
  box.GetLocalThickness({0.095, 0.145}, t1, t2, d);
  EXPECT_EQ(t1, 0.02);
  EXPECT_EQ(d.y, 1);

  TCircularHollowRegion tube;
  tube.SetDimensions(0.2, 0, 0.01, 0, 0, 0);
  ASSERT_EQ(tube.GetLocalThickness({0, 0.095}, t1, t2, d), 1);
  EXPECT_EQ(t1, 0.01);
  EXPECT_EQ(t2, 0.01);
  EXPECT_NEAR(d.y, 1, 1e-15);
  EXPECT_EQ(tube.GetLocalThickness({0, 0.05}, t1, t2, d), 0);
}

TEST(RegionThickness, TurnedAndLippedShapes)
{
  double t1 = 0, t2 = 0;
  T2DPoint d;
  // Z: a point of the bottom flange right of the web, and of the top flange
  // left of it; both walls measured across, downwards along the turned web.
  TZRegion z;
  z.SetDimensions(0.3, 0.1, 0.01, 0.01, 0.008, 0.1);
  const TSectionProps& r = z.GetPropertyBlock();
  auto local = [&](double x, double y) {
    const double a = r[TSectionProps::Angle], dx = x - r[0], dy = y - r[1];
    return T2DPoint(dx * std::cos(a) + dy * std::sin(a), -dx * std::sin(a) + dy * std::cos(a));
  };
  const T2DPoint web = z.GetOutlineVertex(0, 7) - z.GetOutlineVertex(0, 0);
  z.GetLocalThickness(local(0.06, 0.005), t1, t2, d);
  EXPECT_EQ(t1, 0.01);
  EXPECT_EQ(t2, 0.01);
  EXPECT_NEAR(d.x, -web.x / web.Length(), 1e-12);
  EXPECT_NEAR(d.y, -web.y / web.Length(), 1e-12);
  z.GetLocalThickness(local(-0.05, 0.295), t1, t2, d);
  EXPECT_EQ(t1, 0.01);
  z.GetLocalThickness(local(0.004, 0.15), t1, t2, d);
  EXPECT_EQ(t1, 0.008);

  // Lipped T: beside the web under the flange counts as a lip.
  TTRegion t;
  t.SetDimensions(0.4, 0.3, 0.02, 0.01, 0.012, 0.05);
  t.GetLocalThickness({0.1, 0.34 - t.GetPropertyBlock()[1]}, t1, t2, d);
  EXPECT_EQ(t1, 0.012);
  EXPECT_EQ(d.x, 1);

  // C: the web at the centroid, the junction just above, a flange.
  TSimplexCRegion c;
  c.SetDimensions(0.3, 0.1, 0.01, 0.006, 0, 0);
  const double x = 0.003 - c.GetPropertyBlock()[0];
  c.GetLocalThickness({x, 0}, t1, t2, d);
  EXPECT_EQ(t1, 0.006);
  EXPECT_EQ(d.x, 1);
  c.GetLocalThickness({x, 0.146}, t1, t2, d);
  EXPECT_EQ(t1, 0.01);
  EXPECT_EQ(t2, 0.006);
  EXPECT_EQ(d.y, -1);
  c.GetLocalThickness({0.05, 0.145}, t1, t2, d);
  EXPECT_EQ(t1, 0.01);
  EXPECT_EQ(t2, 0.01);
}

TEST(RegionClone, DeepCopyOfTheSameClass)
{
  TRectLRegion l(1);
  l.SetDimensions(0.6, 0.8, 0.12, 0.3, 0, 0);
  auto copy = l.Clone();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetRuntimeClass(), RUNTIME_CLASS(TRectLRegion));
  EXPECT_EQ(copy->GetTypeCode(), 20);
  EXPECT_EQ(copy->GetArea(), l.GetArea());
  EXPECT_NE(copy->GetOutline(), l.GetOutline());
  EXPECT_EQ(copy->GetPolygonArray()->front()->GetSize(), 8);
  TCircularSolidRegion c;
  c.SetDimensions(0.4, 0, 0, 0, 0, 0);
  EXPECT_EQ(c.Clone()->GetContourSet().GetSize(), 1);
}

} // namespace
