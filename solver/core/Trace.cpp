/*
 * Builds printf-style text in two passes, one to measure and one to write, and sends messages to
 * the registered output function. FormatString and PrintOut both delegate to FormatStringV.
 */
#include "solver/core/Trace.h"

#include <cstdio>

#include "solver/core/Callbacks.h"

namespace Tarq {

void FormatStringV(std::string& out, const char* format, va_list args)
{
  va_list measure;
  // Measuring uses up its list, so args is kept for the second pass.
  va_copy(measure, args);
  const int needed = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (needed <= 0) {
    out.clear();
    return;
  }
  // One more byte for the terminating zero that vsnprintf always writes.
  std::string text(static_cast<size_t>(needed) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  // Also drops the terminating zero: needed 5 leaves 5 of 6 bytes.
  text.resize(needed < kMaxFormattedLength ? needed : kMaxFormattedLength);
  out = std::move(text);
}

void FormatString(std::string& out, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  FormatStringV(out, format, args);
  va_end(args);
}

void PrintOut(const char* format, ...)
{
  const OutputFunction output = GetOutputFunction();
  if (output == nullptr)
    return;
  std::string text;
  va_list args;
  va_start(args, format);
  FormatStringV(text, format, args);
  va_end(args);
  CallOutputFunction(output, text.c_str());
}

} // namespace Tarq
