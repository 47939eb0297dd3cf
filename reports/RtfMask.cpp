#include "reports/RtfMask.h"

#include <algorithm>

#include "reports/SubsetRTF.h"

namespace {

// A directive or key as written: braces and line ends go, and one that is
// RTF (an editor may have formatted it) becomes its plain text.
std::string PlainKey(const std::string& text)
{
  std::string key = CleanDirective(text);
  if (!key.empty() && key[0] == '\\') {
    TSubsetRTF parser(MM_TEXT);
    parser.Parse(nullptr, CRect{0, 0, 1000, 100}, key);
    key = parser.GetPlainText();
  }
  return key;
}

std::string Trimmed(const std::string& text)
{
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos)
    return {};
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// Removes every directive between `from` and `to`; the new `to`.
size_t RemoveDirectives(std::string& text, size_t from, size_t to)
{
  // From the start again each time: a removal can join a "%" before it
  // and a "[" after it into a new directive.
  for (size_t s = text.find("%[", from); s != std::string::npos && s < to; s = text.find("%[", from)) {
    size_t e = text.find("]%", s + 2);
    if (e == std::string::npos || e + 2 > to)
      break;
    text.erase(s, e + 2 - s);
    to -= e + 2 - s;
  }
  return to;
}

// Repeats the table row around `position` so that it stands 11 times; a
// position outside a table row repeats nothing, nor a row whose copies
// would take more than the budget left.
void RepeatRow(std::string& text, int position, size_t& budget)
{
  // Where the row starts and where the row before it ended (searched here
  // rather than with FindLastBefore, whose -1 also stands for a match at 0).
  auto lastBefore = [&](const char* word, size_t length) {
    return size_t(position) < length ? std::string::npos : text.rfind(word, size_t(position) - length);
  };
  size_t f = lastBefore("\\trowd", 6);
  size_t p = lastBefore("\\row", 4);
  size_t g = text.find("\\row", size_t(position));
  if (f == std::string::npos || g == std::string::npos || (p != std::string::npos && p >= f))
    return;
  size_t last = std::min(g + 4, text.size() - 1);
  if (text.compare(g + 4, 8, " \\ltrrow") == 0) {
    size_t brace = text.find('}', g + 12);
    last = brace != std::string::npos && brace < g + 16 ? brace : std::min(g + 12, text.size() - 1);
  }
  size_t start = f;
  // Other directives of the row are taken by this one, so that a row is
  // repeated once whatever it holds.
  last = RemoveDirectives(text, start, last + 1) - 1;
  std::string row = text.substr(start, last + 1 - start);
  if (10 * row.size() > budget)
    return;
  budget -= 10 * row.size();
  for (int copy = 0; copy < 10; ++copy)
    InsertText(text, int(last), row);
}

} // namespace

int TRtfMask::Expand()
{
  Prepare();
  // Row directives; every one found is removed, so the search ends. The
  // rows of a mask stand apart, so the copies of all of them together are
  // at most ten times the text; a mask whose removals join pieces into new
  // directives gets no more.
  size_t budget = 10 * m_text.size();
  for (;;) {
    size_t s = m_text.find("%[");
    if (s == std::string::npos)
      break;
    size_t e = m_text.find("]%", s + 2);
    if (e == std::string::npos)
      break;
    std::string directive = Trimmed(PlainKey(m_text.substr(s + 2, e - s - 2)));
    m_text.erase(s, e + 2 - s);
    if (directive == "ADDROW")
      RepeatRow(m_text, int(s), budget);
  }
  // Keys between percent signs.
  size_t from = 0;
  for (;;) {
    size_t s = m_text.find('%', from);
    if (s == std::string::npos)
      break;
    size_t e = m_text.find('%', s + 1);
    if (e == std::string::npos)
      break;
    std::string key = m_text.substr(s + 1, e - s - 1);
    std::string value = key.empty() ? std::string("%") : GetValue(PlainKey(key));
    m_text.replace(s, e + 1 - s, value);
    from = s + value.size();
  }
  return 1;
}

std::string TRtfMask::GetValue(const std::string& key)
{
  auto found = m_values.find(key);
  return found != m_values.end() && found->second ? found->second(*this) : key;
}

std::string CleanDirective(const std::string& text)
{
  std::string clean;
  for (char c : text)
    if (c != '\n' && c != '\r' && c != '{' && c != '}')
      clean += c;
  return clean;
}

int FindLastBefore(int position, const std::string& text, const std::string& word)
{
  if (word.empty() || position < int(word.size()))
    return -1;
  size_t found = text.rfind(word, size_t(position) - word.size());
  return found == std::string::npos ? -1 : int(found) - 1;
}

int InsertText(std::string& text, int position, const std::string& inserted)
{
  position = position < 0 ? 0 : position > int(text.size()) ? int(text.size()) : position;
  text.insert(size_t(position), inserted);
  return int(text.size());
}
