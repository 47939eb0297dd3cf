// The RTF writer of the report control's document: code page 1252 with
// "\'hh", "\uN" for the characters the code page lacks, on an A4 page with
// 15 mm side margins.
#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/core/TextEncoding.h"
#include "reports/RichTextDocument.h"
#include "reports/RtfManager.h"

namespace {

// Adds no delimiter: a backslash, a brace, a line end, ";" or a space must follow, or a digit
// after it would join the number.
void AppendWord(std::string& out, const char* word, int value)
{
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "\\%s%d", word, value);
  out += buffer;
}

// Run writes the body first, which numbers fonts and colours at their first use, and then puts the
// tables in front of it. The body gathers in m_body, so a writer serves for one Run.
class CWriter {
public:
  CWriter(const TRichTextDocument& doc, int start, int end) : m_doc(doc), m_start(start), m_end(end) {}
  std::string Run();

private:
  int FontNumber(const std::string& face);
  int ColourNumber(const SRichCharFormat& f);
  void Paragraph(const SRichParaFormat& para);
  void CharFormat(const SRichCharFormat& f);
  void Picture(const SRichPicture& picture);

  const TRichTextDocument& m_doc;
  int m_start, m_end;
  std::map<std::string, int> m_fonts;
  std::vector<std::string> m_faces;
  std::map<COLORREF, int> m_colours;
  std::vector<COLORREF> m_colourList;
  std::string m_body;
};

int CWriter::FontNumber(const std::string& face)
{
  auto [it, added] = m_fonts.try_emplace(face, static_cast<int>(m_faces.size()));
  if (added)
    m_faces.push_back(face);
  return it->second;
}

// 0 is the automatic colour, so given colours count from 1: the first in m_colourList is number 1.
int CWriter::ColourNumber(const SRichCharFormat& f)
{
  if (f.autoColour)
    return 0;
  auto [it, added] = m_colours.try_emplace(f.colour, static_cast<int>(m_colourList.size()) + 1);
  if (added)
    m_colourList.push_back(f.colour);
  return it->second;
}

void CWriter::Paragraph(const SRichParaFormat& para)
{
  // "\pard" resets the paragraph, so values of zero can be left out below.
  m_body += "\\pard";
  switch (para.alignment) {
  case ERichAlign::Centre: m_body += "\\qc"; break;
  case ERichAlign::Right: m_body += "\\qr"; break;
  case ERichAlign::Justify: m_body += "\\qj"; break;
  default: m_body += "\\ql"; break;
  }
  if (para.leftIndent)
    AppendWord(m_body, "li", para.leftIndent);
  if (para.rightIndent)
    AppendWord(m_body, "ri", para.rightIndent);
  if (para.firstIndent)
    AppendWord(m_body, "fi", para.firstIndent);
  if (para.spaceBefore)
    AppendWord(m_body, "sb", para.spaceBefore);
  if (para.spaceAfter)
    AppendWord(m_body, "sa", para.spaceAfter);
  for (const SRichTabStop& tab : para.tabs) {
    // In the order of ERichTab. The kind goes before its "\tx", since it applies to the next stop.
    static const char* const kKinds[] = {"", "\\tqc", "\\tqr", "\\tqdec"};
    m_body += kKinds[static_cast<int>(tab.kind)];
    AppendWord(m_body, "tx", tab.position);
  }
}

void CWriter::CharFormat(const SRichCharFormat& f)
{
  // "\plain" clears the previous run's format, so only effects that are on need a word.
  m_body += "\\plain";
  AppendWord(m_body, "f", FontNumber(f.face));
  // Twips to half-points: 240 / 10 gives "\fs24", 12 points.
  AppendWord(m_body, "fs", std::max(f.height / 10, 1));
  if (f.effects & CFE_BOLD)
    m_body += "\\b";
  if (f.effects & CFE_ITALIC)
    m_body += "\\i";
  if (f.effects & CFE_UNDERLINE)
    m_body += "\\ul";
  if (f.effects & CFE_STRIKEOUT)
    m_body += "\\strike";
  if (const int c = ColourNumber(f))
    AppendWord(m_body, "cf", c);
  if (f.offset > 0)
    AppendWord(m_body, "up", f.offset / 10);
  else if (f.offset < 0)
    AppendWord(m_body, "dn", -f.offset / 10);
  // Ends the last control word, so that text beginning with a digit does not join its number.
  m_body += ' ';
}

void CWriter::Picture(const SRichPicture& p)
{
  static const char kHex[] = "0123456789abcdef";
  m_body += "{\\pict\\pngblip";
  AppendWord(m_body, "picw", p.width);
  AppendWord(m_body, "pich", p.height);
  if (p.goalWidth > 0)
    AppendWord(m_body, "picwgoal", p.goalWidth);
  if (p.goalHeight > 0)
    AppendWord(m_body, "pichgoal", p.goalHeight);
  if (p.scaleX != 100)
    AppendWord(m_body, "picscalex", p.scaleX);
  if (p.scaleY != 100)
    AppendWord(m_body, "picscaley", p.scaleY);
  m_body.reserve(m_body.size() + 2 * p.png.size() + p.png.size() / 64 + 4);
  for (size_t k = 0; k < p.png.size(); ++k) {
    // 64 bytes, or 128 digits, to a line. The line end at k = 0 also keeps the first digits out of
    // the last word's number.
    if (k % 64 == 0)
      m_body += '\n';
    m_body += kHex[p.png[k] >> 4];
    m_body += kHex[p.png[k] & 15];
  }
  m_body += "}";
}

std::string CWriter::Run()
{
  const TRichTextDocument& d = m_doc;
  bool paraOpen = false;
  const SRichCharFormat* current = nullptr;
  std::string run; // UTF-8 text of the current run
  // Must run before a control word is added to m_body, or the word would overtake the text
  // gathered ahead of it.
  auto flush = [&] {
    if (!run.empty())
      m_body += TextToRtf(run);
    run.clear();
  };
  for (int k = m_start; k < m_end; ++k) {
    const TRichTextDocument::SElement& e = d.ElementAt(k);
    // The format sits on the mark that ends the paragraph but must be written before the text, so
    // it is looked up from the first position. Clearing current makes the character format follow
    // it.
    if (!paraOpen) {
      Paragraph(d.ParaFormatAt(k));
      paraOpen = true;
      current = nullptr;
    }
    const SRichCharFormat& f = d.CharFormat(e.charFormat);
    if (!current || !(*current == f)) {
      flush();
      CharFormat(f);
      current = &f;
    }
    switch (e.ch) {
    case TRichTextDocument::kParagraphMark:
      flush();
      m_body += "\\par\n";
      paraOpen = false;
      break;
    case TRichTextDocument::kLineBreak:
      flush();
      m_body += "\\line ";
      break;
    case TRichTextDocument::kPicture:
      flush();
      Picture(d.Picture(e.extra));
      break;
    case U'\t':
      flush();
      m_body += "\\tab ";
      break;
    default:
      Platform::AppendUtf8(run, e.ch);
      break;
    }
  }
  flush();
  // True for an empty document or one that ends with a mark; a range that stops earlier gets no
  // extra paragraph.
  if (!paraOpen && m_end == d.GetLength()) {
    // The last paragraph keeps its format even without text.
    Paragraph(d.LastParaFormat());
  }
  // "\deff0" names font 0, so the table needs an entry even when no text was written.
  if (m_faces.empty())
    FontNumber(SRichCharFormat().face);

  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
  for (size_t k = 0; k < m_faces.size(); ++k) {
    out += '{';
    AppendWord(out, "f", static_cast<int>(k));
    out += "\\fnil\\fcharset0 " + TextToRtf(m_faces[k]) + ";}";
  }
  out += "}\n";
  if (!m_colourList.empty()) {
    // The empty entry before the first ";" is colour 0, the automatic one, which is why
    // ColourNumber starts at 1.
    out += "{\\colortbl ;";
    for (COLORREF c : m_colourList) {
      AppendWord(out, "red", GetRValue(c));
      AppendWord(out, "green", GetGValue(c));
      AppendWord(out, "blue", GetBValue(c));
      out += ';';
    }
    out += "}\n";
  }
  AppendWord(out, "paperw", kRichPageWidthTwips);
  AppendWord(out, "paperh", kRichPageHeightTwips);
  AppendWord(out, "margl", kRichSideMarginTwips);
  AppendWord(out, "margr", kRichSideMarginTwips);
  AppendWord(out, "margt", kRichTopMarginTwips);
  AppendWord(out, "margb", kRichTopMarginTwips);
  out += "\n";
  out += m_body;
  out += "\n}\n";
  return out;
}

} // namespace

std::string TRichTextDocument::WriteRtf() const
{
  return WriteRtf(0, GetLength());
}

std::string TRichTextDocument::WriteRtf(int start, int end) const
{
  // The end is clamped against the clamped start, so a reversed range becomes empty: (8, 3) in 20
  // positions gives [8, 8).
  start = std::clamp(start, 0, GetLength());
  end = std::clamp(end, start, GetLength());
  return CWriter(*this, start, end).Run();
}
