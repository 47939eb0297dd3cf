// Stirrup groups drawn along a 6 m concrete beam 0.30 x 0.50 from (0, 0)
// to (6, 0): labels, the ticks at the stirrups, the spiral of a circular
// section, and the merging of empty groups when a set is erased.
#include "detailing/StirrupSet.h"

#include "detailing/ConcreteViewSetting.h"
#include "detailing/ProjectBeam.h"
#include "detailing/ProjectionBuilder.h"
#include "graphics/DrawData.h"
#include "materials/SteelHangerProperty.h"
#include "materials/StirrupShapes.h"

#include "../beams/RodFixture.h"
#include "DrawingRecorder.h"
#include "DxfReadBack.h"
#include "RectangularStirrups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

class StirrupScene : public ::testing::Test {
protected:
  StirrupScene()
  {
    RegisterPlanHangers();
    beam = frame.Beam(frame.Node(0, 0, 0), frame.Node(6, 0, 0), frame.Rectangle(0.3, 0.5));
    elevation = new TProjectBeam(beam, T3DFrame(), -1);
    elevation->PlanStart = {0, 0};
    elevation->PlanEnd = {6, 0};
    elevation->StartOrigin = {0, 0};
    elevation->EndOrigin = {6, 0};
    drawing.AddEntity(elevation);
    beam->AddLink(elevation, 1);
  }
  ~StirrupScene() override { FreeHangerPropertyCatalogues(); }

  // Groups of list 0 over the given relative stretches; a spacing of 0
  // makes an empty group.
  std::vector<TPlaneSteelHanger*> Groups(const std::vector<std::pair<double, double>>& stretches,
                                         const std::vector<double>& spacings)
  {
    std::vector<TPlaneSteelHanger*> sets;
    for (size_t i = 0; i < stretches.size(); ++i) {
      THangerGroup* g = beam->AddHangerGroup(0, std::make_unique<THangerGroup>());
      g->SetRange(stretches[i].first, stretches[i].second);
      g->m_spacing = spacings[i];
      g->m_diameter = spacings[i] > 0 ? 8 : 0;
      g->SetName(std::to_string(i + 1));
      auto* set = new TPlaneSteelHanger(elevation, g);
      drawing.AddEntity(set);
      elevation->AddLink(set, 1);
      beam->AddLink(g, 1);
      sets.push_back(set);
    }
    return sets;
  }

  ConcreteFrame frame;
  TConcreteBeam* beam = nullptr;
  TProjectBeam* elevation = nullptr;
  // Owns the elevation and the sets.
  TPart drawing{"drawing", 1, 0, 1};
};

TEST_F(StirrupScene, Labels)
{
  const auto sets = Groups({{0, 1}}, {0.2});
  THangerGroup* g = sets[0]->GetHangerGroup();
  struct Case {
    int flags;
    std::int16_t diameter;
    double spacing;
    const char* label;
  };
  const Case cases[] = {{0, 8, 0.2, "POS.1"},
                        {CConcreteViewSetting::DRAW_STIRRUP_SPACING_LABELS, 8, 0.2,
                         "\xC3\xB8"
                         "8/20"},
                        {CConcreteViewSetting::DRAW_STIRRUP_SPACING_LABELS, 10, 0.125,
                         "\xC3\xB8"
                         "10/12"},
                        {0, 0, 0, " "}};
  for (const Case& c : cases) {
    CConcreteViewSetting settings;
    settings.DrawFlags = c.flags;
    g->m_diameter = c.diameter;
    g->m_spacing = c.spacing;
    EXPECT_EQ(sets[0]->BuildLabel(settings), c.label) << c.label;
  }
}

// Reference line along the axis at the row offset, on the right of the
// axis: (0.6, -0.5) to (1.8, -0.5) for the stretch 0.1 .. 0.3.
TEST_F(StirrupScene, ReferenceLine)
{
  const auto sets = Groups({{0.1, 0.3}}, {0.2});
  sets[0]->RowOffset = 0.5;
  T2DPoint s, e;
  sets[0]->GetReferenceLine(s, e);
  EXPECT_NEAR(Distance2D(s, {0.6, -0.5}), 0, 1e-12);
  EXPECT_NEAR(Distance2D(e, {1.8, -0.5}), 0, 1e-12);
  T3DPoint p;
  sets[0]->GetEndPoint(p, 1);
  EXPECT_NEAR(p.x, 1.8, 1e-12);
  T2DRect r;
  sets[0]->GetBoundingRect(r, nullptr);
  EXPECT_NEAR(r.x1, 0.6, 1e-12);
  EXPECT_NEAR(r.x2, 1.8, 1e-12);
}

// One tick per stirrup across the bounds of the stirrup shape: a 1 m beam
// at spacing 0.2 has them at 0.1 .. 0.9.
TEST(StirrupTicks, AtTheGroupsAbscissas)
{
  ConcreteFrame frame;
  TConcreteBeam* beam = frame.Beam(frame.Node(0, 0, 0), frame.Node(1, 0, 0), frame.Rectangle(0.3, 0.5));
  THangerGroup* g = RectangularStirrupsAtTwenty(frame, *beam);
  TProjectBeam elevation(beam, T3DFrame(), -1);
  elevation.PlanEnd = {1, 0};
  TPlaneSteelHanger set(&elevation, g);
  std::vector<std::vector<T2DPoint>> lines;
  ASSERT_TRUE(set.ComputeStirrupLines(lines));
  ASSERT_EQ(lines.size(), 5u);
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(lines[i][0].x, 0.1 + 0.2 * double(i), 1e-9);
    EXPECT_NEAR(lines[i][1].x, lines[i][0].x, 1e-12);
    EXPECT_GT(lines[i][0].y, lines[i][1].y) << "from the top of the bounds down";
  }
  FreeHangerPropertyCatalogues();
}

// Group "1" of ø8 stirrups at 0.20 over a 1 m beam and its plan set.
struct OneMetreOfStirrups {
  OneMetreOfStirrups()
  {
    RegisterPlanHangers();
    g->SetName("1");
    elevation.PlanEnd = {1, 0};
    elevation.EndOrigin = {1, 0};
  }
  ConcreteFrame frame;
  TConcreteBeam* beam = frame.Beam(frame.Node(0, 0, 0), frame.Node(1, 0, 0), frame.Rectangle(0.3, 0.5));
  THangerGroup* g = RectangularStirrupsAtTwenty(frame, *beam);
  TProjectBeam elevation{beam, T3DFrame(), -1};
  TPlaneSteelHanger set{&elevation, g};
};

// Stirrups ø8 at 0.20 over a 1 m beam written to a DXF file and read back
// by ezdxf: a native dimension of the stretch (1 m) in the stirrup
// dimension layer and a tick a stirrup on the stirrup layer.
TEST(StirrupTicks, WrittenToDxfReadByEzdxf)
{
  if (!HaveEzdxf())
    GTEST_SKIP() << "python3-ezdxf is not installed";
  OneMetreOfStirrups scene;
  TPlaneSteelHanger& set = scene.set;
  CConcreteViewSetting settings;
  const std::string out =
      DrawnToDxf("stirrup-set.dxf", [&](TDxfDC& dc) { return set.Draw(&dc, 0, &settings); });
  FreeHangerPropertyCatalogues();
  // The measured value, a paragraph break and the label.
  std::string expected = "DIMENSION _QUOTE_STAFFE 1.0000 <>\\PPOS.1\n";
  for (int i = 0; i < 5; ++i)
    expected += "LINE _STAFFE\n";
  EXPECT_EQ(out, expected);
}

// Drawn on a window's context with the builder's styles, the stretch's
// dimension stands in the "STAFFE_1_50" style on the stirrup dimension
// layer, its text the measured length and, after the paragraph break, the
// label on a line of its own.
TEST(StirrupTicks, DimensionTextOnADrawingContext)
{
  OneMetreOfStirrups scene;
  TPlaneSteelHanger& set = scene.set;
  struct Case {
    int flags;
    const char* label;
  };
  for (const Case& c : {Case{0, "POS.1"}, Case{CConcreteViewSetting::DRAW_STIRRUP_SPACING_LABELS, "\xC3\xB8"
                                                                                                  "8/20"}}) {
    SCOPED_TRACE(c.label);
    CConcreteViewSetting settings;
    settings.DrawFlags = c.flags;
    // The drawing's styles as the builder sets them up.
    TDrawData data;
    data.CreateDefaults();
    TProjectionBuilder builder;
    ASSERT_EQ(builder.SetupDrawing(&settings, &data), 1);
    TViewState view;
    SetPixelView(view, 400, 400);
    CRecordingDC device(400, 400);
    DrawingRecorder dc(&device, &view, &data);
    ASSERT_EQ(set.Draw(&dc, 0, &settings), 1);
    EXPECT_EQ(data.GetCurrentQuoteStyle(), data.QuoteStyles().Find("STAFFE_1_50"));
    std::vector<std::string> texts;
    for (const RecordedStroke* s : dc.On("text", "_QUOTE_STAFFE"))
      texts.push_back(s->text);
    // 1 m in centimetres, then the label on a line of its own.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_DOUBLE_EQ(std::stod(texts[0]), 100.0) << texts[0];
    EXPECT_EQ(texts[1], c.label);
  }
  FreeHangerPropertyCatalogues();
}

// A spiral: 16 points a turn, the last turn cut at the group's end. A
// spacing that does not step (0, negative, not a number) draws nothing
// and ends.
TEST(StirrupTicks, SpiralOfACircularSection)
{
  ConcreteFrame frame;
  TConcreteBeam* beam = frame.Beam(frame.Node(0, 0, 0), frame.Node(1, 0, 0), frame.Rectangle(0.3, 0.5));
  EnsureGeometryClassManager();
  RegisterConcreteSectionClasses();
  auto region = std::make_unique<TCircularSolidRegion>();
  region->SetDimensions(0.4, 0, 0, 0, 0, 0);
  const std::unique_ptr<TConcreteSection> section = CreateConcreteSection(std::move(region));
  beam->GetProperty()->SetSection(section.get());
  FreeHangerPropertyCatalogues();
  auto property = std::make_unique<TSteelHangerProperty>();
  auto spiral = std::make_unique<TShapeCircularHanger>();
  spiral->BuildFormulas(true);
  spiral->SetHookType(0);
  spiral->m_type = 1;
  property->AppendShape(std::move(spiral));
  const int index = GetHangerPropertyCatalogue(1)->Add(std::move(property));
  THangerGroup* g = beam->AddHangerGroup(0, std::make_unique<THangerGroup>());
  g->m_diameter = 8;
  g->m_hangerIndex = index;
  TProjectBeam elevation(beam, T3DFrame(), -1);
  elevation.PlanEnd = {1, 0};
  TPlaneSteelHanger set(&elevation, g);
  std::vector<std::vector<T2DPoint>> lines;
  g->m_spacing = 0.3;
  ASSERT_TRUE(set.ComputeStirrupLines(lines));
  ASSERT_EQ(lines.size(), 1u);
  // Turns from 0, 0.3, 0.6 and 0.9, the last cut after x = 1.0.
  ASSERT_EQ(lines[0].size(), 16u * 3 + 6);
  EXPECT_NEAR(lines[0].back().x, 0.9 + 5 * 0.3 / 16, 1e-12);
  EXPECT_NEAR(lines[0][4].y - lines[0][0].y, lines[0][0].y - lines[0][12].y, 1e-12) << "a sine a turn";
  EXPECT_GT(lines[0][4].y, lines[0][0].y);
  for (double spacing : {0.0, -0.2, std::nan("")}) {
    g->m_spacing = spacing;
    EXPECT_FALSE(set.ComputeStirrupLines(lines)) << spacing;
    EXPECT_TRUE(lines.empty());
  }
  FreeHangerPropertyCatalogues();
}

// Erasing a set empties its group; empty, unselected neighbours merge
// into it; a selected one stops the run; a list's only empty group takes
// the list away.
TEST_F(StirrupScene, ErasingMergesEmptyNeighbours)
{
  struct Case {
    const char* what;
    std::vector<double> spacings;
    int erased;
    int selected; // -1 none
    int result;
    std::vector<std::pair<double, double>> left;
  };
  const std::vector<std::pair<double, double>> stretches = {{0, 0.2}, {0.2, 0.4}, {0.4, 0.6}, {0.6, 1}};
  const Case cases[] = {
      {"between empties", {0.2, 0, 0.2, 0.2}, 2, -1, 0, {{0, 0.2}, {0.2, 0.6}, {0.6, 1}}},
      {"both sides", {0, 0, 0.2, 0}, 1, -1, 0, {{0, 0.4}, {0.4, 0.6}, {0.6, 1}}},
      {"selected stops", {0, 0, 0.2, 0}, 1, 0, 0, {{0, 0.2}, {0.2, 0.4}, {0.4, 0.6}, {0.6, 1}}},
      {"nothing empty", {0.2, 0.2, 0.2, 0.2}, 3, -1, 0, {{0, 0.2}, {0.2, 0.4}, {0.4, 0.6}, {0.6, 1}}},
      {"whole list", {0, 0, 0, 0}, 0, -1, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto& list : beam->GetHangerGroupLists())
      for (THangerGroup* g : *list)
        delete g;
    beam->GetHangerGroupLists().clear();
    for (TEntity* e : std::vector<TEntity*>(drawing.GetEntities().begin(), drawing.GetEntities().end()))
      if (e != elevation)
        drawing.RemoveEntity(e, 1);
    const auto sets = Groups(stretches, c.spacings);
    if (c.selected >= 0)
      sets[size_t(c.selected)]->SetFlags(sets[size_t(c.selected)]->GetFlags() | efSelected);
    TPlaneSteelHanger* erased = sets[size_t(c.erased)];
    EXPECT_EQ(erased->SaveLinks(nullptr), c.result);
    if (c.left.empty()) {
      EXPECT_TRUE(beam->GetHangerGroupLists().empty());
      continue;
    }
    ASSERT_EQ(beam->GetHangerGroupLists().size(), 1u);
    const THangerGroupList& list = *beam->GetHangerGroupLists()[0];
    ASSERT_EQ(list.size(), c.left.size());
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_NEAR(list[i]->GetRelativeStart(), c.left[i].first, 1e-12) << i;
      EXPECT_NEAR(list[i]->GetRelativeEnd(), c.left[i].second, 1e-12) << i;
      EXPECT_EQ(list[i]->GetSecondaryIndex(), int(i));
    }
    EXPECT_TRUE(erased->GetHangerGroup()->IsEmpty());
    EXPECT_EQ(drawing.GetEntityCount(0), int(1 + list.size())) << "merged sets destroyed";
    EXPECT_EQ(erased->GetHangerGroup()->FindPlaneHanger(&drawing), erased);
  }
}

TEST_F(StirrupScene, InfoLines)
{
  const auto sets = Groups({{0.1, 0.6}}, {0.2});
  std::vector<std::string> lines;
  ASSERT_EQ(sets[0]->GetInfoLines(&lines), 1);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Diametro: \xC3\x98"
                      "8");
  EXPECT_EQ(lines[2].rfind("Campo: 3", 0), 0u);
  EXPECT_EQ(lines[3].rfind("Passo: 0.2", 0), 0u);
  EXPECT_EQ(lines[4], "Posizione: 1");
}

} // namespace
