// The labels of the plate and brick result quantities: lists of short
// comma-separated names, fixed when the library is built.
#pragma once

namespace Tarq {

class ResultLabelList {
public:
  constexpr ResultLabelList() = default;
  // Count = commas + 1, or 0 for an empty text.
  constexpr explicit ResultLabelList(const char* text) : m_text(text != nullptr ? text : "")
  {
    for (const char* p = m_text; *p != '\0'; ++p)
      if (*p == ',')
        ++m_count;
    if (*m_text != '\0')
      ++m_count;
  }
  constexpr ResultLabelList(int count, const char* text) : m_count(count), m_text(text) {}

  int Count() const { return m_count; }
  const char* Text() const { return m_text; }
  // Clears the 8-byte buffer and copies label n into it; false when there
  // is no label n or it has 8 or more characters.
  bool GetLabel(int n, char* out8) const;

private:
  int m_count = 0;
  const char* m_text = "";
};

// Types 0-5 (first table) and 6-9 (second table), columns 0-3; an empty
// list outside them.
const ResultLabelList& PlateLabelList(int type, int column);
// Entries 0-5: "XX,YY,ZZ,XY,YZ,XZ" four times, then the principal lists
// of stresses and of strains; an empty list outside them.
const ResultLabelList& BrickLabelList(int entry);

} // namespace Tarq
