// The colour scale of contour plots: band colours, the texture, the legend's
// layout and picture, and the plot drawn through OpenGL and the device.
#include <cmath>
#include <limits>
#include <vector>

#include "GraphicsTestSupport.h"
#include "PixelView.h"
#include "RasterDC.h"
#include "foundation/Intersections.h"
#include "graphics/ColorScale.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawData.h"
#include "graphics/ViewState.h"
#include "platform/core/RecordingDC.h"

namespace {

// The scale's colour table as the program documents it (0x00BBGGRR).
constexpr COLORREF kTable[34] = {0x7F0000, 0xBF0000, 0xDF0000, 0xFF0000, 0xFF1F00, 0xFF3F00, 0xFF5F00,
                                 0xFF7F00, 0xFF9F00, 0xFFBF00, 0xFFDF00, 0xFFFF00, 0xBFFF00, 0x7FFF00,
                                 0x5FFF00, 0x3FFF00, 0x00FF00, 0x00FF1F, 0x00FF3F, 0x00FF5F, 0x00FF7F,
                                 0x00FF9F, 0x00FFBF, 0x00FFDF, 0x00FFFF, 0x00DFFF, 0x00BFFF, 0x009FFF,
                                 0x007FFF, 0x005FFF, 0x003FFF, 0x001FFF, 0x0000FF, 0x00007F};

// Colour entries of 8 bands spread over entries 1 to 32.
const std::vector<unsigned> kEightBands = {1, 5, 10, 14, 19, 23, 28, 32};

// Passes the limits on in the order given, so a test can hand over reversed or equal ones. The
// band count is text, as the settings hold it, and may be unusable as a number.
TLegendSettings CustomLimits(double minimum, double maximum, const char* bands)
{
  TLegendSettings s;
  s.customLimits = 1;
  s.customMinimum = minimum;
  s.customMaximum = maximum;
  s.bandCountText = bands;
  return s;
}

} // namespace

// The expected entry of band i out of n is 1 + i x 31 / (n - 1), rounded to the nearest. With 5
// bands the step is 7.75, which gives 1, 8.75, 16.5, 24.25 and 32, so 1, 9, 17, 24 and 32. A
// single band has no step and takes entry 1. Entries 0 and 33 stay out of the spread.
TEST(ColorScale, BandsSpreadOverTheColourEntries)
{
  const struct {
    int bands;
    std::vector<unsigned> entries;
  } cases[] = {
      {2, {1, 32}},
      {5, {1, 9, 17, 24, 32}},
      {8, kEightBands},
      {10, {1, 4, 8, 11, 15, 18, 22, 25, 29, 32}},
      {14, {1, 3, 6, 8, 11, 13, 15, 18, 20, 22, 25, 27, 30, 32}},
      {1, {1}},
  };
  // Modes 0 and 1 must pick the same entries.
  for (int mode : {0, 1}) {
    for (const auto& c : cases) {
      TColorScale scale(c.bands, 0, 100);
      scale.SetColorMode(mode);
      scale.RebuildBandColors();
      EXPECT_EQ(scale.GetBandIndexTable(), c.entries) << c.bands << " bands, mode " << mode;
    }
  }
  // With 32 bands the step is exactly 1, so no entry is skipped or repeated.
  TColorScale all(32, 0, 1);
  for (unsigned i = 0; i < 32; ++i)
    EXPECT_EQ(all.GetBandIndexTable()[i], i + 1);
}

TEST(ColorScale, TablesHoldTheDocumentedColours)
{
  for (int i = 0; i < 34; ++i)
    EXPECT_EQ(GetScaleColorTable()[i], kTable[i]) << i;
  EXPECT_EQ(GetScaleGreyTable()[0], 63u * 0x010101u);
  // The grey ramp is cut to whole numbers: 33/34 x 160 + 63 is 218.3, stored as 218. The factor
  // 0x010101 repeats the level in all three colour bytes.
  EXPECT_EQ(GetScaleGreyTable()[33], 218u * 0x010101u);
  EXPECT_EQ(GetScaleGreyTable()[17], 143u * 0x010101u); // 17/34 x 160 + 63
  TColorScale bands(4, 0, 4);
  bands.SetColorMode(2);
  bands.RebuildBandColors();
  // Mode 2 alternates red and blue from band to band. COLORREF keeps red in the low byte, so
  // 0x0000FF is red.
  EXPECT_EQ(bands.GetColorForValue(0.5), 0x0000FFu);
  EXPECT_EQ(bands.GetColorForValue(1.5), 0xFF0000u);
  EXPECT_EQ(bands.GetColorForValue(2.5), 0x0000FFu);
}

TEST(ColorScale, ValuesTakeTheColourOfTheirBand)
{
  TColorScale eight(8, 0, 80);
  // Bands are 10 wide, so 25 lies in band 2, which uses entry 10.
  EXPECT_EQ(eight.GetColorForValue(25), 0xFFDF00u);
  EXPECT_EQ(eight.GetColorForValue(79.9), 0x0000FFu);
  // Without custom limits there are no extra end colours: values outside the range take the first
  // or last band's colour, and a NaN takes the first.
  EXPECT_EQ(eight.GetColorForValue(-3), kTable[1]);
  EXPECT_EQ(eight.GetColorForValue(500), kTable[32]);
  EXPECT_EQ(eight.GetColorForValue(std::nan("")), kTable[1]);
  // A value exactly on an edge belongs to the band that starts there, so 10 is already in band 1.
  for (int band = 0; band < 8; ++band)
    EXPECT_EQ(eight.GetColorForValue(10.0 * band), kTable[kEightBands[size_t(band)]]) << band;

  TColorScale ten(10, 0, 100);
  ten.ApplySettings(CustomLimits(0, 100, "10"));
  ten.BuildTexture();
  // Custom limits add one entry below and one above the ten bands. The 12 entries are padded to 16
  // texels, so with 10 per texel the texture runs from -10 to -10 + 16 x 10 = 150.
  EXPECT_EQ(ten.GetEntryCount(), 12u);
  EXPECT_EQ(ten.GetTexels().size(), 16u * 3);
  EXPECT_DOUBLE_EQ(ten.GetTextureLow(), -10);
  EXPECT_DOUBLE_EQ(ten.GetTextureHigh(), 150);
  EXPECT_EQ(ten.GetColorForValue(-5), 0x7F0000u);
  // 55 is in band 5, which uses entry 18; values beyond the limits take entries 0 and 33 instead.
  EXPECT_EQ(ten.GetColorForValue(55), 0x00FF3Fu);
  EXPECT_EQ(ten.GetColorForValue(100.5), 0x00007Fu);
  EXPECT_EQ(ten.GetColorForValue(-1e9), kTable[0]);
  EXPECT_EQ(ten.GetColorForValue(1e9), kTable[33]);

  // The texel that a value's texture coordinate falls on has its colour.
  const auto& texels = ten.GetTexels();
  // Starting at -9.75 with steps of 0.5 keeps each value off the band edges, where rounding could
  // pick the neighbouring texel. For 55.25 the coordinate is 65.25 / 160, which times 16 is 6.5,
  // so texel 6: one end entry and then band 5. Above 110 the loop reads the padding texels, which
  // must repeat the last colour.
  for (double v = -9.75; v < 150; v += 0.5) {
    const int texel = std::min(15, int(ten.GetTextureCoord(v) * 16));
    const COLORREF c =
        RGB(texels[size_t(texel) * 3], texels[size_t(texel) * 3 + 1], texels[size_t(texel) * 3 + 2]);
    EXPECT_EQ(c, ten.GetColorForValue(v)) << v;
  }
}

TEST(ColorScale, AppliedSettingsColourValuesAtOnce)
{
  TColorScale ten(10, 0, 100);
  // No BuildTexture call follows, so ApplySettings alone must bring both colours and texture range
  // up to date.
  ten.ApplySettings(CustomLimits(0, 100, "10"));
  EXPECT_EQ(ten.GetColorForValue(55), 0x00FF3Fu);
  EXPECT_DOUBLE_EQ(ten.GetTextureLow(), -10);

  // The same colours as a scale whose texture was built again after them.
  TLegendSettings fewer, grey, automatic;
  fewer.bandCountText = "4";
  grey.colorMode = 1;
  grey.bandCountText = "8";
  automatic.bandCountText = "12";
  const TLegendSettings cases[] = {CustomLimits(50, 10, "4"), CustomLimits(-20, 200, "16"), fewer, grey,
                                   automatic};
  for (const TLegendSettings& s : cases) {
    TColorScale applied(8, 0, 80), rebuilt(8, 0, 80);
    applied.ApplySettings(s);
    rebuilt.ApplySettings(s);
    rebuilt.BuildTexture();
    SCOPED_TRACE(s.bandCountText);
    EXPECT_DOUBLE_EQ(applied.GetTextureLow(), rebuilt.GetTextureLow());
    EXPECT_DOUBLE_EQ(applied.GetTextureHigh(), rebuilt.GetTextureHigh());
    // The sweep goes past both ends of the widest limits, -20 to 200, so the end colours are
    // compared as well.
    for (double v = -30; v <= 210; v += 2.5)
      ASSERT_EQ(applied.GetColorForValue(v), rebuilt.GetColorForValue(v)) << v;
  }
}

TEST(ColorScale, UniformResultStillGetsBands)
{
  TColorScale scale(-1, 0, 0);
  // A band count of -1 gives the default of 8. Equal limits would make the band width zero and the
  // texture coordinate a division by zero, so the maximum is raised: to 1 when the value is 0,
  // otherwise by the value times the entry count.
  EXPECT_EQ(scale.GetBandCount(), 8);
  EXPECT_DOUBLE_EQ(scale.GetMaximum(), 1.0);
  EXPECT_GT(scale.GetBandWidth(), 0.0);
  EXPECT_TRUE(std::isfinite(scale.GetTextureCoord(0)));
  EXPECT_EQ(scale.GetColorForValue(0), kTable[1]);
  scale.SetScale(-1, 5, 5);
  EXPECT_DOUBLE_EQ(scale.GetMaximum(), 45.0); // 5 + 5 x 8 entries
  EXPECT_EQ(scale.GetColorForValue(5), kTable[1]);
}

TEST(ColorScale, DialogBandCountOutsideOneToThirtyTwoIsKept)
{
  // Text that gives no number from 1 to 32 leaves the count at 8 and the width at 80 / 8 = 10,
  // even though the same settings also change the colour mode.
  for (const char* text : {"abc", "0", "-3", "33", "40", ""}) {
    TColorScale scale(8, 0, 80);
    TLegendSettings s;
    s.colorMode = 2;
    s.bandCountText = text;
    scale.ApplySettings(s);
    EXPECT_EQ(scale.GetBandCount(), 8) << text;
    EXPECT_DOUBLE_EQ(scale.GetBandWidth(), 10.0) << text;
  }
  TColorScale scale(8, 0, 80);
  TLegendSettings one;
  one.bandCountText = "1";
  scale.ApplySettings(one);
  EXPECT_EQ(scale.GetBandIndexTable(), std::vector<unsigned>{1});
  TLegendSettings many;
  many.bandCountText = "32";
  many.colorMode = 2;
  scale.ApplySettings(many);
  EXPECT_EQ(scale.GetEntryCount(), 32u);
  // The colour tables have 34 entries, so an index of 34 or more would read past their end.
  for (unsigned i = 0; i < 32; ++i)
    EXPECT_LT(scale.GetBandIndexTable()[i], 34u);
}

TEST(ColorScale, DialogCustomLimitsAreOrderedAndWidened)
{
  TColorScale scale(8, 0, 80);
  // Reversed limits are swapped, not refused.
  scale.ApplySettings(CustomLimits(50, 10, "4"));
  EXPECT_DOUBLE_EQ(scale.GetMinimum(), 10);
  EXPECT_DOUBLE_EQ(scale.GetMaximum(), 50);
  // Widening uses the entry count from before the new settings: 4 bands and two end entries, so 3
  // + 3 x 6 = 21.
  scale.ApplySettings(CustomLimits(3, 3, "4")); // 6 entries were held
  EXPECT_DOUBLE_EQ(scale.GetMaximum(), 3 + 3 * 6);
  scale.ApplySettings(CustomLimits(0, 0, "4"));
  EXPECT_DOUBLE_EQ(scale.GetMaximum(), 1);
  TLegendSettings automatic;
  automatic.bandCountText = "4";
  // The range given at construction survives the custom limits and comes back once they are off.
  scale.ApplySettings(automatic);
  EXPECT_DOUBLE_EQ(scale.GetMinimum(), 0);
  EXPECT_DOUBLE_EQ(scale.GetMaximum(), 80);
}

TEST(ColorScale, CategoriesWithoutNamesColourNothingOutOfRange)
{
  TColorScale scale(8, 0, 80);
  scale.SetLegendKind(2);
  scale.BuildTexture();
  // With no names there is no category colour to index, so the first table entry is used.
  EXPECT_EQ(scale.GetColorForValue(3), kTable[0]);
  scale.SetCategories({"A", "B", "C"}, {0x111111, 0x222222, 0x333333});
  scale.BuildTexture();
  EXPECT_DOUBLE_EQ(scale.GetTextureLow(), 0);
  // The range 0 to 2 shared by three names gives 2/3 per texel, and padding to four texels ends
  // the texture at 2 x 4 / 3. Value 1 falls at position 1.5, the second name; value 2 falls at 3,
  // past the last name, and must still take the third colour.
  EXPECT_NEAR(scale.GetTextureHigh(), 2.0 * 4 / 3, 1e-12);
  EXPECT_EQ(scale.GetColorForValue(0), 0x111111u);
  EXPECT_EQ(scale.GetColorForValue(1), 0x222222u);
  EXPECT_EQ(scale.GetColorForValue(2), 0x333333u);
  EXPECT_EQ(scale.GetColorForValue(99), 0x333333u);
  EXPECT_EQ(scale.GetColorForValue(-99), 0x111111u);
}

TEST(ColorScaleLegend, LayoutOnADeviceOfEightBySixteenPixelText)
{
  CRasterDC dc(10, 10);
  const TUnitsType mpa("MPa");
  TLegendLayout layout;
  TColorScale eight(8, 0, 80);
  eight.SetTitleAndUnits("Sigma", TUnitsType(), mpa);
  EXPECT_EQ(eight.GetTitleRowText(), "Sigma [MPa]");
  ASSERT_EQ(eight.MeasureLegend(&dc, &layout), 1);
  // The label row decides the width: swatch 16, gaps 4 x 8 and seven characters of 8 make 104,
  // more than the title's 8 + 88. The height is a title band of 17, eight rows of 17 and 32 around
  // them.
  EXPECT_EQ(layout.width, 104);
  EXPECT_EQ(layout.height, 185);

  TColorScale ten(10, 0, 100);
  ten.SetTitleAndUnits("Sigma", TUnitsType(), mpa);
  ten.ApplySettings(CustomLimits(0, 100, "10"));
  ASSERT_EQ(ten.MeasureLegend(&dc, &layout), 1);
  EXPECT_EQ(layout.width, 104);
  // The two end entries add rows: 17 + 12 x 17 + 32 = 253.
  EXPECT_EQ(layout.height, 253);

  // Minimum and maximum only: "Min"/"Max" column 24, rows 16 + 4 apart:
  // max(8 + 88, 24 + 32 + 56) x (17 + 12 + 2 x 20).
  eight.SetLegendKind(1);
  ASSERT_EQ(eight.MeasureLegend(&dc, &layout), 1);
  EXPECT_EQ(layout.width, 112);
  EXPECT_EQ(layout.height, 69);
  // Two categories, the longer name 5 characters: max(96, 16 + 32 + 40) x (2 x 17 + 32 + 17).
  eight.SetLegendKind(2);
  eight.SetCategories({"A", "Beton"}, {0x111111, 0x222222});
  ASSERT_EQ(eight.MeasureLegend(&dc, &layout), 1);
  EXPECT_EQ(layout.width, 96);
  EXPECT_EQ(layout.height, 83);

  // An unknown legend kind has no layout, and measuring reports 0.
  ten.SetLegendKind(7);
  EXPECT_EQ(ten.MeasureLegend(&dc, &layout), 0);
}

TEST(ColorScaleLegend, MaximumLabelCountsInTheWidth)
{
  CRasterDC dc(10, 10);
  TColorScale scale(2, 0, 100);
  // The title is switched off so that the labels alone decide the width.
  scale.SetShowTitle(0);
  TNumFormat fixed;
  fixed.flags = NF_FIXED;
  fixed.decimals = 0;
  scale.GetLabelFormatter().SetFormat(fixed);
  TLegendLayout layout;
  scale.MeasureLegend(&dc, &layout);
  // "100" is three characters where "-50" and "0" are no more.
  EXPECT_EQ(layout.labelExtent.cx, 24);
  EXPECT_EQ(layout.width, 16 + 4 * 8 + 24);
}

TEST(ColorScaleLegend, LabelsConvertOnlyBetweenUnitsWithFactors)
{
  TColorScale scale(8, 0, 80);
  scale.SetTitleAndUnits("Sigma", TUnitsType(), TUnitsType(1, "MPa", 1e6));
  // The source unit has no factor here, so the number stays 20. With Pa and MPa below, 2e7 x 1 /
  // 1e6 gives the same label.
  EXPECT_EQ(scale.FormatLabel(20), "2.00e01");
  scale.SetTitleAndUnits("Sigma", TUnitsType(1, "Pa", 1.0), TUnitsType(1, "MPa", 1e6));
  EXPECT_EQ(scale.FormatLabel(2e7), "2.00e01");
}

TEST(ColorScaleLegend, SwatchesShowTheBandColoursAtTheirPlaces)
{
  // The grey background differs from the legend's colours, so the pixels checked outside it show
  // that nothing was painted there.
  CRasterDC dc(140, 300, 0x808080);
  TColorScale scale(8, 0, 80);
  scale.SetTitleAndUnits("Sigma", TUnitsType(), TUnitsType("MPa"));
  scale.DrawScale(&dc, CPoint{10, 20});
  // Text 16 high: half text 8, swatch 16 x 14, rows 17 apart, title band 17.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(dc.Pixel(10 + 12 + 8, 20 + 17 + 16 + 17 * i + 7), kTable[kEightBands[size_t(i)]]) << i;
  EXPECT_EQ(dc.Pixel(10 + 1, 20 + 100), GetSysColor(COLOR_BTNFACE)); // the margin
  EXPECT_EQ(dc.Pixel(5, 5), 0x808080u);
  // The legend starts at x = 10 and is 104 wide, so this is the first column to its right.
  EXPECT_EQ(dc.Pixel(10 + 104, 20 + 100), 0x808080u);
}

// A strip of values 0 to 80 across the picture, coloured once by texture
// coordinates through OpenGL and once by the band fill on the device; both
// must show the band rule's colours column by column.
class ColorScalePlot : public ::testing::Test {
protected:
  // 160 pixels for values 0 to 80 make each of the eight bands 20 pixels wide.
  static constexpr int kW = 160;
  static constexpr int kH = 20;
  static void DrawStrip(TDoubleDC& dc, TColorScale& scale, bool texture)
  {
    if (texture) {
      scale.EnableTexture(1);
      // White leaves the texels' colours as they are when the texture is multiplied by the vertex
      // colour.
      glColor3ub(255, 255, 255);
      glBegin(GL_QUADS);
      glTexCoord1f(scale.GetTextureCoord(0));
      glVertex2d(0, 0);
      glTexCoord1f(scale.GetTextureCoord(80));
      glVertex2d(kW, 0);
      // The current texture coordinate stays set, so this corner shares the value 80 with the one
      // before it.
      glVertex2d(kW, kH);
      glTexCoord1f(scale.GetTextureCoord(0));
      glVertex2d(0, kH);
      glEnd();
      scale.EnableTexture(0);
      return;
    }
    const TBandVertex a{0, 0, 0, 0}, b{kW, 0, 0, 80}, c{kW, kH, 0, 80}, d{0, kH, 0, 0};
    // Both triangles share the diagonal from a to c, and the value depends on x alone, so the
    // split must not show in the bands.
    const TBandVertex t1[3] = {a, b, c}, t2[3] = {a, c, d};
    FillContourPolygon(dc, scale, t1, 3);
    FillContourPolygon(dc, scale, t2, 3);
  }
  static COLORREF Expected(int x)
  {
    // Sampled at the pixel centre: column 30 has the value 15.25, which is band 1 and entry 5.
    const double v = (x + 0.5) * 80.0 / kW;
    return kTable[kEightBands[size_t(v / 10)]];
  }
};

TEST_F(ColorScalePlot, TextureAndBandFillGiveTheBandColours)
{
  OsMesaContext ctx(kW, kH);
  // The context must be current before the texture list is asked for; without one the list is 0.
  ASSERT_TRUE(ctx.MakeCurrent());
  TViewState view;
  TDrawData data;
  data.GetAmbient().SetShadingMode(0);
  CRecordingDC device(kW, kH);
  view.SetOpenGL(1, 1);
  TColorScale scale(8, 0, 80);
  EXPECT_NE(scale.GetTextureList(), 0u);
  {
    TDoubleDC dc(&device, &view, &data, &ctx);
    dc.BeginDraw(&TAmbient::SetupSceneCallback, &data.GetAmbient());
    SetPixelView(view, kW, kH);
    DrawStrip(dc, scale, true);
    dc.EndDraw();
  }
  // The drawing must be finished before its pixels are read back.
  glFinish();
  ASSERT_TRUE(ctx.MakeCurrent());
  for (int x = 0; x < kW; ++x)
    if (x % 20 != 0 && x % 20 != 19) { // a band edge may fall on either side
      ASSERT_EQ(ctx.Pixel(x, kH / 2), Expected(x)) << "OpenGL column " << x;
    }
  // Deleted while the context is still current, since the list belongs to it. The band fill below
  // uses the same scale without a texture list.
  scale.DeleteTexture();
  EXPECT_EQ(scale.GetTextureList(), 0u);

  TViewState pixels;
  SetPixelView(pixels, kW, kH);
  CRasterDC raster(kW, kH);
  TDoubleDC dc(&raster, &pixels, nullptr, nullptr);
  dc.BeginDraw();
  DrawStrip(dc, scale, false);
  dc.EndDraw();
  for (int x = 0; x < kW; ++x)
    if (x % 20 != 0 && x % 20 != 19) {
      ASSERT_EQ(raster.Pixel(x, kH / 2), Expected(x)) << "device column " << x;
    }
}

TEST(ColorScale, NoTextureListWithoutAContext)
{
  TColorScale scale(8, 0, 80);
  EXPECT_EQ(scale.GetTextureList(), 0u);
  // The texture range is worked out even without a list. Eight entries are already a power of two,
  // so there is no padding and the texture ends at the maximum.
  EXPECT_DOUBLE_EQ(scale.GetTextureHigh(), 80);
}
