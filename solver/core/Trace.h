// printf-style formatting and the library's one message channel.
#pragma once

#include <cstdarg>
#include <string>

namespace Tarq {

// Longest text that formatting delivers; longer texts are cut.
constexpr int kMaxFormattedLength = 12303;

void FormatStringV(std::string& out, const char* format, va_list args);
void FormatString(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Formats the text and hands it to the registered output function, as it
// is: callers put their own "\r\n". Dropped when no function is registered.
void PrintOut(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace Tarq
