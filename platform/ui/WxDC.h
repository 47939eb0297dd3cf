// The drawing device over a wx device context (window, paint, memory
// bitmap, printer): pens, brushes, fonts, text alignment and fill modes
// become their wx counterparts.
//
// wx on GTK has no raster operations. The inverting ones (R2_NOT, and
// R2_XORPEN / R2_NOTXORPEN) are emulated so that drawing a figure twice
// restores what was there, as rubber bands expect: on a memory bitmap the
// figure's pixels are combined bit by bit with the pen colour, exactly as
// the raster operation would; on other devices the figure is drawn with a
// difference composition in white, which inverts and undoes itself.
#pragma once

#include <memory>

#include "platform/core/DrawDevice.h"

class wxDC;
class wxWindow;
class wxFont;

class CWxDC : public CDC {
public:
  // `dc` (not owned) must outlive the device; `window`, when given, is the
  // window the device draws into (the target of private messages).
  explicit CWxDC(wxDC& dc, wxWindow* window = nullptr);
  ~CWxDC() override;

  CSize GetTextExtent(const std::string& text) const override;
  int GetClipBox(CRect& box) const override;
  CMessageTarget* GetWindow() const override;
  int GetDeviceCaps(int index) const override;

  wxDC& GetWxDC() const { return m_dc; }

protected:
  void OnMoveTo(int, int) override {}
  void OnLine(CPoint from, CPoint to) override;
  void OnPolyline(const CPoint* points, int count) override;
  void OnPolygon(const CPoint* points, int count) override;
  void OnPolyPolygon(const CPoint* points, const int* counts, int polygons) override;
  void OnRectangle(const CRect& r) override;
  void OnEllipse(const CRect& r) override;
  void OnTextOut(int x, int y, const std::string& text) override;
  void OnSelectFont(const CFont& font) override;
  void OnStateChange(const char* what, std::int64_t value) override;
  void OnGetTextMetrics(TEXTMETRIC& metrics) const override;

private:
  class WindowTarget;
  // Runs `draw` on the device, or through the raster operation's emulation,
  // which works only within `bounds` (the figure's extent) when given.
  template <class Draw> void Paint(const Draw& draw, const CRect* bounds = nullptr);
  void ApplyTools(wxDC& dc, bool mask) const;
  bool IsInverting() const;

  wxDC& m_dc;
  std::unique_ptr<WindowTarget> m_window;
  std::unique_ptr<wxFont> m_font;
  COLORREF m_bkColour = 0xFFFFFF;
};

// The wx font of a font description (height in pixels as the device takes
// it: negative the character height, positive the cell height).
wxFont FontFromLogFont(const LOGFONT& lf);
