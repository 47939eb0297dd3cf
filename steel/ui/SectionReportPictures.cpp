/*
 * Turns a section into an RTF picture by drawing it in a window kept between calls.
 * WriteSectionPicture gets the window from Window(), which creates it when there is none, and
 * draws under PictureSettings. EndSectionPictures destroys the window, and a later picture simply
 * creates another.
 */
#include "steel/ui/SectionReportPictures.h"

#include <wx/frame.h>

#include "graphics/DrawHelpers.h"
#include "graphics/ui/GraphicWnd.h"
#include "platform/ui/WinApp.h"
#include "sections/Region.h"
#include "sections/Section.h"
#include "steel/ui/GraphSectionWnd.h"

namespace {

// The window's drawing: the shape with its dimensions, labelled, and the
// local axes; no panels.
constexpr unsigned kReportSectionFlags =
    SECTION_SHAPE | SECTION_LOCAL_AXES | SECTION_LABELLED_DIMENSIONS | SECTION_DIMENSIONS;
constexpr int kWindowWidth = 368, kWindowHeight = 467;
constexpr double kPictureScale = 0.19;
constexpr int kPictureWidth = 640, kPictureHeight = 400;
// Dimension and axis labels, in pixels, while report pictures are drawn.
constexpr double kReportLabelSize = 28.0;

// Sets the drawing's colours and the program-wide label sizes for one
// picture, and puts them back.
class PictureSettings {
public:
  // Reads the present values in the initialisers, before the body overwrites them; the destructor
  // puts them back on whichever path the picture ends.
  explicit PictureSettings(CGraphicWnd& window)
      : m_ambient(window.GetDrawData().GetAmbient()), m_foreground(m_ambient.GetForegroundColor()),
        m_background(m_ambient.GetBackgroundColor()), m_dimensionText(GetDimensionSettings().textSize),
        m_axisText(TRegion::s_axisLabelSize)
  {
    m_ambient.SetForegroundColor(0x000000);
    m_ambient.SetBackgroundColor(0xFFFFFF);
    GetDimensionSettings().textSize = kReportLabelSize;
    TRegion::s_axisLabelSize = kReportLabelSize;
  }
  ~PictureSettings()
  {
    m_ambient.SetForegroundColor(m_foreground);
    m_ambient.SetBackgroundColor(m_background);
    GetDimensionSettings().textSize = m_dimensionText;
    TRegion::s_axisLabelSize = m_axisText;
  }
  PictureSettings(const PictureSettings&) = delete;
  PictureSettings& operator=(const PictureSettings&) = delete;

private:
  // Declared first because the colours below are initialised through it.
  TAmbient& m_ambient;
  COLORREF m_foreground, m_background;
  double m_dimensionText, m_axisText;
};

} // namespace

CGraphSectionWnd* CSectionReportPictures::Window()
{
  // The weak reference turns null when the window is destroyed with its parent, so a new one is
  // then made.
  if (m_window)
    return m_window.get();
  wxWindow* parent = AfxGetMainWnd();
  if (!parent) {
    m_host = new wxFrame(nullptr, wxID_ANY, "");
    parent = m_host;
  }
  auto* window = new CGraphSectionWnd;
  window->SetViewFlags(kReportSectionFlags);
  const T2DRect world(-1, -1, 1, 1);
  if (!window->CreateGraphic(0, CRect{0, 0, kWindowWidth, kWindowHeight}, &world, parent, 100, false) ||
      !window->InitGraphic()) {
    // m_window is not yet set here, so the window is destroyed directly and EndSectionPictures
    // only has the host frame to remove.
    window->Destroy();
    EndSectionPictures();
    return nullptr;
  }
  m_window = window;
  return window;
}

bool CSectionReportPictures::WriteSectionPicture(TSection& section, std::string& rtf)
{
  if (!section.GetRegion())
    return false;
  CGraphSectionWnd* window = Window();
  if (!window)
    return false;
  PictureSettings settings(*window);
  window->SetSection(&section);
  // The size is set before the view is fitted, so that successive pictures start from the same
  // window.
  window->SetSize(kWindowWidth, kWindowHeight);
  window->SetBeamAndFit(nullptr, 0.0);
  const int written =
      window->WriteRtfPicture(rtf, kPictureScale, 0, CRect{0, 0, kPictureWidth, kPictureHeight});
  // The window keeps no pointer to a section the report does not own.
  window->SetSection(nullptr);
  return written == 1;
}

void CSectionReportPictures::EndSectionPictures()
{
  if (m_window)
    m_window->Destroy();
  m_window = nullptr;
  if (m_host)
    m_host->Destroy();
  m_host = nullptr;
}

void InstallSectionReportPictures()
{
  // Static, so the pointer handed to the report stays valid after this function returns.
  static CSectionReportPictures pictures;
  SetReportSectionPictures(&pictures);
}
