// The section mark of a plan beam from (0, 0) to (6, 0), worked by hand:
// symbol size c = 10 x 20 / 1000 = 0.2, so the cut runs 2c past the
// offsets 0.10 and 0.20 on either side.
#include "rcsection/SectionCutMarker.h"

#include "foundation/RecordingDoubleDC.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>

namespace {

class TextRecordingDC : public RecordingDoubleDC {
public:
  void DrawText(const T3DPoint& at, const std::string& text) override
  {
    RecordingDoubleDC::DrawText(at, text);
    texts.push_back(text);
  }
  std::vector<std::string> texts;
};

std::vector<std::vector<double>> CallsOf(const RecordingDoubleDC& dc, const std::string& op)
{
  std::vector<std::vector<double>> out;
  for (const DrawCall& c : dc.calls)
    if (c.op == op)
      out.push_back(c.values);
  return out;
}

void ExpectValues(const std::vector<double>& actual, const std::vector<double>& expected)
{
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-12) << "value " << i;
}

class Marker : public ::testing::Test {
protected:
  void SetUp() override
  {
    beam.planStart = {0, 0};
    beam.planEnd = {6, 0};
    beam.beamStart = {0, 0, 0};
    beam.beamEnd = {6, 0, 0};
    beam.sideOffsets[0] = 0.10;
    beam.sideOffsets[1] = 0.20;
    settings.sizeFactorA = 10;
    settings.sizeFactorB = 20;
    marker.number = 0;
    ASSERT_EQ(marker.Place(0.5, beam, settings), 1);
  }
  TProjectBeam beam;
  CConcreteViewSetting settings;
  TPosConcreteSection marker;
};

} // namespace

TEST_F(Marker, PlacedAcrossTheBeam)
{
  EXPECT_DOUBLE_EQ(marker.abscissa, 3);
  EXPECT_NEAR(marker.cutStart.x, 3, 1e-12);
  EXPECT_NEAR(marker.cutStart.y, -0.2, 1e-12);
  EXPECT_NEAR(marker.cutEnd.x, 3, 1e-12);
  EXPECT_NEAR(marker.cutEnd.y, 0.5, 1e-12);
  T3DPoint p;
  marker.GetEndPoint(p, 1);
  EXPECT_NEAR(p.y, 0.5, 1e-12);
  EXPECT_EQ(marker.GetCurveKind(), 2);
  const T2DRect r = marker.GetBoundingRect();
  EXPECT_NEAR(r.y1, -0.2, 1e-12);
  EXPECT_NEAR(r.y2, 0.5, 1e-12);

  std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // a comma locale, where installed
  std::vector<std::string> lines;
  EXPECT_EQ(marker.AddInfoLines(lines), 1);
  std::setlocale(LC_NUMERIC, "C");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Pos:   3.000000");
}

TEST_F(Marker, DrawsLinesArrowsAndLetters)
{
  TextRecordingDC dc;
  ASSERT_EQ(marker.Draw(&dc, settings), 1);
  const auto lines = CallsOf(dc, "DrawLine");
  ASSERT_EQ(lines.size(), 4u);
  ExpectValues(lines[0], {3, -0.2, 3, 0});
  ExpectValues(lines[1], {3, 0.5, 3, 0.3});
  ExpectValues(lines[2], {3, -0.2, 3.3, -0.2});
  ExpectValues(lines[3], {3, 0.5, 3.3, 0.5});
  const auto arrows = CallsOf(dc, "FillPolyPolygon");
  ASSERT_EQ(arrows.size(), 2u);
  ExpectValues(arrows[0], {3, -0.2, 3.1, -0.2, 3.1, -0.2 - 0.0375});
  const auto letters = CallsOf(dc, "DrawText");
  ASSERT_EQ(letters.size(), 2u);
  ExpectValues(letters[0], {3.15, 0, 0});
  ExpectValues(letters[1], {3.15, 0.3, 0});
  EXPECT_EQ(dc.texts, (std::vector<std::string>{"A", "A"}));

  TextRecordingDC hidden;
  settings.flags = 0;
  EXPECT_EQ(marker.Draw(&hidden, settings), 1);
  EXPECT_TRUE(hidden.calls.empty());
}

TEST_F(Marker, LettersAndTitle)
{
  struct Case {
    char first;
    int number;
    const char* letter;
  };
  for (const Case& c : {Case{'A', 0, "A"}, Case{'A', 2, "C"}, Case{'B', -1, "A"}}) {
    settings.firstSectionLetter = c.first;
    marker.number = c.number;
    EXPECT_EQ(marker.GetLetter(settings), c.letter);
  }
  settings.firstSectionLetter = 'A';
  marker.number = 0;
  TextRecordingDC dc;
  ASSERT_EQ(marker.DrawLabel(&dc, settings, 1.0, 2.0, 0.1), 1);
  ASSERT_EQ(dc.texts.size(), 1u);
  EXPECT_EQ(dc.texts[0], "SEZ.A-A");
  ExpectValues(CallsOf(dc, "DrawText")[0], {1.0, 2.2, 0});
}

TEST_F(Marker, SnappingFenceAndWindow)
{
  EXPECT_NEAR(marker.HitTest({3.01, 0.5, 0}, 0.05), 0.01, 1e-12);
  EXPECT_EQ(marker.HitTest({3, 0.15, 0}, 0.05), DBL_MAX) << "only the ends snap";

  // A fence across the middle of the cut gives its plan midpoint.
  T3DPoint at;
  EXPECT_EQ(marker.IntersectsFence({{2, 0.15}, {4, 0.15}}, &at), 1);
  EXPECT_NEAR(at.x, 3, 1e-12);
  EXPECT_NEAR(at.y, 0.15, 1e-12);
  EXPECT_EQ(marker.IntersectsFence({{2, 1}, {4, 1}, {4, 2}}, &at), 0);

  T3DBox window;
  window.min = {2, 0, -1};
  window.max = {4, 1, 1};
  EXPECT_EQ(marker.IsInsideWindow(window, nullptr, 0), 0) << "one end only";
  EXPECT_EQ(marker.IsInsideWindow(window, nullptr, 1), 1);
  window.min.y = -0.2;
  EXPECT_EQ(marker.IsInsideWindow(window, nullptr, 0), 1) << "inclusive";
}
