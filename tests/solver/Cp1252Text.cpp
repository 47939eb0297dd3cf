#include "solver/Cp1252Text.h"

#include "platform/core/TextEncoding.h"

namespace TarqTest {

// The program's own decoder: the texts are read as the program reads them.
std::string FromCp1252(std::string_view bytes)
{
  return Platform::Cp1252ToUtf8(bytes);
}

bool LooksMisencoded(std::string_view decoded)
{
  // The lead byte of a UTF-8 Latin letter reads as one of these two; the
  // bytes the code page leaves undefined decode to C1 controls.
  if (decoded.find("\xC3\x83") != std::string_view::npos || decoded.find("\xC3\x82") != std::string_view::npos)
    return true;
  for (size_t i = 0; i + 1 < decoded.size(); ++i)
    if (decoded[i] == '\xC2' && static_cast<unsigned char>(decoded[i + 1]) < 0xA0)
      return true;
  return false;
}

} // namespace TarqTest
