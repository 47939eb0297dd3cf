/*
 * Turns values into colours for contour plots and draws the legend that explains them. A value
 * range is cut into bands, the bands are mapped to entries of shared colour tables, and
 * UpdateTexels writes those colours into a row of texels together with the value span they cover.
 * GetColorForValue and GetTextureCoord both read that span, which keeps device drawing and OpenGL
 * drawing in step. Setters for mode, smoothing, kind and categories only store, so the bands or
 * texels must be rebuilt afterwards. DrawScale takes its layout from MeasureLegend.
 */
#include "graphics/ColorScale.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// COLORREF keeps red in the low byte, so the table runs from dark blue (0x7F0000) through green to
// dark red (0x00007F).
constexpr COLORREF kFirstColors[kColorTableSize] = {
    0x7F0000, 0xBF0000, 0xDF0000, 0xFF0000, 0xFF1F00, 0xFF3F00, 0xFF5F00, 0xFF7F00, 0xFF9F00,
    0xFFBF00, 0xFFDF00, 0xFFFF00, 0xBFFF00, 0x7FFF00, 0x5FFF00, 0x3FFF00, 0x00FF00, 0x00FF1F,
    0x00FF3F, 0x00FF5F, 0x00FF7F, 0x00FF9F, 0x00FFBF, 0x00FFDF, 0x00FFFF, 0x00DFFF, 0x00BFFF,
    0x009FFF, 0x007FFF, 0x005FFF, 0x003FFF, 0x001FFF, 0x0000FF, 0x00007F};

struct ColorTables {
  COLORREF colors[kColorTableSize];
  COLORREF grey[kColorTableSize];
  COLORREF bands[kColorTableSize];
  int users = 0;

  ColorTables() { Fill(); }
  // Leaves the user count alone but zeroes the band table, so a scale in band mode has its two
  // colours back only after RebuildBandColors.
  void Fill()
  {
    std::memcpy(colors, kFirstColors, sizeof colors);
    for (int i = 0; i < kColorTableSize; ++i) {
      // Greys rise from 63 at entry 0 to 218 at entry 33 (33 / 34 * 160 + 63.5, cut). Multiplying
      // by 0x010101 copies the level into red, green and blue.
      const unsigned g = unsigned(int(double(i) / kColorTableSize * 160.0 + 63.0 + 0.5)) & 0xFF;
      grey[i] = g * 0x010101u;
      bands[i] = 0;
    }
  }
};

ColorTables& Tables()
{
  static ColorTables tables;
  return tables;
}

DesktopDCFactory g_desktopFactory = nullptr;

// glGetString answers null when no rendering context is current, which makes it a test that works
// without platform calls.
bool HasCurrentGLContext()
{
  return glGetString(GL_VERSION) != nullptr;
}

// Starts at 2, so 0, 1 and 2 give 2, while 10 gives 16.
int PowerOfTwoAtLeast(unsigned n)
{
  int b = 2;
  while (unsigned(b) < n)
    b *= 2;
  return b;
}

// Fills with the colour and no outline; right and bottom exclusive.
void FillSolid(CDC* dc, int left, int top, int right, int bottom, COLORREF colour)
{
  CBrush brush(colour);
  CPen pen(PS_NULL, 0, 0);
  CBrush* oldBrush = dc->SelectObject(&brush);
  CPen* oldPen = dc->SelectObject(&pen);
  dc->Rectangle(left, top, right, bottom);
  // The pen and brush are locals that die at the return, so the old objects must be selected again
  // before that.
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

// The top and left strips stop one pixel short, which leaves the top right and bottom left corners
// to the second colour. Equal colours give a plain frame.
void Draw3dRect(CDC* dc, int left, int top, int right, int bottom, COLORREF topLeft, COLORREF bottomRight)
{
  FillSolid(dc, left, top, right - 1, top + 1, topLeft);
  FillSolid(dc, left, top, left + 1, bottom - 1, topLeft);
  FillSolid(dc, right - 1, top, right, bottom, bottomRight);
  FillSolid(dc, left, bottom - 1, right, bottom, bottomRight);
}

} // namespace

// Hands out the shared array itself: a write through the pointer changes the colours of every
// scale that uses this table.
COLORREF* GetScaleColorTable()
{
  return Tables().colors;
}

COLORREF* GetScaleGreyTable()
{
  return Tables().grey;
}

COLORREF* GetScaleBandTable()
{
  return Tables().bands;
}

void AcquireScaleColorTables()
{
  // The old count is tested, so only the step from 0 to 1 refills; later users keep the tables as
  // they are.
  if (Tables().users++ == 0)
    Tables().Fill();
}

void ReleaseScaleColorTables()
{
  // The first test keeps a release without a matching acquire from taking the count below zero.
  if (Tables().users > 0 && --Tables().users == 0)
    Tables().Fill();
}

void SetDesktopDCFactory(DesktopDCFactory factory)
{
  g_desktopFactory = factory;
}

std::unique_ptr<CDC> CreateDesktopDC()
{
  // A factory that answers null falls through to the measuring device too, so callers get a device
  // either way.
  if (g_desktopFactory)
    if (auto dc = g_desktopFactory())
      return dc;
  // Texts measured as 8 x 16 pixels when no window layer is there.
  return std::make_unique<CMeasureOnlyDC>();
}

// Fixed colours stand in for the desktop's settings, so a legend looks the same everywhere; an
// unlisted index gives white.
COLORREF GetSysColor(int index)
{
  switch (index) {
  case COLOR_WINDOWTEXT:
    return 0x000000;
  case COLOR_BTNFACE:
    return 0xF0F0F0;
  case COLOR_BTNSHADOW:
    return 0xA0A0A0;
  case COLOR_BTNHIGHLIGHT:
    return 0xFFFFFF;
  default:
    return 0xFFFFFF;
  }
}

// ------------------------------------------------------------------ scale

TColorScale::TColorScale(int bands, double minimum, double maximum, double /*unused*/)
{
  LOGFONT lf;
  lf.lfHeight = -11; // 8 points on a 96-dpi desktop
  lf.lfWeight = FW_NORMAL;
  std::strcpy(lf.lfFaceName, "Arial");
  m_font.CreateFontIndirect(lf);
  const TUnitsType mpa("MPa");
  // Both units are the same, so the formatter itself converts nothing; FormatLabel does the
  // conversion.
  m_formatter.SetUnits(mpa, mpa);
  TNumFormat format = m_formatter.GetFormat();
  format.flags = NF_EXPONENT | NF_UNIT;
  m_formatter.SetFormat(format);
  m_colors = GetScaleColorTable();
  m_autoMinimum = minimum;
  m_autoMaximum = maximum;
  // m_bandCount is still 0 here, so a count that SetScale rejects, such as -1 or 40, ends up as 8.
  SetScale(bands, minimum, maximum, 0.0, {}, {});
}

TColorScale::~TColorScale()
{
  // The list and the texture object are freed only if the plot's rendering context is current at
  // this point.
  DeleteTexture();
}

// Keeps the band width from becoming zero. Two limits of 5 with 8 entries become 5 to 45, which
// makes bands 5 wide; two limits of 0 become 0 to 1. An entry count of 0 is taken as 1.
void TColorScale::WidenDegenerateRange(double& minimum, double& maximum, unsigned entries) const
{
  if (std::fabs(minimum - maximum) >= 1e-8)
    return;
  if (std::fabs(minimum) < 1e-8)
    maximum += 1.0;
  else
    maximum += std::fabs(minimum) * std::max(1u, entries);
}

void TColorScale::SetScale(int bands, double minimum, double maximum, double /*unused*/,
                           const std::string& lowText, const std::string& highText)
{
  // At most 32 bands fit, because the first and last table entries are kept for values outside
  // custom limits.
  if (bands == -1 || bands < 0 || bands > kColorTableSize - 2)
    bands = m_bandCount;
  if (bands == 0)
    bands = 8;
  // Categories are dropped here, so SetCategories has to come after SetScale, followed by
  // BuildTexture.
  m_categoryNames.clear();
  m_categoryColors.clear();
  m_bandCount = bands;
  // Custom limits add one entry below and one above the range: 8 bands make 10 entries. The flag
  // itself survives this call.
  m_entryCount = unsigned(bands + (m_customLimits ? 2 : 0));
  // A uniform result still needs a range to cut into bands.
  if (std::isnan(minimum) || std::isnan(maximum)) {
    // NaN would pass through every later calculation; 0 and 0 are widened to 0 to 1 just below.
    minimum = maximum = 0.0;
  }
  WidenDegenerateRange(minimum, maximum, m_entryCount);
  // The automatic pair is what ApplySettings goes back to when custom limits are switched off.
  m_minimum = m_autoMinimum = m_customMinimum = minimum;
  m_maximum = m_autoMaximum = m_customMaximum = maximum;
  m_lowText = lowText;
  m_highText = highText;
  // The bands must be rebuilt first, because the texels are made from the band index, the band
  // width and the table chosen there.
  RebuildBandColors();
  BuildTexture();
}

void TColorScale::SetTitleAndUnits(const std::string& title, const TUnitsType& valueUnit,
                                   const TUnitsType& displayUnit)
{
  m_title = title;
  // The formatter only shows values: its internal unit is the display
  // unit, so that any display unit is taken whatever its dimension.
  const TNumFormat format = m_formatter.GetFormat();
  m_formatter.SetUnits(displayUnit, displayUnit);
  // The format is put back after the unit change, so the flags set in the constructor stay in
  // force.
  m_formatter.SetFormat(format);
  m_valueUnit = valueUnit;
}

// The lists may differ in length: the texels follow the colours, the measured height follows the
// names, and DrawScale stops at the shorter one.
void TColorScale::SetCategories(const std::vector<std::string>& names, const std::vector<COLORREF>& colours)
{
  m_categoryNames = names;
  m_categoryColors = colours;
}

void TColorScale::SetColorMode(int mode)
{
  m_colorMode = std::clamp(mode, 0, 2);
}

// Gives each entry its place in a colour table and picks that table. It reads the range, the
// count, the mode and the custom limits flag, so these must be set before the call.
void TColorScale::RebuildBandColors()
{
  if (m_bandCount < 1)
    m_bandCount = 8;
  const unsigned first = m_customLimits ? 1 : 0;
  m_entryCount = unsigned(m_bandCount) + 2 * first;
  m_bandIndex.assign(m_entryCount, 0);
  m_bandWidth = (m_maximum - m_minimum) / m_bandCount;
  if (m_colorMode == modeBands) {
    COLORREF* table = GetScaleBandTable();
    // Even entries take colour B and odd ones colour A. The table is shared, so the last scale
    // rebuilt in this mode decides the two colours for others using it.
    for (int i = 0; i < kColorTableSize; ++i)
      table[i] = (i % 2) ? m_bandColorA : m_bandColorB;
    for (int i = 0; i < m_bandCount; ++i)
      m_bandIndex[first + i] = first + unsigned(i);
    m_colors = table;
  } else {
    // A single band would divide by zero in the step below, so it takes entry 1 directly.
    if (m_bandCount == 1) {
      m_bandIndex[first] = 1;
    } else {
      // Spreads the bands over entries 1 to 32. With 8 bands the step is 31 / 7, about 4.43: band
      // 0 gets entry 1, band 1 entry 5 and band 7 entry 32.
      const float step = float(kColorTableSize - 3) / float(m_bandCount - 1);
      for (int i = 0; i < m_bandCount; ++i)
        m_bandIndex[first + i] = unsigned(int(step * float(i) + 0.5f)) + 1;
    }
    m_colors = m_colorMode == modeGrey ? GetScaleGreyTable() : GetScaleColorTable();
  }
  if (m_customLimits) {
    m_bandIndex.front() = 0;
    m_bandIndex.back() = kColorTableSize - 1;
  }
}

// The width is a power of two, as older OpenGL requires, so there can be more texels than entries;
// UpdateTexels fills the rest with the last colour.
int TColorScale::GetTextureWidth() const
{
  if (m_legendKind == kindCategories)
    return PowerOfTwoAtLeast(unsigned(m_categoryColors.size()));
  return m_entryCount >= 3 ? PowerOfTwoAtLeast(m_entryCount) : 2;
}

COLORREF TColorScale::EntryColor(unsigned entry) const
{
  if (entry >= m_bandIndex.size() || m_bandIndex[entry] >= unsigned(kColorTableSize))
    return m_colors[0];
  return m_colors[m_bandIndex[entry]];
}

void TColorScale::BuildTexture()
{
  // Runs before the context test, so the value span and the texels are current even when no
  // texture can be made.
  const int filter = UpdateTexels();
  if (filter == 0 || !HasCurrentGLContext())
    return;
  const int b = GetTextureWidth();
  DeleteTexture();
  m_textureList = glGenLists(1);
  if (m_textureList == 0)
    return;
  // The image is loaded once into a texture object that the list only
  // binds: drawings switch the texture on for every element, and loading
  // the image each time makes OpenGL finish what it was drawing first.
  GLuint texture = 0;
  glGenTextures(1, &texture);
  m_texture = texture;
  glBindTexture(GL_TEXTURE_1D, texture);
  // Pixel store settings belong to the context and may have been changed by other drawing code, so
  // they are set before the upload.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glTexImage1D(GL_TEXTURE_1D, 0, 3, b, 0, GL_RGB, GL_UNSIGNED_BYTE, m_texels.data());
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, filter);
  // The default minifying filter expects mipmaps. Only level 0 is loaded, so without this line the
  // texture would be incomplete and not applied.
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, filter);
  glNewList(m_textureList, GL_COMPILE);
  glBindTexture(GL_TEXTURE_1D, texture);
  glEndList();
}

int TColorScale::UpdateTexels()
{
  const int b = GetTextureWidth();
  std::vector<COLORREF> texels(size_t(b), 0);
  int filter = GL_NEAREST;
  if (m_legendKind == kindCategories) {
    const size_t n = m_categoryColors.size();
    if (n == 0)
      return 0;
    // The tiny addition matters for a single category: the span stays above zero, so divisions by
    // it remain defined.
    const double top = double(n - 1) + 2.220446e-16;
    // The automatic and custom ranges are overwritten too, so going back to bands needs SetScale
    // to restore a range.
    m_minimum = m_autoMinimum = m_customMinimum = 0.0;
    m_maximum = m_autoMaximum = m_customMaximum = top;
    for (size_t i = 0; i < size_t(b); ++i)
      texels[i] = m_categoryColors[std::min(i, n - 1)];
    m_textureLow = 0.0;
    // Chosen so that whole numbers hit their own category. With 4 categories the span is 3, and
    // value i lands at i * 4 / 3: 1 gives 1.33, 2 gives 2.67, and 3 gives 4, which is cut to 3.
    m_textureHigh = top * b / double(n);
  } else {
    if (m_entryCount == 0)
      return 0;
    for (unsigned i = 0; i < unsigned(b); ++i)
      texels[i] = EntryColor(std::min(i, m_entryCount - 1));
    m_textureLow = m_customLimits ? m_minimum - m_bandWidth : m_minimum;
    // One texel covers one band width. For 0 to 80 in 8 bands with custom limits there are 10
    // entries and 16 texels, spanning -10 to 150, and entry 9 starts at 80.
    m_textureHigh = m_textureLow + (m_maximum - m_minimum) * b / m_bandCount;
    if (m_smoothing)
      filter = GL_LINEAR;
  }
  m_texels.resize(size_t(b) * 3);
  for (int i = 0; i < b; ++i) {
    m_texels[size_t(i) * 3] = std::uint8_t(GetRValue(texels[size_t(i)]));
    m_texels[size_t(i) * 3 + 1] = std::uint8_t(GetGValue(texels[size_t(i)]));
    m_texels[size_t(i) * 3 + 2] = std::uint8_t(GetBValue(texels[size_t(i)]));
  }
  return filter;
}

void TColorScale::DeleteTexture()
{
  // The stored names are cleared even without a context, so a stale list is never called
  // afterwards.
  if (m_textureList && HasCurrentGLContext()) {
    glDeleteLists(m_textureList, 1);
    const GLuint texture = m_texture;
    if (texture)
      glDeleteTextures(1, &texture);
  }
  m_textureList = 0;
  m_texture = 0;
}

void TColorScale::EnableTexture(int on)
{
  if (!on) {
    glDisable(GL_TEXTURE_1D);
    return;
  }
  // Texturing that is already on returns early without binding, so after a rebuild it has to be
  // switched off and on again to show the new image.
  if (glIsEnabled(GL_TEXTURE_1D))
    return;
  glEnable(GL_TEXTURE_1D);
  // With an RGB texture, decal mode replaces the vertex colour, so the bands show their exact
  // table colours.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
  if (m_textureList)
    glCallList(m_textureList);
}

std::uint32_t TColorScale::GetColorForValue(double v) const
{
  const double span = m_textureHigh - m_textureLow;
  const int b = GetTextureWidth();
  if (m_legendKind == kindCategories) {
    const int n = int(m_categoryColors.size());
    if (n == 0)
      return m_colors[0];
    // Without a usable span the division below has no meaning; the first category answers instead.
    if (std::isnan(v) || span <= 0.0)
      return m_categoryColors.front();
    const double t = (v - m_textureLow) / span * b + 1.1920929e-7;
    const int index = t < 1.0 ? 0 : int(std::min(t, double(n - 1)));
    return m_categoryColors[size_t(index)];
  }
  if (m_entryCount == 0)
    return m_colors[0];
  if (std::isnan(v) || v <= m_textureLow)
    return EntryColor(0);
  if (v >= m_textureHigh)
    return EntryColor(m_entryCount - 1);
  // The small addition lifts values on a band edge that rounding left just below a whole number.
  // For 0 to 80 in 8 bands, 30 gives 3.0000001 and so entry 3.
  const double t = (v - m_textureLow) / span * b + 1.1920929e-7;
  const unsigned index = unsigned(std::min(t, double(m_entryCount - 1)));
  return EntryColor(index);
}

// The result is not limited to 0 to 1; the clamp mode set in BuildTexture deals with values
// outside the span.
float TColorScale::GetTextureCoord(double v) const
{
  const double span = m_textureHigh - m_textureLow;
  if (span == 0.0)
    return 0.0f;
  return float((v - m_textureLow) / span);
}

void TColorScale::ApplySettings(const TLegendSettings& s)
{
  const unsigned oldEntries = m_entryCount;
  m_colorMode = std::clamp(s.colorMode, 0, 2);
  m_smoothing = s.smoothing;
  m_customLimits = s.customLimits ? 1 : 0;
  char* end = nullptr;
  const long bands = std::strtol(s.bandCountText.c_str(), &end, 10);
  // The whole text must be used up: strtol stops at the x of "12x" and does not move at all on an
  // empty text, and both keep the old count.
  const bool isNumber = end != s.bandCountText.c_str() && *end == '\0';
  if (isNumber && bands >= 1 && bands <= kColorTableSize - 2)
    m_bandCount = int(bands);
  m_bandColorA = s.bandColorA;
  m_bandColorB = s.bandColorB;
  if (m_customLimits) {
    double maximum = s.customMaximum;
    double minimum = s.customMinimum;
    // The two limits may be entered in either order.
    if (minimum > maximum)
      std::swap(minimum, maximum);
    WidenDegenerateRange(minimum, maximum, oldEntries);
    m_minimum = m_customMinimum = minimum;
    m_maximum = m_customMaximum = maximum;
  } else {
    m_minimum = m_autoMinimum;
    m_maximum = m_autoMaximum;
  }
  // Needs the final range, count, mode and colours, and must come before the texels that are made
  // from its result.
  RebuildBandColors();
  // Colours of values follow at once; the window compiles the texture
  // itself in its own rendering context.
  UpdateTexels();
}

// ----------------------------------------------------------------- legend

std::string TColorScale::FormatLabel(double value)
{
  const TUnitsType& display = m_formatter.GetDisplayUnit();
  // A unit without a factor cannot convert: the value is shown as it is.
  if (m_valueUnit.factor != 0.0 && display.factor != 0.0)
    value *= m_valueUnit.factor / display.factor;
  TNumFormat format = m_formatter.GetFormat();
  // The unit is shown once in the title row. Only this copy loses the flag, so the formatter's own
  // format is unchanged.
  format.flags &= ~NF_UNIT;
  std::string out;
  m_formatter.Format(out, &format, nullptr, &value);
  return out;
}

std::string TColorScale::GetTitleRowText() const
{
  const TUnitsType& display = m_formatter.GetDisplayUnit();
  // The min-max legend gets the brackets even when the display unit is empty.
  if (m_legendKind == kindMinMax || !display.IsEmpty())
    return m_title + " [" + display.symbol + "]";
  return m_title;
}

int TColorScale::MeasureLegend(CDC* dc, TLegendLayout* out)
{
  if (m_legendKind < kindBands || m_legendKind > kindCategories)
    return 0;
  std::unique_ptr<CDC> desktop;
  if (!dc) {
    desktop = CreateDesktopDC();
    dc = desktop.get();
  }
  CFont* oldFont = dc->SelectObject(&m_font);
  TLegendLayout L;
  L.title = GetTitleRowText();
  L.titleExtent = dc->GetTextExtent(L.title);

  // Picks the label with the most characters instead of measuring them all. Values are compared
  // with a minus sign, so the sign does not decide; the first of equal length wins and its
  // unsigned text is measured.
  auto widestLabel = [&](const std::vector<double>& values) {
    size_t longest = 0;
    double widest = 0.0;
    bool any = false;
    for (double v : values) {
      const size_t n = FormatLabel(-std::fabs(v)).size();
      if (!any || n > longest) {
        longest = n;
        widest = v;
        any = true;
      }
    }
    return dc->GetTextExtent(FormatLabel(std::fabs(widest)));
  };

  if (m_legendKind == kindCategories) {
    for (const std::string& name : m_categoryNames) {
      const CSize e = dc->GetTextExtent(name);
      L.labelExtent.cx = std::max(L.labelExtent.cx, e.cx);
      L.labelExtent.cy = std::max(L.labelExtent.cy, e.cy);
    }
    // The other sizes are derived from the label height, so a legend without names borrows the
    // height of a digit.
    if (m_categoryNames.empty())
      L.labelExtent.cy = dc->GetTextExtent("0").cy;
  } else {
    std::vector<double> values;
    if (m_legendKind == kindBands) {
      for (unsigned i = 0; i < m_entryCount; ++i)
        values.push_back(m_minimum + m_bandWidth * i);
      // The maximum's label is drawn below the last band: it counts too.
      if (!m_customLimits)
        values.push_back(m_maximum);
    } else {
      values = {m_maximum, m_minimum};
    }
    L.labelExtent = widestLabel(values);
    const CSize low = dc->GetTextExtent(m_lowText);
    const CSize high = dc->GetTextExtent(m_highText);
    L.endExtent = low.cx > high.cx ? low : high;
    if (m_lowText.empty() && m_highText.empty())
      L.endExtent = CSize{};
  }

  // With text 16 pixels high, half is 8, a swatch is 16 by 14, the gap is 3 and a row takes 17.
  // Eight bands with a title then need 17 + 8 * 17 + 32 = 185 pixels.
  const int h = L.labelExtent.cy;
  const int q = h / 2;
  const int w = h;
  const int s = 7 * h / 8;
  const int g = 7 * h / 32;
  L.halfText = q;
  L.swatchWidth = w;
  L.swatchHeight = s;
  L.gap = g;
  L.rowStep = s + g;
  L.titleBand = m_showTitle ? int(1.1 * h) : 0;
  const int titleWidth = m_showTitle ? q + L.titleExtent.cx : 0;
  const int T = L.titleBand;
  if (m_legendKind == kindBands) {
    L.width = std::max(titleWidth, w + 4 * q + L.endExtent.cx + L.labelExtent.cx);
    L.height = T + int(m_entryCount) * L.rowStep + 4 * q;
  } else if (m_legendKind == kindMinMax) {
    const CSize minWord = dc->GetTextExtent("Min");
    const CSize maxWord = dc->GetTextExtent("Max");
    const int column = std::max(minWord.cx, maxWord.cx);
    const int hm = maxWord.cy;
    // Rows here hold the words Min and Max instead of swatches, so gap and row step are replaced
    // by values from the word height.
    L.gap = hm / 4;
    L.rowStep = hm + hm / 4;
    L.width = std::max(titleWidth, column + 4 * q + L.endExtent.cx + L.labelExtent.cx);
    L.height = T + 3 * q / 2 + 2 * L.rowStep;
  } else {
    L.width = std::max(titleWidth, w + 4 * q + L.labelExtent.cx);
    L.height = int(m_categoryNames.size()) * L.rowStep + 4 * q + T;
  }
  L.innerWidth = L.width - 2 * L.margin;
  dc->SelectObject(oldFont);
  if (out)
    *out = L;
  return 1;
}

void TColorScale::DrawSwatch(CDC* dc, int x, int y, int w, int h, COLORREF colour) const
{
  FillSolid(dc, x, y, x + w, y + h, colour);
  const COLORREF frame = GetSysColor(COLOR_WINDOWTEXT);
  Draw3dRect(dc, x, y, x + w, y + h, frame, frame);
  // The raised edge lies two pixels outside the swatch, leaving one pixel of background between it
  // and the dark frame.
  Draw3dRect(dc, x - 2, y - 2, x + w + 2, y + h + 2, GetSysColor(COLOR_BTNHIGHLIGHT),
             GetSysColor(COLOR_BTNSHADOW));
}

void TColorScale::DrawScale(CDC* dc, CPoint origin)
{
  TLegendLayout L;
  // Measuring on the same device makes the layout fit its font; an unknown legend kind ends the
  // drawing here.
  if (!dc || !MeasureLegend(dc, &L))
    return;
  const int ox = origin.x;
  const int oy = origin.y;
  CFont* oldFont = dc->SelectObject(&m_font);
  const int oldAlign = dc->SetTextAlign(TA_LEFT);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  FillSolid(dc, ox, oy, ox + L.width, oy + L.height, GetSysColor(COLOR_BTNFACE));
  const int m = L.margin;
  const int T = L.titleBand;
  const int q = L.halfText;
  const int R = L.rowStep;
  if (m_showTitle) {
    dc->SetTextAlign(TA_CENTER);
    dc->TextOut(ox + (m + L.width - m) / 2, oy, L.title);
    dc->SetTextAlign(TA_LEFT);
  }
  Draw3dRect(dc, ox + m, oy + m + T, ox + L.width - m, oy + L.height - m, GetSysColor(COLOR_BTNSHADOW),
             GetSysColor(COLOR_BTNHIGHLIGHT));
  const bool endTexts = !m_lowText.empty() || !m_highText.empty();
  const int swatchX = ox + int(1.5 * q);
  // Both texts meet at x: the number ends there and the end text starts there.
  auto labelAt = [&](int x, int y, const std::string& text, const std::string& end) {
    dc->SetTextAlign(TA_RIGHT);
    dc->TextOut(x, y, text);
    if (endTexts && !end.empty()) {
      dc->SetTextAlign(TA_LEFT);
      dc->TextOut(x, y, end);
    }
    dc->SetTextAlign(TA_LEFT);
  };

  if (m_legendKind == kindBands) {
    const int first = m_customLimits ? 1 : 0;
    const int labelX = ox + L.labelExtent.cx + 3 * q + L.swatchWidth;
    for (unsigned i = 0; i < m_entryCount; ++i) {
      DrawSwatch(dc, swatchX, oy + T + 2 * q + int(i) * R, L.swatchWidth, L.swatchHeight, EntryColor(i));
      // The entry below the minimum has no lower limit to show. Skipping it also means that low
      // and high texts appear only without custom limits.
      if (i == 0 && m_customLimits)
        continue;
      const double value = m_minimum + m_bandWidth * (int(i) - first);
      // A label sits half a text height above its swatch, so it is centred on the swatch's upper
      // edge, where that band's range begins.
      labelAt(labelX, oy + T + q + int(i) * R, FormatLabel(value), i == 0 ? m_lowText : std::string());
    }
    if (!m_customLimits)
      labelAt(labelX, oy + T + q + int(m_entryCount) * R, FormatLabel(m_maximum), m_highText);
  } else if (m_legendKind == kindMinMax) {
    const int column = std::max(dc->GetTextExtent("Min").cx, dc->GetTextExtent("Max").cx);
    const int labelX = ox + L.labelExtent.cx + 3 * q + column;
    for (int i = 0; i < 2; ++i) {
      dc->TextOut(ox + q, oy + T + q + i * R, i == 0 ? "Min:" : "Max:");
      labelAt(labelX, oy + T + q + i * R, FormatLabel(i == 0 ? m_minimum : m_maximum),
              i == 0 ? m_lowText : m_highText);
    }
  } else {
    for (size_t i = 0; i < m_categoryNames.size() && i < m_categoryColors.size(); ++i) {
      DrawSwatch(dc, swatchX, oy + T + 2 * q + int(i) * R, L.swatchWidth, L.swatchHeight,
                 m_categoryColors[i]);
      dc->TextOut(ox + L.swatchWidth + int(2.5 * q), oy + T + int(i + 1) * R, m_categoryNames[i]);
    }
  }
  // Alignment, background mode and font go back to what the caller had.
  dc->SetBkMode(oldMode);
  dc->SetTextAlign(oldAlign);
  dc->SelectObject(oldFont);
}
