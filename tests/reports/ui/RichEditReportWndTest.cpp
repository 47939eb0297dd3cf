// The report control's window as the calculator dialog uses it: created by
// the control in a parent window, laid out for the printed line, with menu
// 668 through the main window's popup request and the clipboard commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/mstream.h>

#include "platform/ui/Clipboard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApp.h"
#include "reports/ui/RichEditReportWnd.h"
#include "support/GuiTest.h"

namespace {

using namespace Platform;

class ReportWindow : public testing::Test {
protected:
  void SetUp() override
  {
    RegisterRichEditReportWindow();
    frame = new wxFrame(nullptr, wxID_ANY, "main");
    AfxGetApp()->SetMainWnd(frame);
    frame->SetClientSize(900, 500);
    frame->Show();
    ASSERT_TRUE(control->Create({10, 10, 310, 410}, frame, 1001));
    window =
        static_cast<CRichEditReportWnd*>(static_cast<wxWindow*>(control->GetWindow()->GetWindowHandle()));
    ASSERT_TRUE(control->SetRtfText(
        "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Relazione di calcolo\\par "
        "{\\b Verifica} delle tensioni nel terreno sotto la soletta: il valore agente resta sotto "
        "il valore resistente per tutte le combinazioni di carico considerate nel calcolo.\\par fine}"));
  }
  void TearDown() override
  {
    control.reset();
    AfxGetApp()->SetMainWnd(nullptr);
    frame->Destroy();
    GuiTest::Pump();
  }
  std::string All() const { return control->GetDocument().GetText(0, control->GetTextLength()); }

  wxFrame* frame = nullptr;
  std::unique_ptr<CRichEditReportCtrl> control = std::make_unique<CRichEditReportCtrl>();
  CRichEditReportWnd* window = nullptr;
};

TEST_F(ReportWindow, CreatedHiddenInItsParent)
{
  EXPECT_EQ(window->GetParent(), frame);
  EXPECT_EQ(window->GetId(), 1001);
  EXPECT_FALSE(window->IsShown());
  EXPECT_EQ(window->GetPosition(), wxPoint(10, 10));
  // A second Create makes no second window; without a parent none is made.
  EXPECT_FALSE(control->Create({0, 0, 10, 10}, frame, 1002));
  CRichEditReportCtrl orphan;
  EXPECT_FALSE(orphan.Create({0, 0, 10, 10}, nullptr, 1003));
}

TEST_F(ReportWindow, LinesWrapAtThePrintedWidthInAWideWindow)
{
  window->Show();
  const int last = control->GetTextLength() - 1;
  std::vector<wxPoint> points;
  for (int width : {800, 1200}) {
    window->SetSize(width, 300);
    GuiTest::Pump();
    control->SetSel(0, 0); // the content is laid out again
    points.push_back(window->PositionPoint(last));
    EXPECT_EQ(window->GetZoom(), 1.0);
    EXPECT_EQ(window->GetLayoutWidth(), 10205 / 15);
  }
  EXPECT_EQ(points[0], points[1]);
  // The long paragraph takes more than one line within 680 pixels.
  const int second = control->FindText(0, -1, "Verifica");
  const int third = control->FindText(0, -1, "fine");
  EXPECT_GT(window->PositionPoint(third).y - window->PositionPoint(second).y,
            2 * (window->PositionPoint(second).y - window->PositionPoint(0).y) - 1);
  for (int pos = 0; pos <= last; ++pos)
    EXPECT_LE(window->PositionPoint(pos).x, window->GetLayoutWidth()) << pos;
  // A click finds the character under it.
  const wxPoint at = window->PositionPoint(second);
  EXPECT_EQ(window->HitTest(at + wxPoint(1, 1)), second);
}

// The line follows the page the text is laid out for, not the window.
TEST_F(ReportWindow, TargetDeviceSetsTheLine)
{
  window->Show();
  window->SetSize(1200, 300);
  GuiTest::Pump();
  struct Case {
    double width, margin;
    int twips;
  };
  for (const Case& c : {Case{210, 20, 9638}, Case{210, 15, 10205}}) {
    control->SetTargetDevice(c.width, c.margin);
    EXPECT_EQ(control->GetLineWidth(), c.twips) << c.margin;
    control->SetSel(0, 0);
    EXPECT_EQ(window->GetLayoutWidth(), c.twips / 15) << c.margin;
    for (int pos = 0; pos < control->GetTextLength(); ++pos)
      ASSERT_LE(window->PositionPoint(pos).x, c.twips / 15) << c.margin << " " << pos;
  }
}

// A window narrower than the page shows the page scaled down: the right
// column of a table (a tab stop 7000 twips in, 466 pixels at full size)
// shows in full without scrolling sideways, its lines broken as printed.
TEST_F(ReportWindow, NarrowWindowShowsTheWholeLineScaledDown)
{
  control->ClearAll();
  ASSERT_TRUE(control->SetRtfText("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard\\tx4200\\tx7000\\f0\\fs20 "
                                  "Ground Stress\\tab -5.00e-03\\tab Verified\\par}"));
  window->Show();
  const int verified = control->FindText(0, -1, "Verified");
  const int end = verified + 7; // its last letter
  struct Shown {
    int width;
    wxPoint start, last;
  };
  std::vector<Shown> shown;
  for (int width : {900, 450}) {
    window->SetSize(width, 300);
    GuiTest::Pump();
    control->SetSel(0, 0);
    shown.push_back({width, window->PositionPoint(verified), window->PositionPoint(end)});
  }
  EXPECT_GE(shown[0].start.x, 7000 / 15);
  EXPECT_LT(window->GetZoom(), 1.0);
  // All of it within the narrow window's client area, still on the first
  // line and after the middle column.
  EXPECT_LT(shown[1].last.x + 8, window->GetClientSize().x);
  EXPECT_EQ(shown[1].last.y, window->PositionPoint(0).y);
  EXPECT_GT(shown[1].start.x, window->PositionPoint(control->FindText(0, -1, "-5.00e-03")).x);
  int virtualWidth = 0, virtualHeight = 0;
  window->GetVirtualSize(&virtualWidth, &virtualHeight);
  EXPECT_LE(virtualWidth, window->GetClientSize().x);
}

TEST_F(ReportWindow, RightClickAsksTheMainWindowForMenu668)
{
  const PopupMenuRequest* seen = nullptr;
  std::vector<std::string> labels;
  std::vector<int> ids;
  BindMessage(*frame, UM_POPUPMENU, [&](WPARAM, LPARAM l) {
    seen = reinterpret_cast<const PopupMenuRequest*>(l);
    for (const wxMenuItem* item : seen->menu->GetMenuItems()) {
      labels.push_back(item->IsSeparator() ? "-" : item->GetItemLabel().utf8_string());
      ids.push_back(item->IsSeparator() ? 0 : item->GetId());
    }
    EXPECT_EQ(seen->owner, window);
    return LRESULT(0);
  });
  window->Show();
  wxMouseEvent click(wxEVT_RIGHT_UP);
  click.SetPosition(wxPoint(20, 30));
  click.SetEventObject(window);
  window->GetEventHandler()->ProcessEvent(click);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(labels, (std::vector<std::string>{"&Copia", "-", "Seleziona tutto", "-", "&Esporta..."}));
  EXPECT_EQ(ids, (std::vector<int>{35814, 0, 35817, 0, 35816}));
}

void Command(wxWindow* window, int id)
{
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(window);
  window->GetEventHandler()->ProcessEvent(event);
}

TEST_F(ReportWindow, SelectAllThenCopyPutsTheWholeReportOnTheClipboard)
{
  ASSERT_TRUE(SetClipboardText("before"));
  Command(window, ID_REPORT_SELECT_ALL);
  int s, e;
  control->GetSel(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, control->GetTextLength());
  Command(window, ID_REPORT_COPY);

  std::string text, rtf;
  ASSERT_TRUE(GetClipboardText(text));
  EXPECT_EQ(text.substr(0, 21), "Relazione di calcolo\n");
  EXPECT_EQ(text.substr(text.size() - 5), "\nfine");
  ASSERT_TRUE(GetClipboardRtf(rtf));
  TRichTextDocument pasted;
  ASSERT_TRUE(pasted.ReadRtf(rtf));
  EXPECT_EQ(pasted.GetText(0, pasted.GetLength()), All());
  EXPECT_EQ(pasted.CharFormatAt(21).effects, unsigned(CFE_BOLD));
}

TEST_F(ReportWindow, CopyAllCopiesEverythingAndPutsTheCaretAtTheStart)
{
  ASSERT_TRUE(SetClipboardText("before"));
  control->SetSel(3, 5);
  ASSERT_TRUE(control->CopyAll());
  int s, e;
  control->GetSel(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 0);
  std::string rtf;
  ASSERT_TRUE(GetClipboardRtf(rtf));
  TRichTextDocument pasted;
  ASSERT_TRUE(pasted.ReadRtf(rtf));
  EXPECT_EQ(pasted.GetText(0, pasted.GetLength()), All());
}

// An emptied report (a stale one, taken away) has nothing to copy or
// export: the menu offers neither and Export asks for no file.
TEST_F(ReportWindow, EmptyReportOffersNoCopyOrExport)
{
  std::map<int, bool> enabled;
  BindMessage(*frame, UM_POPUPMENU, [&](WPARAM, LPARAM l) {
    const auto* request = reinterpret_cast<const PopupMenuRequest*>(l);
    for (const wxMenuItem* item : request->menu->GetMenuItems())
      if (!item->IsSeparator())
        enabled[item->GetId()] = item->IsEnabled();
    return LRESULT(0);
  });
  window->Show();
  auto rightClick = [&] {
    wxMouseEvent click(wxEVT_RIGHT_UP);
    click.SetPosition(wxPoint(20, 30));
    click.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(click);
  };
  rightClick();
  EXPECT_EQ(enabled, (std::map<int, bool>{
                         {ID_REPORT_COPY, true}, {ID_REPORT_SELECT_ALL, true}, {ID_REPORT_EXPORT, true}}));
  control->ClearAll();
  rightClick();
  EXPECT_EQ(enabled, (std::map<int, bool>{
                         {ID_REPORT_COPY, false}, {ID_REPORT_SELECT_ALL, true}, {ID_REPORT_EXPORT, false}}));
  GuiTest::ModalAnswer files([](wxDialog*) { return wxID_CANCEL; });
  Command(window, ID_REPORT_EXPORT);
  EXPECT_EQ(files.calls, 0);
}

TEST_F(ReportWindow, WindowAndControlMayGoInEitherOrder)
{
  // The parent goes first: the control forgets its window.
  auto other = std::make_unique<CRichEditReportCtrl>();
  auto* parent = new wxFrame(nullptr, wxID_ANY, "other");
  ASSERT_TRUE(other->Create({0, 0, 50, 50}, parent, 7));
  parent->Destroy();
  GuiTest::Pump();
  EXPECT_EQ(other->GetWindow(), nullptr);
  EXPECT_FALSE(other->CopyAll());
  other.reset();
  // The control goes first: its window goes with it.
  control.reset();
  EXPECT_EQ(frame->FindWindow(1001), nullptr);
}

} // namespace

namespace {

// A w x h PNG of one colour.
std::string PngHex(int w, int h, unsigned char r, unsigned char g, unsigned char b)
{
  wxImage image(w, h);
  image.SetRGB(wxRect(0, 0, w, h), r, g, b);
  wxMemoryOutputStream out;
  EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
  std::string bytes(out.GetSize(), '\0');
  out.CopyTo(bytes.data(), bytes.size());
  std::string hex;
  char buffer[3];
  for (unsigned char c : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02x", c);
    hex += buffer;
  }
  return hex;
}

TEST_F(ReportWindow, PicturesShowAtTheirPageSize)
{
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
    wxImage::AddHandler(new wxPNGHandler);
  window->SetSize(900, 400); // wide enough for the page at full size
  GuiTest::Pump();
  control->ClearAll();
  // 4 x 4 pixels shown 600 x 300 twips: 40 x 20 screen pixels; centred.
  ASSERT_TRUE(
      control->SetRtfText("{\\rtf1\\pard\\qc{\\pict\\pngblip\\picw4\\pich4\\picwgoal600\\pichgoal300 " +
                          PngHex(4, 4, 255, 0, 0) + "}\\par}"));
  wxBitmap bitmap(700, 60, 24);
  {
    wxMemoryDC dc(bitmap);
    window->DrawContent(dc, 0, 60);
  }
  const wxImage shown = bitmap.ConvertToImage();
  auto colour = [&](int x, int y) {
    return RGB(shown.GetRed(x, y), shown.GetGreen(x, y), shown.GetBlue(x, y));
  };
  // The line is 680 pixels: the picture spans 320 to 360 across, 0 to 20 down.
  EXPECT_EQ(colour(340, 10), RGB(255, 0, 0));
  EXPECT_EQ(colour(322, 2), RGB(255, 0, 0));
  EXPECT_EQ(colour(357, 17), RGB(255, 0, 0));
  EXPECT_EQ(colour(316, 10), RGB(255, 255, 255));
  EXPECT_EQ(colour(364, 10), RGB(255, 255, 255));
  EXPECT_EQ(colour(340, 24), RGB(255, 255, 255));
}

} // namespace
