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

  // Shown size: the picture's size in 0.01 mm as twips (1440 / 2540).
  static constexpr double kTwipsPerHimetric = 1440.0 / 2540.0;

private:
  CGraphicWnd& m_window;
};
