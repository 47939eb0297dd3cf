// Element properties and beam sections: section properties against
// composite-rectangle and closed-form values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "solver/core/FemModel.h"
#include "solver/elements/Property.h"
#include "solver/elements/SectionData.h"
#include "solver/elements/SectionIntegrals.h"
#include "solver/elements/ValueTable.h"

using namespace Tarq;

namespace {

// Section properties of a union of non-overlapping rectangles (x, y of the
// lower left corner, width, height): the textbook parallel-axis sums.
struct Rect {
  double x, y, w, h;
};

SectionProperties Composite(const std::vector<Rect>& rects, const std::vector<Rect>& holes = {})
{
  double a = 0, sx = 0, sy = 0, ixx = 0, iyy = 0, ixy = 0;
  auto add = [&](const Rect& r, double sign) {
    const double area = r.w * r.h, cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    a += sign * area;
    sx += sign * area * cy;
    sy += sign * area * cx;
    ixx += sign * (r.w * r.h * r.h * r.h / 12 + area * cy * cy);
    iyy += sign * (r.h * r.w * r.w * r.w / 12 + area * cx * cx);
    ixy += sign * area * cx * cy;
  };
  for (const Rect& r : rects)
    add(r, 1.0);
  for (const Rect& r : holes)
    add(r, -1.0);
  SectionProperties p;
  p.area = a;
  p.xc = sy / a;
  p.yc = sx / a;
  p.ixx = ixx - a * p.yc * p.yc;
  p.iyy = iyy - a * p.xc * p.xc;
  p.ixy = ixy - a * p.xc * p.yc;
  // Principal moments, I11 being the one that goes with Ixx.
  const double mean = (p.ixx + p.iyy) / 2, diff = p.ixx - p.iyy;
  const double s = std::copysign(std::sqrt(diff * diff + 4 * p.ixy * p.ixy) / 2, diff);
  p.i11 = mean + s;
  p.i22 = mean - s;
  return p;
}

struct SectionCase {
  const char* name;
  int code;
  double d, b, t, t2, t3, l;
  SectionProperties expected;
};

void PrintTo(const SectionCase& c, std::ostream* os)
{
  *os << c.name;
}

class Sections : public testing::TestWithParam<SectionCase> {};

TEST_P(Sections, AreaMomentsAndTorsionConstant)
{
  const SectionCase& c = GetParam();
  TFemRegionData region;
  ASSERT_TRUE(region.SetSection(c.code, c.d, c.b, c.t, c.t2, c.t3, c.l));
  const SectionProperties& p = region.properties;
  const double scale = std::max(std::fabs(c.expected.i11), std::fabs(c.expected.i22));
  EXPECT_NEAR(p.area, c.expected.area, 1e-12 * c.expected.area);
  EXPECT_NEAR(p.i11, c.expected.i11, 1e-10 * scale);
  EXPECT_NEAR(p.i22, c.expected.i22, 1e-10 * scale);
  EXPECT_NEAR(p.xc, c.expected.xc, 1e-12);
  EXPECT_NEAR(p.yc, c.expected.yc, 1e-12);
  EXPECT_NEAR(p.j, c.expected.j, 1e-10 * std::fabs(c.expected.j) + 1e-18);
  double dims[6];
  ASSERT_TRUE(region.GetDimensions(dims, 6));
  EXPECT_EQ(dims[0], c.d);
  EXPECT_EQ(dims[5], c.l);
  EXPECT_FALSE(region.GetDimensions(dims, 5));
}

SectionProperties WithJ(SectionProperties p, double j)
{
  p.j = j;
  return p;
}

// A regular 24-gon of circumradius r: A = 12 r² sin 15°, I = r⁴ sin 15° (2 + cos 15°).
SectionProperties Polygon24(double r, double inner)
{
  const double s = std::sin(M_PI / 12), c = std::cos(M_PI / 12);
  SectionProperties p;
  p.area = 12 * s * (r * r - inner * inner);
  p.i11 = p.i22 = s * (2 + c) * (std::pow(r, 4) - std::pow(inner, 4));
  p.j = 2 * p.i11;
  return p;
}

SectionCase SolidRect()
{
  const double d = 0.5, b = 0.3, r = 0.3 / 0.5;
  return {"SolidRect",
          kSolidRect,
          d,
          b,
          0,
          0,
          0,
          0,
          WithJ(Composite({{-b / 2, -d / 2, b, d}}), (1 - 0.63 * r + 0.052 * r * r) * d * b * b * b / 3)};
}

SectionCase HollowRect()
{
  const double d = 0.4, b = 0.3, t = 0.02, t2 = 0.01;
  return {"HollowRect",
          kHollowRect,
          d,
          b,
          t,
          t2,
          0,
          0,
          WithJ(Composite({{-b / 2, -d / 2, b, d}}, {{-b / 2 + t2, -d / 2 + t, b - 2 * t2, d - 2 * t}}),
                2 * (b - t2) * (b - t2) * (d - t) * (d - t) / ((b - t2) / t + (d - t) / t2))};
}

SectionCase Channel()
{
  const double d = 0.3, b = 0.1, t = 0.012, t2 = 0.008;
  return {"Channel",
          kChannel,
          d,
          b,
          t,
          t2,
          0,
          0,
          WithJ(Composite({{0, 0, b, t}, {0, d - t, b, t}, {0, t, t2, d - 2 * t}}),
                (2 * b * t * t * t + (d - 2 * t) * t2 * t2 * t2) / 3)};
}

SectionCase LipChannel()
{
  const double d = 0.2, b = 0.08, t = 0.004, t2 = 0.003, t3 = 0.002, l = 0.02;
  return {"LipChannel",
          kLipChannel,
          d,
          b,
          t,
          t2,
          t3,
          l,
          WithJ(Composite({{0, 0, b, t},
                           {0, d - t, b, t},
                           {0, t, t2, d - 2 * t},
                           {b - t3, t, t3, l},
                           {b - t3, d - t - l, t3, l}}),
                (2 * l * t3 * t3 * t3 + (d - 2 * t) * t2 * t2 * t2 + 2 * b * t * t * t) / 3)};
}

SectionCase Tee()
{
  const double d = 0.4, b = 0.3, t = 0.05, t2 = 0.03;
  return {"Tee",
          kTee,
          d,
          b,
          t,
          t2,
          0,
          0,
          WithJ(Composite({{0, d - t, b, t}, {b / 2 - t2 / 2, 0, t2, d - t}}),
                ((d - t) * t2 * t2 * t2 + b * t * t * t) / 3)};
}

SectionCase Angle()
{
  // Unequal legs: the principal axes are turned.
  const double d = 0.2, b = 0.15, t = 0.01, t2 = 0.012;
  return {"Angle",
          kAngle,
          d,
          b,
          t,
          t2,
          0,
          0,
          WithJ(Composite({{0, 0, b, t}, {0, t, t2, d - t}}), ((d - t) * t2 * t2 * t2 + b * t * t * t) / 3)};
}

SectionCase IBeam()
{
  const double d = 0.3, b1 = 0.15, t1 = 0.0107, t2 = 0.0125, t3 = 0.0071, b2 = 0.12;
  return {"IBeam",
          kIBeam,
          d,
          b1,
          t1,
          t2,
          t3,
          b2,
          WithJ(Composite({{-b1 / 2, 0, b1, t1}, {-t3 / 2, t1, t3, d - t1 - t2}, {-b2 / 2, d - t2, b2, t2}}),
                (b1 * t1 * t1 * t1 + b2 * t2 * t2 * t2 + (d - t1 - t2) * t3 * t3 * t3) / 3)};
}

SectionCase ZBeam()
{
  const double d = 0.25, b1 = 0.08, t1 = 0.006, t2 = 0.006, t3 = 0.005, b2 = 0.08;
  return {"ZBeam",
          kZBeam,
          d,
          b1,
          t1,
          t2,
          t3,
          b2,
          WithJ(Composite({{0, 0, b1, t1}, {0, t1, t3, d - t1 - t2}, {t3 - b2, d - t2, b2, t2}}),
                (b1 * t1 * t1 * t1 + b2 * t2 * t2 * t2 + (d - t1 - t2) * t3 * t3 * t3) / 3)};
}

SectionCase Cross()
{
  const double d = 0.3, b = 0.2, t = 0.02, t2 = 0.03;
  return {"CruciSect",
          kCruciSect,
          d,
          b,
          t,
          t2,
          0,
          0,
          WithJ(Composite({{-t2 / 2, -d / 2, t2, d},
                           {-b / 2, -t / 2, (b - t2) / 2, t},
                           {t2 / 2, -t / 2, (b - t2) / 2, t}}),
                ((d - t) * t2 * t2 * t2 + b * t * t * t) / 3)};
}

SectionCase Triangle()
{
  const double d = 0.3, b = 0.2;
  SectionProperties p;
  p.area = b * d / 2;
  p.yc = 2 * d / 3;
  p.i11 = b * d * d * d / 36;
  p.i22 = d * b * b * b / 48;
  return {"SolidTriangle", kSolidTriangle, d, b, 0, 0, 0, 0, p};
}

SectionCase Round(bool hollow)
{
  SectionProperties p = Polygon24(0.5, hollow ? 0.4 : 0.0);
  return {
      hollow ? "HollowRound" : "SolidRound", hollow ? kHollowRound : kSolidRound, 1.0, 0, 0.1, 0, 0, 0, p};
}

INSTANTIATE_TEST_SUITE_P(Codes, Sections,
                         testing::Values(Round(false), Round(true), SolidRect(), HollowRect(), Channel(),
                                         Tee(), Angle(), LipChannel(), IBeam(), ZBeam(), Cross(), Triangle()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SectionData, SpecialCasesOfTheCodes)
{
  // The example of the solid rectangle: I11 about the axis along B.
  TFemRegionData rect;
  ASSERT_TRUE(rect.SetSection(kSolidRect, 0.5, 0.3, 0, 0, 0, 0));
  EXPECT_NEAR(rect.properties.area, 0.15, 1e-15);
  EXPECT_NEAR(rect.properties.i11, 0.003125, 1e-15);
  EXPECT_EQ(rect.properties.angle, 0.0);

  // Lips of no length fall back to the plain channel or tee.
  TFemRegionData lipped, channel;
  ASSERT_TRUE(lipped.SetSection(kLipChannel, 0.3, 0.1, 0.012, 0.008, 0.005, 0.0));
  ASSERT_TRUE(channel.SetSection(kChannel, 0.3, 0.1, 0.012, 0.008, 0, 0));
  EXPECT_EQ(lipped.Outline()[0].points, channel.Outline()[0].points);
  EXPECT_DOUBLE_EQ(lipped.properties.j, channel.properties.j);
  TFemRegionData hat;
  ASSERT_TRUE(hat.SetSection(kTopHat, 0.2, 0.08, 0.004, 0.003, 0.002, 0.02));
  EXPECT_NEAR(hat.properties.area, 2 * 0.08 * 0.004 + (0.2 - 0.008) * 0.003 + 2 * 0.002 * 0.02, 1e-15);
  TFemRegionData tbeam, tee;
  ASSERT_TRUE(tbeam.SetSection(kTBeam, 0.4, 0.3, 0.05, 0.03, 0.0, 0.1));
  ASSERT_TRUE(tee.SetSection(kTee, 0.4, 0.3, 0.05, 0.03, 0, 0));
  EXPECT_DOUBLE_EQ(tbeam.properties.area, tee.properties.area);

  // The trapezoid keeps the torsion constant it had.
  TFemRegionData trapezoid;
  trapezoid.properties.j = 7.0;
  ASSERT_TRUE(trapezoid.SetSection(kSolidTrapezoid, 0.4, 0.3, 0, 0, 0, 0.2));
  EXPECT_NEAR(trapezoid.properties.area, 0.1, 1e-15);
  EXPECT_EQ(trapezoid.properties.j, 7.0);

  // Codes without an outline: false, the type stored, no outline.
  for (int code : {0, 14, 16, 18}) {
    TFemRegionData r;
    r.SetSection(kSolidRect, 1, 1, 0, 0, 0, 0);
    EXPECT_FALSE(r.SetSection(code, 2, 2, 0, 0, 0, 0)) << code;
    EXPECT_EQ(r.Type(), code);
    EXPECT_TRUE(r.Outline().empty());
  }

  // The angle's outline is moved to its centroid and turned to its
  // principal axes.
  TFemRegionData angle;
  ASSERT_TRUE(angle.SetSection(kAngle, 0.2, 0.15, 0.01, 0.012, 0, 0));
  EXPECT_NE(angle.properties.angle, 0.0);
  std::vector<SectionContour> contours;
  for (const SectionLoop& loop : angle.Outline())
    contours.push_back(loop.points);
  SectionValues turned;
  ASSERT_TRUE(ComputeSectionFromContours(contours, turned, false, false));
  EXPECT_NEAR(turned.xg, 0.0, 1e-15);
  EXPECT_NEAR(turned.yg, 0.0, 1e-15);
  EXPECT_NEAR(turned.ixy, 0.0, 1e-12 * angle.properties.i11);
  EXPECT_NEAR(turned.area, angle.properties.area, 1e-15);
}

TEST(Properties, DefaultsKindsAndDensity)
{
  TPlateElasticProperty plate;
  double section[kSectionRecordSize];
  plate.GetSection(section);
  EXPECT_EQ(section[0], 1.0);
  EXPECT_EQ(section[1], 1.0);
  EXPECT_EQ(plate.analysis, -1);
  EXPECT_EQ(plate.GetKind(), 0);
  plate.analysis = kNormalAnalysis;
  EXPECT_EQ(plate.GetKind(), 1);

  // The membrane thickness carries the mass in plane stress only.
  plate.density = 25;
  plate.membraneThickness = 0.2;
  struct Case {
    int analysis;
    double density;
  };
  for (const Case& c : {Case{kPlaneStress, 5.0}, Case{kPlaneStrain, 25.0}, Case{kNormalAnalysis, 25.0},
                        Case{kAxisymmetric, 25.0}}) {
    plate.analysis = c.analysis;
    EXPECT_DOUBLE_EQ(plate.GetDensity(), c.density) << c.analysis;
  }
  EXPECT_EQ(TElasticProperty().GetKind(), 0);
  EXPECT_EQ(TElasticProperty().nonLinearType, 1);
  EXPECT_TRUE(TBeamElasticProperty().usePoisson);
  EXPECT_EQ(TBeamElasticProperty().hardening, -1);
  EXPECT_EQ(TFemPorousProperty().law, TFemPorousProperty::kPermDefault);
}

TEST(Properties, MaterialAndSectionRecords)
{
  double in[kMaterialRecordSize] = {};
  const double values[14] = {2.1e11, 0.3, 7850, 8.1e10, 0, 1.2e-5, 45, 460, 2, 0, 2, 30, 1e5, 1};
  std::copy(values, values + 14, in);
  TBeamElasticProperty beam;
  beam.SetMaterial(in);
  double out[kMaterialRecordSize];
  std::fill(out, out + kMaterialRecordSize, 9.0);
  beam.GetMaterial(out);
  for (int k = 0; k < 13; ++k)
    EXPECT_EQ(out[k], values[k]) << k;
  EXPECT_EQ(out[13], 0.0);
  EXPECT_EQ(out[127], 0.0);
  EXPECT_FALSE(beam.usePoisson);
  EXPECT_EQ(beam.hardening, 2);

  TPlateElasticProperty plate;
  plate.SetMaterial(in);
  EXPECT_EQ(plate.analysis, 1);
  plate.GetMaterial(out);
  EXPECT_EQ(out[13], 1.0);
  EXPECT_EQ(out[3], 0.0); // a beam value

  const double sectionIn[8] = {0.01, 2e-4, 1e-4, 3e-5, 0.008, 0.007, 0, 0};
  beam.SetSection(sectionIn);
  beam.section.SetSection(kSolidRect, 0.2, 0.05, 0, 0, 0, 0);
  double sectionOut[kSectionRecordSize];
  beam.GetSection(sectionOut);
  EXPECT_NEAR(sectionOut[0], 0.01, 1e-15); // recomputed by SetSection: 0.2 x 0.05
  EXPECT_EQ(sectionOut[4], 0.008);
  EXPECT_EQ(sectionOut[11], 0.2);
  EXPECT_EQ(sectionOut[12], 0.05);
  EXPECT_EQ(sectionOut[7], 0.0);
}

TEST(Properties, ClonesAndParts)
{
  TBeamElasticProperty beam;
  beam.name = "IPE 300";
  beam.modulus = 2.1e11;
  beam.shearModulus = 8e10;
  beam.materialName = "S275";
  beam.section.SetSection(kIBeam, 0.3, 0.15, 0.0107, 0.0107, 0.0071, 0.15);
  std::unique_ptr<TFemProperty> copy = beam.Clone();
  auto* b = dynamic_cast<TBeamElasticProperty*>(copy.get());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->name, "IPE 300");
  EXPECT_EQ(b->modulus, 2.1e11);
  EXPECT_EQ(b->shearModulus, 8e10);
  EXPECT_TRUE(b->materialName.empty());
  EXPECT_EQ(b->section.GetSectionType(), kIBeam);
  EXPECT_DOUBLE_EQ(b->section.region.properties.i11, beam.section.region.properties.i11);

  auto elastic = std::make_unique<TPlateElasticProperty>();
  elastic->membraneThickness = 0.5;
  auto porous = std::make_unique<TFemPorousProperty>();
  porous->porosity = 0.3;
  TFemProperty_u_p coupled(std::move(elastic), std::move(porous));
  std::unique_ptr<TFemProperty> coupledCopy = coupled.Clone();
  auto* c = dynamic_cast<TFemProperty_u_p*>(coupledCopy.get());
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->Elastic(), coupled.Elastic());
  EXPECT_EQ(dynamic_cast<TPlateElasticProperty*>(c->Elastic())->membraneThickness, 0.5);
  EXPECT_EQ(c->Porous()->porosity, 0.3);
  std::vector<TFemProperty*> parts;
  coupled.CollectObjects(parts);
  EXPECT_EQ(parts, (std::vector<TFemProperty*>{&coupled, coupled.Elastic(), coupled.Porous()}));
}

TEST(Properties, PermeabilityLaws)
{
  TFemPorousProperty p;
  p.coeffB = 0.5;
  p.coeffC = 0.1;
  struct Case {
    int law;
    double x, expected;
  };
  const Case cases[] = {
      {TFemPorousProperty::kPermLinear, 1, 2 * (0.1 + 1 + 1)},
      {TFemPorousProperty::kPermLinear, -1, 2 * std::exp(-0.1) * std::exp(1.0)},
      {TFemPorousProperty::kPermExp, 1, 2 * 1.1 * std::exp(1.0)},
      {TFemPorousProperty::kPermLog, 1, 2 * (std::log(1.1) + 1) * std::exp(1.0)},
      {TFemPorousProperty::kPermDefault, 1, 2},
  };
  for (const Case& c : cases) {
    p.law = c.law;
    EXPECT_DOUBLE_EQ(p.GetPermeability(2, c.x, 2), c.expected) << c.law << " " << c.x;
  }
}

TEST(Properties, TablesScaleConductivityAndSpecificHeat)
{
  TFemModel model;
  model.Initialize(true);
  auto table = std::make_unique<ValueTable>();
  table->SetPoints({{0, 1.0}, {100, 2.0}});
  model.valueTables.push_back(std::move(table));

  TElasticProperty p;
  p.conductivity = 40;
  p.specificHeat = 500;
  EXPECT_EQ(p.GetConductivity(50), 40.0);
  EXPECT_TRUE(p.SetTableIndex(kConductivityTable, 0));
  EXPECT_TRUE(p.SetTableIndex(kSpecificHeatTable, 3));
  EXPECT_TRUE(p.SetTableIndex(kThirdTable, 0));
  EXPECT_FALSE(p.SetTableIndex(3, 0));
  EXPECT_DOUBLE_EQ(p.GetConductivity(50), 60.0);
  // A table index past the model's tables leaves the value alone.
  EXPECT_EQ(p.GetSpecificHeat(50), 500.0);
  EXPECT_FALSE(TFemPorousProperty().SetTableIndex(0, 0));
}

} // namespace
