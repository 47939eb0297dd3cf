/*
 * Writes GDI-style drawing calls as SVG text. The drawing methods append elements to the shared
 * m_body with the pen, brush, font and colours current at that moment, so a later change does not
 * touch what is already written. Elements stand in call order, which is also the order in which
 * SVG paints them. GetSvg puts the header and the closing tag around the body.
 */
#include "graphics/SvgDC.h"

#include <cstdio>
#include <cstdlib>

// The measure pointer is kept and must stay valid while text is measured; null selects the fixed
// estimate in GetTextExtent.
CSvgDC::CSvgDC(int width, int height, int widthHimetric, int heightHimetric, const CDC* measure)
    : m_width(width), m_height(height), m_widthHimetric(widthHimetric), m_heightHimetric(heightHimetric),
      m_measure(measure)
{
  m_clipBox = {0, 0, width, height};
}

std::string SvgColour(COLORREF colour)
{
  // Room for seven characters and the closing zero.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  return text;
}

// Serves text content and quoted attribute values alike. Going character by character, it does not
// escape the ampersand of an entity it has just inserted.
std::string XmlEscape(const std::string& text)
{
  std::string out;
  for (char c : text) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&apos;";
      break;
    default:
      out += c;
    }
  }
  return out;
}

CSize CSvgDC::GetTextExtent(const std::string& text) const
{
  if (m_measure)
    return m_measure->GetTextExtent(text);
  // Eight units a byte, so a text of three bytes gives 24 by 16.
  return {int(text.size()) * 8, 16};
}

std::string CSvgDC::Stroke() const
{
  const CPen* pen = GetCurrentPen();
  if (!pen || pen->m_style == PS_NULL)
    return " stroke=\"none\"";
  // A width of 0 is written as 1, because SVG draws no stroke of width 0.
  std::string s = " stroke=\"" + SvgColour(pen->m_colour) + "\" stroke-width=\"" +
                  std::to_string(pen->m_width > 1 ? pen->m_width : 1) + "\"";
  if (pen->m_style == PS_DASH)
    s += " stroke-dasharray=\"6 2\"";
  else if (pen->m_style == PS_DOT)
    s += " stroke-dasharray=\"1 2\"";
  else if (pen->m_style == PS_DASHDOT)
    s += " stroke-dasharray=\"6 2 1 2\"";
  else if (pen->m_style == PS_DASHDOTDOT)
    s += " stroke-dasharray=\"6 2 1 2 1 2\"";
  return s;
}

std::string CSvgDC::Fill() const
{
  const CBrush* brush = GetCurrentBrush();
  if (!brush || brush->m_style == BS_NULL)
    return " fill=\"none\"";
  return " fill=\"" + SvgColour(brush->m_colour) + "\" fill-rule=\"" +
         (GetPolyFillMode() == WINDING ? "nonzero" : "evenodd") + "\"";
}

namespace {

void Points(std::ostream& out, const CPoint* points, int count)
{
  for (int i = 0; i < count; ++i)
    out << (i ? " " : "") << points[i].x << ',' << points[i].y;
}

} // namespace

void CSvgDC::OnLine(CPoint from, CPoint to)
{
  m_body << "<line x1=\"" << from.x << "\" y1=\"" << from.y << "\" x2=\"" << to.x << "\" y2=\"" << to.y
         << "\"" << Stroke() << "/>\n";
}

void CSvgDC::OnPolyline(const CPoint* points, int count)
{
  m_body << "<polyline points=\"";
  Points(m_body, points, count);
  // Without fill="none" SVG would fill the area a polyline encloses.
  m_body << "\" fill=\"none\"" << Stroke() << "/>\n";
}

void CSvgDC::OnPolygon(const CPoint* points, int count)
{
  m_body << "<polygon points=\"";
  Points(m_body, points, count);
  m_body << "\"" << Fill() << Stroke() << "/>\n";
}

void CSvgDC::OnPolyPolygon(const CPoint* points, const int* counts, int polygons)
{
  // One path holds all the rings, so the fill rule works across them and an inner ring can cut a
  // hole. Counts 4 and 3 take points 0 to 3 and 4 to 6.
  m_body << "<path d=\"";
  for (int p = 0; p < polygons; ++p) {
    for (int i = 0; i < counts[p]; ++i)
      m_body << (i ? " L" : "M") << points[i].x << ',' << points[i].y;
    m_body << " Z ";
    points += counts[p];
  }
  m_body << "\"" << Fill() << Stroke() << "/>\n";
}

void CSvgDC::OnRectangle(const CRect& r)
{
  m_body << "<rect x=\"" << r.left << "\" y=\"" << r.top << "\" width=\"" << r.right - r.left
         << "\" height=\"" << r.bottom - r.top << "\"" << Fill() << Stroke() << "/>\n";
}

void CSvgDC::OnEllipse(const CRect& r)
{
  m_body << "<ellipse cx=\"" << (r.left + r.right) / 2.0 << "\" cy=\"" << (r.top + r.bottom) / 2.0
         << "\" rx=\"" << (r.right - r.left) / 2.0 << "\" ry=\"" << (r.bottom - r.top) / 2.0 << "\"" << Fill()
         << Stroke() << "/>\n";
}

void CSvgDC::OnTextOut(int x, int y, const std::string& text)
{
  const int align = GetTextAlign();
  // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so the wider values
  // are compared whole and tested first.
  const char* anchor = (align & TA_CENTER) == TA_CENTER ? "middle" : (align & TA_RIGHT) ? "end" : "start";
  const char* baseline = (align & TA_BASELINE) == TA_BASELINE ? "alphabetic"
                         : (align & TA_BOTTOM)                ? "text-after-edge"
                                                              : "text-before-edge";
  const CFont* font = GetCurrentFont();
  // GDI heights may be negative, so the sign is dropped; no font or a height of 0 gives 12.
  const int size = font && font->m_logFont.lfHeight ? std::abs(font->m_logFont.lfHeight) : 12;
  const std::string face = font && font->m_logFont.lfFaceName[0] ? font->m_logFont.lfFaceName : "sans-serif";
  m_body << "<text x=\"" << x << "\" y=\"" << y << "\" font-family=\"" << XmlEscape(face) << "\" font-size=\""
         << size << "\" text-anchor=\"" << anchor << "\" dominant-baseline=\"" << baseline << "\" fill=\""
         << SvgColour(GetTextColor()) << "\">" << XmlEscape(text) << "</text>\n";
}

std::string CSvgDC::GetSvg() const
{
  std::ostringstream out;
  // Hundredths of a millimetre over 100 give the shown size, 2540 making 25.4 mm, while viewBox
  // keeps the body's coordinates in pixels.
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << m_widthHimetric / 100.0 << "mm\" height=\""
      << m_heightHimetric / 100.0 << "mm\" viewBox=\"0 0 " << m_width << ' ' << m_height << "\">\n"
      << m_body.str() << "</svg>\n";
  return out.str();
}
