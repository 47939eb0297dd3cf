// A graphic window as the report back end sees it: the picture of a report
// key, drawn at the window's report size straight into the report.
#pragma once

#include "reports/ReportPicture.h"

class CGraphicWnd;

class CGraphicWndReportPicture : public IReportPictureWindow {
public:
  explicit CGraphicWndReportPicture(CGraphicWnd& window) : m_window(window) {}

  int GetPictureState() override;
  bool GetPictureRect(CRect& rect) override;
  COLORREF GetForegroundColor() override;
  void SetForegroundColor(COLORREF colour) override;
  bool WriteRtfPicture(std::string& rtf, const CRect* rect) override;

private:
  CGraphicWnd& m_window;
};
