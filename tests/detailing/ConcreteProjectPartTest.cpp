/*
 * Checks the title and the formwork dimensions that a concrete project part draws. The title tests
 * place a title at one scale or another and read back its top, or the text that a recording
 * context kept. The dimension test builds a beam whose nodes may link to pillars and compares the
 * measured points for several drawing flags. Each drawing case has its own recorder, setting and
 * part, so nothing recorded earlier counts.
 */
#include <gtest/gtest.h>

#include "detailing/ConcreteProjectPart.h"
#include "detailing/ConcreteViewSetting.h"
#include "detailing/ProjectBeam.h"
#include "detailing/ProjectNode.h"
#include "detailing/ProjectSolid.h"
#include "graphics/TextFont.h"
#include "tests/detailing/DrawingRecorder.h"
#include "tests/detailing/UnitScope.h"

TEST(ConcreteProjectPart, TitleAndItsTop)
{
  for (bool cm : {false, true}) {
    LengthUnitScope unit(cm);
    // Expected values are written in metres and multiplied by u, so the centimetre pass expects
    // 240 where the metre pass expects 2.4; the tolerance grows by the same factor.
    const double u = cm ? 100 : 1;
    TConcreteProjectPart part("~Travata 1", nullptr, 12);
    EXPECT_EQ(part.GetName(), "~Travata 1");
    EXPECT_EQ(part.GetId(), 12);
    EXPECT_TRUE(part.GetFlags() & kProjectPartFlag);
    CConcreteViewSetting s;
    EXPECT_NEAR(part.GetTitleTop(s).y, 0.4 * u, 1e-12 * u) << "above (0, 0) until placed";
    part.SetTitle("TRAVATA 1", {1 * u, 2 * u});
    // 4 mm at 1:50, twice.
    EXPECT_NEAR(part.GetTitleTop(s).x, 1 * u, 1e-12 * u);
    EXPECT_NEAR(part.GetTitleTop(s).y, 2.4 * u, 1e-12 * u);
    // Doubling the scale denominator doubles the offset above the insertion point: 2 x 0.004 x 100
    // = 0.8, so the top moves from 2.4 to 2.8.
    s.BuilderData.DrawingScale = 100;
    EXPECT_NEAR(part.GetTitleTop(s).y, 2.8 * u, 1e-12 * u);
  }
}

TEST(ConcreteProjectPart, TitleDrawnOnItsLayer)
{
  struct Case {
    const char* title;
    bool drawn;
  };
  const Case cases[] = {{"TRAVATA 1", true}, {"", false}};
  for (const Case& c : cases) {
    RecorderFixture f;
    CConcreteViewSetting s;
    s.Style.TitleColour = 0x123456;
    TConcreteProjectPart part("~Travata 1", nullptr, 1);
    part.SetTitle(c.title, {3, 4});
    part.DrawMarker(&f.dc, 1, s);
    const auto texts = f.dc.On("text", "_TITOLI");
    ASSERT_EQ(texts.size(), c.drawn ? 1u : 0u) << c.title;
    if (c.drawn) {
      EXPECT_EQ(texts[0]->text, c.title);
      EXPECT_EQ(texts[0]->colour, 0x123456u);
      EXPECT_EQ(texts[0]->points[0].x, 3);
      EXPECT_EQ(texts[0]->points[0].y, 4);
      EXPECT_EQ(f.dc.colour, 0xFF000000u) << "colour reset after the title";
      EXPECT_EQ(f.dc.GetSelectedFont(), nullptr) << "the font given back";
    }
  }
}

namespace {

// A 6 m beam along x between two nodes, each crossed by a pillar seen
// from the side, 0.3 m wide.
struct CrossedBeam {
  // The beam and the nodes are given addresses of other members, so an object of this type has to
  // stay where it was constructed.
  CrossedBeam(bool withPillars)
  {
    for (int i = 0; i < 2; ++i) {
      nodes[i].Position = {6.0 * i, 0};
      nodes[i].Direction = {0, 1};
      nodes[i].ExtentValue = 1.5;
      nodes[i].ExtentPoint = {6.0 * i, 1.5};
      beam.SetNode(i, &nodes[i]);
      pillars[i].SetKindFlags(2);
      pillars[i].StartOrigin = {6.0 * i, 0};
      pillars[i].EndOrigin = {6.0 * i, -3};
      // Side lines at the left (+x) and right (-x) of the downward axis.
      pillars[i].SideLines[0] = {{6.0 * i - 0.15, 0}, {0, -3}};
      // The clear span lies between the facing sides, 0 + 0.15 and 6 - 0.15, which gives 0.15 to
      // 5.85; a pillar's own width runs between its two side lines, as from 5.85 to 6.15.
      pillars[i].SideLines[1] = {{6.0 * i + 0.15, 0}, {0, -3}};
      // Without links there is no width to measure and the clear span falls back to the node
      // positions, so flags 0x22 give 0 to 6 twice.
      if (withPillars)
        nodes[i].AddLink(&pillars[i], 1);
    }
    beam.StartOrigin = {0, 0};
    beam.EndOrigin = {6, 0};
  }
  TProjectNode nodes[2];
  TProjectSolid pillars[2];
  TProjectBeam beam;
};

} // namespace

TEST(ConcreteProjectPart, FormworkDimensionsByTheDrawingFlags)
{
  struct Case {
    const char* what;
    // Bit 0x20 asks for the overall dimension and 0x02 for the clear span and widths; the expected
    // list also fixes their order, overall first.
    int flags;
    bool pillars;
    std::vector<std::pair<double, double>> spans; // measured x
  };
  const Case cases[] = {
      {"overall, span and widths", 0x22, true, {{0, 6}, {0.15, 5.85}, {-0.15, 0.15}, {5.85, 6.15}}},
      {"overall only", 0x20, true, {{0, 6}}},
      {"span and widths only", 0x02, true, {{0.15, 5.85}, {-0.15, 0.15}, {5.85, 6.15}}},
      {"no crossing members", 0x22, false, {{0, 6}, {0, 6}}},
      {"none", 0, true, {}},
  };
  for (const Case& c : cases) {
    RecorderFixture f;
    CConcreteViewSetting s;
    s.DrawFlags = c.flags;
    CrossedBeam crossed(c.pillars);
    TConcreteProjectPart part("~Travata 1", nullptr, 1);
    std::vector<SFormworkDimension> drawn;
    part.DrawFormworkDimensions(&f.dc, s, {&crossed.beam}, {&crossed.nodes[0], &crossed.nodes[1]}, &drawn);
    ASSERT_EQ(drawn.size(), c.spans.size()) << c.what;
    for (size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_NEAR(drawn[i].from.x, c.spans[i].first, 1e-12) << c.what << " #" << i;
      EXPECT_NEAR(drawn[i].to.x, c.spans[i].second, 1e-12) << c.what << " #" << i;
      EXPECT_EQ(drawn[i].to.y, 0) << "measured along the member";
      EXPECT_EQ(drawn[i].linePoint.y, 1.5) << "through the node's extent";
      EXPECT_FALSE(drawn[i].vertical);
    }
    if (!drawn.empty()) {
      EXPECT_EQ(f.dc.layer, "_QUOTE_CARPENTERIA");
    }
  }
  RecorderFixture f;
  TConcreteProjectPart part("~Travata 1", nullptr, 1);
  // Begins with one element, to show that the call empties the list even when there are no beams.
  std::vector<SFormworkDimension> drawn{{}};
  part.DrawFormworkDimensions(&f.dc, CConcreteViewSetting(), {}, {}, &drawn);
  EXPECT_TRUE(drawn.empty()) << "no beams, nothing";
}
