// TrueType glyphs captured as outlines (closed polygons), for text drawn
// as strokes through the drawing context. Faces are found by fontconfig
// ("Arial" resolves to a metric-compatible face) and read by FreeType.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/ShapeFont.h"

class TDoubleDC;

class TCadFontTT {
public:
  // Draws every contour closed at the origin of the view's current matrix,
  // then moves that matrix by the advance.
  void Draw(TDoubleDC* dc) const;

  std::vector<std::vector<TLoCoord2D>> m_contours;
  float m_advanceX = 0.0f;
  float m_advanceY = 0.0f;

  // Fills the table with the glyphs of codes 32 to 255 (code page 1252)
  // of a 60-point font at 96 dpi, in pixels, keyed by code point. 1 when
  // the face was found, 0 otherwise (the table stays empty).
  static int LoadOutlines(std::map<char32_t, std::unique_ptr<TCadFontTT>>& glyphs, const std::string& face);
};

struct TOutlineGlyphs {
  std::map<char32_t, std::unique_ptr<TCadFontTT>> glyphs;
  // Top of the capital H, in pixels: the height the text height scales to.
  double capHeight = 0.0;
};

// The file of the face that fontconfig matches for the name; empty when
// none.
std::string FindFontFile(const std::string& face);
