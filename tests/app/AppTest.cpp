// The program's application object inside the test process: its start-up
// (profile, version, unit tables, program folder, splash), the picture of
// its main window, the progress on its status bar and the opening of views.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/image.h>

#include "app/MainFrame.h"
#include "app/MirandelApp.h"
#include "foundation/ClassManager.h"
#include "foundation/StatusProgress.h"
#include "foundation/ui/SplashWnd.h"
#include "platform/core/Files.h"
#include "platform/core/Profile.h"
#include "platform/ui/DocView.h"
#include "platform/ui/StatusBar.h"
#include "support/GuiTest.h"
#include "support/PictureMatch.h"
#include "support/ScratchFolder.h"

// The tests run inside the program's own application object, with its
// profile in a scratch folder.
wxApp* GuiTest::MakeTestApp()
{
  static TestSupport::ScratchFolder profile;
  ::setenv("MIRANDEL_PROFILE_DIR", profile.Path().c_str(), 1);
  return new CMirandelApp;
}

namespace {

CMirandelApp& App()
{
  return *static_cast<CMirandelApp*>(GetNuboApp());
}

TEST(MirandelApp, StartsWithTheProductsProfileVersionAndUnits)
{
  ASSERT_NE(GetNuboApp(), nullptr);
  EXPECT_EQ(Platform::GetProfileName(), "Mirandel-1.4");
  EXPECT_EQ(Platform::GetProfileString("Product", "Version"), "1, 4, 0, 0");
  EXPECT_EQ(App().GetVersionText(), "1.4.0");
  EXPECT_EQ(App().GetSplashVersionText(), "Vers.1.4.0");
  EXPECT_EQ(CSplashWnd::GetSplashText(), "Vers.1.4.0");
  EXPECT_EQ(App().GetMainFrame()->GetTitle(), "Mirandel-1.4.0");

  // The application's tables are the ones the framework reads.
  EXPECT_EQ(&GetAppUnitTables(), &App().GetUnitTables());
  const TAppUnitTables& units = App().GetUnitTables();
  EXPECT_EQ(units.base[uqForce].symbol, "N");
  EXPECT_EQ(units.display[uqForce].symbol, "kN");
  EXPECT_DOUBLE_EQ(units.factor[uqForce], 0.001);
  EXPECT_DOUBLE_EQ(units.factor[uqReinforcementArea], 1e4);

  // Files name geometry, finite-element and material classes through
  // managers 2, 3 and 4,
  // and the framework's own manager 1.
  for (int number : {1, 2, 3, 4})
    EXPECT_NE(GetClassManager(number), nullptr) << number;

  const std::string folder = Platform::ProgramFolder();
  EXPECT_EQ(App().GetProgramFolder() + "/", folder);
  EXPECT_EQ(App().GetNumberFormat(0).decimals, 3);
  EXPECT_EQ(App().GetNumberFormat(1).decimals, 2);
  EXPECT_DOUBLE_EQ(App().GetNumberFormat(0).zeroThreshold, 1e-10);
  EXPECT_EQ(App().ClassFromId(0x7FFF), ClassFromId(0x7FFF));
  EXPECT_EQ(App().GetUpdateDocument(), nullptr);
}

TEST(MirandelApp, FrameworkDefaultUnitTables)
{
  App().CNubo4App::SetUnitTables();
  const TAppUnitTables& units = App().GetUnitTables();
  EXPECT_EQ(units.base[uqLength].symbol, "mm");
  EXPECT_EQ(units.display[uqReinforcementArea].symbol, "cm²");
  EXPECT_DOUBLE_EQ(units.factor[uqReinforcementArea], 0.01);
  EXPECT_EQ(units.display[uqSubgrade].symbol, "N/cm³");
  EXPECT_DOUBLE_EQ(units.factor[uqSubgrade], 1000);
  for (int i = 0; i < uqReinforcementArea; ++i)
    EXPECT_DOUBLE_EQ(units.factor[size_t(i)], 1) << i;
  App().SetUnitTables();
  EXPECT_EQ(units.base[uqLength].symbol, "m");
}

using GuiTest::CountMismatches;

TEST(MirandelApp, MainWindowShowsTheDrawing)
{
  CSampleGraphicWnd* graphic = App().GetMainFrame()->GetGraphicWnd();
  ASSERT_TRUE(GuiTest::PumpUntil([&] { return graphic->paints > 0; }, 5000));
  ASSERT_EQ(graphic->GetClientSize(), wxSize(kSampleWidth, kSampleHeight));
  EXPECT_TRUE(graphic->IsOpenGLRouting());
  const int before = graphic->paints;
  graphic->GetCanvas()->Refresh();
  ASSERT_TRUE(GuiTest::PumpUntil([&] { return graphic->paints > before; }));
  GuiTest::Pump();
  wxImage screen, reference;
  ASSERT_TRUE(graphic->ReadScreenImage(screen));
  ASSERT_TRUE(reference.LoadFile(MIRANDEL_TEST_DATA "/app/sample_reference.png", wxBITMAP_TYPE_PNG));
  const int mismatches = CountMismatches(screen, reference);
  if (mismatches > kSampleWidth * kSampleHeight / 200)
    screen.SaveFile("/tmp/mirandel-sample-screen.png", wxBITMAP_TYPE_PNG);
  EXPECT_LE(mismatches, kSampleWidth * kSampleHeight / 200);
}

TEST(MirandelApp, ProgressShowsOnTheStatusBarWithItsNesting)
{
  Platform::CProgressStatusBar* bar = Platform::GetStatusBar();
  ASSERT_NE(bar, nullptr);
  const int nesting = GetStatusProgressNesting();
  BeginStatusProgress(200);
  EXPECT_TRUE(bar->HasProgressBar());
  EXPECT_EQ(bar->GetProgressTotal(), 200);
  StepStatusProgress(80);
  EXPECT_EQ(bar->GetProgressPosition(), 80);
  EXPECT_EQ(bar->GetProgressText(), "40%");
  BeginStatusProgress(10); // an inner operation takes the one bar
  EXPECT_EQ(GetStatusProgressNesting(), nesting + 2);
  EndStatusProgress();
  EXPECT_FALSE(bar->HasProgressBar());
  EndStatusProgress();
  EXPECT_EQ(GetStatusProgressNesting(), nesting);
  EXPECT_EQ(SetStatusBarProgress(3, 1), 1);
}

// A view class of the tests and its document.
class CTestView : public CView {
  DECLARE_DYNAMIC(CTestView)
public:
  void OnInitialUpdate() override { ++initialUpdates; }
  int initialUpdates = 0;
};
IMPLEMENT_DYNAMIC(CTestView, CView)

class COtherView : public CView {
  DECLARE_DYNAMIC(COtherView)
};
IMPLEMENT_DYNAMIC(COtherView, CView)

TEST(MirandelApp, OpensAViewOfAClassInANewFrame)
{
  AddDocTemplate(std::make_unique<CDocTemplate>(
      RUNTIME_CLASS(CTestView), [] { return std::make_unique<CDocument>(); }, [] { return new CTestView; }));
  const CDocTemplate* docTemplate = GetDocTemplates().back().get();
  EXPECT_EQ(OpenViewForClass(RUNTIME_CLASS(COtherView), nullptr), nullptr);

  wxWindow* pane = OpenViewForClass(RUNTIME_CLASS(CTestView), nullptr);
  auto* view = dynamic_cast<CTestView*>(pane);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetId(), Platform::AFX_IDW_PANE_FIRST);
  EXPECT_EQ(view->initialUpdates, 1);
  ASSERT_NE(view->GetDocument(), nullptr);
  EXPECT_EQ(docTemplate->GetDocumentCount(), 1u);
  wxWindow* frame = wxGetTopLevelParent(view);
  EXPECT_TRUE(frame->IsShown());

  // A second view of the same document; the document goes with its last view.
  CDocument* document = view->GetDocument();
  auto* second = dynamic_cast<CTestView*>(OpenViewForClass(RUNTIME_CLASS(CTestView), document));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(document->GetViews().size(), 2u);
  frame->Destroy();
  GuiTest::Pump();
  EXPECT_EQ(docTemplate->GetDocumentCount(), 1u);
  wxGetTopLevelParent(second)->Destroy();
  GuiTest::Pump();
  EXPECT_EQ(docTemplate->GetDocumentCount(), 0u);
}

} // namespace
