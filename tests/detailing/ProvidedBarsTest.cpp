// The provided-bar band's default source: the concrete beam's own linked
// bars, stretch by stretch between the places where the layout changes.
#include <gtest/gtest.h>

#include <cmath>

#include "RodFixture.h"
#include "detailing/ZoneDiagram.h"

namespace {

double Bars(int count, int diameter)
{
  const double d = diameter / 1000.0;
  return count * M_PI * d * d / 4;
}

TEST(ProvidedBars, TheBeamsOwnBarsStretchByStretch)
{
  BarredBeam b;
  const TProvidedBarAreas source = GetProvidedBarAreaSource();
  ASSERT_NE(source, nullptr);
  struct Case {
    const char* what;
    int kind;
    std::vector<double> areas;
  };
  // Bottom 3ø16 over the whole 6 m; top 2ø12 over the first 4 m.
  const Case cases[] = {
      {"bottom", BarredBeam::kBottomSide, {Bars(3, 16), Bars(3, 16)}},
      {"top", BarredBeam::kTopSide, {Bars(2, 12), 0.0}},
      {"a kind no bar has", 0x8005, {0.0, 0.0}},
  };
  for (const Case& c : cases) {
    std::vector<double> abscissas, areas;
    ASSERT_TRUE(source(*b.beam, c.kind, abscissas, areas)) << c.what;
    ASSERT_EQ(abscissas.size(), 3u) << c.what;
    EXPECT_NEAR(abscissas[0], 0, 1e-9) << c.what;
    EXPECT_NEAR(abscissas[1], 4, 1e-9) << c.what;
    EXPECT_NEAR(abscissas[2], 6, 1e-9) << c.what;
    ASSERT_EQ(areas.size(), c.areas.size()) << c.what;
    for (size_t i = 0; i < areas.size(); ++i)
      EXPECT_NEAR(areas[i], c.areas[i], 1e-12) << c.what << " stretch " << i;
  }
}

TEST(ProvidedBars, NoneWithoutBars)
{
  ConcreteFrame frame;
  TLinearPart* part = frame.Part("Travata");
  TConcreteBeam* beam = frame.Beam(frame.Node(0, 0, 0), frame.Node(6, 0, 0), frame.Rectangle(0.3, 0.5), part);
  GiveConcreteSection(*beam, 0.3, 0.5);
  std::vector<double> abscissas{1}, areas{1};
  EXPECT_FALSE(GetProvidedBarAreaSource()(*beam, 0x8001, abscissas, areas));
  EXPECT_TRUE(abscissas.empty());
  EXPECT_TRUE(areas.empty());
}

} // namespace
