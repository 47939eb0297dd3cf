// Texts of curve records: what is read is written back and reads again as
// the same number of curves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cad/entities/CurveRecords.h"
#include "cad/entities/Entity1D.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::unique_ptr<TEntity1D>> curves;
  std::string error;
  if (!ReadCurveTextRecords(in, curves, error)) {
    if (!curves.empty() || error.empty())
      std::abort();
    return 0;
  }
  std::vector<const TEntity1D*> written;
  for (const auto& curve : curves)
    written.push_back(curve.get());
  std::ostringstream out;
  WriteCurveTextRecords(out, written);
  std::istringstream again(out.str());
  std::vector<std::unique_ptr<TEntity1D>> reread;
  if (!ReadCurveTextRecords(again, reread, error) || reread.size() != curves.size())
    std::abort();
  return 0;
}
