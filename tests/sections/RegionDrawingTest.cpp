// Region drawings through a recording drawing context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "foundation/RecordingDoubleDC.h"
#include "sections/HollowRegions.h"
#include "sections/LippedRegions.h"
#include "sections/Section.h"

namespace {

// Counts the dimensions a drawing asks for and keeps their texts.
class RecordingDimensions : public IRegionDimensionDrawer {
public:
  struct Dimension {
    T2DPoint p1, p2;
    int orientation;
    std::string text, format;
  };
  std::vector<Dimension> dims;
  void DrawLinearDimension(IDoubleDC&, const T2DPoint& p1, const T2DPoint& p2, int orientation,
                           const T2DPoint&, double, double, const std::string& text,
                           const std::string& format) override
  {
    dims.push_back({p1, p2, orientation, text, format});
  }
};

class RegionDrawing : public testing::Test {
protected:
  RegionDrawing() : previous(TRegion::s_dimensionDrawer) { TRegion::s_dimensionDrawer = &recorder; }
  ~RegionDrawing() override { TRegion::s_dimensionDrawer = previous; }
  IRegionDimensionDrawer* previous;
  RecordingDimensions recorder;
  RecordingDoubleDC dc;
};

// The automatic chains of the base, whatever rows the shape has.
int BaseQuotes(TRegion& region, IDoubleDC& dc)
{
  T2DRect unset;
  unset.SetEmpty();
  return region.TRegion::DrawWithQuotes(dc, unset, 0, nullptr, nullptr);
}

TEST_F(RegionDrawing, RectangleKeepsTheBottomAndLeftChains)
{
  TRectSolidRegion r;
  r.SetDimensions(0.5, 0.3, 0, 0, 0, 0);
  TRegionQuoteChains chains;
  chains.Init(r.GetOutline());
  ASSERT_EQ(chains.Build({1, 0}), 1);
  EXPECT_EQ(chains.Chain(0).size(), 2u);
  EXPECT_TRUE(chains.Chain(1).empty());
  EXPECT_TRUE(chains.Chain(2).empty());
  EXPECT_EQ(chains.Chain(3).size(), 2u);
  EXPECT_EQ(BaseQuotes(r, dc), 1);
  // One dimension per chain, no overall dimension for two points.
  ASSERT_EQ(recorder.dims.size(), 2u);
  EXPECT_NEAR((recorder.dims[0].p2 - recorder.dims[0].p1).Length(), 0.3, 1e-12);
  EXPECT_NEAR((recorder.dims[1].p2 - recorder.dims[1].p1).Length(), 0.5, 1e-12);
}

TEST_F(RegionDrawing, ChainsSkipHiddenVerticesAndSortAlongTheSide)
{
  TSimplexTRegion t;
  t.SetDimensions(0.6, 0.8, 0.12, 0.3, 0, 0);
  TRegionQuoteChains chains;
  chains.Init(t.GetOutline());
  ASSERT_EQ(chains.Build({1, 0}), 1);
  // Flange ends and web faces; the flange's top corners are hidden by its underside.
  const auto& bottom = chains.Chain(0);
  ASSERT_EQ(bottom.size(), 4u);
  const double xs[] = {-0.4, -0.15, 0.15, 0.4};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(bottom[i].x, xs[i], 1e-12);
  recorder.dims.clear();
  BaseQuotes(t, dc);
  // Three pieces and the overall width along the bottom, the flange's
  // width along the top.
  int along = 0;
  for (const auto& d : recorder.dims)
    along += std::fabs(d.p1.y - d.p2.y) < 1e-12;
  EXPECT_EQ(along, 5);
}

// Through a frame that turns a quarter and moves to (10, 20), as a
// section cut draws a turned section, the chains run along the turned
// outline: the flange's pieces 0.25, 0.3, 0.25 and its width 0.8 stand
// vertical now, the depth 0.6 lies along x, all beside the moved section.
TEST_F(RegionDrawing, ChainsTurnWithTheFrame)
{
  TSimplexTRegion t;
  t.SetDimensions(0.6, 0.8, 0.12, 0.3, 0, 0);
  TRegionQuoteFrame frame;
  frame.m[0] = 0;
  frame.m[1] = -1;
  frame.m[2] = 10;
  frame.m[3] = 1;
  frame.m[4] = 0;
  frame.m[5] = 20;
  T2DRect unset;
  unset.SetEmpty();
  ASSERT_EQ(t.TRegion::DrawWithQuotes(dc, unset, 0, nullptr, &frame), 1);
  std::vector<double> vertical, horizontal;
  for (const auto& d : recorder.dims) {
    const T2DPoint v = d.p2 - d.p1;
    if (std::fabs(v.x) < 1e-12)
      vertical.push_back(std::fabs(v.y));
    else if (std::fabs(v.y) < 1e-12)
      horizontal.push_back(std::fabs(v.x));
    else
      ADD_FAILURE() << "a dimension askew";
    for (const T2DPoint& p : {d.p1, d.p2}) {
      // The chains stand 2.5 units out from the section.
      EXPECT_NEAR(p.x, 10, 3.5) << "beside the moved section";
      EXPECT_NEAR(p.y, 20, 3.5);
    }
  }
  std::sort(vertical.begin(), vertical.end());
  ASSERT_EQ(vertical.size(), 4u);
  const double pieces[] = {0.25, 0.25, 0.3, 0.8};
  for (size_t i = 0; i < 4; ++i)
    EXPECT_NEAR(vertical[i], pieces[i], 1e-9) << i;
  ASSERT_FALSE(horizontal.empty());
  EXPECT_NEAR(*std::max_element(horizontal.begin(), horizontal.end()), 0.6, 1e-9);
}

TEST_F(RegionDrawing, CircleIsDrawnAsAnExactArc)
{
  TCircularSolidRegion c;
  c.SetDimensions(0.4, 0, 0, 0, 0, 0);
  c.DrawOutline(dc);
  EXPECT_TRUE(dc.Named("DrawPolyline").empty());
  EXPECT_FALSE(dc.Named("DrawArc").empty() && dc.Named("DrawCircle").empty());
  RecordingDoubleDC plain;
  TRectHollowRegion box;
  box.SetDimensions(0.3, 0.2, 0.01, 0.02, 0, 0);
  box.DrawOutline(plain);
  EXPECT_EQ(plain.Named("DrawPolyline").size(), 2u);
}

TEST_F(RegionDrawing, InertiaEllipseAndAxes)
{
  TRectSolidRegion r;
  r.SetDimensions(0.5, 0.3, 0, 0, 0, 0);
  r.DrawInertiaEllipse(dc);
  const auto strips = dc.Named("DrawPolyline");
  ASSERT_EQ(strips.size(), 1u);
  const auto& v = strips[0].values;
  ASSERT_EQ(v.size(), 74u);
  const double ra = std::sqrt(1.125e-3 / 0.15), rb = std::sqrt(3.125e-3 / 0.15);
  EXPECT_NEAR(v[0], ra, 1e-12);
  EXPECT_NEAR(v[1], 0, 1e-12);
  EXPECT_NEAR(v[18], 0, 1e-12); // 90 degrees
  EXPECT_NEAR(v[19], rb, 1e-12);
  EXPECT_EQ(dc.Named("DrawLine").size(), 2u);

  // A record without area or with a negative inertia draws nothing.
  RecordingDoubleDC none;
  TSectionProps record = r.GetPropertyBlock();
  record[TSectionProps::Area] = 0;
  r.DrawInertiaEllipse(none, &record);
  r.DrawPrincipalAxes(none, "1", "2", 1, &record);
  record = r.GetPropertyBlock();
  record[TSectionProps::I2] = -1;
  r.DrawInertiaEllipse(none, &record);
  r.DrawPrincipalAxes(none, "1", "2", 1, &record);
  EXPECT_TRUE(none.calls.empty());

  RecordingDoubleDC axes;
  r.DrawPrincipalAxes(axes, "1", "2", 1);
  EXPECT_EQ(axes.Named("DrawLine").size(), 2u);
  EXPECT_EQ(axes.Named("DrawText").size(), 2u);
}

TEST_F(RegionDrawing, IDimensionsByMode)
{
  TIRegion equal;
  equal.SetDimensions(0.5, 0.3, 0.02, 0.02, 0.01, 0.3);
  ASSERT_EQ(equal.DrawWithLabels(dc, 1, 0, 1), 1);
  EXPECT_EQ(recorder.dims.size(), 8u);
  recorder.dims.clear();
  TIRegion unequal;
  unequal.SetDimensions(0.5, 0.3, 0.02, 0.02, 0.01, 0.2);
  unequal.DrawWithLabels(dc, 1, 0, 1);
  EXPECT_EQ(recorder.dims.size(), 9u);
  recorder.dims.clear();
  unequal.DrawWithLabels(dc, 3, 0, 1);
  ASSERT_EQ(recorder.dims.size(), 6u);
  EXPECT_EQ(recorder.dims[0].text, "B1");
  recorder.dims.clear();
  TRegion::s_dimensionDecimals = 2;
  unequal.DrawWithLabels(dc, 2, 0, 1);
  TRegion::s_dimensionDecimals = -1;
  EXPECT_EQ(recorder.dims[0].format, "B1=%.2f");
  // A composite I falls back on the automatic chains.
  recorder.dims.clear();
  TIRegion pair;
  pair.SetComposition(3, 0.02, 0);
  pair.SetDimensions(0.5, 0.3, 0.02, 0.02, 0.01, 0.3);
  pair.DrawWithLabels(dc, 1, 0, 1);
  ASSERT_FALSE(recorder.dims.empty());
  for (const auto& d : recorder.dims)
    EXPECT_EQ(d.orientation, IRegionDimensionDrawer::kAligned);
}

struct LabelCase {
  const char* name;
  std::function<std::unique_ptr<TRegion>()> make;
  double p[6];
  int mode;
  size_t count;
  const char* firstText;
  const char* firstFormat;
};

template <class T> std::function<std::unique_ptr<TRegion>()> Make()
{
  return [] { return std::make_unique<T>(); };
}

TEST_F(RegionDrawing, ShapeDimensionsByMode)
{
  TRegion::s_dimensionDecimals = 3;
  const LabelCase cases[] = {
      {"circle", Make<TCircularSolidRegion>(), {0.4, 0, 0, 0, 0, 0}, 2, 1, "", "D=%.3f"},
      {"rectangle names", Make<TRectSolidRegion>(), {0.5, 0.3, 0, 0, 0, 0}, 4, 2, "B", "%.3f"},
      {"T values", Make<TSimplexTRegion>(), {0.6, 0.8, 0.12, 0.3, 0, 0}, 1, 7, "", "%.3f"},
      {"angle names", Make<TSimplexLRegion>(), {0.2, 0.1, 0.01, 0.01, 0, 0}, 3, 4, "B", "%.3f"},
      {"L-shaped beam", Make<TRectLRegion>(), {0.6, 0.8, 0.12, 0.3, 0, 0}, 3, 6, "T2", "%.3f"},
      {"cross", Make<TCruciformRegion>(), {0.4, 0.3, 0.05, 0.04, 0, 0}, 2, 8, "", "B=%.3f"},
      {"C mode 2 plain", Make<TSimplexCRegion>(), {0.3, 0.1, 0.01, 0.006, 0, 0}, 2, 7, "", "%.3f"},
      {"C mode 4 names values", Make<TSimplexCRegion>(), {0.3, 0.1, 0.01, 0.006, 0, 0}, 4, 7, "", "B=%.3f"},
      {"Z", Make<TZRegion>(), {0.3, 0.1, 0.01, 0.01, 0.008, 0.1}, 1, 8, "", "%.3f"},
      {"lipped T", Make<TTRegion>(), {0.4, 0.3, 0.02, 0.01, 0.01, 0.05}, 3, 6, "B", "%.3f"},
      {"T without lips", Make<TTRegion>(), {0.4, 0.3, 0.02, 0.01, 0, 0.05}, 3, 4, "B", "%.3f"},
      {"lip channel", Make<TLipChannelRegion>(), {0.4, 0.3, 0.02, 0.01, 0.01, 0.05}, 1, 9, "", "%.3f"},
      {"top-hat", Make<TTopHatChannelRegion>(), {0.4, 0.3, 0.02, 0.01, 0.01, 0.05}, 2, 9, "", "B=%.3f"},
      {"box", Make<TRectHollowRegion>(), {0.3, 0.2, 0.01, 0.02, 0, 0}, 1, 8, "", "%.3f"},
      {"tube", Make<TCircularHollowRegion>(), {0.2, 0, 0.01, 0, 0, 0}, 1, 4, "", "%.3f"},
      {"tube names", Make<TCircularHollowRegion>(), {0.2, 0, 0.01, 0, 0, 0}, 3, 2, "D", "%.3f"},
      {"triangle", Make<TTriangleSolidRegion>(), {0.5, 0.3, 0, 0, 0, 0}, 1, 0, "", ""},
  };
  for (const auto& c : cases) {
    recorder.dims.clear();
    auto r = c.make();
    ASSERT_EQ(r->SetDimensions(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]), 1) << c.name;
    EXPECT_EQ(r->DrawWithLabels(dc, c.mode, 0, 1), 1) << c.name;
    ASSERT_EQ(recorder.dims.size(), c.count) << c.name;
    if (c.count) {
      EXPECT_EQ(recorder.dims[0].text, c.firstText) << c.name;
      EXPECT_EQ(recorder.dims[0].format, c.firstFormat) << c.name;
    }
  }
  TRegion::s_dimensionDecimals = -1;
}

TEST_F(RegionDrawing, RectangleLabelsMeasureItsSides)
{
  TRectSolidRegion r;
  r.SetDimensions(0.5, 0.3, 0, 0, 0, 0);
  r.DrawWithLabels(dc, 1, 1, 1);
  ASSERT_EQ(recorder.dims.size(), 2u);
  EXPECT_NEAR((recorder.dims[0].p2 - recorder.dims[0].p1).Length(), 0.3, 1e-12);
  EXPECT_NEAR((recorder.dims[1].p2 - recorder.dims[1].p1).Length(), 0.5, 1e-12);
  // A composite rectangle draws the automatic chains instead.
  recorder.dims.clear();
  TRectSolidRegion pair;
  pair.SetComposition(2, 0.1, 0);
  pair.SetDimensions(0.5, 0.3, 0, 0, 0, 0);
  pair.DrawWithLabels(dc, 3, 1, 1);
  ASSERT_FALSE(recorder.dims.empty());
  EXPECT_EQ(recorder.dims[0].text, "");
}

TEST_F(RegionDrawing, SectionDrawsByFlags)
{
  TSection s(std::make_unique<TRectSolidRegion>());
  s.GetRegion()->SetDimensions(0.5, 0.3, 0, 0, 0, 0);
  s.Draw(dc, 1, SECTION_DRAW_ELLIPSE);
  EXPECT_EQ(dc.Named("DrawPolyline").size(), 2u); // outline and ellipse
  bool red = false;
  for (const auto& c : dc.Named("SetColor"))
    red |= c.values[0] == 0x0000FF;
  EXPECT_TRUE(red);
  EXPECT_TRUE(recorder.dims.empty());
  s.Draw(dc, 1, SECTION_DRAW_LABELS);
  EXPECT_FALSE(recorder.dims.empty());
}

} // namespace
