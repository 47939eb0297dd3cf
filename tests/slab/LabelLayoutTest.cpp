// Label placement inside a picture's frame with a legend at its right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// A label that its place does not free moves to the nearest free place on
// the grid of half its size, the higher and then the lefter of places as
// near: where the pictures of small layouts put their labels, which they
// keep (each box as left, top, right, bottom).
TEST(LabelLayout, ACrowdedLabelTakesTheNearestFreePlace)
{
  const struct {
    const char* what;
    int gap;
    std::vector<SLabelRequest> labels;
    std::vector<CRect> boxes;
  } cases[] = {
      {"two on one point",
       0,
       {{{60, 40}, {60, 16}}, {{60, 40}, {60, 16}}},
       {{30, 40, 90, 56}, {30, 24, 90, 40}}},
      {"two on one point, 6 apart",
       6,
       {{{60, 40}, {60, 16}}, {{60, 40}, {60, 16}}},
       {{30, 40, 90, 56}, {30, 16, 90, 32}}},
      {"three on one point",
       0,
       {{{60, 40}, {40, 16}}, {{60, 40}, {40, 16}}, {{60, 40}, {40, 16}}},
       {{40, 40, 80, 56}, {40, 24, 80, 40}, {40, 56, 80, 72}}},
      {"on the legend", 0, {{{160, 20}, {40, 16}}}, {{100, 20, 140, 36}}},
      {"off the right edge, over the legend", 0, {{{190, 10}, {60, 16}}}, {{140, 66, 200, 82}}},
      {"three on the legend's corner",
       0,
       {{{150, 55}, {40, 16}}, {{150, 55}, {40, 16}}, {{150, 55}, {40, 16}}},
       {{130, 63, 170, 79}, {110, 47, 150, 63}, {130, 79, 170, 95}}},
      {"a row closer than its widths",
       0,
       {{{30, 40}, {24, 12}}, {{42, 40}, {24, 12}}, {{54, 40}, {24, 12}}, {{66, 40}, {24, 12}}},
       {{18, 40, 42, 52}, {30, 28, 54, 40}, {42, 40, 66, 52}, {54, 28, 78, 40}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<CRect> boxes = PlaceLabels(kFrame, {kLegend}, c.labels, c.gap);
    ASSERT_EQ(boxes.size(), c.boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_EQ(boxes[i].left, c.boxes[i].left) << i;
      EXPECT_EQ(boxes[i].top, c.boxes[i].top) << i;
      EXPECT_EQ(boxes[i].right, c.boxes[i].right) << i;
      EXPECT_EQ(boxes[i].bottom, c.boxes[i].bottom) << i;
    }
  }
}

// How far a box stands from where its label was asked, in its own widths
// and heights along each axis.
double SizesAway(const CRect& box, const SLabelRequest& label)
{
  const double dx = (box.left + box.right) / 2.0 - label.anchor.x, dy = box.top - label.anchor.y;
  return std::max(std::abs(dx) / label.size.cx, std::abs(dy) / label.size.cy);
}

// Rows of numbers wider than the bays they name, as a warehouse's racks
// give them in a report picture (640 × 480, 24 × 12 pixel numbers), placed
// rack after rack by one placer as the plan draws them: where there is
// room by them, every number is free of the others and of the legend,
// inside the picture, none farther from its bay than the placer reaches
// (16 of its sizes either way) and most within one or two; a number that
// is free where it is asked stays there.
TEST(LabelLayout, CrowdedNumbersStayFreeAndNearTheirPoints)
{
  const CRect frame{0, 0, 640, 480};
  const CRect legend{560, 0, 640, 200};
  const struct {
    const char* what;
    int rows, bays, bay, pitch; // pixels between bays and between rows
  } cases[] = {
      {"a rack with bays half a number wide", 1, 30, 12, 60},
      {"racks back to back", 2, 20, 12, 14},
      {"twelve rows in a field", 12, 24, 16, 34},
      {"rows reaching the picture's edge and the legend", 6, 40, 16, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TLabelPlacer placer;
    placer.Avoid(legend);
    std::vector<SLabelRequest> asked;
    std::vector<CRect> boxes;
    for (int r = 0; r < c.rows; ++r) {
      std::vector<SLabelRequest> rack;
      for (int b = 0; b < c.bays; ++b)
        rack.push_back({{8 + c.bay / 2 + b * c.bay, 20 + r * c.pitch}, {24, 12}});
      const std::vector<CRect> placed = placer.Place(frame, rack);
      asked.insert(asked.end(), rack.begin(), rack.end());
      boxes.insert(boxes.end(), placed.begin(), placed.end());
    }
    ASSERT_EQ(boxes.size(), asked.size());
    EXPECT_EQ(placer.Placed().size(), asked.size());
    double away = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_TRUE(BoxInside(boxes[i], frame)) << i;
      EXPECT_FALSE(BoxesOverlap(boxes[i], legend)) << i;
      EXPECT_LE(SizesAway(boxes[i], asked[i]), 16) << i;
      away += SizesAway(boxes[i], asked[i]);
      const CRect wanted{asked[i].anchor.x - 12, asked[i].anchor.y, asked[i].anchor.x + 12,
                         asked[i].anchor.y + 12};
      bool free = BoxInside(wanted, frame) && !BoxesOverlap(wanted, legend);
      for (size_t j = 0; j < i; ++j) {
        EXPECT_FALSE(BoxesOverlap(boxes[i], boxes[j])) << i << " over " << j;
        free = free && !BoxesOverlap(wanted, boxes[j]);
      }
      if (free) {
        EXPECT_EQ(boxes[i].left, wanted.left) << i;
        EXPECT_EQ(boxes[i].top, wanted.top) << i;
      }
    }
    EXPECT_LE(away / double(boxes.size()), 2);
  }
}

// More numbers than the picture holds (a 200 × 100 frame holds some 70
// of 24 × 12): each is placed free of those before it, or, with no free
// place within reach, over them within four of its sizes of its point,
// inside the picture, rather than being sent across it to name another
// rack's bays.
TEST(LabelLayout, NumbersBeyondThePicturesRoomStayByTheirPoints)
{
  const CRect frame{0, 0, 200, 100};
  std::vector<SLabelRequest> labels;
  for (int k = 0; k < 400; ++k)
    labels.push_back({{20 + (k % 20) * 8, 30 + (k / 20) % 4 * 12}, {24, 12}});
  const std::vector<CRect> boxes = PlaceLabels(frame, {}, labels);
  ASSERT_EQ(boxes.size(), labels.size());
  int over = 0;
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_TRUE(BoxInside(boxes[i], frame)) << i;
    const bool free = std::none_of(boxes.begin(), boxes.begin() + std::ptrdiff_t(i),
                                   [&](const CRect& before) { return BoxesOverlap(boxes[i], before); });
    if (!free) {
      ++over;
      EXPECT_LE(SizesAway(boxes[i], labels[i]), 4) << i;
    }
  }
  EXPECT_GT(over, 300);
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
