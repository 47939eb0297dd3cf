// The beam drawn in its local frame: what reaches the model's space through
// the view's matrix, the local-axis symbol, diagrams of a shown component,
// and the snap points a pick finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "../support/ToolOutput.h"
#include "DrawFixtures.h"
#include "FakeFilter.h"
#include "LegendBands.h"
#include "WorldRecorder.h"
#include "femodel/Beam.h"
#include "femodel/BeamProperty.h"
#include "femodel/FemViewSetting.h"
#include "femodel/ModelFem.h"
#include "foundation/GeometryTypes.h"
#include "foundation/Polygon.h"
#include "foundation/Units.h"
#include "foundation/ViewMapping.h"
#include "graphics/ColorScale.h"
#include "sections/Region.h"
#include "sections/Section.h"

namespace {

// A beam along +X from the origin, 4 long: axis 1 (0, 0, -1), axis 2
// (0, 1, 0); node 2 at (2, 3, 0) is a reference point for the line.
struct XBeam {
  TModelFem model;
  TBeam beam{0, 1, -1, -1, 0, 0.0};
  XBeam()
  {
    model.Init("m");
    model.SetOwnershipMask(fmNodes);
    model.GetNodes() = {new TNode(0, 0, 0), new TNode(4, 0, 0), new TNode(2, 3, 0)};
    beam.ComputeLength();
    beam.ComputeLocalAxes();
    beam.SetFlags(beam.GetFlags() | efVisible);
  }
};

// The program-wide diagram switch and line style, set for one test and put
// back.
struct DiagramSwitches {
  DiagramSwitches(int fill, int hatched) : m_fill(g_fillBeamDiagrams), m_style(BeamDiagramLineStyle())
  {
    g_fillBeamDiagrams = fill;
    BeamDiagramLineStyle() = hatched;
  }
  ~DiagramSwitches()
  {
    g_fillBeamDiagrams = m_fill;
    BeamDiagramLineStyle() = m_style;
  }
  int m_fill, m_style;
};

// A simply supported 4 m span under q = 2 (display lengths v): M(x) =
// q x (L - x) / 2 = x (4 - x) at the nine stations k L / 8, in green.
StationComponent SimpleSpanMoment(double v)
{
  StationComponent c;
  c.m_colour = 0x00FF00;
  for (int k = 0; k <= 8; ++k) {
    const double x = 4.0 * k / 8;
    c.stations.push_back(x * v);
    c.upper.push_back(x * (4 - x));
  }
  return c;
}

} // namespace

TEST(BeamDrawing, AxisLineThroughTheLocalFrameWithOffsets)
{
  XBeam b;
  b.beam.m_offsets = T2DPoint(0.1, 0.2);
  CFemViewSetting settings;
  WorldRecorder dc;
  const TTrfMatrix before = dc.GetViewState()->GetCurrentMatrix();
  EXPECT_EQ(b.beam.DrawBeam(&dc, 4, &settings), 1);
  ASSERT_EQ(dc.lines.size(), 1u);
  const double v = GetDisplayUnitFactor(0);
  // Offsets along axis 1 (0, 0, -1) and axis 2 (0, 1, 0).
  ExpectNear(dc.lines[0].a, T3DPoint(0, 0.2 * v, -0.1 * v));
  ExpectNear(dc.lines[0].b, T3DPoint(4 * v, 0.2 * v, -0.1 * v));
  const TTrfMatrix& after = dc.GetViewState()->GetCurrentMatrix();
  EXPECT_TRUE(std::equal(after.m, after.m + 16, before.m));

  // The rubber band: one inverting line from end to end, the device's
  // raster operation and the entity colour given back.
  WorldRecorder band;
  const int rop = band.GetDC()->GetROP2();
  ASSERT_NE(rop, R2_NOTXORPEN);
  EXPECT_EQ(b.beam.DrawBeam(&band, 0x200, &settings), 1);
  ASSERT_EQ(band.lines.size(), 1u);
  EXPECT_EQ(band.lines[0].rop, R2_NOTXORPEN);
  EXPECT_EQ(band.lines[0].colour, 0xFF0000u);
  ExpectNear(band.lines[0].b, T3DPoint(4 * v, 0, 0));
  EXPECT_EQ(band.GetDC()->GetROP2(), rop);
  EXPECT_EQ(band.colours.back(), 0xFF000000u);

  settings.BeamResultStyle.flags = 0x80;
  WorldRecorder hidden;
  EXPECT_EQ(b.beam.DrawBeam(&hidden, 4, &settings), 0);
  EXPECT_TRUE(hidden.lines.empty());
}

TEST(BeamDrawing, LocalAxesAtMidLengthAndTheReferenceLine)
{
  XBeam b;
  CFemViewSetting settings;
  settings.BeamResultStyle.flags = 0x44;
  settings.BeamResultStyle.axisSymbolSize = 20;
  WorldRecorder dc;
  b.beam.DrawBeam(&dc, 4, &settings);
  const double v = GetDisplayUnitFactor(0);
  ASSERT_EQ(dc.lines.size(), 1u + 8u); // axis line, the symbol's eight strokes
  const T3DPoint mid(2 * v, 0, 0);
  for (size_t i = 1; i < dc.lines.size(); ++i)
    EXPECT_EQ(dc.lines[i].colour, 0x808080u);
  ExpectNear(dc.lines[1].a, mid);
  ExpectNear(dc.lines[1].b, T3DPoint(2 * v, 0, -20)); // axis 1, 20 long
  ExpectNear(dc.lines[4].b, T3DPoint(2 * v, 4, -24)); // the numeral at (1.2, 0.2) s
  ExpectNear(dc.lines[6].b, T3DPoint(2 * v, 20, 0));  // axis 2

  b.beam.m_refNode = 2;
  WorldRecorder withRef;
  b.beam.DrawBeam(&withRef, 4, &settings);
  ASSERT_EQ(withRef.lines.size(), 10u);
  ExpectNear(withRef.lines.back().a, mid);
  ExpectNear(withRef.lines.back().b, T3DPoint(2 * v, 3 * v, 0));
  EXPECT_EQ(withRef.lines.back().colour, settings.BeamResultStyle.refLineColour);
}

TEST(BeamDrawing, DiagramsOfAShownComponent)
{
  XBeam b;
  const double v = GetDisplayUnitFactor(0);
  StationComponent c;
  c.m_colour = 0x00FF00;
  CFemViewSetting settings;
  settings.ShownBeamResult = &c;
  DiagramSwitches singleLine(0, 0);

  // One curve: the strip and the two end lines; values along axis 2.
  c.stations = {0, 2 * v, 4 * v};
  c.upper = {1, -2, 3};
  WorldRecorder one;
  b.beam.DrawBeam(&one, 0, &settings);
  ASSERT_EQ(one.lines.size(), 4u);
  ExpectNear(one.lines[0].a, T3DPoint(0, 1, 0));
  ExpectNear(one.lines[0].b, T3DPoint(2 * v, -2, 0));
  ExpectNear(one.lines[3].a, T3DPoint(4 * v, 0, 0));
  ExpectNear(one.lines[3].b, T3DPoint(4 * v, 3, 0));
  for (const auto& line : one.lines)
    EXPECT_EQ(line.colour, 0x00FF00u);

  // Two curves: the upper one's positive part and the lower one's negative
  // part, each split where it crosses the axis, and a closing line at each
  // station.
  c.flags = sdDiagram | sdBothCurves;
  c.stations = {0, 2 * v};
  c.upper = {1, -1};
  c.lower = {-1, 1};
  WorldRecorder two;
  b.beam.DrawBeam(&two, 0, &settings);
  ASSERT_EQ(two.lines.size(), 4u);
  ExpectNear(two.lines[0].a, T3DPoint(0, 1, 0));
  ExpectNear(two.lines[0].b, T3DPoint(v, 0, 0));
  ExpectNear(two.lines[1].a, T3DPoint(0, -1, 0));
  ExpectNear(two.lines[1].b, T3DPoint(v, 0, 0));
  ExpectNear(two.lines[3].a, T3DPoint(2 * v, 1, 0));
  ExpectNear(two.lines[3].b, T3DPoint(2 * v, -1, 0));

  // A component of the other plane draws along axis 1 (0, 0, -1) turned.
  c.flags = sdDiagram;
  c.m_flags = 0x20000;
  c.upper = {1, 1};
  c.lower.clear();
  WorldRecorder other;
  b.beam.DrawBeam(&other, 0, &settings);
  ASSERT_FALSE(other.lines.empty());
  ExpectNear(other.lines[0].a, T3DPoint(0, 0, 1));
  const TTrfMatrix& after = other.GetViewState()->GetCurrentMatrix();
  EXPECT_EQ(after.m[0], 1.0);
  EXPECT_EQ(after.m[12], 0.0);

  // A body in two colours: half the axis each.
  c.flags = 1;
  c.colours = {0x0000FF, 0xFF0000};
  WorldRecorder body;
  b.beam.DrawBeam(&body, 0, &settings);
  ASSERT_EQ(body.lines.size(), 2u);
  EXPECT_EQ(body.lines[0].colour, 0x0000FFu);
  ExpectNear(body.lines[0].b, T3DPoint(2 * v, 0, 0));
  EXPECT_EQ(body.lines[1].colour, 0xFF0000u);
}

namespace {

void ExpectFill(const WorldRecorder::Fill& fill, const std::vector<T3DPoint>& points, std::uint32_t colour)
{
  ASSERT_EQ(fill.points.size(), points.size());
  for (size_t i = 0; i < points.size(); ++i)
    ExpectNear(fill.points[i], points[i]);
  EXPECT_EQ(fill.colour, colour);
}

} // namespace

// An 8-band legend over 0..2 (bands 0.25 wide); diagram scale 2 and a
// reversed component: the legend sees -value / 2.
TEST(BeamDrawing, LegendColoursOfGradedLinesAndStationBands)
{
  XBeam b;
  const double v = GetDisplayUnitFactor(0);
  StationComponent c;
  c.m_flags = 0x10000;
  CFemViewSetting settings;
  settings.ShownBeamResult = &c;
  settings.BeamResultStyle.DiagramScale = 2;
  settings.CreateLegends(nullptr);
  settings.GetSettingLegend()->SetScale(8, 0, 2);

  // Graded line at 0.1, 0.6 and 1.9: bands 0, 2, 7, each station's colour
  // reaching half-way to the next. It replaces the body.
  c.flags = sdBodyPlain | sdGradedLine;
  c.colours = {0x123456};
  c.stations = {0, 2 * v, 4 * v};
  c.upper = {-0.2, -1.2, -3.8};
  WorldRecorder graded;
  b.beam.DrawBeam(&graded, 0, &settings);
  ASSERT_EQ(graded.lines.size(), 4u);
  const std::uint32_t expected[4] = {kBandColours[0], kBandColours[2], kBandColours[2], kBandColours[7]};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(graded.lines[i].colour, expected[i]);
    ExpectNear(graded.lines[i].a, T3DPoint(v * double(i), 0, 0));
    ExpectNear(graded.lines[i].b, T3DPoint(v * double(i + 1), 0, 0));
  }
  // The line colour goes back to the entity's after the last station.
  const auto last = std::find(graded.colours.begin(), graded.colours.end(), kBandColours[7]);
  ASSERT_NE(last, graded.colours.end());
  ASSERT_NE(last + 1, graded.colours.end());
  EXPECT_EQ(last[1], 0xFF000000u);

  // Station bands: each station's two abscissae in turn; the band reaches
  // the value times the scale, reversed, coloured by the value itself.
  c.flags = sdStationBands;
  c.stations = {0, v, v, 4 * v};
  c.upper = {0.3, 1.0};
  WorldRecorder bands;
  b.beam.DrawBeam(&bands, 0, &settings);
  ASSERT_EQ(bands.fills.size(), 2u);
  ExpectFill(bands.fills[0], {{0, 0, 0}, {0, -0.6, 0}, {v, -0.6, 0}, {v, 0, 0}}, kBandColours[1]);
  ExpectFill(bands.fills[1], {{v, 0, 0}, {v, -2, 0}, {4 * v, -2, 0}, {4 * v, 0, 0}}, kBandColours[4]);

  // Without a legend neither draws.
  settings.DeleteOwnedObjects();
  for (int flags : {sdGradedLine, sdStationBands}) {
    c.flags = flags;
    WorldRecorder none;
    b.beam.DrawBeam(&none, 0, &settings);
    EXPECT_TRUE(none.lines.empty() && none.fills.empty()) << flags;
  }
}

namespace {

// The LINE entities of a DXF file as ezdxf reads them.
std::vector<std::pair<T3DPoint, T3DPoint>> DxfLines(const std::string& path)
{
  std::istringstream out(ToolOutput::Output(
      "/usr/bin/python3 -c \"import ezdxf, sys\n"
      "for e in ezdxf.readfile(sys.argv[1]).modelspace().query('LINE'): print(*e.dxf.start, *e.dxf.end)\" '" +
      path + "' 2>&1"));
  std::vector<std::pair<T3DPoint, T3DPoint>> lines;
  T3DPoint a, b;
  while (out >> a.x >> a.y >> a.z >> b.x >> b.y >> b.z)
    lines.emplace_back(a, b);
  return lines;
}

} // namespace

// A simply supported 4 m span under q = 2: M(x) = q x (L - x) / 2 = x (4 - x)
// at the nine stations k L / 8. A single line closes the curve at its two
// ends; the hatched style draws a line from the axis at every station,
// L / 8 apart, each as long as the moment there. It is the default. The
// lines are recorded as drawn and written to a DXF file read by ezdxf.
TEST(BeamDrawing, HatchedDiagramHasALineAtEveryStation)
{
  XBeam b;
  const double v = GetDisplayUnitFactor(0);
  StationComponent c = SimpleSpanMoment(v);
  CFemViewSetting settings;
  settings.ShownBeamResult = &c;
  EXPECT_EQ(BeamDiagramLineStyle(), 1);
  const struct {
    int style;
    std::vector<int> hatchStations;
  } cases[] = {{0, {0, 8}}, {1, {0, 1, 2, 3, 4, 5, 6, 7, 8}}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.style);
    DiagramSwitches style(0, t.style);
    WorldRecorder dc;
    b.beam.DrawBeam(&dc, 0, &settings);
    // The curve's eight pieces, then the lines from the axis.
    ASSERT_EQ(dc.lines.size(), 8u + t.hatchStations.size());
    for (size_t i = 0; i < 8; ++i)
      ExpectNear(dc.lines[i].b, T3DPoint(c.stations[i + 1], c.upper[i + 1], 0));
    for (size_t j = 0; j < t.hatchStations.size(); ++j) {
      const auto& line = dc.lines[8 + j];
      const double x = 0.5 * t.hatchStations[j];
      ExpectNear(line.a, T3DPoint(x * v, 0, 0));
      ExpectNear(line.b, T3DPoint(x * v, x * (4 - x), 0));
      EXPECT_EQ(line.colour, 0x00FF00u);
    }
  }
  ASSERT_EQ(BeamDiagramLineStyle(), 1);
  // The middle hatch line is qL^2/8 long.
  WorldRecorder hatched;
  b.beam.DrawBeam(&hatched, 0, &settings);
  EXPECT_NEAR(hatched.lines[8 + 4].b.y, 2.0 * 16 / 8, 1e-12);

  // Written to a DXF file: the curve's eight pieces and a LINE from the
  // axis at each of the nine stations, L/8 apart.
  if (std::system("/usr/bin/python3 -c 'import ezdxf' > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-ezdxf is not installed";
  const std::string path = ::testing::TempDir() + "hatched-diagram.dxf";
  WriteBeamDxf(b.beam, 0, settings, path);
  const auto lines = DxfLines(path);
  std::vector<std::pair<T3DPoint, T3DPoint>> rising;
  for (const auto& line : lines)
    if (std::fabs(line.first.y) < 1e-9 && std::fabs(line.first.x - line.second.x) < 1e-9)
      rising.push_back(line);
  EXPECT_EQ(lines.size(), 8u + 9u);
  ASSERT_EQ(rising.size(), 9u);
  for (size_t k = 0; k < rising.size(); ++k) {
    const double x = 0.5 * double(k);
    EXPECT_NEAR(rising[k].first.x, x * v, 1e-6) << k;
    EXPECT_NEAR(rising[k].second.y, x * (4 - x), 1e-6) << k;
  }
  std::remove(path.c_str());
}

TEST(BeamDrawing, FilledDiagramWithLinesAtEveryStation)
{
  XBeam b;
  const double v = GetDisplayUnitFactor(0);
  StationComponent c;
  c.m_colour = 0x00FF00;
  c.stations = {0, 2 * v, 4 * v};
  c.upper = {1, -2, 3};
  CFemViewSetting settings;
  settings.ShownBeamResult = &c;
  DiagramSwitches on(1, 1);
  WorldRecorder dc;
  b.beam.DrawBeam(&dc, 0, &settings);
  // One quadrilateral per interval in colour 255, between axis and curve.
  ASSERT_EQ(dc.fills.size(), 2u);
  ExpectFill(dc.fills[0], {{0, 0, 0}, {0, 1, 0}, {2 * v, -2, 0}, {2 * v, 0, 0}}, 255);
  ExpectFill(dc.fills[1], {{2 * v, 0, 0}, {2 * v, -2, 0}, {4 * v, 3, 0}, {4 * v, 0, 0}}, 255);
  // The area's outline from axis to axis, then the curve and a line at
  // each of the three stations in the component's colour.
  ASSERT_EQ(dc.lines.size(), 4u + 2u + 3u);
  ExpectNear(dc.lines[0].a, T3DPoint(0, 0, 0));
  ExpectNear(dc.lines[3].b, T3DPoint(4 * v, 0, 0));
  for (size_t i = 6; i < 9; ++i) {
    EXPECT_EQ(dc.lines[i].colour, 0x00FF00u);
    ExpectNear(dc.lines[i].a, T3DPoint(2 * v * double(i - 6), 0, 0));
  }
  ExpectNear(dc.lines[7].b, T3DPoint(2 * v, -2, 0));

  // A single station fills nothing.
  c.stations = {0};
  c.upper = {1};
  WorldRecorder single;
  b.beam.DrawBeam(&single, 0, &settings);
  EXPECT_TRUE(single.fills.empty());
}

namespace {

// A force whose largest value is 12.5 at x = 1 and smallest -3 at x = 3.
struct ExtremesFilter : FakeFilter {
  double smallest = -3;
  int GetBeamComponentValues(const TBeam&, const TElementValue&, int which, double& value,
                             double& position) override
  {
    value = which == 1 ? 12.5 : smallest;
    position = which == 1 ? 1.0 : 3.0;
    return 1;
  }
};

const TElementValue* g_force = nullptr;

} // namespace

// Labels sit where the diagram reaches the extremes: at their abscissa,
// out by the value times the diagram scale (2), on the diagram's side.
TEST(BeamDrawing, ExtremeLabelsOfAForce)
{
  XBeam b;
  auto* filter = new ExtremesFilter;
  b.model.SetFilter(std::unique_ptr<TFilterFem>(filter), 1);
  const double v = GetDisplayUnitFactor(0);
  ASSERT_EQ(GetDisplayUnitFactor(3), 1.0); // forces shown as stored
  StationComponent force, other;
  force.m_unitKind = other.m_unitKind = 3;
  force.stations = other.stations = {0, 4 * v};
  force.upper = other.upper = {0, 0};
  const TBeamQuantityLookup kept = GetBeamQuantityLookup();
  g_force = &force;
  SetBeamQuantityLookup([](int position) { return position == 4 ? g_force : nullptr; });
  const struct {
    const char* what;
    TElementValue* component;
    int componentFlags, labelMode, verification;
    double smallest;
    std::vector<WorldRecorder::Text> texts;
    size_t handedOn;
  } cases[] = {
      {"written", &force, 0, 1, 0, -3, {{{v, 25, 0}, "12.50", 6}, {{3 * v, -6, 0}, "-3.00", 14}}, 0},
      {"reversed", &force, 0x10000, 1, 0, -3, {{{v, -25, 0}, "12.50", 6}, {{3 * v, 6, 0}, "-3.00", 14}}, 0},
      {"zero left out", &force, 0, 1, 0, 0, {{{v, 25, 0}, "12.50", 6}}, 0},
      {"not a force", &other, 0, 1, 0, -3, {}, 0},
      {"verification", &force, 0, 1, 1, -3, {}, 0},
      {"no labels", &force, 0, 0, 0, -3, {}, 0},
      {"kept by the setting", &force, 0, 2, 0, -3, {}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.component->m_flags = c.componentFlags;
    filter->smallest = c.smallest;
    CFemViewSetting settings;
    settings.ShownBeamResult = c.component;
    settings.BeamResultStyle.DiagramScale = 2;
    settings.BeamResultStyle.Mode = c.labelMode;
    settings.BeamResultStyle.verification = c.verification;
    WorldRecorder dc;
    b.beam.DrawBeam(&dc, 0, &settings);
    ASSERT_EQ(dc.texts.size(), c.texts.size());
    for (size_t i = 0; i < c.texts.size(); ++i) {
      ExpectNear(dc.texts[i].at, c.texts[i].at);
      EXPECT_EQ(dc.texts[i].text, c.texts[i].text);
      EXPECT_EQ(dc.texts[i].align, c.texts[i].align);
    }
    // Kept by ascending size, each at its point on the diagram.
    const auto& kept = settings.BeamResultStyle.extremes;
    ASSERT_EQ(kept.size(), c.handedOn);
    if (c.handedOn) {
      ExpectNear(T3DPoint(kept[1].x, kept[1].y, kept[1].z), T3DPoint(v, 25, 0));
      EXPECT_EQ(kept[1].w, 12.5);
      ExpectNear(T3DPoint(kept[0].x, kept[0].y, kept[0].z), T3DPoint(3 * v, -6, 0));
      EXPECT_EQ(kept[0].w, -3.0);
    }
  }
  SetBeamQuantityLookup(kept);
  SetCurrentFilterFem(nullptr);
}

// A 0.3 x 0.5 rectangle: its outline at mid-length, across the beam, its
// x along axis 1 (0, 0, -1) and its y along axis 2 (0, 1, 0).
TEST(BeamDrawing, SectionAtMidLength)
{
  XBeam b;
  b.model.SetFilter(std::make_unique<FakeFilter>(), 1);
  b.beam.m_property = b.model.AddBeamProperty(1);
  TBeamProperty* property = b.model.FindBeamProperty(1, 1);
  ASSERT_NE(property, nullptr);
  property->m_sectionType = 3;
  property->m_values[11] = 0.5;
  property->m_values[12] = 0.3;
  CFemViewSetting settings;
  settings.BeamResultStyle.drawingMode = 2;
  WorldRecorder dc;
  b.beam.DrawBeam(&dc, 4, &settings);
  SetCurrentFilterFem(nullptr);
  const double v = GetDisplayUnitFactor(0);
  double low[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, high[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
  int outline = 0;
  for (const auto& line : dc.lines) {
    if (line.colour != 0x808080u)
      continue;
    ++outline;
    for (const T3DPoint& p : {line.a, line.b}) {
      const double q[3] = {p.x, p.y, p.z};
      for (int k = 0; k < 3; ++k) {
        low[k] = std::min(low[k], q[k]);
        high[k] = std::max(high[k], q[k]);
      }
    }
  }
  ASSERT_GE(outline, 4);
  EXPECT_NEAR(low[0], 2 * v, 1e-9);
  EXPECT_NEAR(high[0], 2 * v, 1e-9);
  T2DRect box;
  GetPolygonsBounds(box, *property->GetSection()->GetRegion()->GetOutline());
  ASSERT_NE(box.x2 - box.x1, box.y2 - box.y1);
  EXPECT_NEAR(high[1] - low[1], v * (box.y2 - box.y1), 1e-9);
  EXPECT_NEAR(high[2] - low[2], v * (box.x2 - box.x1), 1e-9);

  // Other drawing modes leave it out.
  settings.BeamResultStyle.drawingMode = 0;
  WorldRecorder plain;
  b.beam.DrawBeam(&plain, 4, &settings);
  EXPECT_EQ(plain.lines.size(), 1u);
}

namespace {
struct PlanView : IViewMapping {
  T2DPoint SnapToPixelGrid(const T3DPoint& p) override { return {p.x, p.y}; }
};
} // namespace

TEST(BeamDrawing, SnapKindsOfAPick)
{
  XBeam b;
  PlanView view;
  const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const T3DPoint cursor(1, 0.3, 0);
  const struct {
    int kinds;
    int kind;
    T3DPoint point;
    double distance;
  } cases[] = {
      {0x01, 1, {0, 0, 0}, std::hypot(1.0, 0.3)},
      {0x02, 2, {2, 0, 0}, std::hypot(1.0, 0.3)},
      {0x10, 16, {1, 0, 0}, 0.3},
      {0x13, 16, {1, 0, 0}, 0.3},
      {0x20, 32, {1, 0, 0}, 0.3},
      {0x03, 1, {0, 0, 0}, std::hypot(1.0, 0.3)}, // a tie keeps the first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kinds);
    double best = 0;
    T3DPoint point;
    int kind = 0;
    EXPECT_NEAR(b.beam.SnapToBeam(cursor, identity, c.kinds, nullptr, best, point, kind, &view), c.distance,
                1e-12);
    EXPECT_EQ(kind, c.kind);
    ExpectNear(point, c.point);
  }
  double best = 0;
  T3DPoint point;
  int kind = -1;
  EXPECT_EQ(b.beam.SnapToBeam(cursor, identity, 0x40, nullptr, best, point, kind, &view), DBL_MAX);
  EXPECT_EQ(kind, -1);
}
