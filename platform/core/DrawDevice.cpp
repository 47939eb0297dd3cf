#include "platform/core/DrawDevice.h"

struct CDC::StockObjects {
  CPen whitePen{PS_SOLID, 0, 0xFFFFFF};
  CPen blackPen{PS_SOLID, 0, 0x000000};
  CPen nullPen{PS_NULL, 0, 0};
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
  OnSelectFont(*font);
  return previous;
}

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
  const CPoint previous = m_position;
  m_position = {x, y};
  OnMoveTo(x, y);
  return previous;
}

void CDC::LineTo(int x, int y)
{
  const CPoint from = m_position;
  m_position = {x, y};
  OnLine(from, m_position);
}

void CDC::Polyline(const CPoint* points, int count)
{
  if (points && count >= 2)
    OnPolyline(points, count);
}

void CDC::Polygon(const CPoint* points, int count)
{
  if (points && count >= 2)
    OnPolygon(points, count);
}

void CDC::PolyPolygon(const CPoint* points, const int* counts, int polygons)
{
  if (points && counts && polygons > 0)
    OnPolyPolygon(points, counts, polygons);
}

void CDC::Rectangle(int left, int top, int right, int bottom)
{
  OnRectangle({left, top, right, bottom});
}

void CDC::Ellipse(int left, int top, int right, int bottom)
{
  OnEllipse({left, top, right, bottom});
}

void CDC::TextOut(int x, int y, const std::string& text)
{
  OnTextOut(x, y, text);
}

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

int CDC::GetClipBox(CRect& box) const
{
  box = m_clipBox;
  return box.IsRectEmpty() ? NULLREGION : SIMPLEREGION;
}
