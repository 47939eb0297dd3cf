// Every standard component as the result dialog, the drawing and the
// reports find it: id, names, group, colour (0x00BBGGRR), unit, flags and
// readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "femodel/FemAttribute.h"
#include "results/ResultComponents.h"
#include "results/DesignComponents.h"
#include "results/PostBeamValues.h"
#include "results/ResultTables.h"
#include "results/ValueCallbacks.h"

namespace {

// Red sits in the low byte, so 0x00FFFF is green plus red, which makes yellow, and 0x0000FF is
// pure red. Read as RGB, the same numbers would be cyan and blue.
constexpr int kYellow = 0x00FFFF, kRed = 0x0000FF;

// One expected plate component. `names` is the whole comma-separated list, one name per reference
// mode, and -1 in `group` marks a component that belongs to no group. Flags and the verification
// reader have no column because EveryPlateRow expects 0 and null for each row.
struct PlateRow {
  int id;
  const char* names;
  int group, colour, unit;
  TPlateValueFn value;
  TPlateRangeFn range;
};

// Beam components differ in their flags and in whether they have a verification reader, so both
// are columns here. The one `name` is compared whole.
struct BeamRow {
  int id;
  const char* name;
  int group, colour, unit, flags;
  TBeamValueFn value, verification;
  TBeamRangeFn range;
};

// Registers the components afresh for each test and frees them afterwards. Tests can therefore
// rename a component, add ids or empty the registry without disturbing the next test.
class Tables : public ::testing::Test {
protected:
  void SetUp() override { RegisterResultComponents(); }
  void TearDown() override { FreeResultComponents(); }
};

// Builds the expected table with the same factory calls the registration is expected to use.
// EveryPlateRow compares the readers with ==, so PlateFieldValue(k) and PlateFieldRange(k) must
// return an equal callback each time they are called with the same kind. Rows need not be in id
// order, since the check looks each one up by its id.
std::vector<PlateRow> ExpectedPlateRows()
{
  // The six displacements share one pair of readers. The reader is handed the component it works
  // for, which is how the same function can serve "DX" as well as "RZ".
  auto v = PlateDisplacementValue;
  auto r = PlateDisplacementRange;
  std::vector<PlateRow> rows = {
    {0, "Ness. par.", -1, 0, -1, nullptr, nullptr},
    {1, "Globale", -1, kRed, -1, PlateIdentityValue, nullptr},
    {2, "Proprietà", -1, kRed, -1, PlateIdentityValue, nullptr},
    {3, "Gruppo", -1, kRed, -1, PlateIdentityValue, nullptr},
    {4, "Orientazione", -1, kRed, -1, PlateIdentityValue, nullptr},
    {5, "DX", 0, kYellow, 0, v, r}, {6, "DY", 0, kYellow, 0, v, r}, {7, "DZ", 0, kYellow, 0, v, r},
    {8, "RX", 0, kYellow, 0, v, r}, {9, "RY", 0, kYellow, 0, v, r}, {10, "RZ", 0, kYellow, 0, v, r},
    {11, "xx,XX,XX,11", 1, kYellow, 5, PlateFieldValue(0), PlateFieldRange(0)},
    {12, "yy,YY,YY,22", 1, kYellow, 5, PlateFieldValue(0), PlateFieldRange(0)},
    {13, "zz,ZZ,ZZ", 1, kYellow, 5, PlateFieldValue(0), PlateFieldRange(0)},
    {14, "xy,XY,XY,VM", 1, kYellow, 5, PlateFieldValue(0), PlateFieldRange(0)},
    {15, "yz,YZ,YZ,TR", 1, kYellow, 5, PlateFieldValue(0), PlateFieldRange(0)},
    {16, "zx,ZX,ZX,MC", 1, kYellow, 5, PlateFieldValue(0), PlateFieldRange(0)},
    {17, ",,,DP", 1, kYellow, 5, nullptr, nullptr},
    {18, "xx,XX,XX,11", 2, kYellow, 5, PlateFieldValue(1), PlateFieldRange(1)},
    {19, "yy,YY,YY,22", 2, kYellow, 5, PlateFieldValue(1), PlateFieldRange(1)},
    {20, "zz,ZZ,ZZ,", 2, kYellow, 5, PlateFieldValue(1), PlateFieldRange(1)},
    {21, "xy,XY,XY,VM", 2, kYellow, 5, PlateFieldValue(1), PlateFieldRange(1)},
    {22, "yz,YZ,YZ,TR", 2, kYellow, 5, PlateFieldValue(1), PlateFieldRange(1)},
    {23, "zx,ZX,ZX", 2, kYellow, 5, PlateFieldValue(1), PlateFieldRange(1)},
    {24, "xx,XX,XX,11", 3, kYellow, 3, PlateFieldValue(2), PlateFieldRange(2)},
    {25, "yy,YY,YY,22", 3, kYellow, 3, PlateFieldValue(2), PlateFieldRange(2)},
    {26, "zz,ZZ,ZZ", 3, kYellow, 3, PlateFieldValue(2), PlateFieldRange(2)},
    {27, "xy,XY,XY,VM", 3, kYellow, 3, PlateFieldValue(2), PlateFieldRange(2)},
    {28, "yz,YZ,YZ,TR", 3, kYellow, 3, PlateFieldValue(2), PlateFieldRange(2)},
    {29, "zx,ZX,ZX,MC", 3, kYellow, 3, PlateFieldValue(2), PlateFieldRange(2)},
    {42, "T", 6, kYellow, -1, PlateTemperatureValue, PlateTemperatureRange},
    {56, "xx,XX,XX", 9, kYellow, -1, PlateFieldValue(9), PlateFieldRange(9)},
    {57, "yy,YY,YY", 9, kYellow, -1, PlateFieldValue(9), PlateFieldRange(9)},
    {58, "Tau-zx,Tau-ZX,Tau-ZX", 9, kYellow, -1, PlateFieldValue(9), PlateFieldRange(9)},
    {59, "Tau-zy,Tau-ZY,Tau-ZY", 9, kYellow, -1, PlateFieldValue(9), PlateFieldRange(9)},
  };
  // These four have three empty names each, yet they are registered with group, colour and readers
  // like their neighbours. A component without a label still takes its id.
  for (int id = 60; id <= 63; ++id)
    rows.push_back({id, ",,", 9, kYellow, -1, PlateFieldValue(9), PlateFieldRange(9)});
  // Four groups share the six plain tensor names.
  static const char* const tensor[] = {"xx,XX,XX", "yy,YY,YY", "zz,ZZ,ZZ", "xy,XY,XY", "yz,YZ,YZ", "zx,ZX,ZX"};
  // The ids are written out one by one because a group's run may have a gap: the fourth column of
  // the registry's ids, 45, is skipped in group 7, so first id plus i would be wrong there.
  struct Block {
    int ids[6], group, unit, kind;
  };
  // The kind handed to the readers is not derived from the group: groups 4 and 5 use kinds 3 and
  // 4, while groups 7 and 8 use kinds 7 and 8. Keep both columns when adding a block.
  const Block blocks[] = {
    {{30, 31, 32, 33, 34, 35}, 4, 4, 3},
    {{36, 37, 38, 39, 40, 41}, 5, -1, 4},
    {{43, 44, 46, 47, 48, 49}, 7, -1, 7},
    {{50, 51, 52, 53, 54, 55}, 8, -1, 8},
  };
  // Position i ties an id to its tensor name. In the third block, i = 2 gives id 46 the names
  // "zz,ZZ,ZZ" in group 7 with the readers of kind 7.
  for (const auto& b : blocks)
    for (int i = 0; i < 6; ++i)
      rows.push_back({b.ids[i], tensor[i], b.group, kYellow, b.unit, PlateFieldValue(b.kind), PlateFieldRange(b.kind)});
  return rows;
}

// A group's position is its identity: components store it in m_parent, so "Momenti" at index 4
// owns the plate rows whose group is 4. Inserting a group anywhere but at the end would shift the
// later ones. The second number is the element kind, 1 for beams and 2 for plates.
TEST_F(Tables, GroupsInCreationOrderWithTheirKinds)
{
  const std::vector<std::pair<std::string, int>> expected = {
    {"Spost.", 2},    {"Tensioni", 2},  {"Deformaz.", 2}, {"Forze", 2},         {"Momenti", 2},
    {"Curvat.", 2},   {"Temper.", 2},   {"Flusso", 2},    {"Grad.temp", 2},     {"Neumann", 2},
    {"Forze/momenti", 1}, {"Stress", 1}, {"Stato", 1},
  };
  const auto& groups = GetElemValueGroups();
  // Stops the test on a size mismatch, because the loop below indexes `groups` by the positions of
  // `expected`.
  ASSERT_EQ(groups.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(groups[i]->m_name, expected[i].first);
    EXPECT_EQ(groups[i]->m_extra, expected[i].second);
    EXPECT_EQ(groups[i]->m_registryIndex, int(i));
  }
}

// The drawing type is the index into a group's list of page names. An empty name and an index past
// the end both read as "", which is how a group says that it has no page for that type.
TEST_F(Tables, EachGroupNamesItsPagesByDrawingType)
{
  const struct {
    int group;
    std::vector<std::string> pages;
  } cases[] = {
      {rgDisplacements, {"CPagePlateDispl"}},
      {rgStresses, {"CPagePlateValue"}},
      {rgCurvatures, {"CPagePlateValue"}},
      {rgTemperature, {"CPagePlateSHValue"}},
      {rgNeumann, {"CPagePlateSHValue"}},
      {rgBeamForces, {"CPageBeamParameter", "CPageBeamContour"}},
      {rgBeamStresses, {"CPageBeamStress", "CPageBeamStressContour"}},
      {rgBeamState, {"", "CPageBeamStatusResult"}}, // no page for drawing type 0
  };
  const auto& groups = GetElemValueGroups();
  for (const auto& c : cases) {
    const TElemValueGroup& group = *groups[size_t(c.group)];
    SCOPED_TRACE(group.m_name);
    ASSERT_EQ(group.GetPageCount(), int(c.pages.size()));
    // Goes up to type 2 although no listed group has more than two pages, so the index past the
    // end is tried for each. With its single page, rgDisplacements must answer "" for types 1 and
    // 2.
    for (int type = 0; type < 3; ++type)
      EXPECT_EQ(group.GetPageKey(type), type < int(c.pages.size()) ? c.pages[size_t(type)] : "");
  }
}

// Looks up each expected row by id and compares every field. The row count and the registry size
// are checked apart: 63 components occupy 64 slots, since the slot of id 45 exists but is empty.
TEST_F(Tables, EveryPlateRow)
{
  const auto rows = ExpectedPlateRows();
  ASSERT_EQ(rows.size(), 63u); // ids 0-63 but 45
  EXPECT_EQ(TPlateValue::Get(45), nullptr);
  EXPECT_EQ(TPlateValue::GetRegistrySize(), 64);
  // Each component but "Globale" takes its body colours from this one through m_colouring. The
  // pointer itself is compared, so an equal copy would not do.
  TPlateValue* globale = TPlateValue::Get(1);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    TPlateValue* c = TPlateValue::Get(row.id);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_id, row.id);
    EXPECT_EQ(c->m_name, row.names);
    EXPECT_EQ(c->m_parent, row.group);
    EXPECT_EQ(c->m_colour, row.colour);
    EXPECT_EQ(c->m_unitKind, row.unit);
    EXPECT_EQ(c->m_flags, 0);
    EXPECT_EQ(c->m_valueFn, row.value);
    EXPECT_EQ(c->m_rangeFn, row.range);
    EXPECT_EQ(c->m_verificationFn, nullptr);
    // Only "Globale" itself was made before "Globale".
    EXPECT_EQ(c->m_colouring, row.id == 1 ? nullptr : globale);
  }
}

// Compares the beam table in two passes: rows whose readers can be named here, then the two
// post-processed moments, for which only the presence of readers can be tested. The gaps between
// the ids are checked last.
TEST_F(Tables, EveryBeamRow)
{
  // Registry positions of "Forze/momenti" and "Stress", as GroupsInCreationOrderWithTheirKinds
  // fixes them. "Stato asta" uses the next one, 12, directly.
  const int fm = 10, st = 11;
  const BeamRow rows[] = {
    {0, "Ness. par.", -1, 0, -1, 0, BeamPlainValue, nullptr, nullptr},
    {1, "Globale", -1, kRed, -1, 0, BeamIdentityValue, BeamIdentityVerification, nullptr},
    {2, "Proprietà", -1, kRed, -1, 0, BeamIdentityValue, BeamIdentityVerification, nullptr},
    {3, "Gruppo", -1, kRed, -1, 0, BeamIdentityValue, BeamIdentityVerification, nullptr},
    {4, "Orientazione", -1, kRed, -1, 0, BeamIdentityValue, BeamIdentityVerification, nullptr},
    {5, "Taglio V1", fm, kYellow, 3, 0x70000, BeamForceValue, BeamForceVerification, BeamForceRange},
    {6, "Momento M1", fm, 0xFFFF00, 4, 0x20000, BeamForceValue, BeamForceVerification, BeamForceRange},
    {7, "Taglio V2", fm, 0xFF00FF, 3, 0x40000, BeamForceValue, BeamForceVerification, BeamForceRange},
    {8, "Momento M2", fm, 0x00FF00, 4, 0x10000, BeamForceValue, BeamForceVerification, BeamForceRange},
    {9, "Sforzo norm.", fm, kRed, 3, 0, BeamForceValue, BeamForceVerification, BeamForceRange},
    {10, "Torsione", fm, 0xFF0000, 4, 0, BeamForceValue, BeamForceVerification, BeamForceRange},
    {11, "Tau V1", st, kRed, 5, 0x20000, BeamStressValue, BeamStressVerification, BeamStressRange},
    {12, "Tau V2", st, 0xFF0000, 5, 0, BeamStressValue, BeamStressVerification, BeamStressRange},
    {13, "Sigma fles.1", st, kRed, 5, 0x20000, BeamStressValue, BeamStressVerification, BeamStressRange},
    {14, "Sigma fles.2", st, 0xFF0000, 5, 0, BeamStressValue, BeamStressVerification, BeamStressRange},
    {15, "Sigma ass.", st, 0x008000, 5, 0, BeamStressValue, BeamStressVerification, BeamStressRange},
    {16, "Sigma p.f.", st, 0x808000, 5, 0, BeamStressValue, BeamStressVerification, BeamStressRange},
    {17, "Tau1 (MT)", st, 0xFF00FF, 5, 0, BeamStressValue, BeamStressVerification, BeamStressRange},
    {18, "Tau2 (MT)", st, 0xFF00FF, 5, 0, BeamStressValue, BeamStressVerification, BeamStressRange},
    {19, "Sigma VM", st, 0x000080, 5, 0, BeamStressValue, BeamStressVerification, BeamStressRange},
    {20, "Taglio Vert.", fm, 0x00FF00, 3, 0x40000, DesignComponentValue, nullptr, DesignComponentRange},
    {21, "Momento Vert.", fm, 0x00FF00, 4, 0x40000, DesignComponentValue, nullptr, DesignComponentRange},
    {22, "Taglio Oriz.", fm, kRed, 3, 0x40000, DesignComponentValue, nullptr, DesignComponentRange},
    {23, "Momento Oriz.", fm, kRed, 4, 0x10000, DesignComponentValue, nullptr, DesignComponentRange},
    {39, "Tau (MT)", st, 0xFF00FF, 5, 0, BeamStressValue, BeamStressVerification, BeamStressRange},
    {40, "Stato asta", 12, kRed, -1, 0, MemberStateValue, MemberStateVerification, MemberStateRange},
  };
  // The two post-processed moments carry readers of their own (own = true).
  const BeamRow post[] = {
    {28, "Mom. Vert. Rid.", fm, 0x00FF00, 4, 0xC0000, nullptr, nullptr, nullptr},
    {38, "Mom. Vert. Est.", fm, 0x00FF00, 4, 0xC0000, nullptr, nullptr, nullptr},
  };
  TBeamValue* globale = TBeamValue::Get(1);
  // ASSERT_NE inside a lambda leaves only the lambda. A missing component thus fails its own row
  // without a null dereference, and the loops go on to the rows after it.
  auto check = [globale](const BeamRow& row, bool own) {
    SCOPED_TRACE(row.id);
    TBeamValue* c = TBeamValue::Get(row.id);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_name, row.name);
    EXPECT_EQ(c->m_parent, row.group);
    EXPECT_EQ(c->m_colour, row.colour);
    EXPECT_EQ(c->m_unitKind, row.unit);
    EXPECT_EQ(c->m_flags, row.flags);
    if (own) {
      EXPECT_NE(c->m_valueFn, nullptr);
      EXPECT_NE(c->m_rangeFn, nullptr);
    } else {
      EXPECT_EQ(c->m_valueFn, row.value);
      EXPECT_EQ(c->m_rangeFn, row.range);
    }
    EXPECT_EQ(c->m_verificationFn, row.verification);
    EXPECT_EQ(c->m_colouring, row.id == 1 ? nullptr : globale);
  };
  for (const auto& row : rows)
    check(row, false);
  for (const auto& row : post)
    check(row, true);
  // The class's Instance() and the registry slot must give the same object; otherwise a change
  // made through one would not be seen through the other.
  EXPECT_EQ(TBeamValue_BMRid::Instance(), TBeamValue::Get(28));
  EXPECT_EQ(TBeamValue_BMV::Instance(), TBeamValue::Get(38));
  // Unused ids must read as null rather than as a neighbour or a default component. The id is
  // streamed because no SCOPED_TRACE names it here.
  for (int id : {24, 25, 26, 27, 29, 30, 35, 37})
    EXPECT_EQ(TBeamValue::Get(id), nullptr) << id;
}

// The mode is a zero-based position in the comma-separated names. ",,,DP" has three empty names
// before "DP", so only mode 3 shows it. A list that is too short gives "" instead of falling back
// to an earlier name, as "T" does in mode 1, and so does mode -1.
TEST_F(Tables, NameUnderEachReferenceMode)
{
  struct Case {
    const char* names;
    int mode;
    const char* expected;
  };
  const Case cases[] = {
    {"zz,ZZ,ZZ", 3, ""},   {",,,DP", 3, "DP"},     {",,,DP", 0, ""}, {",,,DP", 2, ""},
    {"xx,XX,XX,11", 1, "XX"}, {"xx,XX,XX,11", 0, "xx"}, {"xx,XX,XX,11", 3, "11"}, {"T", 1, ""},
    {"T", -1, ""},
  };
  // Any registered component would serve, as both its names and its mode are overwritten for each
  // case. The change ends with the fixture's TearDown.
  TPlateValue* c = TPlateValue::Get(11);
  for (const auto& k : cases) {
    c->m_name = k.names;
    c->m_referenceMode = k.mode;
    EXPECT_EQ(c->GetComponentName(), k.expected) << k.names << " mode " << k.mode;
  }
}

// The call replaces what the list held: id 0, put there beforehand, is gone from the result.
// Component 47 itself is included, and the empty slot 45 is passed over. A component with group -1
// empties the list; it does not collect the others that have no group.
TEST_F(Tables, GroupSiblingsInIdOrder)
{
  std::vector<TElementValue*> list{TPlateValue::Get(0)};
  TPlateValue::Get(47)->GetGroupSiblings(list);
  std::vector<int> ids;
  for (auto* c : list)
    ids.push_back(c->m_id);
  EXPECT_EQ(ids, (std::vector<int>{43, 44, 46, 47, 48, 49}));
  TPlateValue::Get(1)->GetGroupSiblings(list);
  EXPECT_TRUE(list.empty()); // no group
}

// Creating id 69 in a registry of 64 slots grows it to 70, the id plus one, and leaves 64 to 68
// null. Creating the same id again replaces the slot's occupant without growing the registry.
TEST_F(Tables, RegistryGrowsAndALaterComponentTakesTheSlot)
{
  TPlateValue* first = TPlateValue::Create(rgMoments, "Moment-11", 69, kYellow, 4, 0);
  EXPECT_EQ(TPlateValue::GetRegistrySize(), 70);
  for (int id = 64; id < 69; ++id)
    EXPECT_EQ(TPlateValue::Get(id), nullptr);
  TPlateValue* second = TPlateValue::Create(rgMoments, "Moment-22", 69, kYellow, 4, 0);
  EXPECT_EQ(TPlateValue::Get(69), second);
  // The displaced one may still be held by a page: it stays usable.
  EXPECT_EQ(first->m_name, "Moment-11");
  // Empties the registry inside the test, so TearDown's FreeResultComponents afterwards has to
  // cope with plate components that are already freed.
  TPlateValue::FreeAll();
  EXPECT_EQ(TPlateValue::GetRegistrySize(), 0);
  EXPECT_EQ(TPlateValue::Get(1), nullptr);
  TPlateValue::FreeAll(); // nothing left: no effect
}

} // namespace
