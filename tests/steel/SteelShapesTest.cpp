// The steel shapes' closed forms against hand-worked values: shear centre
// and warping constant on the mid-line model, torsion stresses against
// Saint-Venant's series and Bredt's formula, and the shapes' stress points,
// lines and plates.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "sections/Region.h"
#include "steel/SectionStressHelper.h"
#include "steel/SteelSection.h"

namespace {

// A named shape of a case table: its region code and six dimensions.
struct Shape {
  const char* name;
  int code;
  double p[6];
};

class SteelShapes : public ::testing::Test {
protected:
  static void SetUpTestSuite() { RegisterSteelSectionClasses(); }

  static std::unique_ptr<TSteelSection> Make(int code, double d1, double d2, double d3 = 0, double d4 = 0,
                                             double d5 = 0, double d6 = 0)
  {
    auto section = CreateSteelSection(CreateDefaultSteelRegion(code));
    section->SetDimensions(d1, d2, d3, d4, d5, d6);
    return section;
  }
  static std::unique_ptr<TSteelSection> Make(const Shape& shape)
  {
    return Make(shape.code, shape.p[0], shape.p[1], shape.p[2], shape.p[3], shape.p[4], shape.p[5]);
  }
};

// A value of a table printed to six significant digits: right when it
// rounds to the printed one (within half a unit of the sixth digit).
void ExpectSixDigits(double printed, double actual, const std::string& what)
{
  if (printed == 0) {
    EXPECT_NEAR(actual, 0, 1e-20) << what;
    return;
  }
  const double halfUnit = 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(printed))) - 5);
  EXPECT_NEAR(actual, printed, halfUnit * (1 + 1e-9)) << what;
}

// The five shapes of the reference table (metres). A, I and W are Green's
// theorem on the outline; the shear centre and Iw the thin-walled closed
// forms worked by hand (channel on its mid-line width B - T2/2).
struct ClosedFormCase {
  const char* name;
  int code;
  double p[6];
  double area, i11, i22, w1, w2, j, xc, yc, iw;
};

const ClosedFormCase kClosedForms[] = {
    {"I",
     REGION_I,
     {0.3, 0.15, 0.0107, 0.0107, 0.0071, 0.15},
     5.18806e-3,
     7.99899e-5,
     6.02706e-6,
     5.33266e-4,
     8.03608e-5,
     1.55742e-7,
     0,
     0,
     1.25934e-7},
    {"channel",
     REGION_LIP_CHANNEL,
     {0.2, 0.075, 0.0115, 0.0085, 0, 0},
     3.2295e-3,
     1.92702e-5,
     1.70609e-6,
     1.92702e-4,
     3.21966e-5,
     1.12277e-7,
     -0.044394,
     0,
     1.04995e-8},
    {"tube",
     REGION_CIRCULAR_HOLLOW,
     {0.2, 0, 0.01, 0, 0, 0},
     5.96903e-3,
     2.70098e-5,
     2.70098e-5,
     2.70098e-4,
     2.70098e-4,
     5.40197e-5,
     0,
     0,
     0},
    {"RHS",
     REGION_RECT_HOLLOW,
     {0.2, 0.1, 0.008, 0.008, 0, 0},
     4.544e-3,
     2.30601e-5,
     7.57854e-6,
     2.30601e-4,
     1.51571e-4,
     1.75784e-5,
     0,
     0,
     0},
};

TEST_F(SteelShapes, ClosedFormsOfTheReferenceTable)
{
  for (const ClosedFormCase& c : kClosedForms) {
    SCOPED_TRACE(c.name);
    auto s = Make(c.code, c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]);
    // The tube too: its properties come from its exact arcs, not from the
    // polygon that draws it.
    ExpectSixDigits(c.area, s->GetArea(), "A");
    ExpectSixDigits(c.i11, s->GetI11(), "I11");
    ExpectSixDigits(c.i22, s->GetI22(), "I22");
    ExpectSixDigits(c.w1, s->GetElasticModulus1(), "W1");
    ExpectSixDigits(c.w2, s->GetElasticModulus2(), "W2");
    ExpectSixDigits(c.j, s->GetTorsionConstant(), "J");
    // The shear centre is printed to six decimals of a metre.
    EXPECT_NEAR(s->GetXc(), c.xc, 5e-7) << "Xc";
    EXPECT_NEAR(s->GetYc(), c.yc, 5e-7) << "Yc";
    ExpectSixDigits(c.iw, s->GetIw(), "Iw");
    EXPECT_FALSE(s->IsIntegrationPending());
  }
}

// The equal angle of the reference table: its principal axes lie along the
// diagonals, so the stronger axis is turned a quarter of pi from the legs.
TEST_F(SteelShapes, AngleOfTheReferenceTable)
{
  auto s = Make(REGION_L, 0.1, 0.1, 0.01, 0.01);
  ExpectSixDigits(1.9e-3, s->GetArea(), "A");
  ExpectSixDigits(2.86583e-6, s->GetI11(), "I11");
  ExpectSixDigits(7.34254e-7, s->GetI22(), "I22");
  ExpectSixDigits(4.05290e-5, s->GetElasticModulus1(), "W1");
  ExpectSixDigits(1.81004e-5, s->GetElasticModulus2(), "W2");
  ExpectSixDigits(6.33333e-8, s->GetTorsionConstant(), "J");
  // The outline is turned onto its principal axes; the record keeps the turn.
  EXPECT_NEAR(std::fabs(s->GetRegion()->GetPropertyBlock()[TSectionProps::Angle]), M_PI / 4, 1e-9)
      << "principal angle";
}

// Each shape's governing walls against the 0.04 m limit (strictly above),
// with the category, web thickness and need of integration that follow.
TEST_F(SteelShapes, ThickWallsCategoriesAndWebs)
{
  const struct {
    Shape shape;
    int thick, category;
    double web;
    int needs;
  } cases[] = {
      {{"solid circle at the limit", REGION_CIRCULAR_SOLID, {0.04}}, 0, 0, 0, 0},
      {{"solid circle above", REGION_CIRCULAR_SOLID, {0.041}}, 1, 3, 0, 0},
      {{"tube at the limit", REGION_CIRCULAR_HOLLOW, {0.3, 0, 0.04}}, 0, 0, 0, 0},
      {{"tube above", REGION_CIRCULAR_HOLLOW, {0.3, 0, 0.041}}, 1, 3, 0, 0},
      {{"rectangle, one side above", REGION_RECT_SOLID, {0.3, 0.04}}, 0, 0, 0, 0},
      {{"rectangle, both above", REGION_RECT_SOLID, {0.3, 0.041}}, 1, 3, 0, 0},
      {{"box, one wall above", REGION_RECT_HOLLOW, {0.3, 0.2, 0.04, 0.041}}, 0, 0, 0.041, 0},
      {{"box, both above", REGION_RECT_HOLLOW, {0.3, 0.2, 0.05, 0.041}}, 1, 3, 0.05, 0},
      {{"equal angle", REGION_L, {0.3, 0.2, 0.04, 0.04}}, 0, 2, 0.04, 0},
      {{"unequal angle, one leg above", REGION_L, {0.3, 0.2, 0.03, 0.041}}, 1, 3, 0.041, 1},
      {{"channel", REGION_LIP_CHANNEL, {0.3, 0.2, 0.04, 0.03, 0, 0}}, 0, 2, 0.03, 0},
      {{"lipped channel, lip above", REGION_LIP_CHANNEL, {0.3, 0.2, 0.02, 0.03, 0.041, 0.06}}, 1, 3, 0.03, 1},
      {{"top hat", REGION_TOP_HAT, {0.3, 0.2, 0.02, 0.03, 0.02, 0.06}}, 0, 2, 0.03, 1},
      {{"top hat, flange above", REGION_TOP_HAT, {0.3, 0.2, 0.041, 0.03, 0.02, 0.06}}, 1, 3, 0.03, 1},
      {{"deep I", REGION_I, {0.3, 0.25, 0.04, 0.04, 0.03, 0.25}}, 0, 1, 0.03, 0},
      {{"squat I", REGION_I, {0.3, 0.26, 0.04, 0.04, 0.03, 0.26}}, 0, 2, 0.03, 0},
      {{"I, web above", REGION_I, {0.3, 0.25, 0.02, 0.02, 0.041, 0.25}}, 1, 3, 0.041, 0},
      {{"T", REGION_T, {0.3, 0.2, 0.04, 0.03, 0, 0}}, 0, 2, 0.03, 0},
      {{"T with lips, web above", REGION_T, {0.3, 0.2, 0.02, 0.041, 0.02, 0.05}}, 1, 3, 0.041, 1},
      {{"Z, equal flanges", REGION_Z, {0.3, 0.1, 0.02, 0.02, 0.04, 0.1}}, 0, 2, 0.04, 0},
      {{"Z, unequal flanges", REGION_Z, {0.3, 0.1, 0.02, 0.02, 0.041, 0.12}}, 1, 3, 0.041, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape.name);
    auto s = Make(c.shape);
    for (int i = 0; i < 6; ++i)
      ASSERT_EQ(s->GetRegion()->GetDimension(i), c.shape.p[i]) << "dimensions taken";
    ASSERT_GT(s->GetArea(), 0);
    EXPECT_EQ(s->IsThick() != 0, c.thick != 0);
    EXPECT_EQ(s->GetCategory(), c.category);
    EXPECT_EQ(s->GetWebThickness(), c.web);
    EXPECT_EQ(s->NeedsIntegration() != 0, c.needs != 0);
  }
}

// Thin-walled textbook values for the shapes outside the reference table:
// the T's shear centre where the flange's and web's mid-lines meet and its
// Iw = B^3 T1^3 / 144 + h^3 T2^3 / 36 (h to the flange's mid-line); the
// point-symmetric Z's at its centroid with Iw = t b^3 h^2 (b + 2h) /
// (12 (2b + h)) on its mid-line widths.
TEST_F(SteelShapes, TAndZShearCentresAndWarping)
{
  const struct {
    Shape shape;
    double shearCentreFromCentroid, iw;
  } cases[] = {
      {{"T 0.2 x 0.2, flange 0.01, web 0.012", REGION_T, {0.2, 0.2, 0.01, 0.012, 0, 0}},
       0.0532710,
       4.11470e-10},
      {{"Z 0.3, flanges 0.1, all walls 0.01", REGION_Z, {0.3, 0.1, 0.01, 0.01, 0.01, 0.1}}, 0, 8.44983e-8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape.name);
    auto s = Make(c.shape);
    EXPECT_FALSE(s->IsIntegrationPending());
    EXPECT_NEAR(std::hypot(s->GetXc(), s->GetYc()), c.shearCentreFromCentroid, 5e-8);
    ExpectSixDigits(c.iw, s->GetIw(), "Iw");
  }
}

// The angle's shear centre lies where the legs' mid-lines meet, measured
// from the heel along the legs, however the outline is turned.
TEST_F(SteelShapes, AngleShearCentreAtTheMidlineCorner)
{
  struct {
    double p[4];
    bool needs;
    double iw;
  } cases[] = {{{0.1, 0.1, 0.01, 0.01}, false, 4.76319e-11}, {{0.15, 0.1, 0.012, 0.008}, true, 0}};
  for (const auto& c : cases) {
    auto s = Make(REGION_L, c.p[0], c.p[1], c.p[2], c.p[3]);
    const TRegion& r = *s->GetRegion();
    const T2DPoint p0 = r.GetOutlineVertex(0, 0);
    const T2DPoint a = r.GetOutlineVertex(0, 1) - p0, b = r.GetOutlineVertex(0, 5) - p0;
    const double la = std::hypot(a.x, a.y), lb = std::hypot(b.x, b.y);
    const double alongB = ((s->GetXc() - p0.x) * a.x + (s->GetYc() - p0.y) * a.y) / la;
    const double alongD = ((s->GetXc() - p0.x) * b.x + (s->GetYc() - p0.y) * b.y) / lb;
    EXPECT_NEAR(alongB, c.p[3] / 2, 1e-12);
    EXPECT_NEAR(alongD, c.p[2] / 2, 1e-12);
    EXPECT_EQ(s->NeedsIntegration(), c.needs ? 1 : 0);
    EXPECT_FALSE(s->IsIntegrationPending()) << "the angle never flags itself";
    if (c.iw > 0)
      ExpectSixDigits(c.iw, s->GetIw(), "Iw");
  }
}

// The rectangle's largest torsion stress against the Saint-Venant series
// k/k1 (k1 of J = k1 a b^3, k of the stress at the middle of the long side),
// on both sides of the fit's limit q = 10: the tabulated factors within 1 %,
// the fit beyond the table within 0.2 %, and the two meet at q = 10.
TEST_F(SteelShapes, RectangleTorsionFactorFollowsTheSeries)
{
  const struct {
    double q, series, tolerance;
  } cases[] = {{2, 4.067052, 0.01},      {4, 3.550308, 0.01},   {8, 3.256537, 0.01},   {10, 3.201792, 0.002},
               {10.001, 3.20177, 0.002}, {12, 3.166296, 0.002}, {20, 3.097613, 0.002}, {50, 3.038298, 0.002}};
  for (const auto& c : cases) {
    const double shortSide = 0.01, longSide = c.q * shortSide;
    auto s = Make(REGION_RECT_SOLID, longSide, shortSide);
    TTorsionStress t;
    ASSERT_EQ(s->GetTorsionStress(SteelStress::kTauMT, 1.0, {shortSide / 2, 0}, t, 1.0), 0);
    EXPECT_NEAR(t.tau * longSide * shortSide * shortSide, c.series, c.series * c.tolerance) << "q " << c.q;
  }
}

// Rectangle 0.1 x 0.05 under MT 100 N m.
TEST_F(SteelShapes, RectangleTorsionStressAtItsPoints)
{
  auto s = Make(REGION_RECT_SOLID, 0.1, 0.05);
  const struct {
    const char* what;
    const char* component;
    T2DPoint p;
    int result;
    double tau;
  } cases[] = {
      {"middle of a long side", SteelStress::kTauMT, {0.025, 0}, 0, 1.62676e6},
      {"middle of a long side, second axis", SteelStress::kTau2MT, {-0.025, 0}, 0, 1.62676e6},
      {"middle of a long side, first axis", SteelStress::kTau1MT, {0.025, 0}, 0, 0},
      {"middle of a short side", SteelStress::kTauMT, {0, 0.05}, 0, 1.31654e6},
      {"middle of a short side, second axis", SteelStress::kTau2MT, {0, -0.05}, 0, 0},
      {"corner", SteelStress::kTauMT, {0.025, 0.05}, 0, 0},
      {"elsewhere on a side", SteelStress::kTauMT, {0.01, 0.05}, 1, 0},
      {"not a torsion component", SteelStress::kTauV1, {0.025, 0}, 3, 0},
  };
  for (const auto& c : cases) {
    TTorsionStress t;
    EXPECT_EQ(s->GetTorsionStress(c.component, 100, c.p, t, s->GetTorsionConstant()), c.result) << c.what;
    ExpectSixDigits(c.tau, t.tau, c.what);
  }
}

// Bredt's formula on the tube D 0.2, T 0.01 at 1 kN m, and the turn of the
// first-axis component at the top of the tube.
TEST_F(SteelShapes, TubeTorsionByBredt)
{
  auto s = Make(REGION_CIRCULAR_HOLLOW, 0.2, 0, 0.01);
  const double j = s->GetTorsionConstant();
  TTorsionStress t, t1, t2;
  ASSERT_EQ(s->GetTorsionStress(SteelStress::kTauMT, 1000, {0.1, 0}, t, j), 0);
  ExpectSixDigits(1.76349e6, t.tau, "Bredt");
  EXPECT_EQ(t.kind, 1);
  ASSERT_EQ(s->GetTorsionStress(SteelStress::kTau1MT, 1000, {0, 0.1}, t1, j), 0);
  ASSERT_EQ(s->GetTorsionStress(SteelStress::kTau2MT, 1000, {0, 0.1}, t2, j), 0);
  EXPECT_NEAR(t1.tau, -t.tau, 1e-6 * t.tau);
  EXPECT_NEAR(t2.tau, 0, 1e-6 * t.tau);
}

// What the channel answers with lips and without them.
TEST_F(SteelShapes, LippedChannelWithAndWithoutLips)
{
  const struct {
    double t3, l;
    bool flagged;
    size_t points, plates, lines;
  } cases[] = {{0, 0, false, 14, 3, 3}, {0.003, 0, false, 14, 3, 3}, {0.003, 0.02, true, 22, 5, 5}};
  for (const auto& c : cases) {
    auto s = Make(REGION_LIP_CHANNEL, 0.2, 0.075, 0.003, 0.003, c.t3, c.l);
    EXPECT_EQ(s->IsIntegrationPending(), c.flagged) << c.t3 << " " << c.l;
    EXPECT_EQ(s->NeedsIntegration(), c.flagged ? 1 : 0);
    EXPECT_EQ(s->GetStressPoints().size(), c.points);
    std::vector<TMidlinePlate> plates;
    EXPECT_EQ(s->GetMidlinePlates(plates, 7.0), 1);
    EXPECT_EQ(plates.size(), c.plates);
    std::vector<T2DSegment> lines;
    s->GetShearLines(SteelStress::kTauV1, lines);
    EXPECT_EQ(lines.size(), c.lines);
    // Every stress point lies in the section or on its outline.
    for (const T2DPoint& p : s->GetStressPoints())
      EXPECT_TRUE(s->GetRegion()->IsPointInside(p)) << p.x << ", " << p.y;
  }
}

// A shear line is kept only when longer than five times 2^-23 m: a lip of
// half a micrometre has none, one of a micrometre has its two.
TEST_F(SteelShapes, ShearLinesShorterThanFiveEpsilonAreLeftOut)
{
  const struct {
    double lip;
    size_t lines;
  } cases[] = {{5e-7, 3}, {1e-6, 5}};
  for (const auto& c : cases) {
    auto s = Make(REGION_LIP_CHANNEL, 0.2, 0.075, 0.003, 0.003, 0.003, c.lip);
    ASSERT_EQ(s->GetRegion()->GetDimension(5), c.lip);
    std::vector<T2DSegment> lines;
    ASSERT_EQ(s->GetShearLines(SteelStress::kTauV1, lines), 1);
    EXPECT_EQ(lines.size(), c.lines) << c.lip;
    for (const T2DSegment& line : lines)
      EXPECT_GT(std::hypot(line.vector.x, line.vector.y), 5 * 1.1920928955078125e-7) << c.lip;
  }
}

TEST_F(SteelShapes, ICategoriesAndSymmetry)
{
  const struct {
    double d, b, t;
    int category;
  } cases[] = {{0.3, 0.2, 0.01, 1}, {0.2, 0.2, 0.01, 2}, {0.3, 0.2, 0.05, 3}};
  for (const auto& c : cases) {
    auto s = Make(REGION_I, c.d, c.b, c.t, c.t, 0.01, c.b);
    EXPECT_EQ(s->GetCategory(), c.category) << c.d << " " << c.t;
    EXPECT_EQ(s->GetYc(), 0.0) << "doubly symmetric";
  }
  // A mono-symmetric I: the shear centre leans to the stiffer flange, at
  // T2 B2^3 h / (12 I22) above the bottom flange's mid-line (worked by hand
  // from the three plates: A 5.346e-3, yg 0.187159, I22 8.84128e-6).
  auto s = Make(REGION_I, 0.3, 0.1, 0.01, 0.012, 0.007, 0.2);
  EXPECT_NEAR(s->GetYc(), 0.0793412, 1e-6);
}

// The generic outline answers the neutral values with its vertices as
// stress points.
TEST_F(SteelShapes, GenericOutlineAnswersNeutralValues)
{
  auto region = CreateDefaultSteelRegion(REGION_RECT_SOLID);
  TSteelSection s(std::move(region));
  s.BuildStressPoints();
  s.ComputeShearCentre();
  EXPECT_EQ(s.GetXc(), 0.0);
  EXPECT_EQ(s.GetIw(), 0.0);
  EXPECT_DOUBLE_EQ(s.GetIp(), s.GetI11() + s.GetI22());
  EXPECT_EQ(s.GetStressPoints().size(), 4u);
  EXPECT_EQ(s.GetCategory(), 3);
}

// A shape read from a damaged file may have no region, or one of another
// shape: it answers as the base section instead of reading outside its
// outline.
TEST_F(SteelShapes, ShapesWithoutTheirRegionAnswerAsTheBase)
{
  const CRuntimeClass* classes[] = {RUNTIME_CLASS(TSteelCircularSolid), RUNTIME_CLASS(TSteelCircularHollow),
                                    RUNTIME_CLASS(TSteelRectSolid),     RUNTIME_CLASS(TSteelRectHollow),
                                    RUNTIME_CLASS(TSteelLSection),      RUNTIME_CLASS(TSteelLipChannel),
                                    RUNTIME_CLASS(TSteelTopHatChannel), RUNTIME_CLASS(TSteelISection),
                                    RUNTIME_CLASS(TSteelTSection),      RUNTIME_CLASS(TSteelZSection)};
  for (const CRuntimeClass* cls : classes)
    for (bool withRegion : {false, true}) {
      SCOPED_TRACE(std::string(cls->m_lpszClassName) + (withRegion ? " on another shape" : " alone"));
      std::unique_ptr<TSteelSection> s(static_cast<TSteelSection*>(cls->CreateObject()));
      if (withRegion)
        s->SetRegion(
            CreateDefaultSteelRegion(cls == RUNTIME_CLASS(TSteelZSection) ? REGION_RECT_SOLID : REGION_Z));
      std::vector<TMidlinePlate> plates;
      EXPECT_EQ(s->GetMidlinePlates(plates, 1), 0);
      std::vector<T2DSegment> lines;
      EXPECT_EQ(s->GetShearLines(SteelStress::kTauV1, lines), 0);
      TTorsionStress t;
      EXPECT_EQ(s->GetTorsionStress(SteelStress::kTauMT, 1, {0, 0}, t, 1), 2);
      EXPECT_EQ(s->ComputeShearCentre(), 0);
      EXPECT_EQ(s->GetIw(), 0);
      s->BuildStressPoints();
    }
}

// Stress points lie on the section (its outline counts), and so do the
// mid-line plates' ends and the shear lines' ends, for every shape.
TEST_F(SteelShapes, PointsPlatesAndLinesLieOnTheSection)
{
  const struct {
    int code;
    double p[6];
  } cases[] = {{REGION_CIRCULAR_SOLID, {0.2}},
               {REGION_CIRCULAR_HOLLOW, {0.2, 0, 0.01}},
               {REGION_RECT_SOLID, {0.2, 0.1}},
               {REGION_RECT_HOLLOW, {0.2, 0.1, 0.008, 0.006}},
               {REGION_L, {0.15, 0.1, 0.012, 0.008}},
               {REGION_LIP_CHANNEL, {0.2, 0.075, 0.003, 0.004, 0.003, 0.02}},
               {REGION_TOP_HAT, {0.2, 0.075, 0.003, 0.004, 0.003, 0.02}},
               {REGION_I, {0.3, 0.1, 0.01, 0.012, 0.007, 0.2}},
               {REGION_T, {0.2, 0.2, 0.01, 0.012, 0.005, 0.03}},
               {REGION_Z, {0.3, 0.2, 0.01, 0.012, 0.008, 0.15}}};
  for (const auto& c : cases) {
    auto s = Make(c.code, c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]);
    TRegion& r = *s->GetRegion();
    SCOPED_TRACE(r.GetTypeName());
    EXPECT_FALSE(s->GetStressPoints().empty());
    for (const T2DPoint& p : s->GetStressPoints())
      EXPECT_TRUE(r.IsPointInside(p)) << "stress point " << p.x << ", " << p.y;
    std::vector<TMidlinePlate> plates;
    s->GetMidlinePlates(plates, 1);
    for (const TMidlinePlate& plate : plates)
      for (const TMidlinePlateEnd& end : plate.ends)
        EXPECT_TRUE(r.IsPointInside(end.point)) << "plate end " << end.point.x << ", " << end.point.y;
    std::vector<T2DSegment> lines;
    s->GetShearLines(SteelStress::kTauV2, lines);
    for (const T2DSegment& line : lines)
      for (const T2DPoint& p : {line.start, line.GetEndPoint()})
        EXPECT_TRUE(r.IsPointInside(p)) << "line end " << p.x << ", " << p.y;
  }
}

} // namespace
