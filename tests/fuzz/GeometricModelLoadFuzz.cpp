// A geometric file of arbitrary bytes loaded through the in-house filter:
// the library reads it, the filter copies its vertices and regions into a
// model. Whatever the library takes, every loop must name vertices the
// model holds, and the vertex count must be the library's.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "QuietMessages.h"
#include "femodel/GeoEntities.h"
#include "femodel/ModelFem.h"
#include "filters/FilterTarq.h"
#include "solver/core/TarqSolver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzCheck::QuietMessages quiet;
  static const std::string path = "/tmp/geometric_fuzz_" + std::to_string(::getpid()) + ".geo";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  {
    TModelFem model;
    auto owned = std::make_unique<TFilterTarq>();
    TFilterTarq* filter = owned.get();
    model.SetFilter(std::move(owned), 1);
    if (filter->LoadModel(path, 0) == 1) {
      int vertices = -1;
      if (GeoAPI_NumElement(0, &vertices) != 0 || vertices != int(model.GetGeoVertices().size()))
        std::abort();
      for (TFemEntity* entity : model.GetGeoRegions()) {
        auto* region = dynamic_cast<TGeoRegion*>(entity);
        if (region == nullptr)
          std::abort();
        for (const TGeoLoop& loop : region->GetLoops())
          for (int v : loop.vertices)
            if (v < 0 || v >= vertices)
              std::abort();
      }
    }
  }
  GeoAPI_Close();
  std::remove(path.c_str());
  return 0;
}
