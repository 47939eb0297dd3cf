// Steel members: buckling factors, the file form of the beam and of its
// attributes across versions, the attribute chain, and the built-up and
// hole records' values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "FrameFixture.h"
#include "WorldRecorder.h"
#include "femodel/FemViewSetting.h"
#include "femodel/SteelBeam.h"
#include "foundation/ClassManager.h"
#include "foundation/Units.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"
#include "sections/SolidRegions.h"

namespace {

// Class registration and the file version live in process-wide managers, not in the fixture, so
// each test registers what it needs on entry and puts the version back on exit. The Frame member
// supplies the nodes that the beams refer to by index.
class SteelBeamTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The manager comes first because the later steps and SetFileVersion work on it.
    EnsureMaterialClassManager();
    RegisterPostBeamClasses();
    RegisterSteelBeamClasses();
    RegisterFemAttributeTypes();
  }
  // Several tests lower the version and some end with it lowered; BuildUpRecordAcrossVersions
  // stops at 0x070924. Without this reset the next test would read full records by old rules.
  void TearDown() override { SetFileVersion(kMaterialClassVersion); }
  static void SetFileVersion(int version)
  {
    GetClassManager(kMaterialManagerNumber)->SetFileVersion(version);
  }

  // A 4 m steel beam along X.
  std::unique_ptr<TSteelBeam> Beam()
  {
    // C++ leaves the order of the two Node calls open, so tests must not count on particular node
    // numbers. The start is still the origin and the end x = 4.
    auto beam = std::make_unique<TSteelBeam>(frame.Node(0, 0, 0), frame.Node(4, 0, 0), -1, -1, 0, 0);
    // Buckling lengths are turned into factors by dividing by this length, so it must be computed
    // before a test sets one; a beam without it ignores SetBucklingLength.
    beam->ComputeLength();
    beam->ComputeLocalAxes();
    return beam;
  }
  // A default-made archive writes and one made from bytes reads, so the same Serialize serves both
  // directions. Tests cut or patch the returned bytes and feed them to a second beam.
  static std::vector<std::uint8_t> Store(TSteelBeam& beam)
  {
    CArchive out;
    beam.Serialize(out);
    return out.Bytes();
  }
  // Walks the m_next chain and adds 1 where the cast succeeds. Attributes of other kinds on the
  // same chain are passed over, which lets tests tell what was written from what was merely
  // attached.
  static int SteelAttributeCount(const TFemEntity& e)
  {
    int n = 0;
    for (const TFemAttribute* a = e.GetAttributes(); a; a = a->m_next)
      n += dynamic_cast<const TSteelBeamAttribute*>(a) != nullptr;
    return n;
  }

  // Test bodies keep their beams in locals, which are destroyed before this member, so the nodes
  // outlive the beams that index them.
  Frame frame;
};

TEST_F(SteelBeamTest, BucklingFactorsByPlane)
{
  auto beam = Beam();
  EXPECT_DOUBLE_EQ(beam->GetBucklingFactor(0), 1.0);
  // Only the factor needs keeping: 6 on a 4 m beam gives 6 / 4 = 1.5, and the length is read back
  // as 1.5 * 4. Setting the factor 0.7 for plane 2 likewise reads as 0.7 * 4 = 2.8.
  beam->SetBucklingLength(6, 1);
  EXPECT_DOUBLE_EQ(beam->GetBucklingFactor(1), 1.5);
  EXPECT_DOUBLE_EQ(beam->GetBucklingLength(1), 6.0);
  beam->SetBucklingFactor(0.7, 2);
  EXPECT_DOUBLE_EQ(beam->GetBucklingLength(2), 2.8);
  // Planes outside 0-2 read 1 and keep nothing; lengths of 0 or less, or
  // on a beam of no length, leave the factor.
  beam->SetBucklingFactor(3.0, 3);
  EXPECT_DOUBLE_EQ(beam->GetBucklingFactor(3), 1.0);
  EXPECT_DOUBLE_EQ(beam->GetBucklingFactor(-1), 1.0);
  beam->SetBucklingLength(0, 1);
  beam->SetBucklingLength(-2, 1);
  EXPECT_DOUBLE_EQ(beam->GetBucklingFactor(1), 1.5);
  // A default beam has no length to divide by, so the call must leave the initial factor 1 and not
  // store an infinite one.
  TSteelBeam empty;
  empty.SetBucklingLength(5, 0);
  EXPECT_DOUBLE_EQ(empty.GetBucklingFactor(0), 1.0);
}

// Stores one beam in the newest form, then imitates older files by cutting off the fields that
// came later and lowering the version. Nothing may remain unread and fields absent from the file
// must keep their defaults, so both the cut and the version test have to agree.
TEST_F(SteelBeamTest, FileVersionsCarryMoreAndMore)
{
  auto beam = Beam();
  beam->SetOption(7);
  beam->SetBucklingFactor(1.5, 0);
  beam->SetBucklingFactor(2.0, 1);
  beam->SetBucklingFactor(0.7, 2);
  // The test never deletes the attribute: once added, it belongs to the beam's chain. The owner is
  // set separately, before adding.
  auto* hole = new THoleSectionAttr;
  hole->m_record.area = 3e-4;
  hole->SetOwner(beam.get());
  beam->AddAttribute(hole);
  const std::vector<std::uint8_t> full = Store(*beam);
  // Option, two end codes, count 1, the hole's identifier: 20 bytes after
  // the post-beam's record; then the hole's 36 bytes and three factors.
  const size_t tail = 20 + 36 + 24;
  // Stops here if the record is too short, since the iterator arithmetic below would otherwise
  // start before the buffer.
  ASSERT_GT(full.size(), tail);
  const std::vector<std::uint8_t> head(full.end() - long(tail), full.end() - long(tail) + 20);
  // Little-endian words: option 7, both end codes 0, count 1, then the identifier 57, 0, 0, 4,
  // which is 4 << 24 | 57.
  const std::vector<std::uint8_t> expected = {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 57, 0, 0, 4};
  EXPECT_EQ(head, expected);
  double factor = 0;
  // The three factors fill the last 24 bytes, so size - 16 is where plane 1 starts. The copy
  // through memcpy avoids reading a double at an unaligned address.
  std::memcpy(&factor, &full[full.size() - 16], 8);
  EXPECT_DOUBLE_EQ(factor, 2.0);

  // cut is the number of bytes dropped from the end. Of the 80 tail bytes, 80 dropped leaves the
  // default option 1; 76 leaves the option alone; 68 leaves 12, the option and two end codes; 24
  // keeps the attribute but no factors; 0 keeps everything.
  struct Case {
    int version;
    size_t cut;
    int option, attributes;
    double factor;
  } cases[] = {
      {0x070926, tail, 1, 0, 1.0},        {kSteelOptionFrom, tail - 4, 7, 0, 1.0},
      {0x071017, 24 + 36 + 8, 7, 0, 1.0}, {0x080220, 24, 7, 1, 1.0},
      {kSteelFactorsFrom, 0, 7, 1, 2.0},
  };
  for (const Case& c : cases) {
    SetFileVersion(c.version);
    TSteelBeam copy;
    CArchive in(std::vector<std::uint8_t>(full.begin(), full.end() - long(c.cut)));
    copy.Serialize(in);
    // Zero left over proves the reader took exactly the fields of that version; taking too few
    // would pass the value checks but shift whatever follows in a real file.
    EXPECT_EQ(in.Remaining(), 0u) << std::hex << c.version;
    EXPECT_EQ(copy.GetOption(), c.option) << std::hex << c.version;
    EXPECT_EQ(copy.GetEndCondition(0), 0);
    EXPECT_EQ(SteelAttributeCount(copy), c.attributes) << std::hex << c.version;
    EXPECT_DOUBLE_EQ(copy.GetBucklingFactor(1), c.factor) << std::hex << c.version;
    if (THoleSectionAttr* read = FindHoleSectionAttr(copy)) {
      // The stored record holds no usable pointer, so the reader must set the owner to the beam
      // being read. The value 0.01 for last was never assigned here: it is the default, carried
      // through the file.
      EXPECT_EQ(read->GetOwner(), &copy);
      EXPECT_DOUBLE_EQ(read->m_record.area, 3e-4);
      EXPECT_DOUBLE_EQ(read->m_record.last, 0.01);
    }
  }
}

// Attaches one attribute that is not a steel one beside two that are. The written count must cover
// just the two, otherwise the reader would look for a third identifier among the factor bytes.
TEST_F(SteelBeamTest, OnlySteelAttributesAreWritten)
{
  auto beam = Beam();
  auto* free = new TFemBeamInflexLength;
  auto* ray = new TSteelRayAttr;
  ray->m_record.kind = 2;
  ray->m_record.length = 0.02;
  auto* built = new TUniformBuildUpAttr;
  built->m_record.connections = 4;
  built->m_record.components = 3;
  for (TFemAttribute* a : std::initializer_list<TFemAttribute*>{free, ray, built}) {
    a->SetOwner(beam.get());
    beam->AddAttribute(a);
  }
  const std::vector<std::uint8_t> bytes = Store(*beam);
  TSteelBeam copy;
  CArchive in(bytes);
  copy.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(SteelAttributeCount(copy), 2);
  ASSERT_NE(FindSteelRayAttr(copy), nullptr);
  EXPECT_DOUBLE_EQ(FindSteelRayAttr(copy)->m_record.length, 0.02);
  ASSERT_NE(FindUniformBuildUpAttr(copy), nullptr);
  EXPECT_EQ(FindUniformBuildUpAttr(copy)->m_record.components, 3);
  EXPECT_EQ(FindUniformBuildUpAttr(copy)->m_record.connections, 4);
  EXPECT_EQ(FindHoleSectionAttr(copy), nullptr);
  // Removal reports how many attributes it took off and must relink the chain around them: the
  // built-up attribute and the non-steel one, added on either side of the ray, are both still
  // found.
  EXPECT_EQ(RemoveSteelRayAttrs(*beam), 1);
  EXPECT_EQ(FindSteelRayAttr(*beam), nullptr);
  EXPECT_EQ(SteelAttributeCount(*beam), 1);
  EXPECT_TRUE(beam->HasAttribute(free));
}

// Uses the same cut-and-lower method on the attributes themselves, where the fields that are
// missing must stay as the receiving object had them.
TEST_F(SteelBeamTest, BuildUpRecordAcrossVersions)
{
  TUniformBuildUpAttr attr;
  attr.m_value = 0.5;
  attr.m_record.spacing = 0.6;
  attr.m_record.options = 3;
  attr.m_record.plateWidth = 0.15;
  attr.m_record.components = 4;
  CArchive out;
  attr.Serialize(out);
  const std::vector<std::uint8_t> full = out.Bytes();
  // The sum is 76 bytes. The last 4 hold components and the 32 before them include options and
  // plateWidth, so cutting 36 leaves the 40 bytes of the oldest form and cutting 4 loses
  // components alone.
  ASSERT_EQ(full.size(), 8u + 24 + 8 + 8 + 24 + 4);
  struct Case {
    int version;
    size_t cut;
    int options, components;
    double width;
  } cases[] = {{0x080619, 36, 0, 0, 0.0},
               {kBuildUpOptionsFrom, 4, 3, 0, 0.15},
               {kBuildUpComponentsFrom, 0, 3, 4, 0.15}};
  for (const Case& c : cases) {
    SetFileVersion(c.version);
    TUniformBuildUpAttr copy;
    CArchive in(std::vector<std::uint8_t>(full.begin(), full.end() - long(c.cut)));
    copy.Serialize(in);
    EXPECT_EQ(in.Remaining(), 0u) << std::hex << c.version;
    EXPECT_DOUBLE_EQ(copy.m_value, 0.5);
    EXPECT_DOUBLE_EQ(copy.m_record.spacing, 0.6);
    EXPECT_EQ(copy.m_record.options, c.options);
    EXPECT_EQ(copy.m_record.components, c.components);
    EXPECT_DOUBLE_EQ(copy.m_record.plateWidth, c.width);
  }
  // Lowering the version governs reading. The writer still puts out the trailing 8-byte last,
  // which is why those bytes are cut by hand before reading.
  SetFileVersion(0x070924);
  THoleSectionAttr hole;
  CArchive holeOut;
  hole.Serialize(holeOut);
  CArchive holeIn(std::vector<std::uint8_t>(holeOut.Bytes().begin(), holeOut.Bytes().end() - 8));
  THoleSectionAttr oldHole;
  // Set to 0.5, not the default 0.01, so that a reader that resets the field can be told from one
  // that leaves it alone.
  oldHole.m_record.last = 0.5;
  oldHole.Serialize(holeIn);
  EXPECT_EQ(holeIn.Remaining(), 0u);
  EXPECT_DOUBLE_EQ(oldHole.m_record.last, 0.5);
}

// Reading must be all or nothing. Some records fail only at their last byte, after the option,
// ends and attributes have been read, so values have to be gathered aside and put into the beam
// once the whole record has proved good.
TEST_F(SteelBeamTest, BadRecordsAreRefusedAndChangeNothing)
{
  auto beam = Beam();
  beam->SetOption(5);
  auto* hole = new THoleSectionAttr;
  hole->SetOwner(beam.get());
  beam->AddAttribute(hole);
  const std::vector<std::uint8_t> good = Store(*beam);
  // The count sits 4 + 36 + 24 bytes before the end, after option and ends.
  const size_t countAt = good.size() - 24 - 36 - 4 - 4;
  // Both helpers patch a copy, so good stays intact for the next case and for the cuts below.
  auto withCount = [&](std::int32_t count) {
    std::vector<std::uint8_t> b = good;
    std::memcpy(&b[countAt], &count, 4);
    return b;
  };
  auto withId = [&](std::int32_t id) {
    std::vector<std::uint8_t> b = good;
    std::memcpy(&b[countAt + 4], &id, 4);
    return b;
  };
  // A negative count, one far beyond the bytes present, and one more than the single attribute
  // stored. With 2, the second identifier would be taken from the factors.
  std::vector<std::vector<std::uint8_t>> bad = {
      withCount(-1),
      withCount(1000000000),
      withCount(2),
      // A placeholder, a class that is no steel attribute, and no class.
      withId(4 << 24 | 15),
      withId(4 << 24 | 63),
      withId(4 << 24 | 61),
      withId(0x7F000001),
  };
  // Adds each proper prefix, from no bytes up to one short of complete, so the end of the data
  // falls once at each position in the record.
  for (size_t cut = 0; cut < good.size(); ++cut)
    bad.emplace_back(good.begin(), good.begin() + long(cut));
  for (const auto& bytes : bad) {
    // Starts from values that differ from the stored ones (option 9 against 5, factor 3 against 1)
    // and with no attributes, so a partial assignment shows up below.
    TSteelBeam target(1, 2, 3, 4, 0, 0.25);
    target.SetOption(9);
    target.SetBucklingFactor(3, 0);
    CArchive in(bytes);
    EXPECT_THROW(target.Serialize(in), CArchiveException) << bytes.size();
    EXPECT_EQ(target.GetOption(), 9);
    EXPECT_EQ(target.m_startNode, 1);
    EXPECT_DOUBLE_EQ(target.GetBucklingFactor(0), 3);
    EXPECT_EQ(target.GetAttributes(), nullptr);
  }
}

// An object stored by identifier starts with a 4-byte number: manager 4 in the top byte, the
// class's position below. Reading uses that number to create the object before its record is read,
// so changing a position would break existing files.
TEST_F(SteelBeamTest, ClassManagerMakesTheSteelClasses)
{
  auto beam = Beam();
  CArchive out;
  WriteObjectById(out, *beam);
  std::int32_t id = 0;
  std::memcpy(&id, out.Bytes().data(), 4);
  EXPECT_EQ(id, 4 << 24 | 40);
  CArchive in(out.Bytes());
  std::unique_ptr<CObject> read = ReadObjectById(in);
  EXPECT_NE(dynamic_cast<TSteelBeam*>(read.get()), nullptr);
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TUniformBuildUpAttr)), 4 << 24 | 58);
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TSteelRayAttr)), 4 << 24 | 59);
  // The kinds the attributes answer.
  EXPECT_EQ(THoleSectionAttr().GetAttrManager()->m_name, "Area netta");
  EXPECT_EQ(TUniformBuildUpAttr().GetAttrManager()->m_name, "Asta composta");
  EXPECT_EQ(TSteelRayAttr().GetAttrManager()->m_name, "Raccordi");
  // The common base belongs to no kind and answers null, so code that asks a steel attribute for
  // its manager must allow for that.
  EXPECT_EQ(TSteelBeamAttribute().GetAttrManager(), nullptr);
}

TEST_F(SteelBeamTest, TreeItemNamesTheBeam)
{
  struct Tree : ITreeControl {
    TTreeItem InsertItem(const std::string& text, int image, int selected, void* data, TTreeItem) override
    {
      this->text = text;
      this->image = image;
      this->selected = selected;
      this->data = data;
      return {};
    }
    void SetOverlayImage(TTreeItem, int) override {}
    void EnsureVisible(TTreeItem) override {}
    void SelectItem(TTreeItem) override {}
    void Expand(TTreeItem) override {}
    std::string text;
    int image = 0, selected = 0;
    void* data = nullptr;
  } tree;
  auto beam = Beam();
  // Numbers are held from 0 and shown from 1, so 11 appears as "Trave 12".
  beam->SetNumber(11);
  EXPECT_EQ(beam->InsertIntoTree(&tree, {}), 1);
  EXPECT_EQ(tree.text, "Trave 12");
  EXPECT_EQ(tree.image, 9);
  EXPECT_EQ(tree.selected, 9);
  EXPECT_EQ(tree.data, beam.get());
}

// Kept at namespace scope because the hooks below capture nothing and can reach no local counter.
int g_opened = 0, g_closed = 0;

// Checks that both verify calls open a scope before their work and close it again, once each. The
// numeric results are not looked at.
TEST_F(SteelBeamTest, ChecksRunInsideTheSectionScope)
{
  auto beam = Beam();
  beam->m_property = frame.model.AddBeamProperty(1);
  // Counts an opening only if a section is passed, so the expected 2 also proves that both calls
  // found the beam's section. The closing hook uses the comma operator to count and then return 0.
  SetSectionScopeHooks([](TSection* section, TReferenceRule*) { g_opened += section != nullptr; },
                       [] { return ++g_closed, 0; });
  double value = 0;
  T2DPoint point;
  beam->VerifySectionAt("Sigma fles.2", 1, point, value);
  beam->VerifySectionComponentAt("Tau V2", 1, 1, point, value);
  // The hooks are shared by the whole process; left in place they would go on counting in later
  // tests.
  SetSectionScopeHooks(nullptr, nullptr);
  EXPECT_EQ(g_opened, 2);
  EXPECT_EQ(g_closed, 2);
  // Back to no open scope.
  EXPECT_EQ(beam->BeginSectionScope() != nullptr, true);
  EXPECT_EQ(beam->EndSectionScope(), 0);
}

TEST_F(SteelBeamTest, EndConditionsComeFromTheBeamEnds)
{
  // Nothing holds either end of a lone beam: free.
  auto beam = Beam();
  // The codes are 0 on a new beam, so reading 3 at both ends shows that the refresh worked them
  // out.
  beam->RefreshEndConditions();
  EXPECT_EQ(beam->GetEndCondition(0), 3);
  EXPECT_EQ(beam->GetEndCondition(1), 3);
}

// ------------------------------------------------------------ records

TEST(BuildUpRecord, SpacingInertiaAndComponents)
{
  const double f = GetDisplayUnitFactor(0);
  struct Spacing {
    double x;
    int options, connections;
    double spacing;
  } spacings[] = {
      {0, 1, 3, 0.6}, {8, 0, 3, 0.6}, {8, 1, 1, 0.6}, {8, 1, 3, 8 / f / 4}, {8, 3, 2, 8 / f / 3},
  };
  for (const Spacing& c : spacings) {
    SBuildUpRecord r;
    r.spacing = 0.6;
    r.options = c.options;
    r.connections = c.connections;
    EXPECT_DOUBLE_EQ(r.GetSpacing(c.x), c.spacing) << c.x << " " << c.options << " " << c.connections;
  }
  SBuildUpRecord r;
  r.connectionInertia = 5e-6;
  r.plateDepth = 0.2;
  r.plateWidth = 0.01;
  EXPECT_DOUBLE_EQ(r.GetConnectionInertia(), 5e-6);
  // Bit 1 replaces the stored inertia by that of the plate, depth cubed times width over 12: 0.2^3
  // * 0.01 / 12. Bits 0 and 1 act apart, so options 3 derives both values.
  r.options = 2;
  EXPECT_DOUBLE_EQ(r.GetConnectionInertia(), 0.008 * 0.01 / 12);

  TRectSolidRegion rectangle;
  // With components at 0 the number comes from the region: 2 for type code 3, otherwise 1, and 1
  // without a region. A number that is set wins, even with no region.
  EXPECT_EQ(r.GetComponentCount(&rectangle), rectangle.GetTypeCode() == 3 ? 2 : 1);
  EXPECT_EQ(r.GetComponentCount(nullptr), 1);
  r.components = 3;
  EXPECT_EQ(r.GetComponentCount(nullptr), 3);
}

TEST(BuildUpRecord, DistanceBetweenTwoProfiles)
{
  // Two 0.2 squares 0.1 apart: centroids 0.3 apart across x. With a 0.4
  // bay the lacing bar is 0.5 long.
  TRectSolidRegion region;
  ASSERT_EQ(region.SetComposition(3, 0.1, 0), 1);
  region.SetDimensions(0.2, 0.2, 0, 0, 0, 0);
  ASSERT_NE(region.GetPolygonArray(), nullptr);
  ASSERT_EQ(region.GetPolygonArray()->size(), 2u);
  SBuildUpRecord r;
  // The record's spacing is in stored units and the region's sizes in display units, hence the
  // division: the method's conversion brings it back to 0.4.
  r.spacing = 0.4 / GetDisplayUnitFactor(0);
  double distance = -1, bar = -1;
  ASSERT_EQ(r.GetComponentDistance(&region, 0, 0, distance, bar), 1);
  EXPECT_NEAR(distance, 0.3, 1e-12);
  EXPECT_NEAR(bar, 0.5, 1e-12);
  // The last index picks the axis. The squares are offset along one axis only, so their centroids
  // coincide on the other and the distance is 0.
  ASSERT_EQ(r.GetComponentDistance(&region, 0, 1, distance, bar), 1);
  EXPECT_NEAR(distance, 0.0, 1e-12);
  EXPECT_EQ(GetBuildUpAxisKind(&region), 1);

  TRectSolidRegion single;
  single.SetDimensions(0.2, 0.2, 0, 0, 0, 0);
  // A region that is not composed has no second profile: the result is 0 and the axis kind -1. A
  // null region is refused the same way.
  EXPECT_EQ(r.GetComponentDistance(&single, 0, 0, distance, bar), 0);
  EXPECT_EQ(GetBuildUpAxisKind(&single), -1);
  EXPECT_EQ(r.GetComponentDistance(nullptr, 0, 0, distance, bar), 0);
}

TEST(BuildUpRecord, ComposedRegionWithoutClosedContourFails)
{
  // Only a hole: no profile to measure between (it used to divide by zero).
  struct OutlineRegion : TRectSolidRegion {
    using TRegion::SetOutline;
  } region;
  TPolygonArray contours;
  auto hole = std::make_unique<TPolygon2D>();
  hole->m_solid = 0;
  for (const T2DPoint& p : {T2DPoint(0, 0), T2DPoint(1, 0), T2DPoint(1, 1)})
    hole->Add(p);
  contours.push_back(std::move(hole));
  region.SetOutline(std::move(contours));
  region.SetComposition(1, 0.1, 0);
  SBuildUpRecord r;
  double distance = -1, bar = -1;
  EXPECT_EQ(r.GetComponentDistance(&region, 0, 0, distance, bar), 0);
  // Both outputs started at -1, so the zeros show that they are cleared on failure and a caller
  // does not go on with old numbers.
  EXPECT_EQ(distance, 0);
  EXPECT_EQ(bar, 0);
}

// kind selects the rule, here for a size of 0.1: 0 takes half of it, 0.05; 1 takes ratio times it,
// 0.025; 2 ignores it and converts the stored length by f. Other kinds, negative ones included,
// give 0.
TEST(RayRecord, LengthByKind)
{
  const double f = GetDisplayUnitFactor(0);
  struct Case {
    int kind;
    double length;
  } cases[] = {{0, 0.05}, {1, 0.1 * 0.25}, {2, 0.02 * f}, {3, 0}, {-1, 0}};
  for (const Case& c : cases) {
    SRayRecord r;
    r.kind = c.kind;
    r.length = 0.02;
    r.ratio = 0.25;
    EXPECT_DOUBLE_EQ(r.GetLength(0.1), c.length) << c.kind;
  }
}

} // namespace

namespace {

TEST_F(SteelBeamTest, SymbolsStandAlongTheBeam)
{
  auto beam = Beam();
  CFemViewSetting settings;
  struct Case {
    TSteelBeamAttribute* attribute;
    size_t lines, points;
    double centre; // share of the length the symbol is centred on
  };
  auto* built = new TUniformBuildUpAttr;
  auto* ray = new TSteelRayAttr;
  Case cases[] = {{built, 9, 0, 0.5}, {ray, 5, 0, 0.5}};
  for (const Case& c : cases) {
    c.attribute->SetOwner(beam.get());
    beam->AddAttribute(c.attribute);
    // A new recorder for each attribute keeps the line counts apart; the second would otherwise
    // start from the first's 9 lines.
    WorldRecorder dc;
    c.attribute->Draw(&dc, &settings);
    ASSERT_EQ(dc.lines.size(), c.lines);
    for (const auto& line : dc.lines) {
      EXPECT_EQ(line.colour,
                std::uint32_t(c.attribute->GetAttrManager()->GetModelData(&settings).colours[0]));
      // Within a few symbol sizes of mid-span, across the beam's axes.
      EXPECT_NEAR(line.a.x, 4 * c.centre * GetDisplayUnitFactor(0), 3 * 15 * dc.GetViewState()->GetScaleY());
    }
  }
  // The ladder is symmetric about its centre: its end points average there.
  WorldRecorder dc;
  built->Draw(&dc, &settings);
  T3DPoint sum;
  for (const auto& line : dc.lines)
    sum = sum.Add(line.a).Add(line.b);
  // Nine lines have 18 end points. Their mean must be mid-span, x = 2 m in display units, with no
  // offset across the beam.
  EXPECT_NEAR(sum.x / 18, 2 * GetDisplayUnitFactor(0), 1e-9);
  EXPECT_NEAR(sum.y / 18, 0, 1e-9);
  EXPECT_NEAR(sum.z / 18, 0, 1e-9);
  // A hidden kind draws nothing.
  settings.CopyAttributeRecords();
  // Clears the flags of the whole row, so the test need not know which record belongs to the
  // built-up kind.
  for (auto& record : settings.AttributeViews[1])
    record.displayFlags = 0;
  WorldRecorder hidden;
  built->Draw(&hidden, &settings);
  EXPECT_TRUE(hidden.lines.empty());
}

} // namespace

namespace {

// The fuzz seeds, written byte by byte: the reader's first two bytes pick
// the reader and the version, the rest is the record.
std::vector<std::uint8_t> Seed(const char* name)
{
  std::ifstream in(std::string(MIRANDEL_SOURCE_DIR) + "/tests/fuzz/corpus/PostBeamArchive/" + name,
                   std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Drops the two selector bytes, which are not part of the record. A file that cannot be opened
  // gives an empty vector, and reading a beam from that throws.
  return bytes.size() > 2 ? std::vector<std::uint8_t>(bytes.begin() + 2, bytes.end()) : bytes;
}

TEST_F(SteelBeamTest, SeedFilesReadAsWritten)
{
  TSteelBeam beam;
  CArchive in(Seed("steel-beam"));
  beam.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(beam.GetOption(), 7);
  EXPECT_EQ(beam.GetEndCondition(0), 1);
  EXPECT_EQ(beam.GetEndCondition(1), 3);
  EXPECT_EQ(SteelAttributeCount(beam), 3);
  ASSERT_NE(FindUniformBuildUpAttr(beam), nullptr);
  EXPECT_EQ(FindUniformBuildUpAttr(beam)->m_record.connections, 4);
  ASSERT_NE(FindHoleSectionAttr(beam), nullptr);
  EXPECT_DOUBLE_EQ(FindHoleSectionAttr(beam)->m_record.area, 3e-4);
  EXPECT_DOUBLE_EQ(beam.GetBucklingFactor(2), 0.7);

  SetFileVersion(0x071017);
  TSteelBeam older;
  CArchive old(Seed("steel-beam-071017"));
  older.Serialize(old);
  EXPECT_EQ(old.Remaining(), 0u);
  EXPECT_EQ(older.GetEndCondition(1), 3);
  // Must come before the last seed: at 0x071017 the reader stops after the end codes and would
  // never reach the attribute it is meant to refuse.
  SetFileVersion(kMaterialClassVersion);

  TSteelBeam refused;
  CArchive bad(Seed("steel-attribute-not-steel"));
  EXPECT_THROW(refused.Serialize(bad), CArchiveException);
  EXPECT_EQ(refused.GetOption(), 1);
}

} // namespace
