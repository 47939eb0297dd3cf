// The report window as a design code's report opens it: the view wrapper
// makes the window through the document template, fills it, closes it
// into a temporary file and opens it again from there; the export is read
// by LibreOffice and the printed PDF by pdftotext, with every heading and
// text in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/print.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "platform/core/MessageSink.h"
#include "platform/ui/WinApp.h"
#include "reports/RtfManager.h"
#include "platform/ui/PropertySheet.h"
#include "reports/ui/OptionHeaderPage.h"
#include "reports/ui/ReportTree.h"
#include "reports/ui/ReportView.h"
#include "support/GuiTest.h"
#include "support/ScratchFolder.h"

namespace {

bool HaveTool(const char* name)
{
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadAll(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The texts in order, each found after the one before.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts, const char* reader)
{
  size_t at = 0;
  for (const std::string& part : parts) {
    const size_t found = text.find(part, at);
    EXPECT_NE(found, std::string::npos) << reader << ": " << part << "\n" << text;
    if (found != std::string::npos)
      at = found + part.size();
  }
}

class ReportViews : public testing::Test {
protected:
  void SetUp() override
  {
    RegisterReportView();
    CurrentDocumentTitle() = "Ponte.st7";
  }
  void TearDown() override
  {
    report.reset();
    for (wxWindow* top : wxTopLevelWindows)
      top->Destroy();
    GuiTest::Pump();
    SetReportViewFactory(nullptr);
    CurrentDocumentTitle().clear();
  }

  // The view the wrapper opened, or null.
  CReportView* View() const
  {
    auto* wrapper = dynamic_cast<TReportViewWrapper*>(report->GetWrapper());
    return wrapper ? dynamic_cast<CReportView*>(wrapper->m_view) : nullptr;
  }

  void Fill()
  {
    report->AttachView(nullptr, 0);
    report->SetRoot(std::make_unique<TReportNodeItem>("Relazione", nullptr));
    auto* units = new TReportNodeItem("Unità di misura", nullptr);
    report->AddItem(*units, report->GetRoot());
    report->AddTextItem(*new TReportItem("Unità del modello", nullptr, nullptr),
                        TextToRtf("Lunghezza:\tm") + "\\line " + TextToRtf("Forza:\tN"), units);
    // A template file that only may be read.
    const std::string path = folder / "intro.rtf";
    std::ofstream(path, std::ios::binary) << "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0 "
                                             "Premessa del calcolo\\par}";
    ::chmod(path.c_str(), 0444);
    report->InsertFileItem(new TReportItem("Introduzione", nullptr, nullptr), path, report->GetRoot(), 1);
  }

  const std::vector<std::string> parts{
      "Unità di misura", "Unità del modello", "Lunghezza:", "Forza:", "Introduzione", "Premessa del calcolo"};
  std::unique_ptr<TReport> report = std::make_unique<TReport>();
  TestSupport::ScratchFolder folder;
};

} // namespace

TEST_F(ReportViews, WrapperOpensFillsClosesAndReopensTheWindow)
{
  Fill();
  CReportView* view = View();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->GetParent()->IsShown());
  EXPECT_EQ(view->Control().GetLineWidth(), 9638);
  const std::string shown = view->Control().GetDocument().GetPlainText();
  ExpectInOrder(shown, parts, "view");
  EXPECT_TRUE(view->Control().IsReadOnly());

  // Closing saves the content; the window goes, the wrapper forgets it.
  report->CloseView();
  GuiTest::PumpUntil([&] { return View() == nullptr; });
  EXPECT_EQ(View(), nullptr);
  report->ReopenView();
  ASSERT_NE(View(), nullptr);
  EXPECT_EQ(View()->Control().GetDocument().GetPlainText(), shown);

  // A window closed by the user (who lets its content go) leaves the
  // report whole; a report deleted first leaves the window without it.
  {
    Platform::ScopedMessageRecorder messages;
    messages.sink.answer = Platform::IDYES;
    View()->GetParent()->Close();
    GuiTest::PumpUntil([&] { return View() == nullptr; });
  }
  EXPECT_EQ(View(), nullptr);
  report->ReopenView();
  CReportView* last = View();
  ASSERT_NE(last, nullptr);
  report.reset();
  EXPECT_EQ(last->GetReport(), nullptr);
}

TEST_F(ReportViews, ExportAndPrintKeepEveryHeadingAndTextInOrder)
{
  Fill();
  CReportView* view = View();
  ASSERT_NE(view, nullptr);
  const std::string rtf = folder / "Relazione - Ponte.rtf";
  ASSERT_TRUE(view->ExportTo(rtf));
  EXPECT_EQ(ReportExportName(CurrentDocumentTitle()), "Relazione - Ponte.rtf");
  {
    // A folder that does not exist: refused, with a message that says why
    // in the window's language.
    Platform::ScopedMessageRecorder messages;
    EXPECT_FALSE(view->ExportTo(folder / "none/x.rtf"));
    ASSERT_EQ(messages.sink.entries.size(), 1u);
    EXPECT_EQ(messages.sink.entries[0].text, "Il file " + (folder / "none/x.rtf") +
                                                 " non può essere salvato: File o directory non esistente");
  }
  {
    // The printed pages as a PDF file: refused the same way, in the same
    // words (the print once failed without a word).
    Platform::ScopedMessageRecorder messages;
    EXPECT_FALSE(view->PrintToPdf(folder / "none/x.pdf"));
    ASSERT_EQ(messages.sink.entries.size(), 1u);
    EXPECT_EQ(messages.sink.entries[0].text, "Il file " + (folder / "none/x.pdf") +
                                                 " non può essere salvato: File o directory non esistente");
  }

  if (HaveTool("pdftotext")) {
    const std::string pdf = folder / "report.pdf";
    ASSERT_TRUE(view->PrintToPdf(pdf));
    std::system(("pdftotext '" + pdf + "' '" + pdf + ".txt'").c_str());
    ExpectInOrder(ReadAll(pdf + ".txt"), parts, "pdftotext");
  }
  if (!HaveTool("soffice"))
    GTEST_SKIP() << "LibreOffice is not installed";
  const std::string office = "soffice --headless -env:UserInstallation=file://" + folder.Path() + "/profile ";
  std::system(
      (office + "--convert-to txt:Text --outdir '" + folder.Path() + "' '" + rtf + "' >/dev/null 2>&1")
          .c_str());
  ExpectInOrder(ReadAll(folder / "Relazione - Ponte.txt"), parts, "LibreOffice");
}

// Keeps the print system to its file printer, through the settings object
// of the toolkit the program runs on: no print server is needed or asked.
bool UseOnlyTheFilePrinter()
{
  using SettingsFn = void* (*)();
  using SetFn = void (*)(void*, const char*, ...);
  auto settings = reinterpret_cast<SettingsFn>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
  auto set = reinterpret_cast<SetFn>(dlsym(RTLD_DEFAULT, "g_object_set"));
  if (!settings || !set || !settings())
    return false;
  set(settings(), "gtk-print-backends", "file", nullptr);
  return true;
}

// The standard print command: the system's print dialog, where the user
// picks the printer (here the file printer, which writes output.pdf in the
// current folder) and presses Print.
TEST_F(ReportViews, PrintedThroughTheSystemPrintDialog)
{
  if (!HaveTool("pdftotext"))
    GTEST_SKIP() << "pdftotext is not installed";
  ASSERT_TRUE(UseOnlyTheFilePrinter());
  Fill();
  CReportView* view = View();
  ASSERT_NE(view, nullptr);
  char* here = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(folder.Path().c_str()), 0);
  wxTimer keys;
  int ticks = 0;
  keys.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    // The printer list has the focus: the first printer, then Print, again
    // until the dialog goes (a slow display may show it late); a dialog
    // still open long after is closed, failing the test.
    ++ticks;
    const int key = ticks >= 20 ? WXK_ESCAPE : ticks % 2 ? WXK_RETURN : WXK_DOWN;
    if (ticks >= 2)
      wxUIActionSimulator().Char(key);
  });
  keys.Start(1000);
  wxCommandEvent print(wxEVT_MENU, wxID_PRINT);
  view->ProcessWindowEvent(print);
  keys.Stop();
  EXPECT_EQ(chdir(here), 0);
  free(here);
  EXPECT_LT(ticks, 20) << "the dialog was left open";
  const std::string pdf = folder / "output.pdf";
  std::system(("pdftotext '" + pdf + "' '" + pdf + ".txt'").c_str());
  ExpectInOrder(ReadAll(pdf + ".txt"), parts, "pdftotext");
}

TEST_F(ReportViews, TreeShowsSelectsAndDeletesItems)
{
  Fill();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "albero");
  auto* tree = new CReportTree(frame, 1);
  frame->Show();
  report->FillTree(*tree);
  EXPECT_EQ(tree->GetReport(), report.get());
  ASSERT_EQ(tree->GetCount(), 4u);
  const wxTreeItemId root = tree->GetRootItem();
  wxTreeItemIdValue cookie;
  const wxTreeItemId units = tree->GetFirstChild(root, cookie);
  const wxTreeItemId intro = tree->GetNextSibling(units);
  EXPECT_EQ(tree->GetItemText(units), wxString::FromUTF8("Unità di misura"));
  // Chapters open show image 1, closed image 0; text sections image 4.
  EXPECT_EQ(tree->GetItemImage(units, wxTreeItemIcon_Expanded), 1);
  EXPECT_EQ(tree->GetItemImage(units, wxTreeItemIcon_Normal), 0);
  EXPECT_EQ(tree->GetItemImage(intro, wxTreeItemIcon_Normal), 4);
  EXPECT_TRUE(tree->IsExpanded(root));

  // Selecting shows the heading in the report window.
  CRichEditReportCtrl& control = View()->Control();
  tree->SelectItem(intro);
  GuiTest::Pump();
  int start = 0, end = 0;
  control.GetSel(start, end);
  EXPECT_EQ(control.GetDocument().GetPlainText(start, end), "Introduzione\n");

  // Delete on a chapter: its heading goes from the text, its entry goes
  // with its sub-entries, its sections' text stays.
  tree->SelectItem(units);
  tree->DeleteSelected(false);
  EXPECT_EQ(tree->GetCount(), 2u);
  const std::string text = control.GetDocument().GetPlainText();
  EXPECT_EQ(text.find("Unità di misura"), std::string::npos);
  ExpectInOrder(text, {"Unità del modello", "Lunghezza:", "Introduzione", "Premessa del calcolo"}, "view");
  // The next section's heading is still found after the shift.
  tree->SelectItem(tree->GetFirstChild(root, cookie));
  GuiTest::Pump();
  control.GetSel(start, end);
  EXPECT_EQ(control.GetDocument().GetPlainText(start, end), "Introduzione\n");
  // The root stays.
  tree->SelectItem(root);
  tree->DoCommand(ID_REPORT_TREE_DELETE);
  EXPECT_EQ(tree->GetCount(), 2u);
  frame->Destroy();
}

TEST_F(ReportViews, CompanyPageKeepsTheRecordInTheProfile)
{
  TestSupport::ScopedEnv profile("MIRANDEL_PROFILE_DIR", folder.Path().c_str());
  SCompanyRecord none;
  EXPECT_FALSE(LoadCompanyRecord(none));
  struct Case {
    int command;
    bool saved;
  };
  for (const Case& c : {Case{Platform::IDCANCEL, false}, Case{Platform::IDOK, true}}) {
    SetCompanyRecord(nullptr);
    GuiTest::ModalAnswer answer([&](wxDialog* dialog) {
      auto* sheet = dynamic_cast<CPropertySheet*>(dialog);
      if (!sheet)
        return int(wxID_CANCEL);
      sheet->CallAfter([sheet, c] {
        sheet->GetPage(0)->SetDlgItemText(IDC_HEADER_FIRST_NAME, "Mario");
        sheet->GetPage(0)->SetDlgItemText(IDC_HEADER_SURNAME, "Rossi");
        sheet->GetPage(0)->SetDlgItemText(IDC_HEADER_TAX_CODE, "RSSMRA80A01F205X");
        sheet->SendCommand(c.command);
      });
      return int(wxID_NONE);
    });
    EXPECT_EQ(EditCompanyRecord(nullptr), c.saved);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(GetCompanyRecord() != nullptr, c.saved);
    SCompanyRecord read;
    EXPECT_EQ(LoadCompanyRecord(read), c.saved);
    if (c.saved) {
      EXPECT_EQ(read.surname, "Rossi");
      EXPECT_EQ(CompanyBlockLines(read)[3], ", CF RSSMRA80A01F205X");
    }
  }
  SetCompanyRecord(nullptr);
}

namespace {

// Pixels of a page as the preview window paints it, darker than the
// paper.
int InkOnPreviewPage(wxPrintPreviewBase& preview, int page)
{
  if (!preview.SetCurrentPage(page) || !preview.RenderPage(page))
    return -1;
  wxPreviewCanvas* canvas = preview.GetCanvas();
  const wxSize size = canvas->GetVirtualSize();
  wxBitmap bitmap(size);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  preview.PaintPage(canvas, dc);
  dc.SelectObject(wxNullBitmap);
  const wxImage image = bitmap.ConvertToImage();
  int ink = 0;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      ink += image.GetRed(x, y) < 96 && image.GetGreen(x, y) < 96 && image.GetBlue(x, y) < 96;
  return ink;
}

} // namespace

TEST_F(ReportViews, PreviewShowsEveryPrintedPage)
{
  Fill();
  CReportView* view = View();
  ASSERT_NE(view, nullptr);
  ReportPrintSettings() = SReportPrintSettings{"Ponte sul Po", "Impalcato", "R-01", true, true, true, true};
  view->DoCommand(ID_REPORT_PRINT_PREVIEW);
  wxPreviewFrame* frame = nullptr;
  for (wxWindow* top : wxTopLevelWindows)
    if (auto* found = dynamic_cast<wxPreviewFrame*>(top))
      frame = found;
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetTitle(), "Anteprima di stampa");
  GuiTest::Pump();
  wxPrintPreviewBase* preview = frame->GetControlBar()->GetPrintPreview();
  ASSERT_TRUE(preview && preview->IsOk());
  // The cover page and one page of text, as the PDF has them.
  EXPECT_EQ(preview->GetMinPage(), 1);
  EXPECT_EQ(preview->GetMaxPage(), 2);
  // Past the last page the preview shows the bare sheet (its edge and
  // shadow); the cover and the text page carry their print on it.
  const int sheet = InkOnPreviewPage(*preview, 3);
  const int cover = InkOnPreviewPage(*preview, 1);
  const int text = InkOnPreviewPage(*preview, 2);
  EXPECT_GT(sheet, 0);
  EXPECT_GT(cover, sheet + 500);
  EXPECT_GT(text, sheet + 500);
  EXPECT_NE(cover, text);
  frame->Close(true);
  GuiTest::Pump();
  ReportPrintSettings() = SReportPrintSettings{};
}
