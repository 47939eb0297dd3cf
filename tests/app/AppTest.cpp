// The program's application object inside the test process: its start-up
// (profile, version, unit tables, program folder, splash) and the opening
// of views.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "app/MirandelApp.h"
#include "cad/Action.h"
#include "cad/CadDocument.h"
#include "cad/drawing/DrawingFile.h"
#include "cad/entities/Line.h"
#include "cad/ui/CadFrame.h"
#include "cad/ui/NuboView.h"
#include "foundation/Part.h"
#include "cad/OleEntity.h"
#include "foundation/CommandJournal.h"
#include "foundation/ClassManager.h"
#include "foundation/ui/DialogFormatString.h"
#include "foundation/ui/SplashWnd.h"
#include "foundation/ui/UnitEdit.h"
#include "platform/core/Files.h"
#include "platform/core/Profile.h"
#include "platform/ui/DocView.h"
#include "femodel/BeamProperty.h"
#include "femodel/FemClassManager.h"
#include "femodel/ReportBeamProperties.h"
#include "femodel/SectionClassRegistry.h"
#include "filters/FilterSt7.h"
#include "graphics/DrawHelpers.h"
#include "materials/CalculationReport.h"
#include "materials/Concrete.h"
#include "materials/MaterialClassManager.h"
#include "materials/ui/CatalogueDialog.h"
#include "materials/ui/CataloguePage.h"
#include "sections/GeometryClassManager.h"
#include "sections/Region.h"
#include "steel/BxsSectionImport.h"
#include "steel/SteelSection.h"
#include "steel/ui/SectionPropertyPage.h"
#include "steel/ui/SteelSectionPage.h"
#include "slab/ui/OrvnCalcMachine.h"
#include "support/GuiTest.h"
#include "support/ScratchFolder.h"
#include "tests/app/SectionCatalogues.h"

// The program's application object, prepared as the program prepares it;
// the tests run its main dialog themselves.
class TestMirandelApp : public CMirandelApp {
public:
  // The drawing window of --cad, until it closes.
  using CMirandelApp::RunDrawingWindow;

protected:
  void RunMainDialog() override {}
};

// The tests run inside the program's own application object, with its
// profile in a scratch folder.
wxApp* GuiTest::MakeTestApp()
{
  static TestSupport::ScratchFolder profile;
  ::setenv("MIRANDEL_PROFILE_DIR", profile.Path().c_str(), 1);
  return new TestMirandelApp;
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

  // The application's tables are the ones the framework reads.
  EXPECT_EQ(&GetAppUnitTables(), &App().GetUnitTables());
  const TAppUnitTables& units = App().GetUnitTables();
  EXPECT_EQ(units.base[uqForce].symbol, "N");
  EXPECT_EQ(units.display[uqForce].symbol, "kN");
  EXPECT_DOUBLE_EQ(units.factor[uqForce], 0.001);
  // Display factors: base scale over display scale.
  EXPECT_DOUBLE_EQ(units.factor[uqReinforcementArea], 1e4);
  EXPECT_DOUBLE_EQ(units.factor[uqStress], 1e-6);
  EXPECT_DOUBLE_EQ(units.factor[uqSubgrade], 1e-9);
  EXPECT_DOUBLE_EQ(units.factor[uqMoment], 0.001);
  EXPECT_EQ(GetAppPressureUnits().base.symbol, "N/m²");
  EXPECT_EQ(GetAppPressureUnits().display.symbol, "kN/m²");
  EXPECT_DOUBLE_EQ(GetAppPressureUnits().factor, 0.001);

  // Files name geometry, finite-element and material classes through
  // managers 2, 3 and 4,
  // and the framework's own manager 1.
  for (int number : {1, 2, 3, 4})
    EXPECT_NE(GetClassManager(number), nullptr) << number;
  EXPECT_EQ(GetFemClassManager()->GetClassAt(fcFilterSt7), RUNTIME_CLASS(TFilterSt7));
  // The drawing's placed objects, and its commands in their journal order.
  EXPECT_EQ(GetGeometryClass(GEOMETRY_POS_OLE_ENTITY), RUNTIME_CLASS(TOleEntity));
  EXPECT_EQ(GetCommandClassCount(), 18);
  EXPECT_STREQ(GetCommandClass(7)->m_lpszClassName, "TLineAction");
  EXPECT_STREQ(GetCommandClass(17)->m_lpszClassName, "TClothoidAction");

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

TEST(MirandelApp, CatalogueElementsFindTheirPages)
{
  // Registered by the program's start-up: the catalogue dialog makes the
  // page of each element from the class the element names.
  const CRuntimeClass* steelClass = FindRuntimeClassId(0, REGION_I);
  ASSERT_NE(steelClass, nullptr);
  std::unique_ptr<CObject> steel(steelClass->CreateObject());
  auto* section = dynamic_cast<TSteelSection*>(steel.get());
  ASSERT_NE(section, nullptr);
  std::unique_ptr<CCataloguePage> page(CreateCataloguePage(section->GetPageClass(0), 0));
  EXPECT_NE(dynamic_cast<CSteelSectionPage*>(page.get()), nullptr);
  TSection plain;
  std::unique_ptr<CCataloguePage> plainPage(CreateCataloguePage(plain.GetPageClass(0), 0));
  EXPECT_NE(dynamic_cast<CPropPageSection*>(plainPage.get()), nullptr);
  TConcrete concrete;
  std::unique_ptr<CCataloguePage> concretePage(CreateCataloguePage(concrete.GetPageClass(0), 0));
  EXPECT_NE(concretePage, nullptr);
}

// The steel-section page's import of general sections reads Straus7
// cross-section files through the program's own reader.
TEST(MirandelApp, SteelSectionsImportStraus7CrossSectionFiles)
{
  std::string message;
  const std::unique_ptr<TRegion> tube = ReadBxsSection(MIRANDEL_TEST_DATA "/straus7/tube-m.bxs", message);
  ASSERT_NE(tube, nullptr) << message;
  EXPECT_NEAR(tube->GetArea(), 0.0144, 1e-12);
  EXPECT_NEAR(tube->GetI11(), 7.872e-5, 1e-12);
  const std::string absent = MIRANDEL_TEST_DATA "/straus7/absent.bxs";
  EXPECT_EQ(ReadBxsSection(absent, message), nullptr);
  EXPECT_EQ(message, "Impossibile leggere il file " + absent + ".");
}

TEST(MirandelApp, CatalogueDialogShowsSteelAndPlainSectionPages)
{
  // The program's own registrations; the test only fills the catalogues.
  const ScopedSectionCatalogues catalogues;
  const struct {
    int catalogue;
    bool steel;
  } cases[] = {{0, true}, {1, false}};
  for (const auto& c : cases) {
    TGroupCatalogueList groups;
    groups.push_back(std::make_unique<TGroupCatalogue>("Sezioni"));
    groups[0]->m_catalogues = {&GetSteelSectionCatalogue(), &GetPlainSectionCatalogue()};
    auto* dialog = new CCatalogueDialog();
    dialog->SetGroups(groups);
    dialog->SetFirstSelection(CCatalogueTree::EncodeItemData(0, c.catalogue, 0));
    ASSERT_TRUE(dialog->Create(nullptr));
    GuiTest::Pump();
    CPropertyTabWnd* tabs = dialog->GetShownTabWindow();
    ASSERT_NE(tabs, nullptr) << c.catalogue;
    CCataloguePage* page = tabs->GetCataloguePage(tabs->GetSelection());
    EXPECT_EQ(dynamic_cast<CSteelSectionPage*>(page) != nullptr, c.steel) << c.catalogue;
    EXPECT_EQ(dynamic_cast<CPropPageSection*>(page) != nullptr, !c.steel) << c.catalogue;
    dialog->DestroyWindow();
    GuiTest::Pump();
  }
}

TEST(MirandelApp, UnitEditsOpenTheNumberFormatDialog)
{
  // Installed by the program's start-up, not by this test.
  wxDialog host(nullptr, wxID_ANY, "host");
  CUnitEdit edit(&host, 100);
  int shown = 0;
  GuiTest::ModalAnswer answer([&](wxDialog* d) {
    shown += dynamic_cast<CDialogFormatString*>(d) != nullptr;
    return int(wxID_CANCEL);
  });
  edit.FormatDialog();
  EXPECT_EQ(shown, 1);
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
  // New frames belong to the main window, as they do under the main dialog.
  wxFrame* main = new wxFrame(nullptr, wxID_ANY, "main");
  App().SetMainWnd(main);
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
  App().SetMainWnd(nullptr);
  main->Destroy();
  GuiTest::Pump();
}

} // namespace

namespace {

// The builder as the design codes use it, over the test's properties.
class SectionTableBuilder : public TReportBuilder {
public:
  int CollectBeamProperties(std::vector<SReportBeamProperty>& out) override
  {
    for (TBeamProperty* property : properties)
      out.push_back(MakeReportBeamProperty(*property));
    return out.empty() ? 0 : 1;
  }
  std::vector<TBeamProperty*> properties;
};

std::vector<unsigned char> PictureBytes(const std::string& rtf, size_t from, size_t& next)
{
  std::vector<unsigned char> bytes;
  const size_t start = rtf.find("{\\pict\\pngblip", from);
  next = std::string::npos;
  if (start == std::string::npos)
    return bytes;
  const size_t header = rtf.find("\r\n", start), end = rtf.find('}', start);
  if (header == std::string::npos || end == std::string::npos || header > end)
    return bytes;
  for (size_t i = header + 2; i + 1 < end; i += 2)
    bytes.push_back(static_cast<unsigned char>(std::stoi(rtf.substr(i, 2), nullptr, 16)));
  next = end;
  return bytes;
}

// The report's section table through the program's own pictures: every
// section with a shape gets a 640 x 400 picture drawn in black on white
// with its labelled dimensions sized for the picture (labels once sized in
// world units took the whole picture and left the section a speck), the
// hidden window goes with the table, and the label sizes come back.
TEST(MirandelApp, ReportSectionTableDrawsEachShapedSectionInBlack)
{
  EnsureMaterialClassManager();
  TBeamProperty steel, bare;
  steel.m_number = 1;
  // An IPE 300.
  auto ipe = CreateSteelSection(CreateDefaultSteelRegion(REGION_I));
  ipe->SetDimensions(0.3, 0.15, 0.0107, 0.0107, 0.0071, 0.15);
  steel.SetSection(ipe.get());
  steel.m_values[11] = 0.2;
  bare.m_number = 2;
  SectionTableBuilder builder;
  builder.properties = {&steel, &bare};
  builder.m_templateFolder = std::string(MIRANDEL_TEST_DATA) + "/../../resources/RtfVelk3/";
  auto report = std::make_unique<TReport>();
  report->AttachView(nullptr, 0);
  TReportBuilderData options;
  options.m_generalChapters = 0;
  options.m_modelChapters = 4;
  options.m_checkChapters = 0;
  const size_t windowsBefore = wxTopLevelWindows.size();
  ASSERT_EQ(builder.Build(*report, options), 1);
  GuiTest::Pump();

  const std::string body = report->GetMirror()->Body();
  size_t next = 0;
  const std::vector<unsigned char> png = PictureBytes(body, 0, next);
  ASSERT_FALSE(png.empty()) << body.substr(0, 2000);
  EXPECT_TRUE(PictureBytes(body, next, next).empty()) << "one picture: the bare property has no shape";
  EXPECT_NE(body.find("\\up90\\tab Prop.1"), std::string::npos);
  wxMemoryInputStream stream(png.data(), png.size());
  wxImage picture;
  ASSERT_TRUE(picture.LoadFile(stream, wxBITMAP_TYPE_PNG));
  EXPECT_EQ(picture.GetWidth(), 640);
  EXPECT_EQ(picture.GetHeight(), 400);
  int dark = 0, coloured = 0;
  for (int y = 0; y < picture.GetHeight(); ++y)
    for (int x = 0; x < picture.GetWidth(); ++x) {
      const int r = picture.GetRed(x, y), g = picture.GetGreen(x, y), b = picture.GetBlue(x, y);
      dark += r + g + b < 3 * 128;
      // The principal axes keep their green.
      coloured += std::max({r, g, b}) - std::min({r, g, b}) > 40 && !(g > r && g > b);
    }
  EXPECT_GT(dark, 500) << "the I section's outline and dimensions";
  // The web and the depth's dimension line are long vertical strokes, far
  // longer than any label.
  int longest = 0;
  for (int x = 0; x < picture.GetWidth(); ++x)
    for (int y = 0, run = 0; y < picture.GetHeight(); ++y) {
      run = picture.GetRed(x, y) + picture.GetGreen(x, y) + picture.GetBlue(x, y) < 3 * 128 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  EXPECT_GT(longest, 100);
  EXPECT_EQ(coloured, 0);
  EXPECT_EQ(wxTopLevelWindows.size(), windowsBefore);
  EXPECT_DOUBLE_EQ(GetDimensionSettings().textSize, 12.0);
  EXPECT_DOUBLE_EQ(TRegion::s_axisLabelSize, 12.0);
}

} // namespace

// A command whose start fails with an error nobody expected.
class FailingCommand : public TAction {
  DECLARE_DYNAMIC(FailingCommand)
public:
  static CObject* CreateObject() { throw std::logic_error("guasto di prova"); }
};
IMPLEMENT_RUNTIMECLASS_(FailingCommand, TAction, 0xFFFF, FailingCommand::CreateObject)

namespace {

// An unexpected error in a command of the drawing window (--cad), typed as
// the user types it: the program says so, offers to save the drawing to a
// new file (Sì: the file dialog, then the drawing as it stood), and ends
// the window.
TEST(MirandelApp, DrawingWindowOffersToSaveTheDrawingAfterAnUnexpectedError)
{
  RegisterCommandName("Guasto", RUNTIME_CLASS(FailingCommand));
  TestSupport::ScratchFolder folder;
  const std::string rescued = folder / "salvato.mcd";
  const struct Case {
    const char* what;
    int answer;
    bool saved;
  } cases[] = {{"saved", Platform::IDYES, true}, {"not saved", Platform::IDNO, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Platform::RecordingMessageSink messages;
    messages.answer = c.answer;
    Platform::MessageSink* previous = Platform::SetMessageSink(&messages);
    int fileDialogs = 0;
    GuiTest::ModalAnswer files([&](wxDialog* shown) {
      auto* dialog = dynamic_cast<wxFileDialog*>(shown);
      if (!dialog)
        return int(wxID_CANCEL);
      ++fileDialogs;
      dialog->SetPath(wxString::FromUTF8(rescued));
      return int(wxID_OK);
    });
    wxUIActionSimulator keys;
    // Whatever goes wrong, the window closes after a while.
    wxTimer guard;
    bool guardFired = false;
    guard.Bind(wxEVT_TIMER, [&guardFired](wxTimerEvent&) {
      guardFired = true;
      for (wxWindow* window : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<CCadFrame*>(window))
          frame->Close(true);
    });
    guard.StartOnce(20000);
    wxTheApp->CallAfter([&] {
      CCadFrame* frame = nullptr;
      for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<CCadFrame*>(window))
          frame = found;
      ASSERT_NE(frame, nullptr);
      ASSERT_TRUE(GuiTest::PumpUntil([&] { return frame->GetView()->IsShownOnScreen(); }));
      frame->Raise();
      frame->GetCommandField()->SetFocus();
      ASSERT_TRUE(GuiTest::PumpUntil([&] { return wxWindow::FindFocus() == frame->GetCommandField(); }));
      for (const char* line : {"linea", "0,0", "10,0"}) {
        keys.Text(line);
        keys.Char(WXK_RETURN);
        GuiTest::Pump();
      }
      keys.Char(WXK_ESCAPE);
      GuiTest::Pump();
      keys.Text("guasto");
      keys.Char(WXK_RETURN);
    });
    static_cast<TestMirandelApp&>(App()).RunDrawingWindow();
    guard.Stop();
    Platform::SetMessageSink(previous);
    EXPECT_FALSE(guardFired) << "the window stayed open after the error";

    ASSERT_FALSE(messages.entries.empty());
    EXPECT_EQ(messages.entries[0].text.rfind(
                  "Il comando si è interrotto per un errore imprevisto:\nguasto di prova\n", 0),
              0u)
        << messages.entries[0].text;
    EXPECT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(fileDialogs, c.saved ? 1 : 0);
    ASSERT_EQ(std::filesystem::exists(rescued), c.saved);
    if (c.saved) {
      TCadDocument read;
      std::string error;
      ASSERT_TRUE(OpenDrawingFile(read, rescued, error)) << error;
      ASSERT_EQ(read.GetRootPart()->GetEntities().size(), 1u);
      auto* line = dynamic_cast<TLine*>(read.GetRootPart()->GetEntities().front());
      ASSERT_NE(line, nullptr);
      EXPECT_EQ(line->GetEnd().x, 10.0);
    }
    std::filesystem::remove(rescued);
  }
}

} // namespace
