// An RTF text template: keys between percent signs are replaced by values,
// and a table row holding the directive "%[ADDROW]%" is repeated. The
// report document expands masks from template files into report items.
#pragma once

#include <functional>
#include <map>
#include <string>

class TRtfMask {
public:
  using TValueFunction = std::function<std::string(TRtfMask&)>;

  TRtfMask() = default;
  explicit TRtfMask(std::string text) : m_text(std::move(text)) {}
  virtual ~TRtfMask() = default;

  // Runs at the start of every expansion; fills the map and the text.
  virtual void Prepare() {}
  // Expands the text in place; 1.
  int Expand();
  // The text of the key's value function, or the key itself.
  std::string GetValue(const std::string& key);

  std::map<std::string, TValueFunction> m_values;
  std::string m_text;
};

// The text without line feeds, carriage returns and braces.
std::string CleanDirective(const std::string& text);
// Index just before the last occurrence of `word` that ends at or before
// `position`; -1 when there is none.
int FindLastBefore(int position, const std::string& text, const std::string& word);
// Inserts at the position (clamped to the text); the new length.
int InsertText(std::string& text, int position, const std::string& inserted);
