/*
 * Turns the outlines of a font into polylines and draws them as closed line strips. LoadOutlines
 * asks FindFontFile for the file of a face, has FreeType walk each character's outline through the
 * OutlineSink callbacks, and stores one glyph per character; Draw then plots a glyph's contours
 * and moves on by its advance.
 */
#include "graphics/OutlineFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "graphics/DoubleDC.h"
#include "graphics/ViewState.h"
#include "platform/core/TextEncoding.h"

// Fontconfig answers with the closest font it has, so an unknown face usually gives another font's
// file and not an empty string. The path belongs to the match and is copied before the match is
// destroyed.
std::string FindFontFile(const std::string& face)
{
  std::string file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(face.c_str()));
  if (!pattern)
    return file;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* path = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
    file = reinterpret_cast<const char*>(path);
  if (match)
    FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

namespace {

// Outline walk: pixels of 26.6 fixed point; each curve piece adds the
// points at t = 0.25, 0.5, 0.75 and its end (its start is already there).
struct OutlineSink {
  std::vector<std::vector<TLoCoord2D>> contours;
  double x = 0.0, y = 0.0;

  static OutlineSink* Of(void* user) { return static_cast<OutlineSink*>(user); }
  void Add(double px, double py)
  {
    contours.back().push_back({float(px / 64.0), float(py / 64.0)});
    // These stay in 1/64 pixel as the start of the next curve piece, while the stored point is in
    // pixels.
    x = px;
    y = py;
  }
  static int MoveTo(const FT_Vector* to, void* user)
  {
    OutlineSink* s = Of(user);
    s->contours.emplace_back();
    s->Add(double(to->x), double(to->y));
    return 0;
  }
  static int LineTo(const FT_Vector* to, void* user)
  {
    Of(user)->Add(double(to->x), double(to->y));
    return 0;
  }
  static int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user)
  {
    OutlineSink* s = Of(user);
    // Copied because Add moves x and y on inside the loop. From (0, 0) with control point (64,
    // 128) and end (128, 0), t = 0.5 gives (64, 64), stored as pixel (1, 1).
    const double x0 = s->x, y0 = s->y;
    for (double t : {0.25, 0.5, 0.75, 1.0}) {
      const double a = (1 - t) * (1 - t), b = 2 * t * (1 - t), d = t * t;
      s->Add(a * x0 + b * double(c->x) + d * double(to->x), a * y0 + b * double(c->y) + d * double(to->y));
    }
    return 0;
  }
  static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
  {
    OutlineSink* s = Of(user);
    const double x0 = s->x, y0 = s->y;
    for (double t : {0.25, 0.5, 0.75, 1.0}) {
      const double u = 1 - t;
      const double a = u * u * u, b = 3 * u * u * t, e = 3 * u * t * t, d = t * t * t;
      s->Add(a * x0 + b * double(c1->x) + e * double(c2->x) + d * double(to->x),
             a * y0 + b * double(c1->y) + e * double(c2->y) + d * double(to->y));
    }
    return 0;
  }
};

} // namespace

int TCadFontTT::LoadOutlines(std::map<char32_t, std::unique_ptr<TCadFontTT>>& glyphs, const std::string& face)
{
  const std::string file = FindFontFile(face);
  if (file.empty())
    return 0;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0)
    return 0;
  FT_Face ftFace = nullptr;
  // 60 points at 96 dots per inch.
  if (FT_New_Face(library, file.c_str(), 0, &ftFace) != 0 || FT_Set_Char_Size(ftFace, 0, 60 * 64, 96, 96) != 0) {
    // The face is open here only if setting its size failed.
    if (ftFace)
      FT_Done_Face(ftFace);
    FT_Done_FreeType(library);
    return 0;
  }
  FT_Outline_Funcs funcs{};
  funcs.move_to = &OutlineSink::MoveTo;
  funcs.line_to = &OutlineSink::LineTo;
  funcs.conic_to = &OutlineSink::ConicTo;
  funcs.cubic_to = &OutlineSink::CubicTo;
  for (int code = 32; code < 256; ++code) {
    // Codes are Windows-1252, keys are Unicode: 0x80 is stored under U+20AC. A character that
    // fails to load gets no entry.
    const std::string utf8 = Platform::Cp1252ToUtf8(std::string(1, char(code)));
    size_t pos = 0;
    char32_t cp = 0;
    Platform::NextUtf8(utf8, pos, cp);
    if (FT_Load_Char(ftFace, cp, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0)
      continue;
    auto glyph = std::make_unique<TCadFontTT>();
    // Advances in whole pixels, as screen character widths are.
    glyph->m_advanceX = float((ftFace->glyph->advance.x + 32) / 64);
    // A character without contours, such as a space, is still stored, so that its advance moves
    // the text on.
    if (ftFace->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      OutlineSink sink;
      FT_Outline_Decompose(&ftFace->glyph->outline, &funcs, &sink);
      for (auto& contour : sink.contours)
        if (!contour.empty())
          glyph->m_contours.push_back(std::move(contour));
    }
    glyphs[cp] = std::move(glyph);
  }
  FT_Done_Face(ftFace);
  FT_Done_FreeType(library);
  return 1;
}

void TCadFontTT::Draw(TDoubleDC* dc) const
{
  for (const auto& contour : m_contours) {
    dc->BeginPrimitiveAt(3 /* line strip */, T3DPoint(contour[0].x, contour[0].y, 0.0));
    for (size_t k = 1; k < contour.size(); ++k)
      dc->LineToPoint(T3DPoint(contour[k].x, contour[k].y, 0.0));
    dc->LineToPoint(T3DPoint(contour[0].x, contour[0].y, 0.0));
    dc->EndPrimitive();
  }
  // Leaves the view's current matrix shifted by the advance, so that the next glyph lands beside
  // this one; a caller that needs the old matrix has to save it.
  dc->GetViewState()->GetCurrentMatrix().Translate(m_advanceX, m_advanceY, 0.0);
}
