#include "reports/RtfMask.h"

int TRtfMask::Expand()
{
  Prepare();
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
