// A post-processing model's whole record: the first byte picks the
// material classes' file version (before the design catalogue, up to the
// old pillar lines, the newest), the rest is the record. A record that
// reads is stored again and that reads back to the same bytes; a refused
// one leaves the current model and the program's catalogues as they were.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "femodel/FemClassManager.h"
#include "../femodel/FrameFixture.h"
#include "FuzzFemFilter.h"
#include "femodel/FilterFem.h"
#include "femodel/PostModelFem.h"
#include "femodel/StructuralParts.h"
#include "foundation/CadDocumentInterface.h"
#include "foundation/ClassManager.h"
#include "foundation/Part.h"
#include "materials/MaterialCatalogues.h"
#include "materials/MaterialClassManager.h"
#include "materials/ReferenceRule.h"
#include "platform/core/Archive.h"
#include "sections/GeometryClassManager.h"
#include "sections/Region.h"

namespace {

// The code files name by 77.
class FuzzCode : public TReferenceRule {
  DECLARE_SERIAL(FuzzCode)
public:
  int IsAvailable() override { return 1; }
  int GetRuleId() const override { return 77; }
};
IMPLEMENT_SERIAL(FuzzCode, TReferenceRule, 1)

std::vector<std::uint8_t> Stored(TPostModelFem& model)
{
  CArchive out;
  model.Serialize(out);
  return out.Bytes();
}

void Require(bool condition)
{
  if (!condition)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const bool ready = [] {
    EnsureGeometryClassManager();
    EnsureMaterialClassManager();
    RegisterStructuralPartClasses();
    RegisterPostModelClass();
    InstallFemClass(fcFilterSt7, RUNTIME_CLASS(FuzzFilter));
    static SRefRuleID code(RUNTIME_CLASS(FuzzCode), 0, 77);
    return true;
  }();
  (void)ready;
  if (size < 1)
    return 0;
  static const int versions[] = {kDesignCatalogueFrom - 1, kOldPillarsUpTo, kMaterialClassVersion};
  const int version = versions[data[0] % 3];
  TestDocument document; // current while it lives
  TPostModelFem current;
  current.Init("current");
  TheConcreteCatalogue().RemoveAll();
  TheConcreteCatalogue().Add(std::make_unique<TConcrete>());
  const TConcrete* held = TheConcreteCatalogue().GetAt(0);
  GetClassManager(kMaterialManagerNumber)->SetFileVersion(version);
  try {
    TPostModelFem model;
    CArchive ar(std::vector<std::uint8_t>(data + 1, data + size));
    model.Serialize(ar);
    // The newest layout written from it reads back to the same bytes.
    GetClassManager(kMaterialManagerNumber)->SetFileVersion(kMaterialClassVersion);
    const std::vector<std::uint8_t> once = Stored(model);
    TPostModelFem again;
    CArchive in(once);
    again.Serialize(in);
    Require(in.Remaining() == 0 && Stored(again) == once);
    SetCurrentModelFem(&current);
  } catch (const CArchiveException& e) {
    if (std::getenv("FUZZ_VERBOSE"))
      fprintf(stderr, "refused: %s\n", e.what());
    Require(GetCurrentModelFem() == &current);
    Require(TheConcreteCatalogue().GetItemCount() == 1 && TheConcreteCatalogue().GetAt(0) == held);
  }
  ResetClassFileVersions();
  return 0;
}
