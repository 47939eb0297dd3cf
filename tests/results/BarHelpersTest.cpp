// Bar areas and counts against the closed form, the single group's archive
// bytes, and the flag and index lists.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/Units.h"
#include "platform/core/Archive.h"
#include "results/BarHelpers.h"

namespace {

TEST(BarHelpersTest, AreaOfOneBarInSquareMetres)
{
  ConstructAppUnitTables(GetAppUnitTables());
  const struct {
    int diameter;
    double area;
  } cases[] = {{12, 1.1309734e-4}, {16, 2.0106193e-4}, {20, 3.1415927e-4}, {25, 4.9087385e-4}};
  for (const auto& c : cases)
    EXPECT_NEAR(BarAreaFromDiameter(c.diameter), c.area, 1e-11) << c.diameter;
}

TEST(BarHelpersTest, BarsThatCoverAnArea)
{
  const double pi = 3.0 * std::acos(0.5);
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    int diameter;
    double area;
    const char* text;
  } cases[] = {
      {16, 1e-3, "5\u00f816"},
      {20, 1e-3, "4\u00f820"},
      {20, 3 * pi * 1e-4, "3\u00f820"},        // an exact multiple
      {20, 3 * pi * 1e-4 + 1e-6, "4\u00f820"}, // a little more takes one more
      {20, 0.0, "0\u00f820"},
      {6, 10.0, ""}, // 353,678 bars do not fit a group
      {20, -1e-4, ""},
      {20, inf, ""},
      {20, std::nan(""), ""},
      {0, 1e-3, ""},
      {-12, 1e-3, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TRodGroupArray groups;
    EXPECT_EQ(ComputeBarCount(c.diameter, c.area, groups), c.text);
    ASSERT_EQ(groups.GetSize(), *c.text ? 1 : 0);
    if (*c.text) {
      EXPECT_EQ(groups.GetAt(0).Count, std::atoi(c.text));
      EXPECT_EQ(groups.GetAt(0).Diameter, c.diameter);
      EXPECT_EQ(groups.GetAt(0).Thickness, 0);
      EXPECT_EQ(groups.GetAt(0).Spacing, 0.0);
    }
  }
}

TEST(BarHelpersTest, OneGroupAloneStoresItsThreeWordsBeforeTheDouble)
{
  // 3ø20, second dimension 8, 0.5.
  const std::vector<std::uint8_t> bytes = {0x03, 0x00, 0x14, 0x00, 0x08, 0x00, 0x00,
                                           0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F};
  CArchive out;
  StoreRodGroup(out, SRodGroup{3, 20, 0.5, 8});
  EXPECT_EQ(out.Bytes(), bytes);
  CArchive in(bytes);
  SRodGroup read;
  LoadRodGroup(in, read);
  EXPECT_EQ(read.Count, 3);
  EXPECT_EQ(read.Diameter, 20);
  EXPECT_EQ(read.Thickness, 8);
  EXPECT_EQ(read.Spacing, 0.5);
  // Cut short: an archive error and the group unchanged.
  CArchive cut(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 10));
  SRodGroup kept{1, 2, 3.0, 4};
  EXPECT_THROW(LoadRodGroup(cut, kept), CArchiveException);
  EXPECT_EQ(kept.Count, 1);
  EXPECT_EQ(kept.Spacing, 3.0);
}

TEST(BarHelpersTest, FlagsAndIndices)
{
  std::vector<int> indices = {9};
  FlagsToIndices({0, 1, 0, 2, 1}, indices);
  EXPECT_EQ(indices, (std::vector<int>{1, 3, 4}));

  std::vector<std::uint8_t> flags = {0, 0, 5};
  IndicesToFlags({0, 3, -1, 4, 7}, flags, 4);
  EXPECT_EQ(flags, (std::vector<std::uint8_t>{1, 0, 5, 1})); // kept flag 5 stays; 4 and 7 are outside
}

} // namespace
