// The plan and load windows on the display: the fit of the world window to
// the drawing, the picture of a slab against one drawn from its geometry,
// the size handler and the load being edited drawn apart.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <wx/frame.h>
#include <wx/image.h>

#include "foundation/Units.h"
#include "graphics/DoubleDC.h"
#include "platform/ui/WinApp.h"
#include "slab/Load.h"
#include "slab/Model.h"
#include "slab/ViewSetting.h"
#include "slab/ui/PlanGraphWnd.h"
#include "support/GuiTest.h"
#include "support/PictureMatch.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Keeps a picture that failed to match, to look at.
void KeepPicture(const wxImage& image, const std::string& name)
{
  image.SaveFile("/tmp/mirandel-" + name + ".png", wxBITMAP_TYPE_PNG);
}

using GuiTest::FoundFraction;

class PlanWindows : public ::testing::Test {
protected:
  void SetUp() override
  {
    GetAppUnitTables().SetUnits(kProductBaseUnits, kSIDisplayUnits);
    frame = new wxFrame(nullptr, wxID_ANY, "plan");
    AfxGetApp()->SetMainWnd(frame);
    frame->SetClientSize(kWidth, kHeight);
    frame->Show();
    GuiTest::Pump();
  }
  void TearDown() override
  {
    AfxGetApp()->SetMainWnd(nullptr);
    frame->Destroy();
    GuiTest::Pump();
  }
  COrvnGraphWnd* MakePlan()
  {
    auto* window = new COrvnGraphWnd(&view);
    EXPECT_EQ(window->Create(frame, 100, wxRect(0, 0, kWidth, kHeight)), 1);
    window->SetOpenGLRouting(false);
    // Drawn through OpenGL once the display has laid it out.
    EXPECT_TRUE(GuiTest::PumpUntil([window] { return window->IsLaidOut(); }));
    return window;
  }

  // Outlive the windows, which may paint until the frame is gone.
  TOrvnModel model;
  TOrvnViewSetting view;
  wxFrame* frame = nullptr;
};

TEST_F(PlanWindows, SlabPlanMatchesTheDrawnGeometry)
{
  ASSERT_EQ(model.Area.SetSize(5, 5), 1);
  ASSERT_EQ(model.Area.GetDome().Name, "Orvana H26-1B");
  model.Area.RecalcDomeCentres();
  view.Flags = TOrvnViewSetting::kDomes;
  COrvnGraphWnd* window = MakePlan();
  window->SetModel(&model);
  // The slab, 5 % more on every side; the picture is wider than high.
  const T2DRect& world = window->GetWorldRect();
  EXPECT_NEAR(world.x1, -2.75, 1e-9);
  EXPECT_NEAR(world.y1, -2.75, 1e-9);
  EXPECT_NEAR(world.x2, 2.75, 1e-9);
  EXPECT_NEAR(world.y2, 2.75, 1e-9);
  EXPECT_LE(window->GetFitPasses(), 3);
  wxImage reference;
  ASSERT_TRUE(reference.LoadFile(MIRANDEL_TEST_DATA "/slab/plan_reference.png", wxBITMAP_TYPE_PNG));
  const unsigned char black[3] = {0, 0, 0}, grey[3] = {128, 128, 128};
  // Drawn on the device and through OpenGL, as the window can show it.
  for (bool openGL : {false, true}) {
    SCOPED_TRACE(openGL ? "OpenGL" : "device");
    window->SetOpenGLRouting(openGL);
    wxImage shown;
    ASSERT_TRUE(window->RenderImage(shown));
    // Every pixel shown is drawn where the geometry puts it (a dash pixel
    // is on the line or background) ...
    const int stray = GuiTest::CountMismatches(shown, reference);
    // ... the outline is whole, and the dashes are there.
    const double outline = FoundFraction(shown, reference, black);
    const double dashes = FoundFraction(shown, reference, grey);
    if (stray > kWidth * kHeight / 500 || outline < 0.995 || dashes < 0.6)
      KeepPicture(shown, openGL ? "plan-opengl" : "plan");
    EXPECT_LE(stray, kWidth * kHeight / 500);
    EXPECT_GE(outline, 0.995);
    EXPECT_GE(dashes, 0.6);
  }
}

// A window drawn through OpenGL before the display has given it its size
// has a surface of 1 x 1: no picture then, rather than a black one that
// passes for the plan.
TEST_F(PlanWindows, NoOpenGLPictureBeforeTheWindowIsLaidOut)
{
  ASSERT_EQ(model.Area.SetSize(5, 5), 1);
  auto* window = new COrvnGraphWnd(&view);
  ASSERT_EQ(window->Create(frame, 100, wxRect(0, 0, kWidth, kHeight)), 1);
  window->SetModel(&model);
  window->SetOpenGLRouting(true);
  wxImage shown;
  EXPECT_FALSE(window->IsLaidOut());
  EXPECT_FALSE(window->RenderImage(shown));

  ASSERT_TRUE(GuiTest::PumpUntil([window] { return window->IsLaidOut(); }));
  ASSERT_TRUE(window->RenderImage(shown));
  // Then the plan: lines on its background, not a black surface.
  int black = 0;
  const unsigned char* rgb = shown.GetData();
  for (int i = 0; i < kWidth * kHeight; ++i)
    black += rgb[3 * i] == 0 && rgb[3 * i + 1] == 0 && rgb[3 * i + 2] == 0;
  EXPECT_GT(black, 0);
  EXPECT_LT(black, kWidth * kHeight / 10);
}

void ExpectRect(const T2DRect& r, double x1, double y1, double x2, double y2)
{
  EXPECT_NEAR(r.x1, x1, 1e-9);
  EXPECT_NEAR(r.y1, y1, 1e-9);
  EXPECT_NEAR(r.x2, x2, 1e-9);
  EXPECT_NEAR(r.y2, y2, 1e-9);
}

TOrvnRack* AddRack(TOrvnModel& model, double x, double y, double spacing)
{
  auto rack = std::make_unique<TOrvnRack>();
  rack->OriginX = x;
  rack->OriginY = y;
  rack->LegSpacingX = rack->LegSpacingY = spacing;
  auto& list = model.Loads[TOrvnModel::kRackList];
  rack->ListIndex = int(list.size());
  list.push_back(std::move(rack));
  return static_cast<TOrvnRack*>(list.back().get());
}

TEST_F(PlanWindows, FitFollowsWhatTheFlagsDraw)
{
  ASSERT_EQ(model.Area.SetSize(5, 5), 1);
  // One bay from (2, 0) to (4, 2), legs of radius 0.025: beyond the slab,
  // framed in red.
  AddRack(model, 2, 0, 2);
  view.Flags = TOrvnViewSetting::kDomes;
  COrvnGraphWnd* window = MakePlan();
  window->SetModel(&model);
  ExpectRect(window->GetWorldRect(), -2.75, -2.75, 2.75, 2.75);

  // x -2.5 .. 4.1, the red frame of the legs' 0.2 m base plates past the
  // slab (6.6 m wide), y the slab's: 5 % more each side.
  view.Flags |= TOrvnViewSetting::kRacks;
  window->FitToModel();
  ExpectRect(window->GetWorldRect(), -2.5 - 0.33, -2.75, 4.1 + 0.33, 2.75);

  // A narrower window keeps the fit: the drawing does not depend on it here.
  window->SetSize(200, 300);
  GuiTest::PumpUntil([&] { return window->GetViewState().GetViewportWidth() == 200; });
  EXPECT_EQ(window->GetViewState().GetViewportWidth(), 200);
  ExpectRect(window->GetWorldRect(), -2.5 - 0.33, -2.75, 4.1 + 0.33, 2.75);
  EXPECT_GE(window->GetFitPasses(), 1);
}

// The fork lift's tyres, filled rectangles, count in the fit as drawn:
// two wheels at x 2.5 and 3.5 with tyres 0.4 m wide reach x 3.7, beyond
// the slab and beyond the axle between the wheel centres.
TEST_F(PlanWindows, FitTakesInTheForkLiftTyres)
{
  ASSERT_EQ(model.Area.SetSize(5, 5), 1);
  auto lift = std::make_unique<TOrvnConcentrated>();
  lift->OriginX = 2.5;
  lift->OriginY = 0;
  lift->TyreX = lift->TyreY = 0.4;
  lift->WheelSpacingX = 1;
  auto& list = model.Loads[TOrvnModel::kWheelList];
  lift->ListIndex = int(list.size());
  list.push_back(std::move(lift));
  view.Flags = TOrvnViewSetting::kDomes | TOrvnViewSetting::kWheels;
  COrvnGraphWnd* window = MakePlan();
  window->SetModel(&model);
  // x -2.5 .. 3.7 (6.2 m wide): 5 % more each side; y the slab's.
  ExpectRect(window->GetWorldRect(), -2.5 - 0.31, -2.75, 3.7 + 0.31, 2.75);
}

// A drawing that grows with every pass never settles.
class CGrowingPlanWnd : public COrvnGraphWnd {
public:
  using COrvnGraphWnd::COrvnGraphWnd;
  void GetDrawingExtents(T2DRect& out) override
  {
    ++asked;
    const T2DRect& w = GetWorldRect();
    out = T2DRect(w.x1 * 2, w.y1 * 2, w.x2 * 2, w.y2 * 2);
  }
  int asked = 0;
};

TEST_F(PlanWindows, FitGivesUpAfterTwentyPassesAndNeedsAWindowSize)
{
  ASSERT_EQ(model.Area.SetSize(5, 5), 1);
  auto* growing = new CGrowingPlanWnd(&view);
  ASSERT_EQ(growing->Create(frame, 101, wxRect(0, 0, kWidth, kHeight)), 1);
  GuiTest::Pump();
  growing->asked = 0;
  growing->SetModel(&model);
  EXPECT_EQ(growing->GetFitPasses(), 20);
  EXPECT_EQ(growing->asked, 20);

  // Without a client area the world window is the slab, not iterated.
  auto* empty = new CGrowingPlanWnd(&view);
  ASSERT_EQ(empty->Create(frame, 102, wxRect(0, 0, 0, 0), false), 1);
  empty->SetSize(0, 0);
  empty->asked = 0;
  empty->SetModel(&model);
  EXPECT_EQ(empty->asked, 0);
  ExpectRect(empty->GetWorldRect(), -2.5, -2.5, 2.5, 2.5);
}

TEST_F(PlanWindows, NeverFittedWindowDrawsAnEmptyFrame)
{
  COrvnGraphWnd* window = MakePlan();
  wxImage shown;
  ASSERT_TRUE(window->RenderImage(shown));
  const unsigned char* first = shown.GetData();
  for (int i = 0; i < shown.GetWidth() * shown.GetHeight(); ++i)
    ASSERT_TRUE(GuiTest::NearColour(shown.GetData() + size_t(i) * 3, first)) << i;
  CRect rect;
  EXPECT_EQ(window->GetReportRect(rect), 1);
  EXPECT_EQ(rect.right, kWidth);
  EXPECT_EQ(rect.bottom, kHeight);
}

// Counts the pixels of a colour.
int CountColour(const wxImage& image, const unsigned char (&colour)[3])
{
  int n = 0;
  for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i) {
    const unsigned char* p = image.GetData() + size_t(i) * 3;
    n += p[0] == colour[0] && p[1] == colour[1] && p[2] == colour[2];
  }
  return n;
}

TEST_F(PlanWindows, LoadBeingEditedStandsApartFromTheOthers)
{
  ASSERT_EQ(model.Area.SetSize(5, 5), 1);
  TOrvnRack* other = AddRack(model, -2, -2, 1.5);
  TOrvnRack* edited = AddRack(model, 0.5, 0.5, 1.5);
  auto* window = new COrvnLoadGraphWnd;
  window->SetModel(&model);
  ASSERT_EQ(window->Create(frame, 100, wxRect(0, 0, kWidth, kHeight)), 1);
  window->SetOpenGLRouting(false);
  window->SetViewFlags(kLoadPreviewFlags);
  window->SetArea(&model.Area);
  // The slab and the axes from its corner, with their arrow heads.
  const T2DRect& world = window->GetWorldRect();
  EXPECT_LT(world.x1, -2.75);
  EXPECT_GT(world.x2, 2.75);
  const unsigned char green[3] = {0, 255, 0}, grey[3] = {192, 192, 192};

  // The one edited is drawn in its own colour, the other grey; only the
  // bays of one rack are green.
  window->SetLoad(edited);
  wxImage shown;
  ASSERT_TRUE(window->RenderImage(shown));
  const int greenEdited = CountColour(shown, green);
  EXPECT_GT(greenEdited, 0);
  EXPECT_GT(CountColour(shown, grey), 0);
  EXPECT_EQ(shown.GetRed(int(kWidth / 2 + 0.5 / (5.5 / kHeight)), int(kHeight / 2 - 0.5 / (5.5 / kHeight))),
            0);

  // Editing the other one swaps the colours; the flags are given back.
  window->SetLoad(other);
  ASSERT_TRUE(window->RenderImage(shown));
  EXPECT_NEAR(CountColour(shown, green), greenEdited, greenEdited / 10);
  EXPECT_EQ(view.Flags & TOrvnViewSetting::kGreyLoads, 0);

  // A new load not yet in a list is drawn as the current one.
  TOrvnRack added;
  added.OriginX = -1;
  added.OriginY = 1;
  added.LegSpacingX = added.LegSpacingY = 1.5;
  window->SetLoad(&added);
  ASSERT_TRUE(window->RenderImage(shown));
  EXPECT_NEAR(CountColour(shown, green), greenEdited, greenEdited / 10);
  window->SetLoad(nullptr);
  ASSERT_TRUE(window->RenderImage(shown));
  EXPECT_EQ(CountColour(shown, green), 0);
}

COrvnLoadGraphWnd* FindLoadWindow(wxWindow* parent)
{
  for (wxWindow* child : parent->GetChildren()) {
    if (auto* graph = dynamic_cast<COrvnLoadGraphWnd*>(child))
      return graph;
    if (auto* graph = FindLoadWindow(child))
      return graph;
  }
  return nullptr;
}

TEST_F(PlanWindows, LoadDialogShowsTheSlabWithTheOtherLoads)
{
  ASSERT_EQ(model.Area.SetSize(5, 5), 1);
  AddRack(model, -2, -2, 1.5);
  InstallLoadGraphWindow();
  CDlgTypeLoad dialog(model, 0, 0, frame);
  COrvnLoadGraphWnd* shown = nullptr;
  GuiTest::ModalAnswer hook([&](wxDialog*) {
    dialog.CallAfter([&] {
      shown = FindLoadWindow(&dialog);
      if (shown) {
        // The load dialog's flags, and the slab fitted in the frame.
        const T2DRect& world = shown->GetWorldRect();
        EXPECT_LT(world.x1, -2.5);
        EXPECT_GT(world.y2, 2.5);
        EXPECT_EQ(shown->GetId(), 100);
      }
      dialog.SendCommand(Platform::IDCANCEL);
    });
    return int(wxID_NONE);
  });
  dialog.DoModal();
  SetLoadPreviewFactory(nullptr);
  EXPECT_NE(shown, nullptr);
}

} // namespace
