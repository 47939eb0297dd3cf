/*
 * Turns the compiled-in version text into a packed number and that number into display text.
 * GetVersionText runs the whole chain, so asking for the text also writes the profile entry.
 */
#include "foundation/ProductVersion.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/Profile.h"

#ifndef MIRANDEL_PRODUCT_VERSION
#error "MIRANDEL_PRODUCT_VERSION is set by the build"
#endif

unsigned ParseVersionNumber(std::string_view text)
{
  if (text.empty())
    return 0;
  unsigned fields[4] = {0, 0, 0, 0};
  size_t start = 0;
  for (int i = 0; i < 4 && start <= text.size(); ++i) {
    const size_t comma = text.find(',', start);
    const std::string token(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
    fields[i] = static_cast<unsigned>(std::atoi(token.c_str()));
    if (comma == std::string_view::npos)
      break;
    start = comma + 1;
  }
  // The fields are added without masking, so each must stay within 0 to 255: "1, 256, 0, 0" would
  // give the same number as "2, 0, 0, 0".
  return fields[0] * 0x1000000u + fields[1] * 0x10000u + fields[2] * 0x100u + fields[3];
}

std::string FormatVersionText(unsigned v)
{
  if (v == 0)
    return {};
  // A third field from 100 up holds the beta number plus 99, so 100 shows as Beta 1. For 0.9 the
  // beta stands alone, with no version before it.
  const unsigned a = v >> 24, b = (v >> 16) & 0xFF, c = (v >> 8) & 0xFF, d = v & 0xFF;
  char text[64];
  if (c < 100 && d != 0)
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", a, b, c, d);
  else if (c < 100)
    std::snprintf(text, sizeof text, "%u.%u.%u", a, b, c);
  else if (a == 0 && b == 9)
    std::snprintf(text, sizeof text, "Beta %u.%u", c - 99, d);
  else
    std::snprintf(text, sizeof text, "%u.%u-Beta %u.%u", a, b + 1, c - 99, d);
  return text;
}

const char* GetCompiledProductVersion()
{
  return MIRANDEL_PRODUCT_VERSION;
}

std::string ReadProductVersion(const char* compiled)
{
  const std::string version = compiled ? compiled : "";
  if (!version.empty())
    Platform::WriteProfileString("Product", "Version", version);
  return version;
}

std::string GetVersionText()
{
  return FormatVersionText(ParseVersionNumber(ReadProductVersion()));
}
