#include "RasterDC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

CRasterDC::CRasterDC(int width, int height, COLORREF background)
    : m_width(width), m_height(height), m_pixels(size_t(width) * size_t(height), background)
{
  m_clipBox = {0, 0, width, height};
}

void CRasterDC::Plot(int x, int y, COLORREF c)
{
  if (x >= 0 && y >= 0 && x < m_width && y < m_height)
    m_pixels[size_t(y) * size_t(m_width) + size_t(x)] = c;
}

// Bresenham, without the last pixel.
void CRasterDC::Segment(CPoint a, CPoint b, COLORREF c)
{
  int x = a.x, y = a.y;
  const int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
  const int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
  int err = dx + dy;
  while (!(x == b.x && y == b.y)) {
    Plot(x, y, c);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void CRasterDC::OnLine(CPoint from, CPoint to)
{
  if (GetCurrentPen()->m_style != PS_NULL)
    Segment(from, to, GetCurrentPen()->m_colour);
}

void CRasterDC::OnPolyline(const CPoint* points, int count)
{
  for (int i = 0; i + 1 < count; ++i)
    OnLine(points[i], points[i + 1]);
}

void CRasterDC::Fill(const CPoint* points, const int* counts, int polygons)
{
  if (GetCurrentBrush()->m_style == BS_NULL)
    return;
  const COLORREF c = GetCurrentBrush()->m_colour;
  int ymin = m_height, ymax = -1, total = 0;
  for (int k = 0; k < polygons; ++k)
    total += counts[k];
  for (int i = 0; i < total; ++i) {
    ymin = std::min(ymin, points[i].y);
    ymax = std::max(ymax, points[i].y);
  }
  ymin = std::max(ymin, 0);
  ymax = std::min(ymax, m_height - 1);
  struct Crossing {
    double x;
    int dir;
  };
  std::vector<Crossing> xs;
  for (int y = ymin; y <= ymax; ++y) {
    const double yc = y + 0.5;
    xs.clear();
    const CPoint* ring = points;
    for (int k = 0; k < polygons; ++k) {
      const int n = counts[k];
      for (int i = 0; i < n; ++i) {
        const CPoint a = ring[i], b = ring[(i + 1) % n];
        if ((a.y <= yc) != (b.y <= yc))
          xs.push_back({a.x + (yc - a.y) * (b.x - a.x) / double(b.y - a.y), b.y > a.y ? 1 : -1});
      }
      ring += n;
    }
    std::sort(xs.begin(), xs.end(), [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
    int winding = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      winding += xs[i].dir;
      const bool inside = GetPolyFillMode() == WINDING ? winding != 0 : (i % 2) == 0;
      if (!inside)
        continue;
      for (int x = int(std::ceil(xs[i].x - 0.5)); x + 0.5 < xs[i + 1].x; ++x)
        Plot(x, y, c);
    }
  }
}

void CRasterDC::OnPolygon(const CPoint* points, int count)
{
  Fill(points, &count, 1);
  for (int i = 0; i < count; ++i)
    OnLine(points[i], points[(i + 1) % count]);
}

void CRasterDC::OnPolyPolygon(const CPoint* points, const int* counts, int polygons)
{
  Fill(points, counts, polygons);
  for (int k = 0; k < polygons; ++k) {
    for (int i = 0; i < counts[k]; ++i)
      OnLine(points[i], points[(i + 1) % counts[k]]);
    points += counts[k];
  }
}

void CRasterDC::OnRectangle(const CRect& r)
{
  if (GetCurrentBrush()->m_style != BS_NULL)
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        Plot(x, y, GetCurrentBrush()->m_colour);
  const CPoint corners[4] = {
      {r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
  for (int i = 0; i < 4; ++i)
    OnLine(corners[i], corners[(i + 1) % 4]);
}

void CRasterDC::OnEllipse(const CRect& r)
{
  const double cx = (r.left + r.right - 1) / 2.0, cy = (r.top + r.bottom - 1) / 2.0;
  const double rx = (r.right - r.left - 1) / 2.0, ry = (r.bottom - r.top - 1) / 2.0;
  if (GetCurrentBrush()->m_style != BS_NULL)
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (rx > 0 && ry > 0 && std::pow((x - cx) / rx, 2) + std::pow((y - cy) / ry, 2) <= 1.0)
          Plot(x, y, GetCurrentBrush()->m_colour);
  if (GetCurrentPen()->m_style == PS_NULL)
    return;
  const int steps = 8 * int(rx + ry + 8);
  for (int i = 0; i < steps; ++i) {
    const double a = 2 * M_PI * i / steps;
    Plot(int(std::lround(cx + rx * std::cos(a))), int(std::lround(cy + ry * std::sin(a))),
         GetCurrentPen()->m_colour);
  }
}

std::vector<std::uint8_t> CRasterDC::Rgb() const
{
  std::vector<std::uint8_t> rgb(m_pixels.size() * 3);
  for (size_t i = 0; i < m_pixels.size(); ++i) {
    rgb[3 * i] = std::uint8_t(GetRValue(m_pixels[i]));
    rgb[3 * i + 1] = std::uint8_t(GetGValue(m_pixels[i]));
    rgb[3 * i + 2] = std::uint8_t(GetBValue(m_pixels[i]));
  }
  return rgb;
}

int CountUnmatched(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width,
                   int height, COLORREF background, int radius)
{
  auto at = [&](const std::vector<std::uint8_t>& img, int x, int y) {
    const std::uint8_t* p = &img[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return RGB(p[0], p[1], p[2]);
  };
  int unmatched = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const COLORREF c = at(a, x, y);
      if (c == background)
        continue;
      bool found = false;
      for (int dy = -radius; dy <= radius && !found; ++dy)
        for (int dx = -radius; dx <= radius && !found; ++dx) {
          const int u = x + dx, v = y + dy;
          found = u >= 0 && v >= 0 && u < width && v < height && at(b, u, v) == c;
        }
      unmatched += found ? 0 : 1;
    }
  return unmatched;
}
