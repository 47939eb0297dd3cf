// A device context that rasterises into an RGB image, as a device would:
// lines without their last pixel, polygons filled at pixel centres under
// the fill mode and outlined with the pen, rectangles with exclusive right
// and bottom. Pen styles draw solid; text is not drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/DrawDevice.h"

class CRasterDC : public CDC {
public:
  CRasterDC(int width, int height, COLORREF background = 0xFFFFFF);

  CSize GetTextExtent(const std::string& text) const override { return {int(text.size()) * 8, 16}; }
  COLORREF Pixel(int x, int y) const { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }
  // Red, green, blue bytes, rows from the top.
  std::vector<std::uint8_t> Rgb() const;
  int Width() const { return m_width; }
  int Height() const { return m_height; }

protected:
  void OnMoveTo(int, int) override {}
  void OnLine(CPoint from, CPoint to) override;
  void OnPolyline(const CPoint* points, int count) override;
  void OnPolygon(const CPoint* points, int count) override;
  void OnPolyPolygon(const CPoint* points, const int* counts, int polygons) override;
  void OnRectangle(const CRect& r) override;
  void OnEllipse(const CRect& r) override;
  void OnTextOut(int, int, const std::string&) override {}

private:
  void Plot(int x, int y, COLORREF c);
  void Segment(CPoint a, CPoint b, COLORREF c);
  void Fill(const CPoint* points, const int* counts, int polygons);

  int m_width;
  int m_height;
  std::vector<COLORREF> m_pixels;
};

// Pixels of `a` that differ from the background and have no pixel of the
// same colour within `radius` in `b`.
int CountUnmatched(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width,
                   int height, COLORREF background, int radius);
