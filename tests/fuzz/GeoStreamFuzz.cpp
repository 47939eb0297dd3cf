// The geometric-file reader on arbitrary bytes, into a scratch model. A file
// it takes is written, read and written again: the two texts must match.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "solver/core/FemTime.h"
#include "solver/io/GeoStream.h"

namespace {

std::string Write(Tarq::TGeoModel& model)
{
  std::ostringstream out;
  Tarq::TGeoStream stream(model);
  if (!stream.Write(out))
    std::abort();
  return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Tarq::GlobalTime().Clear();
  std::string first;
  {
    Tarq::TGeoModel model;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Tarq::TGeoStream stream(model);
    if (!stream.Read(in))
      return 0;
    first = Write(model);
  }
  Tarq::GlobalTime().Clear();
  Tarq::TGeoModel again;
  std::istringstream in(first);
  Tarq::TGeoStream stream(again);
  if (!stream.Read(in) || Write(again) != first)
    std::abort();
  return 0;
}
