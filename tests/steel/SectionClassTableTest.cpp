// The table of section classes by material and region type, as the
// libraries' start-up registrations leave it.
#include <gtest/gtest.h>

#include "femodel/SectionClassRegistry.h"
#include "foundation/ClassManager.h"
#include "rcsection/ConcreteShapes.h"
#include "rcsection/WoodSection.h"
#include "steel/SteelSection.h"

namespace {

class SectionClassTable : public ::testing::Test {
protected:
  void SetUp() override
  {
    FreeRuntimeClassIdTables();
    RegisterConcreteSectionClasses();
    RegisterSteelSectionClasses();
  }
  void TearDown() override
  {
    FreeRuntimeClassIdTables();
    FreeClassManagers();
  }
};

} // namespace

TEST_F(SectionClassTable, ConcreteColumn)
{
  const CRuntimeClass* generic = RUNTIME_CLASS(TConcreteSection);
  const CRuntimeClass* expected[21] = {
      generic,                                // 0
      generic,                                // 1: the generic registration came last
      RUNTIME_CLASS(TConcreteCircularHollow), // 2
      RUNTIME_CLASS(TConcreteRectSolid),      // 3
      RUNTIME_CLASS(TConcreteRectHollow),     // 4
      RUNTIME_CLASS(TConcreteSimplexC),       // 5
      RUNTIME_CLASS(TConcreteSimplexT),       // 6
      RUNTIME_CLASS(TConcreteSimplexL),       // 7
      generic,                                // 8
      generic,                                // 9
      RUNTIME_CLASS(TConcreteISection),       // 10
      generic,                                // 11
      generic,                                // 12
      nullptr,                                // 13
      generic,                                // 14
      nullptr,                                // 15
      nullptr,                                // 16
      nullptr,                                // 17
      nullptr,                                // 18
      RUNTIME_CLASS(TConcreteLRect),          // 19
      RUNTIME_CLASS(TConcreteLRect),          // 20
  };
  for (int key = 0; key <= 20; ++key)
    EXPECT_EQ(FindRuntimeClassId(1, key), expected[key]) << key;
  for (int material : {0, 1, 2})
    EXPECT_EQ(FindRuntimeClassId(material, -1), nullptr) << material;
  // The steel column is the steel library's alone.
  EXPECT_EQ(FindRuntimeClassId(0, 5), nullptr);
  EXPECT_EQ(FindRuntimeClassId(0, 10), RUNTIME_CLASS(TSteelISection));
  // A section made through the map is stored under its own class.
  std::unique_ptr<CObject> made(FindRuntimeClassId(1, 19)->CreateObject());
  EXPECT_NE(FindClassManagerFor(made->GetRuntimeClass()), -1);
}

TEST_F(SectionClassTable, TimberColumn)
{
  const CRuntimeClass* wood = RUNTIME_CLASS(TWoodSection);
  for (int key = -1; key <= 21; ++key) {
    const bool registered = (key >= 0 && key <= 4) || (key >= 7 && key <= 12) || key == 14;
    EXPECT_EQ(FindRuntimeClassId(2, key), registered ? wood : nullptr) << key;
  }
  std::unique_ptr<CObject> made(FindRuntimeClassId(2, 3)->CreateObject());
  EXPECT_EQ(FindClassManagerFor(made->GetRuntimeClass()), (4 << 24) | 54);
}

TEST_F(SectionClassTable, LaterRegistrationWinsAndExitFreesAll)
{
  RegisterRuntimeClassId(1, 13, RUNTIME_CLASS(TConcreteSection));
  RegisterRuntimeClassId(1, 13, RUNTIME_CLASS(TConcreteRectSolid));
  EXPECT_EQ(FindRuntimeClassId(1, 13), RUNTIME_CLASS(TConcreteRectSolid));
  FreeRuntimeClassIdTables();
  EXPECT_FALSE(HasRuntimeClassIdTables());
  EXPECT_EQ(FindRuntimeClassId(1, 0), nullptr);
}
