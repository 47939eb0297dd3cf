/*
 * Hands a report's requests on to the graphic window it refers to and keeps no state, so a
 * foreground colour set here changes that window's own ambience.
 */
#include "graphics/ui/GraphicWndReportPicture.h"

#include <cstdint>

#include "graphics/ui/GraphicWnd.h"

int CGraphicWndReportPicture::GetPictureState()
{
  return static_cast<int>(reinterpret_cast<std::intptr_t>(m_window.GetReportExtra()));
}

bool CGraphicWndReportPicture::GetPictureRect(CRect& rect)
{
  return m_window.GetReportRect(rect) != 0;
}

COLORREF CGraphicWndReportPicture::GetForegroundColor()
{
  return m_window.GetDrawData().GetAmbient().GetForegroundColor();
}

void CGraphicWndReportPicture::SetForegroundColor(COLORREF colour)
{
  m_window.GetDrawData().GetAmbient().SetForegroundColor(colour);
}

bool CGraphicWndReportPicture::WriteRtfPicture(std::string& rtf, const CRect* rect)
{
  const wxSize size = m_window.GetClientSize();
  // Without a rectangle the picture takes the window's client size.
  const CRect area = rect ? *rect : CRect{0, 0, size.x, size.y};
  // The window appends nothing when it cannot draw.
  const size_t before = rtf.size();
  // Shown at its own size on the page.
  m_window.WriteRtfPicture(rtf, 1.0, 0, area);
  // Growth of the text decides success, since the window's own call answers 1 either way.
  return rtf.size() > before;
}
