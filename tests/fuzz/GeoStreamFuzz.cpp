// The geometric-file reader on arbitrary bytes, into a model that already
// holds a load case and a property. A file it takes names only cases and
// properties it listed itself, each of its properties makes a plate
// property, and it is written, read and written again: the two texts must
// match.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "solver/core/FemTime.h"
#include "solver/core/GeoFileProperty.h"
#include "solver/elements/Property.h"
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

// The cases a file's attributes name, and its regions' properties, are its
// own: those from `first` on.
void CheckOwnNumbers(const Tarq::TGeoModel& model, int first)
{
  for (const Tarq::TGeoRegion& region : model.regions)
    if (region.property < first)
      std::abort();
  const int count = static_cast<int>(model.loadCases.size());
  auto own = [&](int loadCase) { return loadCase >= first && loadCase < count; };
  for (const Tarq::TGeoEdgeForce& force : model.edgeForces.items)
    if (!own(force.loadCase))
      std::abort();
  for (const Tarq::TGeoEdgeConvection& film : model.edgeConvections.items)
    if (!own(film.loadCase))
      std::abort();
  if (first > 0 && model.loadCases[0].timeTable != -1)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Tarq::GlobalTime().Clear();
  std::string first;
  {
    Tarq::TGeoModel model;
    model.loadCases.emplace_back();
    model.properties.emplace_back();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Tarq::TGeoStream stream(model);
    if (!stream.Read(in))
      return 0;
    CheckOwnNumbers(model, 1);
    const std::vector<int> tableIndex(model.tables.size(), 0);
    for (const Tarq::TGeoProperty& property : model.properties)
      if (Tarq::MakeGeoFileProperty(property, tableIndex) == nullptr)
        std::abort();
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
