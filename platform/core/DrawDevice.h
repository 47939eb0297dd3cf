// The device context that two-dimensional drawing goes to: integer pixels,
// a current position, pens, brushes and fonts selected into it, text with
// its alignment and colour. The window layer maps it onto its own device
// (screen, printer, bitmap); tests record the calls or rasterise them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using COLORREF = std::uint32_t; // 0x00BBGGRR

constexpr COLORREF RGB(int r, int g, int b)
{
  return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
constexpr int GetRValue(COLORREF c)
{
  return int(c & 0xFF);
}
constexpr int GetGValue(COLORREF c)
{
  return int((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c)
{
  return int((c >> 16) & 0xFF);
}

struct CPoint {
  int x = 0;
  int y = 0;
};
inline bool operator==(const CPoint& a, const CPoint& b)
{
  return a.x == b.x && a.y == b.y;
}

// Right and bottom are exclusive, as the device's rectangles are.
struct CRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
};

struct CSize {
  int cx = 0;
  int cy = 0;
};

enum : int { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5 };
enum : int { BS_SOLID = 0, BS_NULL = 1 };
enum : int {
  WHITE_BRUSH = 0,
  LTGRAY_BRUSH = 1,
  GRAY_BRUSH = 2,
  DKGRAY_BRUSH = 3,
  BLACK_BRUSH = 4,
  NULL_BRUSH = 5,
  HOLLOW_BRUSH = NULL_BRUSH,
  WHITE_PEN = 6,
  BLACK_PEN = 7,
  NULL_PEN = 8,
  SYSTEM_FONT = 13,
  DEFAULT_GUI_FONT = 17,
};
// Text alignment bits. The vertical part is TA_TOP, TA_BOTTOM or TA_BASELINE.
enum : int {
  TA_LEFT = 0,
  TA_UPDATECP = 1,
  TA_RIGHT = 2,
  TA_CENTER = 6,
  TA_TOP = 0,
  TA_BOTTOM = 8,
  TA_BASELINE = 24,
};
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : int { ALTERNATE = 1, WINDING = 2 };
enum : int { R2_BLACK = 1, R2_NOT = 6, R2_XORPEN = 7, R2_NOTXORPEN = 10, R2_COPYPEN = 13, R2_WHITE = 16 };
// What GetClipBox answers.
enum : int { NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
enum : int { FW_NORMAL = 400, FW_BOLD = 700 };
enum : std::uint8_t {
  ANSI_CHARSET = 0,
  OUT_DEFAULT_PRECIS = 0,
  CLIP_DEFAULT_PRECIS = 0,
  DEFAULT_QUALITY = 0,
  DEFAULT_PITCH = 0,
};

// Mapping modes: MM_TEXT is device pixels with y down; MM_TWIPS is
// 1/1440 inch with y up, its origin at the device's.
enum : int { MM_TEXT = 1, MM_TWIPS = 6 };
// What GetDeviceCaps answers.
enum : int { LOGPIXELSX = 88, LOGPIXELSY = 90 };

// Measures of the selected font.
struct TEXTMETRIC {
  int tmHeight = 0;
  int tmAscent = 0;
  int tmDescent = 0;
  int tmInternalLeading = 0;
  int tmExternalLeading = 0;
};

// Font description; 60 bytes with this layout, as records that embed it
// store it.
struct LOGFONT {
  std::int32_t lfHeight = 0;
  std::int32_t lfWidth = 0;
  std::int32_t lfEscapement = 0;
  std::int32_t lfOrientation = 0;
  std::int32_t lfWeight = 0;
  std::uint8_t lfItalic = 0;
  std::uint8_t lfUnderline = 0;
  std::uint8_t lfStrikeOut = 0;
  std::uint8_t lfCharSet = 0;
  std::uint8_t lfOutPrecision = 0;
  std::uint8_t lfClipPrecision = 0;
  std::uint8_t lfQuality = 0;
  std::uint8_t lfPitchAndFamily = 0;
  char lfFaceName[32] = {};
};
static_assert(sizeof(LOGFONT) == 60);

// Drawing objects are descriptions; a device realises them when they are
// selected. Whoever selects one keeps it alive while it is selected and
// selects the previous object back before deleting it.
class CPen {
public:
  CPen() = default;
  CPen(int style, int width, COLORREF colour) : m_style(style), m_width(width), m_colour(colour) {}
  int m_style = PS_SOLID;
  int m_width = 0;
  COLORREF m_colour = 0;
};

class CBrush {
public:
  CBrush() = default;
  explicit CBrush(COLORREF colour) : m_colour(colour) {}
  CBrush(int style, COLORREF colour) : m_style(style), m_colour(colour) {}
  int m_style = BS_SOLID;
  COLORREF m_colour = 0;
};

class CFont {
public:
  bool CreateFontIndirect(const LOGFONT& lf)
  {
    m_logFont = lf;
    return true;
  }
  LOGFONT m_logFont;
};

// A window that private messages can be sent to.
class CMessageTarget {
public:
  virtual ~CMessageTarget() = default;
  virtual std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

class CDC {
public:
  CDC();
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // Selection answers the object that was selected before (a stock object
  // of the device at first); null selects nothing and answers null.
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  // Pens, brushes and fonts of the device itself; false for an unknown one.
  bool SelectStockObject(int object);
  CPen* GetCurrentPen() const { return m_pen; }
  CBrush* GetCurrentBrush() const { return m_brush; }
  CFont* GetCurrentFont() const { return m_font; }

  CPoint MoveTo(int x, int y);
  void LineTo(int x, int y);
  CPoint GetCurrentPosition() const { return m_position; }
  void Polyline(const CPoint* points, int count);
  // Outlined with the pen and filled with the brush under the fill mode.
  void Polygon(const CPoint* points, int count);
  void PolyPolygon(const CPoint* points, const int* counts, int polygons);
  void Rectangle(int left, int top, int right, int bottom);
  void Ellipse(int left, int top, int right, int bottom);
  void TextOut(int x, int y, const std::string& text);

  int SetTextAlign(int align);
  int GetTextAlign() const { return m_textAlign; }
  COLORREF SetTextColor(COLORREF colour);
  COLORREF GetTextColor() const { return m_textColour; }
  COLORREF SetBkColor(COLORREF colour);
  int SetBkMode(int mode);
  int GetBkMode() const { return m_bkMode; }
  int SetPolyFillMode(int mode);
  int GetPolyFillMode() const { return m_fillMode; }
  // Raster operation; devices without one draw the XOR modes by redrawing.
  int SetROP2(int rop);
  int GetROP2() const { return m_rop2; }

  // The area that drawing can reach; NULLREGION when it is empty.
  virtual int GetClipBox(CRect& box) const;
  // Size of the text in the selected font.
  virtual CSize GetTextExtent(const std::string& text) const = 0;
  virtual bool IsMetafile() const { return false; }
  // The window the device draws into, or null.
  virtual CMessageTarget* GetWindow() const { return nullptr; }

  // Coordinates of drawing calls and font heights are logical units of the
  // mapping mode; the device gets them converted.
  int SetMapMode(int mode);
  int GetMapMode() const { return m_mapMode; }
  // Pixels per inch (LOGPIXELSX, LOGPIXELSY); 96 unless a device knows.
  virtual int GetDeviceCaps(int index) const;
  void LPtoDP(CPoint* points, int count = 1) const;
  void DPtoLP(CPoint* points, int count = 1) const;
  // Size of the text in the selected font, in logical units.
  CSize GetOutputTextExtent(const std::string& text) const;
  // Measures of the selected font, in logical units.
  void GetTextMetrics(TEXTMETRIC& metrics) const;

protected:
  // What a device does. Positions and objects are already updated when
  // the hooks are called.
  virtual void OnMoveTo(int x, int y) = 0;
  virtual void OnLine(CPoint from, CPoint to) = 0;
  virtual void OnPolyline(const CPoint* points, int count) = 0;
  virtual void OnPolygon(const CPoint* points, int count) = 0;
  virtual void OnPolyPolygon(const CPoint* points, const int* counts, int polygons) = 0;
  virtual void OnRectangle(const CRect& r) = 0;
  virtual void OnEllipse(const CRect& r) = 0;
  virtual void OnTextOut(int x, int y, const std::string& text) = 0;
  virtual void OnSelectPen(const CPen&) {}
  virtual void OnSelectBrush(const CBrush&) {}
  virtual void OnSelectFont(const CFont&) {}
  virtual void OnStateChange(const char* /*what*/, std::int64_t /*value*/) {}
  // Measures of the selected font in device units. Without better
  // knowledge: the height of "X", four fifths of it above the baseline.
  virtual void OnGetTextMetrics(TEXTMETRIC& metrics) const;

  CRect m_clipBox;

private:
  struct StockObjects;
  std::unique_ptr<StockObjects> m_stock;
  CPen* m_pen;
  CBrush* m_brush;
  CFont* m_font;
  CPoint m_position;
  int m_textAlign = TA_LEFT | TA_TOP;
  COLORREF m_textColour = 0;
  COLORREF m_bkColour = 0xFFFFFF;
  int m_bkMode = OPAQUE;
  int m_fillMode = ALTERNATE;
  int m_rop2 = R2_COPYPEN;
  int m_mapMode = MM_TEXT;
  CFont m_deviceFont; // the selected font with its height in pixels

  CPoint ToDevice(int x, int y) const;
  void RealizeFont();
};

// A device that draws nothing and measures every text as 8 x 16 pixels:
// for the measures and device work of drawing that goes elsewhere.
class CMeasureOnlyDC : public CDC {
public:
  CSize GetTextExtent(const std::string& text) const override { return {int(text.size()) * 8, 16}; }

protected:
  void OnMoveTo(int, int) override {}
  void OnLine(CPoint, CPoint) override {}
  void OnPolyline(const CPoint*, int) override {}
  void OnPolygon(const CPoint*, int) override {}
  void OnPolyPolygon(const CPoint*, const int*, int) override {}
  void OnRectangle(const CRect&) override {}
  void OnEllipse(const CRect&) override {}
  void OnTextOut(int, int, const std::string&) override {}
};

// The drawing surface of an OpenGL rendering context.
class CRenderingContext {
public:
  virtual ~CRenderingContext() = default;
  virtual bool MakeCurrent(CDC& dc) = 0;
  // No context is current afterwards.
  virtual void ReleaseCurrent(CDC& dc) = 0;
  virtual void SwapBuffers(CDC& dc) = 0;
};
