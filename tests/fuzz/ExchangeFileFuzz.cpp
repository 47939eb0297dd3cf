// The exchange-file reader on arbitrary bytes, into a scratch model. A file
// it takes is written, read and written again: the two texts must match.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "solver/core/FemModel.h"
#include "solver/core/FemTime.h"
#include "solver/core/LibraryInit.h"
#include "solver/io/StreamFilterSt7.h"

namespace {

bool Initialised()
{
  Tarq::InitialiseSolverLibrary();
  return true;
}

std::string Write(Tarq::TFemModel& model)
{
  std::ostringstream out;
  Tarq::TStreamFilterSt7 filter(&model);
  if (!filter.Write(out))
    std::abort();
  return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const bool ready = Initialised();
  (void)ready;
  Tarq::GlobalTime().Clear();
  std::string first;
  {
    Tarq::TFemModel model;
    model.Initialize(true);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Tarq::TStreamFilterSt7 filter(&model);
    if (!filter.Read(in))
      return 0;
    first = Write(model);
  }
  Tarq::GlobalTime().Clear();
  Tarq::TFemModel again;
  again.Initialize(true);
  std::istringstream in(first);
  Tarq::TStreamFilterSt7 filter(&again);
  if (!filter.Read(in) || Write(again) != first)
    std::abort();
  return 0;
}
