// The bar layout on real plan rods: a 6 m concrete beam along x shown by a
// project beam, its bars drawn by the plan drawing's factory, and the
// layout of the bands and labels run over the project beam's links.
#include "detailing/ConcreteViewSetting.h"
#include "detailing/PlanRod.h"
#include "detailing/ProjectBeam.h"
#include "detailing/RodPoser.h"
#include "graphics/DrawData.h"
#include "graphics/ViewState.h"
#include "graphics/VolumeDC.h"
#include "platform/core/RecordingDC.h"

#include "../beams/RodFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class PlanRodLayout : public ::testing::Test {
protected:
  PlanRodLayout()
  {
    RegisterPlanRods();
    TLinearPart* line = frame.Part("line");
    beam = frame.Beam(frame.Node(0, 0, 0), frame.Node(6, 0, 0), frame.Rectangle(0.3, 0.5), line);
    project = std::make_unique<TProjectBeam>(beam, T3DFrame(), -1);
    project->PlanStart = project->StartOrigin = {0, 0};
    project->PlanEnd = project->EndOrigin = {6, 0};
    drawing.AddEntity(project.get());
    beam->AddLink(project.get(), 1);
  }
  ~PlanRodLayout() override
  {
    for (auto& p : plans)
      drawing.RemoveEntity(p.get(), 0);
    drawing.RemoveEntity(project.get(), 0);
  }
  TPlaneSteelRod* Show(double a, double b, int side)
  {
    rods.push_back(StraightRod(a, b, {Bar(0, 0, 16, 0)}, AlongX()));
    TSteelRod& rod = *rods.back();
    rod.SideCode = side;
    rod.SetName(std::to_string(rods.size()));
    rod.SetOwnerBeam(beam);
    beam->AddLink(&rod, 1);
    plans.emplace_back(rod.CreatePlaneSteelRod(&drawing, nullptr));
    if (plans.back())
      drawing.AddEntity(plans.back().get());
    return plans.back().get();
  }

  ConcreteFrame frame;
  TConcreteBeam* beam = nullptr;
  TPart drawing{"drawing", 1, 0, 0};
  std::unique_ptr<TProjectBeam> project;
  std::vector<std::unique_ptr<TSteelRod>> rods;
  std::vector<std::unique_ptr<TPlaneSteelRod>> plans;
};

TEST_F(PlanRodLayout, BandsOfTheProjectBeamsBars)
{
  TPlaneSteelRod* top1 = Show(0.3, 5.7, 0x8000);
  TPlaneSteelRod* top2 = Show(2.0, 4.0, 0x8000);
  TPlaneSteelRod* bottom = Show(0.3, 5.7, 0x8001);
  ASSERT_TRUE(top1 && top2 && bottom);
  CConcreteViewSetting settings;
  settings.BottomLevel = -0.25;
  TSteelRodPoser poser;
  ASSERT_EQ(poser.Run(std::vector<TProjectBeam*>{project.get()}, &settings), 1);
  // Each straight bar's path lies on its row's centre line.
  for (const auto& [plan, level] : {std::pair{top1, -2.25}, {top2, -1.75}, {bottom, -3.25}})
    for (const T2DPoint& p : *plan->GetPlanPoints())
      EXPECT_NEAR(p.y, level, 1e-9);
  EXPECT_NEAR(settings.BaseLevel, -3.5, 1e-9);

  // Labels: only the bars, shortest first from 0.1 of their length.
  TPosRodPoser labels;
  EXPECT_EQ(labels.Run(std::vector<TProjectBeam*>{project.get()}, nullptr, &settings), 1);
  ASSERT_EQ(labels.GetRods().size(), 3u);
  EXPECT_NEAR(labels.GetRods().front()->GetDevelopedLength(), 2.0, 1e-9);
}

// What the builder measures after the layout to find bands that overflow:
// a zone's rods drawn on a measuring context reach along the bars and
// across their rows; a zone without rods has drawn nothing (an empty box,
// not one at the origin that would look like an overflow).
TEST_F(PlanRodLayout, DrawnExtentOfEachZone)
{
  ASSERT_TRUE(Show(0.3, 5.7, 0x8000) && Show(2.0, 4.0, 0x8000) && Show(0.3, 5.7, 0x8001));
  CConcreteViewSetting settings;
  settings.BottomLevel = -0.25;
  TSteelRodPoser poser;
  ASSERT_EQ(poser.Run(std::vector<TProjectBeam*>{project.get()}, &settings), 1);
  TViewState view;
  CRecordingDC device(400, 400);
  TDrawData data;
  data.CreateDefaults();
  struct Case {
    int zone;
    std::vector<double> rows; // of its bars
  };
  for (const Case& c : {Case{0, {-2.25, -1.75}}, Case{1, {}}, Case{2, {-3.25}}}) {
    SCOPED_TRACE(c.zone);
    TVolumeDC volume(&device, &view, &data);
    const T2DRect drawn = poser.GetZoneDrawnExtent(&volume, c.zone, &settings);
    if (c.rows.empty()) {
      EXPECT_TRUE(drawn.IsEmpty());
      continue;
    }
    ASSERT_FALSE(drawn.IsEmpty());
    EXPECT_LE(drawn.x1, 0.3 + 1e-9);
    EXPECT_GE(drawn.x2, 5.7 - 1e-9);
    EXPECT_LE(drawn.y1, c.rows.front() + 1e-9);
    EXPECT_GE(drawn.y2, c.rows.back() - 1e-9);
    // The other band's bars are not drawn: the bands lie 0.5 m apart.
    if (c.zone == 0)
      EXPECT_GT(drawn.y1, -3.0);
    else
      EXPECT_LT(drawn.y2, -2.5);
  }
}

} // namespace
