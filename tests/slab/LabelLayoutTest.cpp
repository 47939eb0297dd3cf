// Label placement on a 200 × 100 pixel frame with a legend at its right.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "slab/LabelLayout.h"
#include "slab/SlabUnits.h"

namespace {

const CRect kFrame{0, 0, 200, 100};
const CRect kLegend{150, 0, 200, 60};

TEST(LabelLayout, LabelsStayInsideClearOfTheLegendAndOfEachOther)
{
  const struct {
    const char* what;
    std::vector<SLabelRequest> labels;
  } cases[] = {
      {"off the right edge, over the legend", {{{190, 10}, {60, 16}}}},
      {"below the frame", {{{50, 95}, {60, 16}}}},
      {"two on one point", {{{60, 40}, {60, 16}}, {{60, 40}, {60, 16}}}},
      {"three on the legend's corner", {{{150, 55}, {40, 16}}, {{150, 55}, {40, 16}}, {{150, 55}, {40, 16}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<CRect> boxes = PlaceLabels(kFrame, {kLegend}, c.labels);
    ASSERT_EQ(boxes.size(), c.labels.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_TRUE(BoxInside(boxes[i], kFrame));
      EXPECT_FALSE(BoxesOverlap(boxes[i], kLegend));
      EXPECT_EQ(boxes[i].right - boxes[i].left, c.labels[i].size.cx);
      for (size_t j = 0; j < i; ++j)
        EXPECT_FALSE(BoxesOverlap(boxes[i], boxes[j])) << i << " and " << j;
    }
  }
}

// Pixels between two boxes along the axis that parts them; negative when
// they overlap.
int Separation(const CRect& a, const CRect& b)
{
  return std::max({b.left - a.right, a.left - b.right, b.top - a.bottom, a.top - b.bottom});
}

// Two texts side by side read as one: with a gap asked for, labels keep it
// from each other and from the legend, also where they would touch.
TEST(LabelLayout, LabelsKeepTheGapAskedFor)
{
  const struct {
    const char* what;
    std::vector<SLabelRequest> labels;
  } cases[] = {
      {"two on one point", {{{60, 40}, {60, 16}}, {{60, 40}, {60, 16}}}},
      {"touching side by side", {{{40, 40}, {40, 16}}, {{80, 40}, {40, 16}}}},
      {"touching the legend", {{{130, 20}, {40, 16}}}},
  };
  for (int gap : {0, 6}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", gap " << gap);
      const std::vector<CRect> boxes = PlaceLabels(kFrame, {kLegend}, c.labels, gap);
      ASSERT_EQ(boxes.size(), c.labels.size());
      for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_TRUE(BoxInside(boxes[i], kFrame));
        EXPECT_GE(Separation(boxes[i], kLegend), gap);
        for (size_t j = 0; j < i; ++j)
          EXPECT_GE(Separation(boxes[i], boxes[j]), gap) << i << " and " << j;
      }
    }
  }
}

TEST(LabelLayout, AFreeLabelStaysWhereItWasAsked)
{
  const std::vector<CRect> boxes = PlaceLabels(kFrame, {kLegend}, {{{60, 40}, {40, 16}}});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].left, 40);
  EXPECT_EQ(boxes[0].top, 40);
}

// Fixed notation with three significant figures or more, two decimals at
// least; nought never negative, no exponent.
TEST(ReadableNumbers, FixedNotationWithThreeFigures)
{
  const struct {
    double value;
    int least;
    const char* text;
  } cases[] = {{8840.1, 2, "8840.10"},       {39.32277, 2, "39.32"},       {0.000609, 2, "0.000609"},
               {-0.5, 2, "-0.500"},          {-0.0005787, 2, "-0.000579"}, {4.88e-18 - 4.88e-18, 2, "0.00"},
               {-1e-9, 2, "-0.00000000100"}, {1234567.0, 2, "1234567.00"}, {0.01, 3, "0.0100"},
               {100, 3, "100.000"},          {-0.000123, 2, "-0.000123"}};
  for (const auto& c : cases)
    EXPECT_EQ(FormatReadable(c.value, c.least), c.text) << c.value;
  // Below fifteen decimals a value rounds to a plain nought.
  EXPECT_EQ(FormatReadable(-1e-20), "0.00");
}

// A field is uniform when its extremes read alike at the decimals that
// show them: the solver's rigid settlement differs in its last bits.
TEST(ReadableNumbers, ExtremesThatReadAlike)
{
  const struct {
    double a, b;
    bool alike;
  } cases[] = {
      {-0.5, -0.5 * (1 + 1e-15), true}, {0.005, 0.005 + 1e-18, true}, {0, 3e-16, true}, {-0.5, -0.501, false},
      {0.005, 0.00501, false},          {0.9999999, 1.0000001, true}, {0, 1e-5, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(ReadAlike(c.a, c.b), c.alike) << c.a << " " << c.b;
    EXPECT_EQ(ReadAlike(c.b, c.a), c.alike) << c.b << " " << c.a;
  }
}

} // namespace
