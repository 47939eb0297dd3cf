// Reads arbitrary text as the solver library's report of a failed solve
// (its output since the solve began): saying it in English never crashes,
// hangs or leaks; the message begins as the window's message does and each
// of its lines is a whole sentence.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "slab/SolverFailure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  // The first byte chooses the code: 12 (a failed solve) mostly.
  const int code = data[0] < 200 ? 12 : data[0];
  const std::string report(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string message = GetSolverFailureMessage(code, report);
  if (message.rfind("Problem not solved!\n" + GetSolverCodeText(code) + ".", 0) != 0)
    std::abort();
  for (size_t end = message.find('\n', 20); end != std::string::npos; end = message.find('\n', end + 1))
    if (message[end - 1] != '.')
      std::abort();
  if (message.back() != '.')
    std::abort();
  return 0;
}
