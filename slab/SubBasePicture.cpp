#include "slab/SubBasePicture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr COLORREF kSlabColour = RGB(190, 190, 190);
constexpr COLORREF kMudColour = RGB(140, 140, 140);
constexpr COLORREF kAggregateColour = RGB(230, 215, 170);
constexpr COLORREF kSoilColour = RGB(170, 120, 70);
// The spread angle drawn, degrees from the horizontal (the usual 60).
constexpr double kPictureAngle = 60;

void Band(CDC& dc, int left, int top, int right, int bottom, COLORREF colour)
{
  CBrush brush(colour);
  CBrush* old = dc.SelectObject(&brush);
  dc.Rectangle(left, top, right, bottom);
  dc.SelectObject(old);
}

void Label(CDC& dc, int x, int y, const char* text)
{
  dc.SetTextAlign(TA_LEFT | TA_BOTTOM);
  dc.TextOut(x, y, text);
}

} // namespace

void DrawSubBasePicture(CDC& dc, const CRect& client)
{
  const int w = client.right - client.left, h = client.bottom - client.top;
  if (w < 40 || h < 40)
    return;
  const int left = client.left + 2, right = client.right - 2;
  // The layers keep their proportions in a tall control: the picture is
  // at most three quarters as high as wide, with the soil taking the rest.
  const double height = std::min(double(h), 0.75 * w);
  auto at = [&](double share) { return client.top + int(std::lround(height * share)); };
  const int slabTop = at(0.04), domeFoot = at(0.34), mudBottom = at(0.46), aggregateBottom = at(0.76);
  const int bottom = client.bottom - 2;

  CPen outline(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = dc.SelectObject(&outline);
  const int oldBk = dc.SetBkMode(TRANSPARENT);

  Band(dc, left, aggregateBottom, right, bottom, kSoilColour);
  Band(dc, left, mudBottom, right, aggregateBottom, kAggregateColour);
  Band(dc, left, domeFoot, right, mudBottom, kMudColour);
  Band(dc, left, slabTop, right, domeFoot, kSlabColour);

  // The domes: white arches standing on the mud slab, two modules wide.
  const int module = (right - left) / 2, archTop = at(0.14);
  CBrush white(RGB(255, 255, 255));
  CBrush* oldBrush = dc.SelectObject(&white);
  int foot = 0;
  for (int i = 0; i < 2; ++i) {
    const int x0 = left + i * module + module / 8, x1 = left + (i + 1) * module - module / 8;
    std::vector<CPoint> arch;
    const int steps = 16;
    for (int k = 0; k <= steps; ++k) {
      const double a = std::numbers::pi * k / steps;
      arch.push_back({x0 + int(std::lround((x1 - x0) * (1 - std::cos(a)) / 2)),
                      domeFoot - int(std::lround((domeFoot - archTop) * std::sin(a)))});
    }
    dc.Polygon(arch.data(), int(arch.size()));
    if (i == 0)
      foot = x1;
  }
  dc.SelectObject(oldBrush);

  // Soil hatch at 45 degrees, cut at the right edge.
  const int soil = bottom - aggregateBottom;
  for (int x = left; x < right; x += 8) {
    const int run = std::min(soil, right - x);
    dc.MoveTo(x, bottom);
    dc.LineTo(x + run, bottom - run);
  }

  // The load of the foot between the domes spreads through mud slab and
  // aggregate at the angle.
  const int footX = foot + module / 8;
  const double run = (aggregateBottom - domeFoot) / std::tan(kPictureAngle * std::numbers::pi / 180);
  CPen spread(PS_DASH, 1, RGB(200, 0, 0));
  dc.SelectObject(&spread);
  for (int side : {-1, 1}) {
    dc.MoveTo(footX, domeFoot);
    dc.LineTo(footX + side * int(std::lround(run)), aggregateBottom);
  }
  const int runEnd = std::min(footX + int(std::lround(run)) + 10, right);
  dc.MoveTo(footX, aggregateBottom);
  dc.LineTo(runEnd, aggregateBottom);
  dc.SelectObject(&outline);

  dc.SetTextColor(RGB(0, 0, 0));
  Label(dc, left + 4, mudBottom - 2, "Lean concrete");
  Label(dc, left + 4, aggregateBottom - 2, "Aggregate");
  // The angle's name beyond the horizontal, or at the right edge when the
  // control is too narrow for it there.
  const char* angle = "Angle";
  if (runEnd + 2 + dc.GetOutputTextExtent(angle).cx <= right) {
    Label(dc, runEnd + 2, aggregateBottom - 2, angle);
  } else {
    dc.SetTextAlign(TA_RIGHT | TA_BOTTOM);
    dc.TextOut(right, aggregateBottom + 2 + dc.GetOutputTextExtent(angle).cy, angle);
  }

  dc.SetBkMode(oldBk);
  dc.SelectObject(oldPen);
}
