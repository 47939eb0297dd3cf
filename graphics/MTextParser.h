// Formatted texts of drawings (the MTEXT codes of CAD drawings): "\P"
// paragraph breaks, inline colour (\C), height (\H), font (\F) and slant
// (\Q) codes, escapes and braces. A parser measures the block with the
// fonts the codes select, then draws it run by run, aligned as a whole.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/GeometryTypes.h"

class TDoubleDC;
class TTextFont;

struct SMTextStyle {
  std::string name = "STANDARD";
  int fontKind = 2;
  double height = 1.0;
  // An index of the 256 indexed colours: 7 the foreground, 256 by layer.
  int colour = 7;
  double obliqueAngle = 0.0;
  std::string fontName = "romans";
  int fontFlags = 0x30000;
};

class TMTextParser;
using TMTextHandler = int (TMTextParser::*)(const char*);

struct SMTextToken {
  std::string argument;
  TMTextHandler handler = nullptr;
};

struct SMTextLine {
  std::string sourceText;
  double width = 0.0;
  double height = 0.0;
  double leftBearing = 0.0;
  std::vector<double> runPositions;
  std::vector<unsigned> runLengths;
  std::string runText;
  std::vector<SMTextToken> tokens;
};

class TMTextParser {
public:
  TMTextParser();
  virtual ~TMTextParser();
  TMTextParser(const TMTextParser&) = delete;
  TMTextParser& operator=(const TMTextParser&) = delete;

  // angle in radians; the box width is only reported. 0 without a context.
  int Parse(TDoubleDC* dc, const T2DPoint& at, const std::string& text, double angle, double boxWidth);
  int Draw(TDoubleDC* dc);
  int ParseAndDraw(TDoubleDC* dc, const T2DPoint& at, const std::string& text, double angle, double boxWidth);

  double GetWidth() const { return m_boxWidth != 0.0 ? m_boxWidth : m_blockWidth; }
  double GetBlockWidth() const { return m_blockWidth; }
  // Radians, against the base direction.
  double GetAngle() const { return m_angle; }
  double GetBlockHeight() const { return m_blockHeight; }
  T2DPoint GetInsertionPoint(int aligned) const;
  const std::string& GetSourceText() const { return m_sourceText; }
  const std::vector<std::unique_ptr<SMTextLine>>& GetLines() const { return m_lines; }

  // Handlers of the codes; the argument is the text up to the ';'.
  int SetColor(const char* argument);
  int SetHeight(const char* argument);
  int SetFont(const char* argument);
  int SetOblique(const char* argument);
  int DrawRun(const char* argument);

  int m_alignment = 0;
  SMTextStyle m_style;
  T3DPoint m_direction{1, 0, 0};
  T3DPoint m_normal{0, 0, 1};

private:
  void CreateStyleFont();
  void SelectFont(std::unique_ptr<TTextFont> font);
  void SetColour(std::uint32_t colour);
  void AddRun(SMTextLine& line);
  // Text direction: the base direction through the view's current matrix,
  // turned by the block's angle.
  void Axes(T2DPoint& u, T2DPoint& p) const;

  int m_measuring = 0;
  TDoubleDC* m_dc = nullptr;
  T2DPoint m_at;
  double m_boxWidth = 0.0;
  double m_angle = 0.0;
  double m_blockWidth = 0.0;
  double m_blockHeight = 0.0;
  std::string m_runText;
  std::string m_sourceText;
  double m_lineOffset = 0.0;
  std::unique_ptr<TTextFont> m_font;
  TTextFont* m_callerFont = nullptr;
  int m_runIndex = 0;
  int m_lineIndex = 0;
  std::vector<std::unique_ptr<SMTextLine>> m_lines;
};

// The program-wide table of codes; emptied at exit with the drawing tables.
void FreeMTextCodeTable();
