// Rows of bar positions: the generated rows, bar counting and numbering,
// fixed distances, and the file form against hand-written bytes.
#include <gtest/gtest.h>

#include "materials/ByteWriter.h"
#include "materials/RodPoser.h"
#include "platform/core/Archive.h"

namespace {

// A flat copy of one row item, so that expected rows can be written as plain lists.
struct Item {
  std::string label;
  int flags;
  double value;
};

// Only the first value of each item is taken, and at(0) throws if an item has none.
std::vector<Item> Items(const TRodPoserType& t, int row)
{
  std::vector<Item> items;
  for (const auto& i : *t.GetRow(row))
    items.push_back({i->m_label, i->m_flags, i->m_values.at(0)});
  return items;
}

void ExpectItems(const std::vector<Item>& got, const std::vector<Item>& want)
{
  // The sizes must agree before the loop, which indexes both lists by the length of the first. A
  // failed ASSERT leaves only this helper, not the test.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].label, want[i].label) << i;
    EXPECT_EQ(got[i].flags, want[i].flags) << i;
    EXPECT_EQ(got[i].value, want[i].value) << i;
  }
}

} // namespace

TEST(RodPoserRows, EvenRows)
{
  TRodPoserType t;
  t.InitRows(4);
  // The rows are 0 to 3, so row 4 is refused with 0.
  EXPECT_EQ(t.SetEvenRow(4, 3, 2), 0);
  ASSERT_EQ(t.SetEvenRow(0, 3, 2), 1);
  // Three positions divide the length into two parts, hence the denominator 2. The last position
  // has no stretch after it and carries the value 0.
  ExpectItems(Items(t, 0), {{"0/2", 0x12, 2}, {"1/2", 0x90, 2}, {"1", 0xD1, 0}});
  t.SetEvenRow(1, 4, 2);
  ExpectItems(Items(t, 1), {{"0/3", 0x12, 2}, {"1/3", 0x12, 2}, {"2/3", 0x91, 2}, {"1", 0xD1, 0}});
  // Both counts fall back to the single end position. The second pass still finds one item, so a
  // call replaces the row and does not add to it.
  for (int n : {0, 1}) {
    t.SetEvenRow(2, n, 5);
    ExpectItems(Items(t, 2), {{"1", 0xD1, 0}});
  }
  // Same labels and values as the plain form, with 0x100 added to the flags of each item and
  // 0x1000 more on the last.
  t.SetEvenRowFlagged(3, 3, 1);
  ExpectItems(Items(t, 3), {{"0/2", 0x112, 1}, {"1/2", 0x190, 1}, {"1", 0x11D1, 0}});
}

TEST(RodPoserRows, CountingAndNumbering)
{
  TRodPoserType t;
  t.InitRows(1);
  t.SetItem(0, 0, "0", 3, ROD_COUNTED);
  t.SetItem(0, 1, "1", 3, ROD_COUNTED);
  // One bar at each node and three between them: 1 + 3 + 1 = 5. The 3 of the last item does not
  // count, as no stretch follows it.
  EXPECT_EQ(t.CountBars(0), 5);
  // Item 0 takes bars 0 to 3, its node and three in the stretch, so item 1 begins at 4.
  EXPECT_EQ(t.GetItemFirstBar(0, 1), 4);
  EXPECT_EQ(t.GetItemFirstBar(0, 2), -1);
  int item = -1, place = -1;
  // Place 0 is the node itself, so bar 2 is the second bar of the stretch after it.
  ASSERT_TRUE(t.FindBarItem(0, 2, item, place));
  EXPECT_EQ(item, 0);
  EXPECT_EQ(place, 2);
  ASSERT_TRUE(t.FindBarItem(0, 4, item, place));
  EXPECT_EQ(item, 1);
  EXPECT_EQ(place, 0);

  (*t.GetRow(0))[1]->m_flags |= ROD_CLOSED;
  EXPECT_EQ(t.CountBars(0), 7);

  // Numbered from the end: bar 0 is node "1", bars 1-3 the stretch of item
  // 0 backwards, bar 4 node "0".
  (*t.GetRow(0))[1]->m_flags &= ~ROD_CLOSED;
  (*t.GetRow(0))[0]->m_flags |= ROD_NUMBER_FROM_END;
  const struct {
    int bar, item, place;
  } backward[] = {{0, 1, 0}, {1, 0, 3}, {2, 0, 2}, {3, 0, 1}, {4, 0, 0}};
  for (const auto& b : backward) {
    ASSERT_TRUE(t.FindBarItem(0, b.bar, item, place)) << b.bar;
    EXPECT_EQ(item, b.item) << b.bar;
    EXPECT_EQ(place, b.place) << b.bar;
  }
  EXPECT_FALSE(t.FindBarItem(0, 5, item, place));

  EXPECT_EQ(t.CountBars(-1), 1);
  EXPECT_EQ(t.GetItemCount(-1), 1);
  EXPECT_EQ(t.GetRowAlignment(0), 1);
}

TEST(RodPoserRows, FixedDistancesAndLabels)
{
  TRodPoserSegm s;
  EXPECT_EQ(s.SetFixedDistances({0.05, 0.10}), 2);
  EXPECT_EQ(s.m_flags, ROD_FIXED);
  EXPECT_EQ(s.FormatLabel(), "Fix 2");
  double sum = 0;
  EXPECT_EQ(s.SumDistances(0, sum), 1);
  EXPECT_DOUBLE_EQ(sum, 0.05);
  EXPECT_EQ(s.SumDistances(1, sum), 1);
  EXPECT_DOUBLE_EQ(sum, 0.15);
  s.m_flags |= ROD_BACKWARDS;
  // Backwards, the index is mirrored: index 1 of two stands for the first position, 0.05, and
  // index 0 for the last, 0.15.
  EXPECT_EQ(s.SumDistances(1, sum), 1);
  EXPECT_DOUBLE_EQ(sum, 0.05);
  EXPECT_EQ(s.SumDistances(0, sum), 1);
  EXPECT_DOUBLE_EQ(sum, 0.15);
  // A refused index returns 0 and leaves the sum as it was.
  EXPECT_EQ(s.SumDistances(-1, sum), 0);
  EXPECT_DOUBLE_EQ(sum, 0.15);
  EXPECT_EQ(s.GetTotalDistance(sum), 1);
  EXPECT_DOUBLE_EQ(sum, 0.15);
  s.SetBarCount(4);
  // The count replaces the fixed distances but keeps the direction flag.
  EXPECT_EQ(s.m_flags, ROD_COUNTED | ROD_BACKWARDS);
  EXPECT_EQ(s.FormatLabel(), "4");
  EXPECT_EQ(s.GetBarCount(), 4);
}

TEST(RodPoserRows, FileFormAndDamagedData)
{
  TRodPoserType t;
  t.InitRows(2);
  t.SetItem(1, 0, "D1/D5", 2, ROD_COUNTED | ROD_GENERATED);
  CArchive out;
  t.Serialize(out);
  // Two rows: the first empty, the second with one item.
  ByteWriter w;
  w.I32(2).I32(0).I32(1).F64(0).Str("D1/D5").Raw({1, 0}).F64(2).I32(0x50);
  EXPECT_EQ(out.Bytes(), w.bytes);

  TRodPoserType read;
  CArchive in(w.bytes);
  read.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  ASSERT_EQ(read.GetRowCount(), 2);
  ExpectItems(Items(read, 1), {{"D1/D5", 0x50, 2}});

  // Every truncation and a huge count are refused and change nothing.
  for (std::size_t n = 1; n < w.bytes.size(); ++n) {
    // Cuts the data at every length short of the whole, so each field is missing or incomplete at
    // least once.
    CArchive cut(std::vector<std::uint8_t>(w.bytes.begin(), w.bytes.begin() + static_cast<long>(n)));
    EXPECT_THROW(read.Serialize(cut), CArchiveException) << n;
    // The rows are replaced only after a complete read, so a failed one leaves the two from
    // before.
    EXPECT_EQ(read.GetRowCount(), 2);
  }
  // A bar count no section could hold, or a negative one.
  for (double count : {-1.0, -6.7e153, 1e12}) {
    ByteWriter bad;
    bad.I32(1).I32(1).F64(0).Str("0").Raw({1, 0}).F64(count).I32(ROD_COUNTED);
    CArchive in2(bad.bytes);
    EXPECT_THROW(read.Serialize(in2), CArchiveException) << count;
    EXPECT_EQ(read.GetRowCount(), 2);
  }
  CArchive huge(ByteWriter().I32(0x7fffffff).bytes);
  EXPECT_THROW(read.Serialize(huge), CArchiveException);
  // A row count of 0 keeps the rows.
  CArchive none(ByteWriter().I32(0).bytes);
  read.Serialize(none);
  EXPECT_EQ(read.GetRowCount(), 2);

  // The clone owns its items: a label changed in the original must not show in it.
  auto clone = read.Clone();
  (*read.GetRow(1))[0]->m_label = "x";
  EXPECT_EQ((*clone->GetRow(1))[0]->m_label, "D1/D5");
}

// Numbered from the end with unequal stretches: the stretch before a node
// belongs to the item before it, so bar numbers walk back through it.
TEST(RodPoserRows, NumberedFromTheEndWithUnequalStretches)
{
  TRodPoserType t;
  t.InitRows(1);
  // The flag on the first item sets the direction for the whole row.
  t.SetItem(0, 0, "0", 2, ROD_COUNTED | ROD_NUMBER_FROM_END);
  t.SetItem(0, 1, "1/2", 3, ROD_COUNTED);
  t.SetItem(0, 2, "1", 0, ROD_COUNTED);
  EXPECT_EQ(t.CountBars(0), 8);
  const struct {
    int item, place;
  } want[] = {{2, 0}, {1, 3}, {1, 2}, {1, 1}, {1, 0}, {0, 2}, {0, 1}, {0, 0}};
  // The bars number 1 + 2 + 1 + 3 + 1 = 8. Bar 0 is the last node, bars 1 to 3 run back through
  // the stretch of item 1, bar 4 is its node, bars 5 and 6 the stretch of item 0, and bar 7 the
  // first node.
  for (int bar = 0; bar < 8; ++bar) {
    int item = -1, place = -1;
    ASSERT_TRUE(t.FindBarItem(0, bar, item, place)) << bar;
    EXPECT_EQ(item, want[bar].item) << bar;
    EXPECT_EQ(place, want[bar].place) << bar;
  }
  int item = -1, place = -1;
  EXPECT_FALSE(t.FindBarItem(0, 8, item, place));
}
