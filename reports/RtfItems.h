// Entries of the header tables of an RTF document: fonts, colours, styles,
// lists and list overrides. Texts hold the code-page 1252 bytes of the RTF.
#pragma once

#include <string>

#include "platform/core/DrawDevice.h"
#include "platform/core/RuntimeClass.h"

class TRTFItem : public CObject {
  DECLARE_SERIAL(TRTFItem)
public:
  TRTFItem() = default;
  TRTFItem(std::string name, int number) : m_name(std::move(name)), m_number(number) {}
  void Serialize(CArchive& ar) override;
  // Copies name and number from another entry of the same kind.
  virtual void CopyFrom(const TRTFItem& other);

  std::string m_name;
  int m_number = -1;
};

class TFontItem : public TRTFItem {
  DECLARE_SERIAL(TFontItem)
public:
  TFontItem() = default;
  TFontItem(std::string face, int number, std::string family)
      : TRTFItem(std::move(face), number), m_family(std::move(family))
  {
  }
  void Serialize(CArchive& ar) override;
  // The font description is not copied: it belongs to the entry's own use.
  void CopyFrom(const TRTFItem& other) override;

  // "\f<number>".
  std::string FormatReference() const;
  // An 8-point font of the entry's face in twips. Made without asking the
  // system which fonts exist, so that the bytes are the same everywhere.
  void FillLogFont();

  std::string m_family;
  LOGFONT m_logFont;
};

class TColorItem : public TRTFItem {
  DECLARE_SERIAL(TColorItem)
public:
  TColorItem() = default;
  TColorItem(std::string name, int number, COLORREF colour, std::string description)
      : TRTFItem(std::move(name), number), m_colour(colour), m_description(std::move(description))
  {
  }
  void Serialize(CArchive& ar) override;
  void CopyFrom(const TRTFItem& other) override;

  COLORREF m_colour = 0;
  std::string m_description;
};

class TStyleSheetItem : public TRTFItem {
  DECLARE_SERIAL(TStyleSheetItem)
public:
  TStyleSheetItem() = default;
  TStyleSheetItem(std::string name, int number, std::string format)
      : TRTFItem(std::move(name), number), m_format(std::move(format))
  {
  }
  void Serialize(CArchive& ar) override;
  void CopyFrom(const TRTFItem& other) override;

  // The n-th "\tx" (from 1; the last one when there are fewer); 0 for n <= 0
  // or none.
  int GetTabStop(int n) const;
  // "\fs" in half-points, 0 when absent.
  int GetFontSize() const;
  // Where the first line starts: "\li" moved by "\fi".
  int GetFirstLineStart() const;
  // Characters "0" of Courier New at the style's size that fit between the
  // first-line start and the n-th tab stop.
  int GetCharsPerLine(int n) const;

  std::string m_format;
};

// List and list-override entries keep the rest of their group verbatim.
class TListItem : public TRTFItem {
  DECLARE_SERIAL(TListItem)
public:
  TListItem() = default;
  TListItem(std::string name, int number, std::string text)
      : TRTFItem(std::move(name), number), m_text(std::move(text))
  {
  }
  void Serialize(CArchive& ar) override;
  void CopyFrom(const TRTFItem& other) override;
  std::string m_text;
};

class TListOverrideItem : public TRTFItem {
  DECLARE_SERIAL(TListOverrideItem)
public:
  TListOverrideItem() = default;
  TListOverrideItem(std::string name, int number, std::string text)
      : TRTFItem(std::move(name), number), m_text(std::move(text))
  {
  }
  void Serialize(CArchive& ar) override;
  void CopyFrom(const TRTFItem& other) override;
  std::string m_text;
};

// "%X" of the value, padded with "0" to at least six characters.
std::string FormatHexColor(COLORREF colour);

// Width of "0" in Courier New at a size in half-points, in twips: the
// face's advance is 1229/2048 of the em on every platform.
int CourierNewDigitWidthTwips(int halfPoints);
