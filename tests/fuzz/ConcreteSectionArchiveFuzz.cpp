// Reads arbitrary bytes as the records of concrete sections: a bar record
// (of a current, 0x090112 or 0x060112 file), a stirrup-data array, a
// local-cover array, or a concrete section by class identifier. A damaged
// record may be refused with an archive exception, never crash, hang or
// leak, and a refused array keeps what it held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/ClassManager.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"
#include "rcsection/ConcreteSection.h"
#include "rcsection/ConcreteShapes.h"
#include "rcsection/SectionSolver.h"
#include "sections/GeometryClassManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const bool registered = [] {
    EnsureGeometryClassManager();
    RegisterConcreteSectionClasses();
    return true;
  }();
  (void)registered;
  if (size == 0)
    return 0;
  const std::uint8_t mode = data[0] % 6;
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  static const int versions[3] = {kMaterialClassVersion, 0x090112, 0x060112};
  TClassFileVersionScope scope;
  try {
    CArchive ar(bytes);
    if (mode < 3) {
      GetClassManager(kMaterialManagerNumber)->SetFileVersion(versions[mode]);
      TRodArray rods(1);
      rods[0].Serialize(ar);
      (void)rods[0].GetScaledArea();
      std::string text;
      rods[0].FormatSize(text);
    } else if (mode == 3) {
      std::vector<SStirrupData> kept(1);
      try {
        SerializeStirrupData(ar, kept);
      } catch (const CArchiveException&) {
        if (kept.size() != 1)
          std::abort();
        throw;
      }
    } else if (mode == 4) {
      std::vector<SLocalCover> kept(1);
      try {
        SerializeLocalCovers(ar, kept);
      } catch (const CArchiveException&) {
        if (kept.size() != 1)
          std::abort();
        throw;
      }
    } else {
      auto section = ReadObjectById<TConcreteSection>(ar, RUNTIME_CLASS(TConcreteSection));
      if (section && section->GetRegion()) {
        // The solver on whatever outline was read.
        TSectionSolver solver(section->GetRegion(), &section->GetRodPositionArray(), 15);
        solver.SetMaterialValues(14e6, 391e6, 200e9);
        double out[3];
        solver.ComputeUltimateResultant(0, -0.01, 0.001, out);
        std::vector<int> list;
        section->GetPositionCodes(list, nullptr);
      }
    }
  } catch (const CArchiveException&) {
  }
  return 0;
}
