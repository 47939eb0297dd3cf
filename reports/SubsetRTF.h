// Draws a short text in a small subset of RTF (fonts, size, colour, bold,
// italic, underline, sub- and superscript, alignment, tab stops) on one
// baseline in a rectangle: the rich headings of table columns. One parse
// reads and measures the text while applying every control word, a layout
// places the runs, and a second pass replays the recorded words and draws.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/DrawDevice.h"

class TFontTable;
class TColorTable;
class TSubsetRTF;

struct STabPos {
  int position = 0; // logical units from the rectangle's left
  int kind = 0;     // 0 left, 1 centred, 2 right
};

struct SRTFToken {
  int parameter;
  void (TSubsetRTF::*handler)(int);
};

class TSubsetRTF {
public:
  // A control word without a number passes this.
  static constexpr int kNoParameter = 2147483647;

  explicit TSubsetRTF(int mappingMode);
  virtual ~TSubsetRTF();
  TSubsetRTF(const TSubsetRTF&) = delete;
  TSubsetRTF& operator=(const TSubsetRTF&) = delete;

  // With both tables null builds (and owns) default font and colour
  // tables; tables given are used as they are. 0 when there are none.
  virtual int SetTables(TFontTable* fonts, TColorTable* colors, int defaultFont);
  virtual void SetDC(CDC* dc, int = 0) { m_dc = dc; }
  // 0 top, 4 centred, others: the baseline on the bottom edge.
  void SetVerticalAlignment(int mode) { m_verticalMode = mode; }
  // Reads and measures the text; draws it too when a device is given. The
  // rectangle is in device units. 0 only when no tables can be had.
  int Parse(CDC* dc, const CRect& rect, std::string_view text);
  // The text of the runs of the last parse, without control words.
  const std::string& GetPlainText() const { return m_allText; }

  static void RegisterControlWords();

private:
  class MeasureDC;
  using Handler = void (TSubsetRTF::*)(int);

  void ResetFont();
  void SelectCurrentFont();
  void FlushRun();
  void ReadText(std::string_view text);
  void ApplyWord(const std::string& word, int parameter);
  void Layout();
  int HeightOfSize(int size) const;
  int ScriptHeight() const;
  LOGFONT* CurrentLogFont() const;

  void OnFont(int p);
  void OnFontSize(int p);
  void OnColor(int p);
  void OnSub(int p);
  void OnSuper(int p);
  void OnNoSuperSub(int p);
  void OnBold(int p);
  void OnUnderline(int p);
  void OnUnderlineNone(int p);
  void OnItalic(int p);
  void OnAlignLeft(int p);
  void OnAlignCenter(int p);
  void OnAlignRight(int p);
  void OnTabStop(int p);
  void OnTabCenter(int p);
  void OnTabRight(int p);
  void OnTab(int p);
  void OnDrawRun(int start);

  int m_measuring = 0;
  int m_ownsTables = 0;
  CDC* m_dc = nullptr;
  CRect m_rect;
  std::string m_run;
  int m_mappingMode;
  int m_alignment = TA_LEFT;
  int m_verticalMode = 8;
  int m_offset = 0;
  int m_advance = 0;
  int m_low = 0, m_high = 0;
  int m_colorNumber = 0;
  int m_defaultFont = 0;
  int m_currentFont = 0;
  int m_size = 16;
  int m_shift = 0;
  int m_penX = 0, m_penY = 0;
  int m_runCounter = 0;
  std::vector<unsigned> m_runPositions;
  std::vector<unsigned> m_runLengths;
  std::string m_allText;
  int m_pendingTabKind = 0;
  std::vector<STabPos> m_tabStops;
  std::vector<SRTFToken> m_tokens;
  TFontTable* m_fonts = nullptr;
  TColorTable* m_colors = nullptr;
  LOGFONT m_savedDefaultFont;
  std::unique_ptr<TFontTable> m_ownFonts;
  std::unique_ptr<TColorTable> m_ownColors;
  CFont m_gdiFont;
};
