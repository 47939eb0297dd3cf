// The SVG device of scalable copies: shapes with the selected pen and
// brush, text escaped for XML.
#include <gtest/gtest.h>

#include "graphics/SvgDC.h"

TEST(SvgDC, ShapesTakeThePenAndBrush)
{
  CSvgDC dc(200, 100, 5292, 2646);
  CPen pen(PS_DASH, 2, 0x0000FF);
  CBrush brush(0x00FF00);
  dc.SelectObject(&pen);
  dc.SelectObject(&brush);
  const CPoint tri[3] = {{0, 0}, {10, 0}, {5, 8}};
  dc.Polygon(tri, 3);
  dc.SelectStockObject(NULL_PEN);
  dc.SelectStockObject(HOLLOW_BRUSH);
  dc.Rectangle(1, 2, 11, 22);
  dc.SetTextAlign(TA_CENTER | TA_BOTTOM);
  dc.TextOut(5, 6, "a<b & \"c\"");
  const std::string svg = dc.GetSvg();
  EXPECT_NE(svg.find("width=\"52.92mm\" height=\"26.46mm\" viewBox=\"0 0 200 100\""), std::string::npos);
  EXPECT_NE(
      svg.find("<polygon points=\"0,0 10,0 5,8\" fill=\"#00ff00\" fill-rule=\"evenodd\" stroke=\"#ff0000\" "
               "stroke-width=\"2\" stroke-dasharray=\"6 2\"/>"),
      std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<rect x=\"1\" y=\"2\" width=\"10\" height=\"20\" fill=\"none\" stroke=\"none\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find("text-anchor=\"middle\" dominant-baseline=\"text-after-edge\""), std::string::npos);
  EXPECT_NE(svg.find(">a&lt;b &amp; &quot;c&quot;</text>"), std::string::npos);
  dc.SelectStockObject(BLACK_PEN);
  dc.SelectStockObject(WHITE_BRUSH);
}
