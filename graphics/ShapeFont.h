// Vector fonts made of pen strokes and arcs (CAD shape fonts): the glyphs,
// the font that holds them and its readers (the program's cache form, the
// compiled shape files and shape source text).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CArchive;
class TDoubleDC;

struct TLoCoord2D {
  float x = 0.0f;
  float y = 0.0f;
};

// One glyph. Codes are walked with a cursor into the points: 0 is skipped,
// n > 0 is a line strip through the next n + 1 points, -k is k arcs of three
// points each (start, middle, end).
class TCadFont {
public:
  // Draws at the origin of the view's current matrix, then moves that
  // matrix by the advance.
  void Draw(TDoubleDC* dc) const;
  // Height, width and extents from the points (width = advance without).
  void ComputeExtents();
  // True when the codes never ask for more points than there are.
  bool IsConsistent() const;

  std::vector<std::int8_t> m_codes;
  std::vector<TLoCoord2D> m_points;
  float m_height = 0.0f;
  float m_width = 0.0f;
  float m_left = 0.0f;
  float m_right = 0.0f;
  float m_advanceX = 0.0f;
  float m_advanceY = 0.0f;
};

class TFilterShp {
public:
  explicit TFilterShp(const std::string& name);
  ~TFilterShp();
  TFilterShp(const TFilterShp&) = delete;
  TFilterShp& operator=(const TFilterShp&) = delete;

  // The cache form. Loading throws CArchiveException for a damaged file
  // (one without any glyph among them) and then leaves the font as it was.
  void Serialize(CArchive& ar);
  // Compiled shape files ("shapes 1.1" and "unifont 1.0"). 1 when read;
  // 0, with a message and nothing stored, for a file of another kind or a
  // damaged one.
  int LoadShx(const std::vector<std::uint8_t>& file);
  // Shape source text. 1 when read; 0 (nothing stored) when damaged.
  int LoadShp(std::string_view text);

  // Null where the font has no glyph for the code.
  const TCadFont* GetGlyph(unsigned code) const;
  std::string GetName() const { return m_name; }
  size_t GetGlyphSlots() const { return m_glyphs.size(); }
  float GetAbove() const { return m_above; }
  float GetBelow() const { return m_below; }

private:
  struct Reader;
  int LoadUnifont(Reader& reader);
  // Stores a glyph at its shape number.
  void Store(unsigned number, std::unique_ptr<TCadFont> glyph);
  void Adopt(TFilterShp& other);

  std::string m_name;
  std::vector<std::unique_ptr<TCadFont>> m_glyphs;
  float m_above = 0.0f;
  float m_below = 0.0f;
};

// The message of a compiled shape file this program cannot read.
extern const char* const kShxRefused;
