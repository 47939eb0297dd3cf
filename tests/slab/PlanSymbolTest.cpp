#include <gtest/gtest.h>

#include "foundation/RecordingDoubleDC.h"
#include "slab/SlabCatalogues.h"

namespace {

class PlanSymbol : public ::testing::Test {
protected:
  void SetUp() override { EnsureSlabCatalogues(); }
  void TearDown() override { ReleaseSlabCatalogues(); }

  std::vector<std::vector<double>> Lines(const RecordingDoubleDC& dc)
  {
    std::vector<std::vector<double>> lines;
    for (const DrawCall& call : dc.calls)
      if (call.op == "DrawLine")
        lines.push_back(call.values);
    return lines;
  }
};

void ExpectLine(const std::vector<double>& got, std::vector<double> expected)
{
  ASSERT_EQ(got.size(), 4u);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(got[i], expected[i], 1e-12) << i;
}

// Module 0.557: square half side 0.95 · 0.2785 = 0.264575; strokes from
// 0.0557 to 0.264575 − 0.0557 = 0.208875 on each diagonal.
constexpr double h = 0.264575, i = 0.0557, o = 0.208875;

TEST_F(PlanSymbol, WholeDomeInGreyDashes)
{
  RecordingDoubleDC dc;
  GetDomeEntry(6).DrawPlanSymbol(dc, {1, 2}, T2DRect(-10, -10, 10, 10));
  ASSERT_GE(dc.calls.size(), 2u);
  EXPECT_EQ(dc.calls[0].op, "SetColor");
  EXPECT_EQ(dc.calls[0].values[0], double(0x808080));
  EXPECT_EQ(dc.calls[1].op, "SetLineType");
  EXPECT_EQ(dc.calls[1].flag, 2);
  const auto lines = Lines(dc);
  ASSERT_EQ(lines.size(), 8u);
  ExpectLine(lines[0], {1 - h, 2 - h, 1 + h, 2 - h});
  ExpectLine(lines[1], {1 + h, 2 - h, 1 + h, 2 + h});
  ExpectLine(lines[4], {1 + i, 2 + i, 1 + o, 2 + o});
  ExpectLine(lines[6], {1 - i, 2 - i, 1 - o, 2 - o});
  // The context's own colour and solid lines afterwards.
  EXPECT_EQ(dc.calls[dc.calls.size() - 2].values[0], double(0xFF000000));
  EXPECT_EQ(dc.calls.back().flag, 0);
}

TEST_F(PlanSymbol, ClippedToTheSlab)
{
  const T2DRect slab(-2, -2, 2, 2);
  // Centre on the right edge: the right side and the two strokes towards +x
  // fall outside; top and bottom end at the edge.
  RecordingDoubleDC edge;
  GetDomeEntry(6).DrawPlanSymbol(edge, {2, 0}, slab);
  const auto lines = Lines(edge);
  ASSERT_EQ(lines.size(), 5u);
  ExpectLine(lines[0], {2 - h, -h, 2, -h});
  ExpectLine(lines[1], {2, h, 2 - h, h});
  ExpectLine(lines[2], {2 - h, h, 2 - h, -h});
  ExpectLine(lines[3], {2 - i, i, 2 - o, o});
  ExpectLine(lines[4], {2 - i, -i, 2 - o, -o});

  // More than half a module outside: nothing.
  RecordingDoubleDC outside;
  GetDomeEntry(6).DrawPlanSymbol(outside, {2.3, 0}, slab);
  EXPECT_TRUE(Lines(outside).empty());
}

} // namespace
