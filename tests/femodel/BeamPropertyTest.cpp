/*
 * Checks how TBeamProperty turns its stored numbers into a section and back. The section type
 * together with m_values selects a region class, CreateSectionRegion builds that region, and
 * GetSection wraps the result in a section which the property then holds; SetSection runs the
 * other way and fills the values from a given section. Comparison and copying are tested on the
 * plain fields. The two tests that use a local TModelFem clear the current filter and model
 * pointers before they return.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "FakeFilter.h"
#include "femodel/BeamProperty.h"
#include "femodel/ModelFem.h"
#include "foundation/Polygon.h"
#include "foundation/SectionProps.h"
#include "sections/LippedRegions.h"
#include "sections/PolygonalRegions.h"
#include "sections/Region.h"
#include "sections/Section.h"
#include "sections/SolidRegions.h"

TEST(BeamProperty, DiffersAtTheSinglePrecisionEpsilon)
{
  TBeamProperty a, b;
  // The tolerance is absolute: 1e-6 is over the limit of about 1.19e-7 and 1e-7 is under it,
  // whether the compared value is 2.0 or, as with the material below, 0.
  a.m_values[1] = b.m_values[1] = 2.0;
  b.m_values[1] += 1e-6;
  EXPECT_TRUE(a.Differs(b));
  b.m_values[1] = 2.0 + 1e-7;
  b.m_material[8] = 1e-7;
  EXPECT_FALSE(a.Differs(b));
  EXPECT_TRUE(a.IsEqual(b));
  b.m_material[8] = 1.1920928955078125e-07; // exactly the epsilon: differs
  EXPECT_TRUE(a.Differs(b));
  b.m_material[8] = 0;
  b.m_elementType = 3;
  EXPECT_TRUE(a.Differs(b));
}

TEST(BeamProperty, CopyKeepsNameAndNumberAndDropsTheSection)
{
  TBeamProperty a;
  a.m_name = "A";
  a.m_number = 4;
  a.SetIndex(2);
  TBeamProperty b;
  b.m_name = "B";
  b.m_number = 9;
  b.m_colour = 0x123456;
  b.m_sectionType = 3;
  b.m_values[11] = 0.3;
  b.m_material[0] = 3e10;
  // Makes the property hold a section first, so that the null check after CopyFrom shows the copy
  // dropping it.
  a.GetSection();
  ASSERT_NE(a.GetHeldSection(), nullptr);
  a.CopyFrom(b);
  EXPECT_EQ(a.m_name, "A");
  EXPECT_EQ(a.m_number, 4);
  EXPECT_EQ(a.GetIndex(), -1);
  EXPECT_EQ(a.m_colour, 0x123456);
  EXPECT_EQ(a.m_values[11], 0.3);
  EXPECT_EQ(a.GetModulus(), 3e10);
  EXPECT_EQ(a.GetHeldSection(), nullptr);
  // Material slot 0 is the modulus, slot 1 the shear modulus and slot 3 the density, so the 8 and
  // the 9 come back from the getters below.
  double values[20] = {5}, material[9] = {7, 8, 0, 9};
  a.Set(values, material, 1, 2, 6);
  EXPECT_EQ(a.GetShearModulus(), 8);
  EXPECT_EQ(a.GetDensity(), 9);
  EXPECT_EQ(a.m_sectionOption, 2);
  EXPECT_EQ(a.GetElementTypeName(), "Trave");
}

TEST(BeamProperty, ElementTypeNames)
{
  EXPECT_EQ(GetElementTypeName(3), "Trave");
  EXPECT_EQ(GetElementTypeName(6), "Trave");
  EXPECT_EQ(GetElementTypeName(9), "Connection");
  EXPECT_EQ(GetElementTypeName(10), "");
  EXPECT_EQ(GetElementTypeName(-1), "");
}

TEST(BeamProperty, ChannelsAndTeesThatAreNotFullyDimensionedBecomeSimplex)
{
  // A zero in value 13 or value 16 is enough to turn types 8 and 9 into 5, and type 11 into 6.
  // With both set, type 8 keeps its number and gets no region.
  const struct {
    int type;
    double v13, v16;
    int mappedType;
    const CRuntimeClass* cls;
  } cases[] = {
      {9, 0, 0, 5, RUNTIME_CLASS(TSimplexCRegion)},
      {8, 0.1, 0, 5, RUNTIME_CLASS(TSimplexCRegion)},
      {11, 0, 0.2, 6, RUNTIME_CLASS(TSimplexTRegion)},
      {8, 0.1, 0.2, 8, nullptr},
      {3, 0, 0, 3, RUNTIME_CLASS(TRectSolidRegion)},
      {14, 0, 0, 14, nullptr},
      {19, 0, 0, 19, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    TBeamProperty p;
    p.m_sectionType = c.type;
    p.m_values[13] = c.v13;
    p.m_values[16] = c.v16;
    int type = -1;
    const CRuntimeClass* cls = nullptr;
    p.MapSectionType(c.type, type, cls);
    EXPECT_EQ(cls, c.cls);
    // The caller owns the region and must expect null. The mapped number ends up in m_sectionType,
    // so a property of type 9 reads 5 afterwards.
    std::unique_ptr<TRegion> region = p.CreateSectionRegion();
    EXPECT_EQ(region ? region->GetRuntimeClass() : nullptr, c.cls);
    EXPECT_EQ(p.m_sectionType, c.mappedType);
  }
}

TEST(BeamProperty, SectionWithoutRegionCarriesTheStoredValues)
{
  TModelFem model;
  model.Init("m");
  model.SetFilter(std::make_unique<FakeFilter>(), 1);
  TBeamProperty p;
  p.m_sectionType = 8;
  p.m_values[0] = 0.5;
  p.m_values[1] = 0.25;
  p.m_values[13] = p.m_values[16] = 1; // a fully dimensioned channel: no region
  TSection* section = p.GetSection();
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->GetRegion(), nullptr);
  EXPECT_EQ(p.GetArea(), 0.5);
  EXPECT_EQ(section->GetArea(), 0.5);
  EXPECT_EQ(section->GetI11(), 0.25);
  EXPECT_EQ(p.GetSection(), section); // built once
  // The model is local to the test, so the global pointers are reset before it is destroyed.
  SetCurrentFilterFem(nullptr);
  SetCurrentModelFem(nullptr);
}

TEST(BeamProperty, SectionOutlineTurnsToThePrincipalAngle)
{
  TModelFem model;
  model.Init("m");
  model.SetFilter(std::make_unique<FakeFilter>(), 1);
  auto extents = [](TRegion& region) {
    T2DRect box;
    GetPolygonsBounds(box, *region.GetOutline());
    return std::make_pair(box.x2 - box.x1, box.y2 - box.y1);
  };
  TRectSolidRegion upright;
  upright.SetDimensions(0.3, 0.5, 0, 0, 0, 0);
  const auto [width, height] = extents(upright);
  // With equal sides a quarter turn would leave the box unchanged and the checks below would prove
  // nothing.
  ASSERT_NE(width, height);
  const double quarter = std::acos(0.0);
  for (double angle : {0.0, quarter}) {
    SCOPED_TRACE(angle);
    TBeamProperty p;
    p.m_sectionType = 3;
    p.m_values[11] = 0.5;
    p.m_values[12] = 0.3;
    p.m_values[10] = angle;
    TSection* section = p.GetSection();
    ASSERT_NE(section, nullptr);
    ASSERT_NE(section->GetRegion(), nullptr);
    const auto [x, y] = extents(*section->GetRegion());
    // The quarter turn swaps the two extents. The tolerance absorbs the rounding of the rotation,
    // while the angle itself must be stored unchanged and is compared exactly.
    EXPECT_NEAR(x, angle == 0 ? width : height, 1e-12);
    EXPECT_NEAR(y, angle == 0 ? height : width, 1e-12);
    EXPECT_EQ(section->GetRegion()->GetPropertyBlock()[TSectionProps::Angle], angle);
    EXPECT_EQ(section->GetStoredRecord()[TSectionProps::Angle], angle);
  }
  SetCurrentFilterFem(nullptr);
  SetCurrentModelFem(nullptr);
}

TEST(BeamProperty, TakingASectionFillsTheDimensionValues)
{
  // A 0.3 x 0.5 rectangle: type 3 keeps d2 in value 11 and d1 in value 12.
  auto region = std::make_unique<TRectSolidRegion>();
  region->SetDimensions(0.3, 0.5, 0, 0, 0, 0);
  // The dimensions are read before the move, which leaves the region pointer null.
  const double d1 = region->GetDimension(0), d2 = region->GetDimension(1);
  TSection section(std::move(region));
  TBeamProperty p;
  p.m_sectionType = 3;
  // A leftover in a slot the rectangle does not use; SetSection must zero it.
  p.m_values[13] = 9;
  EXPECT_EQ(p.SetSection(&section), 1);
  EXPECT_EQ(p.m_values[11], d2);
  EXPECT_EQ(p.m_values[12], d1);
  EXPECT_EQ(p.m_values[13], 0);
  ASSERT_NE(p.GetHeldSection(), nullptr);
  // The property holds a section object of its own, not the address of the caller's local one.
  EXPECT_NE(p.GetHeldSection(), &section);

  TBeamProperty none;
  EXPECT_EQ(none.SetSection(nullptr), 0);
}
