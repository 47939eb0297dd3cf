// The slab plan: outline, dimensions, domes, load cells, axes and loads.
#include <algorithm>
#include <memory>
#include <cstdio>
#include <vector>
#include <string>

#include "foundation/NumString.h"
#include "foundation/Units.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawHelpers.h"
#include "graphics/TextFont.h"
#include "graphics/ViewState.h"
#include "slab/Area.h"
#include "slab/LabelLayout.h"
#include "slab/Load.h"
#include "slab/ViewSetting.h"

namespace {

constexpr std::uint32_t kOwnColour = 0xFF000000;
constexpr std::uint32_t kAxesColour = 0x0000FF;
constexpr std::uint32_t kRackColour = 0x00FF00;
constexpr std::uint32_t kWheelColour = 0xFF0000;
constexpr std::uint32_t kGreyColour = 0xC0C0C0;
// Text height of the plan's labels in pixels.
constexpr double kLabelPixels = 12;
// Domes narrower than this many pixels would only grey the plan over:
// the outline, the cells and the loads then stand alone.
constexpr double kSmallestDomePixels = 6;
// Tyre footprints are drawn at least this many pixels across, so that the
// wheels of a large slab stay in sight.
constexpr double kSmallestFootprintPixels = 6;
// The drawing context that only measures what is drawn.
constexpr int kMeasuringContext = 3;

double PixelSize(const TDoubleDC& dc)
{
  return dc.GetViewState()->GetScaleX();
}

void ResetStyle(TDoubleDC& dc)
{
  dc.SetStyle(kOwnColour, 0, 0);
}

// Labels of load cases: "Arial", 10 pixels, centred on the point, on a
// white ground of their own (legible over the loads of a large slab).
class CaseLabels {
public:
  explicit CaseLabels(TDoubleDC& dc) : m_dc(dc), m_previous(dc.GetSelectedFont())
  {
    const double pixel = dc.GetViewState()->GetScaleY();
    m_font.Create("Arial", TTextFont::kindGdi, 10 * pixel, pixel, 0, 0, dc.GetDC());
    dc.SelectFont(&m_font);
    m_align = dc.SetTextAlign(TA_CENTER | TA_BASELINE);
    if (CDC* device = dc.GetDC()) {
      m_mode = device->SetBkMode(OPAQUE);
      m_ground = device->SetBkColor(0xFFFFFF);
    }
  }
  ~CaseLabels()
  {
    if (CDC* device = m_dc.GetDC()) {
      device->SetBkColor(m_ground);
      device->SetBkMode(m_mode);
    }
    m_dc.SetTextAlign(m_align);
    m_dc.SelectFont(m_previous);
  }
  void Draw(const T2DPoint& at, int number) { m_dc.DrawTextXYZ(at.x, at.y, 0, Text(number)); }
  // Each label near its point but clear of the boxes (in the plan's
  // coordinates), of the labels before it and of those already placed
  // (which it joins), inside the picture.
  void DrawClearOf(const std::vector<std::pair<T2DPoint, int>>& labels, const std::vector<T2DRect>& keepClear,
                   TLabelPlacer* placed)
  {
    CDC* device = m_dc.GetDC();
    TViewState* view = m_dc.GetViewState();
    // A measure of the picture takes each number at its point: where a
    // number is moved to lies inside the frame, which the measure sets.
    if (!device || !view || m_dc.GetKind() == kMeasuringContext) {
      for (const auto& [at, number] : labels)
        Draw(at, number);
      return;
    }
    CRect frame;
    device->GetClipBox(frame);
    std::vector<CRect> avoid;
    for (const T2DRect& r : keepClear) {
      const CPoint a = view->WorldToWindow2D({r.x1, r.y1}), b = view->WorldToWindow2D({r.x2, r.y2});
      avoid.push_back(
          CRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1});
    }
    std::vector<SLabelRequest> requests;
    for (const auto& [at, number] : labels) {
      // Digits stand on the baseline: the box ends there.
      const CSize size = device->GetTextExtent(Text(number));
      const CPoint p = view->WorldToWindow2D(at);
      requests.push_back({CPoint{p.x, p.y - size.cy}, size});
    }
    TLabelPlacer own;
    const std::vector<CRect> boxes = (placed ? placed : &own)->Place(frame, requests, avoid);
    for (size_t i = 0; i < labels.size(); ++i) {
      const CRect& box = boxes[i];
      const SLabelRequest& asked = requests[i];
      // A label left where it was asked stands on its own point.
      if (box.left == asked.anchor.x - asked.size.cx / 2 && box.top == asked.anchor.y) {
        Draw(labels[i].first, labels[i].second);
        continue;
      }
      const T2DPoint place = view->WindowToWorld2D(CPoint{(box.left + box.right) / 2, box.bottom});
      m_dc.DrawTextXYZ(place.x, place.y, 0, Text(labels[i].second));
    }
  }

private:
  static std::string Text(int number) { return std::to_string(number); }

  TDoubleDC& m_dc;
  TTextFont m_font;
  TTextFont* m_previous;
  int m_align;
  int m_mode = 0;
  COLORREF m_ground = 0;
};

} // namespace

void TOrvnArea::Draw(TDoubleDC& dc, const TOrvnViewSetting& view) const
{
  const T2DRect rect = GetRect();
  dc.SetStyle(kOwnColour, 0, 2);
  dc.DrawRectRecord(rect);
  dc.SetStyle(kOwnColour, 0, 0);
  if (view.Flags & TOrvnViewSetting::kSlabDimensions) {
    const double h = kLabelPixels * PixelSize(dc);
    const double length = GetDisplayUnitFactor(uqLength);
    DrawLinearDimension(&dc, {rect.x1, rect.y1}, {rect.x2, rect.y1}, {0, rect.y1 - 3 * h}, 0, h, 1,
                        std::string(CNumString(SizeX * length)), "", 1);
    DrawLinearDimension(&dc, {rect.x1, rect.y1}, {rect.x1, rect.y2}, {rect.x1 - 3 * h, 0}, 0, h, 2,
                        std::string(CNumString(SizeY * length)), "", 1);
  }
  if ((view.Flags & TOrvnViewSetting::kDomes) &&
      std::min(GetDome().ModuleX, GetDome().ModuleY) >= kSmallestDomePixels * PixelSize(dc)) {
    const TOrvanaObject& dome = GetDome();
    for (double x : DomeCentresX)
      for (double y : DomeCentresY)
        dome.DrawPlanSymbol(dc, {x, y}, rect);
  }
  if (view.Flags & TOrvnViewSetting::kLoadCells)
    Grid.Draw(dc, rect, view);
  if (view.Flags & TOrvnViewSetting::kAxes) {
    const double length = std::min(SizeX, SizeY) / 3;
    const T2DPoint origin =
        (view.Flags & TOrvnViewSetting::kAxesFromCentre) ? T2DPoint(0, 0) : T2DPoint(rect.x1, rect.y1);
    dc.SetStyle(kAxesColour, 0, 0);
    dc.SetColor(2, kAxesColour);
    const T2DPoint tipX(origin.x + length, origin.y), tipY(origin.x, origin.y + length);
    dc.DrawLine(origin, tipX);
    DrawArrowHead(&dc, tipX, {1, 0}, 4, 0);
    dc.DrawLine(origin, tipY);
    DrawArrowHead(&dc, tipY, {0, 1}, 4, 0);
    dc.SelectStockObject(NULL_BRUSH);
  }
  ResetStyle(dc);
}

void TOrvnGrid::Draw(TDoubleDC& dc, const T2DRect& rect, const TOrvnViewSetting& view) const
{
  const double w = rect.GetWidth() / Cols, h = rect.GetHeight() / Rows;
  dc.SetStyle(kOwnColour, 1, 0);
  for (int i = 1; i < Cols; ++i)
    dc.DrawLine({rect.x1 + i * w, rect.y1}, {rect.x1 + i * w, rect.y2});
  for (int j = 1; j < Rows; ++j)
    dc.DrawLine({rect.x1, rect.y1 + j * h}, {rect.x2, rect.y1 + j * h});
  dc.SetStyle(kOwnColour, 0, 0);
  if (FirstLoadCase == -1 || !(view.Flags & TOrvnViewSetting::kCellCases))
    return;
  const double t = kLabelPixels * PixelSize(dc) / 2;
  DrawLinearDimension(&dc, {rect.x1, rect.y1}, {rect.x1 + w, rect.y1}, {0, rect.y1 - 3 * t}, 0, 2 * t, 1, "A",
                      "", 1);
  DrawLinearDimension(&dc, {rect.x1, rect.y1}, {rect.x1, rect.y1 + h}, {rect.x1 - 3 * t, 0}, 0, 2 * t, 2, "B",
                      "", 1);
  CaseLabels labels(dc);
  for (int r = 0; r < Rows; ++r)
    for (int c = 0; c < Cols; ++c)
      labels.Draw({rect.x1 + (c + 0.5) * w, rect.y1 + (r + 0.5) * h}, FirstLoadCase + r * Cols + c + 1);
}

void TOrvnRack::Draw(TDoubleDC& dc, const TOrvnViewSetting& view) const
{
  const bool grey = view.Flags & TOrvnViewSetting::kGreyLoads;
  dc.SetStyle(grey ? kGreyColour : kRackColour, 0, view.CurrentLoad == ListIndex ? 2 : 0);
  dc.SelectStockObject(NULL_BRUSH);
  if (grey)
    dc.SetColor(2, kGreyColour);
  for (int i = 0; i < BayRows; ++i)
    for (int j = 0; j < BayCols; ++j) {
      const T2DPoint a(OriginX + j * LegSpacingX, OriginY + i * LegSpacingY);
      dc.DrawRect(a, {a.x + LegSpacingX, a.y + LegSpacingY});
    }
  for (int i = 0; i <= BayRows; ++i)
    for (int j = 0; j <= BayCols; ++j)
      dc.DrawCircle(T2DPoint(OriginX + j * LegSpacingX, OriginY + i * LegSpacingY), 0.025, false);
  // The numbers last: a bay drawn after a label would cut through it.
  if ((view.Flags & TOrvnViewSetting::kLoadCases) && FirstLoadCase != -1) {
    // Bays narrower than their numbers: the numbers make room for each
    // other.
    std::vector<std::pair<T2DPoint, int>> numbers;
    for (int i = 0; i < BayRows; ++i)
      for (int j = 0; j < BayCols; ++j)
        numbers.push_back({{OriginX + (j + 0.5) * LegSpacingX, OriginY + (i + 0.5) * LegSpacingY},
                           FirstLoadCase + i * BayCols + j + 1});
    CaseLabels(dc).DrawClearOf(numbers, {}, view.PlacedLabels);
  }
  ResetStyle(dc);
}

void TOrvnConcentrated::Draw(TDoubleDC& dc, const TOrvnViewSetting& view) const
{
  const bool grey = view.Flags & TOrvnViewSetting::kGreyLoads;
  dc.SetStyle(grey ? kGreyColour : kWheelColour, 0, 0);
  if (view.CurrentLoad == ListIndex)
    dc.SetColor(2, kWheelColour);
  else
    dc.SelectStockObject(NULL_BRUSH);
  if (grey)
    dc.SetColor(2, kGreyColour);
  std::vector<T2DPoint> centres;
  GetWheelCentres(centres);
  const double least = kSmallestFootprintPixels * PixelSize(dc);
  const double hx = std::max(TyreX, least) / 2, hy = std::max(TyreY, least) / 2;
  std::vector<T2DRect> footprints;
  for (const T2DPoint& c : centres) {
    dc.FillRect({c.x - hx, c.y - hy}, {c.x + hx, c.y + hy});
    footprints.push_back(T2DRect(c.x - hx, c.y - hy, c.x + hx, c.y + hy));
  }
  for (int j = 0; j < WheelCols; ++j)
    dc.DrawLine(centres[static_cast<size_t>(j)],
                centres[static_cast<size_t>((WheelRows - 1) * WheelCols + j)]);
  for (int i = 0; i < WheelRows; ++i)
    dc.DrawLine(centres[static_cast<size_t>(i * WheelCols)],
                centres[static_cast<size_t>(i * WheelCols + WheelCols - 1)]);
  if ((view.Flags & TOrvnViewSetting::kLoadCases) && FirstLoadCase != -1) {
    const T2DPoint& first = centres.front();
    const T2DPoint& last = centres.back();
    CaseLabels(dc).DrawClearOf({{{(first.x + last.x) / 2, (first.y + last.y) / 2}, FirstLoadCase + 1}},
                               footprints, view.PlacedLabels);
  }
  ResetStyle(dc);
}
