// Bar layouts: covers and their polygons on real sections, the layout
// element and the 21 catalogues by section type, with their file forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>

#include "foundation/ClassManager.h"
#include "foundation/Units.h"
#include "materials/ByteWriter.h"
#include "foundation/RecordingDoubleDC.h"
#include "materials/MaterialClassManager.h"
#include "materials/SteelRodProperty.h"
#include "platform/core/Archive.h"
#include "sections/GeometryClassManager.h"
#include "sections/Region.h"
#include "sections/Section.h"
#include "sections/SolidRegions.h"

namespace {

std::unique_ptr<TSection> Rectangle(double d, double b)
{
  auto s = std::make_unique<TSection>(std::make_unique<TRectSolidRegion>());
  s->GetRegion()->SetDimensions(d, b, 0, 0, 0, 0);
  return s;
}

// A 0.4 x 0.4 square with covers 0.03 (the cover square's corners at
// +-0.17) and an empty row per side.
struct CoveredSquare {
  CoveredSquare()
  {
    EXPECT_TRUE(cover.SetUniformCover(section.get(), 0.03));
    layout.InitFromSection(section.get());
  }
  std::unique_ptr<TSection> section = Rectangle(0.4, 0.4);
  TSteelCover cover;
  TRodPoserType layout;
};

// Distance of the midpoint of side j of `inner` from the line of side j of `outer`.
double SideGap(const TExPolygon2D& inner, const TPolygon2D& outer, int j)
{
  const int n = outer.GetSize();
  const T2DPoint a = outer[j], b = outer[(j + 1) % n];
  const T2DPoint p = inner[j].Point(), q = inner[(j + 1) % n].Point();
  const double mx = (p.x + q.x) / 2, my = (p.y + q.y) / 2;
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  return std::fabs((b.x - a.x) * (my - a.y) - (b.y - a.y) * (mx - a.x)) / len;
}

class BarLayouts : public ::testing::Test {
protected:
  BarLayouts()
  {
    EnsureGeometryClassManager();
    EnsureMaterialClassManager();
  }
  ~BarLayouts() override { FreeRodPropertyCatalogues(); }
};

} // namespace

TEST_F(BarLayouts, CoverPolygonsLieAtEachSidesCover)
{
  auto section = Rectangle(0.4, 0.4);
  TSteelCover cover;
  ASSERT_TRUE(cover.SetUniformCover(section.get(), 0.03));
  ASSERT_EQ(cover.GetCoverCount(), 4);
  const double covers[4] = {0.03, 0.04, 0.03, 0.05};
  for (int i = 0; i < 4; ++i)
    cover.SetCover(covers[i], i, section.get());
  EXPECT_FALSE(cover.SetCover(0.05, 3, section.get()));
  ASSERT_EQ(cover.GetCoverPolygons().GetSize(), 1);
  const TPolygon2D& outline = *(*section->GetRegion()->GetOutline())[0];
  const TExPolygon2D& inner = *cover.GetCoverPolygons().GetAt(0);
  ASSERT_EQ(inner.GetSize(), 4);
  for (int j = 0; j < 4; ++j)
    EXPECT_NEAR(SideGap(inner, outline, j), covers[j], 1e-12) << j;
  T2DRect box;
  inner.GetBounds(box);
  EXPECT_NEAR(std::fabs(box.x2 - box.x1) + std::fabs(box.y2 - box.y1), 0.8 - 0.15, 1e-12);

  // Sides of the cover polygon run like the outline's; the orientation of a
  // counter-clockwise rectangle is +1 on its bottom and right sides only.
  int orientations = 0;
  for (int j = 0; j < 4; ++j) {
    T2DSegment side;
    ASSERT_EQ(cover.GetSideSegment(j, side), 1);
    const T2DPoint a = outline[j], b = outline[(j + 1) % 4];
    EXPECT_GT(side.vector.x * (b.x - a.x) + side.vector.y * (b.y - a.y), 0) << j;
    const int o = TRodPoserType::GetSideOrientation(section.get(), j);
    EXPECT_EQ(o, (b.x - a.x > 1e-12 || b.y - a.y > 1e-12) ? 1 : -1) << j;
    orientations += o;
  }
  EXPECT_EQ(orientations, 0);
  T2DSegment missing;
  EXPECT_EQ(cover.GetSideSegment(4, missing), 0);
  EXPECT_EQ(TRodPoserType::GetSideOrientation(section.get(), 4), 0);

  TSteelCover none;
  EXPECT_FALSE(none.SetUniformCover(nullptr, 0.03));
  EXPECT_EQ(none.GetCoverCount(), 0);
}

TEST_F(BarLayouts, CircleUsesTheFirstCover)
{
  TSection section(std::make_unique<TCircularSolidRegion>());
  section.GetRegion()->SetDimensions(0.4, 0, 0, 0, 0, 0);
  TSteelCover cover;
  ASSERT_TRUE(cover.SetUniformCover(&section, 0.03));
  ASSERT_EQ(cover.GetCoverCount(), 1);
  EXPECT_DOUBLE_EQ(cover.GetCover(2), 0.03);
  ASSERT_EQ(cover.GetCoverPolygons().GetSize(), 1);
  T2DRect box;
  cover.GetCoverPolygons().GetAt(0)->GetBounds(box);
  EXPECT_NEAR(std::fabs(box.x2 - box.x1), 0.34, 1e-9);
}

TEST_F(BarLayouts, CoverFileForm)
{
  auto section = Rectangle(0.4, 0.4);
  TSteelCover cover;
  cover.SetUniformCover(section.get(), 0.028);
  CArchive out;
  cover.Serialize(out);
  TSteelCover read;
  CArchive in(out.Bytes());
  read.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(read.GetCoverCount(), 4);
  EXPECT_EQ(read.GetCoverPolygons().GetSize(), 1);
  // The covers close the record: count 4 (16 bits), then the four doubles.
  ByteWriter tail;
  tail.Raw({4, 0}).F64(0.028).F64(0.028).F64(0.028).F64(0.028);
  ASSERT_GE(out.Bytes().size(), tail.bytes.size());
  EXPECT_TRUE(std::equal(tail.bytes.begin(), tail.bytes.end(), out.Bytes().end() - 34));

  // Older files: polygons in the legacy form (count, vertices, closed, points).
  TClassFileVersionScope scope;
  GetClassManager(kMaterialManagerNumber)->SetFileVersion(0x050829);
  ByteWriter legacy;
  legacy.I32(1).I32(3).I32(1).F64(0).F64(0).F64(1).F64(0).F64(0).F64(1).Raw({1, 0}).F64(0.03);
  CArchive old(legacy.bytes);
  TSteelCover fromOld;
  fromOld.Serialize(old);
  EXPECT_EQ(old.Remaining(), 0u);
  ASSERT_EQ(fromOld.GetCoverPolygons().GetSize(), 1);
  EXPECT_EQ(fromOld.GetCoverPolygons().GetAt(0)->GetSize(), 3);
  EXPECT_DOUBLE_EQ(fromOld.GetCover(0), 0.03);
}

// Local covers replace the stored cover of the side they name while they
// are listed: only values above 0, on a side that has a stored cover; a
// later entry for the same side wins.
TEST_F(BarLayouts, LocalCoversOverrideTheirSides)
{
  auto section = Rectangle(0.4, 0.4);
  const TPolygon2D& outline = *(*section->GetRegion()->GetOutline())[0];
  TSteelCover cover;
  ASSERT_TRUE(cover.SetUniformCover(section.get(), 0.03));
  const struct {
    std::vector<SLocalCover> locals;
    double gaps[4];
  } cases[] = {
      {{}, {0.03, 0.03, 0.03, 0.03}},
      {{{0.05, 1}}, {0.03, 0.05, 0.03, 0.03}},
      {{{0.05, 1}, {0.06, 1}, {0.04, 3}}, {0.03, 0.06, 0.03, 0.04}},
      {{{0.0, 1}, {-0.02, 2}}, {0.03, 0.03, 0.03, 0.03}},
      {{{0.05, 4}}, {0.03, 0.03, 0.03, 0.03}},
  };
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    ClearLocalCovers();
    for (const SLocalCover& local : cases[c].locals)
      AddLocalCover(local.value, local.kind);
    cover.BuildCoverPolygons(section.get());
    ASSERT_EQ(cover.GetCoverPolygons().GetSize(), 1) << c;
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(SideGap(*cover.GetCoverPolygons().GetAt(0), outline, j), cases[c].gaps[j], 1e-12)
          << c << " side " << j;
  }
  // A negative side never enters the list; the stored covers stay as they were.
  ClearLocalCovers();
  AddLocalCover(0.05, -1);
  EXPECT_TRUE(GetLocalCovers().empty());
  EXPECT_DOUBLE_EQ(cover.GetCover(1), 0.03);
}

// A layout whose file holds covers for fewer sides than its section has:
// the sides without one take side 0's cover.
TEST_F(BarLayouts, SidesWithoutACoverTakeSideZeros)
{
  auto section = Rectangle(0.4, 0.4);
  const TPolygon2D& outline = *(*section->GetRegion()->GetOutline())[0];
  CArchive empty;
  TSteelCover().Serialize(empty);
  // The empty cover ends with its cover count (16 bits, 0): two covers instead.
  ByteWriter w;
  w.bytes.assign(empty.Bytes().begin(), empty.Bytes().end() - 2);
  w.Raw({2, 0}).F64(0.03).F64(0.05);
  TSteelCover cover;
  CArchive in(w.bytes);
  cover.Serialize(in);
  ASSERT_EQ(cover.GetCoverCount(), 2);
  cover.BuildCoverPolygons(section.get());
  ASSERT_EQ(cover.GetCoverPolygons().GetSize(), 1);
  const double gaps[4] = {0.03, 0.05, 0.03, 0.03};
  for (int j = 0; j < 4; ++j)
    EXPECT_NEAR(SideGap(*cover.GetCoverPolygons().GetAt(0), outline, j), gaps[j], 1e-12) << j;
}

// Files older than the covers in metres hold them in the base length unit:
// with centimetres, 3 is 0.03 m.
TEST_F(BarLayouts, OldCoversInACentimetreBaseUnit)
{
  TAppUnitTables tables;
  TUnitSystemTexts base = kProductBaseUnits;
  base[uqLength] = "cm";
  ASSERT_EQ(tables.SetUnits(base, kSIDisplayUnits), 1);
  SetAppUnitTables(&tables);
  ASSERT_DOUBLE_EQ(GetBaseUnitInverse(0), 100);
  CArchive empty;
  TSteelCover().Serialize(empty);
  ByteWriter w;
  w.bytes.assign(empty.Bytes().begin(), empty.Bytes().end() - 2);
  w.Raw({1, 0}).F64(3);
  for (const auto& [version, metres] :
       {std::pair{0x060106, 0.03}, std::pair{0x060107, 3.0}}) {
    TClassFileVersionScope scope;
    GetClassManager(kMaterialManagerNumber)->SetFileVersion(version);
    TSteelCover cover;
    CArchive in(w.bytes);
    cover.Serialize(in);
    EXPECT_EQ(in.Remaining(), 0u);
    // Written back, the stored value shows: metres.
    CArchive out;
    cover.Serialize(out);
    double stored = 0;
    std::memcpy(&stored, out.Bytes().data() + out.Bytes().size() - 8, 8);
    EXPECT_DOUBLE_EQ(stored, metres) << std::hex << version;
    EXPECT_DOUBLE_EQ(cover.GetCover(0), metres * 100) << std::hex << version;
  }
  SetAppUnitTables(nullptr);
}

// Nodes of a side whose orientation is -1 (the top of a counter-clockwise
// square) are taken from its end vertex: "0" is the top left corner of the
// cover square, "1" the top right, and a corner node points along the
// neighbouring side.
TEST_F(BarLayouts, NodesOfASideWalkedBackwards)
{
  CoveredSquare square;
  TSection* section = square.section.get();
  TSteelCover& cover = square.cover;
  TRodPoserType& layout = square.layout;
  ASSERT_EQ(TRodPoserType::GetSideOrientation(section, 2), -1);
  layout.SetItem(2, 0, "0", 1, ROD_COUNTED);
  layout.SetItem(2, 1, "0", 0, ROD_COUNTED); // a middle node at 0 is no corner
  layout.SetItem(2, 2, "1/4", 0, ROD_COUNTED);
  layout.SetItem(2, 3, "1", 0, ROD_COUNTED);
  const struct {
    int item;
    T2DPoint start, vector;
  } nodes[] = {
      {0, {-0.17, 0.17}, {0, -1}},
      {1, {-0.17, 0.17}, {0, 0.34}},
      {2, {-0.085, 0.17}, {0, 0.34}},
      {3, {0.17, 0.17}, {0, -1}},
  };
  for (const auto& n : nodes) {
    T2DSegment out;
    ASSERT_TRUE(layout.GetNodePosition(section, cover, 2, n.item, 0.0, out)) << n.item;
    EXPECT_NEAR(out.start.x, n.start.x, 1e-12) << n.item;
    EXPECT_NEAR(out.start.y, n.start.y, 1e-12) << n.item;
    const double scale = std::hypot(n.vector.x, n.vector.y) / std::hypot(out.vector.x, out.vector.y);
    EXPECT_NEAR(out.vector.x * scale, n.vector.x, 1e-12) << n.item;
    EXPECT_NEAR(out.vector.y * scale, n.vector.y, 1e-12) << n.item;
  }
  EXPECT_DOUBLE_EQ((*layout.GetRow(2))[2]->m_position, 0.25);
  // A side walked forwards with an offset: the corners move in along both
  // of their sides, a middle node along the side's normal.
  layout.SetItem(0, 0, "0", 1, ROD_COUNTED);
  layout.SetItem(0, 1, "1/4", 0, ROD_COUNTED);
  layout.SetItem(0, 2, "1", 0, ROD_COUNTED);
  const struct {
    int item;
    T2DPoint start;
  } offset[] = {{0, {-0.16, -0.16}}, {1, {-0.085, -0.16}}, {2, {0.16, -0.16}}};
  for (const auto& n : offset) {
    T2DSegment out;
    ASSERT_TRUE(layout.GetNodePosition(section, cover, 0, n.item, 0.01, out)) << n.item;
    EXPECT_NEAR(out.start.x, n.start.x, 1e-12) << n.item;
    EXPECT_NEAR(out.start.y, n.start.y, 1e-12) << n.item;
  }
  // An intermediate bar of the row points into the section.
  layout.ClearRow(2);
  layout.SetEvenRow(2, 2, 1);
  std::vector<T2DSegment> bars;
  ASSERT_TRUE(layout.ComputeRowPositions(section, &cover, 2, 0.0, bars));
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_NEAR(bars[1].start.x, 0, 1e-12);
  EXPECT_NEAR(bars[1].start.y, 0.17, 1e-12);
  EXPECT_LT(bars[1].vector.y, 0);
  EXPECT_NEAR(bars[0].start.x, -0.17, 1e-12);
  EXPECT_NEAR(bars[2].start.x, 0.17, 1e-12);
}

// A cover contour with an arc that is not a whole circle has no bar
// positions on that side: the node and the intermediate bar are refused
// and the output is left as it was.
TEST_F(BarLayouts, AnArcOfAContourThatIsNoCircleHasNoBars)
{
  TExPolygon2D quarter;
  quarter.Add(TEx2DPoint({0, 0}, 0));
  quarter.Add(TEx2DPoint({1, 0}, 0));
  ASSERT_TRUE(quarter.AddArcTo(1, {0, 1}));
  ASSERT_NE(quarter[1].bulge, 0);
  TExArrayPolygon2D set;
  set.Add(std::make_unique<TExPolygon2D>(quarter));
  CArchive polygons;
  set.Serialize(polygons);
  ByteWriter w;
  w.bytes = polygons.Bytes();
  w.Raw({1, 0}).F64(0.03);
  TSteelCover cover;
  CArchive in(w.bytes);
  cover.Serialize(in);
  ASSERT_EQ(cover.GetCoverPolygons().GetSize(), 1);

  TRodPoserType layout;
  layout.InitRows(3);
  layout.SetEvenRowFlagged(1, 3, 1);
  T2DSegment out{{7, 7}, {7, 7}};
  EXPECT_FALSE(layout.GetNodePosition(nullptr, cover, 1, 0, 0.0, out));
  EXPECT_FALSE(layout.GetArcBarPosition(nullptr, cover, 1, 0, 1, 0.0, out));
  EXPECT_EQ(out.start.x, 7);
  EXPECT_EQ(out.vector.y, 7);
}

TEST_F(BarLayouts, LayoutFromSectionAndItsCatalogues)
{
  EXPECT_EQ(GetRodPropertyCatalogue(-1), nullptr);
  EXPECT_EQ(GetRodPropertyCatalogue(21), nullptr);
  ASSERT_NE(GetRodPropertyCatalogue(5), nullptr);
  for (int i = 0; i < 21; ++i)
    EXPECT_EQ(GetRodPropertyCatalogue(i)->m_catalogueId, i);
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TSteelRodProperty)), 0x04000002);

  auto section = Rectangle(0.5, 0.3);
  auto layout = std::make_unique<TSteelRodProperty>();
  layout->m_name = "4 barre";
  layout->m_sectionType = 3;
  ASSERT_EQ(layout->InitFromSection(section.get()), 1);
  EXPECT_EQ(layout->m_cover->GetCoverCount(), 4);
  EXPECT_DOUBLE_EQ(layout->m_cover->GetCover(1), 0.028);
  EXPECT_EQ(layout->m_poser->GetRowCount(), 4);
  layout->m_poser->SetEvenRow(0, 2, 1);
  TRodPropertyCatalogue* rect = GetRodPropertyCatalogue(3);
  rect->Add(std::move(layout));

  CArchive out;
  SerializeRodPropertyCatalogues(out);
  FreeRodPropertyCatalogues();
  CArchive in(out.Bytes());
  SerializeRodPropertyCatalogues(in);
  EXPECT_EQ(in.Remaining(), 0u);
  TRodPropertyCatalogue* back = GetRodPropertyCatalogue(3);
  ASSERT_EQ(back->GetItemCount(), 1);
  const TSteelRodProperty* read = back->GetAt(0);
  EXPECT_EQ(read->m_name, "4 barre");
  EXPECT_EQ(read->m_sectionType, 3);
  EXPECT_EQ(read->m_poser->CountBars(0), 3);
  EXPECT_DOUBLE_EQ(read->m_cover->GetCover(3), 0.028);

  // A copy is deep.
  auto copy = back->Duplicate(0, 0);
  copy->m_poser->ClearRow(0);
  EXPECT_EQ(back->GetAt(0)->m_poser->CountBars(0), 3);

  // Damaged arrays change nothing: an id out of range, a steel record.
  const std::vector<std::vector<std::uint8_t>> bad = {
      ByteWriter().I32(1).I32(21).Str("").I32(21).I32(0).bytes,
      ByteWriter().I32(1).I32(-1).bytes,
      ByteWriter().I32(2).I32(4).Str("").I32(4).I32(0).I32(3).Str("").I32(3).I32(1).I32(0x0400002E).bytes,
      std::vector<std::uint8_t>(out.Bytes().begin(), out.Bytes().end() - 3),
  };
  for (const auto& bytes : bad) {
    CArchive damaged(bytes);
    EXPECT_THROW(SerializeRodPropertyCatalogues(damaged), CArchiveException);
    EXPECT_EQ(GetRodPropertyCatalogue(3)->GetItemCount(), 1);
  }
}

TEST(BarLayoutFitting, EnlargementIsRoundedUpToTheNextTenth)
{
  const struct {
    double factor, applied;
  } cases[] = {{1.23, 1.3}, {1.3, 1.4}, {1.0000001, 1.1}, {0.4 / 0.35, 1.2}};
  for (const auto& c : cases)
    EXPECT_NEAR(RoundEnlargementFactor(c.factor), c.applied, 1e-12) << c.factor;
}

TEST_F(BarLayouts, SectionIsEnlargedUntilFixedDistancesFit)
{
  auto section = Rectangle(0.4, 0.4);
  TSteelRodProperty layout;
  layout.InitFromSection(section.get());
  for (int i = 0; i < 4; ++i)
    layout.m_cover->SetCover(0.025, i, nullptr);
  // Side 0 of the cover polygon is 0.35 long; bars 0.2 + 0.2 need 0.4:
  // factor 0.4 / 0.35 = 1.1429, applied as 1.2.
  TRodPoserRow& row = *layout.m_poser->GetRow(0);
  row.push_back(std::make_unique<TRodPoserSegm>());
  row.back()->m_label = "0";
  row.back()->SetFixedDistances({0.2, 0.2});
  layout.m_poser->SetItem(0, 1, "1", 0, ROD_COUNTED);
  ASSERT_EQ(layout.EnlargeSectionToFit(section.get()), 1);
  double d[6];
  section->GetRegion()->GetDimensionArray(d, 6);
  EXPECT_NEAR(d[0], 0.48, 1e-12);
  EXPECT_NEAR(d[1], 0.48, 1e-12);
  // 0.4 now fits in 0.48 - 0.05.
  EXPECT_EQ(layout.EnlargeSectionToFit(section.get()), 0);

  // Two nodes at one place: skipped, no infinite factor.
  (*layout.m_poser->GetRow(0))[1]->m_label = "0";
  EXPECT_EQ(layout.EnlargeSectionToFit(section.get()), 0);
  section->GetRegion()->GetDimensionArray(d, 6);
  EXPECT_NEAR(d[0], 0.48, 1e-12);
}

TEST_F(BarLayouts, DefaultCataloguesAndTheirLayoutWords)
{
  static std::vector<std::tuple<int, unsigned, unsigned>> calls;
  calls.clear();
  SetDefaultRodLayout([](TSteelRodProperty&, int type, unsigned first, unsigned second) {
    calls.emplace_back(type, first, second);
    return 1;
  });
  GetRodPropertyCatalogue(3)->Add(std::make_unique<TSteelRodProperty>());
  GetRodPropertyCatalogue(4)->Add(std::make_unique<TSteelRodProperty>());
  ASSERT_EQ(BuildDefaultRodCatalogues(1), 1);
  // A filled catalogue of the table keeps its one element.
  EXPECT_EQ(GetRodPropertyCatalogue(3)->GetItemCount(), 1);
  EXPECT_EQ(GetRodPropertyCatalogue(1)->GetItemCount(), 4);
  EXPECT_EQ(GetRodPropertyCatalogue(1)->GetName(), "Circolare");

  calls.clear();
  ASSERT_EQ(BuildDefaultRodCatalogues(0), 1);
  const struct {
    int type;
    const char* catalogue;
    std::vector<const char*> names;
  } expected[] = {
      {3, "Rettangolare", {"_RettBase", "_9+9", "_11+11", "_13+13"}},
      {6, "Sezione a T", {"_TBase", "_T9+9", "_T11+11"}},
      {7, "Sezione a L", {"_LBase"}},
      {19, "L retta sx", {"_LBase", "_LPos9", "_LPos11"}},
      {20, "L retta dx", {"_LBase", "_LPos9", "_LPos11"}},
      {1, "Circolare", {"_Circ6", "_Circ8", "_Circ10", "_Circ12"}},
      {10, "Sezione I", {"_IBase", "_I9+9", "_I11+11"}},
  };
  int total = 0;
  for (const auto& e : expected) {
    const TRodPropertyCatalogue& catalogue = *GetRodPropertyCatalogue(e.type);
    EXPECT_EQ(catalogue.GetName(), e.catalogue);
    ASSERT_EQ(catalogue.GetItemCount(), static_cast<int>(e.names.size())) << e.type;
    for (std::size_t k = 0; k < e.names.size(); ++k) {
      EXPECT_EQ(catalogue.GetAt(static_cast<int>(k))->m_name, e.names[k]);
      EXPECT_EQ(catalogue.GetAt(static_cast<int>(k))->m_sectionType, e.type);
    }
    total += catalogue.GetItemCount();
  }
  EXPECT_EQ(total, 21);
  // The user's element of catalogue 4 went with flag 0.
  EXPECT_EQ(GetRodPropertyCatalogue(4)->GetItemCount(), 0);
  // The rectangle's words in table order; "_11+11" passes 0x8009 twice.
  ASSERT_EQ(calls.size(), 21u);
  EXPECT_EQ(calls[0], std::make_tuple(3, 2u, 2u));
  EXPECT_EQ(calls[2], std::make_tuple(3, 0x8009u, 0x8009u));
  EXPECT_EQ(calls[14], std::make_tuple(1, 3u, 2u));

  // A word with a zero half gives 2 and 2; other types only store the type.
  calls.clear();
  TSteelRodProperty layout;
  layout.Notify(6, 3, 0x00050000);
  layout.Notify(6, 5, 0x00030003);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::make_tuple(3, 2u, 2u));
  EXPECT_EQ(layout.m_sectionType, 5);
  SetDefaultRodLayout(nullptr);
}

namespace {

// Distance of a bar from the line through a and b, and its place along it.
double Along(const T2DPoint& p, const T2DPoint& a, const T2DPoint& b)
{
  const double l = std::hypot(b.x - a.x, b.y - a.y);
  return ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / l;
}

} // namespace

TEST_F(BarLayouts, BarsOfARowOnTheCoverContour)
{
  CoveredSquare square;
  TSection* section = square.section.get();
  TSteelCover& cover = square.cover;
  TRodPoserType& layout = square.layout;
  ASSERT_EQ(layout.GetRowCount(), 4);

  // Two counted bars between the corners of side 0: thirds of 0.34.
  layout.SetEvenRow(0, 2, 2);
  std::vector<T2DSegment> bars;
  ASSERT_TRUE(layout.ComputeRowPositions(section, &cover, 0, 0.0, bars));
  ASSERT_EQ(bars.size(), 4u);
  const T2DPoint a = bars[0].start, b = bars[3].start;
  for (const T2DPoint& corner : {a, b}) {
    EXPECT_NEAR(std::fabs(corner.x), 0.17, 1e-12);
    EXPECT_NEAR(std::fabs(corner.y), 0.17, 1e-12);
  }
  EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y), 0.34, 1e-12);
  EXPECT_NEAR(Along(bars[1].start, a, b), 0.34 / 3, 1e-12);
  EXPECT_NEAR(Along(bars[2].start, a, b), 0.68 / 3, 1e-12);
  // Intermediate bars point into the section.
  for (int i = 1; i <= 2; ++i)
    EXPECT_LT(bars[i].start.x * bars[i].vector.x + bars[i].start.y * bars[i].vector.y, 0) << i;

  // Fixed distances 0.05 and 0.10: from the node forwards, or from the
  // next node backwards.
  for (int backwards : {0, 1}) {
    layout.ClearRow(1);
    layout.SetItem(1, 0, "0", 0, ROD_FIXED | (backwards ? ROD_BACKWARDS : 0));
    layout.GetRow(1)->at(0)->SetFixedDistances({0.05, 0.10});
    if (backwards)
      layout.GetRow(1)->at(0)->m_flags |= ROD_BACKWARDS;
    layout.SetItem(1, 1, "1", 0, 0);
    ASSERT_TRUE(layout.ComputeRowPositions(section, &cover, 1, 0.0, bars));
    ASSERT_EQ(bars.size(), 4u);
    const T2DPoint s = bars[0].start, e = bars[3].start;
    EXPECT_NEAR(Along(bars[1].start, s, e), backwards ? 0.34 - 0.15 : 0.05, 1e-12) << backwards;
    EXPECT_NEAR(Along(bars[2].start, s, e), backwards ? 0.34 - 0.05 : 0.15, 1e-12) << backwards;
  }

  // Lines crossing and parallel.
  T2DPoint x;
  EXPECT_TRUE(IntersectLines2D({0, 0}, {1, 0}, {0.5, -1}, {0, 1}, x));
  EXPECT_NEAR(x.x, 0.5, 1e-15);
  EXPECT_NEAR(x.y, 0, 1e-15);
  EXPECT_FALSE(IntersectLines2D({0, 0}, {1, 0}, {0, 1}, {2, 0}, x));
  EXPECT_FALSE(layout.ComputeRowPositions(section, nullptr, 0, 0.0, bars));
}

TEST_F(BarLayouts, BarsOnACircleAndTheCoverDrawing)
{
  TSection section(std::make_unique<TCircularSolidRegion>());
  section.GetRegion()->SetDimensions(0.4, 0, 0, 0, 0, 0);
  TSteelCover cover;
  ASSERT_TRUE(cover.SetUniformCover(&section, 0.03));
  TRodPoserType layout;
  layout.InitFromSection(&section);
  ASSERT_EQ(layout.GetRowCount(), 1);
  // Four nodes a quarter turn apart, one bar between each: eight bars
  // 45 degrees apart on the cover circle of radius 0.17.
  layout.SetEvenRowFlagged(0, 5, 1);
  std::vector<T2DSegment> bars;
  ASSERT_TRUE(layout.ComputeRowPositions(&section, &cover, 0, 0.0, bars));
  ASSERT_EQ(bars.size(), 8u);
  const double pi = std::acos(-1.0);
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const T2DPoint p = bars[i].start; // the circle's centre is the origin
    EXPECT_NEAR(std::hypot(p.x, p.y), 0.17, 1e-12) << i;
    EXPECT_NEAR(p.x, 0.17 * std::cos(i * pi / 4), 1e-12) << i;
    EXPECT_NEAR(p.y, 0.17 * std::sin(i * pi / 4), 1e-12) << i;
  }

  RecordingDoubleDC dc;
  cover.Draw(dc);
  const auto colours = dc.Named("SetColor");
  ASSERT_GE(colours.size(), 2u);
  EXPECT_EQ(colours.front().values[0], double(0xFF0000));
  EXPECT_EQ(colours.back().values[0], double(0xFF000000));
  EXPECT_EQ(dc.Named("SetLineType").front().flag, 2);
  EXPECT_GT(dc.calls.size(), 3u);
}
