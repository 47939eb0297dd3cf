/*
 * Checks how a beam's stirrup groups, kept in numbered lists of relative stretches, answer in
 * metres along the beam. Each test builds a GroupedBeam, whose stretches become groups of list 0,
 * then queries or edits it through the beam. The queries cover group bounds and the groups at an
 * abscissa; the edits cover resizing a group and removing reinforcement.
 */
#include <gtest/gtest.h>

#include "BeamFixture.h"
#include "femodel/ExtBeamData.h"

namespace {

// A beam of the length along X with groups over the relative stretches of
// list 0.
struct GroupedBeam {
  ConcreteFrame frame;
  TConcreteBeam* beam;
  GroupedBeam(double length, const std::vector<std::pair<double, double>>& stretches)
  {
    beam = frame.Beam(frame.Node(0, 0, 0), frame.Node(length, 0, 0));
    for (const auto& [start, end] : stretches)
      beam->AddHangerGroup(0, std::make_unique<THangerGroup>())->SetRange(start, end);
  }
  // Needs list 0 to exist: RemoveReinforcement(2, ...) leaves no lists to index.
  THangerGroupList& List() { return *beam->GetHangerGroupLists()[0]; }
};

} // namespace

TEST(SectionReinforcement, StirrupStations)
{
  GroupedBeam g(6.0, {{0.5 / 6, 2.0 / 6}, {2.0 / 6, 5.0 / 6}});
  std::vector<double> x;
  EXPECT_EQ(g.beam->GetHangerGroupBounds(x, true), 1);
  // The groups run 0.5 to 2 m and 2 to 5 m. With true, their shared bound comes back as two
  // stations 1e-5 m either side of 2; with false it is the single station 2.
  const std::vector<double> split = {0.5, 1.99999, 2.00001, 5.0};
  ASSERT_EQ(x.size(), split.size());
  for (size_t i = 0; i < x.size(); ++i)
    EXPECT_NEAR(x[i], split[i], 1e-12) << i;
  g.beam->GetHangerGroupBounds(x, false);
  ASSERT_EQ(x.size(), 3u);
  EXPECT_NEAR(x[1], 2.0, 1e-12);
  // Only the first list counts; none gives nothing.
  g.beam->AddHangerGroup(1, std::make_unique<THangerGroup>())->SetRange(0, 1);
  g.beam->GetHangerGroupBounds(x, false);
  EXPECT_EQ(x.size(), 3u);
  GroupedBeam bare(6.0, {});
  // A stale value put in first shows that the call clears the vector even when there are no
  // groups.
  x = {1};
  EXPECT_EQ(bare.beam->GetHangerGroupBounds(x, true), 1);
  EXPECT_TRUE(x.empty());
}

TEST(SectionReinforcement, GroupsCoveringAnAbscissa)
{
  GroupedBeam g(6.0, {{0, 2.0 / 6}, {2.0 / 6, 1}});
  THangerGroup* other = g.beam->AddHangerGroup(1, std::make_unique<THangerGroup>());
  // On 6 m this is 3 to 4.5 m.
  other->SetRange(0.5, 0.75);
  THangerGroupList& list = g.List();
  struct Case {
    double x;
    std::vector<THangerGroup*> expected;
  };
  const Case cases[] = {
      {0, {list[0]}},
      {2.0, {list[1]}},
      {3.0, {list[1], other}},
      // The last group of a list counts at its end too.
      {4.5, {list[1], other}},
      {5.0, {list[1]}},
      {6.0, {list[1]}},
      {6.5, {}},
  };
  for (const Case& c : cases) {
    // Starting with a leftover group proves that the output is replaced, not appended to.
    std::vector<THangerGroup*> out{list[0]};
    EXPECT_EQ(g.beam->FindHangerGroupsAt(c.x, out), !c.expected.empty()) << c.x;
    EXPECT_EQ(out, c.expected) << c.x;
  }
  // No concrete section: nothing to prepare.
  EXPECT_FALSE(g.beam->PrepareSectionStirrupsAt(1.0));
}

// Groups [0, 0.3], [0.3, 0.7], [0.7, 1] of a 10 m beam.
TEST(SectionReinforcement, StirrupGroupLengths)
{
  struct Case {
    const char* what;
    int list;
    double length;
    std::vector<unsigned> selected;
    bool applied;
    std::vector<std::pair<double, double>> expected;
  };
  const std::vector<std::pair<double, double>> unchanged = {{0, 0.3}, {0.3, 0.7}, {0.7, 1}};
  const Case cases[] = {
      {"middle to 3 m", 0, 3, {1}, true, {{0, 0.35}, {0.35, 0.65}, {0.65, 1}}},
      {"first to 2 m", 0, 2, {0}, true, {{0, 0.2}, {0.2, 0.7}, {0.7, 1}}},
      {"last to 2 m", 0, 2, {2}, true, {{0, 0.3}, {0.3, 0.8}, {0.8, 1}}},
      {"middle to 5 m", 0, 5, {1}, false, unchanged},
      {"all three to 4 m", 0, 4, {0, 1, 2}, false, unchanged},
      {"nothing selected", 0, 3, {}, false, unchanged},
      {"no such list", 1, 3, {1}, false, unchanged},
      {"no such group", 0, 3, {3}, false, unchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh beam per row, as an applied length changes the neighbours too.
    GroupedBeam g(10.0, unchanged);
    EXPECT_EQ(g.beam->SetHangerGroupLength(c.list, c.length, c.selected), c.applied);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(g.List()[i]->GetRelativeStart(), c.expected[i].first, 1e-12) << i;
      EXPECT_NEAR(g.List()[i]->GetRelativeEnd(), c.expected[i].second, 1e-12) << i;
    }
  }
  GroupedBeam single(10.0, {{0, 1}});
  EXPECT_FALSE(single.beam->SetHangerGroupLength(0, 5, {0}));
}

TEST(SectionReinforcement, RemovingTheStirrups)
{
  GroupedBeam g(6.0, {{0, 0.5}, {0.5, 1}});
  g.beam->AddHangerGroup(2, std::make_unique<THangerGroup>());
  THangerGroup* first = g.List()[0];
  // A beam linked to a group drops its link.
  g.beam->AddLink(first, 1);
  g.beam->SetExtBeamData(0, std::make_unique<TExtBeamData>());
  // Set to verified so that the fall back to kStateToVerify can be seen.
  g.beam->GetRecord(0)->SetState(kStateVerified);
  // With 1 the three lists stay and only the state is seen to change; with 2 the lists and the
  // link go.
  EXPECT_EQ(g.beam->RemoveReinforcement(1, nullptr), 1);
  EXPECT_EQ(g.beam->GetHangerGroupLists().size(), 3u);
  EXPECT_EQ(g.beam->GetRecord(0)->GetState(), kStateToVerify);
  EXPECT_EQ(g.beam->RemoveReinforcement(2, nullptr), 1);
  EXPECT_TRUE(g.beam->GetHangerGroupLists().empty());
  const TParameterList& links = g.beam->GetLinks();
  EXPECT_TRUE(links.empty());
}
