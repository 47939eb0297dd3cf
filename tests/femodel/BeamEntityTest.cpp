// The beam as the views reach it through the entity interface: drawing
// with the settings in use, solids, the model tree, the active view,
// picking, snapping and fences.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "DrawFixtures.h"
#include "FakeFilter.h"
#include "WorldRecorder.h"
#include "cad/ObjectSnap.h"
#include "femodel/Beam.h"
#include "femodel/BeamDrawSolid.h"
#include "femodel/BeamProperty.h"
#include "femodel/FemViewSetting.h"
#include "femodel/ModelFem.h"
#include "foundation/ItemControls.h"
#include "foundation/Part.h"
#include "foundation/Units.h"
#include "foundation/ViewMapping.h"
#include "graphics/ColorScale.h"
#include "platform/core/MessageSink.h"
#include "sections/Section.h"

namespace {

// What a solid was asked to draw, with the unit solid's far corner
// (1, 1, 1) and its origin where the view's matrix put them.
struct SolidCall {
  std::string what;
  bool refined;
  T3DPoint origin, corner;
  std::uint32_t colour;
  std::vector<double> positions, values;
};
std::vector<SolidCall> g_solidCalls;

class RecordingSolid : public CObject, public IBeamDrawSolid {
public:
  explicit RecordingSolid(bool refined) : m_refined(refined) {}
  void DrawSolid(TDoubleDC* dc, int) const override { Record(dc, "solid", dc->GetFillColor()); }
  void DrawFeatureEdges(TDoubleDC* dc, std::uint32_t colour) const override { Record(dc, "edges", colour); }
  void DrawValues(TDoubleDC* dc, const double* positions, const double* values, int count,
                  TColorScale&) const override
  {
    Record(dc, "values", 0);
    g_solidCalls.back().positions.assign(positions, positions + count);
    g_solidCalls.back().values.assign(values, values + count);
  }

private:
  void Record(TDoubleDC* dc, const char* what, std::uint32_t colour) const
  {
    const double* m = dc->GetViewState()->GetCurrentMatrix().m;
    g_solidCalls.push_back(
        {what, m_refined, TransformPoint(m, {0, 0, 0}), TransformPoint(m, {1, 1, 1}), colour, {}, {}});
  }
  bool m_refined;
};

int g_refinedSolids = 1;
std::unique_ptr<CObject> BuildRecordingSolid(const TRegion&, double, int, bool refine)
{
  if (refine && !g_refinedSolids)
    return nullptr;
  return std::make_unique<RecordingSolid>(refine);
}

// The rectangle beam with solids that record their drawing; its property
// has a colour of its own.
struct SolidBeam : RectangleBeam {
  explicit SolidBeam(bool refinedSolid = true) : RectangleBeam((Reset(refinedSolid), BuildRecordingSolid), 2)
  {
    GetProperty()->m_colour = 0x00AA00;
    beam.GetSection();
  }
  ~SolidBeam() { g_femViewSettingInUse = nullptr; }
  static int Reset(bool refinedSolid)
  {
    g_solidCalls.clear();
    g_refinedSolids = refinedSolid;
    return 0;
  }
};

class RecordingTree : public ITreeControl {
public:
  struct Item {
    std::string text;
    int image, selectedImage;
    void* data;
    TTreeItem parent;
  };
  TTreeItem InsertItem(const std::string& text, int image, int selectedImage, void* data,
                       TTreeItem parent) override
  {
    items.push_back({text, image, selectedImage, data, parent});
    return TTreeItem(items.size());
  }
  void SetOverlayImage(TTreeItem, int) override {}
  void EnsureVisible(TTreeItem) override {}
  void SelectItem(TTreeItem) override {}
  void Expand(TTreeItem) override {}
  std::vector<Item> items;
};

} // namespace

TEST(BeamEntity, DrawnWithTheSettingsInUse)
{
  SolidBeam b;
  CFemViewSetting settings;
  settings.BeamResultStyle.flags = 0x40;
  g_femViewSettingInUse = &settings;
  const double v = GetDisplayUnitFactor(0);
  WorldRecorder dc;
  EXPECT_EQ(b.beam.Draw(&dc, 4), 1);
  // The axis line, then the reference-node line from the middle.
  ASSERT_EQ(dc.lines.size(), 2u);
  ExpectNear(dc.lines[0].b, T3DPoint(4 * v, 0, 0));
  ExpectNear(dc.lines[1].a, T3DPoint(2 * v, 0, 0));
  ExpectNear(dc.lines[1].b, T3DPoint(2 * v, 3 * v, 0));
  EXPECT_EQ(dc.lines[1].colour, settings.BeamResultStyle.refLineColour);
  EXPECT_TRUE(b.beam.IsDrawable());

  settings.BeamResultStyle.flags = 0x80;
  WorldRecorder hidden;
  EXPECT_EQ(b.beam.Draw(&hidden, 4), 0);
  EXPECT_TRUE(hidden.lines.empty());
  EXPECT_FALSE(b.beam.IsDrawable());

  // No settings in use: the plain axis.
  g_femViewSettingInUse = nullptr;
  WorldRecorder plain;
  EXPECT_EQ(b.beam.Draw(&plain, 4), 1);
  EXPECT_EQ(plain.lines.size(), 1u);
  EXPECT_TRUE(b.beam.IsDrawable());
}

TEST(BeamEntity, SolidModeNeedsBothSolids)
{
  const double v = GetDisplayUnitFactor(0);
  struct Case {
    const char* name;
    int drawingMode;
    bool refinedSolid;
    bool solid;
  };
  const Case cases[] = {
      {"solid style, both solids", 1, true, true},
      {"solid style, no result solid", 1, false, false},
      {"line style", 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SolidBeam b(c.refinedSolid);
    CFemViewSetting settings;
    settings.BeamResultStyle.drawingMode = c.drawingMode;
    WorldRecorder dc;
    EXPECT_EQ(b.beam.DrawBeam(&dc, 4, &settings), 1);
    if (!c.solid) {
      EXPECT_TRUE(g_solidCalls.empty());
      EXPECT_EQ(dc.lines.size(), 1u);
      continue;
    }
    // The unit solid stretched over the beam in its local frame.
    EXPECT_TRUE(dc.lines.empty());
    ASSERT_EQ(g_solidCalls.size(), 1u);
    EXPECT_EQ(g_solidCalls[0].what, "solid");
    EXPECT_FALSE(g_solidCalls[0].refined);
    ExpectNear(g_solidCalls[0].origin, T3DPoint(0, 0, 0));
    ExpectNear(g_solidCalls[0].corner, T3DPoint(4 * v, v, -v));
  }
}

TEST(BeamEntity, ColouredSolidInOneOrTwoHalves)
{
  const double v = GetDisplayUnitFactor(0);
  struct Case {
    const char* name;
    std::vector<int> colours;
    int styleFlags;
    std::vector<std::string> calls;
    std::vector<double> farX; // where each call's unit corner lands along the beam
  };
  const Case cases[] = {
      {"one colour", {0x0000FF}, 0, {"solid"}, {4 * v}},
      {"one colour with edges", {0x0000FF}, 0x20, {"solid", "edges"}, {4 * v, 4 * v}},
      {"two halves", {0x0000FF, 0x00FF00}, 0, {"solid", "solid"}, {2 * v, 4 * v}},
      {"two halves, edges over the whole",
       {0x0000FF, 0x00FF00},
       0x20,
       {"solid", "solid", "edges"},
       {2 * v, 4 * v, 4 * v}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SolidBeam b;
    StationComponent component;
    component.flags = sdBodyVerification;
    component.stations = {0, 4 * v};
    component.upper = {1, 1};
    component.colours = c.colours;
    CFemViewSetting settings;
    settings.BeamResultStyle.drawingMode = 1;
    settings.BeamResultStyle.flags = c.styleFlags;
    settings.BeamResultStyle.solidEdgeColour = 0x123456;
    settings.ShownBeamResult = &component;
    WorldRecorder dc;
    EXPECT_EQ(b.beam.DrawBeam(&dc, 0, &settings), 1);
    ASSERT_EQ(g_solidCalls.size(), c.calls.size());
    for (size_t i = 0; i < c.calls.size(); ++i) {
      EXPECT_EQ(g_solidCalls[i].what, c.calls[i]);
      EXPECT_NEAR(g_solidCalls[i].corner.x, c.farX[i], 1e-9);
      const std::uint32_t colour = c.calls[i] == "solid" ? std::uint32_t(c.colours[i]) : 0x123456u;
      EXPECT_EQ(g_solidCalls[i].colour, colour);
    }
    // The second half starts where the first ends.
    if (c.colours.size() == 2) {
      EXPECT_NEAR(g_solidCalls[1].origin.x, 2 * v, 1e-9);
    }
    // No axis line stands in for the solid body.
    EXPECT_TRUE(dc.lines.empty());
  }
}

TEST(BeamEntity, ResultSolidTakesTheStationValues)
{
  SolidBeam b;
  const double v = GetDisplayUnitFactor(0);
  StationComponent component;
  component.flags = sdResultSolid;
  component.stations = {0, 1 * v, 4 * v};
  component.upper = {0, 50, 100};
  CFemViewSetting settings;
  settings.BeamResultStyle.drawingMode = 1;
  settings.BeamResultStyle.DiagramScale = 2;
  settings.ShownBeamResult = &component;
  settings.CreateLegends(nullptr);
  settings.GetSettingLegend()->SetScale(8, 0, 50);
  WorldRecorder dc;
  EXPECT_EQ(b.beam.DrawBeam(&dc, 0, &settings), 1);
  ASSERT_EQ(g_solidCalls.size(), 1u);
  const SolidCall& call = g_solidCalls[0];
  EXPECT_EQ(call.what, "values");
  EXPECT_TRUE(call.refined);
  ExpectNear(call.corner, T3DPoint(4 * v, v, -v));
  // Relative abscissae along the unit solid; the legend's values.
  EXPECT_EQ(call.positions, (std::vector<double>{0, 0.25, 1}));
  EXPECT_EQ(call.values, (std::vector<double>{0, 25, 50}));

  // Without a legend nothing is drawn.
  g_solidCalls.clear();
  settings.DeleteOwnedObjects();
  WorldRecorder bare;
  b.beam.DrawBeam(&bare, 0, &settings);
  EXPECT_TRUE(g_solidCalls.empty());
}

TEST(BeamEntity, TreeItemPropertyColourAndActiveView)
{
  SolidBeam b;
  b.beam.SetNumber(4);
  RecordingTree tree;
  EXPECT_EQ(b.beam.InsertIntoTree(&tree, TTreeItem(7)), 1);
  ASSERT_EQ(tree.items.size(), 1u);
  EXPECT_EQ(tree.items[0].text, "Trave 5");
  EXPECT_EQ(tree.items[0].image, 4);
  EXPECT_EQ(tree.items[0].selectedImage, 4);
  EXPECT_EQ(tree.items[0].data, &b.beam);
  EXPECT_EQ(tree.items[0].parent, TTreeItem(7));

  EXPECT_EQ(b.beam.GetPropertyField(), 0x00AA00);
  EXPECT_EQ(TBeam().GetPropertyField(), -1);

  Platform::RecordingViewNotificationSink views;
  Platform::ViewNotificationSink* previous = Platform::SetViewNotificationSink(&views);
  b.beam.NotifyActiveView();
  Platform::SetViewNotificationSink(previous);
  ASSERT_EQ(views.entries.size(), 1u);
  EXPECT_EQ(views.entries[0].message, 0x600u);
  EXPECT_EQ(views.entries[0].object, &b.beam);
  // Without a sink the notice is dropped.
  b.beam.NotifyActiveView();
}

TEST(BeamEntity, PickSnapAndFence)
{
  SolidBeam b;
  const double v = GetDisplayUnitFactor(0);
  ZoomMapping view(1);
  EXPECT_NEAR(b.beam.HitTest({2 * v, 0.5, 0}, 1, &view), 0.5, 1e-12);
  EXPECT_LT(b.beam.HitTest({2 * v, 2, 0}, 1, &view), 0);

  // The drawing's object snap finds the beam's middle.
  TPart part("Travi", 1, 0, 0);
  part.AddEntity(&b.beam);
  GetSnapState().standingModes = snapMiddle;
  T3DPoint out;
  int kind = 0;
  EXPECT_EQ(SnapPoint(&part, {2.1, 0.1, 0}, {}, 0.5, &view, out, kind), 1);
  GetSnapState().standingModes = 0;
  part.RemoveEntity(&b.beam, 0);
  EXPECT_EQ(kind, snapMiddle);
  ExpectNear(out, T3DPoint(2, 0, 0));

  struct Case {
    const char* name;
    int styleFlags;
    double deformation;
    std::vector<T2DPoint> fence;
    int crosses;
    double atX;
  };
  const Case cases[] = {
      {"across at a quarter", 0, 0, {{v, -1}, {v, 1}}, 1, v},
      {"second segment across the middle", 0, 0, {{0, 5}, {2 * v, 1}, {2 * v, -1}}, 1, 2 * v},
      {"along it", 0, 0, {{v, 0}, {3 * v, 0}}, 1, 3 * v},
      {"beside it", 0, 0, {{v, 1}, {3 * v, 1}}, 0, 0},
      {"beams hidden", 0x80, 0, {{v, -1}, {v, 1}}, 0, 0},
      {"deformed shape shown", 0, 10, {{v, -1}, {v, 1}}, 0, 0},
  };
  CFemViewSetting settings;
  g_femViewSettingInUse = &settings;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.BeamResultStyle.flags = c.styleFlags;
    settings.m_deformationScale = c.deformation;
    T3DPoint at;
    EXPECT_EQ(b.beam.IntersectsFence(c.fence, &view, &at), c.crosses);
    if (c.crosses) {
      EXPECT_NEAR(at.x, c.atX, 1e-9);
    }
  }
}
