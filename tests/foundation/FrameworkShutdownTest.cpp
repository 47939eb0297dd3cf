#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ClassManager.h"
#include "foundation/FrameworkShutdown.h"
#include "foundation/Units.h"

namespace {

std::vector<std::string> g_order;

// What each stage found when it ran: the unit groups already gone, the
// class managers still there.
void Record(const char* name)
{
  g_order.push_back(std::string(name) + (DimensionGroupsBuilt() ? " units" : "") +
                    (GetClassManager(1) ? " managers" : ""));
}

TEST(FrameworkShutdown, FreesTheTablesInOrderAndEachStageOnce)
{
  BuildDimensionGroups();
  RegisterClassManager(CreateFrameworkClassManager());
  g_order.clear();
  // Registered out of order: the stage decides when each runs.
  SetFrameworkCleanup(fcDxfClasses, [] { Record("dxf"); });
  SetFrameworkCleanup(fcCommandNames, [] { Record("command names"); });
  SetFrameworkCleanup(fcDrawingTables, [] { Record("drawing"); });
  SetFrameworkCleanup(fcCommandClasses, [] { Record("commands"); });
  ShutdownFramework();
  const std::vector<std::string> expected = {"drawing managers", "commands managers",
                                             "command names managers", "dxf managers"};
  EXPECT_EQ(g_order, expected);
  EXPECT_FALSE(DimensionGroupsBuilt());
  EXPECT_EQ(GetClassManager(1), nullptr);
  EXPECT_EQ(GetClassManagerCount(), 0);

  ShutdownFramework(); // a second run finds nothing left to do
  EXPECT_EQ(g_order.size(), expected.size());
  SetFrameworkCleanup(fcCleanupStages, [] { Record("out of range"); }); // ignored
  ShutdownFramework();
  EXPECT_EQ(g_order.size(), expected.size());
}

} // namespace
