// The graphic window on the display: the picture it shows through OpenGL
// and through the device, the fitting of the world rectangle, its context
// menu, its copies to the clipboard and its RTF picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/menu.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/uiaction.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "graphics/DoubleDC.h"
#include "graphics/TextFont.h"
#include "graphics/ui/GraphicWnd.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApp.h"
#include "reports/RtfManager.h"
#include "support/GuiTest.h"
#include "support/PictureMatch.h"
#include "support/ScratchFolder.h"

namespace {

using namespace Platform;

constexpr int kWidth = 200;
constexpr int kHeight = 100;

// The picture of window_reference.png: world units are pixels, y up.
class CTestPictureWnd : public CGraphicWnd {
public:
  CTestPictureWnd() { GetDrawData().GetAmbient().SetShadingMode(0); } // flat colours

  void DrawContent(TDoubleDC* dc) override
  {
    ++paints;
    cancelled = dc->IsCancelled();
    TAmbient& ambient = GetDrawData().GetAmbient();
    dc->SetShadingMode(ambient.GetShadingMode());
    dc->BeginDraw(&TAmbient::SetupSceneCallback, &ambient);
    Paint(*dc, 0x0000FF);
    FillBox(*dc, 20, 20, 80, 80);
    Paint(*dc, 0xFF0000);
    dc->FillTriangle(T3DPoint(100, 10, 0), T3DPoint(180, 10, 0), T3DPoint(140, 90, 0));
    Paint(*dc, 0x00A000);
    FillBox(*dc, 100, 45, 180, 55);
    if (withText) {
      // Device text in an OpenGL frame waits for the frame's end.
      TTextFont font;
      font.Create("DejaVu Sans", TTextFont::kindGdi, 14, 1, 0, 0);
      dc->SelectFont(&font);
      dc->SetColor(3, 0x000000);
      dc->SetTextAlign(TA_CENTER | TA_TOP);
      dc->DrawText(T3DPoint(50, 95, 0), "Quota");
      dc->SelectFont(nullptr);
    }
    dc->EndDraw();
  }
  int GetContextMenuId() override { return menuId; }

  int paints = 0;
  int menuId = 0;
  bool withText = false;
  bool cancelled = false;

private:
  static void FillBox(TDoubleDC& dc, double x1, double y1, double x2, double y2)
  {
    const T2DPoint box[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    dc.FillPolygon2D(box, 4);
  }
  static void Paint(TDoubleDC& dc, COLORREF colour)
  {
    dc.SetColor(1, colour);
    dc.SetColor(2, colour);
  }
};

// A main window holding one test window of the given client size.
class GraphicWndTest : public testing::Test {
protected:
  void SetUp() override
  {
    frame = new wxFrame(nullptr, wxID_ANY, "graphic window");
    AfxGetApp()->SetMainWnd(frame);
    window = new CTestPictureWnd;
    const T2DRect world(0, 0, kWidth, kHeight);
    ASSERT_EQ(window->CreateGraphic(0, CRect{0, 0, kWidth, kHeight}, &world, frame, 100), 1);
    frame->SetClientSize(kWidth, kHeight);
    frame->Show();
    ASSERT_TRUE(GuiTest::PumpUntil([this] { return window->paints > 0; }));
    ASSERT_EQ(window->GetClientSize(), wxSize(kWidth, kHeight));
  }
  void TearDown() override
  {
    AfxGetApp()->SetMainWnd(nullptr);
    frame->Destroy();
    GuiTest::Pump();
  }
  // Paints the window again and waits for it.
  void Repaint()
  {
    const int before = window->paints;
    window->GetCanvas()->Refresh();
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return window->paints > before; }));
    GuiTest::Pump();
  }

  wxFrame* frame = nullptr;
  CTestPictureWnd* window = nullptr;
};

wxImage Reference()
{
  wxImage image;
  EXPECT_TRUE(image.LoadFile(MIRANDEL_TEST_DATA "/graphics/window_reference.png", wxBITMAP_TYPE_PNG));
  return image;
}

using GuiTest::CountMismatches;

// Colour of a pixel of an image.
COLORREF PixelOf(const wxImage& image, int x, int y)
{
  return RGB(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Keeps a picture that failed to match, to look at.
void KeepPicture(const wxImage& image, const char* name)
{
  image.SaveFile(std::string("/tmp/mirandel-") + name + ".png", wxBITMAP_TYPE_PNG);
}

TEST_F(GraphicWndTest, ShowsTheOpenGLPictureOnTheScreen)
{
  window->SetOpenGLRouting(true);
  ASSERT_TRUE(window->IsOpenGLRouting());
  Repaint();
  wxImage screen;
  ASSERT_TRUE(window->ReadScreenImage(screen));
  const int mismatches = CountMismatches(screen, Reference());
  if (mismatches > kWidth * kHeight / 200)
    KeepPicture(screen, "opengl-screen");
  EXPECT_LE(mismatches, kWidth * kHeight / 200);
}

TEST_F(GraphicWndTest, HoldingEscapeCutsOnlyTheScreenDrawingShort)
{
  wxUIActionSimulator keys;
  for (const bool openGL : {true, false}) {
    SCOPED_TRACE(openGL ? "OpenGL" : "device");
    window->SetOpenGLRouting(openGL);
    window->GetCanvas()->SetFocus();
    ASSERT_TRUE(keys.KeyDown(WXK_ESCAPE));
    GuiTest::Pump();
    Repaint();
    EXPECT_TRUE(window->cancelled) << "the screen drawing stops while Escape is held";
    // A picture for a copy or a report is drawn whole.
    wxImage picture;
    ASSERT_TRUE(window->RenderImage(picture));
    EXPECT_FALSE(window->cancelled);
    ASSERT_TRUE(keys.KeyUp(WXK_ESCAPE));
    GuiTest::Pump();
    Repaint();
    EXPECT_FALSE(window->cancelled);
  }
}

TEST_F(GraphicWndTest, ShowsTheDevicePictureOnTheScreen)
{
  ASSERT_FALSE(window->IsOpenGLRouting());
  Repaint();
  wxImage screen;
  ASSERT_TRUE(window->ReadScreenImage(screen));
  const int mismatches = CountMismatches(screen, Reference());
  if (mismatches > kWidth * kHeight / 200)
    KeepPicture(screen, "device-screen");
  EXPECT_LE(mismatches, kWidth * kHeight / 200);
}

// Dark pixels of an image within a rectangle.
int DarkPixels(const wxImage& image, const wxRect& rect)
{
  int dark = 0;
  for (int y = rect.GetTop(); y <= rect.GetBottom(); ++y)
    for (int x = rect.GetLeft(); x <= rect.GetRight(); ++x)
      dark += image.GetRed(x, y) < 100 && image.GetGreen(x, y) < 100 && image.GetBlue(x, y) < 100;
  return dark;
}

TEST_F(GraphicWndTest, DeviceTextOfAnOpenGLFrameIsShownOverThePicture)
{
  window->withText = true;
  window->SetOpenGLRouting(true);
  Repaint();
  wxImage screen;
  ASSERT_TRUE(window->ReadScreenImage(screen));
  // Centred on x = 50 from y = 5 (world 95) down; nothing dark elsewhere.
  EXPECT_GT(DarkPixels(screen, wxRect(25, 4, 50, 16)), 20);
  EXPECT_EQ(DarkPixels(screen, wxRect(0, 25, kWidth, kHeight - 25)), 0);
  // The picture itself is still there.
  EXPECT_EQ(PixelOf(screen, 50, 50), 0x0000FFu);
}

TEST_F(GraphicWndTest, BothRoadsDrawTheSamePicture)
{
  wxImage device, opengl;
  ASSERT_TRUE(window->RenderImage(device));
  window->SetOpenGLRouting(true);
  ASSERT_TRUE(window->RenderImage(opengl));
  EXPECT_LE(CountMismatches(opengl, device), kWidth * kHeight / 200);
}

TEST_F(GraphicWndTest, TheWorldRectangleIsFittedAndKeptAsGiven)
{
  // A new window shows (-10, -10)-(10, 10) fitted to its 200 x 100 pixels.
  CGraphicWnd* plain = new CGraphicWnd;
  const T2DRect square(-10, -10, 10, 10);
  ASSERT_EQ(plain->CreateGraphic(0, CRect{0, 0, 200, 100}, &square, frame, 101), 1);
  const T2DRect& shown = plain->GetViewState().GetWindowRect();
  EXPECT_DOUBLE_EQ(shown.x1, -20);
  EXPECT_DOUBLE_EQ(shown.x2, 20);
  EXPECT_DOUBLE_EQ(shown.y1, -10);
  EXPECT_DOUBLE_EQ(shown.y2, 10);
  EXPECT_DOUBLE_EQ(plain->GetSceneMin().x, -20);
  EXPECT_DOUBLE_EQ(plain->GetSceneMax().y, 10);

  // Corners swapped: the view normalises them, the window keeps them.
  T2DRect swapped;
  swapped.x1 = swapped.y1 = 10;
  swapped.x2 = swapped.y2 = -10;
  plain->SetWorldWindow(&swapped);
  EXPECT_DOUBLE_EQ(plain->GetWorldRect().x1, 10);
  EXPECT_DOUBLE_EQ(plain->GetViewState().GetWindowRect().x1, -20);

  // Resizing fits the same rectangle again; the depth range stays.
  plain->SetSize(100, 200);
  GuiTest::Pump();
  const T2DRect& tall = plain->GetViewState().GetWindowRect();
  EXPECT_DOUBLE_EQ(tall.x1, -10);
  EXPECT_DOUBLE_EQ(tall.x2, 10);
  EXPECT_DOUBLE_EQ(tall.y1, -20);
  EXPECT_DOUBLE_EQ(tall.y2, 20);
  EXPECT_DOUBLE_EQ(plain->GetSceneMin().z, -1);
  EXPECT_DOUBLE_EQ(plain->GetSceneMax().z, 1);
  EXPECT_DOUBLE_EQ(plain->GetWorldRect().x2, -10);
  plain->Destroy();
}

TEST_F(GraphicWndTest, ContextMenuGoesToTheMainWindowOnlyWhenTheWindowHasOne)
{
  RegisterMenuTemplate({7100, {Popup("", {Command("&Copia", ID_EDIT_COPY)})}});
  int requests = 0;
  wxWindow* owner = nullptr;
  int items = 0;
  BindMessage(*frame, UM_POPUPMENU, [&](WPARAM, LPARAM request) {
    const auto* r = reinterpret_cast<const PopupMenuRequest*>(request);
    ++requests;
    owner = r->owner;
    items = int(r->menu->GetMenuItemCount());
    return LRESULT(0);
  });
  for (int id : {0, -1, 7100}) {
    window->menuId = id;
    wxContextMenuEvent event(wxEVT_CONTEXT_MENU, window->GetId(), window->ClientToScreen(wxPoint(5, 5)));
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
  }
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(owner, window);
  EXPECT_EQ(items, 1);
}

TEST_F(GraphicWndTest, CopyPutsThePictureOnTheClipboard)
{
  // Through the device: black frame around the picture.
  window->GetDrawData().GetAmbient().SetBackgroundColor(0x303030);
  window->OnEditCopy();
  wxBitmap bitmap;
  ASSERT_TRUE(GetClipboardBitmap(bitmap));
  wxImage copy = bitmap.ConvertToImage();
  ASSERT_EQ(copy.GetSize(), wxSize(kWidth, kHeight));
  EXPECT_EQ(PixelOf(copy, 0, 0), 0u);
  EXPECT_EQ(PixelOf(copy, kWidth - 1, kHeight / 2), 0u);
  EXPECT_EQ(PixelOf(copy, 10, 10), 0xFFFFFFu); // on white, whatever the window's background
  EXPECT_EQ(PixelOf(copy, 50, 50), 0x0000FFu);
  // A report copy has no visible frame.
  ASSERT_EQ(window->CopyMetafileToClipboard(0), 1);
  ASSERT_TRUE(GetClipboardBitmap(bitmap));
  EXPECT_EQ(PixelOf(bitmap.ConvertToImage(), 0, 0), 0xFFFFFFu);

  // Through OpenGL: on white, no frame, the picture as on the screen.
  window->SetOpenGLRouting(true);
  window->OnEditCopy();
  ASSERT_TRUE(GetClipboardBitmap(bitmap));
  copy = bitmap.ConvertToImage();
  window->GetDrawData().GetAmbient().SetBackgroundColor(0xFFFFFF);
  EXPECT_EQ(window->GetDrawData().GetAmbient().GetForegroundColor(), 0u);
  const int mismatches = CountMismatches(copy, Reference());
  if (mismatches > kWidth * kHeight / 200)
    KeepPicture(copy, "opengl-copy");
  EXPECT_LE(mismatches, kWidth * kHeight / 200);
}

TEST_F(GraphicWndTest, DeviceCopyAlsoCarriesAScalablePicture)
{
  window->OnEditCopy();
  std::string svg;
  ASSERT_TRUE(GetClipboardSvg(svg));
  wxBitmap bitmap;
  EXPECT_TRUE(GetClipboardBitmap(bitmap)); // the bitmap stays beside it
  // Sized in millimetres from the client size at the screen's resolution.
  const wxSize ppi = window->GetPixelsPerInch();
  char size[64];
  std::snprintf(size, sizeof size, "width=\"%gmm\"", std::lround(kWidth * 2540.0 / ppi.x) / 100.0);
  EXPECT_NE(svg.find(size), std::string::npos) << svg.substr(0, 300);
  EXPECT_NE(svg.find("viewBox=\"0 0 200 100\""), std::string::npos);
  // The red box (0x0000FF) and the black frame of the copy command.
  EXPECT_NE(svg.find("fill=\"#ff0000\""), std::string::npos);
  EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"200\" height=\"100\" fill=\"none\" stroke=\"#000000\""),
            std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

std::vector<unsigned char> FromHex(const std::string& hex)
{
  std::vector<unsigned char> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

TEST_F(GraphicWndTest, RtfPictureCarriesThePictureAsPng)
{
  std::string rtf = "{\\rtf1 ";
  ASSERT_EQ(window->WriteRtfPicture(rtf, 0.19, 0, CRect{0, 0, kWidth, kHeight}), 1);
  rtf += "}";
  const size_t start = rtf.find("{\\pict\\pngblip");
  ASSERT_NE(start, std::string::npos);
  const size_t header = rtf.find("\r\n", start);
  const size_t end = rtf.find('}', header);
  ASSERT_NE(header, std::string::npos);
  const std::string hex = rtf.substr(header + 2, end - header - 2);
  ASSERT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  ASSERT_EQ(hex.size() % 2, 0u);

  const wxSize ppi = window->GetPixelsPerInch();
  const int himetric = int(std::lround(kWidth * 2540.0 / ppi.x));
  const std::string expected = "{\\pict\\pngblip\\picw200\\pich100\\picwgoal" +
                               std::to_string(std::lround(0.19 * himetric * 1440 / 2540)) + "\\pichgoal";
  EXPECT_EQ(rtf.substr(start, expected.size()), expected);

  // The bytes are a PNG of the picture.
  const std::vector<unsigned char> png = FromHex(hex);
  wxMemoryInputStream stream(png.data(), png.size());
  wxImage picture;
  ASSERT_TRUE(picture.LoadFile(stream, wxBITMAP_TYPE_PNG));
  EXPECT_LE(CountMismatches(picture, Reference()), kWidth * kHeight / 200);
  // The window is laid out for its own size again.
  EXPECT_DOUBLE_EQ(window->GetViewState().GetWindowRect().x2, kWidth);
}

// The length of an ODF measure ("4.667cm", "1.8375in", "46.67mm") in mm;
// negative for a unit this test does not know.
double OdfLengthMm(const std::string& text)
{
  size_t used = 0;
  const double value = std::stod(text, &used);
  const std::string unit = text.substr(used);
  if (unit == "mm")
    return value;
  if (unit == "cm")
    return value * 10.0;
  if (unit == "in")
    return value * 25.4;
  return -1.0;
}

// The value of attribute `name` in the first element that starts with `tag`.
std::string AttributeOf(const std::string& xml, const std::string& tag, const std::string& name)
{
  const size_t element = xml.find("<" + tag);
  if (element == std::string::npos)
    return {};
  const size_t close = xml.find('>', element);
  const size_t at = xml.find(" " + name + "=\"", element);
  if (at == std::string::npos || at > close)
    return {};
  const size_t begin = at + name.size() + 3;
  return xml.substr(begin, xml.find('"', begin) - begin);
}

// A report document written through the document model: LibreOffice opens
// it and finds the one picture, with the pixels drawn and the size asked for.
TEST_F(GraphicWndTest, LibreOfficeShowsTheRtfPicture)
{
  EXPECT_EQ(window->WriteRtfPicture(static_cast<TRtfManager*>(nullptr), 0.5, 0, CRect{0, 0, 10, 10}), 0);
  if (std::system("command -v soffice >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "LibreOffice is not installed";
  TRtfManager document;
  document.SetDefaults(2 | 4 | 8);
  document.AppendText("\\pard\\plain\\f0\\fs20 Pianta\\par ");
  ASSERT_EQ(window->WriteRtfPicture(&document, 0.5, 0, CRect{0, 0, kWidth, kHeight}), 1);
  document.AppendText("\\par ");
  TestSupport::ScratchFolder folder;
  ASSERT_EQ(document.WriteDocument(folder / "picture.rtf"), 1);
  // Converted to its own format, the document keeps the picture it read.
  const std::string command = "cd '" + folder.Path() + "' && soffice -env:UserInstallation=file://" +
                              folder.Path() +
                              "/profile --headless --convert-to odt picture.rtf >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  wxFFileInputStream file(folder / "picture.odt");
  ASSERT_TRUE(file.IsOk());
  wxZipInputStream zip(file);
  wxImage picture;
  int pictures = 0;
  std::string content;
  while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
    if (entry->GetName().StartsWith("Pictures")) {
      ++pictures;
      ASSERT_TRUE(picture.LoadFile(zip, wxBITMAP_TYPE_PNG)) << entry->GetName();
    } else if (entry->GetName() == "content.xml") {
      char buffer[4096];
      while (zip.Read(buffer, sizeof buffer).LastRead() > 0)
        content.append(buffer, zip.LastRead());
    }
  }
  ASSERT_EQ(pictures, 1) << "one picture in the document";
  ASSERT_EQ(picture.GetWidth(), kWidth);
  ASSERT_EQ(picture.GetHeight(), kHeight);
  EXPECT_LE(CountMismatches(picture, Reference()), kWidth * kHeight / 200);

  // Shown at half the window's size on the screen.
  const wxSize ppi = window->GetPixelsPerInch();
  const std::string width = AttributeOf(content, "draw:frame", "svg:width");
  const std::string height = AttributeOf(content, "draw:frame", "svg:height");
  ASSERT_FALSE(width.empty()) << content.substr(0, 2000);
  EXPECT_NEAR(OdfLengthMm(width), 0.5 * kWidth * 25.4 / ppi.x, 0.05) << width;
  EXPECT_NEAR(OdfLengthMm(height), 0.5 * kHeight * 25.4 / ppi.y, 0.05) << height;
}

// Reports draw their pictures through a hidden window.
TEST_F(GraphicWndTest, HiddenWindowDrawsItsRtfPicture)
{
  auto* hidden = new CTestPictureWnd;
  const T2DRect world(0, 0, kWidth, kHeight);
  ASSERT_EQ(hidden->CreateGraphic(0, CRect{0, 0, kWidth, kHeight}, &world, frame, 100, false), 1);
  EXPECT_FALSE(hidden->IsShown());
  hidden->InitGraphic();
  hidden->SetOpenGLRouting(true);
  std::string rtf;
  ASSERT_EQ(hidden->WriteRtfPicture(rtf, 0.19, 0, CRect{0, 0, kWidth, kHeight}), 1);
  const size_t header = rtf.find("\r\n");
  ASSERT_NE(header, std::string::npos);
  const std::vector<unsigned char> png = FromHex(rtf.substr(header + 2, rtf.size() - header - 3));
  wxMemoryInputStream stream(png.data(), png.size());
  wxImage picture;
  ASSERT_TRUE(picture.LoadFile(stream, wxBITMAP_TYPE_PNG));
  EXPECT_LE(CountMismatches(picture, Reference()), kWidth * kHeight / 200);
  ASSERT_EQ(hidden->CopyMetafileToClipboard(0), 1);
  hidden->Destroy();
}

TEST_F(GraphicWndTest, RtfPictureOfAnotherSizeIsFittedToIt)
{
  std::string rtf;
  window->SetOpenGLRouting(true);
  ASSERT_EQ(window->WriteRtfPicture(rtf, 0.5, 1, CRect{0, 0, 100, 100}), 1);
  EXPECT_NE(rtf.find("\\picw100\\pich100"), std::string::npos);
  EXPECT_TRUE(window->IsOpenGLRouting());
  EXPECT_EQ(window->GetViewState().GetViewportWidth(), kWidth);
}

} // namespace
