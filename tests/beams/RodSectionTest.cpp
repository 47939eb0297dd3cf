// A concrete beam's bars at an abscissa: the bar records of its section,
// the stations where the layout changes, the bar numbers taken along a
// stretch, and the bar editing that goes through them.
#include <gtest/gtest.h>

#include <algorithm>

#include "BeamFixture.h"
#include "RodFixture.h"
#include "foundation/Part.h"

namespace {

// The same side codes as in BarredBeam. A bar's key holds the side in its upper 16 bits and the
// bar's number in the lower, so bottom bar 1 is 0x80010001.
constexpr int kBottom = 0x8001;
constexpr int kTop = 0x8000;

} // namespace

TEST(RodSection, BarsAtAnAbscissa)
{
  BarredBeam b;
  struct Case {
    const char* what;
    double x;
    size_t bars;
  };
  // The end of a rod still counts as covered: at 4 m the two top bars are there with the three
  // bottom ones, at 4.5 m only the bottom ones remain.
  const Case cases[] = {
      {"at the start", 0, 5},        {"inside", 3, 5},     {"where the top bars end", 4, 5},
      {"past the top bars", 4.5, 3}, {"at the end", 6, 3},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(b.beam->GetRodPositionsAt(c.x, true, false)) << c.what;
    EXPECT_EQ(b.Records().size(), c.bars) << c.what;
  }
  ASSERT_TRUE(b.beam->GetRodPositionsAt(3, true, false));
  // Refers to the section's own array, which each call refills rather than extends, so these
  // checks must come before the next GetRodPositionsAt.
  const TRodArray& r = b.Records();
  const double expected[5][2] = {
      {-0.112, -0.212}, {0, -0.212}, {0.112, -0.212}, {-0.114, 0.214}, {0.114, 0.214}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(r[i].x, expected[i][0], 1e-12) << i;
    EXPECT_NEAR(r[i].y, expected[i][1], 1e-12) << i;
  }
  // The record points to the rod through its link interface, so the rod is cast to that base
  // before the addresses are compared.
  EXPECT_EQ(r[1].barLink, static_cast<ISteelRodLink*>(b.bottom));
  EXPECT_EQ(r[1].firstIndex, 1);
  EXPECT_EQ(r[1].rowCode, kBottom << 16 | 1);
  EXPECT_EQ(r[1].secondRowCode, kBottom);
  EXPECT_EQ(r[4].d, 12);

  // A piece that does not count for the section only when asked for.
  b.Add(0, 6, 0x8002, {Bar(0.12, 0, 12, 0x8002 << 16)}, rpHook);
  ASSERT_TRUE(b.beam->GetRodPositionsAt(3, true, false));
  EXPECT_EQ(b.Records().size(), 5u);
  ASSERT_TRUE(b.beam->GetRodPositionsAt(3, false, false));
  EXPECT_EQ(b.Records().size(), 5u);
  ASSERT_TRUE(b.beam->GetRodPositionsAt(3, false, true));
  EXPECT_EQ(b.Records().size(), 6u);

  // No links, no section: false.
  ConcreteFrame bare;
  TConcreteBeam* plain = bare.Beam(bare.Node(0, 0, 0), bare.Node(6, 0, 0));
  // This beam was given neither bars nor a concrete section.
  EXPECT_FALSE(plain->GetRodPositionsAt(3, true, false));
}

TEST(RodSection, BreakPoints)
{
  BarredBeam b;
  struct Case {
    const char* what;
    bool split;
    std::vector<double> stations;
  };
  // A split station becomes a pair 1e-5 to either side, so 4 gives 3.99999 and 4.00001 and the
  // bars can be read just before and just after the change. The beam's ends stay single.
  const Case withTop[] = {
      {"plain", false, {0, 4, 6}},
      {"split", true, {0, 3.99999, 4.00001, 6}},
  };
  for (const Case& c : withTop) {
    // The old value 9 must be gone afterwards, as the list is replaced.
    std::vector<double> out = {9};
    EXPECT_EQ(b.beam->CollectRodBreakPoints(out, c.split), 1) << c.what;
    ASSERT_EQ(out.size(), c.stations.size()) << c.what;
    for (size_t i = 0; i < out.size(); ++i)
      EXPECT_NEAR(out[i], c.stations[i], 1e-12) << c.what << " " << i;
  }
  // Full-length bars only: the two ends, split or not.
  b.beam->RemoveLink(b.top);
  for (bool split : {false, true}) {
    std::vector<double> out;
    b.beam->CollectRodBreakPoints(out, split);
    EXPECT_EQ(out, (std::vector<double>{0, 6})) << split;
  }
  ConcreteFrame bare;
  TConcreteBeam* plain = bare.Beam(bare.Node(0, 0, 0), bare.Node(6, 0, 0));
  std::vector<double> out = {1};
  EXPECT_EQ(plain->CollectRodBreakPoints(out, false), 0);
  EXPECT_TRUE(out.empty());
}

// The stretch is given as fractions of the beam's length: 0.5 is 3 m, where the top bars still
// run, and 0.7 is 4.2 m, past their end at 4 m. The result is true when no bar of that side is
// met; otherwise the numbers from the low half of the keys go into `out`.
TEST(RodSection, BarNumbersTakenAlongAStretch)
{
  BarredBeam b;
  std::vector<unsigned> out;
  EXPECT_FALSE(b.beam->GetRodPositionsInRange(0, 1, nullptr, kBottom, 16, out));
  EXPECT_EQ(out, (std::vector<unsigned>{0, 1, 2}));
  out.clear();
  EXPECT_FALSE(b.beam->GetRodPositionsInRange(0.5, 1, nullptr, kTop, 12, out));
  EXPECT_EQ(out, (std::vector<unsigned>{0, 1})) << "the top bars reach 4 m";
  out.clear();
  EXPECT_TRUE(b.beam->GetRodPositionsInRange(0.7, 1, nullptr, kTop, 12, out));
  out.clear();
  EXPECT_TRUE(b.beam->GetRodPositionsInRange(0.7, 1.0, nullptr, 0x8002, 12, out));
  // Both ends at 0 (or at 1): at once.
  out = {5};
  // An empty stretch is answered without looking at the bars: at 0 the result is false and `out`
  // keeps its 5, at 1 it is true even though the bottom bars reach that end.
  EXPECT_FALSE(b.beam->GetRodPositionsInRange(0, 0, nullptr, kBottom, 16, out));
  EXPECT_EQ(out, std::vector<unsigned>{5});
  out.clear();
  EXPECT_TRUE(b.beam->GetRodPositionsInRange(1, 1, nullptr, kBottom, 16, out));
}

TEST(RodSection, DefinitionGroupsAndBarsAtPoints)
{
  BarredBeam b;
  std::vector<TRodDefGroup*> groups;
  // The groups are handed over as raw pointers that the caller must delete, as done below. They
  // come one per side, in the order the rods were linked.
  ASSERT_TRUE(b.beam->BuildRodDefGroupsAt(3, groups));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0]->GetSideCode(), kBottom);
  ASSERT_EQ(groups[0]->GetDefs().size(), 3u);
  EXPECT_NEAR(groups[0]->GetDefs()[2].position.x, 0.112, 1e-12);
  EXPECT_EQ(groups[0]->GetDefs()[2].key, kBottom << 16 | 2);
  EXPECT_EQ(groups[0]->GetDefs()[2].diameter, 16);
  EXPECT_EQ(groups[1]->GetSideCode(), kTop);
  for (TRodDefGroup* g : groups)
    delete g;

  // The index counts within the rod found, so the second bottom bar and the second top bar both
  // give 1.
  int index = -1;
  EXPECT_EQ(b.beam->FindRodAtPoint(3, {0, -0.212}, index), b.bottom);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(b.beam->FindRodAtPoint(3, {0.114, 0.214}, index), b.top);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(b.beam->FindRodAtPoint(5, {0.114, 0.214}, index), nullptr) << "the top bars end at 4 m";
  // Between two bars: the 16 mm bars at 0 and 0.112 reach only 0.008 from their centres.
  EXPECT_EQ(b.beam->FindRodAtPoint(3, {0.05, -0.212}, index), nullptr);

  // A rod already in the list is not added again, and the result counts only the new ones.
  std::vector<TSteelRod*> rods = {b.top};
  EXPECT_EQ(b.beam->CollectRods(rods), 1);
  EXPECT_EQ(rods, (std::vector<TSteelRod*>{b.top, b.bottom}));
}

TEST(RodSection, SplitAtASection)
{
  BarredBeam b;
  TSteelRod* out[2] = {};
  struct Case {
    const char* what;
    double a;
    bool flag;
    bool split;
  };
  // The first three are refused and must leave the rod whole for the last, the only one that
  // splits it. With a lap of 1.0, half is 0.5, so 0.4 is too near the start.
  const Case cases[] = {
      {"at the rod's end", 6, false, false},
      {"at its start", 0, false, false},
      {"within half the lap of the start", 0.4, true, false},
      {"inside", 2, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(b.bottom->SplitAtBeamSection(b.beam, c.a, out, 1.0, c.flag), c.split) << c.what;
    if (!c.split)
      continue;
    std::unique_ptr<TSteelRod> first(out[0]), second(out[1]);
    // Each part is lengthened by half the lap: 2 + 0.5 and 4 + 0.5, together 7 m from a 6 m rod.
    EXPECT_NEAR(first->GetLength(true), 2.5, 1e-9);
    EXPECT_NEAR(second->GetLength(true), 4.5, 1e-9);
    // Both are linked to the beam.
    std::vector<TEntity*> linked;
    second->CollectLinkedBeams(linked);
    EXPECT_EQ(linked, std::vector<TEntity*>{b.beam});
    // The beam outlives these two rods, so they are unlinked before the unique_ptrs free them;
    // otherwise it would keep links to deleted rods.
    second->UnlinkFromBeams();
    first->UnlinkFromBeams();
  }
}

TEST(RodSection, CoincidentBarsAndRemoval)
{
  BarredBeam b;
  // A new bottom bar over the last 2 m with bars 1 and 5: bar 1 is laid.
  auto rod =
      StraightRod(4, 6, {Bar(0, -0.212, 16, kBottom << 16 | 1), Bar(0.05, -0.212, 16, kBottom << 16 | 5)},
                  b.SectionFrame());
  rod->SideCode = kBottom;
  rod->SetOwnerBeam(b.beam);
  // Unlike the rods of BarredBeam, this one is owned by the beam but never added to its links, so
  // it is compared with the bars already laid there.
  EXPECT_TRUE(rod->RemoveCoincidentBars({b.beam}));
  ASSERT_EQ(rod->Groups.size(), 1u);
  ASSERT_EQ(rod->Groups[0]->GetFirstDefs()->size(), 1u);
  EXPECT_EQ(rod->Groups[0]->GetFirstDefs()->front().key, kBottom << 16 | 5);
  // Only laid bars: nothing is left.
  auto laid = StraightRod(4, 6, {Bar(0, -0.212, 16, kBottom << 16 | 2)}, b.SectionFrame());
  laid->SideCode = kBottom;
  laid->SetOwnerBeam(b.beam);
  // False means that no bar is left, and the emptied group is dropped as well.
  EXPECT_FALSE(laid->RemoveCoincidentBars({b.beam}));
  EXPECT_TRUE(laid->Groups.empty());

  // Removing the bars: unlinked and gone from their part.
  const size_t before = b.part->GetEntities().size();
  b.beam->RemoveReinforcement(1, nullptr);
  EXPECT_TRUE(b.beam->GetLinks().empty());
  EXPECT_EQ(b.part->GetEntities().size(), before - 2);
}
