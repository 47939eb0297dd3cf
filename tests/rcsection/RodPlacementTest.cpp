// Bar placement on concrete sections, checked against hand geometry: a
// 0.30 x 0.50 rectangle centred on the origin with covers of 0.03 has its
// cover rectangle at x = +-0.12, y = +-0.22; a 16 mm bar has radius 0.008.
// And the rod definition group's file form against hand-written bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/ClassManager.h"
#include "materials/ByteWriter.h"
#include "materials/MaterialClassManager.h"
#include "materials/SteelRodProperty.h"
#include "platform/core/Archive.h"
#include "rcsection/ConcreteShapes.h"
#include "rcsection/RodPlacement.h"
#include "sections/GeometryClassManager.h"
#include "sections/SolidRegions.h"

namespace {

TRodGroupArray Groups(const std::string& notation)
{
  TRodGroupArray groups;
  EXPECT_TRUE(groups.ParseText(notation)) << notation;
  return groups;
}

struct Centre {
  double x, y;
};

void ExpectCentres(const TRodArray& got, const std::vector<Centre>& want, const char* what)
{
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << what << " bar " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << what << " bar " << i;
  }
}

std::unique_ptr<TConcreteSection> Rectangle()
{
  auto region = std::make_unique<TRectSolidRegion>();
  region->SetDimensions(0.5, 0.3, 0, 0, 0, 0);
  return CreateConcreteSection(std::move(region));
}

std::unique_ptr<TConcreteSection> Circle(double diameter)
{
  auto region = std::make_unique<TCircularSolidRegion>();
  region->SetDimensions(diameter, 0, 0, 0, 0, 0);
  return CreateConcreteSection(std::move(region));
}

class RodPlacement : public ::testing::Test {
protected:
  RodPlacement()
  {
    EnsureGeometryClassManager();
    EnsureMaterialClassManager();
    RegisterConcreteSectionClasses();
    section = Rectangle();
    layout.InitFromSection(section.get());
    layout.m_cover->SetUniformCover(section.get(), 0.03);
  }

  // Row 0 (the bottom side): corner nodes "0" and "1" with one counted bar
  // between them.
  void BottomRow(int alignment)
  {
    layout.m_poser->ClearRow(0);
    layout.m_poser->SetItem(0, 0, "0", 1, 0x12 | alignment);
    layout.m_poser->SetItem(0, 1, "1", 0, 0xD1 | alignment);
  }

  std::unique_ptr<TConcreteSection> section;
  TSteelRodProperty layout;
  TRodPositionSet out = InitRodPositionSet();
};

} // namespace

TEST_F(RodPlacement, BarsOfTheBottomRow)
{
  const struct {
    const char* what;
    int alignment;
    std::string groups;
    std::vector<Centre> centres;
    int middle; // the diameter of the middle bar
  } cases[] = {
      // Inside the cover line, the corner bars tangent to both sides.
      {"touching", 0, "3ø16", {{-0.112, -0.212}, {0, -0.212}, {0.112, -0.212}}, 16},
      {"centred on the line", ROD_ALIGN_START, "3ø16", {{-0.112, -0.22}, {0, -0.22}, {0.112, -0.22}}, 16},
      {"outside the line", ROD_ALIGN_END, "3ø16", {{-0.112, -0.228}, {0, -0.228}, {0.112, -0.228}}, 16},
      // The i-th bar takes the i-th diameter of the groups.
      {"a 20 in the middle", 0, "1ø16+1ø20+1ø16", {{-0.112, -0.212}, {0, -0.21}, {0.112, -0.212}}, 20},
  };
  for (const auto& c : cases) {
    BottomRow(c.alignment);
    ASSERT_TRUE(
        PlaceRowBars(section.get(), nullptr, Groups(c.groups), &layout, {0, 1, 2}, ROD_POS_BOTTOM, out))
        << c.what;
    ExpectCentres(out.positions, c.centres, c.what);
    for (std::size_t n = 0; n < out.positions.size(); ++n) {
      EXPECT_EQ(static_cast<unsigned>(out.positions[n].GetBarKey()), 0x80010000u | n) << c.what;
      EXPECT_EQ(out.positions[n].GetFactor(), 1.0);
      EXPECT_EQ(out.positions[n].GetRod(), nullptr);
    }
    EXPECT_EQ(out.positions[1].GetDiameter(), c.middle) << c.what;
  }

  // Every bar of the row with one diameter.
  BottomRow(0);
  ASSERT_TRUE(BuildSectionRowGroups(section.get(), nullptr, &layout, 0, 16, out));
  ExpectCentres(out.positions, {{-0.112, -0.212}, {0, -0.212}, {0.112, -0.212}}, "whole row");
  EXPECT_EQ(out.positions[2].GetBarKey(), 2);
  EXPECT_FALSE(BuildSectionRowGroups(section.get(), nullptr, &layout, 1, 16, out)) << "an empty row";
}

// A bar number beyond the row (the row was shortened since) is left out
// and reported; the others are placed.
TEST_F(RodPlacement, BarsBeyondAShortenedRowAreSkipped)
{
  BottomRow(0);
  std::vector<unsigned> skipped;
  ASSERT_TRUE(PlaceRowBars(section.get(), nullptr, Groups("4ø16"), &layout, {0, 7, 2, 3}, ROD_POS_BOTTOM, out,
                           &skipped));
  ExpectCentres(out.positions, {{-0.112, -0.212}, {0.112, -0.212}}, "placed");
  EXPECT_EQ(skipped, (std::vector<unsigned>{7, 3}));
}

TEST_F(RodPlacement, MissingInputsLeaveTheOutput)
{
  BottomRow(0);
  TSteelRodProperty bare;
  SRodPosition kept;
  kept.x = 9;
  const TRodGroupArray none, some = Groups("2ø16");
  const struct {
    const char* what;
    TConcreteSection* section;
    TSteelRodProperty* layout;
    const TRodGroupArray* groups;
    std::vector<unsigned> bars;
  } cases[] = {
      {"no section", nullptr, &layout, &some, {0}},
      {"no layout", section.get(), nullptr, &some, {0}},
      {"a layout without rows or cover", section.get(), &bare, &some, {0}},
      {"no groups", section.get(), &layout, &none, {0}},
      {"no bars", section.get(), &layout, &some, {}},
  };
  for (const auto& c : cases) {
    out.positions.assign(1, kept);
    EXPECT_FALSE(PlaceRowBars(c.section, nullptr, *c.groups, c.layout, c.bars, ROD_POS_BOTTOM, out))
        << c.what;
    ASSERT_EQ(out.positions.size(), 1u) << c.what;
    EXPECT_EQ(out.positions[0].x, 9) << c.what;
  }
  const TExArrayPolygon2D noContours;
  EXPECT_FALSE(PlaceSectionBars(some, noContours, 0, 0, 1, out));
  EXPECT_EQ(out.positions.size(), 1u);
}

// Codes the section expands: the all-sides code places the first and last
// bar of each code's row when the layout has an even number of rows, one
// bar per row (the last on a side that runs backwards) when it has an odd
// number; any other code places the listed bars on each code.
TEST_F(RodPlacement, CodesThatStandForSeveralSides)
{
  for (int row = 0; row < 4; ++row)
    layout.m_poser->SetEvenRow(row, 3, 1); // five bars, corners at both ends
  const TRodGroupArray groups = Groups("2ø16");
  ASSERT_TRUE(PlaceRowBars(section.get(), nullptr, groups, &layout, {0}, ROD_POS_CORNER, out));
  ExpectCentres(out.positions, {{-0.112, 0.212}, {0.112, 0.212}, {-0.112, -0.212}, {0.112, -0.212}}, "even");
  const unsigned evenKeys[] = {0x80000000, 0x80000004, 0x80010000, 0x80010004};
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(static_cast<unsigned>(out.positions[i].GetBarKey()), evenKeys[i]) << i;

  ASSERT_TRUE(PlaceRowBars(section.get(), nullptr, groups, &layout, {2}, ROD_POS_DIR_X, out));
  ExpectCentres(out.positions, {{0, 0.212}, {0, -0.212}}, "two sides");
  EXPECT_EQ(static_cast<unsigned>(out.positions[1].GetBarKey()), 0x80010002u);

  // Three rows: bottom and right run forwards, the top backwards.
  layout.m_poser->InitRows(3);
  for (int row = 0; row < 3; ++row)
    layout.m_poser->SetEvenRow(row, 3, 1);
  ASSERT_TRUE(PlaceRowBars(section.get(), nullptr, groups, &layout, {0}, ROD_POS_CORNER, out));
  ExpectCentres(out.positions, {{-0.112, -0.212}, {0.112, -0.212}, {0.112, 0.212}}, "odd");
  EXPECT_EQ(out.positions[2].GetBarKey(), (2 << 16) | 4);

  // The circle: its one row on the cover circle of radius 0.2, bar 0 at 0
  // degrees moved in by its radius.
  auto circle = Circle(0.46);
  TSteelRodProperty ring;
  ring.InitFromSection(circle.get());
  ring.m_cover->SetUniformCover(circle.get(), 0.03);
  ring.m_poser->SetEvenRowFlagged(0, 5, 1);
  ASSERT_TRUE(PlaceRowBars(circle.get(), nullptr, Groups("1ø20"), &ring, {0}, ROD_POS_CORNER, out));
  ExpectCentres(out.positions, {{0.19, 0}}, "circle");
}

TEST_F(RodPlacement, BarsAlongASideWithoutALayout)
{
  // The cover rectangle (sides 0-3) and a cover circle of radius 0.2
  // (sides 4 and 5, its two half arcs), numbered over both contours.
  TExArrayPolygon2D contours;
  contours.Assign(layout.m_cover->GetCoverPolygons());
  auto circle = Circle(0.46);
  TSteelCover ring;
  ring.SetUniformCover(circle.get(), 0.03);
  ASSERT_EQ(ring.GetCoverPolygons().GetSize(), 1);
  contours.Add(std::make_unique<TExPolygon2D>(*ring.GetCoverPolygons().GetAt(0)));
  ASSERT_EQ(contours.GetAt(0)->GetSize(), 4);

  const struct {
    const char* what;
    std::string groups;
    int side, corner, normal;
    std::vector<Centre> centres;
  } cases[] = {
      {"thirds", "2ø16", 0, 0, 1, {{-0.04, -0.212}, {0.04, -0.212}}},
      {"thirds on the side", "2ø16", 0, 0, 0, {{-0.04, -0.22}, {0.04, -0.22}}},
      {"corners", "2ø16", 0, 1, 1, {{-0.112, -0.212}, {0.112, -0.212}}},
      {"corners and between", "3ø16", 0, 1, 1, {{-0.112, -0.212}, {0.112, -0.212}, {0, -0.212}}},
      {"one bar in corner mode", "1ø16", 0, 1, 1, {{0, -0.212}}},
      {"right side", "1ø16", 1, 0, 1, {{0.112, 0}}},
      {"circle", "4ø20", 4, 1, 1, {{0.19, 0}, {0, 0.19}, {-0.19, 0}, {0, -0.19}}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(PlaceSectionBars(Groups(c.groups), contours, c.side, c.corner, c.normal, out)) << c.what;
    ExpectCentres(out.positions, c.centres, c.what);
    EXPECT_EQ(out.positions[0].GetBarKey(), -1) << c.what;
  }
  EXPECT_FALSE(PlaceSectionBars(Groups("2ø16"), contours, 6, 0, 1, out)) << "no such side";
  EXPECT_FALSE(PlaceSectionBars(TRodGroupArray(), contours, 0, 0, 1, out)) << "no bars";
  EXPECT_EQ(out.positions.size(), 4u);
}

// The file form: count, then x, y, diameter and key of each bar, then the
// side code and the catalogue index.
TEST(RodDefGroups, FileFormAndDamagedFiles)
{
  ByteWriter w;
  w.I32(2).F64(-0.112).F64(-0.212).I32(16).I32(0x80010000).F64(0.112).F64(-0.212).I32(20).I32(0x80010002);
  w.I32(0x8001).I32(3);
  TRodDefGroup group;
  group.GetDefs().push_back({{0.1, 0.2}, 16, 0x8001});
  group.GetDefs().push_back({{0.1, 0.2}, 16, 0x8001});
  CArchive in(w.bytes);
  group.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  ASSERT_EQ(group.GetDefs().size(), 2u);
  EXPECT_EQ(group.GetDefs()[1].position.x, 0.112);
  EXPECT_EQ(group.GetDefs()[1].diameter, 20);
  EXPECT_EQ(group.GetDefs()[1].key, static_cast<int>(0x80010002));
  EXPECT_EQ(group.GetSideCode(), 0x8001);
  EXPECT_EQ(group.GetCatalogueIndex(), 3);
  CArchive out;
  group.Serialize(out);
  EXPECT_EQ(out.Bytes(), w.bytes);

  // Every cut, a count beyond the bytes, a negative one and a coordinate
  // that is not a number are refused and change nothing.
  std::vector<std::vector<std::uint8_t>> bad;
  for (std::size_t n = 0; n < w.bytes.size(); ++n)
    bad.emplace_back(w.bytes.begin(), w.bytes.begin() + static_cast<long>(n));
  bad.push_back(ByteWriter().I32(0x7FFFFFFF).I32(0).I32(0).bytes);
  bad.push_back(ByteWriter().I32(-1).I32(0).I32(0).bytes);
  bad.push_back(ByteWriter().I32(1).F64(std::nan("")).F64(0).I32(16).I32(0).I32(0).I32(0).bytes);
  bad.push_back(ByteWriter().I32(1).F64(0).F64(INFINITY).I32(16).I32(0).I32(0).I32(0).bytes);
  for (std::size_t i = 0; i < bad.size(); ++i) {
    CArchive damaged(bad[i]);
    EXPECT_THROW(group.Serialize(damaged), CArchiveException) << i;
    EXPECT_EQ(group.GetDefs().size(), 2u) << i;
    EXPECT_EQ(group.GetSideCode(), 0x8001) << i;
  }
  group.ClearDefs();
  EXPECT_TRUE(group.GetDefs().empty());

  // A new group: no bars, side code and index -1; one index serves the
  // bar catalogues of all 21 section types.
  TRodDefGroup fresh;
  EXPECT_EQ(fresh.GetSideCode(), -1);
  EXPECT_EQ(fresh.GetCatalogueIndex(), -1);
  EXPECT_EQ(&fresh.GetSelectionRef(0), &fresh.GetSelectionRef(20));
  EXPECT_EQ(&fresh.GetSelectionRef(21), &CatalogueEndMarker());
}
