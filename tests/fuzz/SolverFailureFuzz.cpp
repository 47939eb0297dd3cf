// Reads arbitrary bytes as the failures the solver library keeps of a call
// (records of any reason, index, number and file name): saying them in
// English never crashes, hangs or leaks; the message begins as the window's
// message does and each of its lines is a whole sentence with nothing of a
// format left in it.
//
// Bytes: the code, then failures, each a 64-byte record, a length byte and
// that many bytes of its file's name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "slab/SolverFailure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  // The first byte chooses the code: 12 (a failed solve) mostly.
  const int code = data[0] < 200 ? 12 : data[0];
  std::vector<SSolverFailure> failures;
  for (std::size_t at = 1; at + sizeof(STarqFailure) < size;) {
    SSolverFailure failure;
    std::memcpy(&failure.data, data + at, sizeof failure.data);
    at += sizeof failure.data;
    const std::size_t length = data[at++];
    failure.path.assign(reinterpret_cast<const char*>(data + at), std::min(length, size - at));
    at += failure.path.size();
    failures.push_back(std::move(failure));
  }
  const std::string message = GetSolverFailureMessage(code, failures);
  if (message.rfind("Problem not solved!\n" + GetSolverCodeText(code) + ".", 0) != 0)
    std::abort();
  for (const SSolverFailure& failure : failures) {
    const std::string text = GetSolverFailureText(failure);
    // The file's name may hold anything; the sentence round it may not.
    std::string bare = text;
    if (!failure.path.empty())
      if (const std::size_t named = bare.find(failure.path); named != std::string::npos)
        bare.erase(named, failure.path.size());
    if (text.empty() || text.back() != '.' || bare.find('%') != std::string::npos)
      std::abort();
  }
  return 0;
}
