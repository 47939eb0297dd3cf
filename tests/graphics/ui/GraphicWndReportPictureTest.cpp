// A graphic window's picture filled into a report through the back end:
// drawn black at the clamped report size, as PNG, with no clipboard.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <wx/frame.h>
#include <wx/mstream.h>
#include <wx/image.h>

#include "graphics/DoubleDC.h"
#include "graphics/ui/GraphicWnd.h"
#include "graphics/ui/GraphicWndReportPicture.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/WinApp.h"
#include "reports/CalcMachineDictionary.h"
#include "reports/CalcMachineRichEditReport.h"
#include "reports/RichEditReportCtrl.h"
#include "support/GuiTest.h"
#include "support/ScratchFolder.h"

namespace {

// Draws one line in the scene's foreground colour and remembers it.
class CReportPlanWnd : public CGraphicWnd {
public:
  // Hands out the size the current case asks for; the test changes reportRect between reports.
  int GetReportRect(CRect& rect) override
  {
    rect = reportRect;
    return 1;
  }
  void DrawContent(TDoubleDC* dc) override
  {
    TAmbient& ambient = GetDrawData().GetAmbient();
    // Noted at each drawing, so the test can tell which colour was in force during the report and
    // not just before or after it.
    drawnWith.push_back(ambient.GetForegroundColor());
    dc->BeginDraw(&TAmbient::SetupSceneCallback, &ambient);
    dc->SetColor(1, ambient.GetForegroundColor());
    dc->SetColor(2, ambient.GetForegroundColor());
    const T2DPoint box[4] = {{10, 10}, {90, 10}, {90, 40}, {10, 40}};
    dc->FillPolygon2D(box, 4);
    dc->EndDraw();
  }
  CRect reportRect{0, 0, 800, 600};
  std::vector<COLORREF> drawnWith;
};

// Stands in for the dialog a report is filled from: it offers one picture under the key DRAW_PLAN
// and null for any other key. The pointer returned is to its own member, so the dialog must
// outlive the report that uses it.
class PlanDialog : public ICalcMachinePictureSource {
public:
  explicit PlanDialog(CGraphicWnd& window) : picture(window) {}
  IReportPictureWindow* GetPictureWindow(const std::string& key) override
  {
    return key == "DRAW_PLAN" ? &picture : nullptr;
  }
  CGraphicWndReportPicture picture;
};

TEST(GraphicWndReportPicture, FillsThePictureKey)
{
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "report picture");
  auto* window = new CReportPlanWnd;
  const T2DRect world(0, 0, 100, 50);
  ASSERT_EQ(window->CreateGraphic(0, CRect{0, 0, 200, 100}, &world, frame, 100), 1);
  frame->Show();
  GuiTest::Pump();
  // The scene may use the program-wide colours: put them back at the end.
  const COLORREF programColour = window->GetDrawData().GetAmbient().GetForegroundColor();
  // Green, so that black in the report can only come from the report drawing, and a colour that
  // was not put back would show.
  window->GetDrawData().GetAmbient().SetForegroundColor(0x00FF00);
  Platform::SetClipboardText("kept");

  TestSupport::ScratchFolder folder;
  const std::string path = folder / "plan.rtf";
  // The temporary stream is closed at the end of this statement, so the template is complete on
  // disk before it is read.
  std::ofstream(path, std::ios::binary) << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard Plan: %DRAW_PLAN% end\\par}";
  PlanDialog dialog(*window);
  const struct {
    CRect asked;
    // The size expected for the one asked: 800 x 600 comes down to 640 x 480, and 300 x 300 goes
    // up to 400 x 400.
    int width, height;
  } cases[] = {{{0, 0, 800, 600}, 640, 480}, {{0, 0, 300, 300}, 400, 400}};
  for (const auto& c : cases) {
    window->reportRect = c.asked;
    // Forgets the window's earlier paints, so the last entry belongs to this report.
    window->drawnWith.clear();
    CCalcMachine_RichEditReport report;
    report.Attach(&dialog, std::make_unique<CCalcMachineDictionary>());
    ASSERT_TRUE(report.FillTemplate(path));
    const TRichTextDocument& doc = report.GetControl()->GetDocument();
    // The three bytes are U+FFFC, the object replacement character, which holds the picture's
    // place in the text. "Plan: " fills elements 0 to 5, so the picture is element 6, and its
    // extra value is the index of the picture.
    ASSERT_EQ(doc.GetText(0, doc.GetLength()), "Plan: \xEF\xBF\xBC end\r");
    const SRichPicture& picture = doc.Picture(doc.ElementAt(6).extra);
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    // The stream reads the PNG bytes in place, so the document must stay alive while the image is
    // decoded.
    wxMemoryInputStream bytes(picture.png.data(), picture.png.size());
    wxImage image(bytes, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetWidth(), c.width);
    // Drawn black, and the window's own colour back afterwards.
    ASSERT_FALSE(window->drawnWith.empty());
    EXPECT_EQ(window->drawnWith.back(), 0u);
    EXPECT_EQ(window->GetDrawData().GetAmbient().GetForegroundColor(), 0x00FF00u);

    ASSERT_TRUE(report.SaveRtfFile(folder / "out.rtf"));
    std::ifstream in(folder / "out.rtf");
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_NE(saved.str().find("\\pngblip"), std::string::npos);
    // The saved RTF gives the width in pixels after \picw, as in \picw640 for the first case.
    EXPECT_NE(saved.str().find("\\picw" + std::to_string(c.width)), std::string::npos);
  }
  // The user's clipboard is not touched.
  std::string text;
  EXPECT_TRUE(Platform::GetClipboardText(text));
  EXPECT_EQ(text, "kept");
  // Later tests in the same program may share this colour, so the value read at the start is put
  // back.
  window->GetDrawData().GetAmbient().SetForegroundColor(programColour);
  frame->Destroy();
  GuiTest::Pump();
}

} // namespace
