/*
 * Exercises copying, cloning and archiving of a wood section that owns a region. Each test starts
 * from sections over rectangles made by Rect, marks them with differing areas or names, and checks
 * which values travel and whose region results. The archive test also builds and frees the global
 * class managers around its round trip.
 */
#include "rcsection/WoodSection.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/ClassManager.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"
#include "rcsection/ConcreteShapes.h"
#include "sections/GeometryClassManager.h"
#include "sections/Region.h"
#include "sections/SolidRegions.h"
#include "sections/SectionClassRegistry.h"

namespace {

// b reads back as dimension 0 and h as dimension 1.
std::unique_ptr<TRegion> Rect(double b, double h)
{
  auto region = std::make_unique<TRectSolidRegion>();
  region->SetDimensions(b, h, 0, 0, 0, 0);
  return region;
}

TEST(WoodSection, CopyValuesTakesTheRegionNotTheRecord)
{
  TWoodSection source(Rect(0.2, 0.4));
  source.m_name = "Lamellare GL24h";
  source.SetArea(7);
  TWoodSection copy(Rect(1, 1));
  // The areas differ so that a copied record would show as 7; CopyValues must leave the target's
  // own 3.
  copy.SetArea(3);
  copy.CopyValues(source, 0);
  EXPECT_EQ(copy.m_name, "Lamellare GL24h");
  ASSERT_NE(copy.GetRegion(), nullptr);
  EXPECT_NE(copy.GetRegion(), source.GetRegion());
  EXPECT_EQ(copy.GetRegion()->GetTypeCode(), REGION_RECT_SOLID);
  EXPECT_DOUBLE_EQ(copy.GetRegion()->GetDimension(1), 0.4);
  EXPECT_EQ(copy.GetArea(), 3);

  TWoodSection bare;
  // A source without a region clears the target's region instead of leaving the old one.
  copy.CopyValues(bare, 0);
  EXPECT_EQ(copy.GetRegion(), nullptr);
}

TEST(WoodSection, CloneMakesTheTemplatesClass)
{
  TWoodSection source(Rect(0.2, 0.4));
  source.SetArea(7);
  std::unique_ptr<TSection> own = source.Clone();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetRuntimeClass(), RUNTIME_CLASS(TWoodSection));
  EXPECT_EQ(own->GetArea(), 7);
  EXPECT_DOUBLE_EQ(own->GetRegion()->GetDimension(0), 0.2);

  TConcreteSection model(Rect(1, 1));
  model.SetArea(5);
  // The template decides only the class: the area is 7 from source, not 5 from model, and model
  // stays unchanged.
  std::unique_ptr<TSection> other = source.Clone(&model);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other.get(), &model);
  EXPECT_EQ(other->GetRuntimeClass(), RUNTIME_CLASS(TConcreteSection));
  EXPECT_EQ(other->GetArea(), 7);
  EXPECT_EQ(model.GetArea(), 5);
  EXPECT_DOUBLE_EQ(model.GetRegion()->GetDimension(0), 1);
}

TEST(WoodSection, StoredAndReadByItsClass)
{
  // Drops whatever managers earlier tests in the process left behind.
  FreeClassManagers();
  CreateMaterialClassManager();
  CreateGeometryClassManager();
  RegisterConcreteSectionClasses();
  TWoodSection source(Rect(0.2, 0.4));
  source.m_name = "C24";
  CArchive out;
  WriteObjectById(out, source);
  CArchive in(out.Bytes());
  std::unique_ptr<CObject> read = ReadObjectById(in);
  auto* back = dynamic_cast<TWoodSection*>(read.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_name, "C24");
  ASSERT_NE(back->GetRegion(), nullptr);
  EXPECT_DOUBLE_EQ(back->GetRegion()->GetDimension(1), 0.4);
  // The reader must consume exactly the bytes that the writer produced.
  EXPECT_EQ(in.Remaining(), 0u);
  FreeRuntimeClassIdTables();
  FreeClassManagers();
}

} // namespace
