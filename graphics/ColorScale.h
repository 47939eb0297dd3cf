// The colour scale of contour plots: a value range cut into bands, the
// colour of each band, the labels of the legend that shows it, and the same
// colouring as a one-dimensional OpenGL texture. Plots drawn through OpenGL
// give every vertex a texture coordinate; plots drawn on a device ask the
// scale for the colour of each value. Both give a value the same colour.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/DoubleDCInterface.h"
#include "foundation/NumString.h"
#include "foundation/Units.h"
#include "platform/core/DrawDevice.h"

// The 34-entry tables every scale colours through. Entry 0 is the colour
// below the minimum, entry 33 the colour above the maximum.
constexpr int kColorTableSize = 34;
COLORREF* GetScaleColorTable();
COLORREF* GetScaleGreyTable();
COLORREF* GetScaleBandTable();
// The first legend window fills the tables; they return to their first
// colours once the last one is gone.
void AcquireScaleColorTables();
void ReleaseScaleColorTables();

// The measured layout of a legend, in pixels.
struct TLegendLayout {
  std::string title;
  int width = 0;
  int height = 0;
  CSize titleExtent;
  CSize labelExtent;
  CSize endExtent;
  int swatchWidth = 0;
  int swatchHeight = 0;
  int zero = 0;
  int titleBand = 0;
  int gap = 0;
  int margin = 3;
  int halfText = 0;
  int innerWidth = 0;
  int rowStep = 0;
};

// What the legend's settings dialog gives back on OK.
struct TLegendSettings {
  int colorMode = 0;
  int smoothing = 0;
  int customLimits = 0;
  std::string bandCountText;
  COLORREF bandColorA = 0xFF0000;
  COLORREF bandColorB = 0x0000FF;
  double customMinimum = 0.0;
  double customMaximum = 0.0;
};

class TColorScale : public IColorScale {
public:
  enum : int { modeColors = 0, modeGrey = 1, modeBands = 2 };
  enum : int { kindBands = 0, kindMinMax = 1, kindCategories = 2 };

  // The fourth number is not used.
  TColorScale(int bands, double minimum, double maximum, double unused = 0.0);
  ~TColorScale() override;
  TColorScale(const TColorScale&) = delete;
  TColorScale& operator=(const TColorScale&) = delete;

  // bands -1 keeps the count, 0 means 8. The range replaces the user's
  // custom limits too; a range narrower than 1e-8 is widened.
  void SetScale(int bands, double minimum, double maximum, double unused = 0.0,
                const std::string& lowText = {}, const std::string& highText = {});
  void SetTitleAndUnits(const std::string& title, const TUnitsType& valueUnit, const TUnitsType& displayUnit);
  // Kind 2: names and colours of the categories.
  void SetCategories(const std::vector<std::string>& names, const std::vector<COLORREF>& colours);

  std::uint32_t GetColorForValue(double value) const override;
  double GetBandWidth() const override { return m_bandWidth; }
  double GetBandOrigin() const override { return m_minimum; }
  float GetTextureCoord(double value) const;
  double GetTextureSpan() const { return m_textureHigh - m_textureLow; }
  // Needs the rendering context of the plot to be current.
  void EnableTexture(int on);

  // dc null measures on the desktop device. Answers 0 for an unknown kind.
  int MeasureLegend(CDC* dc, TLegendLayout* out);
  void DrawScale(CDC* dc, CPoint origin);

  void RebuildBandColors();
  // Compiles the texture list when a rendering context is current; the
  // texture's value range is kept up to date either way.
  void BuildTexture();
  void DeleteTexture();

  // The OK step of the settings dialog. A band count that is not a number
  // from 1 to 32 keeps the current count.
  void ApplySettings(const TLegendSettings& settings);

  // Texts of the labels and the title, as drawn.
  std::string FormatLabel(double value);
  std::string GetTitleRowText() const;

  const std::string& GetTitle() const { return m_title; }
  void SetTitle(const std::string& title) { m_title = title; }
  int GetShowTitle() const { return m_showTitle; }
  void SetShowTitle(int show) { m_showTitle = show; }
  int GetColorMode() const { return m_colorMode; }
  void SetColorMode(int mode);
  int GetSmoothing() const { return m_smoothing; }
  void SetSmoothing(int smoothing) { m_smoothing = smoothing; }
  int GetCustomLimits() const { return m_customLimits; }
  int GetLegendKind() const { return m_legendKind; }
  void SetLegendKind(int kind) { m_legendKind = kind; }
  int GetBandCount() const { return m_bandCount; }
  unsigned GetEntryCount() const { return m_entryCount; }
  const std::vector<unsigned>& GetBandIndexTable() const { return m_bandIndex; }
  const COLORREF* GetColors() const { return m_colors; }
  COLORREF GetBandColorA() const { return m_bandColorA; }
  COLORREF GetBandColorB() const { return m_bandColorB; }
  double GetMinimum() const { return m_minimum; }
  double GetMaximum() const { return m_maximum; }
  double GetCustomMinimum() const { return m_customMinimum; }
  double GetCustomMaximum() const { return m_customMaximum; }
  double GetTextureLow() const { return m_textureLow; }
  double GetTextureHigh() const { return m_textureHigh; }
  // Texels of the texture, 3 bytes each (red, green, blue).
  const std::vector<std::uint8_t>& GetTexels() const { return m_texels; }
  unsigned GetTextureList() const { return m_textureList; }
  CFont& GetFont() { return m_font; }
  CNumString& GetLabelFormatter() { return m_formatter; }
  const TUnitsType& GetValueUnit() const { return m_valueUnit; }

private:
  int GetTextureWidth() const;
  // The texels and the value range they span (what GetColorForValue reads);
  // the texture filter to compile them with, 0 when there is nothing to show.
  int UpdateTexels();
  COLORREF EntryColor(unsigned entry) const;
  void WidenDegenerateRange(double& minimum, double& maximum, unsigned entries) const;
  void DrawSwatch(CDC* dc, int x, int y, int w, int h, COLORREF colour) const;

  std::string m_title;
  unsigned m_textureList = 0;
  // The texture object holding the image; the list binds it.
  unsigned m_texture = 0;
  COLORREF* m_colors = nullptr;
  int m_colorMode = 0;
  int m_legendKind = 0;
  CFont m_font;
  TUnitsType m_valueUnit;
  CNumString m_formatter;
  int m_showTitle = 1;
  int m_smoothing = 0;
  int m_customLimits = 0;
  std::vector<unsigned> m_bandIndex;
  int m_bandCount = 0;
  unsigned m_entryCount = 0;
  double m_bandWidth = 0.0;
  double m_minimum = 0.0;
  double m_maximum = 0.0;
  double m_autoMinimum = 0.0;
  double m_autoMaximum = 0.0;
  double m_customMinimum = 0.0;
  double m_customMaximum = 0.0;
  double m_textureLow = 0.0;
  double m_textureHigh = 0.0;
  COLORREF m_bandColorA = 0xFF0000;
  COLORREF m_bandColorB = 0x0000FF;
  std::string m_lowText;
  std::string m_highText;
  std::vector<std::string> m_categoryNames;
  std::vector<COLORREF> m_categoryColors;
  std::vector<std::uint8_t> m_texels;
};

// The device that measures when no device is given; the window layer
// installs one. Without it legends are measured as 8 x 16-pixel text.
using DesktopDCFactory = std::unique_ptr<CDC> (*)();
void SetDesktopDCFactory(DesktopDCFactory factory);
std::unique_ptr<CDC> CreateDesktopDC();

// Colours of the window parts that legends are drawn with.
enum : int { COLOR_WINDOWTEXT = 8, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16, COLOR_BTNHIGHLIGHT = 20 };
COLORREF GetSysColor(int index);
