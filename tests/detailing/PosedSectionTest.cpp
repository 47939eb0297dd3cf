// A section position as the sheet's layout sees it: the cut it made last
// on a 6 m upright concrete beam (0.30 x 0.50) from (0, 0) to (6, 0), the
// ends of its mark, its drawing place and the extent it draws there.
#include "detailing/ConcreteViewSetting.h"
#include "detailing/PosSection.h"
#include "detailing/ProjectBeam.h"
#include "../beams/RodFixture.h"
#include "DrawingRecorder.h"
#include "ProgramFonts.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class PosedSection : public ::testing::Test {
protected:
  PosedSection()
  {
    beam = frame.Beam(frame.Node(0, 0, 0), frame.Node(6, 0, 0), frame.Rectangle(0.3, 0.5));
    elevation = std::make_unique<TProjectBeam>(beam, T3DFrame(), -1);
    elevation->PlanEnd = {6, 0};
    position.SetMember(beam);
    position.SetRelativeAbscissa(0.25);
  }
  ~PosedSection() override { position.SaveLinks(nullptr); }
  std::unique_ptr<TPosConcreteSection> MakeCut()
  {
    return std::unique_ptr<TPosConcreteSection>(position.CreateSectionCut(elevation.get(), &settings));
  }

  // The builder's font measures the texts.
  ProgramFontsScope fonts;
  ConcreteFrame frame;
  TConcreteBeam* beam = nullptr;
  std::unique_ptr<TProjectBeam> elevation;
  TPosSection position;
  const CConcreteViewSetting settings;
  RecorderFixture f;
};

// The latest living cut is posed: its mark's ends, its place, and what it
// draws there (the outline centred on the place, the title above), moving
// with the place. A freed cut hands over to the one before; without any,
// nothing is measured.
TEST_F(PosedSection, PosesItsLatestLivingCut)
{
  StandUpright(frame, *beam);
  GiveConcreteSection(*beam, 0.3, 0.5);
  IPosedSection& posed = position;
  std::unique_ptr<TPosConcreteSection> older = MakeCut();
  std::unique_ptr<TPosConcreteSection> cut = MakeCut();
  ASSERT_TRUE(older && cut);
  EXPECT_EQ(position.GetSectionCut(), cut.get());
  for (int end : {0, 1}) {
    T3DPoint p;
    cut->GetEndPoint(p, end);
    EXPECT_EQ(posed.GetMarkerPoint(end), T2DPoint(p.x, p.y));
    EXPECT_NEAR(p.x, 1.5, 1e-12) << "across the beam at a quarter of 6 m";
  }
  posed.SetDrawPosition({10, 20});
  EXPECT_EQ(cut->drawingPlace, T2DPoint(10, 20));
  EXPECT_EQ(posed.GetDrawPosition(), T2DPoint(10, 20));

  T2DRect here, there;
  ASSERT_TRUE(posed.MeasureSectionCut(&f.dc, here, &settings));
  EXPECT_LE(here.x1, 10 - 0.15);
  EXPECT_GE(here.x2, 10 + 0.15);
  EXPECT_LE(here.y1, 20 - 0.25);
  EXPECT_GE(here.y2, 20 + 0.25 + 0.125) << "the 5 mm title at 1:25";
  posed.SetDrawPosition({13, 17});
  ASSERT_TRUE(posed.MeasureSectionCut(&f.dc, there, &settings));
  EXPECT_NEAR(there.x1 - here.x1, 3, 1e-9);
  EXPECT_NEAR(there.x2 - here.x2, 3, 1e-9);
  EXPECT_NEAR(there.y1 - here.y1, -3, 1e-9);
  EXPECT_NEAR(there.y2 - here.y2, -3, 1e-9);
  EXPECT_TRUE(f.dc.strokes.empty()) << "measuring draws nothing";

  cut.reset();
  EXPECT_EQ(position.GetSectionCut(), older.get());
  older.reset();
  EXPECT_EQ(position.GetSectionCut(), nullptr);
  T2DRect none;
  EXPECT_FALSE(posed.MeasureSectionCut(&f.dc, none, &settings));
  EXPECT_EQ(posed.GetMarkerPoint(0), T2DPoint());
}

// A member without a concrete section gives a cut that draws nothing: not
// measured, with or without a context.
TEST_F(PosedSection, CutOfAMemberWithoutSectionIsNotMeasured)
{
  std::unique_ptr<TPosConcreteSection> cut = MakeCut();
  ASSERT_NE(cut, nullptr);
  T2DRect extent;
  EXPECT_FALSE(position.MeasureSectionCut(&f.dc, extent, &settings));
  EXPECT_FALSE(position.MeasureSectionCut(nullptr, extent, &settings));
}

} // namespace
