// A device that writes what is drawn on it as an SVG picture: the
// scalable form of a picture copied to the clipboard, sized in
// hundredths of a millimetre like the pictures of other programs.
#pragma once

#include <sstream>
#include <string>

#include "platform/core/DrawDevice.h"

class CSvgDC : public CDC {
public:
  // Pixels of the drawing and the picture's size in 0.01 mm. Text is
  // measured on `measure` when given, else as 8 x 16 pixels a character.
  CSvgDC(int width, int height, int widthHimetric, int heightHimetric, const CDC* measure = nullptr);

  CSize GetTextExtent(const std::string& text) const override;
  // The whole document.
  std::string GetSvg() const;

protected:
  void OnMoveTo(int, int) override {}
  void OnLine(CPoint from, CPoint to) override;
  void OnPolyline(const CPoint* points, int count) override;
  void OnPolygon(const CPoint* points, int count) override;
  void OnPolyPolygon(const CPoint* points, const int* counts, int polygons) override;
  void OnRectangle(const CRect& r) override;
  void OnEllipse(const CRect& r) override;
  void OnTextOut(int x, int y, const std::string& text) override;

private:
  std::string Stroke() const;
  std::string Fill() const;

  int m_width, m_height, m_widthHimetric, m_heightHimetric;
  const CDC* m_measure;
  std::ostringstream m_body;
};

// "#rrggbb" of a colour.
std::string SvgColour(COLORREF colour);
// Text with the five XML characters escaped.
std::string XmlEscape(const std::string& text);
