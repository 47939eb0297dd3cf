// For tests of material sorting: manager 4 with the structural and
// material classes, an empty recognition table and the program's units
// (stresses in pascals), all undone afterwards.
#pragma once

#include <gtest/gtest.h>

#include "femodel/MaterialParts.h"
#include "foundation/ClassManager.h"
#include "foundation/Units.h"
#include "materials/MaterialClassManager.h"

class MaterialClassesTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    FreeClassManagers();
    FreeRecognizeMaterialTable();
    CreateMaterialClassManager();
    RegisterStructuralPartClasses();
    EXPECT_EQ(tables.SetUnits(kProductBaseUnits, kSIDisplayUnits), 1);
    SetAppUnitTables(&tables);
  }
  void TearDown() override
  {
    SetAppUnitTables(nullptr);
    FreeRecognizeMaterialTable();
    FreeClassManagers();
  }
  TAppUnitTables tables;
};
