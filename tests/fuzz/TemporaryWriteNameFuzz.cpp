// Reads arbitrary bytes as a name found beside a file being written, as a
// write does before removing what a killed write left: a name is a write's
// temporary only as ".<file>.mirandel-<pid>-<count>-<random>.tmp", and its
// process id is never negative, stays within the system's range and is read
// from the digits after the mark alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string name(reinterpret_cast<const char*>(data), size);
  const int owner = Platform::TemporaryWriteOwner(name);
  if (owner < 0)
    std::abort();
  if (owner > 0) {
    if (name.size() < 5 || name[0] != '.' || name.compare(name.size() - 4, 4, ".tmp") != 0)
      std::abort();
    const std::string mark = ".mirandel-";
    const std::size_t at = name.rfind(mark, name.size() - 5);
    if (owner > 4194304 || at == std::string::npos || at < 2 ||
        std::stoll(name.substr(at + mark.size())) != owner)
      std::abort();
  }
  return 0;
}
