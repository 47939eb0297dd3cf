/*
 * Keeps the table that sorts beams into steel, concrete and timber by modulus, and the rules by
 * which a part of one material takes other parts and beams. RecognizeBeamClass finds the record
 * covering a modulus and asks GetMaterialBeamClass for the class at that material's position in
 * the material class manager. CanAcceptEntity asks the same function, so
 * RegisterMaterialPartClasses must have run before the timber beam class can be found there. The
 * table is shared by the whole program, and SerializeRecognizeMaterialTable stores and replaces
 * it.
 */
#include "femodel/MaterialParts.h"

#include <cmath>

#include "foundation/ClassManager.h"
#include "foundation/ItemControls.h"
#include "foundation/Units.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TSteelPart, TMaterialFemPart, 1)
IMPLEMENT_SERIAL(TConcretePart, TMaterialFemPart, 1)
IMPLEMENT_SERIAL(TWoodPart, TMaterialFemPart, 1)
IMPLEMENT_SERIAL(TWoodBeam, TPostBeam, 1)

namespace {

std::vector<SRecognizeMaterial> g_recognize;

constexpr int kSteelPartPosition = 16;
constexpr int kConcretePartPosition = 17;
constexpr int kWoodPartPosition = 55;
// The timber image of the part tree.
constexpr int kWoodBeamImage = 9;

} // namespace

std::vector<SRecognizeMaterial>& GetRecognizeMaterialTable()
{
  return g_recognize;
}

void SetRecognizeMaterialDefaults()
{
  // Records already present win, so loading or editing before this call is not undone; a table
  // emptied by FreeRecognizeMaterialTable gets the defaults again.
  if (!g_recognize.empty())
    return;
  g_recognize = {
      {kMaterialSteel, 1e11, 2.2e30}, {kMaterialConcrete, 1.8e10, 1e11}, {kMaterialTimber, 100, 1.8e10}};
}

void InitRecognizeMaterialTable()
{
  SetRecognizeMaterialDefaults();
}

void FreeRecognizeMaterialTable()
{
  g_recognize.clear();
  g_recognize.shrink_to_fit();
}

const CRuntimeClass* GetMaterialBeamClass(int material)
{
  static const int positions[] = {kSteelBeamPosition, kConcreteBeamPosition, kWoodBeamPosition};
  if (material < 0 || material > 2)
    return nullptr;
  // Asked anew on each call, so a class put at the position later is the one returned.
  const TClassManager* manager = GetClassManager(kMaterialManagerNumber);
  return manager ? manager->GetClassAt(std::uint32_t(positions[material])) : nullptr;
}

int RecognizeBeamClass(double modulus, int& type, const CRuntimeClass*& beamClass)
{
  type = -1;
  beamClass = nullptr;
  // The records are in pascals and the modulus is in the internal unit, so both bounds are
  // converted before comparing.
  const double f = GetBaseUnitInverse(uqStress);
  for (const SRecognizeMaterial& r : g_recognize) {
    // The first record covering the modulus decides. With the defaults 1.8e10 Pa is concrete, not
    // timber, because the upper bound is excluded. A NaN modulus fails both comparisons and
    // matches no record.
    if (!(f * r.low <= modulus && modulus < f * r.high))
      continue;
    if (r.type < -1 || r.type > 2)
      return 0;
    type = r.type;
    if (type != -1)
      beamClass = GetMaterialBeamClass(type);
    return 1;
  }
  return 0;
}

void SerializeRecognizeMaterialTable(CArchive& ar)
{
  SetRecognizeMaterialDefaults();
  if (ar.IsStoring()) {
    ar << std::int32_t(g_recognize.size());
    for (const SRecognizeMaterial& r : g_recognize)
      ar << std::int32_t(r.type) << r.low << r.high;
    return;
  }
  std::int32_t n = 0;
  ar >> n;
  constexpr size_t kRecordSize = 4 + 8 + 8;
  // Dividing the bytes left avoids an overflowing product: with 50 bytes left at 20 per record, a
  // count of 3 is refused before anything is allocated.
  if (n < 0 || size_t(n) > ar.Remaining() / kRecordSize)
    throw CArchiveException(CArchiveException::badData, "a recognition table larger than its file");
  std::vector<SRecognizeMaterial> table(static_cast<size_t>(n));
  for (SRecognizeMaterial& r : table) {
    std::int32_t type = 0;
    ar >> type >> r.low >> r.high;
    r.type = type;
    if (type < -1 || type > 2 || !std::isfinite(r.low) || !std::isfinite(r.high))
      throw CArchiveException(CArchiveException::badData, "a recognition record that is no modulus range");
  }
  g_recognize = std::move(table);
}

template <int Material> TPart* TMaterialKindPart<Material>::GetRootPart()
{
  TPart* part = this;
  while (TPart* owner = part->GetOwner()) {
    // Stops at the first owner of another class, so a steel part inside a concrete one is its own
    // root.
    if (owner->GetRuntimeClass() != GetRuntimeClass())
      break;
    part = owner;
  }
  return part;
}

template <int Material> int TMaterialKindPart<Material>::CanAcceptSubPart(TPart* part)
{
  if (!part)
    return 0;
  if (auto* post = dynamic_cast<TPostFemPart*>(part))
    return post->GetMaterialKind() == Material ? 1 : 0;
  return part->GetRuntimeClass() == GetRuntimeClass() ? 1 : 0;
}

template <int Material> int TMaterialKindPart<Material>::CanAcceptEntity(TEntity* entity)
{
  const CRuntimeClass* beamClass = GetMaterialBeamClass(Material);
  return entity && beamClass && entity->IsKindOf(beamClass) ? 1 : 0;
}

// The template bodies are in this source file, so the three materials are instantiated here for
// other files to link against.
template class TMaterialKindPart<kMaterialSteel>;
template class TMaterialKindPart<kMaterialConcrete>;
template class TMaterialKindPart<kMaterialTimber>;

int TWoodBeam::InsertIntoTree(ITreeControl* tree, TTreeItem parent)
{
  tree->InsertItem("Trave " + std::to_string(GetNumber() + 1), kWoodBeamImage, kWoodBeamImage, this, parent);
  return 1;
}

void RegisterMaterialPartClasses()
{
  EnsureMaterialClassManager();
  SetMaterialClass(kSteelPartPosition, RUNTIME_CLASS(TSteelPart));
  SetMaterialClass(kConcretePartPosition, RUNTIME_CLASS(TConcretePart));
  SetMaterialClass(kWoodPartPosition, RUNTIME_CLASS(TWoodPart));
  SetMaterialClass(kWoodBeamPosition, RUNTIME_CLASS(TWoodBeam));
}
