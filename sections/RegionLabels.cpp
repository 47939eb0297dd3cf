/*
 * Turns the dimensions of a shape into calls of the region's DrawDimension, with the texts and
 * distances that the label mode asks for. The constructor fixes the text height, the step and the
 * plain format on which the later calls rest. Horizontal, Vertical, Aligned and AlignedThrough
 * reduce their arguments to the position of a line and meet in Draw; Rows feeds the first two from
 * a table.
 */
#include "sections/RegionLabels.h"

#include <cstdio>

#include "foundation/Units.h"

TRegionLabels::TRegionLabels(const TRegion& region, IDoubleDC& dc, int mode, double h, double spacing)
    : m_region(region), m_dc(dc)
{
  m_t = h == 0 ? TRegion::DefaultLabelHeight(dc) : h;
  m_mode = mode >= 1 && mode <= 4 ? mode : 1;
  // Mode 4 is stored as 3, so Names() covers both. The height must grow before m_s is taken from
  // it: h 2 with spacing 1 then gives a step of 5.
  if (m_mode == 4) {
    m_t *= 2.5;
    m_mode = 3;
  }
  m_s = m_t * spacing;
  m_unit = GetDisplayUnitFactor(uqLength);
  SetDecimals(TRegion::GetLabelDecimals());
}

void TRegionLabels::SetDecimals(int n)
{
  m_decimals = n;
  m_plain = NameFormat("%%.%df");
}

std::string TRegionLabels::NameFormat(const char* pattern) const
{
  char buffer[64];
  // Printing once puts the decimals in: with 3 of them, "D=%%.%df" becomes "D=%.3f", a format
  // still waiting for its value.
  std::snprintf(buffer, sizeof buffer, pattern, m_decimals);
  return buffer;
}

std::string TRegionLabels::Format(const char* pattern) const
{
  return m_mode == 2 ? NameFormat(pattern) : m_plain;
}

T2DPoint TRegionLabels::Foot(const T2DPoint& p, const T2DPoint& a, const T2DPoint& b)
{
  const T2DPoint d = b - a;
  const double l2 = d.GetSquaredLength();
  if (l2 == 0)
    return a;
  // t is not held to 0..1, so the foot may lie beyond a or b.
  const double t = ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / l2;
  return a + ScaleVector2D(t, d);
}

void TRegionLabels::Draw(const T2DPoint& p1, const T2DPoint& p2, int orientation, const T2DPoint& through,
                         double offset, const char* name, const std::string& format)
{
  // -1 leaves the choice to the mode; SetNames overrides it.
  const bool names = m_forceNames == -1 ? Names() : m_forceNames == 1;
  m_region.DrawDimension(m_dc, p1, p2, orientation, through, offset, m_t, names ? name : "", format);
}

void TRegionLabels::Horizontal(const T2DPoint& p1, const T2DPoint& p2, double y, const char* name,
                               const std::string& format)
{
  Draw(p1, p2, IRegionDimensionDrawer::kHorizontal, {p1.x, y}, 0, name, format);
}

void TRegionLabels::Vertical(const T2DPoint& p1, const T2DPoint& p2, double x, const char* name,
                             const std::string& format)
{
  Draw(p1, p2, IRegionDimensionDrawer::kVertical, {x, p1.y}, 0, name, format);
}

void TRegionLabels::Aligned(const T2DPoint& p1, const T2DPoint& p2, double steps, const char* name,
                            const std::string& format)
{
  Draw(p1, p2, IRegionDimensionDrawer::kAligned, p1, steps * m_s, name, format);
}

void TRegionLabels::AlignedThrough(const T2DPoint& p1, const T2DPoint& p2, const T2DPoint& through,
                                   const char* name, const std::string& format)
{
  const T2DPoint d = p2 - p1;
  const double l = d.Length();
  // The cross product over the length is the signed distance of the point from the line: (0,0) to
  // (4,0) through (0,-3) gives -12 / 4 = -3, on the right.
  const double offset = l > 0 ? (d.x * (through.y - p1.y) - d.y * (through.x - p1.x)) / l : 0;
  Draw(p1, p2, IRegionDimensionDrawer::kAligned, through, offset, name, format);
}

void TRegionLabels::Rows(std::initializer_list<TLabelRow> rows)
{
  // 103 is vertex 3 of contour 1, so a table reaches vertices 0 to 99 of a contour.
  auto vertex = [&](int k) { return V(k / 100, k % 100); };
  for (const TLabelRow& r : rows) {
    const T2DPoint ref = vertex(r.ref);
    const double step = r.k * m_s;
    const double y = r.side == 'b' ? ref.y - step : r.side == 'a' ? ref.y + step : ref.y;
    const double x = r.side == 'l' ? ref.x - step : r.side == 'r' ? ref.x + step : ref.x;
    const std::string format = r.pattern ? Format(r.pattern) : m_plain;
    if (r.orientation == 'H')
      Horizontal(vertex(r.a), vertex(r.b), y, r.name, format);
    else
      Vertical(vertex(r.a), vertex(r.b), x, r.name, format);
  }
}
