// Text of a screen font in an OpenGL frame: 224 display lists, one bitmap
// per character of codes 32 to 255 (code page 1252), rasterised by FreeType.
#pragma once

#include <string>

#include "foundation/GeometryTypes.h"

struct TBitmapFontLists {
  TBitmapFontLists() = default;
  ~TBitmapFontLists();
  TBitmapFontLists(const TBitmapFontLists&) = delete;
  TBitmapFontLists& operator=(const TBitmapFontLists&) = delete;

  // Needs a current OpenGL context. False (nothing kept) when no lists can
  // be made or the face is not found.
  bool Build(const std::string& face, int pixelHeight, bool bold, bool italic);
  // Draws code-page text at the raster position of the point; lighting is
  // off while it draws.
  void Draw(const std::string& codes, const T3DPoint& at) const;

  unsigned base = 0;
};
