// The projection window on a (virtual) display: created by class, it builds
// the drawing of the two-span line black on white, framed with a margin,
// and gives the report a 640 x 400 picture that LibreOffice places.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "detailing/ConcreteProjectPart.h"
#include "detailing/PillarLine.h"
#include "detailing/ProgramFonts.h"
#include "detailing/TwoSpanFrame.h"
#include "detailing/ui/ProjectionGraphWnd.h"
#include "graphics/VolumeDC.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WxDC.h"
#include "support/GuiTest.h"
#include "support/OfficeText.h"
#include "support/ScratchFolder.h"
#include "support/ToolOutput.h"

namespace {

std::vector<unsigned char> PngOf(const std::string& rtf)
{
  std::vector<unsigned char> bytes;
  const size_t start = rtf.find("{\\pict\\pngblip");
  if (start == std::string::npos)
    return bytes;
  const size_t header = rtf.find("\r\n", start);
  const size_t end = rtf.find('}', header);
  const std::string hex = rtf.substr(header + 2, end - header - 2);
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// A main window for the windows under test.
class WindowHost : public ::testing::Test {
protected:
  void SetUp() override
  {
    host = new wxFrame(nullptr, wxID_ANY, "projection");
    AfxGetApp()->SetMainWnd(host);
  }
  void TearDown() override
  {
    AfxGetApp()->SetMainWnd(nullptr);
    host->Destroy();
    GuiTest::Pump();
  }
  wxFrame* host = nullptr;
};

class ProjectionWindow : public WindowHost, protected TwoSpanFrame {};

TEST_F(ProjectionWindow, DrawsTheLineBlackOnWhiteFramedWithAMargin)
{
  auto* window = dynamic_cast<CProjectionGraphWnd*>(wxCreateDynamicObject("CProjectionGraphWnd"));
  ASSERT_NE(window, nullptr);
  // Whatever the style's colours, lines and dimension texts come out black.
  window->GetViewSetting().Style.NodeColour = 0x00FFFF;
  window->SetEntity(beams[0]);
  const T2DRect world(0, 0, 10, 10);
  ASSERT_EQ(window->CreateGraphic(0, CRect{0, 0, 640, 400}, &world, host, 100, false), 1);
  ASSERT_EQ(window->InitGraphic(), 1);

  EXPECT_FALSE(window->IsOpenGLRouting());
  const TAmbient& ambient = window->GetDrawData().GetAmbient();
  EXPECT_EQ(ambient.GetBackgroundColor(), 0xFFFFFFu);
  EXPECT_EQ(ambient.GetForegroundColor(), 0u);
  EXPECT_FALSE(window->GetViewSetting().DrawFlags & CConcreteViewSetting::DRAW_SUPPORT_MARKS);
  ASSERT_GE(window->GetDrawData().QuoteStyles().items.size(), 5u);
  for (const auto& style : window->GetDrawData().QuoteStyles().items) {
    EXPECT_EQ(style->m_textColour, CLR_FOREGROUND) << style->m_name;
    EXPECT_EQ(style->m_dimLineColour, CLR_FOREGROUND) << style->m_name;
    EXPECT_EQ(style->m_extLineColour, CLR_FOREGROUND) << style->m_name;
  }
  ASSERT_NE(window->GetBuilder().GetProjectPart(), nullptr);
  EXPECT_EQ(window->GetBuilder().GetBeams().size(), 2u);
  // Built for the report: the document's active part stays.
  EXPECT_EQ(GetGlobalDocument()->GetActivePartId(), 0);

  // The world is the drawing's extents and a twentieth on each side.
  T3DBox box;
  {
    wxClientDC client(window);
    CWxDC device(client, window);
    TVolumeDC dc(&device, &window->GetViewState(), &window->GetDrawData());
    window->DrawContent(&dc);
    box = dc.GetExtents();
  }
  ASSERT_FALSE(IsBoxEmpty(box));
  // The elevation reaches from the first node's bubble to the last one's.
  EXPECT_LT(box.min.x, 0);
  EXPECT_GT(box.max.x, 12);
  const double w = box.max.x - box.min.x, h = box.max.y - box.min.y;
  const T2DRect& framed = window->GetWorldRect();
  EXPECT_NEAR(framed.x1, box.min.x - w / 20, 1e-9);
  EXPECT_NEAR(framed.x2, box.max.x + w / 20, 1e-9);
  EXPECT_NEAR(framed.y1, box.min.y - h / 20, 1e-9);
  EXPECT_NEAR(framed.y2, box.max.y + h / 20, 1e-9);
  window->Destroy();
}

TEST_F(ProjectionWindow, WithoutABeamNothingIsBuilt)
{
  Platform::ScopedMessageRecorder messages;
  auto* window = new CProjectionGraphWnd;
  const T2DRect world(0, 0, 10, 10);
  ASSERT_EQ(window->CreateGraphic(0, CRect{0, 0, 640, 400}, &world, host, 100, false), 1);
  EXPECT_EQ(window->InitGraphic(), 0);
  EXPECT_EQ(messages.sink.entries.size(), 1u);
  EXPECT_EQ(window->GetBuilder().GetProjectPart(), nullptr);
  window->Destroy();

  std::string rtf;
  EXPECT_FALSE(WriteProjectionPicture(*frame.parts[0], rtf));
  EXPECT_TRUE(rtf.empty());
}

TEST_F(ProjectionWindow, ReportPictureIs640By400WithoutYellowOrCyan)
{
  std::string picture;
  ASSERT_TRUE(WriteProjectionPicture(*beams[1], picture));
  const std::vector<unsigned char> png = PngOf(picture);
  ASSERT_FALSE(png.empty());
  wxMemoryInputStream stream(png.data(), png.size());
  wxImage image;
  ASSERT_TRUE(image.LoadFile(stream, wxBITMAP_TYPE_PNG));
  ASSERT_EQ(image.GetWidth(), 640);
  ASSERT_EQ(image.GetHeight(), 400);
  int dark = 0, coloured = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) {
      const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
      dark += r < 128 && g < 128 && b < 128;
      // Yellow (red and green without blue) or cyan (green and blue
      // without red).
      coloured += (r > 160 && g > 160 && b < 96) || (g > 160 && b > 160 && r < 96);
    }
  EXPECT_GT(dark, 100);
  EXPECT_EQ(coloured, 0);

  if (!TestSupport::HaveOffice() || !ToolOutput::HaveTool("pdfimages"))
    GTEST_SKIP() << "LibreOffice or poppler missing";
  TestSupport::ScratchFolder folder;
  {
    std::ofstream out(folder / "elevation.rtf", std::ios::binary);
    out << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s1 Normale1;}}\r\n{\\plain \\s1 " << picture
        << "\\par\\par}\r\n}";
  }
  TestSupport::OfficeConvert(folder, "elevation.rtf", "pdf", "pdf");
  const std::string list = ToolOutput::Output("pdfimages -list '" + (folder / "elevation.pdf") + "'");
  // Header, rule, then one line per image: "page num type width height ...".
  std::vector<std::string> images;
  size_t at = 0;
  for (int line = 0; at < list.size(); ++line) {
    const size_t next = list.find('\n', at);
    if (line >= 2 && next != at)
      images.push_back(list.substr(at, next - at));
    at = next == std::string::npos ? list.size() : next + 1;
  }
  ASSERT_EQ(images.size(), 1u) << list;
  std::istringstream row(images[0]);
  int page = 0, num = 0, width = 0, height = 0;
  std::string type;
  row >> page >> num >> type >> width >> height;
  EXPECT_EQ(width, 640) << list;
  EXPECT_EQ(height, 400) << list;
}

class PillarLineWindow : public WindowHost, protected PillarLine {
protected:
  ProgramFontsScope fonts;
};

// The cuts of a pillar line stand left of its node bubbles in the window
// and in the report picture, which stays black on white: no pixel has a
// colour of its own.
TEST_F(PillarLineWindow, CutsBesideThePillarsBlackOnWhite)
{
  auto* window = dynamic_cast<CProjectionGraphWnd*>(wxCreateDynamicObject("CProjectionGraphWnd"));
  ASSERT_NE(window, nullptr);
  window->SetEntity(pillars[0]);
  const T2DRect world(0, 0, 10, 10);
  ASSERT_EQ(window->CreateGraphic(0, CRect{0, 0, 640, 400}, &world, host, 100, false), 1);
  ASSERT_EQ(window->InitGraphic(), 1);
  ASSERT_EQ(window->GetBuilder().GetSections().size(), 3u);
  const TPillarSectionPoser* poser = window->GetBuilder().GetPillarSectionPoser();
  ASSERT_NE(poser, nullptr);
  // The bubbles' left edge, then the cuts further left.
  EXPECT_LT(poser->GetColumnStart(), -2);
  EXPECT_LT(window->GetWorldRect().x1, poser->GetColumnStart() - 0.3);
  window->Destroy();

  std::string picture;
  ASSERT_TRUE(WriteProjectionPicture(*pillars[1], picture));
  const std::vector<unsigned char> png = PngOf(picture);
  wxMemoryInputStream stream(png.data(), png.size());
  wxImage image;
  ASSERT_TRUE(image.LoadFile(stream, wxBITMAP_TYPE_PNG));
  int dark = 0, coloured = 0;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) {
      const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
      dark += r < 128 && g < 128 && b < 128;
      coloured += std::max({r, g, b}) - std::min({r, g, b}) > 64;
    }
  EXPECT_GT(dark, 100);
  EXPECT_EQ(coloured, 0);
}

} // namespace
