/*
 * Renders the characters of a font once into OpenGL display lists and replays them as text. Build
 * makes a consecutive run of lists and keeps the first list's number in base; Draw turns character
 * codes into list numbers from it, and draws nothing while base is 0.
 */
#include "graphics/BitmapFont.h"

#include <GL/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

#include "graphics/OutlineFont.h"
#include "platform/core/TextEncoding.h"

TBitmapFontLists::~TBitmapFontLists()
{
  if (base != 0)
    glDeleteLists(base, 224);
}

bool TBitmapFontLists::Build(const std::string& face, int pixelHeight, bool bold, bool italic)
{
  std::string name = face;
  if (bold)
    name += ":bold";
  if (italic)
    name += ":italic";
  const std::string file = FindFontFile(name);
  if (file.empty())
    return false;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0)
    return false;
  FT_Face ftFace = nullptr;
  bool ok = FT_New_Face(library, file.c_str(), 0, &ftFace) == 0 &&
            FT_Set_Pixel_Sizes(ftFace, 0, FT_UInt(pixelHeight > 0 ? pixelHeight : 1)) == 0;
  const GLuint lists = ok ? glGenLists(224) : 0;
  ok = ok && lists != 0;
  if (ok) {
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<GLubyte> rows;
    for (int code = 32; code < 256; ++code) {
      const std::string utf8 = Platform::Cp1252ToUtf8(std::string(1, char(code)));
      size_t pos = 0;
      char32_t cp = 0;
      Platform::NextUtf8(utf8, pos, cp);
      glNewList(lists + GLuint(code - 32), GL_COMPILE);
      // A glyph that fails to load leaves its list empty, so the character draws nothing and does
      // not advance.
      if (FT_Load_Char(ftFace, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
        const FT_GlyphSlot g = ftFace->glyph;
        const FT_Bitmap& bm = g->bitmap;
        const int stride = (int(bm.width) + 7) / 8;
        // The extra byte keeps the buffer non-empty for a glyph without pixels, such as a space.
        rows.assign(size_t(stride) * bm.rows + 1, 0);
        // OpenGL bitmaps run from the bottom row up.
        for (unsigned r = 0; r < bm.rows; ++r)
          for (int b = 0; b < stride; ++b)
            rows[size_t(bm.rows - 1 - r) * size_t(stride) + size_t(b)] =
                bm.buffer[std::ptrdiff_t(r) * bm.pitch + b];
        // FreeType counts the advance in 64ths of a pixel: 640 moves on by 10 pixels. With 10 rows
        // and a top of 8, the baseline lies 2 rows above the bitmap's bottom.
        glBitmap(GLsizei(bm.width), GLsizei(bm.rows), GLfloat(-g->bitmap_left),
                 GLfloat(int(bm.rows) - g->bitmap_top), GLfloat(g->advance.x) / 64.0f, 0.0f, rows.data());
      }
      glEndList();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    base = lists;
  }
  if (ftFace)
    FT_Done_Face(ftFace);
  FT_Done_FreeType(library);
  return ok;
}

void TBitmapFontLists::Draw(const std::string& codes, const T3DPoint& at) const
{
  if (base == 0)
    return;
  // Control codes have no list of this font.
  std::string drawn;
  for (unsigned char c : codes)
    if (c >= 32)
      drawn.push_back(char(c));
  if (drawn.empty())
    return;
  const GLboolean lit = glIsEnabled(GL_LIGHTING);
  // OpenGL fixes the raster colour at glRasterPos, so lighting must be off before that call.
  if (lit)
    glDisable(GL_LIGHTING);
  glRasterPos3d(at.x, at.y, at.z);
  glPushAttrib(GL_LIST_BIT);
  // Code 65 calls list base + 33; a base below 32 wraps here and wraps back when the code is
  // added.
  glListBase(base - 32);
  glCallLists(GLsizei(drawn.size()), GL_UNSIGNED_BYTE, drawn.data());
  glPopAttrib();
  if (lit)
    glEnable(GL_LIGHTING);
}
