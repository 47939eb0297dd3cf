// The program's main dialog run modally, as the program runs it: start-up,
// the question before it closes, open and save of projects (damaged files
// refused with nothing changed), the picture keys, the unit systems, the
// about box and the option dialogs. Message boxes answer from a script;
// file dialogs and other modal dialogs are answered by the modal hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/progdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "app/MirandelApp.h"
#include "app/MirandelDlg.h"
#include "app/SlabCalculatorWiring.h"
#include "foundation/ui/Nubo4App.h"
#include "materials/ui/CatalogueDialog.h"
#include "femodel/ModelFem.h"
#include "foundation/Units.h"
#include "graphics/ColorScale.h"
#include "graphics/ui/GraphicWnd.h"
#include "platform/core/Archive.h"
#include "platform/core/Files.h"
#include "platform/core/MessageSink.h"
#include "platform/core/Profile.h"
#include "platform/ui/Messages.h"
#include "reports/CalcMachineReport.h"
#include "reports/RichEditReportCtrl.h"
#include "reports/RtfManager.h"
#include "reports/ui/RichEditReportWnd.h"
#include "slab/Model.h"
#include "slab/OrvnReportResults.h"
#include "slab/ProjectFile.h"
#include "slab/ui/FemGraphWnd.h"
#include "slab/ui/LoadDialog.h"
#include "slab/ui/AnalysisProgress.h"
#include "slab/ui/OptionDialogs.h"
#include "slab/ui/OrvnCalcMachine.h"
#include "slab/ui/OrvnPageIds.h"
#include "steel/SteelSection.h"
#include "materials/ui/CataloguePage.h"
#include "steel/ui/SectionPropertyPage.h"
#include "steel/ui/SteelSectionPage.h"
#include "MachineSkips.h"
#include "support/GuiTest.h"
#include "support/OfficeText.h"
#include "support/ScratchFolder.h"
#include "support/SmallDisk.h"
#include "tests/app/SectionCatalogues.h"

namespace {

using namespace Platform;
using namespace OrvnReport;
using OrvnArea::IDC_Y;

// Message boxes answered in order (OK, or Yes, when the script has run out).
class ScriptedMessages : public MessageSink {
public:
  explicit ScriptedMessages(std::deque<int> script)
      : answers(std::move(script)), m_previous(SetMessageSink(this))
  {
  }
  ~ScriptedMessages() override { SetMessageSink(m_previous); }
  int Show(const std::string& text, const std::string&, unsigned) override
  {
    texts.push_back(text);
    if (answers.empty())
      return IDOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<int> answers;
  std::vector<std::string> texts;

private:
  MessageSink* m_previous;
};

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::uint8_t> SavedBytes(COrvn_CalcMachine& dialog)
{
  TProjectContext context{dialog.GetViewSetting(), GetAppUnitTables(), GetAppPressureUnits()};
  return WriteProjectBytes(dialog.GetModel(), context);
}

// Runs a main dialog modally. `act` runs once it is up; the dialog is then
// ended unless `act` closed it. File dialogs get the path `file` gives
// (empty: cancelled); other dialogs run `answer` once they are up and are
// cancelled if it left them open (no `answer`: cancelled at once).
struct MainRun {
  std::function<void(CMirandelDlg&)> act;
  std::function<std::string(bool open)> file;
  std::function<void(wxDialog&)> answer;
  int fileDialogs = 0;
  std::vector<std::string> fileTitles;
  bool stillOpen = false;

  int Run()
  {
    CMirandelDlg dialog;
    GuiTest::ModalAnswer hook([&](wxDialog* shown) -> int {
      if (shown == &dialog) {
        dialog.CallAfter([&] {
          act(dialog);
          stillOpen = dialog.IsModal();
          if (stillOpen)
            dialog.EndDialog(wxID_ABORT);
        });
        return wxID_NONE;
      }
      if (auto* files = dynamic_cast<wxFileDialog*>(shown)) {
        ++fileDialogs;
        fileTitles.push_back(files->GetMessage().utf8_string()); // the dialog's title
        const std::string path = file ? file(files->GetWindowStyle() & wxFD_OPEN) : std::string();
        if (path.empty())
          return wxID_CANCEL;
        files->SetPath(wxString::FromUTF8(path));
        return wxID_OK;
      }
      if (!answer)
        return wxID_CANCEL;
      shown->CallAfter([this, shown] {
        answer(*shown);
        auto* left = dynamic_cast<CDialogBase*>(shown);
        if (left && left->IsModal())
          left->EndDialog(IDCANCEL);
      });
      return wxID_NONE;
    });
    return dialog.DoModal();
  }
};

void SetSIUnits()
{
  GetAppUnitTables().SetUnits(kProductBaseUnits, kSIDisplayUnits);
  GetAppPressureUnits().SetUnits("N/m²", "kN/m²");
}

class MirandelDlgTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    SetSIUnits();
    WriteProfileInt("Standard", "Default", 1);
    // The standards' material lists, as a new start of the program has
    // them: an opened project replaces them for the rest of the process.
    ReleaseSlabStandards();
  }
  void TearDown() override { SetSIUnits(); }
  TestSupport::ScratchFolder folder;
};

TEST_F(MirandelDlgTest, StartsWithItsPagesButtonsAndPlan)
{
  MainRun run;
  run.act = [](CMirandelDlg& dialog) {
    EXPECT_EQ(dialog.GetTitle(), "Mirandel-1.4.0");
    ASSERT_EQ(dialog.GetPageCount(), 8);
    EXPECT_EQ(dialog.GetTabWnd()->GetCurrentIndex(), 0);
    EXPECT_EQ(dialog.GetDlgItemText(IDOK), "Exit");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_CALC_USER1), "Load...");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_CALC_USER2), "Save...");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_CALC_USER3), "Option...");
    EXPECT_TRUE(dialog.GetDlgItem(ID_CALC_HELP)->IsShown());
    // Graph windows by id: the plan shown, section and result hidden.
    wxWindow* plan = dialog.GetGraphWindow(kGraphPlan);
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->GetId(), 100);
    EXPECT_EQ(dialog.GetGraphWindow(kGraphSection)->GetId(), 103);
    EXPECT_EQ(dialog.GetGraphWindow(kGraphResult)->GetId(), 102);
    EXPECT_EQ(dialog.GetGraphWindow(kGraphReport)->GetId(), 6001);
    EXPECT_TRUE(plan->IsShown());
    EXPECT_FALSE(dialog.GetGraphWindow(kGraphSection)->IsShown());
    EXPECT_FALSE(dialog.GetGraphWindow(kGraphResult)->IsShown());
    // They share the picture area.
    EXPECT_EQ(plan->GetRect(), dialog.GetGraphWindow(kGraphResult)->GetRect());
    EXPECT_EQ(plan->GetRect(), dialog.GetGraphWindow(kGraphSection)->GetRect());
    EXPECT_EQ(dialog.GetModel().Standard, 1);
    EXPECT_NE(dialog.GetModel().Section, nullptr);
    EXPECT_FALSE(dialog.HasAnalysis());

    dialog.ShowGraphWindow(kGraphSection);
    EXPECT_TRUE(dialog.GetGraphWindow(kGraphSection)->IsShown());
    EXPECT_FALSE(plan->IsShown());
    EXPECT_EQ(dialog.GetGraphIndex(), kGraphSection);
    dialog.ShowGraphWindow(kGraphReport);
    EXPECT_TRUE(dialog.GetGraphWindow(kGraphReport)->IsShown());
    EXPECT_FALSE(dialog.GetGraphWindow(kGraphSection)->IsShown());
  };
  run.Run();
  EXPECT_EQ(GetProfileInt("Report", "Type", -1), 0);
}

// The program's icon on its main window, big and small, in place of the
// calculator dialog's: a grey slab on blue domes over brown ground.
TEST_F(MirandelDlgTest, MainWindowCarriesTheProgramIcon)
{
  MainRun run;
  run.act = [](CMirandelDlg& dialog) {
    const struct {
      int size, x, y;
      const char* colour;
    } pixels[] = {
        {32, 16, 9, "#9A9A9A"}, {32, 16, 6, "#303030"}, {32, 16, 27, "#7A5A32"},
        {32, 16, 2, "none"},    {16, 8, 4, "#9A9A9A"},  {16, 8, 1, "none"},
    };
    for (const auto& p : pixels)
      EXPECT_EQ(GuiTest::IconPixel(dialog, p.size, p.x, p.y), p.colour) << p.size << " " << p.x << "," << p.y;
  };
  run.Run();
}

// The answers to "Save this model?" and what follows from them.
TEST_F(MirandelDlgTest, SaveQuestionClosesOnlyWhenTheModelIsSafe)
{
  const std::string good = folder / "slab.mrd";
  const std::string unwritable = folder / "missing-folder/slab.mrd";
  struct Case {
    const char* what;
    int command;      // IDOK (Exit) or IDCANCEL (close box)
    int answer;       // to "Save this model?"
    std::string path; // the file dialog's answer; empty: cancelled
    bool closes;
    bool fileDialog;
  } cases[] = {
      {"Cancel", IDOK, IDCANCEL, "", false, false},
      {"No", IDOK, IDNO, "", true, false},
      {"No, close box", IDCANCEL, IDNO, "", true, false},
      {"Yes, file dialog cancelled", IDOK, IDYES, "", false, true},
      {"Yes, file cannot be written", IDCANCEL, IDYES, unwritable, false, true},
      {"Yes, saved", IDOK, IDYES, good, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(good);
    ScriptedMessages messages({c.answer});
    MainRun run;
    run.file = [&](bool open) {
      EXPECT_FALSE(open);
      return c.path;
    };
    run.act = [&](CMirandelDlg& dialog) {
      dialog.GetModel().DeadLoad = 4321; // a project with something to lose
      dialog.SendCommand(c.command);
    };
    run.Run();
    EXPECT_EQ(!run.stillOpen, c.closes);
    EXPECT_EQ(run.fileDialogs, c.fileDialog ? 1 : 0);
    ASSERT_GE(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "Save this model?");
    if (c.path == unwritable) {
      ASSERT_EQ(messages.texts.size(), 2u);
      EXPECT_NE(messages.texts[1].find(unwritable), std::string::npos) << messages.texts[1];
    } else {
      EXPECT_EQ(messages.texts.size(), 1u);
    }
    EXPECT_EQ(std::filesystem::exists(good), c.path == good);
  }
  // The dialog that closed left its placement for the next start.
  std::vector<std::uint8_t> placement;
  EXPECT_TRUE(GetProfileBinary("ResizeDlg\\Orvn_CalcMachine", "WindowPlacement", placement));
  // The saved default project: "Mirandel" and version 265.
  const std::vector<std::uint8_t> bytes = ReadBytes(good);
  const std::vector<std::uint8_t> head{0x08, 'M', 'i', 'r', 'a', 'n', 'd', 'e', 'l', 0x09, 0x01, 0x00, 0x00};
  ASSERT_GE(bytes.size(), head.size());
  EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
}

TEST_F(MirandelDlgTest, EscapeNeitherClosesNorAsks)
{
  ScriptedMessages messages({});
  MainRun run;
  run.act = [](CMirandelDlg& dialog) {
    // A real key press, once on a button of the dialog and once in a page.
    wxUIActionSimulator keyboard;
    dialog.GetDlgItem(IDC_CALC_USER1)->SetFocus();
    GuiTest::Pump();
    EXPECT_TRUE(keyboard.Char(WXK_ESCAPE));
    GuiTest::Pump();
    dialog.GetPage(0)->GetDlgItem(IDC_Y)->SetFocus();
    GuiTest::Pump();
    EXPECT_TRUE(keyboard.Char(WXK_ESCAPE));
    GuiTest::Pump();
  };
  run.Run();
  EXPECT_TRUE(run.stillOpen);
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(MirandelDlgTest, OpenReadsTheWholeFileOrChangesNothing)
{
  const std::string data = MIRANDEL_TEST_DATA "/slab/";
  const std::vector<std::uint8_t> fresh = ReadBytes(data + "fresh-ec2.mrd");
  ASSERT_GT(fresh.size(), 13u);
  auto withVersion = [&](int version) {
    std::vector<std::uint8_t> bytes = fresh;
    bytes[9] = std::uint8_t(version & 0xFF), bytes[10] = std::uint8_t(version >> 8);
    return bytes;
  };
  std::vector<std::uint8_t> badHeader = fresh;
  badHeader[1] = 'm';
  const std::vector<std::uint8_t> cut(fresh.begin(), fresh.begin() + std::ptrdiff_t(fresh.size() / 2));
  // Each message names the file and says what is wrong with it.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* message; // after "The file \"<path>\""
  } cases[] = {
      {"header", badHeader, " is not a Mirandel project."},
      {"version 11", withVersion(11),
       " is a Mirandel project of a format (11) that this version does not read."},
      {"version 266", withVersion(266),
       " is a project of a newer version of Mirandel (format 266; this version reads up to 265). Please "
       "update "
       "Mirandel."},
      {"cut", cut, " is cut short: it ends in its slab area and soils. It was not opened."},
      {"empty", {}, " is empty."},
  };

  MainRun run;
  run.act = [&](CMirandelDlg& dialog) {
    // A project with its own values, as after a Solve & Verify.
    dialog.GetModel().DeadLoad = 1234;
    dialog.GetViewSetting().Flags = 0x203; // as the first page, shown again, leaves them
    dialog.SetAnalysisDone();
    dialog.RefreshAllPages();
    CCalcMachinePage* report = dialog.GetPage(7);
    const auto reportOffered = [&] {
      return report->GetDlgItem(IDC_BUILD)->IsEnabled() && report->GetDlgItem(IDC_PRINT)->IsEnabled() &&
             report->GetDlgItem(IDC_EXPORT)->IsEnabled();
    };
    EXPECT_TRUE(reportOffered());
    const std::vector<std::uint8_t> before = SavedBytes(dialog);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string path = folder / (std::string(c.name) + ".mrd");
      WriteBytes(path, c.bytes);
      ScriptedMessages messages({});
      EXPECT_FALSE(dialog.LoadProject(path));
      ASSERT_EQ(messages.texts.size(), 1u);
      EXPECT_EQ(messages.texts[0], "The file \"" + path + "\"" + c.message);
      EXPECT_EQ(SavedBytes(dialog), before);
      EXPECT_TRUE(dialog.HasAnalysis());
      EXPECT_TRUE(reportOffered());
    }
    {
      ScriptedMessages messages({});
      const std::string missing = folder / "no-such.mrd";
      EXPECT_FALSE(dialog.LoadProject(missing));
      ASSERT_EQ(messages.texts.size(), 1u);
      EXPECT_NE(messages.texts[0].find(missing), std::string::npos);
      EXPECT_EQ(SavedBytes(dialog), before);
    }
    {
      // A sound head followed by gigabytes (sparse here): refused unread,
      // saying why.
      ScriptedMessages messages({});
      const std::string big = folder / "big.mrd";
      WriteBytes(big, fresh);
      std::filesystem::resize_file(big, 3ull << 30);
      EXPECT_FALSE(dialog.LoadProject(big));
      ASSERT_EQ(messages.texts.size(), 1u);
      EXPECT_NE(messages.texts[0].find(big), std::string::npos);
      EXPECT_NE(messages.texts[0].find("larger than"), std::string::npos) << messages.texts[0];
      EXPECT_EQ(SavedBytes(dialog), before);
    }

    // A sound file, through the Load button (the changed project not
    // saved): read whole, the analysis of the old project gone, the pages
    // back on the first.
    dialog.GetTabWnd()->SelectPage(3);
    run.file = [&](bool open) {
      EXPECT_TRUE(open);
      return data + "v265.mrd";
    };
    ScriptedMessages messages({IDNO});
    dialog.SendCommand(IDC_CALC_USER1);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Save this model?"});
    EXPECT_EQ(run.fileDialogs, 1);
    // Nothing built from the old project's results is offered.
    EXPECT_FALSE(dialog.HasAnalysis());
    EXPECT_FALSE(report->GetDlgItem(IDC_BUILD)->IsEnabled());
    EXPECT_FALSE(report->GetDlgItem(IDC_PRINT)->IsEnabled());
    EXPECT_FALSE(report->GetDlgItem(IDC_EXPORT)->IsEnabled());
    EXPECT_EQ(dialog.GetTabWnd()->GetCurrentIndex(), 0);
    EXPECT_NE(SavedBytes(dialog), before);
    // The file's own bytes come back on saving, but for what the Part has
    // the dialog change after reading: the piers follow the dome model
    // (not a Lunetta here: present 1 -> 0) and the first page, shown
    // again, turns the load cells of the view off (flags 7 -> 3).
    const std::vector<std::uint8_t> saved = SavedBytes(dialog), file = ReadBytes(data + "v265.mrd");
    ASSERT_EQ(saved.size(), file.size());
    std::vector<std::string> changed;
    for (size_t i = 0; i < saved.size(); ++i)
      if (saved[i] != file[i])
        changed.push_back(std::to_string(i) + ":" + std::to_string(file[i]) + "->" +
                          std::to_string(saved[i]));
    EXPECT_EQ(changed, (std::vector<std::string>{"1008:1->0", "1080:7->3"}));
  };
  run.Run();
}

TEST_F(MirandelDlgTest, PictureKeysSetThePlanFlagsOrTheResult)
{
  MainRun run;
  run.act = [](CMirandelDlg& dialog) {
    const struct {
      const char* key;
      int flags;
    } plan[] = {{"DRAW_ORVNMODEL", 51},
                {"draw_orvnloadprinc", 78},
                {"Draw_OrvnRack", 84},
                {"DRAW_ORVNFORKLIFT", 100}};
    // The slab's plan shows its racks and wheels (16 and 32) beside domes and sizes.
    for (const auto& entry : plan) {
      dialog.GetViewSetting().Flags = 0x200;
      EXPECT_EQ(dialog.GetPictureWindow(entry.key), dialog.GetGraphWindow(kGraphPlan)) << entry.key;
      EXPECT_EQ(dialog.GetViewSetting().Flags, entry.flags) << entry.key;
    }
    for (const char* key :
         {"DRAW_ORVNFEM_DZ", "draw_orvnfem_grdstress", "DRAW_ORVNFEM_STRESS11", "DRAW_ORVNFEM_STRESSCONCRETE",
          "DRAW_ORVNFEM_STRESSREINF", "DRAW_ORVNMAX_MOMENT11", "DRAW_ORVNMAX_MOMENT22"})
      EXPECT_EQ(dialog.GetPictureWindow(key), dialog.GetGraphWindow(kGraphResult)) << key;
    dialog.GetViewSetting().Flags = 0x200;
    EXPECT_EQ(dialog.GetPictureWindow("DRAW_SECTION"), nullptr);
    EXPECT_EQ(dialog.GetPictureWindow("DRAW_ORVNMODELX"), nullptr);
    EXPECT_EQ(dialog.GetViewSetting().Flags, 0x200);
  };
  run.Run();
}

// The program's own analysis, result map and report behind Solve & Verify:
// the default Eurocode slab on its mud slab under 5 kN/m² settles rigidly
// by q / k = 5000 / 1e7 m, the ground stress is 5 kPa against 200 kPa.
TEST_F(MirandelDlgTest, SolveAndVerifyMapsTheRigidSettlementAndReportsIt)
{
  const std::string exported = folder.Path() + "/report.rtf";
  MainRun run;
  run.act = [&](CMirandelDlg& dialog) {
    TOrvnModel& model = dialog.GetModel();
    ASSERT_EQ(model.Standard, kStandardEC2);
    model.Area.MudSlabActive = 1;
    model.DeadLoad = 5000;
    ASSERT_TRUE(dialog.SolveAndVerify());

    auto* map = dynamic_cast<COrvnFEMGraphWnd*>(dialog.GetGraphWindow(kGraphResult));
    ASSERT_NE(map, nullptr);
    dialog.GetGraph(kGraphResult)->ShowResult(EOrvnResultPicture::displacementZ);
    ASSERT_TRUE(map->HasExtremes());
    // Settlements in millimetres.
    EXPECT_NEAR(std::stod(map->GetMaxText()), -0.5, 5e-4) << map->GetMaxText();
    EXPECT_NEAR(std::stod(map->GetMinText()), -0.5, 5e-4) << map->GetMinText();
    ASSERT_NE(map->GetViewSetting().GetSettingLegend(), nullptr);
    // The ground stress map reads the soil's pressure as the report's
    // verification does: positive, in the soil's unit.
    dialog.GetGraph(kGraphResult)->ShowResult(EOrvnResultPicture::groundStress);
    EXPECT_EQ(map->GetViewSetting().GetSettingLegend()->GetTitleRowText(), "Grd.stress [MPa]");
    EXPECT_EQ(map->GetMaxText(), "0.00500 MPa");
    EXPECT_EQ(map->GetMinText(), "0.00500 MPa");

    // The slab settles rigidly and does not bend: the solver's settlement
    // and ground stress differ from node to node in their last bits only,
    // its stresses and moments are round-off of the solve. Each map is
    // painted in one colour, and its legend shows that one value alone, in
    // that colour, with no range made up around it.
    const struct {
      EOrvnResultPicture picture;
      const char* text; // how both extremes start
    } uniform[] = {
        {EOrvnResultPicture::displacementZ, "-0.500 mm"}, {EOrvnResultPicture::groundStress, "0.00500 MPa"},
        {EOrvnResultPicture::concreteStress, "0.00 "},    {EOrvnResultPicture::reinforcementStress, "0.00 "},
        {EOrvnResultPicture::maxMoment11, "0.00 "},       {EOrvnResultPicture::maxMoment22, "0.00 "}};
    for (const auto& [picture, text] : uniform) {
      SCOPED_TRACE(int(picture));
      dialog.GetGraph(kGraphResult)->ShowResult(picture);
      EXPECT_EQ(map->GetMaxText().rfind(text, 0), 0u) << map->GetMaxText();
      EXPECT_EQ(map->GetMinText().rfind(text, 0), 0u) << map->GetMinText();
      wxImage image;
      ASSERT_TRUE(map->RenderImage(image));
      const T2DRect slab = model.Area.GetRect();
      const CPoint a = map->GetViewState().WorldToWindow(T3DPoint(slab.x1, slab.y2, 0));
      const CPoint b = map->GetViewState().WorldToWindow(T3DPoint(slab.x2, slab.y1, 0));
      std::set<std::array<unsigned char, 3>> colours;
      for (int y = a.y + 3; y < b.y - 3; ++y)
        for (int x = a.x + 3; x < b.x - 3; ++x) {
          const std::array<unsigned char, 3> c{image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
          if (c[0] != c[1] || c[1] != c[2]) // not the texts or the outline
            colours.insert(c);
        }
      EXPECT_EQ(colours.size(), 1u);
      std::set<std::array<unsigned char, 3>> legend;
      for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = b.x + 10; x < image.GetWidth(); ++x) {
          const std::array<unsigned char, 3> c{image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
          if (c[0] != c[1] || c[1] != c[2])
            legend.insert(c);
        }
      EXPECT_EQ(legend, colours);
    }

    CCalcMachineReport* report = dialog.GetReport();
    ASSERT_NE(report, nullptr);
    dialog.BuildReport(MIRANDEL_TEST_DATA "/../../resources/RTFOrvn/Mirvon-Standard-EC2.rtf");
    for (const char* text : {"-0.500", "Ground Stress\t0.00500 MPa\t0.200 MPa\tVerified",
                             "Concrete Flexural Stress\t0.00 MPa\t9.00 MPa\tVerified",
                             "Steel Flexural Stress\t0.00 MPa\t391.30 MPa\tVerified",
                             "Concrete Mud Slab Stress\t0.0513 MPa\t1.10 MPa\tVerified"})
      EXPECT_GE(report->FindText(0, -1, text), 0) << text;
    dialog.ExportReport(exported);
  };
  run.Run();
  std::ifstream in(exported, std::ios::binary);
  const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(rtf.rfind("{\\rtf", 0), 0u);
  EXPECT_NE(rtf.find("-0.500"), std::string::npos);

  // The exported report states the model it solved, as an outside reader
  // reads it. By hand: plates of 5 t = 0.25 m (finer than 0.9 of the
  // dome's module and 0.75 of the plate's radius of stiffness), five to
  // each 1.25 m cell of the 4 x 4 grid: 20 x 20 plates on 21 x 21 nodes;
  // on the mud slab the plates bear on the soil's own modulus.
  if (!TestSupport::HaveOffice())
    GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  const std::string text = TestSupport::OfficeText(folder, "report.rtf");
  for (const char* line :
       {"Finite elements\t400 plates, 441 nodes", "Plate sides\t0.250 x 0.250 m",
        "Subgrade modulus of the model\t0.0100 N/mm\xC2\xB3", "Load cases\t1: LC1 dead load",
        "Settlement\tat each point, the dead load's settlement (LC1) plus that of every other load case that "
        "pushes the point down, all of them at once; the self weight is off: neither the settlement nor the "
        "ground stress holds it"})
    EXPECT_NE(text.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << text;
}

TEST_F(MirandelDlgTest, UnitSystemFollowsTheStandard)
{
  MainRun run;
  run.act = [](CMirandelDlg& dialog) {
    dialog.GetModel().Standard = 2;
    dialog.SetUnitSystem();
    const TAppUnitTables& units = GetAppUnitTables();
    EXPECT_EQ(units.display[uqLength].symbol, "ft");
    EXPECT_EQ(units.display[uqMoment].symbol, "lbfft");
    EXPECT_EQ(GetAppPressureUnits().display.symbol, "psf");
    // F.P.S. factors with the pound of 0.4536 kg, by hand.
    const struct {
      int quantity;
      double factor;
    } fps[] = {{uqLength, 3.280840}, {uqForce, 0.2248052},  {uqMoment, 0.7375497},    {uqStress, 1.450353e-4},
               {uqArea, 10.76391},   {uqInertia, 115.8618}, {uqSubgrade, 3.683897e-6}};
    for (const auto& entry : fps)
      EXPECT_NEAR(units.factor[size_t(entry.quantity)] / entry.factor, 1, 2e-6) << entry.quantity;
    EXPECT_NEAR(GetAppPressureUnits().factor / 0.02088508, 1, 2e-6);

    dialog.GetModel().Standard = 1;
    dialog.SetUnitSystem();
    EXPECT_EQ(units.display[uqLength].symbol, "m");
    EXPECT_DOUBLE_EQ(units.factor[uqForce], 0.001);
    EXPECT_DOUBLE_EQ(GetAppPressureUnits().factor, 0.001);
  };
  run.Run();
}

TEST_F(MirandelDlgTest, CsaDefaultStartsInFeet)
{
  WriteProfileInt("Standard", "Default", 2);
  MainRun run;
  run.act = [](CMirandelDlg& dialog) {
    EXPECT_EQ(dialog.GetModel().Standard, 2);
    EXPECT_EQ(GetAppUnitTables().display[uqLength].symbol, "ft");
    // The area page shows the CSA default width in feet.
    EXPECT_NEAR(dialog.GetModel().Area.SizeX, 16 * 0.3048, 1e-9);
    const std::string shown = dialog.GetPage(0)->GetDlgItemText(1000);
    EXPECT_EQ(shown.substr(0, 2), "16") << shown;
  };
  run.Run();
}

TEST_F(MirandelDlgTest, AboutEntryOfThePopupMenuShowsTheVersion)
{
  MainRun run;
  std::vector<std::string> items;
  std::string version;
  run.act = [&](CMirandelDlg& dialog) {
    // Catch the menu before it would be shown.
    BindMessage(dialog, UM_POPUPMENU, [&](WPARAM, LPARAM lParam) {
      const auto* request = reinterpret_cast<const PopupMenuRequest*>(lParam);
      for (wxMenuItem* item : request->menu->GetMenuItems())
        if (!item->IsSeparator())
          items.push_back(std::to_string(item->GetId()) + " " + item->GetItemLabel().utf8_string());
      return LRESULT(1);
    });
    dialog.ShowSystemMenu(wxPoint(20, 20));
    GuiTest::ModalAnswer about([&](wxDialog* shown) {
      if (auto* box = dynamic_cast<CAboutDlg*>(shown))
        version = box->GetDlgItemText(IDC_ABOUT_VERSION);
      return wxID_OK;
    });
    wxCommandEvent choose(wxEVT_MENU, IDM_ABOUTBOX);
    dialog.ProcessWindowEvent(choose);
  };
  run.Run();
  EXPECT_EQ(items, (std::vector<std::string>{"32 &Catalogo sezioni...", "16 &About Mirandel..."}));
  EXPECT_EQ(version, "Version 1, 4, 0, 0");
}

// The steel sections are edited from the calculator: its popup menu opens
// the catalogue dialog on the program's own steel and plain sections, and
// a steel section shows the steel page, a plain one the section page.
TEST_F(MirandelDlgTest, PopupMenuOpensTheSectionCatalogue)
{
  const ScopedSectionCatalogues catalogues;

  MainRun run;
  std::vector<std::string> groups, listed, names, pages;
  int dialogs = 0;
  run.act = [&](CMirandelDlg& dialog) {
    GuiTest::ModalAnswer answer([&](wxDialog* shown) {
      auto* catalogue = dynamic_cast<CCatalogueDialog*>(shown);
      if (catalogue == nullptr)
        return wxID_CANCEL;
      ++dialogs;
      // Each element of the tree, selected in turn, with the page it shows.
      CCatalogueTree* tree = catalogue->GetTree();
      std::vector<wxTreeItemId> elements;
      std::function<void(wxTreeItemId, int)> walk = [&](wxTreeItemId item, int depth) {
        if (depth == 1)
          listed.push_back(tree->GetItemText(item).utf8_string());
        if (depth == 2)
          elements.push_back(item);
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk();
             c = tree->GetNextChild(item, cookie))
          walk(c, depth + 1);
      };
      wxTreeItemIdValue cookie;
      for (wxTreeItemId g = tree->GetFirstChild(tree->GetRootItem(), cookie); g.IsOk();
           g = tree->GetNextChild(tree->GetRootItem(), cookie)) {
        groups.push_back(tree->GetItemText(g).utf8_string() + " " +
                         std::to_string(tree->GetChildrenCount(g, false)));
        walk(g, 0);
      }
      for (const wxTreeItemId& item : elements) {
        tree->SelectItem(item);
        GuiTest::Pump();
        names.push_back(tree->GetItemText(item).utf8_string());
        CPropertyTabWnd* tabs = catalogue->GetShownTabWindow();
        CCataloguePage* page = tabs != nullptr ? tabs->GetCataloguePage(tabs->GetSelection()) : nullptr;
        pages.push_back(dynamic_cast<CSteelSectionPage*>(page)  ? "steel"
                        : dynamic_cast<CPropPageSection*>(page) ? "section"
                                                                : "none");
      }
      return wxID_CANCEL;
    });
    wxCommandEvent choose(wxEVT_MENU, IDM_SECTION_CATALOGUE);
    dialog.ProcessWindowEvent(choose);
  };
  run.Run();
  EXPECT_EQ(dialogs, 1);
  // What the README says it offers: one group of the two section catalogues.
  EXPECT_EQ(groups, (std::vector<std::string>{"Sezioni 2"}));
  EXPECT_EQ(listed, (std::vector<std::string>{"Sezioni in acciaio", "Sezioni generiche"}));
  EXPECT_EQ(names, (std::vector<std::string>{"HE 200", "Pilastro"}));
  EXPECT_EQ(pages, (std::vector<std::string>{"steel", "section"}));
  // Cancelled, the program's catalogues are as they were.
  ASSERT_EQ(GetSteelSectionCatalogue().GetItemCount(), 1);
  EXPECT_EQ(GetSteelSectionCatalogue().GetElementAt(0)->m_name, "HE 200");
}

} // namespace

namespace {

// A user's round trip through the program in both standards: the slab's
// width typed on the first page, Exit answered Yes and saved, a new start
// and the file opened.
TEST_F(MirandelDlgTest, TypedWidthSurvivesSaveExitAndOpen)
{
  const struct {
    int standard;
    const char* typed;
    double metres;
  } cases[] = {{1, "9.9", 9.9}, {2, "20", 20 * 0.3048}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.standard);
    WriteProfileInt("Standard", "Default", c.standard);
    const std::string path = folder / ("round-trip-" + std::to_string(c.standard) + ".mrd");
    {
      ScriptedMessages messages({IDYES});
      MainRun run;
      run.file = [&](bool open) { return open ? std::string() : path; };
      run.act = [&](CMirandelDlg& dialog) {
        wxWindow* width = dialog.GetPage(0)->GetDlgItem(OrvnArea::IDC_X);
        width->SetFocus();
        GuiTest::Pump();
        wxUIActionSimulator keyboard;
        keyboard.Char('a', wxMOD_CONTROL);
        keyboard.Text(c.typed);
        keyboard.Char(WXK_TAB);
        GuiTest::PumpUntil([&] { return std::abs(dialog.GetModel().Area.SizeX - c.metres) < 1e-9; });
        EXPECT_NEAR(dialog.GetModel().Area.SizeX, c.metres, 1e-9);
        dialog.SendCommand(IDOK);
      };
      run.Run();
      EXPECT_FALSE(run.stillOpen);
      EXPECT_EQ(messages.texts, (std::vector<std::string>{"Save this model?"}));
    }
    // A fresh start has the defaults again; the file brings the width back.
    WriteProfileInt("Standard", "Default", 1);
    SetSIUnits();
    MainRun again;
    again.file = [&](bool open) { return open ? path : std::string(); };
    again.act = [&](CMirandelDlg& dialog) {
      EXPECT_GT(std::abs(dialog.GetModel().Area.SizeX - c.metres), 1e-3);
      dialog.SendCommand(IDC_CALC_USER1);
      EXPECT_NEAR(dialog.GetModel().Area.SizeX, c.metres, 1e-9);
      EXPECT_EQ(dialog.GetModel().Standard, c.standard);
      const std::string shown = dialog.GetPage(0)->GetDlgItemText(OrvnArea::IDC_X);
      EXPECT_EQ(shown.substr(0, std::string(c.typed).size()), c.typed) << shown;
      // The display units came with the file.
      EXPECT_EQ(GetAppUnitTables().display[uqLength].symbol, c.standard == 2 ? "ft" : "m");
    };
    again.Run();
  }
}

} // namespace

namespace {

// Pages by tab: area, sub-base, section (2), pier, materials (4), loads (5),
// reinforcement, report (7). Control
// ids repeat between pages.
enum { kSubBasePage = 1, kSectionPage = 2, kMaterialPage = 4, kLoadPage = 5, kReportPage = 7 };

COrvnPage* PageWith(CMirandelDlg& dialog, int page, int id)
{
  auto* found = static_cast<COrvnPage*>(dialog.GetPage(page));
  return found && found->GetDlgItem(id) ? found : nullptr;
}

// A value typed into a field of a page or dialog, committed as the field
// loses the focus.
void TypeInto(CDlgItemAccess& window, int id, const std::string& text)
{
  wxWindow* field = window.GetDlgItem(id);
  ASSERT_NE(field, nullptr) << id;
  window.SetDlgItemText(id, text);
  wxFocusEvent leave(wxEVT_KILL_FOCUS, id);
  leave.SetEventObject(field);
  field->ProcessWindowEvent(leave);
}

// A typed value on a page.
void Type(CMirandelDlg& dialog, int pageIndex, int id, const std::string& text)
{
  COrvnPage* page = PageWith(dialog, pageIndex, id);
  ASSERT_NE(page, nullptr) << id;
  TypeInto(*page, id, text);
}

// A button pressed, or a check box toggled.
void Click(CMirandelDlg& dialog, int pageIndex, int id)
{
  COrvnPage* page = PageWith(dialog, pageIndex, id);
  ASSERT_NE(page, nullptr) << id;
  GuiTest::Click(page->GetDlgItem(id));
}

constexpr double kPsf = 9.80665 * 0.4536 / (0.3048 * 0.3048);                       // Pa
constexpr double kHundredPci = 100 * 9.80665 * 0.4536 / (0.0254 * 0.0254 * 0.0254); // N/m³
constexpr double kLbf = 9.80665 * 0.4536;                                           // N

// An entry of a drop list chosen by its text.
void Choose(CDlgItemAccess& window, int id, const std::string& item)
{
  auto* combo = window.GetDlgItemAs<wxComboBox>(id);
  ASSERT_NE(combo, nullptr) << id;
  const int index = combo->FindString(wxString::FromUTF8(item), true);
  ASSERT_GE(index, 0) << item;
  combo->SetSelection(index);
  wxCommandEvent event(wxEVT_COMBOBOX, id);
  event.SetEventObject(combo);
  event.SetInt(index);
  combo->ProcessWindowEvent(event);
}

// A concentrated load as the user types it into the load dialog: the
// kind chosen on the loads page, then each field by id, then OK.
struct TypedLoad {
  int kind; // 0 rack, 1 fork lift
  std::vector<std::pair<int, std::string>> fields;
};

// A rack of 20 kN legs on the default slab, 1.2 × 0.8 m, from (1.5, 1) m.
const TypedLoad kSmallRack{0,
                           {{IDC_LOAD_ORIGIN_X, "1.5"},
                            {IDC_LOAD_ORIGIN_Y, "1"},
                            {IDC_LOAD_PAIR_X, "1.2"},
                            {IDC_LOAD_PAIR_Y, "0.8"},
                            {IDC_LOAD_VALUE, "20"}}};

void AddThroughLoadDialog(CMirandelDlg& dialog, MainRun& run, const TypedLoad& load)
{
  auto* page = static_cast<COrvnPage*>(dialog.GetPage(kLoadPage));
  Choose(*page, OrvnLoad::IDC_TYPE, load.kind == 0 ? "Rack" : "Fork Lift/Truck");
  bool shown = false;
  run.answer = [&](wxDialog& opened) {
    auto* typed = dynamic_cast<CDlgTypeLoad*>(&opened);
    ASSERT_NE(typed, nullptr);
    shown = true;
    for (const auto& [id, text] : load.fields)
      TypeInto(*typed, id, text);
    typed->SendCommand(IDOK);
  };
  GuiTest::Click(page->GetDlgItem(OrvnLoad::IDC_ADD));
  run.answer = nullptr;
  EXPECT_TRUE(shown);
}

// What a run leaves to check: the export as LibreOffice reads it and the
// result map's lowest settlement in the display unit.
struct RunOutcome {
  std::string text;
  double lowestDz = 0, highestDz = 0;
};

// A user's whole run: the default slab of `standard` on its mud slab under
// a typed dead load and the `loads`, saved on Exit, opened after a new
// start, solved and verified, its result map shown, its report built,
// copied and exported, and the export read by LibreOffice.
RunOutcome RunSlab(TestSupport::ScratchFolder& folder, int standard, const char* dead,
                   const std::string& name, const std::vector<TypedLoad>& loads, const std::string& dome = {},
                   const std::string& concrete = {})
{
  RunOutcome outcome;
  WriteProfileInt("Standard", "Default", standard);
  const std::string project = folder / (name + ".mrd");
  {
    ScriptedMessages messages({IDYES});
    MainRun run;
    run.file = [&](bool open) { return open ? std::string() : project; };
    run.act = [&](CMirandelDlg& dialog) {
      if (!dialog.GetModel().Area.MudSlabActive)
        Click(dialog, kSubBasePage, OrvnSubBase::IDC_MUD_ACTIVE);
      EXPECT_EQ(dialog.GetModel().Area.MudSlabActive, 1);
      if (!dome.empty())
        Choose(*dialog.GetPage(kSectionPage), OrvnSection::IDC_DOME, dome);
      if (!concrete.empty())
        Choose(*dialog.GetPage(kMaterialPage), OrvnMaterial::IDC_CONCRETE, concrete);
      Type(dialog, kLoadPage, OrvnLoad::IDC_DEAD, dead);
      EXPECT_NEAR(dialog.GetModel().DeadLoad, std::strtod(dead, nullptr) * (standard == 2 ? kPsf : 1000),
                  1e-6);
      for (const TypedLoad& load : loads)
        AddThroughLoadDialog(dialog, run, load);
      dialog.SendCommand(IDOK);
    };
    run.Run();
    EXPECT_FALSE(run.stillOpen);
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"Save this model?"}));
  }
  SetSIUnits();
  WriteProfileInt("Standard", "Default", 1);
  const std::string exported = folder / (name + ".rtf");
  MainRun again;
  again.file = [&](bool open) { return open ? project : exported; };
  again.act = [&](CMirandelDlg& dialog) {
    dialog.SendCommand(IDC_CALC_USER1);
    ASSERT_EQ(dialog.GetModel().Standard, standard);
    size_t kinds[2] = {0, 0};
    for (const TypedLoad& load : loads)
      ++kinds[load.kind];
    EXPECT_EQ(dialog.GetModel().Loads[0].size(), kinds[0]);
    EXPECT_EQ(dialog.GetModel().Loads[1].size(), kinds[1]);
    Click(dialog, kReportPage, IDC_SOLVE);
    ASSERT_TRUE(dialog.HasAnalysis());
    auto* map = dynamic_cast<COrvnFEMGraphWnd*>(dialog.GetGraphWindow(kGraphResult));
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->IsShown());
    dialog.GetGraph(kGraphResult)->ShowResult(EOrvnResultPicture::displacementZ);
    ASSERT_TRUE(map->HasExtremes());
    const double maxDz = std::stod(map->GetMaxText()), minDz = std::stod(map->GetMinText());
    outcome.lowestDz = std::min(maxDz, minDz);
    outcome.highestDz = std::max(maxDz, minDz);
    Click(dialog, kReportPage, IDC_BUILD);
    Click(dialog, kReportPage, IDC_PRINT);
    Click(dialog, kReportPage, IDC_EXPORT);
  };
  again.Run();
  // The program reads its own export back, as a document or a template.
  TRtfManager back;
  EXPECT_EQ(back.LoadFile(exported), 1) << exported;
  EXPECT_EQ(back.ParseHeader(1), 1) << exported;
  EXPECT_NE(back.Body().find("Ground Stress"), std::string::npos);
  const std::string command = "cd '" + folder.Path() +
                              "' && soffice --headless -env:UserInstallation=file://" + folder.Path() +
                              "/office --convert-to txt:Text " + name + ".rtf >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(folder / (name + ".txt"));
  outcome.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return outcome;
}

// The number after `label` and a tab in the report's text; NaN without it.
double NumberAfter(const std::string& text, const std::string& label)
{
  const size_t at = text.find(label + "\t");
  return at == std::string::npos ? std::nan("") : std::strtod(text.c_str() + at + label.size() + 1, nullptr);
}

// A user's whole run in each standard, once with the dead load alone and
// once with a rack and a fork lift added through the load dialog. Dead
// load alone, the slab settles rigidly: q / k by hand (EC2 5 kPa on
// 1e7 N/m³; CSA 100 psf on 100 pci). The loads' rows of the report show
// them as typed; they press the ground harder and settle the slab more:
// the ground stress at its highest is at least the dead load plus the
// larger load's total spread over the whole slab (the mean of the ground
// pressure under that load alone).
TEST_F(MirandelDlgTest, SlabRunsFromInputToExportedReportInBothStandards)
{
  using namespace std::string_literals;
  const struct {
    int standard;
    const char* dead; // display units: kN/m², psf
    double dz;        // m
    std::vector<std::string> lines;
    std::vector<TypedLoad> loads;
    std::vector<std::string> loadLines;
    double largestTotal; // N: of the rack's four legs or the fork lift's two wheels
    double slabArea;     // m²
    double toStress;     // N/m² to the report's soil pressure unit
  } cases[] = {
      {1,
       "5",
       -5000 / 1e7,
       {"-0.500", "Ground Stress\t0.00500 MPa\t0.200 MPa\tVerified",
        "Concrete Mud Slab Stress\t0.0513 MPa\t1.10 MPa\tVerified"},
       {{0,
         {{IDC_LOAD_ORIGIN_X, "1.5"},
          {IDC_LOAD_ORIGIN_Y, "1"},
          {IDC_LOAD_PAIR_X, "1.2"},
          {IDC_LOAD_PAIR_Y, "0.8"},
          {IDC_LOAD_VALUE, "20"},
          {IDC_LOAD_SIDE, "0.15"}}},
        {1,
         {{IDC_LOAD_ORIGIN_X, "3"},
          {IDC_LOAD_ORIGIN_Y, "2.5"},
          {IDC_LOAD_PAIR_X, "0.2"},
          {IDC_LOAD_PAIR_Y, "0.25"},
          {IDC_LOAD_VALUE, "25"},
          {IDC_LOAD_SPACING, "1"},
          {IDC_LOAD_SIDE, "0.8"}}}},
       {"Leg load (Live load):\t20.00 kN", "Leg side:\t0.150 m", "Leg distance (Cx*Cy):\t1.20*0.800 m",
        "Single wheel (Live load):\t25.00 kN", "Tyre dimensions (Tx*Ty):\t0.200*0.250 m",
        "Row distance:\t0.800 m", "Column distance:\t1.00 m"},
       4 * 20e3,
       5.0 * 5.0,
       1e-6},
      {2,
       "100",
       -100 * kPsf / kHundredPci,
       {"-0.00694", "Ground Stress\t100.00 psf\t2500.00 psf\tVerified",
        "Concrete Mud Slab Stress\t6.90 psi\t327.56 psi\tVerified"},
       {{0,
         {{IDC_LOAD_ORIGIN_X, "5"},
          {IDC_LOAD_ORIGIN_Y, "3"},
          {IDC_LOAD_PAIR_X, "4"},
          {IDC_LOAD_PAIR_Y, "2.5"},
          {IDC_LOAD_VALUE, "4000"},
          {IDC_LOAD_SIDE, "0.5"}}},
        {1,
         {{IDC_LOAD_ORIGIN_X, "9"},
          {IDC_LOAD_ORIGIN_Y, "8"},
          {IDC_LOAD_PAIR_X, "0.6"},
          {IDC_LOAD_PAIR_Y, "0.75"},
          {IDC_LOAD_VALUE, "5000"},
          {IDC_LOAD_SPACING, "3"},
          {IDC_LOAD_SIDE, "2.5"}}}},
       {"Leg load (Live load):\t4000.00 lbf", "Leg side:\t0.500 ft", "Leg distance (Cx*Cy):\t4.00*2.50 ft",
        "Single wheel (Live load):\t5000.00 lbf", "Tyre dimensions (Tx*Ty):\t0.600*0.750 ft",
        "Row distance:\t2.50 ft", "Column distance:\t3.00 ft"},
       4 * 4000 * kLbf,
       (16 * 0.3048) * (16 * 0.3048),
       0.3048 * 0.3048 / kLbf}, // psf, the soil's unit, with the pound of 0.4536 kg
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.standard);
    const std::string name = "run-" + std::to_string(c.standard);
    const RunOutcome alone = RunSlab(folder, c.standard, c.dead, name, {});
    for (const std::string& line : c.lines)
      EXPECT_NE(alone.text.find(line), std::string::npos) << line;
    const double toDisplay = c.standard == 2 ? 1 / 0.0254 : 1000; // in, mm
    EXPECT_NEAR(alone.lowestDz, c.dz * toDisplay, 5e-3 * std::fabs(c.dz * toDisplay));
    EXPECT_NEAR(alone.highestDz, c.dz * toDisplay, 5e-3 * std::fabs(c.dz * toDisplay));
    // No rack or fork lift rows without such loads, no piers without Lunetta.
    EXPECT_EQ(alone.text.find("Lunetta piers"), std::string::npos);
    EXPECT_EQ(alone.text.find("Leg load (Live load)"), std::string::npos);
    EXPECT_EQ(alone.text.find("Single wheel (Live load)"), std::string::npos);

    const RunOutcome loaded = RunSlab(folder, c.standard, c.dead, name + "-loaded", c.loads);
    for (const std::string& line : c.loadLines)
      EXPECT_NE(loaded.text.find(line), std::string::npos) << line;
    const double groundAlone = NumberAfter(alone.text, "Ground Stress");
    const double groundLoaded = NumberAfter(loaded.text, "Ground Stress");
    ASSERT_FALSE(std::isnan(groundAlone));
    ASSERT_FALSE(std::isnan(groundLoaded));
    const double dead = std::fabs(groundAlone);
    EXPECT_GE(std::fabs(groundLoaded), dead + c.largestTotal / c.slabArea * c.toStress)
        << groundAlone << " -> " << groundLoaded;
    EXPECT_LT(loaded.lowestDz, alone.lowestDz * 1.01);
  }
}

// The Lunetta section chosen by the user on the section page, saved and
// opened again: its piers are checked and the report's pier lines give the
// check's values. Each default pier (D 0.12, H 0.3, λ 10: stocky) carries
// -q × 0.57² without end moments. Eurocode 2, C20/25, 5 kPa: -1,624.5 N,
// stress -1,624.5 / (π 0.06²) = -0.1436 MPa, ratio 0.1436 / (0.7 × 0.45 ×
// 20) = 0.0228. CSA A23.3, C25, 100 psf = 4,788.0 Pa: -1,555.6 N, factored
// 1.25 × that = 1,944.5 N (437.15 lbf) against Pr,max 59,729.5 N (0.65 f'c), ratio 0.0326; its rows
// are the factored ones the check fills, with no serviceability lines left
// at zero or "Not Verified" beside a passing pier.
TEST_F(MirandelDlgTest, LunettaPiersReportedFromAUsersRun)
{
  const struct {
    int standard;
    const char* concrete;
    const char* dead;
    std::vector<std::string> lines;
    double axial; // display force unit (kN, lbf), of the first combination's row; NaN: not compared
    const char* ratio;
  } cases[] = {
      {1,
       "C20/25",
       "5",
       {"8. Lunetta piers", "Slenderness of Lunetta: 10", "Concrete stress\t-0.144 MPa",
        "The piers are stocky: no buckling check is needed."},
       -1.6245,
       "0.0228 Verified"},
      {2,
       "C25",
       "100",
       {"8. Lunetta piers", "Slenderness of Lunetta: 10", "Factored loads", "Largest axial resistance\t"},
       -437.15,
       "0.0326 Verified"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.standard);
    const RunOutcome run = RunSlab(folder, c.standard, c.dead, "lunetta-" + std::to_string(c.standard), {},
                                   "Lunetta", c.concrete);
    for (const std::string& line : c.lines)
      EXPECT_NE(run.text.find(line), std::string::npos) << line;
    if (c.standard == 2) {
      EXPECT_EQ(run.text.find("Tension check"), std::string::npos);
    }
    // The first combination's row: N and M (no end moment; its sign may
    // go either way around zero), then the ratio and its verdict.
    const size_t table = run.text.find("Lunetta piers");
    ASSERT_NE(table, std::string::npos);
    const size_t row = run.text.find("\n1\t", table);
    ASSERT_NE(row, std::string::npos);
    const std::string line = run.text.substr(row + 3, run.text.find('\n', row + 3) - row - 3);
    char* end = nullptr;
    const double axial = std::strtod(line.c_str(), &end);
    char* momentText = end;
    const double moment = std::strtod(momentText, &end);
    if (!std::isnan(c.axial)) {
      EXPECT_NEAR(axial, c.axial, 0.0051) << line;
    }
    EXPECT_NEAR(moment, 0, 0.0051) << line;
    // The round-off of a pier that does not bend reads as nought, never as
    // a value of fifteen decimals.
    EXPECT_EQ(std::string(momentText, end), "\t0.00") << line;
    EXPECT_EQ(std::string(end), std::string("\t") + c.ratio) << line;
  }
}

} // namespace

namespace {

// Help opens the installed help page in the user's browser, through the
// desktop's opener; without a page it says there is none.
TEST_F(MirandelDlgTest, HelpOpensTheInstalledPage)
{
  CNubo4App& app = *GetNuboApp();
  const std::string programFolder = app.GetProgramFolder();
  app.SetProgramFolder(folder.Path());
  std::filesystem::create_directories(folder / "help");
  std::filesystem::create_directories(folder / "bin");
  {
    std::ofstream(folder / "help/index.html") << "<html><body>Mirandel</body></html>\n";
  }
  const std::string opened = folder / "opened.txt";
  {
    std::ofstream opener(folder / "bin/xdg-open");
    opener << "#!/bin/sh\necho \"$1\" > '" << opened << "'\n";
  }
  std::filesystem::permissions(folder / "bin/xdg-open", std::filesystem::perms::owner_all);
  TestSupport::ScopedEnv path("PATH", (folder / "bin").c_str());

  MainRun run;
  run.act = [&](CMirandelDlg& dialog) {
    ScriptedMessages messages({});
    dialog.SendCommand(ID_CALC_HELP);
    EXPECT_TRUE(GuiTest::PumpUntil([&] { return std::filesystem::exists(opened); }, 5000));
    EXPECT_TRUE(messages.texts.empty());
    // No opener on the path: the user is told which page could not be shown.
    std::filesystem::remove(folder / "bin/xdg-open");
    dialog.SendCommand(ID_CALC_HELP);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find(folder / "help/index.html"), std::string::npos) << messages.texts[0];
    std::filesystem::remove(folder / "help/index.html");
    dialog.SendCommand(ID_CALC_HELP);
    ASSERT_EQ(messages.texts.size(), 2u);
    EXPECT_EQ(messages.texts[1], "No help is installed for this program.");
  };
  run.Run();
  app.SetProgramFolder(programFolder);
  std::string url;
  std::getline(std::ifstream(opened), url);
  // The desktop's opener gets the page (wx hands a local file by its path).
  EXPECT_EQ(url, folder.Path() + "/help/index.html");
}

} // namespace

namespace {

// The big-endian 32-bit word at `at` of a PNG's bytes.
std::uint32_t PngWord(const std::vector<std::uint8_t>& png, size_t at)
{
  return png.size() < at + 4 ? 0
                             : std::uint32_t(png[at]) << 24 | std::uint32_t(png[at + 1]) << 16 |
                                   std::uint32_t(png[at + 2]) << 8 | std::uint32_t(png[at + 3]);
}

// A length of ODF ("10.583cm", "4.1665in", "105.83mm") in pixels at 96 per
// inch; NaN for another unit.
double OdfPixels(const std::string& length)
{
  char* end = nullptr;
  const double value = std::strtod(length.c_str(), &end);
  const std::string unit = end ? end : "";
  if (unit == "in")
    return value * 96;
  if (unit == "cm")
    return value / 2.54 * 96;
  if (unit == "mm")
    return value / 25.4 * 96;
  return std::nan("");
}

size_t Occurrences(const std::string& text, const std::string& what)
{
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
    ++n;
  return n;
}

// The user's Solve & Verify of the default slab on its mud slab under a
// dead load of 5 kN/m², then Build.
void SolveAndBuildTheReport(CMirandelDlg& dialog)
{
  if (!dialog.GetModel().Area.MudSlabActive)
    Click(dialog, kSubBasePage, OrvnSubBase::IDC_MUD_ACTIVE);
  Type(dialog, kLoadPage, OrvnLoad::IDC_DEAD, "5");
  Click(dialog, kReportPage, IDC_SOLVE);
  Click(dialog, kReportPage, IDC_BUILD);
}

// The user's Solve & Verify, Build twice and Export: the exported report,
// as LibreOffice reads it, is one report (not two after each other) with
// the pictures of the dialog's own windows: the plan, the principal loads
// and the result maps (settlement, ground stress, moments 11 and 22,
// concrete and steel stresses), each a PNG of 400 to 640 pixels across
// shown that wide on the page.
TEST_F(MirandelDlgTest, ReportIsBuiltAfreshWithThePicturesOfItsWindows)
{
  const std::string exported = folder / "pictures.rtf";
  MainRun run;
  run.file = [&](bool open) { return open ? std::string() : exported; };
  run.act = [&](CMirandelDlg& dialog) {
    SolveAndBuildTheReport(dialog);
    ASSERT_TRUE(dialog.HasAnalysis());
    Click(dialog, kReportPage, IDC_BUILD);
    Click(dialog, kReportPage, IDC_EXPORT);
  };
  run.Run();
  ASSERT_TRUE(std::filesystem::exists(exported));
  const std::string command =
      "cd '" + folder.Path() + "' && soffice --headless -env:UserInstallation=file://" + folder.Path() +
      "/office --convert-to odt pictures.rtf >/dev/null 2>&1 && " + "unzip -q -o pictures.odt -d odt";
  ASSERT_EQ(std::system(command.c_str()), 0);

  std::ifstream in(folder / "odt/content.xml");
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(Occurrences(content, "End of report."), 1u);
  EXPECT_EQ(Occurrences(content, "Slab size B x D"), 1u);

  std::vector<std::vector<std::uint8_t>> pngs;
  if (std::filesystem::exists(folder / "odt/Pictures"))
    for (const auto& entry : std::filesystem::directory_iterator(folder / "odt/Pictures"))
      pngs.push_back(ReadBytes(entry.path()));
  EXPECT_GE(pngs.size(), 7u);
  std::vector<std::vector<std::uint8_t>> distinct;
  for (const auto& png : pngs) {
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    EXPECT_GE(PngWord(png, 16), 400u);
    EXPECT_LE(PngWord(png, 16), 640u);
    EXPECT_GT(PngWord(png, 20), 0u);
    if (std::find(distinct.begin(), distinct.end(), png) == distinct.end())
      distinct.push_back(png);
  }
  // The plan and the seven maps are different drawings.
  EXPECT_GE(distinct.size(), 6u);

  // Each picture's frame on the page, as wide as its pixels at 96 per inch.
  size_t frames = 0;
  for (size_t at = content.find("<draw:frame"); at != std::string::npos;
       at = content.find("<draw:frame", at + 1)) {
    const size_t end = content.find('>', at);
    const std::string frame = content.substr(at, end - at);
    const size_t width = frame.find("svg:width=\"");
    if (width == std::string::npos)
      continue;
    const size_t value = width + 11;
    const double pixels = OdfPixels(frame.substr(value, frame.find('"', value) - value));
    EXPECT_GE(pixels, 400 - 2) << frame;
    EXPECT_LE(pixels, 640 + 2) << frame;
    ++frames;
  }
  EXPECT_EQ(frames, pngs.size());
}

// The PNG pictures of an RTF document, in their order.
std::vector<wxImage> RtfPictures(const std::string& rtf)
{
  std::vector<wxImage> pictures;
  for (size_t at = rtf.find("\\pngblip"); at != std::string::npos; at = rtf.find("\\pngblip", at + 1)) {
    size_t hex = rtf.find("89504e47", at);
    if (hex == std::string::npos)
      hex = rtf.find("89504E47", at);
    if (hex == std::string::npos)
      break;
    std::vector<unsigned char> bytes;
    for (size_t i = hex; i + 1 < rtf.size() && rtf[i] != '}';) {
      if (std::isspace(static_cast<unsigned char>(rtf[i]))) {
        ++i;
        continue;
      }
      bytes.push_back(static_cast<unsigned char>(std::stoi(rtf.substr(i, 2), nullptr, 16)));
      i += 2;
    }
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    pictures.emplace_back(stream, wxBITMAP_TYPE_PNG);
  }
  return pictures;
}

// Shares of a picture's pixels: the plan's dome grey, the racks' green and
// the wheels' blue (the plan's own colours), the result maps' mesh lines
// and the result colours (neither grey nor those).
struct PictureColours {
  explicit PictureColours(const wxImage& image)
  {
    const double n = double(image.GetWidth()) * image.GetHeight();
    for (int y = 0; y < image.GetHeight(); ++y)
      for (int x = 0; x < image.GetWidth(); ++x) {
        const unsigned char r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
        if (r == 0x80 && g == 0x80 && b == 0x80)
          domes += 1 / n;
        else if (r == 0x50 && g == 0x50 && b == 0x50)
          mesh += 1 / n;
        else if (r == 0 && g == 0xFF && b == 0)
          racks += 1 / n;
        else if (r == 0 && g == 0 && b == 0xFF)
          wheels += 1 / n;
        else if (r != g || g != b)
          results += 1 / n;
      }
  }
  double domes = 0, racks = 0, wheels = 0, mesh = 0, results = 0;
};

// The report pictures of a 50 × 50 m slab read at their size: the domes,
// some 5 pixels across there, give way to the outline and the loads; the
// default slab's plan keeps its domes. The result maps are their colours
// alone, with neither dome symbols nor mesh lines over them, unless the
// user asks for the mesh lines on the report page. Each picture is kept as
// a PNG beside the test (report-pictures/, in its working folder).
TEST_F(MirandelDlgTest, ReportPicturesOfALargeSlabStayReadable)
{
  std::filesystem::create_directories("report-pictures");
  const struct {
    const char* name;
    const char* side;     // m; null: the default 5 m
    const char* rackAt;   // from the lower-left corner, m
    const char* wheelsAt; // m
    bool meshLines;
  } cases[] = {{"default", nullptr, "1.5", "3", false},
               {"large", "50", "20", "30", false},
               {"mesh-lines", nullptr, "1.5", "3", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string exported = folder / (std::string(c.name) + ".rtf");
    MainRun run;
    run.file = [&](bool open) { return open ? std::string() : exported; };
    run.act = [&](CMirandelDlg& dialog) {
      if (c.side) {
        Type(dialog, 0, OrvnArea::IDC_X, c.side);
        Type(dialog, 0, OrvnArea::IDC_Y, c.side);
        // Plates of 0.35 m, below 4 pixels in the pictures: a mesh that
        // solves in seconds.
        dialog.GetModel().SetMeshSize(0, 0.35);
      }
      Type(dialog, kLoadPage, OrvnLoad::IDC_DEAD, "5");
      AddThroughLoadDialog(dialog, run,
                           {0,
                            {{IDC_LOAD_ORIGIN_X, c.rackAt},
                             {IDC_LOAD_ORIGIN_Y, "1"},
                             {IDC_LOAD_PAIR_X, "2.7"},
                             {IDC_LOAD_PAIR_Y, "1.1"},
                             {IDC_LOAD_VALUE, "20"}}});
      AddThroughLoadDialog(
          dialog, run,
          {1, {{IDC_LOAD_ORIGIN_X, c.wheelsAt}, {IDC_LOAD_ORIGIN_Y, "2"}, {IDC_LOAD_VALUE, "30"}}});
      Click(dialog, kReportPage, IDC_SOLVE);
      ASSERT_TRUE(dialog.HasAnalysis());
      if (c.meshLines)
        Click(dialog, kReportPage, IDC_MESH_LINES);
      EXPECT_EQ((dialog.GetViewSetting().Flags & TOrvnViewSetting::kResultMesh) != 0, c.meshLines);
      Click(dialog, kReportPage, IDC_BUILD);
      Click(dialog, kReportPage, IDC_EXPORT);
      // The plan's pictures leave the user's choice as it was.
      EXPECT_EQ((dialog.GetViewSetting().Flags & TOrvnViewSetting::kResultMesh) != 0, c.meshLines);
    };
    run.Run();
    std::ifstream in(exported, std::ios::binary);
    const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<wxImage> pictures = RtfPictures(rtf);
    // The plan, its rack and wheel pictures, then the six maps.
    ASSERT_EQ(pictures.size(), 9u);
    std::vector<PictureColours> colours;
    for (size_t i = 0; i < pictures.size(); ++i) {
      ASSERT_TRUE(pictures[i].IsOk()) << i;
      pictures[i].SaveFile("report-pictures/" + std::string(c.name) + "-" + std::to_string(i + 1) + ".png",
                           wxBITMAP_TYPE_PNG);
      colours.emplace_back(pictures[i]);
    }
    const bool large = c.side != nullptr;
    // The plan and the maps: domes only where they can be seen.
    EXPECT_EQ(colours[0].domes > 0.01, !large) << colours[0].domes;
    // The racks and the wheels on their pictures.
    EXPECT_GT(colours[1].racks, 0.0002);
    EXPECT_GT(colours[2].wheels, 0.0001);
    EXPECT_EQ(colours[0].mesh, 0.0);
    for (size_t i = 3; i < pictures.size(); ++i) {
      SCOPED_TRACE(i + 1);
      EXPECT_GT(colours[i].results, 0.2);
      EXPECT_EQ(colours[i].domes > 0.01, !large) << colours[i].domes;
      EXPECT_EQ(colours[i].mesh > 0.002, c.meshLines) << colours[i].mesh;
    }
  }
}

// A warehouse of three pairs of single-row racks (20 kN legs on 0.2 m
// base plates) on a 20 × 20 m slab, typed through the load dialog with the
// rows aligned and with each pair started 0.37 m further than the last:
// the mesh refines around the legs wherever they stand, so the staggered
// rows cost about the plates of the aligned ones and give their
// settlement and moments. The result map with its mesh lines and the
// report's pictures are kept as PNGs (staggered-warehouse/).
TEST_F(MirandelDlgTest, StaggeredRacksAreMappedAndPicturedLikeAlignedOnes)
{
  std::filesystem::create_directories("staggered-warehouse");
  struct SOutcome {
    double plates = 0, plainPlates = 0, lowestDz = 0, largestM11 = 0, largestM22 = 0;
    T2DPoint lowestAt;
    std::vector<T2DPoint> legs;
  };
  const struct {
    const char* name;
    double stagger; // m
  } cases[] = {{"aligned", 0}, {"staggered", 0.37}};
  std::vector<SOutcome> outcomes;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SOutcome outcome;
    const std::string exported = folder / (std::string(c.name) + ".rtf");
    MainRun run;
    run.file = [&](bool open) { return open ? std::string() : exported; };
    run.act = [&](CMirandelDlg& dialog) {
      Type(dialog, 0, OrvnArea::IDC_X, "20");
      Type(dialog, 0, OrvnArea::IDC_Y, "20");
      Type(dialog, kLoadPage, OrvnLoad::IDC_DEAD, "5");
      for (int pair = 0; pair < 3; ++pair)
        for (int rack = 0; rack < 2; ++rack) {
          char x[32], y[32];
          std::snprintf(x, sizeof x, "%.2f", 3 + pair * c.stagger);
          std::snprintf(y, sizeof y, "%.2f", 4 + pair * 5.5 + rack * 1.4);
          AddThroughLoadDialog(dialog, run,
                               {0,
                                {{IDC_LOAD_ORIGIN_X, x},
                                 {IDC_LOAD_ORIGIN_Y, y},
                                 {IDC_LOAD_PAIR_X, "2.7"},
                                 {IDC_LOAD_PAIR_Y, "1.1"},
                                 {IDC_LOAD_ROWS, "1"},
                                 {IDC_LOAD_COLS, "5"},
                                 {IDC_LOAD_SIDE, "0.2"},
                                 {IDC_LOAD_VALUE, "20"}}});
        }
      TOrvnModel& model = dialog.GetModel();
      ASSERT_EQ(model.Loads[TOrvnModel::kRackList].size(), 6u);
      for (const auto& load : model.Loads[TOrvnModel::kRackList]) {
        const auto& rack = static_cast<const TOrvnRack&>(*load);
        for (int k = 0; k <= rack.BayRows; ++k)
          for (int l = 0; l <= rack.BayCols; ++l)
            outcome.legs.push_back(
                {rack.OriginX + l * rack.LegSpacingX, rack.OriginY + k * rack.LegSpacingY});
      }
      Click(dialog, kReportPage, IDC_SOLVE);
      ASSERT_TRUE(dialog.HasAnalysis());
      outcome.plates = double(model.Analysis.ModelFem->GetPlates().size());
      outcome.plainPlates = model.Area.Grid.CountPlates(model.Area.GetRect(), model.GetMeshSize());
      Click(dialog, kReportPage, IDC_MESH_LINES);
      auto* map = dynamic_cast<COrvnFEMGraphWnd*>(dialog.GetGraphWindow(kGraphResult));
      ASSERT_NE(map, nullptr);
      const struct {
        EOrvnResultPicture picture;
        const char* name;
        double* largest;
      } maps[] = {{EOrvnResultPicture::displacementZ, "settlement", nullptr},
                  {EOrvnResultPicture::maxMoment11, "m11", &outcome.largestM11},
                  {EOrvnResultPicture::maxMoment22, "m22", &outcome.largestM22}};
      for (const auto& m : maps) {
        dialog.GetGraph(kGraphResult)->ShowResult(m.picture);
        ASSERT_TRUE(map->HasExtremes()) << m.name;
        // The moments' largest magnitude, either sign.
        const double max = std::stod(map->GetMaxText()), min = std::stod(map->GetMinText());
        if (m.largest)
          *m.largest = std::fabs(max) > std::fabs(min) ? max : min;
        else {
          outcome.lowestDz = std::min(max, min);
          outcome.lowestAt = max < min ? map->GetMaxPosition() : map->GetMinPosition();
        }
        wxImage image;
        ASSERT_TRUE(map->RenderImage(image));
        image.SaveFile("staggered-warehouse/" + std::string(c.name) + "-window-" + m.name + ".png",
                       wxBITMAP_TYPE_PNG);
      }
      Click(dialog, kReportPage, IDC_BUILD);
      Click(dialog, kReportPage, IDC_EXPORT);
    };
    run.Run();
    std::ifstream in(exported, std::ios::binary);
    const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<wxImage> pictures = RtfPictures(rtf);
    // The plan, its rack picture, then the six maps.
    ASSERT_EQ(pictures.size(), 8u);
    for (size_t i = 0; i < pictures.size(); ++i) {
      pictures[i].SaveFile("staggered-warehouse/" + std::string(c.name) + "-report-" + std::to_string(i + 1) +
                               ".png",
                           wxBITMAP_TYPE_PNG);
      if (i >= 2) {
        const PictureColours colours(pictures[i]);
        EXPECT_GT(colours.results, 0.2) << i + 1;
        EXPECT_GT(colours.mesh, 0.002) << i + 1;
      }
    }
    // The deepest settlement stands at a leg.
    double nearest = 1e300;
    for (const T2DPoint& leg : outcome.legs)
      nearest = std::min(nearest, std::hypot(leg.x - outcome.lowestAt.x, leg.y - outcome.lowestAt.y));
    EXPECT_LT(nearest, 0.3) << outcome.lowestAt.x << " " << outcome.lowestAt.y;
    outcomes.push_back(outcome);
  }
  ASSERT_EQ(outcomes.size(), 2u);
  const SOutcome &aligned = outcomes[0], &staggered = outcomes[1];
  // Refined around the legs, and no dearer for the stagger.
  EXPECT_GT(aligned.plates, aligned.plainPlates);
  EXPECT_LT(staggered.plates, 1.3 * aligned.plates) << staggered.plates << " " << aligned.plates;
  // Pairs 5.5 m apart hardly feel each other: the stagger leaves the
  // settlement and the moments under the legs as they were.
  EXPECT_NEAR(staggered.lowestDz / aligned.lowestDz, 1, 0.01)
      << staggered.lowestDz << " " << aligned.lowestDz;
  EXPECT_NEAR(staggered.largestM11 / aligned.largestM11, 1, 0.02)
      << staggered.largestM11 << " " << aligned.largestM11;
  EXPECT_NEAR(staggered.largestM22 / aligned.largestM22, 1, 0.02)
      << staggered.largestM22 << " " << aligned.largestM22;
}

// Results that no longer hold leave every view and command: after an
// input changes or another project is opened, the report is emptied, the
// window shows the plan, the report page's commands are off, and its
// window's own Export asks for no file.
TEST_F(MirandelDlgTest, StaleReportLeavesEveryViewAndCommand)
{
  const std::string project = folder / "other.mrd";
  MainRun run;
  run.act = [&](CMirandelDlg& dialog) {
    ASSERT_TRUE(dialog.SaveProject(project));
    if (!dialog.GetModel().Area.MudSlabActive)
      Click(dialog, kSubBasePage, OrvnSubBase::IDC_MUD_ACTIVE);
    CCalcMachineReport* report = dialog.GetReport();
    ASSERT_NE(report, nullptr);
    auto* window = dynamic_cast<CRichEditReportWnd*>(dialog.GetReportWindow());
    ASSERT_NE(window, nullptr);
    auto* page = dialog.GetPage(kReportPage);
    const std::function<void()> changes[] = {
        [&] { Type(dialog, kLoadPage, OrvnLoad::IDC_DEAD, "6"); },
        [&] { ASSERT_TRUE(dialog.LoadProject(project)); },
    };
    for (const auto& change : changes) {
      dialog.GetTabWnd()->SelectPage(kReportPage);
      Click(dialog, kReportPage, IDC_SOLVE);
      ASSERT_TRUE(dialog.HasAnalysis());
      Click(dialog, kReportPage, IDC_BUILD);
      ASSERT_GE(report->FindText(0, -1, "End of report."), 0);
      ASSERT_TRUE(window->IsShown());
      change();
      EXPECT_FALSE(dialog.HasAnalysis());
      EXPECT_LT(report->FindText(0, -1, "End of report."), 0);
      EXPECT_FALSE(window->IsShown());
      EXPECT_TRUE(dialog.GetGraphWindow(kGraphPlan)->IsShown());
      dialog.GetTabWnd()->SelectPage(kReportPage);
      for (int id : {IDC_BUILD, IDC_PRINT, IDC_EXPORT})
        EXPECT_FALSE(page->GetDlgItem(id)->IsEnabled()) << id;
      const int before = run.fileDialogs;
      window->DoCommand(ID_REPORT_EXPORT);
      EXPECT_EQ(run.fileDialogs, before);
    }
  };
  run.Run();
}

// Presses Escape as a user does, once the solver has begun to tell its
// work while the progress window is up (the solver tells it through the
// trace), and keeps what that window said then.
class EscapeWhileSolving : public TraceSink {
public:
  EscapeWhileSolving() : m_previous(SetTraceSink(this)) {}
  ~EscapeWhileSolving() override { SetTraceSink(m_previous); }
  void Trace(const std::string&) override
  {
    if (pressed)
      return;
    for (wxWindow* top : wxTopLevelWindows)
      if (auto* progress = dynamic_cast<wxProgressDialog*>(top); progress && progress->IsShown()) {
        // The stage is the first line; the second tells the cases done.
        const std::string message = progress->GetMessage().utf8_string();
        stage = message.substr(0, message.find('\n'));
        wxUIActionSimulator keyboard;
        pressed = keyboard.Char(WXK_ESCAPE);
        return;
      }
  }
  bool pressed = false;
  std::string stage;

private:
  TraceSink* m_previous;
};

// A Solve & Verify that does not succeed, as the user meets it: Escape in
// the progress window during the solve, before any analysis and after
// one, and a solve that fails. The project then saves byte for byte as it
// was saved before (the loads keep the case numbers they had), and no
// analysis is left: the map and the report of the one before are gone,
// Build, Print and Export are off, as after an open.
TEST_F(MirandelDlgTest, SolveThatDoesNotSucceedLeavesTheProjectAndNoReport)
{
  const std::string before = folder / "before.mrd", after = folder / "after.mrd";
  ScriptedMessages messages({});
  MainRun run;
  run.act = [&](CMirandelDlg& dialog) {
    Type(dialog, kLoadPage, OrvnLoad::IDC_DEAD, "5");
    Type(dialog, kLoadPage, OrvnLoad::IDC_LIVE, "5");
    AddThroughLoadDialog(dialog, run, kSmallRack);
    TOrvnModel& model = dialog.GetModel();
    ASSERT_EQ(model.Loads[TOrvnModel::kRackList].size(), 1u);
    const TOrvnLoad& rack = *model.Loads[TOrvnModel::kRackList][0];
    dialog.GetTabWnd()->SelectPage(kReportPage);
    CCalcMachineReport* report = dialog.GetReport();
    ASSERT_NE(report, nullptr);
    auto* page = dialog.GetPage(kReportPage);
    auto expectNoAnalysis = [&] {
      EXPECT_FALSE(dialog.HasAnalysis());
      EXPECT_EQ(model.Analysis.ModelFem, nullptr);
      EXPECT_LT(report->FindText(0, -1, "End of report."), 0);
      for (int id : {IDC_BUILD, IDC_PRINT, IDC_EXPORT})
        EXPECT_FALSE(page->GetDlgItem(id)->IsEnabled()) << id;
      EXPECT_FALSE(dialog.GetGraphWindow(kGraphResult)->IsShown());
    };
    const std::function<void()> unsuccessful[] = {
        [&] {
          EscapeWhileSolving escape;
          Click(dialog, kReportPage, IDC_SOLVE);
          EXPECT_TRUE(escape.pressed);
          EXPECT_EQ(escape.stage, GetOrvnStageText(EOrvnStage::Solve));
          EXPECT_TRUE(messages.texts.empty());
        },
        [&] {
          // No concrete: refused with a message, before anything changes.
          TOrvnStandard& standard = *model.GetStandard();
          const int concrete = standard.ConcreteIndex;
          standard.ConcreteIndex = -1;
          Click(dialog, kReportPage, IDC_SOLVE);
          standard.ConcreteIndex = concrete;
          ASSERT_EQ(messages.texts.size(), 1u);
          EXPECT_NE(messages.texts[0].find("concrete"), std::string::npos) << messages.texts[0];
        },
    };
    for (bool analysedBefore : {false, true})
      for (size_t i = 0; i < std::size(unsuccessful); ++i) {
        SCOPED_TRACE(testing::Message() << (analysedBefore ? "after an analysis, " : "first, ") << i);
        if (analysedBefore) {
          Click(dialog, kReportPage, IDC_SOLVE);
          ASSERT_TRUE(dialog.HasAnalysis());
          Click(dialog, kReportPage, IDC_BUILD);
          ASSERT_GE(report->FindText(0, -1, "End of report."), 0);
          EXPECT_EQ(rack.FirstLoadCase, 17);
        } else {
          EXPECT_EQ(rack.FirstLoadCase, -1);
        }
        ASSERT_TRUE(dialog.SaveProject(before));
        messages.texts.clear();
        unsuccessful[i]();
        expectNoAnalysis();
        ASSERT_TRUE(dialog.SaveProject(after));
        EXPECT_EQ(ReadBytes(after), ReadBytes(before));
      }
  };
  run.Run();
}

} // namespace

namespace {

// Solve & Verify that fails with an error the analysis does not catch.
class FailingServices : public IOrvnCalcServices {
public:
  explicit FailingServices(std::function<void()> raise) : m_raise(std::move(raise)) {}
  bool SolveAndVerify(COrvn_CalcMachine&) override
  {
    m_raise();
    return false;
  }
  void BuildReport(COrvn_CalcMachine&, const std::string&) override {}
  void CopyReport(COrvn_CalcMachine&) override {}
  void ExportReport(COrvn_CalcMachine&, const std::string&) override {}

private:
  std::function<void()> m_raise;
};

// An error escaping a command, clicked as the user clicks it: a damaged
// file leaves the model whole and the program goes on; any other error
// offers to save the model to a new file and closes the program.
TEST_F(MirandelDlgTest, ErrorEscapingACommandIsSaidAndTheModelCanBeSaved)
{
  const std::string rescued = folder / "rescued.mrd";
  const struct Case {
    const char* what;
    std::function<void()> raise;
    std::deque<int> answers;
    std::string path; // the file dialog's answer
    bool goesOn;
    std::vector<std::string> said; // the beginnings of the messages
  } cases[] = {
      {"damaged result file",
       [] { throw CArchiveException(CArchiveException::badData, "result file damaged"); },
       {},
       "",
       true,
       {"The command stopped on an error:\nresult file damaged\n\nThe model is as it was"}},
      {"unexpected, saved",
       [] { throw std::logic_error("index out of range"); },
       {IDYES},
       rescued,
       false,
       {"The command stopped on an unexpected error:\nindex out of range\n"}},
      {"unexpected, file dialog cancelled, then not saved",
       [] { throw std::logic_error("index out of range"); },
       {IDYES, IDNO},
       "",
       false,
       {"The command stopped on an unexpected error:", "The command stopped on an unexpected error:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(rescued);
    SetOrvnCalcServices([&c] { return std::make_unique<FailingServices>(c.raise); });
    ScriptedMessages messages(c.answers);
    std::vector<std::uint8_t> before;
    bool goesOn = false;
    MainRun run;
    run.file = [&](bool open) { return open ? std::string() : c.path; };
    run.act = [&](CMirandelDlg& dialog) {
      dialog.GetModel().DeadLoad = 4321;
      before = SavedBytes(dialog);
      dialog.GetTabWnd()->SelectPage(kReportPage);
      wxWindow* solve = dialog.GetPage(kReportPage)->GetDlgItem(IDC_SOLVE);
      ASSERT_NE(solve, nullptr);
      GuiTest::Pump();
      wxUIActionSimulator mouse;
      mouse.MouseMove(solve->GetScreenPosition() + solve->GetSize() / 2);
      GuiTest::Pump();
      mouse.MouseClick();
      GuiTest::PumpUntil([&] { return !messages.texts.empty() && (c.goesOn || !dialog.IsModal()); });
      goesOn = dialog.IsModal();
      if (goesOn) {
        EXPECT_EQ(SavedBytes(dialog), before);
        EXPECT_FALSE(dialog.HasAnalysis());
        // And it answers the next command.
        Type(dialog, kLoadPage, OrvnLoad::IDC_DEAD, "6");
        EXPECT_DOUBLE_EQ(dialog.GetModel().DeadLoad, 6000);
      }
    };
    run.Run();
    EXPECT_EQ(goesOn, c.goesOn);
    EXPECT_EQ(run.stillOpen, c.goesOn);
    ASSERT_EQ(messages.texts.size(), c.said.size());
    for (size_t i = 0; i < c.said.size(); ++i)
      EXPECT_EQ(messages.texts[i].rfind(c.said[i], 0), 0u) << messages.texts[i];
    EXPECT_EQ(run.fileDialogs, int(std::count(c.answers.begin(), c.answers.end(), IDYES)));
    EXPECT_EQ(std::filesystem::exists(rescued), !c.path.empty());
    if (!c.path.empty()) {
      EXPECT_EQ(ReadBytes(rescued), before) << "the model as it stood, in the new file";
    }
  }
  InstallSlabCalculator();
}

// Engine code asks the main window for the active drawing view: the one
// given the focus last (also through a window inside it), or the first of
// the frame activated last; none once it is gone.
TEST_F(MirandelDlgTest, AnswersTheDrawingViewActivatedLast)
{
  ScriptedMessages messages({});
  MainRun run;
  run.act = [](CMirandelDlg& dialog) {
    auto active = [&dialog] {
      return reinterpret_cast<wxEvtHandler*>(SendMessage(&dialog, UM_GETACTIVEVIEW));
    };
    const T2DRect square(0, 0, 1, 1);
    auto* frames = new wxFrame(&dialog, wxID_ANY, "Viste");
    auto* first = new CGraphicWnd;
    ASSERT_EQ(first->CreateGraphic(0, CRect{0, 0, 100, 100}, &square, frames, 101), 1);
    auto* second = new CGraphicWnd;
    ASSERT_EQ(second->CreateGraphic(0, CRect{100, 0, 200, 100}, &square, frames, 102), 1);
    auto* inside = new wxWindow(second, wxID_ANY);
    auto* other = new wxFrame(&dialog, wxID_ANY, "Altro");
    auto* otherView = new CGraphicWnd;
    ASSERT_EQ(otherView->CreateGraphic(0, CRect{0, 0, 100, 100}, &square, other, 103), 1);
    auto focus = [](wxWindow* window) {
      wxFocusEvent event(wxEVT_SET_FOCUS, window->GetId());
      event.SetEventObject(window);
      window->GetEventHandler()->ProcessEvent(event);
    };
    auto activate = [](wxWindow* frame, bool on) {
      wxActivateEvent event(wxEVT_ACTIVATE, on, frame->GetId());
      event.SetEventObject(frame);
      frame->GetEventHandler()->ProcessEvent(event);
    };
    focus(second);
    EXPECT_EQ(active(), second);
    focus(first);
    EXPECT_EQ(active(), first);
    focus(inside);
    EXPECT_EQ(active(), second) << "a window inside a view";
    focus(dialog.GetDlgItem(IDC_CALC_USER1));
    EXPECT_EQ(active(), second) << "the dialog's own controls are no view";
    activate(other, true);
    EXPECT_EQ(active(), otherView);
    activate(frames, false);
    EXPECT_EQ(active(), otherView) << "a frame losing the activation";
    activate(frames, true);
    EXPECT_EQ(active(), first) << "the first view of the frame";
    frames->Destroy();
    GuiTest::Pump();
    EXPECT_EQ(active(), nullptr) << "the view is gone";
    other->Destroy();
    GuiTest::Pump();
  };
  run.Run();
  EXPECT_TRUE(messages.texts.empty());
}

} // namespace

namespace {

// "Save this model?" is asked on Exit only for a project that changed since
// it was made, opened or saved: a user who only looked, walked its fields
// with the keyboard or opened a project and closed it again loses nothing.
TEST_F(MirandelDlgTest, SaveQuestionOnlyForAChangedProject)
{
  const std::string saved = folder / "saved.mrd";
  const struct Case {
    const char* what;
    int standard;
    std::function<void(CMirandelDlg&)> act;
    bool asks;
  } cases[] = {
      {"untouched, Eurocode 2", 1, [](CMirandelDlg&) {}, false},
      {"untouched, CSA in feet", 2, [](CMirandelDlg&) {}, false},
      {"every page shown, every field walked with Tab", 2,
       [](CMirandelDlg& dialog) {
         wxUIActionSimulator keyboard;
         for (int page = 0; page < dialog.GetPageCount(); ++page) {
           dialog.GetTabWnd()->SelectPage(page);
           GuiTest::Pump();
           if (page != 0)
             continue;
           dialog.GetPage(0)->GetDlgItem(OrvnArea::IDC_X)->SetFocus();
           GuiTest::Pump();
           for (int i = 0; i < 8; ++i) {
             keyboard.Char(WXK_TAB);
             GuiTest::Pump();
           }
         }
       },
       false},
      {"opened, untouched", 1,
       [](CMirandelDlg& dialog) { EXPECT_TRUE(dialog.LoadProject(MIRANDEL_TEST_DATA "/slab/v265.mrd")); },
       false},
      {"a dead load typed", 1, [](CMirandelDlg& dialog) { Type(dialog, kLoadPage, OrvnLoad::IDC_DEAD, "7"); },
       true},
      {"units changed in the option dialog", 1,
       [](CMirandelDlg&) { GetAppUnitTables().SetUnits(kProductBaseUnits, kFPSDisplayUnits); }, true},
      {"a dead load typed, then saved", 1,
       [&](CMirandelDlg& dialog) {
         Type(dialog, kLoadPage, OrvnLoad::IDC_DEAD, "7");
         EXPECT_TRUE(dialog.SaveProject(saved));
       },
       false},
      {"the slab's width typed, then typed back", 1,
       [](CMirandelDlg& dialog) {
         const double width = dialog.GetModel().Area.SizeX; // metres, shown in metres
         char typed[32];
         std::snprintf(typed, sizeof typed, "%.17g", width);
         Type(dialog, 0, OrvnArea::IDC_X, "9.5");
         EXPECT_EQ(dialog.GetModel().Area.SizeX, 9.5);
         Type(dialog, 0, OrvnArea::IDC_X, typed);
         EXPECT_EQ(dialog.GetModel().Area.SizeX, width);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteProfileInt("Standard", "Default", c.standard);
    SetSIUnits();
    ScriptedMessages messages({IDNO});
    MainRun run;
    run.act = [&](CMirandelDlg& dialog) {
      c.act(dialog);
      GuiTest::Pump();
      dialog.SendCommand(IDOK);
    };
    run.Run();
    EXPECT_FALSE(run.stillOpen);
    EXPECT_EQ(messages.texts,
              c.asks ? std::vector<std::string>{"Save this model?"} : std::vector<std::string>{});
  }
}

// The list of loads off the slab on a page, its wrapped lines joined.
std::string OffSlabText(CMirandelDlg& dialog, int page, int id)
{
  std::string text = dialog.GetPage(page)->GetDlgItemText(id);
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// Racks the slab no longer holds, after the slab shrank or the standard's
// defaults replaced it: both pages name them, the plan frames them, and
// Solve & Verify refuses, naming each and how far past the edge it
// reaches, with nothing of the project changed and no report to build.
TEST_F(MirandelDlgTest, LoadsOffTheSlabAreNamedAndNotSolved)
{
  auto rackAt = [](const char* x, const char* y) {
    return TypedLoad{0,
                     {{IDC_LOAD_ORIGIN_X, x},
                      {IDC_LOAD_ORIGIN_Y, y},
                      {IDC_LOAD_PAIR_X, "1.2"},
                      {IDC_LOAD_PAIR_Y, "0.8"},
                      {IDC_LOAD_VALUE, "20"}}};
  };
  ScriptedMessages messages({});
  MainRun run;
  run.act = [&](CMirandelDlg& dialog) {
    // A 40 m slab; origins from its lower left corner (-20, -20).
    Type(dialog, 0, OrvnArea::IDC_X, "40");
    Type(dialog, 0, OrvnArea::IDC_Y, "40");
    AddThroughLoadDialog(dialog, run, rackAt("20", "20"));   // at the centre
    AddThroughLoadDialog(dialog, run, rackAt("31", "31"));   // (11, 11) to (12.2, 11.8)
    AddThroughLoadDialog(dialog, run, rackAt("29.5", "15")); // (9.5, -5) to (10.7, -4.2)
    ASSERT_EQ(dialog.GetModel().Loads[0].size(), 3u);
    EXPECT_EQ(OffSlabText(dialog, 0, OrvnArea::IDC_OFF_SLAB), "");
    EXPECT_EQ(OffSlabText(dialog, kLoadPage, OrvnLoad::IDC_OFF_SLAB), "");
    messages.texts.clear();

    // 20 m: the slab ends at 10 m either side of its centre.
    dialog.GetTabWnd()->SelectPage(0);
    Type(dialog, 0, OrvnArea::IDC_X, "20");
    Type(dialog, 0, OrvnArea::IDC_Y, "20");
    // Each reaches past the edge with its legs' 0.2 m base plates.
    const std::string off = "Rack 2 lies wholly off the slab, reaching 2.3 m past its edge.\n"
                            "Rack 3 lies partly off the slab, reaching 0.8 m past its edge.";
    std::string joined = off;
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    EXPECT_EQ(OffSlabText(dialog, 0, OrvnArea::IDC_OFF_SLAB), joined);
    dialog.GetTabWnd()->SelectPage(kLoadPage);
    GuiTest::Pump();
    EXPECT_EQ(OffSlabText(dialog, kLoadPage, OrvnLoad::IDC_OFF_SLAB), joined);
    auto* label = dynamic_cast<wxStaticText*>(dialog.GetPage(kLoadPage)->GetDlgItem(OrvnLoad::IDC_OFF_SLAB));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->IsShown());
    EXPECT_EQ(label->GetForegroundColour(), *wxRED);

    const std::vector<std::uint8_t> before = SavedBytes(dialog);
    dialog.GetTabWnd()->SelectPage(kReportPage);
    Click(dialog, kReportPage, IDC_SOLVE);
    EXPECT_EQ(messages.texts, std::vector<std::string>{
                                  "The slab cannot be solved: rack legs with their base plates and wheels "
                                  "with their tyre prints must stand on the slab.\n" +
                                  off +
                                  "\nMove the loads onto the slab on the Load page, or enlarge the slab "
                                  "on the Region page."});
    EXPECT_FALSE(dialog.HasAnalysis());
    EXPECT_FALSE(dialog.GetPage(kReportPage)->GetDlgItem(IDC_BUILD)->IsEnabled());
    EXPECT_EQ(SavedBytes(dialog), before);

    // Back to 40 m, nothing is named.
    dialog.GetTabWnd()->SelectPage(0);
    Type(dialog, 0, OrvnArea::IDC_X, "40");
    Type(dialog, 0, OrvnArea::IDC_Y, "40");
    EXPECT_EQ(OffSlabText(dialog, 0, OrvnArea::IDC_OFF_SLAB), "");

    // Eurocode 2 to CSA A23.3 with its defaults and units: a 16 ft slab,
    // 2.4384 m from its centre; rack 2 reaches 12.3 - 2.4384 = 9.8616 m =
    // 32.35 ft past its edge, rack 3 10.8 - 2.4384 = 8.3616 m = 27.43 ft,
    // and rack 1, from the centre to (1.2, 0.8), is still on the slab.
    messages.texts.clear();
    messages.answers = {IDYES, IDYES};
    run.answer = [](wxDialog& shown) {
      if (auto* option = dynamic_cast<COrvnOption*>(&shown))
        option->OnStandard();
      if (auto* standard = dynamic_cast<CDialogStandard*>(&shown)) {
        standard->m_standard = 1;
        standard->EndDialog(IDOK);
      }
    };
    dialog.SendCommand(IDC_CALC_USER3);
    run.answer = nullptr;
    ASSERT_EQ(dialog.GetModel().Standard, kStandardCSA);
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"Do you want to set default values?",
                                                        "Do you want to set to F.P.S units?"}));
    const std::string csa = "Rack 2 lies wholly off the slab, reaching 32.35 ft past its edge. "
                            "Rack 3 lies wholly off the slab, reaching 27.43 ft past its edge.";
    EXPECT_EQ(OffSlabText(dialog, 0, OrvnArea::IDC_OFF_SLAB), csa);
    EXPECT_EQ(OffSlabText(dialog, kLoadPage, OrvnLoad::IDC_OFF_SLAB), csa);
    messages.texts.clear();
    Click(dialog, kReportPage, IDC_SOLVE);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("Rack 2 lies wholly off the slab, reaching 32.35 ft past its edge.\n"),
              std::string::npos)
        << messages.texts[0];
    EXPECT_FALSE(dialog.HasAnalysis());
  };
  run.Run();
}

// A rack stands on its legs' base plates: on the default 5 m slab one bay
// of 2 x 1 m with its first leg on the corner hangs the 0.2 m plates 0.1 m
// over the edges. The load dialog says it is partly outside, the Load page
// names it and Solve & Verify refuses it; with the plates flush with the
// corner the same rack solves.
TEST_F(MirandelDlgTest, ARackOnTheCornerStandsOnItsBasePlates)
{
  auto rackAt = [](const char* at) {
    return TypedLoad{0,
                     {{IDC_LOAD_ORIGIN_X, at},
                      {IDC_LOAD_ORIGIN_Y, at},
                      {IDC_LOAD_PAIR_X, "2"},
                      {IDC_LOAD_PAIR_Y, "1"},
                      {IDC_LOAD_VALUE, "60"}}};
  };
  for (const bool flush : {false, true}) {
    SCOPED_TRACE(flush ? "plates flush with the corner" : "first leg on the corner");
    ScriptedMessages messages({});
    MainRun run;
    run.act = [&](CMirandelDlg& dialog) {
      AddThroughLoadDialog(dialog, run, rackAt(flush ? "0.1" : "0"));
      ASSERT_EQ(dialog.GetModel().Loads[0].size(), 1u);
      const std::string off = flush ? "" : "Rack 1 lies partly off the slab, reaching 0.1 m past its edge.";
      EXPECT_EQ(messages.texts, flush ? std::vector<std::string>{}
                                      : std::vector<std::string>{"Load is partially outside of region area"});
      EXPECT_EQ(OffSlabText(dialog, kLoadPage, OrvnLoad::IDC_OFF_SLAB), off);
      messages.texts.clear();
      dialog.GetTabWnd()->SelectPage(kReportPage);
      Click(dialog, kReportPage, IDC_SOLVE);
      if (flush) {
        EXPECT_EQ(messages.texts, std::vector<std::string>{});
        EXPECT_TRUE(dialog.HasAnalysis());
      } else {
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_NE(messages.texts[0].find("\n" + off + "\n"), std::string::npos) << messages.texts[0];
        EXPECT_FALSE(dialog.HasAnalysis());
      }
    };
    run.Run();
  }
}

// Load... over a changed project asks "Save this model?" before the file
// dialog, as Exit does: Cancel, or a save that was not written, keeps the
// project as it stands; No opens the file; Yes saves first, then opens. An
// unchanged project is opened without the question.
TEST_F(MirandelDlgTest, LoadAsksToSaveAChangedProject)
{
  const std::string opened = MIRANDEL_TEST_DATA "/slab/v265.mrd";
  const std::string saved = folder / "before-load.mrd";
  // The dead load a project file holds; NaN for a file not read.
  const auto deadLoadOf = [](const std::string& path) {
    TOrvnModel model;
    TOrvnViewSetting view;
    TAppUnitTables units = GetAppUnitTables();
    TPressureUnitPair pressure = GetAppPressureUnits();
    const bool read = ReadProjectBytes(ReadBytes(path), 0, model, {view, units, pressure}) == projectRead;
    return read ? model.DeadLoad : std::nan("");
  };
  const double fileDead = deadLoadOf(opened);
  ASSERT_TRUE(fileDead > 0 && fileDead != 7000) << fileDead;
  const struct Case {
    const char* what;
    bool change;
    std::deque<int> answers;         // to "Save this model?"
    std::string savePath;            // the save dialog's answer; empty: cancelled
    std::vector<std::string> titles; // the file dialogs shown
    bool loaded;
  } cases[] = {
      {"unchanged", false, {}, "", {"Open"}, true},
      {"Cancel", true, {IDCANCEL}, "", {}, false},
      {"No", true, {IDNO}, "", {"Open"}, true},
      {"Yes, save dialog cancelled", true, {IDYES}, "", {"Save As"}, false},
      {"Yes, saved", true, {IDYES}, saved, {"Save As", "Open"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An opened project brings its own units along: each case types in S.I.
    SetSIUnits();
    std::filesystem::remove(saved);
    ScriptedMessages messages(c.answers);
    MainRun run;
    run.file = [&](bool open) { return open ? opened : c.savePath; };
    run.act = [&](CMirandelDlg& dialog) {
      if (c.change)
        Type(dialog, kLoadPage, OrvnLoad::IDC_DEAD, "7");
      const std::vector<std::uint8_t> before = SavedBytes(dialog);
      GuiTest::Click(dialog.GetDlgItem(IDC_CALC_USER1));
      GuiTest::Pump();
      EXPECT_EQ(messages.texts,
                c.change ? std::vector<std::string>{"Save this model?"} : std::vector<std::string>{});
      EXPECT_EQ(run.fileTitles, c.titles);
      if (c.loaded) {
        EXPECT_EQ(dialog.GetModel().DeadLoad, fileDead);
        EXPECT_FALSE(dialog.IsProjectChanged());
      } else {
        // Nothing of the project moved, and Exit still has it to save.
        EXPECT_EQ(SavedBytes(dialog), before);
        EXPECT_TRUE(dialog.IsProjectChanged());
      }
    };
    run.Run();
    // The project saved on Yes is the changed one.
    EXPECT_EQ(std::filesystem::exists(saved), !c.savePath.empty());
    if (!c.savePath.empty())
      EXPECT_EQ(deadLoadOf(saved), 7000);
  }
}

// Save... with a name typed without its extension writes the project under
// that name and ".mrd"; the file dialogs and their question speak English.
TEST_F(MirandelDlgTest, SaveAddsTheProjectExtensionToATypedName)
{
  const std::string typed = folder / "warehouse-fps";
  ScriptedMessages messages({IDNO, IDNO, IDNO});
  MainRun run;
  std::vector<std::string> answers = {typed, typed};
  run.file = [&](bool) {
    if (answers.empty())
      return std::string();
    const std::string path = answers.front();
    answers.erase(answers.begin());
    return path;
  };
  run.act = [&](CMirandelDlg& dialog) {
    dialog.GetModel().DeadLoad = 4321;
    dialog.SendCommand(IDC_CALC_USER2);
    EXPECT_TRUE(std::filesystem::exists(typed + ".mrd"));
    EXPECT_FALSE(std::filesystem::exists(typed + ".*.mrd"));
    EXPECT_FALSE(std::filesystem::exists(typed));
    // The same name again: the file with the extension is there, and the
    // user is asked before it is replaced; No shows the dialog again.
    dialog.GetModel().DeadLoad = 1234;
    dialog.SendCommand(IDC_CALC_USER2);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "warehouse-fps.mrd already exists.\nDo you want to replace it?");
    messages.texts.clear();
    // The file dialog took the path as the program's own road reads it.
    std::vector<std::uint8_t> bytes = ReadBytes(typed + ".mrd");
    TOrvnModel model;
    TOrvnViewSetting view;
    TAppUnitTables units = GetAppUnitTables();
    TPressureUnitPair pressure = GetAppPressureUnits();
    ASSERT_EQ(ReadProjectBytes(bytes, 0, model, {view, units, pressure}), projectRead);
    EXPECT_DOUBLE_EQ(model.DeadLoad, 4321);
    dialog.SendCommand(IDC_CALC_USER1); // asked (the project changed), No, then cancelled
    dialog.SendCommand(IDOK);           // asked again, answered No
  };
  run.Run();
  EXPECT_FALSE(run.stillOpen);
  EXPECT_EQ(messages.texts, (std::vector<std::string>{"Save this model?", "Save this model?"}));
  EXPECT_EQ(run.fileTitles, (std::vector<std::string>{"Save As", "Save As", "Save As", "Open"}));
}

// Every text the slab calculator shows, page after page and dialog after
// dialog as the user opens them: English, with no Italian left over from
// the framework and no stray backslash.
TEST_F(MirandelDlgTest, CalculatorSpeaksEnglish)
{
  std::vector<std::string> texts;
  std::function<void(wxWindow*)> collect = [&](wxWindow* window) {
    if (!window->IsShown())
      return;
    if (!window->GetLabel().empty() && !dynamic_cast<wxTextCtrl*>(window))
      texts.push_back(window->GetLabel().utf8_string());
    if (auto* items = dynamic_cast<wxItemContainerImmutable*>(window))
      for (const wxString& item : items->GetStrings())
        texts.push_back(item.utf8_string());
    for (wxWindow* child : window->GetChildren())
      if (!child->IsTopLevel())
        collect(child);
  };
  MainRun run;
  run.answer = [&](wxDialog& shown) {
    texts.push_back(shown.GetTitle().utf8_string());
    collect(&shown);
    if (auto* option = dynamic_cast<COrvnOption*>(&shown))
      for (int id : {IDC_OPTION_STANDARD, IDC_OPTION_UNITS, IDC_OPTION_SOLVER})
        option->SendCommand(id);
  };
  run.act = [&](CMirandelDlg& dialog) {
    for (int page = 0; page < dialog.GetPageCount(); ++page) {
      dialog.GetTabWnd()->SelectPage(page);
      GuiTest::Pump();
      collect(&dialog);
    }
    dialog.SendCommand(IDC_CALC_USER3);
    auto* loads = static_cast<COrvnPage*>(dialog.GetPage(kLoadPage));
    dialog.GetTabWnd()->SelectPage(kLoadPage);
    for (const char* kind : {"Rack", "Fork Lift/Truck"}) {
      Choose(*loads, OrvnLoad::IDC_TYPE, kind);
      GuiTest::Click(loads->GetDlgItem(OrvnLoad::IDC_ADD));
    }
    dialog.SendCommand(IDC_CALC_USER1);
  };
  run.Run();
  EXPECT_EQ(run.fileTitles, (std::vector<std::string>{"Open"}));
  for (const char* seen : {"Units", "Fork Lift/Truck", "Tyre dimensions:", "Unit of measure", "Standard"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), seen), texts.end()) << seen;
  for (const std::string& text : texts) {
    EXPECT_EQ(text.find('\\'), std::string::npos) << text;
    for (const char* italian : {"Unità", "Apri", "Salva", "versione", "Annulla", "Chiudi", "Calcolatrice",
                                "Tier", "Desideri", "esiste"})
      EXPECT_EQ(text.find(italian), std::string::npos) << text;
  }
}

} // namespace

namespace {

// A top slab typed in metres into the millimetre field (0.0762 read as
// 0.0762 mm) solved into a settlement of metres and stresses "0.00 MPa ...
// Verified". Solve & Verify refuses it with one message naming the field
// and the thickness in the display's small length, solves nothing and
// offers no report. The thickness is put in the model as a project could
// hold it, past the section's own field.
TEST_F(MirandelDlgTest, TopSlabTooThinIsRefusedBeforeAnythingIsSolved)
{
  const struct {
    int standard;
    const char* message;
  } cases[] = {
      {1,
       "The slab cannot be solved: Conc. Min. thickness (t) is 0.0762 mm; the program accepts a length from "
       "30 mm to 1000 mm."},
      {2,
       "The slab cannot be solved: Conc. Min. thickness (t) is 0.003 in; the program accepts a length from "
       "1.2 in to 38 in."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.standard);
    WriteProfileInt("Standard", "Default", c.standard);
    ScriptedMessages messages({});
    MainRun run;
    run.act = [&](CMirandelDlg& dialog) {
      TOrvnModel& model = dialog.GetModel();
      model.Section->TopThickness = 0.0762e-3;
      Click(dialog, kReportPage, IDC_SOLVE);
      EXPECT_FALSE(dialog.HasAnalysis());
      EXPECT_EQ(model.Analysis.ModelFem, nullptr);
      EXPECT_TRUE(model.ResultFile.empty());
      EXPECT_FALSE(PageWith(dialog, kReportPage, IDC_BUILD)->GetDlgItem(IDC_BUILD)->IsEnabled());
      EXPECT_EQ(model.Section->TopThickness, 0.0762e-3);
    };
    run.Run();
    EXPECT_EQ(messages.texts, std::vector<std::string>{c.message});
  }
  SetSIUnits();
}

// Without a mesh the Eurocode section has no answer for a rack's moments:
// the user turns both meshes off on the reinforcement page, solves and
// reads the report through LibreOffice. The concrete and steel stresses
// read "not computed" and fail, where they read "0.00 MPa ... Verified";
// the map of the concrete stress says so too and paints no colour of its
// scale.
TEST_F(MirandelDlgTest, StressesWithoutAMeshAreNotComputedAndFail)
{
  const std::string exported = folder / "no-mesh.rtf";
  MainRun run;
  run.file = [&](bool open) { return open ? std::string() : exported; };
  run.act = [&](CMirandelDlg& dialog) {
    TOrvnModel& model = dialog.GetModel();
    Click(dialog, kSubBasePage, OrvnSubBase::IDC_MUD_ACTIVE);
    Click(dialog, 6, OrvnReinforcing::IDC_TOP_ACTIVE);
    Click(dialog, 6, OrvnReinforcing::IDC_BOTTOM_ACTIVE);
    ASSERT_EQ(model.TopNet.Active, 0);
    ASSERT_EQ(model.BottomNet.Active, 0);
    Type(dialog, kLoadPage, OrvnLoad::IDC_DEAD, "5");
    AddThroughLoadDialog(dialog, run, kSmallRack);
    Click(dialog, kReportPage, IDC_SOLVE);
    ASSERT_TRUE(dialog.HasAnalysis());
    auto* map = dynamic_cast<COrvnFEMGraphWnd*>(dialog.GetGraphWindow(kGraphResult));
    ASSERT_NE(map, nullptr);
    dialog.GetGraph(kGraphResult)->ShowResult(EOrvnResultPicture::concreteStress);
    EXPECT_EQ(map->GetMaxText(), "not computed");
    EXPECT_EQ(map->GetMinText(), "not computed");
    wxImage image;
    ASSERT_TRUE(map->RenderImage(image));
    // Kept beside the test, as the report's pictures are.
    std::filesystem::create_directories("report-pictures");
    image.SaveFile("report-pictures/not-computed.png", wxBITMAP_TYPE_PNG);
    const T2DRect slab = model.Area.GetRect();
    const CPoint a = map->GetViewState().WorldToWindow(T3DPoint(slab.x1, slab.y2, 0));
    const CPoint b = map->GetViewState().WorldToWindow(T3DPoint(slab.x2, slab.y1, 0));
    int coloured = 0;
    for (int y = a.y + 3; y < b.y - 3; ++y)
      for (int x = a.x + 3; x < b.x - 3; ++x)
        coloured += image.GetRed(x, y) != image.GetGreen(x, y) || image.GetGreen(x, y) != image.GetBlue(x, y);
    EXPECT_EQ(coloured, 0);
    Click(dialog, kReportPage, IDC_BUILD);
    Click(dialog, kReportPage, IDC_EXPORT);
  };
  run.Run();
  const std::string command = "cd '" + folder.Path() +
                              "' && soffice --headless -env:UserInstallation=file://" + folder.Path() +
                              "/office --convert-to txt:Text no-mesh.rtf >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(folder / "no-mesh.txt");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* line :
       {"Concrete Flexural Stress\tnot computed\t9.00 MPa\tNot Verified",
        "Steel Flexural Stress\tnot computed\t391.30 MPa\tNot Verified", "Ground Stress\t"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_EQ(text.find("0.00 MPa\t9.00 MPa\tVerified"), std::string::npos);
}

// A save that was killed left its hidden temporary, as large as the
// project, beside it. The user's next save in that folder removes it; the
// temporary of a save still running (its lock held) stays.
TEST_F(MirandelDlgTest, NextSaveRemovesWhatAKilledSaveLeft)
{
  const std::string project = folder / "warehouse.mrd";
  const pid_t ended = ::fork();
  if (ended == 0)
    ::_exit(0);
  ASSERT_GT(ended, 0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const std::string left = folder / (".warehouse.mrd.mirandel-" + std::to_string(ended) + "-0-481516.tmp");
  const std::string running =
      folder / (".warehouse.mrd.mirandel-" + std::to_string(::getppid()) + "-0-002342.tmp");
  WriteBytes(left, std::vector<std::uint8_t>(1927, 0x08));
  WriteBytes(running, std::vector<std::uint8_t>(10, 0x08));
  const int writer = ::open(running.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } holding{writer};
  MainRun run;
  run.file = [&](bool) { return project; };
  run.act = [&](CMirandelDlg& dialog) {
    dialog.GetModel().DeadLoad = 4321;
    dialog.SendCommand(IDC_CALC_USER2);
  };
  run.Run();
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_TRUE(std::filesystem::exists(running));
  TOrvnModel model;
  TOrvnViewSetting view;
  TAppUnitTables units = GetAppUnitTables();
  TPressureUnitPair pressure = GetAppPressureUnits();
  ASSERT_EQ(ReadProjectBytes(ReadBytes(project), 0, model, {view, units, pressure}), projectRead);
  EXPECT_DOUBLE_EQ(model.DeadLoad, 4321);
}

// The report exported where the system refuses it: the window says in
// English which file and the system's cause, the report there before is
// left as it was and nothing is left beside it. Every refusal this machine
// can reach: a file size limit (any user; the program lives through the
// signal the system sends with it), a folder the user may not write
// (root writes into it as nobody), a full disk and a read-only one (a small
// disk of their own, which only root can mount).
TEST_F(MirandelDlgTest, ReportExportRefusedNamesTheFileAndTheCause)
{
  TestSupport::SmallDisk full(1 << 20), readOnly(1 << 20);
  const std::string limited = folder / "limited", locked = folder / "locked";
  for (const std::string& made : {limited, locked})
    ASSERT_TRUE(std::filesystem::create_directory(made));
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(locked.c_str(), 0755), 0);
  rlimit unlimited = {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  const bool root = ::geteuid() == 0;
  const struct {
    const char* cause;
    std::string folder;
    std::function<bool()> refuse; // false: out of this machine's reach
    std::function<void()> allow;
  } refusals[] = {
      {"File too large", limited,
       [&] {
         rlimit small = unlimited;
         small.rlim_cur = 4096;
         return ::setrlimit(RLIMIT_FSIZE, &small) == 0;
       },
       [&] { ::setrlimit(RLIMIT_FSIZE, &unlimited); }},
      {"Permission denied", locked,
       [&] {
         if (!root)
           return ::chmod(locked.c_str(), 0555) == 0;
         ::setfsuid(65534);
         return ::setfsuid(-1) == 65534;
       },
       [&] { root ? void(::setfsuid(0)) : void(::chmod(locked.c_str(), 0755)); }},
      {"No space left on device", full.Path(), [&] { return full.Mounted() && full.Fill() > 0; }, [] {}},
      {"Read-only file system", readOnly.Path(), [&] { return readOnly.MakeReadOnly(); }, [] {}},
  };
  // The reports exported before, while there was room.
  const std::vector<std::uint8_t> before{'{', '\\', 'r', 't', 'f', '1', ' ', 'o', 'l', 'd', '}'};
  for (const auto& r : refusals)
    if (r.folder == limited || r.folder == locked || full.Mounted())
      WriteBytes(r.folder + "/report.rtf", before);

  std::string target;
  std::vector<std::string> reached;
  MainRun run;
  run.file = [&](bool open) { return open ? std::string() : target; };
  run.act = [&](CMirandelDlg& dialog) {
    SolveAndBuildTheReport(dialog);
    ASSERT_TRUE(dialog.HasAnalysis());
    for (const auto& r : refusals) {
      SCOPED_TRACE(r.cause);
      if (!r.refuse()) {
        r.allow();
        TestSupport::NoteNotRunOnThisMachine(
            std::string("a report export refused with \"") + r.cause +
            "\": not to be made here (a small disk of its own is mounted only by root)");
        continue;
      }
      reached.push_back(r.cause);
      target = r.folder + "/report.rtf";
      ScriptedMessages messages({});
      Click(dialog, kReportPage, IDC_EXPORT);
      r.allow();
      EXPECT_EQ(messages.texts, (std::vector<std::string>{"The report could not be written to " + target +
                                                          ": " + r.cause + "."}));
      EXPECT_EQ(ReadBytes(target), before);
      for (const auto& entry : std::filesystem::directory_iterator(r.folder)) {
        const std::string name = entry.path().filename();
        EXPECT_TRUE(name == "report.rtf" || name == "filler") << name;
      }
    }
    // Once allowed, the same export writes the whole report.
    target = limited + "/report.rtf";
    ScriptedMessages messages({});
    Click(dialog, kReportPage, IDC_EXPORT);
    EXPECT_TRUE(messages.texts.empty());
  };
  run.Run();
  const std::vector<std::uint8_t> exported = ReadBytes(limited + "/report.rtf");
  EXPECT_GT(exported.size(), 4096u);
  EXPECT_NE(exported, before);
  // The refusals that need no mount are reached on every machine.
  EXPECT_GE(reached.size(), 2u);
}

} // namespace
