// Reads arbitrary bytes as a steel section by class identifier or as a
// steel-section catalogue, at the current and two older file versions, and
// works the section read. A damaged record may be refused with an archive
// exception, never crash, hang or leak; a refused catalogue keeps its
// elements.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/ClassManager.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"
#include "sections/GeometryClassManager.h"
#include "steel/SectionStressHelper.h"
#include "steel/SteelSection.h"

namespace {

void Exercise(TSteelSection& s)
{
  s.ComputeShearCentre();
  std::vector<TMidlinePlate> plates;
  s.GetMidlinePlates(plates, 1.0);
  std::vector<T2DSegment> lines;
  s.GetShearLines(SteelStress::kTauV1, lines);
  std::vector<T2DPoint> stations;
  std::vector<unsigned> ends;
  s.GetPerimeterStations(stations, ends);
  const double forces[6] = {1e3, 2e3, 3e3, 4e3, 5e3, 6e3};
  T2DPoint where;
  double value;
  s.GetExtremeStress(SteelStress::kVonMises, forces, true, where, value);
  if (s.PrepareFastStress() == 0) {
    TSectionForces f;
    std::copy(forces, forces + 6, f.v);
    s.GetStressHelper()->GetMaxVonMises(f, value);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const bool registered = [] {
    EnsureGeometryClassManager();
    RegisterSteelSectionClasses();
    // The reader is what is fuzzed here: the beam solids a section builds
    // after reading have their own targets (winged-edge and beam solids).
    TSection::s_solidBuilder = nullptr;
    return true;
  }();
  (void)registered;
  if (size == 0)
    return 0;
  const std::uint8_t mode = data[0] % 6;
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  static const int versions[3] = {kMaterialClassVersion, 0x080101, 0x071209};
  TClassFileVersionScope scope;
  GetClassManager(kMaterialManagerNumber)->SetFileVersion(versions[mode % 3]);
  try {
    CArchive ar(bytes);
    if (mode < 3) {
      auto section = ReadObjectById<TSteelSection>(ar, RUNTIME_CLASS(TSteelSection));
      if (section)
        Exercise(*section);
    } else {
      CCatalogue<TSteelSection> catalogue;
      auto kept = CreateSteelSection(CreateDefaultSteelRegion(REGION_I));
      catalogue.Add(std::move(kept));
      try {
        catalogue.Serialize(ar);
      } catch (const CArchiveException&) {
        if (catalogue.GetItemCount() != 1)
          std::abort();
        throw;
      }
      for (int i = 0; i < catalogue.GetItemCount(); ++i)
        Exercise(*catalogue.GetAt(i));
    }
  } catch (const CArchiveException&) {
  }
  return 0;
}
