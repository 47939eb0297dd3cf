#include <gtest/gtest.h>

#include "detailing/ConcreteProjectPart.h"
#include "detailing/ConcreteViewSetting.h"
#include "graphics/TextFont.h"
#include "tests/detailing/DrawingRecorder.h"
#include "tests/detailing/UnitScope.h"

TEST(ConcreteProjectPart, TitleAndItsTop)
{
  for (bool cm : {false, true}) {
    LengthUnitScope unit(cm);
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
