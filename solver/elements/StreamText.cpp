/*
 * Edits and reads zero-terminated text in place, and permutes short integer lists.
 */
#include "solver/elements/StreamText.h"

#include <cstring>

namespace Tarq {

void TrimLeadingSpaces(char* text)
{
  size_t k = 0;
  while (text[k] == ' ')
    ++k;
  // The ranges overlap, so memmove is required; the extra 1 moves the closing zero.
  if (k > 0)
    std::memmove(text, text + k, std::strlen(text + k) + 1);
}

bool ExtractQuotedText(const char* line, int n, char* buffer, int length, int* position)
{
  if (position != nullptr)
    *position = -1;
  const char* q = std::strchr(line, '"');
  if (q == nullptr)
    return false;
  // Each pass steps over one quoted text, from its opening quote to the next one. For a "b" "c"
  // and n = 1, q ends at offset 6.
  for (int i = 0; i < n; ++i) {
    const char* close = std::strchr(q + 1, '"');
    if (close == nullptr)
      return false;
    q = std::strchr(close + 1, '"');
    if (q == nullptr)
      return false;
  }
  const char* c = std::strchr(q + 1, '"');
  if (c == nullptr)
    return false;
  const long m = c - q - 1;
  if (m + 1 > length)
    return false;
  std::memcpy(buffer, q + 1, static_cast<size_t>(m));
  buffer[m] = '\0';
  if (position != nullptr)
    *position = static_cast<int>(q - line);
  return true;
}

void ReorderInts(int* values, const int* order, int count)
{
  // The copy keeps old values readable while values is overwritten.
  int copy[20];
  for (int i = 0; i < count; ++i)
    copy[i] = values[i];
  for (int i = 0; i < count; ++i)
    values[i] = copy[order[i]];
}

} // namespace Tarq
