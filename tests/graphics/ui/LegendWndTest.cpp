// A result picture with its legend on the display: a strip of values 0 to
// 80 in 8 bands, coloured through OpenGL's texture and through the device's
// band fill, compared with legend_strip_reference.png (drawn by
// make_legend_strip.py from the colour table and the band rule); the
// legend's swatches, its menu, its dragging and its settings dialog.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/image.h>
#include <wx/menu.h>

#include "foundation/Intersections.h"
#include "foundation/ui/StaticControls.h"
#include "graphics/ColorScale.h"
#include "graphics/DoubleDC.h"
#include "graphics/ui/GraphicWnd.h"
#include "graphics/ui/LegendWnd.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WxDC.h"
#include "support/GuiTest.h"
#include "support/PictureMatch.h"

namespace {

using namespace Platform;

// The graphic's rectangle, the world rectangle and the frame's client size all take these two
// numbers, which is what makes one world unit one pixel.
constexpr int kWidth = 360;
constexpr int kHeight = 240;
// The strip: world units are pixels, y up; values grow to the right.
constexpr int kStripX = 180, kStripY = 40, kStripW = 160, kStripH = 80;

// What the display shows of a rectangle of the screen.
wxImage ScreenArea(const wxPoint& at, const wxSize& size)
{
  wxScreenDC screen;
  wxBitmap bitmap(size.x, size.y, 24);
  wxMemoryDC memory(bitmap);
  memory.Blit(0, 0, size.x, size.y, &screen, at.x, at.y);
  // wxWidgets wants a bitmap free of any DC before its pixels are read, so it is taken out first.
  memory.SelectObject(wxNullBitmap);
  return bitmap.ConvertToImage();
}

COLORREF PixelOf(const wxImage& image, int x, int y)
{
  return RGB(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Canvas that paints the strip by the route its DC calls for: a textured quad for OpenGL, two
// filled triangles otherwise. Both run the value from 0 at the left edge to 80 at the right. With
// no scale set the scene is empty, but it still counts as a paint.
class CStripWnd : public CGraphicWnd {
public:
  CStripWnd() { GetDrawData().GetAmbient().SetShadingMode(0); }

  void DrawContent(TDoubleDC* dc) override
  {
    ++paints;
    TAmbient& ambient = GetDrawData().GetAmbient();
    dc->SetShadingMode(ambient.GetShadingMode());
    dc->BeginDraw(&TAmbient::SetupSceneCallback, &ambient);
    if (scale && dc->IsOpenGL()) {
      // Built on the first OpenGL paint, because texture calls need the current GL context that
      // painting provides.
      if (!scale->GetTextureList())
        scale->BuildTexture();
      scale->EnableTexture(1);
      glColor3ub(255, 255, 255);
      glBegin(GL_QUADS);
      glTexCoord1f(scale->GetTextureCoord(0));
      glVertex2d(kStripX, kStripY);
      // The coordinate stays current until it is set again, so this call serves both right-hand
      // corners. With 160 pixels for 80 values a band of 10 is 20 pixels wide: the first ends at x
      // = 200.
      glTexCoord1f(scale->GetTextureCoord(80));
      glVertex2d(kStripX + kStripW, kStripY);
      glVertex2d(kStripX + kStripW, kStripY + kStripH);
      glTexCoord1f(scale->GetTextureCoord(0));
      glVertex2d(kStripX, kStripY + kStripH);
      glEnd();
      scale->EnableTexture(0);
    } else if (scale) {
      const TBandVertex a{kStripX, kStripY, 0, 0}, b{kStripX + kStripW, kStripY, 0, 80},
          c{kStripX + kStripW, kStripY + kStripH, 0, 80}, d{kStripX, kStripY + kStripH, 0, 0};
      // The rectangle is cut along its diagonal a-c. The value depends on x alone, so the bands of
      // both triangles meet there.
      const TBandVertex t1[3] = {a, b, c}, t2[3] = {a, c, d};
      FillContourPolygon(*dc, *scale, t1, 3);
      FillContourPolygon(*dc, *scale, t2, 3);
    }
    dc->EndDraw();
  }

  TColorScale* scale = nullptr;
  int paints = 0;
};

class LegendWndTest : public testing::Test {
protected:
  void SetUp() override
  {
    frame = new wxFrame(nullptr, wxID_ANY, "legend");
    AfxGetApp()->SetMainWnd(frame);
    window = new CStripWnd;
    const T2DRect world(0, 0, kWidth, kHeight);
    ASSERT_EQ(window->CreateGraphic(0, CRect{0, 0, kWidth, kHeight}, &world, frame, 100), 1);
    auto* scale = new TColorScale(-1, 0, 0);
    // Eight bands over 0 to 80 are 10 wide each; ExpectSwatches relies on this width.
    scale->SetScale(8, 0, 80);
    scale->SetTitleAndUnits("Sigma", TUnitsType(), TUnitsType("MPa"));
    legend = new CLegendWnd;
    ASSERT_EQ(legend->CreateLegend(window, scale), 1);
    window->scale = scale;
    frame->SetClientSize(kWidth, kHeight);
    frame->Show();
    ASSERT_TRUE(GuiTest::PumpUntil([this] { return window->paints > 0; }));
  }
  void TearDown() override
  {
    AfxGetApp()->SetMainWnd(nullptr);
    // wxWidgets puts off the end of a top-level window until the event loop runs; the pump after
    // it carries this out before the next test.
    frame->Destroy();
    GuiTest::Pump();
  }
  void Repaint()
  {
    // Taken before the refresh, so the wait below ends on a new paint and not on one already
    // counted.
    const int before = window->paints;
    window->GetCanvas()->Refresh();
    legend->Refresh();
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return window->paints > before; }));
    GuiTest::Pump();
    // Only the canvas has a paint counter; the pause and the pumping give the legend and the
    // display time to catch up.
    wxMilliSleep(50);
    GuiTest::Pump();
  }
  wxImage Screen()
  {
    wxImage screen;
    EXPECT_TRUE(window->ReadScreenImage(screen));
    return screen;
  }
  // The strip's pixels compared with the reference picture.
  void ExpectStripMatches(const char* what)
  {
    // World y grows upwards but image rows count from the top: the strip's first row is 240 - 40 -
    // 80 = 120, its last 199.
    const wxImage shown =
        Screen().GetSubImage(wxRect(kStripX, kHeight - kStripY - kStripH, kStripW, kStripH));
    wxImage reference;
    ASSERT_TRUE(
        reference.LoadFile(MIRANDEL_TEST_DATA "/graphics/legend_strip_reference.png", wxBITMAP_TYPE_PNG));
    const int mismatches = GuiTest::CountMismatches(shown, reference);
    if (mismatches > 0)
      shown.SaveFile(std::string("/tmp/mirandel-legend-") + what + ".png", wxBITMAP_TYPE_PNG);
    EXPECT_EQ(mismatches, 0) << what;
  }
  // The legend's swatch centres, measured on the legend's own device.
  void ExpectSwatches()
  {
    wxClientDC client(legend);
    CWxDC dc(client);
    TLegendLayout layout;
    ASSERT_EQ(legend->GetScale()->MeasureLegend(&dc, &layout), 1);
    // The legend is a window of its own over the canvas: read the screen.
    const wxImage screen = ScreenArea(legend->ClientToScreen(wxPoint(0, 0)), legend->GetClientSize());
    const wxPoint origin(0, 0);
    const int q = layout.halfText;
    for (unsigned i = 0; i < legend->GetScale()->GetEntryCount(); ++i) {
      // With q = 6, a swatch of 20 by 10, a title band of 18 and a row step of 16, row 2 has its
      // centre at x = 9 + 10 = 19 and y = 18 + 12 + 32 + 5 = 67.
      const int x = origin.x + int(1.5 * q) + layout.swatchWidth / 2;
      const int y = origin.y + layout.titleBand + 2 * q + int(i) * layout.rowStep + layout.swatchHeight / 2;
      // Each row is compared at the middle of its band, 5, 15, 25 and so on, away from the limits
      // where two colours meet.
      EXPECT_EQ(PixelOf(screen, x, y), legend->GetScale()->GetColorForValue(10.0 * i + 5)) << "swatch " << i;
    }
  }

  wxFrame* frame = nullptr;
  CStripWnd* window = nullptr;
  CLegendWnd* legend = nullptr;
};

} // namespace

TEST_F(LegendWndTest, StripAndLegendThroughOpenGL)
{
  window->SetOpenGLRouting(true);
  Repaint();
  ExpectStripMatches("opengl");
  ExpectSwatches();
}

TEST_F(LegendWndTest, StripAndLegendThroughTheDevice)
{
  ASSERT_FALSE(window->IsOpenGLRouting());
  Repaint();
  ExpectStripMatches("device");
  ExpectSwatches();
}

TEST_F(LegendWndTest, ContextMenuShowsTheScaleState)
{
  std::vector<bool> checks;
  // The handler notes the check marks while ShowContextMenu is still running, so they can be
  // compared right after the call.
  BindMessage(*frame, UM_POPUPMENU, [&](WPARAM, LPARAM l) {
    const auto* request = reinterpret_cast<const PopupMenuRequest*>(l);
    EXPECT_EQ(request->owner, legend);
    for (int id = ID_LEGEND_SMOOTHING; id <= ID_LEGEND_BANDS; ++id)
      checks.push_back(request->menu->FindItem(id)->IsChecked());
    EXPECT_NE(request->menu->FindItem(ID_LEGEND_SETTINGS), nullptr);
    return LRESULT(1);
  });
  legend->ShowContextMenu(wxPoint(20, 20));
  EXPECT_EQ(checks, (std::vector<bool>{false, true, false, false}));

  wxCommandEvent grey(wxEVT_MENU, ID_LEGEND_GREY);
  legend->ProcessWindowEvent(grey);
  wxCommandEvent smoothing(wxEVT_MENU, ID_LEGEND_SMOOTHING);
  legend->ProcessWindowEvent(smoothing);
  EXPECT_EQ(legend->GetScale()->GetColorMode(), 1);
  // Value 5 lies in the first band, whose grey is entry 1 of the table, not entry 0.
  EXPECT_EQ(legend->GetScale()->GetColorForValue(5), GetScaleGreyTable()[1]);
  checks.clear();
  legend->ShowContextMenu(wxPoint(20, 20));
  EXPECT_EQ(checks, (std::vector<bool>{true, false, true, false}));
}

TEST_F(LegendWndTest, DraggingMovesTheLegendByTheMouseDisplacement)
{
  window->SetOpenGLRouting(true);
  Repaint();
  const wxPoint before = legend->GetPosition();
  auto send = [&](wxEventType type, const wxPoint& screen) {
    wxMouseEvent event(type);
    // Converted anew for each event, because the legend moves between them and its client
    // coordinates move with it.
    event.SetPosition(legend->ScreenToClient(screen));
    event.SetEventObject(legend);
    legend->ProcessWindowEvent(event);
    GuiTest::Pump();
  };
  const wxPoint start = legend->ClientToScreen(wxPoint(20, 30));
  send(wxEVT_LEFT_DOWN, start);
  send(wxEVT_MOTION, start + wxPoint(30, 10));
  send(wxEVT_MOTION, start + wxPoint(60, 20));
  send(wxEVT_LEFT_UP, start + wxPoint(70, 25));
  // Displacements count from the press and do not add up: the result is (70, 25), not the sum
  // (160, 55) of the three.
  EXPECT_EQ(legend->GetPosition(), before + wxPoint(70, 25));
  EXPECT_EQ(legend->GetPosition(), legend->wxWindow::GetPosition());
  // Where the legend was the picture shows again: nothing of it is left.
  Repaint();
  const wxImage screen = Screen();
  // Having moved 70 pixels to the right, the legend no longer covers this point. It must match the
  // bottom left of the picture, which lies outside the strip.
  EXPECT_EQ(PixelOf(screen, before.x + 5, before.y + 5), PixelOf(screen, 5, kHeight - 5));
}

TEST_F(LegendWndTest, SettingsDialogOpensWithItsControls)
{
  GuiTest::ModalAnswer answer([](wxDialog* d) {
    auto* dialog = dynamic_cast<CDialogLegend*>(d);
    EXPECT_NE(dialog, nullptr);
    if (!dialog)
      return int(wxID_CANCEL);
    // Queued here and run by the dialog's own loop, which starts because the hook returns
    // wxID_NONE instead of an answer.
    dialog->CallAfter([dialog] {
      EXPECT_EQ(dialog->GetTitle(), "Impostazioni della legenda");
      EXPECT_EQ(dialog->GetDlgItemText(IDC_LEGEND_BAND_COUNT), "8");
      EXPECT_EQ(dialog->IsDlgButtonChecked(IDC_LEGEND_AUTOMATIC), 1);
      EXPECT_EQ(dynamic_cast<wxComboBox*>(dialog->GetDlgItem(IDC_LEGEND_BAND_COUNT))->GetCount(), 20u);
      EXPECT_EQ(dynamic_cast<CColorStatic*>(dialog->GetDlgItem(IDC_LEGEND_ABOVE))->GetColor(), 0x00007Fu);
      EXPECT_FALSE(dialog->GetDlgItem(IDC_LEGEND_MINIMUM)->IsEnabled());
      // Custom limits and ten bands.
      dialog->CheckRadioButton(IDC_LEGEND_AUTOMATIC, IDC_LEGEND_CUSTOM, IDC_LEGEND_CUSTOM);
      // Checking the radio only marks it; the command is sent as a click would send it, and the
      // minimum field is enabled after it.
      dialog->SendCommand(IDC_LEGEND_CUSTOM);
      EXPECT_TRUE(dialog->GetDlgItem(IDC_LEGEND_MINIMUM)->IsEnabled());
      dialog->SetDlgItemText(IDC_LEGEND_BAND_COUNT, "10");
      dialog->SendCommand(IDOK);
    });
    return int(wxID_NONE);
  });
  const wxSize before = legend->GetLegendSize();
  EXPECT_TRUE(legend->RunSettings());
  EXPECT_EQ(answer.calls, 1);
  EXPECT_EQ(legend->GetScale()->GetCustomLimits(), 1);
  // Ten bands, and two entries more with custom limits.
  EXPECT_EQ(legend->GetScale()->GetEntryCount(), 12u);
  EXPECT_GT(legend->GetLegendSize().y, before.y); // four more rows
}
