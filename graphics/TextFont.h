// The font that drawing contexts draw text with, of four kinds: the device
// font (kind 1), drawn through the device context or after an OpenGL frame
// through the deferred text of the context; the vector font of strokes
// (kind 2), shared by every font of its face; TrueType outlines (kind 3);
// and OpenGL bitmap glyphs in display lists (kind 4). Text is UTF-8.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/GeometryTypes.h"
#include "platform/core/DrawDevice.h"

class TDoubleDC;
class TFilterShp;
struct TBitmapFontLists;
struct TOutlineGlyphs;

class TTextFont {
public:
  enum : int { kindNone = 0, kindGdi = 1, kindVector = 2, kindOutline = 3, kindBitmap = 4 };

  TTextFont();
  ~TTextFont();
  TTextFont(const TTextFont&) = delete;
  TTextFont& operator=(const TTextFont&) = delete;

  void Reset();
  int Release();
  void CopyFrom(const TTextFont& other);
  TTextFont* Assign(const TTextFont& other);

  // 1 on success; 0 (the font keeps its kind) for a face name over 31
  // characters or one that could leave the font folder (a path separator,
  // "..", a control character), an unknown kind, a vector font file that
  // is missing or damaged, or display lists that cannot be made.
  int Create(const std::string& face, int kind, double height, double pixelSize, double angle, int flags,
             CDC* dc = nullptr);
  void SetupLogFont();
  int LoadVectorFont();
  int CreateOutlineFont();
  // Needs a current OpenGL context; answers the list base (0 on failure).
  int CreateBitmapFont(CDC* dc);
  std::unique_ptr<CFont> CreateGdiFont() const;
  // Width and height in drawing units.
  T2DPoint GetTextExtent(TDoubleDC* dc, const std::string& text) const;
  // Left extent of the first character's glyph times the height (vector
  // fonts; 0 otherwise).
  double GetLeftBearing(TDoubleDC* dc, const std::string& text) const;
  void DrawText(TDoubleDC* dc, const std::string& text, const T3DPoint& at, int align) const;
  TFilterShp* GetVectorFont() const { return m_vectorFont; }
  int GetListBase() const;

  int GetKind() const { return m_kind; }
  const LOGFONT& GetLogFont() const { return m_logFont; }

  int m_kind = kindNone;
  LOGFONT m_logFont;
  double m_height = 0.0;
  double m_angle = 0.0;
  double m_pixelSize = 1.0;
  int m_flags = 0x30000;
  double m_obliqueAngle = 0.0;
  double m_widthFactor = 1.0;
  // Copies share the outlines and display lists; the last one frees them.
  std::shared_ptr<TBitmapFontLists> m_lists;
  TFilterShp* m_vectorFont = nullptr; // owned by the program-wide list
  std::shared_ptr<TOutlineGlyphs> m_outlines;

private:
  // Pushes the view's matrix and multiplies it by the text's frame: the
  // point, the angle, the alignment offsets, the glyph unit and the slant.
  void PushTextFrame(TDoubleDC* dc, const T3DPoint& at, int align, double left, double width, double unit) const;
  void DrawVectorText(TDoubleDC* dc, const std::string& text, const T3DPoint& at, int align) const;
  void DrawOutlineText(TDoubleDC* dc, const std::string& text, const T3DPoint& at, int align) const;
};

// The folder the vector fonts are read from is this folder's "Font/"; by
// default the program folder (without a final separator).
void SetFontProgramFolder(const std::string& folder);
const std::string& GetFontProgramFolder();

// The drawing tables' clean-up at exit: stock pens and vector fonts.
void FreeDrawingTables();

// The program-wide list of loaded vector fonts.
const std::vector<std::unique_ptr<TFilterShp>>& GetVectorFonts();
void FreeVectorFonts();

// A font record of the view settings: a font description followed by the
// font it may own.
struct TFontRecord {
  LOGFONT logFont;
  TTextFont* font = nullptr;
};
// Deletes the record's font and clears it; 0 when there is none.
int ReleaseFontRecordFont(TFontRecord* record);
