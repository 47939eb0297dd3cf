/*
 * Checks TRodGroupArray, a growable list of bar groups, in its binary form and in its text
 * notation. The archive tests store and load groups against fixed bytes, with the layout chosen by
 * the file version set in the class manager beforehand. The notation tests build lists with
 * Groups, run parsing, formatting, merging or set operations on them, and compare the outcome as
 * count and diameter pairs. Loading and parsing share one rule: input that is refused leaves the
 * list as it was.
 */
#include <gtest/gtest.h>

#include "foundation/ClassManager.h"
#include "foundation/ClassManagerFixture.h"
#include "foundation/RodGroupArray.h"
#include "platform/core/Archive.h"
#include "platform/core/MessageSink.h"

namespace {

// Two groups {1, 2, 0.5, 3} and {-1, 7, 2.0, 0}, written by hand.
const char kTwoGroups[] = "02000000 0100 0200 000000000000E03F 0300 FFFF 0700 0000000000000040 0000";
// The same two groups in the older layout, where each group lacks its last two bytes, the
// thickness.
const char kTwoGroupsOld[] = "02000000 0100 0200 000000000000E03F FFFF 0700 0000000000000040";

TRodGroupArray TwoGroups()
{
  TRodGroupArray a;
  a.SetAtGrow(0, {1, 2, 0.5, 3});
  a.SetAtGrow(1, {-1, 7, 2.0, 0});
  return a;
}

class RodGroupArrayTest : public ClassManagerFixture {};

TEST_F(RodGroupArrayTest, StoresCountAndGroups)
{
  const TRodGroupArray source = TwoGroups();
  TRodGroupArray a(source);
  EXPECT_EQ(a.GetCapacity(), 2); // the copy sizes itself exactly
  CArchive ar;
  a.Serialize(ar);
  EXPECT_EQ(ar.Bytes(), HexBytes(kTwoGroups));
}

TEST_F(RodGroupArrayTest, ReadsBothVersionsOfTheRecord)
{
  // Version 0x060516 is the first of the two that carries a thickness. Reading the older bytes
  // must set it to 0 and consume two bytes fewer per group.
  struct Case {
    int version;
    const char* bytes;
    std::int16_t thickness;
  } cases[] = {{0x060516, kTwoGroups, 3}, {0x060515, kTwoGroupsOld, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    GetClassManager(4)->SetFileVersion(c.version);
    TRodGroupArray a;
    CArchive ar(HexBytes(c.bytes));
    a.Serialize(ar);
    // Nothing may be left over. A reader using the wrong layout would take bytes of the next group
    // or stop short of the end.
    EXPECT_EQ(ar.Remaining(), 0u);
    ASSERT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a.GetAt(0).Spacing, 0.5);
    EXPECT_EQ(a.GetAt(0).Thickness, c.thickness);
    EXPECT_EQ(a.GetAt(1).Count, -1);
    EXPECT_EQ(a.GetAt(1).Diameter, 7);
  }
}

TEST_F(RodGroupArrayTest, ACountOfZeroEmptiesAndABadCountChangesNothing)
{
  TRodGroupArray a = TwoGroups();
  CArchive zero(HexBytes("00000000"));
  a.Serialize(zero);
  EXPECT_EQ(a.GetSize(), 0);

  // The bad records include one that announces three groups but breaks off inside the first, and
  // one that announces two and ends after the first. The second matters most: a complete group has
  // been read by then, yet the array must still hold its old two.
  for (const char* bad :
       {"FFFFFFFF", "03000000 0100", "7FFFFFFF", "02000000 0100 0200 000000000000E03F 0300"}) {
    SCOPED_TRACE(bad);
    TRodGroupArray b = TwoGroups();
    CArchive ar(HexBytes(bad));
    EXPECT_THROW(b.Serialize(ar), CArchiveException);
    ASSERT_EQ(b.GetSize(), 2);
    EXPECT_EQ(b.GetAt(1).Diameter, 7);
  }
}

TEST_F(RodGroupArrayTest, AssigningAnEmptyArrayRestoresTheDefaultGrowBy)
{
  TRodGroupArray a = TwoGroups();
  const TRodGroupArray empty;
  a = empty;
  EXPECT_EQ(a.GetSize(), 0);
  EXPECT_EQ(a.GetCapacity(), 0);
  // Assigning an empty array releases the storage and sets the growth step back to 5, while
  // assigning two groups leaves a step of 2.
  EXPECT_EQ(a.GetGrowBy(), 5);
  const TRodGroupArray source = TwoGroups();
  TRodGroupArray b;
  b = source;
  EXPECT_EQ(b.GetGrowBy(), 2);
  EXPECT_EQ(b.GetAt(0).Thickness, 3);
}

} // namespace

namespace {

// Notation groups written as {count, diameter} pairs; a third number is a
// flat bar's thickness.
struct G {
  int count;
  int diameter;
  int thickness = 0;
};

// Add appends without merging, so equal diameters stay separate groups. The tests for merging and
// compacting depend on this.
TRodGroupArray Groups(std::initializer_list<G> groups)
{
  TRodGroupArray a;
  for (const G& g : groups) {
    SRodGroup r;
    r.Set(g.count, g.diameter, 0.0, g.thickness);
    a.Add(r);
  }
  return a;
}

// Spacing and thickness are left out, so a test that cares about them has to check them
// separately.
std::vector<std::pair<int, int>> Pairs(const TRodGroupArray& a)
{
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < a.GetSize(); ++i)
    out.emplace_back(a.GetAt(i).Count, a.GetAt(i).Diameter);
  return out;
}

using Pairs_t = std::vector<std::pair<int, int>>;

std::string D(const char* text)
{
  // Test texts write the diameter sign as '@'.
  std::string s(text);
  std::string out;
  for (char c : s)
    out += c == '@' ? std::string(kDiameterSign) : std::string(1, c);
  return out;
}

// Items are a count, the diameter sign and a diameter, joined by plus signs. A missing count means
// 1, and both numbers must lie from 1 to 32767. Empty text and a single 0 are accepted as no bars,
// but 00 is refused.
TEST(BarNotation, ParsesTheNotationTable)
{
  // Two literals below are split before the digits 16 because a hex escape takes in every hex
  // digit that follows it.
  struct Case {
    const char* text;
    bool ok;
    Pairs_t groups;
  } cases[] = {
      {"@16", true, {{1, 16}}},
      {"2@16", true, {{2, 16}}},
      {"2@16+@12+3@20", true, {{2, 16}, {1, 12}, {3, 20}}},
      {" 2 @ 16 + 1 @20 ", true, {{2, 16}, {1, 20}}},
      {"32767@32767", true, {{32767, 32767}}},
      {"", true, {}},
      {"0", true, {}},
      {"  0  ", true, {}},
      {"\t0\n", true, {}},
      {"2 16", false, {}},
      {"216", false, {}},
      {"2@", false, {}},
      {"+2@16", false, {}},
      {"2@16+", false, {}},
      {"2@@16", false, {}},
      {"2@16++3@20", false, {}},
      {"2@16 3@20", false, {}},
      {"2x16", false, {}},
      {"2-50x10", false, {}},
      {"2@16;3@20", false, {}},
      {"2\xC3\x98"
       "16",
       false,
       {}}, // a pasted capital sign
      {"2\xF8"
       "16",
       false,
       {}}, // a lone code-page byte is no UTF-8 sign
      {"2@16@20@24", false, {}},
      {"2@16@20", false, {}},
      {"99999@16", false, {}},
      {"2@70000", false, {}},
      {"32768@16", false, {}},
      {"2@65552", false, {}}, // 65552 would wrap to 16
      {"0@16", false, {}},
      {"2@0", false, {}},
      {"00", false, {}},
      {"1@16+0@20", false, {}},
      {"99999999999999999999999@16", false, {}},
  };
  for (const Case& c : cases) {
    const std::string text = D(c.text);
    SCOPED_TRACE(text);
    Platform::ScopedMessageRecorder messages;
    // Starting with a group already present tells the outcomes apart: accepted text replaces it,
    // not adds to it, and refused text leaves it alone.
    TRodGroupArray a = Groups({{5, 5}});
    EXPECT_EQ(ParseRodItem(a, text), c.ok);
    // A refused text leaves the groups as they were, whatever it read first.
    const Pairs_t untouched = {{5, 5}};
    EXPECT_EQ(Pairs(a), c.ok ? c.groups : untouched);
    if (c.ok) {
      EXPECT_TRUE(messages.sink.entries.empty());
    } else {
      // One message per refused text, even if it has several faults.
      ASSERT_EQ(messages.sink.entries.size(), 1u);
      EXPECT_EQ(messages.sink.entries[0].text, "Errore di sintassi");
      EXPECT_EQ(messages.sink.entries[0].type, unsigned(Platform::MB_OK));
    }
    TRodGroupArray b;
    EXPECT_EQ(b.ParseText(text), c.ok);
  }
}

TEST(BarNotation, TokensOfAnItem)
{
  const std::string text = D(" 12@ + x");
  size_t pos = 0;
  std::string token;
  EXPECT_EQ(ParseRodToken(pos, text, token), kRodTokenNumber);
  EXPECT_EQ(token, "12");
  EXPECT_EQ(ParseRodToken(pos, text, token), kRodTokenDiameter);
  EXPECT_EQ(ParseRodToken(pos, text, token), kRodTokenPlus);
  // Blanks before a token are skipped, and a bad token leaves the position on the offending
  // character.
  EXPECT_EQ(ParseRodToken(pos, text, token), kRodTokenBad);
  EXPECT_EQ(text[pos], 'x');
  pos = text.size();
  EXPECT_EQ(ParseRodToken(pos, text, token), kRodTokenEnd);
}

TEST(BarNotation, AreasInSquareMetres)
{
  struct Case {
    TRodGroupArray groups;
    double area;
  };
  // Diameters are in millimetres and areas in square metres: a 16 mm bar has pi * 0.016^2 / 4 =
  // 2.0106e-4. A flat bar uses width times thickness, so two of 50 x 10 give 1000 square
  // millimetres, or 1.0e-3. The 120 mm bar counts here although the merged label omits it.
  const Case cases[] = {
      {Groups({{1, 16}}), 2.0106193e-4},
      {Groups({{4, 16}}), 8.0424772e-4},
      {Groups({{2, 50, 10}}), 1.0e-3},
      {Groups({{2, 16}, {1, 120}}), 2 * 2.0106193e-4 + 1.13097336e-2},
      {Groups({}), 0.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(c.groups.GetTotalArea(), c.area, c.area * 1e-7 + 1e-15);
  EXPECT_EQ(Groups({{2, 16}, {3, 20}}).GetTotalCount(), 5);
}

TEST(BarNotation, MergedAndPlainTexts)
{
  struct Case {
    TRodGroupArray groups;
    const char* merged;
    const char* plain;
  };
  // The merged text sums equal diameters and sorts them upwards, with a flat bar placed by its
  // width. The plain text keeps the order and the separate groups. Groups with a count of 0 appear
  // in neither.
  const Case cases[] = {
      {Groups({{1, 16}, {1, 20}, {1, 16}}), "2@16+1@20", "1@16+1@20+1@16"},
      {Groups({{2, 16}, {1, 12}}), "1@12+2@16", "2@16+1@12"},
      {Groups({}), "", ""},
      {Groups({{0, 16}, {0, 20}}), "", ""},
      // Beyond 100 mm the label leaves a group out; the plain text keeps it.
      {Groups({{2, 16}, {1, 120}}), "2@16", "2@16+1@120"},
      {Groups({{2, 50, 10}, {1, 16}}), "1@16+2-50x10", "2-50x10+1@16"},
      // More bars of one diameter than a byte holds.
      {Groups({{200, 16}, {100, 16}}), "300@16", "200@16+100@16"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.groups.GetText(1), D(c.merged));
    EXPECT_EQ(c.groups.GetText(0), D(c.plain));
  }
}

TEST(BarNotation, PlainTextReadsBackToTheSameGroups)
{
  for (const char* text : {"@16", "2@16+@12+3@20", "1@16+1@16", "32767@1"}) {
    TRodGroupArray a;
    ASSERT_TRUE(ParseRodItem(a, D(text)));
    TRodGroupArray b;
    ASSERT_TRUE(ParseRodItem(b, a.GetText(0)));
    // The groups are compared and not the texts, because the text may change: a missing count is
    // written out as 1. Flat bars cannot make this round trip, since the parser refuses their
    // notation.
    EXPECT_EQ(Pairs(a), Pairs(b));
  }
}

TEST(BarNotation, CompactMergesNeighboursOnly)
{
  TRodGroupArray a = Groups({{1, 16}, {2, 16}, {1, 20}, {1, 16}});
  a.ElementAt(0).Spacing = 0.2;
  a.Compact();
  // The last 16 mm group stays apart because the 20 mm group stands between. The merged group
  // keeps the spacing of its first member.
  EXPECT_EQ(Pairs(a), (Pairs_t{{3, 16}, {1, 20}, {1, 16}}));
  EXPECT_EQ(a.GetAt(0).Spacing, 0.2);
  TRodGroupArray big = Groups({{30000, 16}, {30000, 16}});
  big.Compact();
  // The sum of 60000 does not fit the count, so it stops at 32767 and the bars above that are
  // lost.
  EXPECT_EQ(Pairs(big), (Pairs_t{{32767, 16}})); // saturates, never wraps
}

TEST(BarNotation, BarRecordOfTheNthBar)
{
  const TRodGroupArray a = Groups({{2, 16}, {3, 20}});
  const struct {
    int n;
    // Bars are numbered from 0 across the groups: 0 and 1 are the 16 mm bars, 2 to 4 the 20 mm
    // bars. A number past the end gives the last group's bar, and an empty array gives a record
    // with count 0.
    int diameter;
  } cases[] = {{0, 16}, {1, 16}, {2, 20}, {4, 20}, {5, 20}, {99, 20}};
  for (const auto& c : cases) {
    const SRodGroup r = a.GetBarRecord(c.n);
    EXPECT_EQ(r.Count, 1) << c.n;
    EXPECT_EQ(r.Diameter, c.diameter) << c.n;
  }
  EXPECT_EQ(TRodGroupArray().GetBarRecord(0).Count, 0);
}

TEST(BarNotation, DistributeBarsSpreadsTheAddedBarsBetweenTheFixedOnes)
{
  struct Case {
    TRodGroupArray fixed;
    TRodGroupArray added;
    Pairs_t result;
    std::vector<unsigned> marks;
  };
  // The marks hold one entry per bar, 1 for an added bar and 0 for a fixed one. With a single
  // fixed bar the added ones go to both sides of it; with more they fill the gaps between, earlier
  // gaps first. Three added bars over two gaps therefore split into 2 and 1. Neighbouring bars of
  // one diameter come out as one group.
  const Case cases[] = {
      {Groups({}), Groups({{2, 12}}), {{2, 12}}, {1, 1}},
      {Groups({{1, 20}}), Groups({{3, 12}}), {{2, 12}, {1, 20}, {1, 12}}, {1, 1, 0, 1}},
      {Groups({{2, 20}}), Groups({{1, 12}, {1, 14}}), {{1, 20}, {1, 12}, {1, 14}, {1, 20}}, {0, 1, 1, 0}},
      {Groups({{1, 20}, {1, 20}, {1, 20}}),
       Groups({{3, 12}}),
       {{1, 20}, {2, 12}, {1, 20}, {1, 12}, {1, 20}},
       {0, 1, 1, 0, 1, 0}},
      {Groups({{3, 20}}), Groups({}), {{3, 20}}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    TRodGroupArray out;
    // The 7 is there to show that old marks are replaced, not appended to.
    std::vector<unsigned> marks{7};
    out.DistributeBars(c.fixed, c.added, marks);
    EXPECT_EQ(Pairs(out), c.result);
    EXPECT_EQ(marks, c.marks);
  }
}

TEST(BarNotation, MergeIntersectAndSubtract)
{
  TRodGroupArray merged;
  // The 16 mm groups add up to 1 + 3 = 4 although they are not neighbours, and the 120 mm group is
  // dropped.
  Groups({{1, 16}, {2, 20}, {3, 16}, {1, 120}}).MergeByDiameter(merged);
  EXPECT_EQ(Pairs(merged), (Pairs_t{{4, 16}, {2, 20}}));

  TRodGroupArray common = Groups({{9, 9}});
  // Each shared diameter takes the smaller count, min(2, 4) = 2 and min(3, 1) = 1. Without a
  // shared diameter the result is false and the old content is cleared.
  EXPECT_TRUE(common.Intersect(Groups({{2, 16}, {3, 20}}), Groups({{1, 20}, {4, 16}})));
  EXPECT_EQ(Pairs(common), (Pairs_t{{2, 16}, {1, 20}}));
  EXPECT_FALSE(common.Intersect(Groups({{2, 16}}), Groups({{2, 20}})));
  EXPECT_EQ(common.GetSize(), 0);

  // Each bar taken away removes one bar only, even over several groups.
  struct Case {
    TRodGroupArray from;
    TRodGroupArray taken;
    Pairs_t left;
  };
  // Taking three 16 mm bars from 2 + 3 uses up the first group and then one bar of the last,
  // leaving 2. Asking for more than there are removes what exists, and a diameter not present is
  // passed over.
  const Case cases[] = {
      {Groups({{2, 16}, {3, 16}}), Groups({{2, 16}}), {{3, 16}}},
      {Groups({{2, 16}, {1, 20}, {3, 16}}), Groups({{3, 16}}), {{1, 20}, {2, 16}}},
      {Groups({{2, 16}, {1, 20}}), Groups({{5, 16}, {1, 12}}), {{1, 20}}},
      {Groups({{2, 16}}), Groups({{1, 16}, {1, 16}}), {}},
  };
  for (const Case& c : cases) {
    TRodGroupArray a(c.from);
    // The return value is the number of groups in the list taken away, not the number of bars
    // actually removed.
    EXPECT_EQ(a.Subtract(c.taken), c.taken.GetSize());
    EXPECT_EQ(Pairs(a), c.left);
  }
}

TEST_F(RodGroupArrayTest, TwoBarsOfSixteenInTheFile)
{
  const char kTwoSixteen[] = "01000000 0200 1000 0000000000000000 0000";
  TRodGroupArray a = Groups({{2, 16}});
  CArchive out;
  a.Serialize(out);
  EXPECT_EQ(out.Bytes(), HexBytes(kTwoSixteen));
  EXPECT_EQ(out.Bytes().size(), 18u);

  // A file of 15 May 2006 has no thickness: the record is 12 bytes.
  GetClassManager(4)->SetFileVersion(0x060515);
  TRodGroupArray old;
  CArchive in(HexBytes(kTwoSixteen));
  old.Serialize(in);
  // The reader takes 4 bytes of count and 12 of the group, so the 2 thickness bytes of the 18
  // remain unread.
  EXPECT_EQ(in.Remaining(), 2u);
  EXPECT_EQ(Pairs(old), (Pairs_t{{2, 16}}));
  EXPECT_EQ(old.GetAt(0).Thickness, 0);
}

} // namespace
