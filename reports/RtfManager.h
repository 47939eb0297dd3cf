// One RTF document as the program reads, merges and writes it: the two
// document defaults, five typed header tables, the verbatim information,
// page, section, header and footer texts, and the body as raw RTF.
// Every buffer holds the code-page 1252 bytes of the RTF.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reports/RtfGroup.h"

// A stretch of a body, [start, end).
struct SRtfRange {
  int start = 0;
  int end = 0;
};

class TRtfManager : public CObject {
  DECLARE_SERIAL(TRtfManager)
public:
  TRtfManager();
  ~TRtfManager() override;
  TRtfManager(const TRtfManager&) = delete;
  TRtfManager& operator=(const TRtfManager&) = delete;

  void Serialize(CArchive& ar) override;
  // Bits 2 fonts, 4 colours, 8 style sheet, 0x10 list table; 0 for none.
  virtual int SetDefaults(int flags);
  // Bit 1 uc and deff, 2 fonts, 4 colours, 8 styles: copies are added.
  void CopyTables(const TRtfManager& other, int flags);
  // Exchanges everything with another document; entries keep their addresses.
  void Swap(TRtfManager& other);
  TFontItem* FindFont(const std::string& face) const;
  TStyleSheetItem* FindStyle(const std::string& name) const;

  // Body.
  void ClearText() { m_body.clear(); }
  // Null empties the body. Else 0 for a range that is reversed, negative or
  // past the end; the range is removed.
  int RemoveText(const SRtfRange* range);
  // Stores where the string went; 0 for an empty string.
  int AppendString(std::string_view text, SRtfRange* range = nullptr);
  TRtfManager& AppendText(const char* text);
  TRtfManager& AppendChar(char c);
  TRtfManager& AppendInt(int value);
  // "\s<number>" of the style; null appends nothing.
  TRtfManager& AppendStyleReference(const TStyleSheetItem* style);
  // The body; empty bodies are a caller's fault (std::invalid_argument).
  std::string GetText() const;
  const std::string& Body() const { return m_body; }

  // Reading (the loaded file stays in memory for the header parse).
  // 1 when the file starts with "{\rtf1". Files over 24 MiB are refused
  // with a message.
  int LoadFile(const std::string& path);
  // The same for bytes already in memory (clipboard, tests).
  int LoadBytes(std::string_view bytes);
  // Splits the loaded text into defaults, tables, texts and, with keepBody,
  // the body. 0 and nothing changed for a text it cannot split.
  int ParseHeader(int keepBody);
  // Appends another RTF file's body, its font references renumbered to
  // these fonts when remap is set; the inserted stretch goes to `range`.
  int InsertFile(const std::string& path, int remap, SRtfRange* range = nullptr);
  int InsertBytes(std::string_view bytes, int remap, SRtfRange* range = nullptr);
  // Renumbers the font references of the other body to these fonts;
  // faces this document lacks are added to its font table first.
  int RemapFonts(TRtfManager& other);

  // Writing. Nothing is written (and 0 answered) when the document cannot
  // be written whole: without fonts, or when the file cannot be written.
  int WriteDocument(const std::string& path);
  int WriteDocument(std::string& out);
  // The whole document; empty text and 0 when it cannot be written.
  int GetDocumentText(std::string& text);

  static constexpr size_t kMaxFileSize = 25165824;

  int m_uc = 1;
  int m_deff = 0;
  TFontTable m_fonts;
  TColorTable m_colors;
  TStyleSheetTable m_styles;
  TListTable m_lists;
  TListOverrideTable m_listOverrides;
  // Texts keep their NUL terminator; an empty buffer is an absent text.
  std::string m_info;
  std::string m_page;
  std::string m_section;
  std::string m_headers[4];
  std::string m_footers[4];

private:
  friend class TRtfHeaderParser;
  // The document's start and its header tables, then the information,
  // page, section, header and footer texts that go before the body.
  void WriteHeaderAndTables(std::string& s) const;
  void WriteSections(std::string& s) const;
  // Exchanges what the stored form holds.
  void SwapStored(TRtfManager& other);
  // Parses a loaded document and appends its body.
  int AppendInserted(TRtfManager& inserted, int remap, SRtfRange* range);
  std::string m_loaded;
  bool m_hasLoaded = false;
  std::string m_body;
};

// Program text (UTF-8) as RTF text: "\", "{" and "}" escaped, line ends
// (LF, CR LF or CR) as "\line ", characters of code page 1252 above 0x7F as
// "\'hh", any other as "\uN?".
std::string TextToRtf(std::string_view utf8);
