/*
 * Turns drawing calls into plain text so that tests can compare them as strings. Each drawing,
 * selection or state override appends one line to `calls`, in the order the calls arrive, and
 * nothing is drawn. A test can take Count() before an action and pass it to Calls() afterwards to
 * get just the lines that action added.
 */
#include "platform/core/RecordingDC.h"

#include <cstdio>

namespace {

std::string Points(const CPoint* points, int count)
{
  std::string s;
  for (int i = 0; i < count; ++i) {
    if (i)
      s += ' ';
    s += std::to_string(points[i].x) + ',' + std::to_string(points[i].y);
  }
  return s;
}

} // namespace

// Pads to six digits, so 255 gives "0x0000FF"; a 32-bit value needs at most eight, which the
// buffer holds.
std::string FormatColour(COLORREF colour)
{
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", unsigned(colour));
  return text;
}

CRecordingDC::CRecordingDC(int width, int height)
{
  m_clipBox = {0, 0, width, height};
}

// Works from the length in bytes and ignores the selected font: "abc" is 24 by 16, an empty text 0
// by 16.
CSize CRecordingDC::GetTextExtent(const std::string& text) const
{
  return {int(text.size()) * 8, 16};
}

std::vector<std::string> CRecordingDC::Calls(size_t from) const
{
  // A start at or past the end gives an empty list; past the end, the iterator range below would
  // be invalid.
  if (from >= calls.size())
    return {};
  return {calls.begin() + std::ptrdiff_t(from), calls.end()};
}

void CRecordingDC::OnMoveTo(int x, int y)
{
  calls.push_back("MoveTo(" + std::to_string(x) + ',' + std::to_string(y) + ')');
}

// Only the end point is recorded; the start does not appear in the line.
void CRecordingDC::OnLine(CPoint, CPoint to)
{
  calls.push_back("LineTo(" + std::to_string(to.x) + ',' + std::to_string(to.y) + ')');
}

void CRecordingDC::OnPolyline(const CPoint* points, int count)
{
  calls.push_back("Polyline(" + Points(points, count) + ')');
}

void CRecordingDC::OnPolygon(const CPoint* points, int count)
{
  calls.push_back("Polygon(" + Points(points, count) + ')');
}

void CRecordingDC::OnPolyPolygon(const CPoint* points, const int* counts, int polygons)
{
  std::string s = "PolyPolygon(";
  for (int i = 0; i < polygons; ++i) {
    if (i)
      s += " | ";
    s += Points(points, counts[i]);
    // `points` holds the polygons back to back: with counts 3 and 4, the second one starts at
    // index 3.
    points += counts[i];
  }
  calls.push_back(s + ')');
}

void CRecordingDC::OnRectangle(const CRect& r)
{
  calls.push_back("Rectangle(" + std::to_string(r.left) + ',' + std::to_string(r.top) + ',' +
                  std::to_string(r.right) + ',' + std::to_string(r.bottom) + ')');
}

void CRecordingDC::OnEllipse(const CRect& r)
{
  calls.push_back("Ellipse(" + std::to_string(r.left) + ',' + std::to_string(r.top) + ',' +
                  std::to_string(r.right) + ',' + std::to_string(r.bottom) + ')');
}

void CRecordingDC::OnTextOut(int x, int y, const std::string& text)
{
  calls.push_back("TextOut(" + std::to_string(x) + ',' + std::to_string(y) + ",\"" + text + "\")");
}

void CRecordingDC::OnSelectPen(const CPen& pen)
{
  calls.push_back("SelectPen(" + std::to_string(pen.m_style) + ',' + std::to_string(pen.m_width) + ',' +
                  FormatColour(pen.m_colour) + ')');
}

void CRecordingDC::OnSelectBrush(const CBrush& brush)
{
  calls.push_back("SelectBrush(" + std::to_string(brush.m_style) + ',' + FormatColour(brush.m_colour) + ')');
}

void CRecordingDC::OnSelectFont(const CFont& font)
{
  calls.push_back("SelectFont(" + std::string(font.m_logFont.lfFaceName) + ',' +
                  std::to_string(font.m_logFont.lfHeight) + ',' +
                  std::to_string(font.m_logFont.lfEscapement) + ')');
}

void CRecordingDC::OnStateChange(const char* what, std::int64_t value)
{
  // As a std::string the name compares by its characters, not its address. The two colours are
  // written in hexadecimal, other values in decimal.
  const std::string name = what;
  if (name == "SetTextColor" || name == "SetBkColor")
    calls.push_back(name + '(' + FormatColour(COLORREF(value)) + ')');
  else
    calls.push_back(name + '(' + std::to_string(value) + ')');
}
