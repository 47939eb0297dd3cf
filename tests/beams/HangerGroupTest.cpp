/*
 * Checks how a stirrup group lays its stirrups along a beam, works out steel areas, packs its
 * flags, finds a free name and copies itself, and how it and a stirrup definition pass through an
 * archive. The layout tests build a small frame with one beam and one group, set the group's
 * fields and compare the abscissas it computes. The archive tests assemble records byte by byte,
 * so a wrong gate or field order in the reader shows up. Property catalogues and the file version
 * are state shared between tests, so a test that changes them has to leave them as it found them.
 */
#include "beams/HangerGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "BeamFixture.h"
#include "femodel/FemBytes.h"
#include "foundation/ClassManager.h"
#include "materials/MaterialClassManager.h"
#include "materials/SteelHangerProperty.h"
#include "platform/core/Archive.h"

namespace {

// A beam of the given length on the X axis carrying one group.
struct GroupOnBeam {
  // The group is moved into the beam, so `beam` and `group` are borrowed pointers that must not be
  // deleted here or used once the fixture is gone.
  ConcreteFrame frame;
  TConcreteBeam* beam;
  THangerGroup* group;
  GroupOnBeam(double length, double relStart, double relEnd, double spacing, unsigned layout)
  {
    // The 0.3 x 0.5 rectangle matters to the steel area test, where the group has to reach its
    // property catalogue through the beam's section.
    beam = frame.Beam(frame.Node(0, 0, 0), frame.Node(length, 0, 0), frame.Rectangle(0.3, 0.5));
    group = beam->AddHangerGroup(0, std::make_unique<THangerGroup>());
    group->SetRange(relStart, relEnd);
    group->m_diameter = 8;
    group->m_spacing = spacing;
    group->SetLayoutFlags(layout);
  }
};

// Takes a copy, so the caller's vector keeps the order in which the stirrups were made.
std::vector<double> Sorted(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v;
}

} // namespace

// Where the stirrups stand for each layout, in the order they are made.
TEST(HangerGroup, StirrupAbscissasOfEachLayout)
{
  struct Case {
    const char* what;
    double length, relStart, relEnd, spacing, startOffset, endOffset;
    unsigned layout;
    double startSupport, endSupport;
    std::vector<double> expected;
  };
  // The layout bits, as the cases use them: 0 centres the series, 1 anchors it, 2 adds a series
  // from the start, 4 one from the end, and 8 measures from the supports. Centred, 1.1 by 0.2
  // takes five steps of 0.2 and leaves 0.1, half at each end, so the first stands at 0.05. With
  // two series a middle stirrup appears only if the gap left is wider than the spacing: 0.35 to
  // 0.95 gets one at 0.65, while 0.45 to 0.55 gets none.
  const Case cases[] = {
      {"centred, 1.0 by 0.2: five, not six", 1.0, 0, 1, 0.2, 0, 0, 0, 0, 0, {0.1, 0.3, 0.5, 0.7, 0.9}},
      {"centred, 1.1 by 0.2", 1.1, 0, 1, 0.2, 0, 0, 0, 0, 0, {0.05, 0.25, 0.45, 0.65, 0.85, 1.05}},
      {"from the start", 1.0, 0, 1, 0.2, 0.05, 0, 3, 0, 0, {0.05, 0.25, 0.45, 0.65, 0.85}},
      {"from both ends", 1.0, 0, 1, 0.2, 0.05, 0.05, 7, 0, 0, {0.05, 0.25, 0.45, 0.95, 0.75, 0.55}},
      {"both ends, 1.4: no middle",
       1.4,
       0,
       1,
       0.2,
       0.05,
       0.05,
       7,
       0,
       0,
       {0.05, 0.25, 0.45, 0.65, 1.35, 1.15, 0.95, 0.75}},
      {"both ends, 1.2 by 0.25", 1.2, 0, 1, 0.25, 0.05, 0.05, 7, 0, 0, {0.05, 0.3, 0.55, 1.15, 0.9, 0.65}},
      {"both ends, 1.3 by 0.3: a middle one",
       1.3,
       0,
       1,
       0.3,
       0.05,
       0.05,
       7,
       0,
       0,
       {0.05, 0.35, 1.25, 0.95, 0.65}},
      {"past both supports", 1.0, 0, 1, 0.2, 0.05, 0.05, 15, 0.1, -0.1, {0.15, 0.35, 0.85, 0.65, 0.5}},
      {"from the end over 2-3 m", 6.0, 2.0 / 6, 0.5, 0.2, 0, 0.05, 5, 0, 0, {2.95, 2.75, 2.55, 2.35, 2.15}},
      {"anchored with no series", 1.0, 0, 1, 0.2, 0.05, 0.05, 1, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GroupOnBeam g(c.length, c.relStart, c.relEnd, c.spacing, c.layout);
    g.group->m_startOffset = c.startOffset;
    g.group->m_endOffset = c.endOffset;
    // Support lengths are signed along the beam, so the far one is negative: 1.0 - 0.1 - 0.05 puts
    // the first stirrup from the end at 0.85, and 0.1 + 0.05 the first from the start at 0.15.
    g.beam->GetEndZone(0).SupportLength = c.startSupport;
    g.beam->GetEndZone(1).SupportLength = c.endSupport;
    std::vector<double> x;
    // The result is true exactly when at least one stirrup is laid.
    EXPECT_EQ(g.group->ComputeStirrupAbscissas(x), !c.expected.empty());
    // Stops here on a wrong count, because the loop below indexes `expected` by the size of `x`.
    // The values are compared unsorted, as the series from the end runs backwards.
    ASSERT_EQ(x.size(), c.expected.size());
    for (size_t i = 0; i < x.size(); ++i)
      EXPECT_NEAR(x[i], c.expected[i], 1e-9) << i;
  }
}

// A spacing that asks for more stirrups than a beam can hold, or none.
TEST(HangerGroup, DamagedSpacingsGiveNoStirrups)
{
  // Zero would divide by zero, 1e-12 would ask for 6e12 stirrups, and 6/100001 lies just past the
  // accepted count; 6/99990 at the end of the test is still accepted.
  for (double spacing : {0.0, 1e-12, 6.0 / 100001}) {
    GroupOnBeam g(6.0, 0, 1, spacing, 0);
    // Starts with a stale value to show that a refusal also empties the vector.
    std::vector<double> x{1.0};
    EXPECT_FALSE(g.group->ComputeStirrupAbscissas(x)) << spacing;
    EXPECT_TRUE(x.empty());
  }
  // Offsets far beyond the beam, from either end.
  for (unsigned layout : {3u, 5u, 7u}) {
    // Here the spacing is sound, but 1e170 / 0.2 is a step count that fits no integer type, so the
    // refusal has to come before any conversion. Both signs are tried because one shrinks the
    // stretch and the other extends it.
    for (double offset : {1e170, -1e170}) {
      GroupOnBeam g(6.0, 0, 1, 0.2, layout);
      g.group->m_startOffset = offset;
      g.group->m_endOffset = offset;
      std::vector<double> x;
      EXPECT_FALSE(g.group->ComputeStirrupAbscissas(x)) << layout << " " << offset;
      EXPECT_TRUE(x.empty());
    }
  }
  // Found by the fuzzer: such a record read from a file.
  {
    std::ifstream file(MIRANDEL_TEST_DATA "/beams/group_offset_beyond_any_count.bin", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The record begins at the second byte, so more than one byte is needed. This also catches a
    // missing data file, which reads as empty.
    ASSERT_GT(bytes.size(), 1u);
    GroupOnBeam g(6.0, 0, 1, 0.2, 0);
    CArchive in(std::vector<std::uint8_t>(bytes.begin() + 1, bytes.end()));
    g.group->Serialize(in);
    // Reading leaves the group without a beam, and a group without one is refused anyway. Setting
    // the owner makes sure the offset is what gets refused.
    g.group->SetOwnerBeam(g.beam);
    std::vector<double> x;
    EXPECT_FALSE(g.group->ComputeStirrupAbscissas(x));
  }
  GroupOnBeam fine(6.0, 0, 1, 6.0 / 99990, 0);
  std::vector<double> x;
  EXPECT_TRUE(fine.group->ComputeStirrupAbscissas(x));
  EXPECT_EQ(Sorted(x).size(), 99990u);
}

// Steel per metre and per stirrup from a property with 2 and 4 legs.
TEST(HangerGroup, SteelAreasFromTheProperty)
{
  // Catalogues outlive a test, so they are emptied before and after; otherwise the index returned
  // by Add and the lookup of index + 1 below would depend on what ran earlier.
  FreeHangerPropertyCatalogues();
  THangerPropertyCatalogue& cat = *GetHangerPropertyCatalogue(3);
  auto property = std::make_unique<TSteelHangerProperty>();
  property->m_horizontalLegs = 2;
  property->m_verticalLegs = 4;
  const int index = cat.Add(std::move(property));

  GroupOnBeam g(6.0, 0, 1, 0.2, 0);
  g.group->m_hangerIndex = index;
  // The definition names catalogue 3 itself, whereas the group stores only the index and finds the
  // catalogue through its beam. Both must arrive at the same property.
  SHangerDef def{0, 8, 0.2, 3, index};
  struct Case {
    int direction;
    bool cap;
    double perLength, leg;
  };
  // One 8 mm bar is 5.02655e-5 m2. Direction 0 has 2 legs, so 1.00531e-4, and divided by the 0.2
  // spacing 5.02655e-4 per metre; direction 1 has 4 legs and doubles both. With `cap` set, the
  // area per length comes from one bar and the leg area from two.
  const Case cases[] = {
      {0, false, 5.02655e-4, 1.00531e-4},
      {1, false, 1.00531e-3, 2.01062e-4},
      {1, true, 2.51327e-4, 1.00531e-4},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(g.group->GetAreaPerLength(c.direction, c.cap), c.perLength, 1e-9) << c.direction;
    EXPECT_NEAR(def.GetAreaPerLength(c.direction, c.cap), c.perLength, 1e-9) << c.direction;
    EXPECT_NEAR(g.group->GetLegArea(c.direction, c.cap), c.leg, 1e-9) << c.direction;
    EXPECT_NEAR(def.GetLegArea(c.direction, c.cap), c.leg, 1e-9) << c.direction;
  }
  g.group->m_diameter = 10;
  EXPECT_NEAR(g.group->GetAreaPerLength(0, false), 7.85398e-4, 1e-9);

  // No property, or no spacing: nothing.
  g.group->m_spacing = 0;
  // Exactly zero, not infinity: the spacing is a divisor, so zero must be caught first.
  EXPECT_EQ(g.group->GetAreaPerLength(0, false), 0);
  g.group->m_hangerIndex = -1;
  EXPECT_EQ(g.group->GetHangerProperty(), nullptr);
  EXPECT_EQ(g.group->GetLegArea(0, false), 0);
  EXPECT_EQ((SHangerDef{0, 8, 0.2, -1, index}).GetHangerProperty(), nullptr);
  // The property added above is the only one in the catalogue, so index + 1 is the first position
  // past its end.
  EXPECT_EQ((SHangerDef{0, 8, 0.2, 3, index + 1}).GetHangerProperty(), nullptr);
  FreeHangerPropertyCatalogues();
}

TEST(HangerGroup, OwnerlessGroup)
{
  THangerGroup group;
  EXPECT_EQ(group.GetSectionTypeCode(), -1);
  EXPECT_EQ(group.GetHangerProperty(), nullptr);
  group.m_hangerIndex = 4;
  group.Reset();
  EXPECT_EQ(group.m_hangerIndex, -1);
  EXPECT_EQ(group.GetStartAbscissa(), 0);
  // Spacing without a diameter is not an empty group.
  group.m_spacing = 0.2;
  EXPECT_FALSE(group.IsEmpty());
  group.Reset();
  EXPECT_TRUE(group.IsEmpty());
  // No beam to lay the stirrups along, whatever the layout, a step past
  // the supports included (a group read with an owner number that does not
  // resolve keeps its flags).
  for (unsigned flags : {0u, 1u, 8u, 9u, 15u}) {
    THangerGroup alone;
    alone.m_spacing = 0.2;
    alone.SetLayoutFlags(flags);
    std::vector<double> x = {1.0};
    EXPECT_FALSE(alone.ComputeStirrupAbscissas(x)) << flags;
    EXPECT_TRUE(x.empty()) << flags;
  }
}

TEST(HangerGroup, FlagsKeepTheirOwnBits)
{
  THangerGroup group;
  group.SetLayoutFlags(0xF);
  group.SetListIndex(3);
  group.SetSecondaryIndex(7);
  EXPECT_EQ(group.GetListIndex(), 3);
  EXPECT_EQ(group.GetSecondaryIndex(), 7);
  EXPECT_EQ(group.GetLayoutFlags(), 0xFu);
  // The three values share one word: the list index in the low byte, the secondary index in the
  // next and the layout from bit 16 up, so 3, 7 and 0xF make 0xF0703. Setting one must leave the
  // others alone.
  EXPECT_EQ(group.GetGroupFlags(), 0xF0703);
  group.SetListIndex(1);
  EXPECT_EQ(group.GetGroupFlags(), 0xF0701);
}

TEST(HangerGroup, UniqueNames)
{
  THangerGroup a, b, c;
  a.SetName("12");
  b.SetName("13");
  c.SetName("z");
  // The null entry has to be skipped. "12" and "13" are both taken, so stepping goes on to "14",
  // while the free "7" comes back unchanged.
  THangerGroupList list{&a, nullptr, &b, &c};
  EXPECT_EQ(THangerGroup::MakeUniqueName("12", list), "14");
  EXPECT_EQ(THangerGroup::MakeUniqueName("7", list), "7");
  // A mark that does not step gets the smallest free number.
  EXPECT_EQ(THangerGroup::MakeUniqueName("z", list), "z1");
  THangerGroup d;
  d.SetName("z1");
  list.push_back(&d);
  EXPECT_EQ(THangerGroup::MakeUniqueName("z", list), "z2");
}

TEST(HangerGroup, CopyForAnotherBeam)
{
  GroupOnBeam g(6.0, 0.2, 0.6, 0.15, 7);
  g.group->m_startOffset = 0.05;
  g.group->m_endOffset = 0.04;
  g.group->SetName("3");
  TConcreteBeam* other = g.frame.Beam(g.frame.Node(0, 5, 0), g.frame.Node(6, 5, 0));
  // The caller owns the returned copy.
  std::unique_ptr<THangerGroup> copy(g.group->CreateCopyFor(other));
  EXPECT_EQ(copy->GetOwnerBeam(), other);
  EXPECT_EQ(copy->m_diameter, 8);
  EXPECT_EQ(copy->m_spacing, 0.15);
  EXPECT_EQ(copy->m_startOffset, 0.05);
  EXPECT_EQ(copy->m_endOffset, 0.04);
  EXPECT_EQ(copy->GetRelativeStart(), 0.2);
  EXPECT_EQ(copy->GetRelativeEnd(), 0.6);
  EXPECT_EQ(copy->GetGroupFlags(), g.group->GetGroupFlags());
  EXPECT_EQ(copy->GetName(), "3");
}

namespace {

// A group's record as the layout table has it, after the entity part.
Bytes GroupRecord(std::int32_t index, std::int32_t owner, std::int16_t diameter, double spacing, double start,
                  double end, bool withEndOffset, double relStart, double relEnd, bool withFlags,
                  std::int32_t flags)
{
  Bytes b;
  // The part common to entities, here without a name; the group's own fields follow it.
  b.i32(0xFF000000).i32(0).i32(1).i32(-1).i32(-1).u8(0);
  // The diameter is a 16-bit value put in low byte first, so 10 becomes 0A 00.
  b.i32(index).i32(owner).u8(std::uint8_t(diameter)).u8(std::uint8_t(std::uint16_t(diameter) >> 8));
  b.f64(spacing).f64(start);
  if (withEndOffset)
    b.f64(end);
  b.f64(relStart).f64(relEnd);
  // Without the flag word only the two indices are stored, each in its own integer: 0x70102 gives
  // 2 and 1, and the layout bits 0x70000 are lost. That is why the oldest case expects 0x0102.
  if (withFlags)
    b.i32(flags);
  else
    b.i32(flags & 0xFF).i32((flags >> 8) & 0xFF);
  return b;
}

} // namespace

// The record read under each file version, and written in the newest form.
TEST(HangerGroup, FileFormAndItsGates)
{
  EnsureMaterialClassManager();
  struct Case {
    const char* what;
    int version;
    bool endOffset, flags;
    double expectEnd;
    std::int32_t expectFlags;
  };
  const Case cases[] = {
      {"current", 0x091215, true, true, 0.04, 0x70102},
      {"before end offsets", 0x051003, false, true, 0.0, 0x70102},
      {"before group flags", 0x050426, false, false, 0.0, 0x0102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The version is held by the class manager, not the archive. The round trip after the loop
    // needs the newest form, so no case's version may outlast its pass.
    TClassFileVersionScope scope;
    GetClassManager(kMaterialManagerNumber)->SetFileVersion(c.version);
    Bytes b = GroupRecord(2, 41, 10, 0.2, 0.05, 0.04, c.endOffset, 0.25, 0.75, c.flags, 0x70102);
    CArchive in(b.b);
    THangerGroup group;
    group.Serialize(in);
    // Nothing left over proves that the reader took exactly the fields of that version; one wrong
    // gate would shift all that follows.
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(group.m_hangerIndex, 2);
    EXPECT_EQ(group.GetOwnerBeam(), nullptr);
    // The beam cannot be known while reading, so its number is kept aside until it is resolved.
    EXPECT_EQ(group.GetPendingOwnerNumber(), 41);
    EXPECT_EQ(group.m_diameter, 10);
    EXPECT_EQ(group.m_spacing, 0.2);
    EXPECT_EQ(group.m_startOffset, 0.05);
    EXPECT_EQ(group.m_endOffset, c.expectEnd);
    EXPECT_EQ(group.GetRelativeStart(), 0.25);
    EXPECT_EQ(group.GetRelativeEnd(), 0.75);
    EXPECT_EQ(group.GetGroupFlags(), c.expectFlags);
  }
  // Written back: the newest form, byte for byte.
  Bytes b = GroupRecord(2, -1, 10, 0.2, 0.05, 0.04, true, 0.25, 0.75, true, 0x70102);
  CArchive in(b.b);
  THangerGroup group;
  group.Serialize(in);
  CArchive out;
  group.Serialize(out);
  EXPECT_EQ(out.Bytes(), b.b);
}

TEST(HangerGroup, DamagedRecordsChangeNothing)
{
  const double nan = std::nan(""), inf = HUGE_VAL;
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // In "infinite end" the bad value is the relative end of the range, not the end offset. Each
  // record is complete, so it is the value that gets refused, not the length.
  const Case cases[] = {
      {"NaN spacing", GroupRecord(1, 1, 8, nan, 0, 0, true, 0, 1, true, 0)},
      {"negative spacing", GroupRecord(1, 1, 8, -0.2, 0, 0, true, 0, 1, true, 0)},
      {"infinite offset", GroupRecord(1, 1, 8, 0.2, inf, 0, true, 0, 1, true, 0)},
      {"infinite end", GroupRecord(1, 1, 8, 0.2, 0, 0, true, 0, -inf, true, 0)},
  };
  for (const Case& c : cases) {
    THangerGroup group;
    // Values that differ from both the record and the defaults, so a partly applied read would
    // show.
    group.m_spacing = 0.3;
    group.SetName("A");
    group.SetColor(0x0000FF);
    CArchive in(c.bytes.b);
    EXPECT_THROW(group.Serialize(in), CArchiveException) << c.what;
    EXPECT_EQ(group.m_spacing, 0.3) << c.what;
    EXPECT_EQ(group.m_hangerIndex, -1) << c.what;
    // The entity part read before the damage is not kept either.
    EXPECT_EQ(group.GetName(), "A") << c.what;
    EXPECT_EQ(group.GetStoredColor(), 0x0000FFu) << c.what;
  }
  // Found by the fuzzer: an old-layout record refused after its entity part.
  {
    std::ifstream file(MIRANDEL_TEST_DATA "/beams/group_refused_after_entity_part.bin", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1u);
    TClassFileVersionScope scope;
    GetClassManager(kMaterialManagerNumber)->SetFileVersion(0x050426);
    THangerGroup group;
    group.SetName("A");
    // Comparing the written form before and after covers every stored field without naming them.
    CArchive before;
    group.Serialize(before);
    CArchive in(std::vector<std::uint8_t>(bytes.begin() + 1, bytes.end()));
    EXPECT_THROW(group.Serialize(in), CArchiveException);
    CArchive after;
    group.Serialize(after);
    EXPECT_EQ(after.Bytes(), before.Bytes());
  }
  const Bytes whole = GroupRecord(1, 1, 8, 0.2, 0, 0, true, 0, 1, true, 0);
  // Each proper prefix must throw, also one cut exactly between two fields, and none may leave the
  // spacing set.
  for (size_t n = 0; n < whole.size(); ++n) {
    THangerGroup group;
    CArchive in(std::vector<std::uint8_t>(whole.b.begin(), whole.b.begin() + long(n)));
    EXPECT_THROW(group.Serialize(in), CArchiveException) << n;
    EXPECT_EQ(group.m_spacing, 0.0) << n;
  }
}

TEST(HangerGroup, StirrupDefinitionRecord)
{
  Bytes b;
  // 22 bytes with no entity part: the diameter takes two bytes, low byte first, and the other
  // integers four.
  b.i32(9).u8(12).u8(0).f64(0.25).i32(6).i32(2);
  CArchive in(b.b);
  SHangerDef def;
  def.Serialize(in);
  EXPECT_EQ(def.m_stored, 9);
  EXPECT_EQ(def.m_diameter, 12);
  EXPECT_EQ(def.m_spacing, 0.25);
  EXPECT_EQ(def.m_catalogue, 6);
  EXPECT_EQ(def.m_index, 2);
  CArchive out;
  def.Serialize(out);
  EXPECT_EQ(out.Bytes(), b.b);
}
