/*
 * Implements the part of a device context that does not depend on the device. Drawing calls take
 * logical coordinates, convert them with ToDevice or LPtoDP and hand pixels to the hooks of a
 * derived class; in MM_TEXT the two units are equal. Selected pens, brushes and fonts are kept as
 * pointers, starting with stock objects the device owns. Fonts go through RealizeFont, since their
 * height depends on the mapping mode as coordinates do.
 */
#include "platform/core/DrawDevice.h"

#include <algorithm>
#include <vector>

// Each device owns its own set, so a stock pointer returned by SelectObject must not be used after
// the device is gone.
struct CDC::StockObjects {
  CPen whitePen{PS_SOLID, 0, 0xFFFFFF};
  CPen blackPen{PS_SOLID, 0, 0x000000};
  CPen nullPen{PS_NULL, 0, 0};
  // Indexed by WHITE_BRUSH (0) to BLACK_BRUSH (4), so the order must follow those constants.
  CBrush brushes[5] = {CBrush(0xFFFFFF), CBrush(0xC0C0C0), CBrush(0x808080), CBrush(0x404040),
                       CBrush(0x000000)};
  CBrush nullBrush{BS_NULL, 0};
  CFont systemFont;
  CFont guiFont;

  StockObjects()
  {
    LOGFONT lf;
    lf.lfHeight = -16;
    lf.lfWeight = FW_NORMAL;
    systemFont.CreateFontIndirect(lf);
    lf.lfHeight = -11;
    guiFont.CreateFontIndirect(lf);
  }
};

CDC::CDC() : m_stock(std::make_unique<StockObjects>())
{
  // Set directly, without the hooks: a virtual call here would not reach the derived class, so a
  // device is not told of these defaults.
  m_pen = &m_stock->blackPen;
  m_brush = &m_stock->brushes[WHITE_BRUSH];
  m_font = &m_stock->systemFont;
}

CDC::~CDC() = default;

CPen* CDC::SelectObject(CPen* pen)
{
  if (!pen)
    return nullptr;
  CPen* previous = m_pen;
  m_pen = pen;
  OnSelectPen(*pen);
  return previous;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
  if (!brush)
    return nullptr;
  CBrush* previous = m_brush;
  m_brush = brush;
  OnSelectBrush(*brush);
  return previous;
}

CFont* CDC::SelectObject(CFont* font)
{
  if (!font)
    return nullptr;
  CFont* previous = m_font;
  m_font = font;
  RealizeFont();
  return previous;
}

// The replaced object is not returned, so a caller that wants it back reads GetCurrentPen,
// GetCurrentBrush or GetCurrentFont first.
bool CDC::SelectStockObject(int object)
{
  StockObjects& s = *m_stock;
  switch (object) {
  case WHITE_BRUSH:
  case LTGRAY_BRUSH:
  case GRAY_BRUSH:
  case DKGRAY_BRUSH:
  case BLACK_BRUSH:
    SelectObject(&s.brushes[object]);
    return true;
  case NULL_BRUSH:
    SelectObject(&s.nullBrush);
    return true;
  case WHITE_PEN:
    SelectObject(&s.whitePen);
    return true;
  case BLACK_PEN:
    SelectObject(&s.blackPen);
    return true;
  case NULL_PEN:
    SelectObject(&s.nullPen);
    return true;
  case SYSTEM_FONT:
    SelectObject(&s.systemFont);
    return true;
  case DEFAULT_GUI_FONT:
    SelectObject(&s.guiFont);
    return true;
  default:
    return false;
  }
}

CPoint CDC::MoveTo(int x, int y)
{
  // The position is kept in logical units, so LineTo converts its start again under the mode then
  // in force.
  const CPoint previous = m_position;
  m_position = {x, y};
  const CPoint d = ToDevice(x, y);
  OnMoveTo(d.x, d.y);
  return previous;
}

void CDC::LineTo(int x, int y)
{
  const CPoint from = m_position;
  m_position = {x, y};
  OnLine(ToDevice(from.x, from.y), ToDevice(x, y));
}

void CDC::Polyline(const CPoint* points, int count)
{
  if (!points || count < 2)
    return;
  if (m_mapMode == MM_TEXT)
    return OnPolyline(points, count);
  std::vector<CPoint> d(points, points + count);
  LPtoDP(d.data(), count);
  OnPolyline(d.data(), count);
}

void CDC::Polygon(const CPoint* points, int count)
{
  if (!points || count < 2)
    return;
  if (m_mapMode == MM_TEXT)
    return OnPolygon(points, count);
  std::vector<CPoint> d(points, points + count);
  LPtoDP(d.data(), count);
  OnPolygon(d.data(), count);
}

void CDC::PolyPolygon(const CPoint* points, const int* counts, int polygons)
{
  if (!points || !counts || polygons <= 0)
    return;
  if (m_mapMode == MM_TEXT)
    return OnPolyPolygon(points, counts, polygons);
  int total = 0;
  // The polygons lie one after another in points, so counts of 3 and 4 need 7 converted points.
  // The counts themselves do not change.
  for (int i = 0; i < polygons; ++i)
    total += counts[i];
  std::vector<CPoint> d(points, points + total);
  LPtoDP(d.data(), total);
  OnPolyPolygon(d.data(), counts, polygons);
}

void CDC::Rectangle(int left, int top, int right, int bottom)
{
  // MM_TWIPS flips y, which can swap the edges: top 0 and bottom 1440 become 0 and -96 at 96
  // pixels per inch. Sorting puts the smaller value first for the hook.
  const CPoint a = ToDevice(left, top), b = ToDevice(right, bottom);
  OnRectangle({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
}

void CDC::Ellipse(int left, int top, int right, int bottom)
{
  const CPoint a = ToDevice(left, top), b = ToDevice(right, bottom);
  OnEllipse({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
}

void CDC::TextOut(int x, int y, const std::string& text)
{
  const CPoint d = ToDevice(x, y);
  OnTextOut(d.x, d.y, text);
}

// Mapping modes ------------------------------------------------------------

namespace {

// a * b / c rounded to the nearest, as the device conversions round.
int MulDivRound(long long a, long long b, long long c)
{
  const long long p = a * b;
  // Halves round away from zero for both signs: at 96 pixels per inch 8 twips give (768 + 720) /
  // 1440 = 1 and -8 give -1, while 7 give 0.
  return static_cast<int>(p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c));
}

} // namespace

int CDC::SetMapMode(int mode)
{
  const int previous = m_mapMode;
  // A mode other than MM_TWIPS counts as MM_TEXT.
  m_mapMode = mode == MM_TWIPS ? MM_TWIPS : MM_TEXT;
  if (m_mapMode != previous) {
    OnStateChange("SetMapMode", m_mapMode);
    RealizeFont();
  }
  return previous;
}

int CDC::GetDeviceCaps(int) const
{
  return 96;
}

CPoint CDC::ToDevice(int x, int y) const
{
  CPoint p{x, y};
  LPtoDP(&p);
  return p;
}

void CDC::LPtoDP(CPoint* points, int count) const
{
  if (m_mapMode != MM_TWIPS)
    return;
  const int dx = GetDeviceCaps(LOGPIXELSX), dy = GetDeviceCaps(LOGPIXELSY);
  // At 96 pixels per inch (720, 1440) becomes (48, -96).
  for (int i = 0; i < count; ++i)
    points[i] = {MulDivRound(points[i].x, dx, 1440), -MulDivRound(points[i].y, dy, 1440)};
}

void CDC::DPtoLP(CPoint* points, int count) const
{
  if (m_mapMode != MM_TWIPS)
    return;
  const int dx = GetDeviceCaps(LOGPIXELSX), dy = GetDeviceCaps(LOGPIXELSY);
  // One pixel is 15 twips at 96 pixels per inch, so a logical x of 20 converted to pixels and back
  // comes out as 15.
  for (int i = 0; i < count; ++i)
    points[i] = {MulDivRound(points[i].x, 1440, dx), -MulDivRound(points[i].y, 1440, dy)};
}

CSize CDC::GetOutputTextExtent(const std::string& text) const
{
  const CSize d = GetTextExtent(text);
  if (m_mapMode != MM_TWIPS)
    return d;
  return {MulDivRound(d.cx, 1440, GetDeviceCaps(LOGPIXELSX)), MulDivRound(d.cy, 1440, GetDeviceCaps(LOGPIXELSY))};
}

void CDC::GetTextMetrics(TEXTMETRIC& metrics) const
{
  metrics = TEXTMETRIC{};
  OnGetTextMetrics(metrics);
  if (m_mapMode != MM_TWIPS)
    return;
  const int dy = GetDeviceCaps(LOGPIXELSY);
  for (int* v : {&metrics.tmHeight, &metrics.tmAscent, &metrics.tmDescent, &metrics.tmInternalLeading,
                 &metrics.tmExternalLeading})
    *v = MulDivRound(*v, 1440, dy);
}

void CDC::OnGetTextMetrics(TEXTMETRIC& metrics) const
{
  const int h = GetTextExtent("X").cy;
  metrics.tmHeight = h;
  // A height of 16 gives 12 above and 4 below; taking the descent as the rest keeps the sum exact.
  metrics.tmAscent = h * 4 / 5;
  metrics.tmDescent = h - metrics.tmAscent;
}

// Starts from m_font, which stays in logical units, so repeated mode changes do not add up
// rounding errors. At 96 pixels per inch a height of -240 twips becomes -16 pixels.
void CDC::RealizeFont()
{
  if (m_mapMode == MM_TEXT) {
    OnSelectFont(*m_font);
    return;
  }
  // Font heights are logical units too: the device gets pixels.
  m_deviceFont = *m_font;
  LOGFONT& lf = m_deviceFont.m_logFont;
  lf.lfHeight = MulDivRound(lf.lfHeight, GetDeviceCaps(LOGPIXELSY), 1440);
  lf.lfWidth = MulDivRound(lf.lfWidth, GetDeviceCaps(LOGPIXELSX), 1440);
  OnSelectFont(m_deviceFont);
}

// Like the setters after it, stores the value and then calls the hook, even when nothing changed;
// SetMapMode by contrast reports real changes only.
int CDC::SetTextAlign(int align)
{
  const int previous = m_textAlign;
  m_textAlign = align;
  OnStateChange("SetTextAlign", align);
  return previous;
}

COLORREF CDC::SetTextColor(COLORREF colour)
{
  const COLORREF previous = m_textColour;
  m_textColour = colour;
  OnStateChange("SetTextColor", colour);
  return previous;
}

COLORREF CDC::SetBkColor(COLORREF colour)
{
  const COLORREF previous = m_bkColour;
  m_bkColour = colour;
  OnStateChange("SetBkColor", colour);
  return previous;
}

int CDC::SetBkMode(int mode)
{
  const int previous = m_bkMode;
  m_bkMode = mode;
  OnStateChange("SetBkMode", mode);
  return previous;
}

int CDC::SetPolyFillMode(int mode)
{
  const int previous = m_fillMode;
  m_fillMode = mode;
  OnStateChange("SetPolyFillMode", mode);
  return previous;
}

int CDC::SetROP2(int rop)
{
  const int previous = m_rop2;
  m_rop2 = rop;
  OnStateChange("SetROP2", rop);
  return previous;
}

// A device that leaves m_clipBox unset reports NULLREGION, since a default rectangle is empty.
int CDC::GetClipBox(CRect& box) const
{
  box = m_clipBox;
  return box.IsRectEmpty() ? NULLREGION : SIMPLEREGION;
}
