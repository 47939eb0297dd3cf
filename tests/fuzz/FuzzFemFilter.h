// A solver filter for the model fuzz targets: two ints of its own data
// (written as zeros) and a yes to every request.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "femodel/BeamProperty.h"
#include "femodel/FilterFem.h"
#include "platform/core/Archive.h"
#include "sections/Region.h"

class FuzzFilter : public TFilterFem {
  DECLARE_SERIAL(FuzzFilter)
public:
  void Serialize(CArchive& ar) override
  {
    std::int32_t v[2] = {0, 0};
    if (ar.IsLoading())
      ar >> v[0] >> v[1];
    else
      ar << v[0] << v[1];
  }
  int Connect() override { return 1; }
  int OpenModel(const std::string&, int) override { return 1; }
  int LoadModel(const std::string&, int) override { return 1; }
  int ExportModel(const std::string&, int) override { return 1; }
  int OpenResultFile() override { return 0; }
  std::unique_ptr<TRegion> CreateSectionRegion(TBeamProperty& p, const double*, int) override
  {
    return p.CreateSectionRegion();
  }
  int BuildCombinationFiles(int) override { return 1; }
  int WriteEnvelopeFile() override { return 1; }
};
// One fuzz target per program: the class is defined here.
IMPLEMENT_SERIAL(FuzzFilter, TFilterFem, 1)
