// The plan drawings through a drawing context that records what it is asked
// to draw, in world coordinates, over a recording device.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/RecordingDoubleDC.h"
#include "foundation/Units.h"
#include "graphics/DoubleDC.h"
#include "graphics/ViewState.h"
#include "platform/core/RecordingDC.h"
#include "slab/Area.h"
#include "slab/LabelLayout.h"
#include "slab/Load.h"
#include "slab/ViewSetting.h"

namespace {

struct PlanCall {
  std::string op;
  std::vector<double> v;
  std::string text;
};

class RecordingPlanDC : public TDoubleDC {
public:
  RecordingPlanDC(CDC* device, TViewState* view) : TDoubleDC(device, view, nullptr, nullptr) {}
  using TDoubleDC::DrawCircle;
  using TDoubleDC::DrawLine;

  int GetKind() const override { return kind; }

  void SetStyle(std::uint32_t colour, int lineType, int width) override
  {
    calls.push_back({"SetStyle", {double(colour), double(lineType), double(width)}, {}});
    // The style's own colour change is part of it.
    m_inStyle = true;
    TDoubleDC::SetStyle(colour, lineType, width);
    m_inStyle = false;
  }
  void SetColor(int kind, std::uint32_t colour) override
  {
    if (!m_inStyle)
      calls.push_back({"SetColor", {double(kind), double(colour)}, {}});
    TDoubleDC::SetColor(kind, colour);
  }
  void SelectStockObject(int object) override { calls.push_back({"Stock", {double(object)}, {}}); }
  void DrawLine(const T2DPoint& a, const T2DPoint& b) override
  {
    calls.push_back({"Line", {a.x, a.y, b.x, b.y}, {}});
  }
  void DrawLine(const T3DPoint& a, const T3DPoint& b) override
  {
    calls.push_back({"Line", {a.x, a.y, b.x, b.y}, {}});
  }
  void DrawRect(const T2DPoint& a, const T2DPoint& b) override
  {
    calls.push_back({"Rect", {a.x, a.y, b.x, b.y}, {}});
  }
  void FillRect(const T2DPoint& a, const T2DPoint& b) override
  {
    calls.push_back({"Fill", {a.x, a.y, b.x, b.y}, {}});
  }
  void DrawCircle(const T2DPoint& c, double r, bool filled) override
  {
    calls.push_back({"Circle", {c.x, c.y, r, double(filled)}, {}});
  }
  void DrawTextXYZ(double x, double y, double, const std::string& text) override
  {
    calls.push_back({"Text", {x, y}, text});
  }
  void DrawText(const T3DPoint& at, const std::string& text) override { DrawTextXYZ(at.x, at.y, at.z, text); }

  std::vector<PlanCall> Of(const std::string& op) const
  {
    std::vector<PlanCall> out;
    for (const PlanCall& c : calls)
      if (c.op == op)
        out.push_back(c);
    return out;
  }
  std::vector<PlanCall> calls;
  int kind = 0; // 3 measures, as a window measures its drawing to fit it

private:
  bool m_inStyle = false;
};

// A 500 × 500 pixel window over (-5, -5) .. (5, 5): 0.02 m per pixel.
class PlanDrawing : public ::testing::Test {
protected:
  PlanDrawing() : m_device(500, 500), m_dc(&m_device, &m_view)
  {
    EnsureSlabCatalogues();
    m_view.SetViewport(500, 500);
    T2DRect window(-5, -5, 5, 5);
    m_view.SetWindow(window, false);
  }

  // The window box of a drawn label: centred on its point, standing on it,
  // as large as the device measures its text.
  CRect DrawnBox(const PlanCall& text)
  {
    const CPoint at = m_view.WorldToWindow2D({text.v[0], text.v[1]});
    const CSize size = m_device.GetTextExtent(text.text);
    return CRect{at.x - size.cx / 2, at.y - size.cy, at.x + size.cx - size.cx / 2, at.y};
  }

  // The case numbers a load draws.
  template <class Load> std::vector<PlanCall> NumbersOf(const Load& load)
  {
    m_setting.Flags = TOrvnViewSetting::kLoadCases;
    m_dc.calls.clear();
    load.Draw(m_dc, m_setting);
    return m_dc.Of("Text");
  }

  TViewState m_view;
  CRecordingDC m_device;
  RecordingPlanDC m_dc;
  TOrvnViewSetting m_setting;
};

void ExpectValues(const std::vector<double>& got, const std::vector<double>& expected)
{
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], expected[i], 1e-12) << i;
}

TEST_F(PlanDrawing, SlabOutlineBoldThenDomesInsideTheSlab)
{
  TOrvnArea area; // 4 × 4 m, "Orvana H26-1B": 9 × 9 domes
  m_setting.Flags = TOrvnViewSetting::kDomes;
  area.Draw(m_dc, m_setting);
  ASSERT_GE(m_dc.calls.size(), 2u);
  ExpectValues(m_dc.calls[0].v, {double(0xFF000000), 0, 2});
  ExpectValues(m_dc.calls[1].v, {-2, -2, 2, 2});
  const auto lines = m_dc.Of("Line");
  // Nine per axis with the edge ones cut: the sides of the outer domes
  // (0.264575 from their centres at ±2.228) lie beyond the slab.
  ASSERT_FALSE(lines.empty());
  for (const PlanCall& l : lines)
    for (double c : l.v)
      EXPECT_LE(std::abs(c), 2 + 1e-12);
  EXPECT_EQ(m_dc.Of("Text").size(), 0u);
  EXPECT_EQ(m_dc.calls.back().op, "SetStyle");
  ExpectValues(m_dc.calls.back().v, {double(0xFF000000), 0, 0});
}

// Domes narrower than a few pixels would grey the whole plan over: the
// outline, cells and loads then stand alone. The 0.557 m module of the
// default dome is 27.9 pixels across at 0.02 m a pixel, 8.7 at 0.064 and
// 4.6 at 0.12.
TEST_F(PlanDrawing, DomesGiveWayWhereTheyWouldBeFewPixelsWide)
{
  const struct {
    double half; // of the window's side, m
    bool domes;
  } cases[] = {{5, true}, {16, true}, {30, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.half);
    T2DRect window(-c.half, -c.half, c.half, c.half);
    m_view.SetWindow(window, false);
    TOrvnArea area;
    ASSERT_EQ(area.SetSize(c.half, c.half), 1);
    area.RecalcDomeCentres();
    m_setting.Flags = TOrvnViewSetting::kDomes;
    m_dc.calls.clear();
    area.Draw(m_dc, m_setting);
    EXPECT_EQ(m_dc.Of("Line").empty(), !c.domes);
    // The outline, bold, in every case.
    ASSERT_GE(m_dc.calls.size(), 2u);
    ExpectValues(m_dc.calls[1].v, {-c.half / 2, -c.half / 2, c.half / 2, c.half / 2});
  }
}

TEST_F(PlanDrawing, SlabSizesInDisplayLengths)
{
  TAppUnitTables units;
  units.SetUnits(kProductBaseUnits, kFPSDisplayUnits);
  SetAppUnitTables(&units);
  TOrvnArea area;
  ASSERT_EQ(area.SetSize(6.096, 3.048), 1); // 20 × 10 ft
  m_setting.Flags = TOrvnViewSetting::kSlabDimensions;
  area.Draw(m_dc, m_setting);
  SetAppUnitTables(nullptr);
  std::vector<std::string> texts;
  for (const PlanCall& t : m_dc.Of("Text"))
    texts.push_back(t.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"20.00", "10.00"}));
}

TEST_F(PlanDrawing, AxesFromCornerOrCentre)
{
  TOrvnArea area;
  ASSERT_EQ(area.SetSize(6, 3), 1);
  for (int fromCentre : {0, 1}) {
    m_dc.calls.clear();
    m_setting.Flags = TOrvnViewSetting::kAxes | (fromCentre ? TOrvnViewSetting::kAxesFromCentre : 0);
    area.Draw(m_dc, m_setting);
    const double ox = fromCentre ? 0 : -3, oy = fromCentre ? 0 : -1.5;
    const auto lines = m_dc.Of("Line");
    ASSERT_GE(lines.size(), 2u);
    ExpectValues(lines[0].v, {ox, oy, ox + 1, oy}); // a third of the shorter side
    bool up = false;
    for (const PlanCall& l : lines)
      up |= l.v == std::vector<double>{ox, oy, ox, oy + 1};
    EXPECT_TRUE(up);
    EXPECT_EQ(m_dc.Of("Stock").back().v[0], double(NULL_BRUSH));
  }
}

TEST_F(PlanDrawing, CellLinesAndCaseNumbersAfterAnAnalysis)
{
  TOrvnGrid grid; // 4 × 4 cells
  const T2DRect rect(-2, -2, 2, 2);
  m_setting.Flags = TOrvnViewSetting::kCellCases;
  grid.Draw(m_dc, rect, m_setting);
  const auto lines = m_dc.Of("Line");
  ASSERT_EQ(lines.size(), 6u);
  ExpectValues(lines[0].v, {-1, -2, -1, 2});
  ExpectValues(lines[3].v, {-2, -1, 2, -1});
  ExpectValues(m_dc.calls[0].v, {double(0xFF000000), 1, 0});
  EXPECT_TRUE(m_dc.Of("Text").empty()); // not numbered before an analysis

  m_dc.calls.clear();
  grid.FirstLoadCase = 1;
  grid.Draw(m_dc, rect, m_setting);
  std::vector<std::string> numbers;
  for (const PlanCall& t : m_dc.Of("Text"))
    if (t.text != "A" && t.text != "B")
      numbers.push_back(t.text);
  ASSERT_EQ(numbers.size(), 16u);
  EXPECT_EQ(numbers.front(), "2");
  EXPECT_EQ(numbers.back(), "17");
  const auto texts = m_dc.Of("Text");
  const PlanCall& first =
      *std::find_if(texts.begin(), texts.end(), [](const PlanCall& t) { return t.text == "2"; });
  ExpectValues(first.v, {-1.5, -1.5});

  m_dc.calls.clear();
  m_setting.Flags = 0; // the flag hides them again
  grid.Draw(m_dc, rect, m_setting);
  EXPECT_TRUE(m_dc.Of("Text").empty());
}

TEST_F(PlanDrawing, RackBaysLegsAndTheCurrentOneBold)
{
  TOrvnRack rack;
  rack.BayCols = 2;
  rack.OriginX = -1;
  rack.OriginY = -0.5;
  rack.ListIndex = 3;
  rack.FirstLoadCase = 4;
  m_setting.Flags = TOrvnViewSetting::kLoadCases;
  m_setting.CurrentLoad = 3;
  rack.Draw(m_dc, m_setting);
  ExpectValues(m_dc.calls[0].v, {double(0x00FF00), 0, 2});
  const auto rects = m_dc.Of("Rect");
  ASSERT_EQ(rects.size(), 2u);
  ExpectValues(rects[1].v, {0, -0.5, 1, 0.5});
  const auto legs = m_dc.Of("Circle");
  ASSERT_EQ(legs.size(), 6u);
  ExpectValues(legs[5].v, {1, 0.5, 0.025, 0});
  const auto texts = m_dc.Of("Text");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].text, "6");
  ExpectValues(texts[1].v, {0.5, 0});

  m_dc.calls.clear();
  m_setting.Flags = TOrvnViewSetting::kGreyLoads;
  m_setting.CurrentLoad = 0;
  rack.Draw(m_dc, m_setting);
  ExpectValues(m_dc.calls[0].v, {double(0xC0C0C0), 0, 0});
  EXPECT_TRUE(m_dc.Of("Text").empty());
}

TEST_F(PlanDrawing, WheelFootprintsFilledOnlyWhenCurrent)
{
  TOrvnConcentrated wheels; // 1 row of 2, 1 m apart, 0.2 m tyres
  wheels.ListIndex = 0;
  m_setting.CurrentLoad = 0;
  wheels.Draw(m_dc, m_setting);
  ExpectValues(m_dc.calls[0].v, {double(0xFF0000), 0, 0});
  ASSERT_EQ(m_dc.calls[1].op, "SetColor");
  ExpectValues(m_dc.calls[1].v, {2, double(0xFF0000)});
  const auto fills = m_dc.Of("Fill");
  ASSERT_EQ(fills.size(), 2u);
  ExpectValues(fills[1].v, {0.9, -0.1, 1.1, 0.1});
  const auto lines = m_dc.Of("Line");
  ASSERT_EQ(lines.size(), 3u); // two columns of one wheel, one row
  ExpectValues(lines[2].v, {0, 0, 1, 0});

  m_dc.calls.clear();
  m_setting.CurrentLoad = 1;
  wheels.Draw(m_dc, m_setting);
  ASSERT_EQ(m_dc.calls[1].op, "Stock");

  // Over a 60 m window (0.12 m a pixel) the 0.2 m tyres would be under two
  // pixels: they are drawn six pixels (0.72 m) across, about their centres.
  T2DRect window(-30, -30, 30, 30);
  m_view.SetWindow(window, false);
  m_dc.calls.clear();
  wheels.Draw(m_dc, m_setting);
  const auto large = m_dc.Of("Fill");
  ASSERT_EQ(large.size(), 2u);
  ExpectValues(large[1].v, {1 - 0.36, -0.36, 1 + 0.36, 0.36});
}

// A rack's numbers are written after every bay and leg, so that no later
// bay line cuts through a number of the row below it.
TEST_F(PlanDrawing, RackNumbersComeAfterItsBaysAndLegs)
{
  TOrvnRack rack;
  rack.BayRows = 2;
  rack.BayCols = 3;
  rack.FirstLoadCase = 0;
  m_setting.Flags = TOrvnViewSetting::kLoadCases;
  rack.Draw(m_dc, m_setting);
  size_t lastShape = 0, firstText = m_dc.calls.size();
  for (size_t i = 0; i < m_dc.calls.size(); ++i) {
    const std::string& op = m_dc.calls[i].op;
    if (op == "Rect" || op == "Circle")
      lastShape = i;
    if (op == "Text")
      firstText = std::min(firstText, i);
  }
  EXPECT_EQ(m_dc.Of("Text").size(), 6u);
  EXPECT_LT(lastShape, firstText);
}

// A dense rack's numbers, drawn and measured as the device measures them
// (8 × 16 pixels a figure): bays of 0.2 m are 10 pixels wide, narrower than
// a number, yet no number covers another and all stay in the picture, near
// their bays (24 numbers need some 6000 square pixels around an 80 × 30
// pixel rack); one in the picture's corner as well.
TEST_F(PlanDrawing, DenseRackNumbersStayClearOfEachOther)
{
  const struct {
    double x, y;
  } origins[] = {{-1, -1}, {4.2, 4.6}, {-5, -5}};
  for (const auto& origin : origins) {
    SCOPED_TRACE(testing::Message() << origin.x << ", " << origin.y);
    TOrvnRack rack;
    rack.BayRows = 3;
    rack.BayCols = 8;
    rack.LegSpacingX = rack.LegSpacingY = 0.2;
    rack.OriginX = origin.x;
    rack.OriginY = origin.y;
    rack.FirstLoadCase = 0;
    const auto texts = NumbersOf(rack);
    ASSERT_EQ(texts.size(), 24u);
    std::vector<CRect> boxes;
    for (const PlanCall& t : texts) {
      boxes.push_back(DrawnBox(t));
      EXPECT_TRUE(BoxInside(boxes.back(), CRect{0, 0, 500, 500})) << t.text;
      // Its bay's centre, 10 pixels a bay from the rack's corner.
      const int k = std::stoi(t.text) - 1;
      const CPoint bay =
          m_view.WorldToWindow2D({origin.x + (k % 8 + 0.5) * 0.2, origin.y + (k / 8 + 0.5) * 0.2});
      const CRect& box = boxes.back();
      EXPECT_LT(std::hypot((box.left + box.right) / 2 - bay.x, box.bottom - bay.y), 160) << t.text;
    }
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(BoxesOverlap(boxes[i], boxes[j])) << texts[i].text << " over " << texts[j].text;
  }
}

// A window fits itself to what it draws by measuring it, pass after pass:
// the measure takes every number at its bay, however crowded, and places
// none (placing is the picture's work, once).
TEST_F(PlanDrawing, AMeasureTakesEveryNumberAtItsBay)
{
  TOrvnRack rack;
  rack.BayRows = 3;
  rack.BayCols = 8;
  rack.LegSpacingX = rack.LegSpacingY = 0.2;
  rack.OriginX = rack.OriginY = -1;
  rack.FirstLoadCase = 0;
  m_dc.kind = 3;
  const auto texts = NumbersOf(rack);
  ASSERT_EQ(texts.size(), 24u);
  for (const PlanCall& t : texts) {
    const int k = std::stoi(t.text) - 1;
    ExpectValues(t.v, {-1 + (k % 8 + 0.5) * 0.2, -1 + (k / 8 + 0.5) * 0.2});
  }
}

// Two dense racks 0.1 m apart (5 pixels) drawn in one picture, as the plan
// windows draw their loads with one list of placed numbers: no number of
// one rack covers a number of the other, nor a wheel's number beside them.
TEST_F(PlanDrawing, NeighbouringLoadsNumbersStayClearOfEachOther)
{
  TLabelPlacer placed;
  m_setting.Flags = TOrvnViewSetting::kLoadCases;
  m_setting.PlacedLabels = &placed;
  m_dc.calls.clear();
  TOrvnRack racks[2];
  for (int k = 0; k < 2; ++k) {
    racks[k].BayRows = 2;
    racks[k].BayCols = 6;
    racks[k].LegSpacingX = racks[k].LegSpacingY = 0.2;
    racks[k].OriginX = -1;
    racks[k].OriginY = -1 + k * 0.5;
    racks[k].FirstLoadCase = 12 * k;
    racks[k].Draw(m_dc, m_setting);
  }
  TOrvnConcentrated wheels;
  wheels.FirstLoadCase = 24;
  wheels.Draw(m_dc, m_setting);
  m_setting.PlacedLabels = nullptr;
  const auto texts = m_dc.Of("Text");
  ASSERT_EQ(texts.size(), 25u);
  EXPECT_EQ(placed.Placed().size(), 25u);
  std::vector<CRect> boxes;
  for (const PlanCall& t : texts) {
    boxes.push_back(DrawnBox(t));
    EXPECT_TRUE(BoxInside(boxes.back(), CRect{0, 0, 500, 500})) << t.text;
  }
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(BoxesOverlap(boxes[i], boxes[j])) << texts[i].text << " over " << texts[j].text;
}

// A wheel load's number stands clear of its tyres, drawn and measured as
// the device measures it (8 × 16 pixels a figure), inside the picture:
// over a 60 m window the wheels 1 m apart are 8 pixels apart and a number
// between them would cover both.
TEST_F(PlanDrawing, WheelNumberStandsClearOfTheTyres)
{
  for (const double half : {5.0, 30.0}) {
    SCOPED_TRACE(half);
    T2DRect window(-half, -half, half, half);
    m_view.SetWindow(window, false);
    TOrvnConcentrated wheels; // 1 row of 2, 1 m apart
    wheels.FirstLoadCase = 6;
    const auto texts = NumbersOf(wheels);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "7");
    const CRect box = DrawnBox(texts[0]);
    EXPECT_TRUE(BoxInside(box, CRect{0, 0, 500, 500}));
    for (const PlanCall& fill : m_dc.Of("Fill")) {
      const CPoint a = m_view.WorldToWindow2D({fill.v[0], fill.v[1]});
      const CPoint b = m_view.WorldToWindow2D({fill.v[2], fill.v[3]});
      const CRect tyre{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
      EXPECT_FALSE(BoxesOverlap(box, tyre)) << "tyre at " << tyre.left << ", " << tyre.top;
    }
  }
}

TEST(DomeSymbol, FullModuleAboutTheOrigin)
{
  EnsureSlabCatalogues();
  RecordingDoubleDC dc;
  GetDomeEntry(6).DrawSymbol(dc);
  std::vector<std::vector<double>> lines;
  for (const DrawCall& call : dc.calls)
    if (call.op == "DrawLine")
      lines.push_back(call.values);
  ASSERT_EQ(lines.size(), 8u);
  // Module 0.557: sides at ±0.2785, strokes from 0.0557 to 0.2228.
  ExpectValues(lines[0], {-0.2785, -0.2785, 0.2785, -0.2785});
  ExpectValues(lines[4], {0.0557, 0.0557, 0.2228, 0.2228});
  EXPECT_EQ(dc.calls.front().values[0], double(0x808080));
}

} // namespace
