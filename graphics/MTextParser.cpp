/*
 * Turns a text with inline codes into lines of tokens, then replays the tokens to draw it. Parse
 * runs each known code's handler at once, so that the text after it is measured in the right font,
 * and records codes and runs alike as tokens. Draw starts again from m_style and calls those
 * tokens in order, placing the runs by the widths and heights Parse stored. Parse therefore has to
 * come first.
 */
#include "graphics/MTextParser.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

#include "graphics/DoubleDC.h"
#include "graphics/DrawData.h"
#include "graphics/TextFont.h"
#include "graphics/ViewState.h"

namespace {

std::map<std::string, TMTextHandler>& CodeTable()
{
  static std::map<std::string, TMTextHandler> table;
  return table;
}

// Colour of an index: 256 and anything beyond the palette by layer.
std::uint32_t IndexColour(long index)
{
  if (index < 0 || index > 255)
    return CLR_BYLAYER;
  return GetIndexedColor(int(index));
}

} // namespace

// A parser made later fills the table again; one that already exists does not, and its Parse would
// then skip the codes.
void FreeMTextCodeTable()
{
  CodeTable().clear();
}

TMTextParser::TMTextParser()
{
  auto& table = CodeTable();
  if (table.empty()) {
    table["C"] = &TMTextParser::SetColor;
    table["H"] = &TMTextParser::SetHeight;
    table["F"] = &TMTextParser::SetFont;
    table["Q"] = &TMTextParser::SetOblique;
  }
}

TMTextParser::~TMTextParser() = default;

void TMTextParser::SetColour(std::uint32_t colour)
{
  m_dc->SetColor(1, colour);
  m_dc->SetColor(3, colour);
}

// The context takes the new font before the assignment frees the old one, so it is not left
// holding a freed font.
void TMTextParser::SelectFont(std::unique_ptr<TTextFont> font)
{
  m_dc->SelectFont(font.get());
  m_font = std::move(font);
}

// Both passes begin here, so the codes act on the same starting font and colour when they are
// replayed. The angle is kept in radians, while the font takes degrees.
void TMTextParser::CreateStyleFont()
{
  auto font = std::make_unique<TTextFont>();
  font->Create(m_style.fontName, m_style.fontKind, m_style.height, m_dc->GetViewState()->GetScaleY(),
               m_angle * 180.0 / std::acos(-1.0), m_style.fontFlags);
  font->m_obliqueAngle = m_style.obliqueAngle;
  SelectFont(std::move(font));
  std::uint32_t colour;
  if (m_style.colour == 7) {
    const TDrawData* data = m_dc->GetDrawData();
    colour = data && !data->GetAmbient().UsesProgramColours() ? data->GetAmbient().GetForegroundColor()
                                                              : TAmbient::Program().foreground;
  } else {
    colour = IndexColour(m_style.colour);
  }
  SetColour(colour);
}

int TMTextParser::Parse(TDoubleDC* dc, const T2DPoint& at, const std::string& text, double angle,
                        double boxWidth)
{
  if (!dc)
    return 0;
  m_callerFont = dc->GetSelectedFont();
  m_dc = dc;
  m_at = at;
  m_angle = angle;
  m_boxWidth = boxWidth;
  m_sourceText = text;
  const int align = dc->GetTextAlign();
  const std::uint32_t pen = dc->GetLineColor();
  m_measuring = 1;
  m_lines.clear();
  m_runText.clear();
  m_lineIndex = 0;
  CreateStyleFont();

  const auto& table = CodeTable();
  for (size_t start = 0;;) {
    const size_t brk = text.find("\\P", start);
    auto line = std::make_unique<SMTextLine>();
    line->sourceText = text.substr(start, brk == std::string::npos ? std::string::npos : brk - start);
    const std::string& s = line->sourceText;
    for (size_t i = 0; i < s.size();) {
      const size_t next = s.find_first_of("\\{}", i);
      m_runText += s.substr(i, next == std::string::npos ? std::string::npos : next - i);
      if (next == std::string::npos)
        break;
      if (s[next] != '\\') { // braces do not group: dropped
        i = next + 1;
        continue;
      }
      if (next + 1 >= s.size())
        break;
      const char c = s[next + 1];
      if (c == '\\' || c == '{' || c == '}') {
        m_runText += c;
        i = next + 2;
        continue;
      }
      // The text collected so far belongs to the old font and has to be measured before the code
      // changes it.
      AddRun(*line);
      const std::string code(1, char(std::toupper(static_cast<unsigned char>(c))));
      const size_t semicolon = s.find(';', next + 2);
      if (semicolon == std::string::npos)
        break; // an unfinished code ends the line
      const std::string argument = s.substr(next + 2, semicolon - next - 2);
      const auto it = table.find(code);
      // Unknown codes are skipped with their argument. For "A\H2x;B" the tokens are DrawRun "0",
      // SetHeight "2x" and DrawRun "1", the numbers being offsets into the line's collected text.
      if (it != table.end()) {
        (this->*(it->second))(argument.c_str());
        line->tokens.push_back({argument, it->second});
      }
      i = semicolon + 1;
    }
    AddRun(*line);
    m_lines.push_back(std::move(line));
    if (brk == std::string::npos)
      break;
    start = brk + 2;
  }

  m_blockWidth = m_blockHeight = 0.0;
  // Each line but the last counts 5/3 of its height, the same step Draw takes downwards: two lines
  // of height 3 make 5 + 3 = 8.
  for (size_t k = 0; k < m_lines.size(); ++k) {
    m_blockWidth = std::max(m_blockWidth, m_lines[k]->width);
    m_blockHeight += m_lines[k]->height * (k + 1 < m_lines.size() ? 5.0 / 3.0 : 1.0);
  }
  dc->SetTextAlign(align);
  dc->SetColor(1, pen);
  // The context must not keep a font this parser frees.
  dc->SelectFont(m_callerFont);
  return 1;
}

void TMTextParser::AddRun(SMTextLine& line)
{
  if (m_runText.empty() || !m_measuring) {
    m_runText.clear();
    return;
  }
  T2DPoint extent;
  m_dc->GetTextExtent(extent, m_runText);
  // The left bearing comes from the first run, while the line's width is still 0; that width is
  // also where the next run starts.
  if (line.width == 0.0 && m_font)
    line.leftBearing = m_font->GetLeftBearing(m_dc, m_runText);
  const size_t start = line.runText.size();
  line.runPositions.push_back(line.width);
  line.runLengths.push_back(unsigned(m_runText.size()));
  line.runText += m_runText;
  line.width += extent.x;
  line.height = std::max(line.height, extent.y);
  line.tokens.push_back({std::to_string(start), &TMTextParser::DrawRun});
  m_runText.clear();
}

int TMTextParser::Draw(TDoubleDC* dc)
{
  m_callerFont = dc->GetSelectedFont();
  m_dc = dc;
  CreateStyleFont();
  m_measuring = 0;
  // Drawings written to exchange files take the block as one entity.
  if (dc->WriteMText(this)) {
    dc->SelectFont(m_callerFont);
    return 1;
  }
  // Places each run by its lower left corner, the point DrawRun works out; the block's own
  // alignment is applied there.
  const int align = dc->SetTextAlign(8);
  m_lineOffset = 0.0;
  for (m_lineIndex = 0; m_lineIndex < int(m_lines.size()); ++m_lineIndex) {
    const SMTextLine& line = *m_lines[size_t(m_lineIndex)];
    if (line.runLengths.empty())
      continue;
    m_runIndex = 0;
    for (const SMTextToken& token : line.tokens)
      (this->*(token.handler))(token.argument.c_str());
    m_lineOffset -= line.height * 5.0 / 3.0;
  }
  dc->SetTextAlign(align);
  dc->SelectFont(m_callerFont);
  return 1;
}

int TMTextParser::ParseAndDraw(TDoubleDC* dc, const T2DPoint& at, const std::string& text, double angle,
                               double boxWidth)
{
  return Parse(dc, at, text, angle, boxWidth) && Draw(dc) ? 1 : 0;
}

// The matrix's shift is left out, and because the axes are rebuilt from an angle they have length
// 1 in a scaled view too.
void TMTextParser::Axes(T2DPoint& u, T2DPoint& p) const
{
  const double* m = m_dc->GetViewState()->GetCurrentMatrix().m;
  const double dx = m[0] * m_direction.x + m[4] * m_direction.y + m[8] * m_direction.z;
  const double dy = m[1] * m_direction.x + m[5] * m_direction.y + m[9] * m_direction.z;
  const double a = std::atan2(dy, dx) + m_angle;
  u = T2DPoint(std::cos(a), std::sin(a));
  p = T2DPoint(-std::sin(a), std::cos(a));
}

int TMTextParser::DrawRun(const char* argument)
{
  const SMTextLine& line = *m_lines[size_t(m_lineIndex)];
  if (m_runIndex >= int(line.runLengths.size()))
    return 0;
  // The token tells where the run starts and m_runIndex which length belongs to it; the two agree
  // because runs are replayed in the order they were added.
  const size_t start = std::strtoul(argument, nullptr, 10);
  const std::string run =
      line.runText.substr(std::min(start, line.runText.size()), line.runLengths[size_t(m_runIndex)]);
  T2DPoint u, p;
  Axes(u, p);
  const double d = m_lineOffset - line.height;
  const double along = line.runPositions[size_t(m_runIndex)];
  T2DPoint at(m_at.x + d * p.x + along * u.x, m_at.y + d * p.y + along * u.y);
  double back = 0.0;
  // Each line is centred or set flush right by its own width, not the block's.
  if ((m_alignment & 6) == 6)
    back = line.leftBearing + line.width / 2;
  else if ((m_alignment & 6) == 2)
    back = line.leftBearing + line.width;
  at.x -= back * u.x;
  at.y -= back * u.y;
  const int vertical = m_alignment & 0x38;
  // Two lines of height 3 make a block of 8. At the middle alignment up is 4, which puts their
  // lower edges at 4 - 3 = 1 and 4 - 5 - 3 = -4, so the block reaches from 4 to -4 around the
  // point.
  const double up = vertical == 8 ? m_blockHeight : vertical == 0x28 ? m_blockHeight / 2 : 0.0;
  at.x += up * p.x;
  at.y += up * p.y;
  m_dc->DrawTextXYZ(at.x, at.y, 0.0, run);
  ++m_runIndex;
  return 1;
}

// With a context and aligned set, gives the lower left corner of the whole block, so here the
// block's width counts and not a line's; otherwise the point passed to Parse.
T2DPoint TMTextParser::GetInsertionPoint(int aligned) const
{
  if (!aligned || !m_dc)
    return m_at;
  T2DPoint u, p;
  Axes(u, p);
  double back = 0.0;
  if ((m_alignment & 6) == 6)
    back = m_blockWidth / 2;
  else if ((m_alignment & 6) == 2)
    back = m_blockWidth;
  const int vertical = m_alignment & 0x38;
  const double down = vertical == 8 ? 0.0 : vertical == 0x28 ? m_blockHeight / 2 : m_blockHeight;
  return T2DPoint(m_at.x - back * u.x - down * p.x, m_at.y - back * u.y - down * p.y);
}

int TMTextParser::SetColor(const char* argument)
{
  SetColour(IndexColour(std::strtol(argument, nullptr, 10)));
  return 1;
}

// A trailing x makes the value a factor: at a height of 3, "2.5x" gives 7.5 and "2.5" gives 2.5.
// Zero, negative and non-finite results leave the font as it is.
int TMTextParser::SetHeight(const char* argument)
{
  if (!m_font)
    return 0;
  char* end = nullptr;
  double value = std::strtod(argument, &end);
  const std::string rest = end ? std::string(end) : std::string();
  if (!rest.empty() && (rest.back() == 'x' || rest.back() == 'X'))
    value *= m_font->m_height;
  if (!(value > 0.0) || !std::isfinite(value))
    return 0;
  if (m_font->GetKind() == TTextFont::kindGdi) {
    auto font = std::make_unique<TTextFont>();
    font->Create(m_font->GetLogFont().lfFaceName, TTextFont::kindGdi, value, m_font->m_pixelSize,
                 m_font->m_angle, m_font->m_flags);
    font->m_obliqueAngle = m_font->m_obliqueAngle;
    SelectFont(std::move(font));
  } else {
    m_font->m_height = value;
  }
  return 1;
}

int TMTextParser::SetOblique(const char* argument)
{
  if (m_font)
    m_font->m_obliqueAngle = std::strtod(argument, nullptr);
  return 1;
}

// "romans.shx|i1" gives the vector font "romans" with flags 0x30002; without ".shx" the name is
// taken as a GDI face. The loop also adds a part at the end of the text, so parts[0] exists even
// for an empty argument.
int TMTextParser::SetFont(const char* argument)
{
  std::vector<std::string> parts;
  std::string part;
  for (const char* c = argument;; ++c) {
    if (*c == '|' || *c == 0) {
      parts.push_back(part);
      part.clear();
      if (*c == 0)
        break;
    } else {
      part += *c;
    }
  }
  std::string name = parts[0];
  int kind = TTextFont::kindGdi;
  if (name.size() >= 4) {
    std::string tail = name.substr(name.size() - 4);
    for (char& ch : tail)
      ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (tail == ".shx") {
      kind = TTextFont::kindVector;
      name.resize(name.size() - 4);
    }
  }
  int flags = 0x30000;
  for (size_t k = 1; k < parts.size(); ++k) {
    if (parts[k].compare(0, 2, "b1") == 0)
      flags |= 1;
    else if (parts[k].compare(0, 2, "i1") == 0)
      flags |= 2;
  }
  auto font = std::make_unique<TTextFont>();
  // Height and slant set by earlier codes carry over to the new font.
  const double height = m_font ? m_font->m_height : m_style.height;
  const double oblique = m_font ? m_font->m_obliqueAngle : m_style.obliqueAngle;
  // A face that cannot be made leaves the current font in use.
  if (!font->Create(name, kind, height, m_dc->GetViewState()->GetScaleY(), m_angle * 180.0 / std::acos(-1.0),
                    flags))
    return 0;
  font->m_obliqueAngle = oblique;
  SelectFont(std::move(font));
  return 1;
}
