/*
 * Checks how TResizeLayout moves controls when their owner changes size, and which size limits it
 * reports for that owner. The layout tests follow one order: Init sets the starting size, AddItem
 * registers controls with a ratio for each edge, and Layout takes the new size and returns the
 * moves. Layout also stores the new size once there are items, and both the next Layout call and
 * GetMinMaxInfo work from that stored size.
 */
#include <gtest/gtest.h>

#include "foundation/ResizeLayout.h"

namespace {

struct AnchorCase {
  const char* name;
  TResizeRatios ratios;
  // Control at (10,20)-(110,45) in a 300 x 200 owner grown by (+40, +30).
  TResizeRect expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const AnchorCase& c, std::ostream* os)
{
  *os << c.name;
}

class Anchors : public testing::TestWithParam<AnchorCase> {};

TEST_P(Anchors, EdgesFollowTheirFractionOfTheChange)
{
  const AnchorCase& c = GetParam();
  TResizeLayout layout;
  layout.Init(300, 200);
  layout.AddItem(1001, c.ratios, {10, 20, 110, 45});
  const auto moves = layout.Layout(340, 230);
  // The stored rect is compared exactly, which works because the ratios 0, 0.5 and 1 of the
  // changes 40 and 30 have exact floating-point results.
  EXPECT_EQ(layout.GetItems()[0].rect, c.expected);
  if (c.expected == TResizeRect{10, 20, 110, 45}) {
    // An item whose edges all keep their place must give no move at all, not a move to the old
    // position.
    EXPECT_TRUE(moves.empty());
  } else {
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].x, static_cast<int>(c.expected.left));
    EXPECT_EQ(moves[0].y, static_cast<int>(c.expected.top));
    EXPECT_EQ(moves[0].width, static_cast<int>(c.expected.right - c.expected.left));
    EXPECT_EQ(moves[0].height, static_cast<int>(c.expected.bottom - c.expected.top));
  }
}

// Each edge shifts by its own ratio times the change of its axis. For StaysCentred, left and right
// both gain 0.5 * 40 = 20, so 10 and 110 become 30 and 130 and the width stays 100.
INSTANTIATE_TEST_SUITE_P(ResizeLayout, Anchors,
                         testing::Values(AnchorCase{"StaysPut", {0, 0, 0, 0}, {10, 20, 110, 45}},
                                         AnchorCase{"MovesWithBottomRight", {1, 1, 1, 1}, {50, 50, 150, 75}},
                                         AnchorCase{"Stretches", {0, 0, 1, 1}, {10, 20, 150, 75}},
                                         AnchorCase{"StretchesHorizontally", {0, 0, 1, 0}, {10, 20, 150, 45}},
                                         AnchorCase{"StaysCentred", {0.5f, 0, 0.5f, 0}, {30, 20, 130, 45}},
                                         AnchorCase{"MovesDownOnly", {0, 1, 0, 1}, {10, 50, 110, 75}}),
                         [](const testing::TestParamInfo<AnchorCase>& info) { return info.param.name; });

TEST(ResizeLayout, SameIdTwiceAddsTheRatios)
{
  TResizeLayout layout;
  layout.Init(300, 200);
  EXPECT_EQ(layout.AddItem(7, {0, 0, 0.5f, 0}, {0, 0, 100, 20}), 0u);
  // The second call finds id 7 and adds to its ratios, but its rectangle is dropped. The right
  // ratio becomes 0.5 + 0.5 = 1, so widening by 60 takes the right edge from 100 to 160.
  EXPECT_EQ(layout.AddItem(7, {0, 0, 0.5f, 0}, {5, 5, 6, 6}), 0u);
  ASSERT_EQ(layout.GetItems().size(), 1u);
  layout.Layout(360, 200);
  EXPECT_EQ(layout.GetItems()[0].rect, (TResizeRect{0, 0, 160, 20}));
  // A window item is appended even with the same id; AddItem then finds
  // the first one.
  layout.AddWindowItem(7, {1, 1, 1, 1}, {0, 0, 1, 1});
  EXPECT_EQ(layout.GetItems().size(), 2u);
  EXPECT_EQ(layout.AddItem(7, {0, 1, 0, 0}, {}), 0u);
}

TEST(ResizeLayout, FractionsAccumulateAndPositionsAreTruncated)
{
  TResizeLayout layout;
  layout.Init(300, 200);
  layout.AddItem(1, {0.5f, 0, 0.5f, 0}, {10, 0, 50, 10});
  // The stored edges become 10.5 and 50.5, while the move carries whole numbers. If the truncated
  // 10 were stored instead, the second one-pixel step would again end at 10 and the control would
  // lag behind its owner.
  auto moves = layout.Layout(301, 200);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].x, 10); // 10.5
  EXPECT_EQ(moves[0].width, 40);
  moves = layout.Layout(302, 200);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].x, 11); // two half pixels make one
  // Shrinking back returns exactly.
  moves = layout.Layout(300, 200);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].x, 10);
}

TEST(ResizeLayout, OnlyChangedControlsMoveAndLastSizeFollows)
{
  TResizeLayout layout;
  layout.Init(300, 200);
  layout.AddItem(1, {0, 0, 0, 0}, {0, 0, 10, 10});
  layout.AddItem(2, {0, 1, 0, 1}, {0, 50, 10, 60});
  auto moves = layout.Layout(400, 200); // width only: item 2 does not move
  EXPECT_TRUE(moves.empty());
  // The size is stored even though nothing moved. The next call therefore sees a change of 0 by
  // 10, which takes item 2 from y = 50 to 60.
  EXPECT_EQ(layout.GetLastWidth(), 400);
  moves = layout.Layout(400, 210);
  ASSERT_EQ(moves.size(), 1u);
  // The move names the item by its position in the list, 1, not by its id, 2.
  EXPECT_EQ(moves[0].item, 1u);
  EXPECT_EQ(moves[0].y, 60);
}

TEST(ResizeLayout, WithoutItemsNothingMovesAndNothingIsRemembered)
{
  TResizeLayout layout;
  layout.Init(300, 200);
  EXPECT_TRUE(layout.Layout(500, 500).empty());
  EXPECT_EQ(layout.GetLastWidth(), 300);
  EXPECT_EQ(layout.GetLastHeight(), 200);
}

struct MinMaxCase {
  const char* name;
  int flags;
  TMinMaxInfo expected;
};

void PrintTo(const MinMaxCase& c, std::ostream* os)
{
  *os << c.name;
}

class MinMax : public testing::TestWithParam<MinMaxCase> {};

TEST_P(MinMax, LimitsFromFlagsAndInitialSize)
{
  const MinMaxCase& c = GetParam();
  TResizeLayout layout(c.flags);
  layout.Init(300, 200);
  // An item is needed here, because Layout on an empty list does not store the new size and the
  // fixed limits would then stay at 300 and 200.
  layout.AddItem(1, {}, {});
  layout.Layout(320, 240); // the dialog was made larger before the limits are asked
  TMinMaxInfo info;
  layout.GetMinMaxInfo(info);
  const TMinMaxInfo& e = c.expected;
  EXPECT_EQ(info.minTrackWidth, e.minTrackWidth);
  EXPECT_EQ(info.minTrackHeight, e.minTrackHeight);
  EXPECT_EQ(info.maxTrackWidth, e.maxTrackWidth);
  EXPECT_EQ(info.maxTrackHeight, e.maxTrackHeight);
  EXPECT_EQ(info.maxSizeWidth, e.maxSizeWidth);
  EXPECT_EQ(info.maxSizeHeight, e.maxSizeHeight);
}

// The minimum comes from the size given to Init, 300 x 200, while a fixed dimension uses the last
// size laid out, 320 or 240. An expected -1 means that no limit is set.
INSTANTIATE_TEST_SUITE_P(
    ResizeLayout, MinMax,
    testing::Values(MinMaxCase{"InitialSizeIsTheMinimum", 0, {-1, -1, 300, 200, -1, -1}},
                    MinMaxCase{"NoMinimum", RSZ_NOMINSIZE, {-1, -1, -1, -1, -1, -1}},
                    MinMaxCase{"FixedWidth", RSZ_FIXEDWIDTH, {320, -1, 300, 200, 320, -1}},
                    MinMaxCase{"FixedHeight", RSZ_FIXEDHEIGHT | RSZ_NOMINSIZE, {-1, 240, -1, -1, -1, 240}}),
    [](const testing::TestParamInfo<MinMaxCase>& info) { return info.param.name; });

TEST(ResizeLayout, StoredMaximumWinsOverFixedWidth)
{
  TResizeLayout layout(RSZ_FIXEDWIDTH);
  layout.Init(300, 200);
  // The 0 for the height sets no limit, so maxTrackHeight stays -1. The stored 500 replaces the
  // fixed width only in maxTrackWidth; maxSizeWidth keeps the current 300.
  layout.SetMaxTrackSize(500, 0);
  TMinMaxInfo info;
  layout.GetMinMaxInfo(info);
  EXPECT_EQ(info.maxTrackWidth, 500);
  EXPECT_EQ(info.maxSizeWidth, 300);
  EXPECT_EQ(info.maxTrackHeight, -1);
}

TEST(ResizeLayout, NotInitialisedHasNoFixedSize)
{
  TResizeLayout layout(RSZ_FIXEDWIDTH | RSZ_FIXEDHEIGHT);
  TMinMaxInfo info;
  layout.GetMinMaxInfo(info);
  EXPECT_EQ(info.maxTrackWidth, -1);
  EXPECT_EQ(info.maxTrackHeight, -1);
  EXPECT_EQ(info.minTrackWidth, -1);
}

} // namespace
