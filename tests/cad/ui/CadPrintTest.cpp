// Printing and copying the drawing window's view: the printed page as a
// PDF read back by poppler, the preview's page, the clipboard's picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include <wx/menu.h>
#include <wx/print.h>

#include "cad/PrintDate.h"
#include "cad/entities/Line.h"
#include "cad/ui/CadFrame.h"
#include "cad/ui/CadPrintout.h"
#include "cad/ui/DrawingFrame.h"
#include "cad/ui/NuboView.h"
#include "foundation/Part.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/Clipboard.h"
#include "sections/GeometryClassManager.h"
#include "support/GuiTest.h"
#include "support/SmallDisk.h"
#include "support/ToolOutput.h"
#include "MachineSkips.h"

namespace {

using ToolOutput::HaveTool;
using ToolOutput::Output;

// Counts the pixels whose red, green or blue differ and ignores alpha. Images of different size
// give -1, so a caller that expects more than some number of changed pixels fails instead of
// taking the mismatch for a change.
int PixelsThatDiffer(const wxImage& a, const wxImage& b)
{
  if (a.GetSize() != b.GetSize())
    return -1;
  int differ = 0;
  // The whole chain of comparisons is one bool added to the count, so a pixel that differs in all
  // three channels still adds 1.
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x)
      differ += a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                a.GetBlue(x, y) != b.GetBlue(x, y);
  return differ;
}

// Runs each test twice: the parameter is true for a view drawn through OpenGL and false for one
// drawn through a device context. It goes to OpenDrawingFrameIn and names the scratch folder.
class ViewPrinting : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override
  {
    frame = OpenDrawingFrameIn(GetParam());
    view = frame->GetView();
    // The process id and the mode keep the files of test processes running at the same time apart.
    folder = ::testing::TempDir() + "cad-print-" + std::to_string(::getpid()) + (GetParam() ? "-gl" : "-dc");
    std::system(("mkdir -p '" + folder + "'").c_str());
  }
  void TearDown() override
  {
    CloseDrawingFrame(frame);
    std::system(("rm -rf '" + folder + "'").c_str());
  }
  // A diagonal across the shown world.
  void DrawDiagonal()
  {
    const TWorldRect shown = view->GetWorldWindow();
    frame->GetDocument().AddEntity(
        new TLine(T3DPoint(shown.x0, shown.y0, 0), T3DPoint(shown.x1, shown.y1, 0), -1));
  }
  CCadFrame* frame = nullptr;
  // Taken from the frame in SetUp, and not to be used once TearDown has closed that frame.
  CNuboView* view = nullptr;
  std::string folder;
};

// The picture that prints and copies holds the document's entities (the
// view once drew none of them).
TEST_P(ViewPrinting, PictureShowsTheDrawing)
{
  // Checked before anything is drawn: an empty drawing has a picture too.
  EXPECT_TRUE(CCadPrintout(view, "Disegno").HasPicture());
  DrawDiagonal();
  wxImage a, b;
  ASSERT_TRUE(view->RenderImage(a));
  // Emptying the part between the two renders leaves the diagonal as the one thing that can
  // account for the changed pixels.
  frame->GetDocument().GetRootPart()->RemoveAll(1, 0);
  ASSERT_TRUE(view->RenderImage(b));
  EXPECT_GT(PixelsThatDiffer(a, b), 100);
}

TEST_P(ViewPrinting, PdfPageHasTheDateLineAndTheDrawing)
{
  if (!HaveTool("pdftotext") || !HaveTool("pdfinfo") || !HaveTool("pdftoppm"))
    GTEST_SKIP() << "poppler-utils is not installed";
  DrawDiagonal();
  CCadPrintout printout(view, "Disegno");
  // A fixed date makes the printed text predictable: 2024, 3, 5 must come out as "martedì 05 marzo
  // 2024", with the day padded to two digits.
  printout.SetDateLine(PrintDateLine(2024, 3, 5));
  const std::string pdf = folder + "/pagina.pdf";
  ASSERT_TRUE(PrintCadToPdf(printout, pdf));
  const std::string info = Output("pdfinfo '" + pdf + "'");
  EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +1\n"))) << info;
  // A4 upright in points: 210 mm / 25.4 * 72 = 595.28 and 297 mm / 25.4 * 72 = 841.89.
  EXPECT_NE(info.find("595.28 x 841.89"), std::string::npos) << info;
  const std::string text = Output("pdftotext -layout '" + pdf + "' -");
  EXPECT_NE(text.find("Disegno - martedì 05 marzo 2024"), std::string::npos) << text;

  // The page at 20 dpi: dark pixels inside the picture's area.
  const std::string image = folder + "/pagina";
  // With -singlefile the output name gets no page number, and -gray makes it a .pgm, hence the
  // name loaded below.
  std::system(("pdftoppm -r 20 -gray -singlefile '" + pdf + "' '" + image + "'").c_str());
  wxImage page;
  ASSERT_TRUE(page.LoadFile(image + ".pgm"));
  int dark = 0;
  // Only the middle three fifths of the height count, so text near the top or bottom edge can't
  // pass for the drawing. An A4 page at 20 dpi is about 234 rows high, which gives rows 46 to 186.
  // The page is gray, so red alone tells how dark a pixel is.
  for (int y = page.GetHeight() / 5; y < page.GetHeight() * 4 / 5; ++y)
    for (int x = 0; x < page.GetWidth(); ++x)
      dark += page.GetRed(x, y) < 128;
  EXPECT_GT(dark, 0);
}

TEST_P(ViewPrinting, ViewPrintsToPdfOrTellsWhyNot)
{
  Platform::ScopedMessageRecorder messages;
  // The print settings' picture block is given back at the end of every
  // job, written or not.
  TDibBlock& dib = view->GetPrintSettings().dib;
  // The block is filled first so that finding it empty after the job proves the job released it.
  // The first print empties it, so it is filled again before the failing one.
  ASSERT_TRUE(dib.Allocate(16, 8));
  const std::string pdf = folder + "/vista.pdf";
  EXPECT_EQ(view->PrintToPdf(pdf), 1);
  EXPECT_TRUE(std::ifstream(pdf).good());
  EXPECT_TRUE(messages.sink.entries.empty());
  EXPECT_TRUE(dib.IsEmpty());
  ASSERT_TRUE(dib.Allocate(16, 8));
  // A missing parent folder makes the write fail for root as well, which a folder without write
  // permission would not.
  const std::string missing = folder + "/no-such-folder/vista.pdf";
  EXPECT_EQ(view->PrintToPdf(missing), 0);
  EXPECT_EQ(messages.sink.entries.size(), 1u);
  EXPECT_EQ(messages.sink.entries.back().text,
            "Impossibile scrivere il file \"" + missing + "\": File o directory non esistente.");
  EXPECT_FALSE(std::ifstream(missing).good());
  EXPECT_TRUE(dib.IsEmpty());
}

// A print onto a disk that fills: the message names the file and the
// cause, and the PDF printed there before stays whole, nothing beside it
// (it was once cut to what fitted, and the message said nothing).
TEST_P(ViewPrinting, APrintTheDiskRefusesKeepsTheOldFile)
{
  TestSupport::SmallDisk disk(256 << 10);
  if (!disk.Mounted())
    SKIP_ON_THIS_MACHINE("a small disk of its own is mounted only by root");
  DrawDiagonal();
  const std::string pdf = disk / "vista.pdf";
  // This print has to succeed while there is still room, since its bytes are the reference for the
  // comparison after the failed one.
  ASSERT_EQ(view->PrintToPdf(pdf), 1);
  std::ifstream in(pdf, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Guards the later comparison: two empty reads would also be equal.
  ASSERT_GT(before.size(), 1000u);
  ASSERT_GT(disk.Fill(), 0u);
  // Set up after the first print, so the single entry expected below belongs to the refused one.
  Platform::ScopedMessageRecorder messages;
  EXPECT_EQ(view->PrintToPdf(pdf), 0);
  ASSERT_EQ(messages.sink.entries.size(), 1u);
  EXPECT_EQ(messages.sink.entries[0].text,
            "Impossibile scrivere il file \"" + pdf + "\": Spazio esaurito sul device.");
  std::ifstream again(pdf, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before);
  // Finds leftovers such as a half-written temporary file: only the PDF and the file that fills
  // the disk may be there.
  for (const auto& entry : std::filesystem::directory_iterator(disk.Path()))
    EXPECT_TRUE(entry.path() == pdf || entry.path().filename() == "filler") << entry.path();
}

TEST_P(ViewPrinting, PreviewShowsThePage)
{
  DrawDiagonal();
  TDibBlock& dib = view->GetPrintSettings().dib;
  ASSERT_TRUE(dib.Allocate(16, 8));
  ASSERT_TRUE(view->ShowPrintPreview());
  wxPreviewFrame* preview = nullptr;
  // ShowPrintPreview hands back no window, so the preview is looked for among the application's
  // top-level windows.
  for (wxWindow* top : wxTopLevelWindows)
    if (auto* found = dynamic_cast<wxPreviewFrame*>(top))
      preview = found;
  ASSERT_NE(preview, nullptr);
  wxPrintPreviewBase* pages = preview->GetControlBar()->GetPrintPreview();
  EXPECT_EQ(pages->GetMaxPage(), 1);
  // Rendering is asked for directly, so the test doesn't depend on a paint event arriving.
  EXPECT_TRUE(pages->RenderPage(1));
  EXPECT_TRUE(dib.IsEmpty()); // a previewed page ends its job too
  preview->Close(true);
  // wxWidgets puts off deleting a closed frame until events are processed; pumping them here lets
  // the preview go before TearDown closes the drawing window.
  GuiTest::Pump();
}

TEST_P(ViewPrinting, CopyPutsThePictureOnTheClipboard)
{
  DrawDiagonal();
  view->OnEditCopy();
  wxBitmap bitmap;
  ASSERT_TRUE(Platform::GetClipboardBitmap(bitmap));
  EXPECT_GT(bitmap.GetWidth(), 10);
  if (!GetParam()) {
    // The device copy carries the scalable form beside the bitmap.
    std::string svg;
    ASSERT_TRUE(Platform::GetClipboardSvg(svg));
    EXPECT_NE(svg.find("<svg"), std::string::npos);
  }
}

// The lambda ends the test names in OpenGL or Device instead of an index.
INSTANTIATE_TEST_SUITE_P(Modes, ViewPrinting, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenGL" : "Device"; });

} // namespace

namespace {

// The File and Edit menus of the drawing window: the file commands through
// the methods their dialogs call, the others as menu events.
class DrawingMenus : public ::testing::Test {
protected:
  void SetUp() override
  {
    EnsureGeometryClassManager();
    // Kept so that TearDown can put it back; the class registered for lines would otherwise stay
    // TLine after the test.
    old = GetGeometryClass(GEOMETRY_POS_LINE);
    SetGeometryClass(GEOMETRY_POS_LINE, RUNTIME_CLASS(TLine));
    frame = OpenDrawingFrame();
  }
  void TearDown() override
  {
    CloseDrawingFrame(frame);
    SetGeometryClass(GEOMETRY_POS_LINE, old);
  }
  // ProcessEvent runs the handler before it returns, so a test can check the outcome at once. Its
  // result is dropped: an id that nothing handles shows up only as a missing effect.
  void Menu(int id)
  {
    wxCommandEvent event(wxEVT_MENU, id);
    frame->GetEventHandler()->ProcessEvent(event);
  }
  CCadFrame* frame = nullptr;
  const CRuntimeClass* old = nullptr;
};

TEST_F(DrawingMenus, SavedDrawingOpensAgainAndBadFilesAreTold)
{
  wxMenuBar* bar = frame->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  for (int id : {wxID_OPEN, wxID_SAVE, wxID_PREVIEW, wxID_COPY})
    EXPECT_NE(bar->FindItem(id), nullptr) << id;

  const std::string path = ::testing::TempDir() + "menu-" + std::to_string(::getpid()) + ".mcd";
  frame->GetDocument().AddEntity(new TLine(T3DPoint(0, 0, 0), T3DPoint(4, 3, 0), -1));
  Platform::ScopedMessageRecorder messages;
  ASSERT_TRUE(frame->SaveDrawing(path));
  // Added after the save, so a count of 1 after reopening shows that the file replaced the drawing
  // rather than being merged into it. The line also reaches x = 9, well outside the saved width of
  // 4 that the view is checked against.
  frame->GetDocument().AddEntity(new TLine(T3DPoint(9, 9, 0), T3DPoint(8, 8, 0), -1));
  ASSERT_TRUE(frame->OpenDrawing(path));
  EXPECT_EQ(frame->GetDocument().GetRootPart()->GetEntityCount(1), 1);
  EXPECT_TRUE(messages.sink.entries.empty());
  // The view shows what it opened.
  EXPECT_NEAR(frame->GetView()->GetWorldWindow().x1 - frame->GetView()->GetWorldWindow().x0, 4, 1.0);

  // The temporary stream closes at the end of the statement, so the text is on disk before
  // OpenDrawing reads it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a drawing";
  EXPECT_FALSE(frame->OpenDrawing(path));
  EXPECT_EQ(messages.sink.entries.size(), 1u);
  // A failed open leaves the drawing that was loaded before, still with its one line.
  EXPECT_EQ(frame->GetDocument().GetRootPart()->GetEntityCount(1), 1);
  std::remove(path.c_str());
}

TEST_F(DrawingMenus, CopyAndPreviewFromTheMenus)
{
  frame->GetDocument().AddEntity(new TLine(T3DPoint(0, 0, 0), T3DPoint(4, 3, 0), -1));
  Menu(wxID_COPY);
  wxBitmap bitmap;
  EXPECT_TRUE(Platform::GetClipboardBitmap(bitmap));
  Menu(wxID_PREVIEW);
  wxPreviewFrame* preview = nullptr;
  for (wxWindow* top : wxTopLevelWindows)
    if (auto* found = dynamic_cast<wxPreviewFrame*>(top))
      preview = found;
  ASSERT_NE(preview, nullptr);
  preview->Close(true);
  GuiTest::Pump();
}

} // namespace
