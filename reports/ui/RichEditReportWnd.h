// The window of the rich-text report control: shows the document read-only,
// laid out for the control's printed line, as the page is printed, and
// scaled down with its fonts and pictures when the window is narrower, so
// that every column shows without scrolling sideways; with
// a selection made by the mouse or "Seleziona tutto", and menu 668 shown
// through the main window's popup-menu request.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/scrolwin.h>

#include "reports/RichEditReportCtrl.h"
#include "reports/ui/RichTextLayout.h"

class CRichEditReportWnd : public wxScrolledCanvas, public IRichEditReportWindow {
public:
  // Hidden until the owner shows it.
  CRichEditReportWnd(CRichEditReportCtrl& control, wxWindow* parent, int id, const CRect& rect);
  ~CRichEditReportWnd() override;

  // IRichEditReportWindow.
  void OnDocumentChanged() override;
  bool CopyToClipboard(const std::string& rtf, const std::string& text) override;
  void* GetWindowHandle() override { return static_cast<wxWindow*>(this); }
  void DestroyReportWindow() override;

  // Twips of the page per pixel on the screen (96 pixels per inch).
  static constexpr int kTwipsPerPixel = 15;
  // Width of the laid-out text in pixels: the printed line at the zoom.
  int GetLayoutWidth() const;
  // The page's scale on the screen: 1 when the printed line and its right
  // margin fit the window, else the part of them that does.
  double GetZoom() const { return m_zoom; }
  // The position whose character holds the point (in the document's
  // pixels, scrolling left out), or the nearest one.
  int HitTest(wxPoint point);
  // The point where a position's line starts its glyph (document pixels).
  wxPoint PositionPoint(int pos);
  // Draws the laid-out text between two heights (document pixels) on a
  // white page.
  void DrawContent(wxDC& dc, int top, int bottom);
  // The command of menu 668, as chosen.
  void DoCommand(int id);

private:
  // Pixels of a length of the page, at the zoom.
  int Px(long long twips) const;
  // The width the page may take, and the zoom it asks for.
  int ViewWidth() const;
  double ZoomForWidth(int width) const;
  void LayoutText();
  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnRightUp(wxMouseEvent& event);
  void OnKey(wxKeyEvent& event);
  void Export();

  CRichEditReportCtrl& m_control;
  CRichTextLayout m_layout;
  double m_zoom = 1.0;
  bool m_dirty = true;
  int m_anchor = 0;
};

// Registers menu 668 and makes report controls create this window.
void RegisterRichEditReportWindow();
