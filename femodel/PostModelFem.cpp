/*
 * Keeps a structural model ready for design checks: its beams typed by material, its design codes
 * with one of them active, its half-section properties and the program-wide bar, stirrup and
 * material catalogues. Loading has two stages: ReadExtension gathers the model's record in a
 * Pending object and reads the file's catalogues into the program's places, then CommitExtension
 * moves the record into the model, or AbortExtension restores the former catalogues. Outside
 * loading, ConvertBeamsByMaterial has to run before CreateDesignCodes, because it marks the
 * materials present and codes are created for those alone. Design codes are addressed by index
 * throughout, so an entry may be empty and callers must expect a null code.
 */
#include "femodel/PostModelFem.h"

#include <algorithm>
#include <iterator>

#include "femodel/Beam.h"
#include "femodel/ExtBeamData.h"
#include "femodel/MaterialParts.h"
#include "femodel/SteelBeam.h"
#include "femodel/StructuralParts.h"
#include "femodel/SuperBeam.h"
#include "femodel/SuperBeamChains.h"
#include "foundation/CadDocumentInterface.h"
#include "foundation/ClassManager.h"
#include "foundation/Part.h"
#include "materials/MaterialCatalogues.h"
#include "materials/MaterialClassManager.h"
#include "materials/ReferenceRule.h"
#include "materials/SteelHangerProperty.h"
#include "materials/SteelRodProperty.h"
#include "platform/core/Archive.h"
#include "platform/core/MessageSink.h"
#include "sections/Region.h"
#include "sections/Section.h"
#include "sections/SectionClassRegistry.h"

IMPLEMENT_SERIAL(TPostModelFem, TModelFem, 1)

namespace {

// Gives -1 for a modulus that no material claims, which equals none of the kinds 0 to 2, so a
// caller's comparison with a kind simply fails.
int RecognizedKind(double modulus)
{
  InitRecognizeMaterialTable();
  int type = -1;
  const CRuntimeClass* cls = nullptr;
  return RecognizeBeamClass(modulus, type, cls) ? type : -1;
}

// `created` takes `old`'s place in its part, in the links of its nodes
// and in its property's links; `old` is left linked to nothing.
void TakePlace(TBeam& old, TBeam& created, TBeamProperty* property)
{
  if (TPart* part = old.GetPart()) {
    auto& list = part->GetEntities();
    auto it = std::find(list.begin(), list.end(), &old);
    // The list slot is overwritten rather than erased and appended, so the part keeps its order of
    // entities. The id map is redirected as well, except for id -1, which stands for no id.
    if (it != list.end()) {
      *it = &created;
      old.SetPart(nullptr);
      created.SetPart(part);
      created.SetId(old.GetId());
      if (TEntityMap* map = part->GetEntityMap(); map && created.GetId() != -1)
        (*map)[created.GetId()] = &created;
    }
  }
  // Only the old links are taken away here; the caller adds the new ones with LinkNodes and
  // AddLink.
  for (int i = 0; i < 2; ++i)
    if (TNode* node = old.GetEndNode(i))
      node->RemoveLink(&old);
  if (property)
    property->RemoveLink(&old);
}

// The program-wide bar, stirrup and material catalogues set aside, the
// same objects, while a file's catalogues are read into their places;
// put back when the file is refused, deleted when it is taken.
class CatalogueHold {
public:
  static constexpr int kTypes = 21;
  // The program's catalogues keep their ids (their section types) while
  // the file's are read into them.
  void Take()
  {
    // After the swap the held side has the program's former values, so the ids are copied back
    // from there onto the catalogues about to be read into.
    SwapAll();
    for (int i = 0; i < kTypes; ++i) {
      if (TRodPropertyCatalogue* c = GetRodPropertyCatalogue(i))
        c->m_catalogueId = m_rods[i].m_catalogueId;
      if (THangerPropertyCatalogue* c = GetHangerPropertyCatalogue(i))
        c->m_catalogueId = m_hangers[i].m_catalogueId;
    }
    m_taken = true;
  }
  void PutBack()
  {
    // Swapping twice restores the start, and the flag makes a second call harmless. The
    // destructor, AbortExtension and the failure path of ReadExtension can therefore all call this
    // without knowing whether anything is held.
    if (m_taken)
      SwapAll();
    m_taken = false;
  }

private:
  void SwapAll()
  {
    // A section type without a catalogue answers null and is passed over; its held counterpart
    // just stays empty.
    for (int i = 0; i < kTypes; ++i) {
      if (TRodPropertyCatalogue* c = GetRodPropertyCatalogue(i))
        m_rods[i].Swap(*c);
      if (THangerPropertyCatalogue* c = GetHangerPropertyCatalogue(i))
        m_hangers[i].Swap(*c);
    }
    m_concrete.Swap(TheConcreteCatalogue());
    m_reinforcement.Swap(TheReinforcementCatalogue());
  }

  bool m_taken = false;
  TRodPropertyCatalogue m_rods[kTypes];
  THangerPropertyCatalogue m_hangers[kTypes];
  TConcreteCatalogue m_concrete;
  TReinforcementCatalogue m_reinforcement;
};

std::int32_t ReadInt32(CArchive& ar)
{
  std::int32_t v;
  ar >> v;
  return v;
}

// The class of the beams of a material, null for none or while only its
// name is known.
const CRuntimeClass* BeamClassOf(int kind)
{
  // Indexed by material kind: 0 steel, 1 concrete, 2 wood. The same numbers index the model's
  // material flags and are compared with the family of a design code.
  static const int positions[3] = {kSteelBeamPosition, MATERIAL_POS_CONCRETE_BEAM, kWoodBeamPosition};
  if (kind < 0 || kind > 2)
    return nullptr;
  const CRuntimeClass* cls = GetMaterialClass(positions[kind]);
  return cls && cls->m_pfnCreateObject ? cls : nullptr;
}

bool IsKindOfPosition(const CObject& object, int position)
{
  // With no usable class registered at the position the answer is false, so callers treat the
  // object as being of another kind.
  const CRuntimeClass* cls = GetMaterialClass(position);
  return cls && cls->m_pfnCreateObject && object.IsKindOf(cls);
}

// Whether a catalogue a group lists is still one of the program's: the
// program frees its bar and stirrup catalogues when it ends, and a model
// may outlive them.
bool IsProgramCatalogue(const CBaseCatalogue* catalogue)
{
  // Has to be asked before anything is read through the pointer, because a listed catalogue may
  // already have been freed.
  return catalogue == &TheConcreteCatalogue() || catalogue == &TheReinforcementCatalogue() ||
         IsRodPropertyCatalogue(catalogue) || IsHangerPropertyCatalogue(catalogue);
}

} // namespace

// A file's own record, read aside until the model's record is in place.
struct TPostModelFem::Pending {
  int version = 0;
  int present[3] = {0, 0, 0};
  int active = -1;
  // Parallel to the file's list: an entry is null when its code could not be made.
  std::vector<std::unique_ptr<TReferenceRule>> codes;
  // Each property with the key it is found by.
  std::vector<std::pair<std::unique_ptr<TBeamProperty>, int>> entries;
  CatalogueHold hold;
};

void RegisterPostModelClass()
{
  EnsureMaterialClassManager();
  SetMaterialClass(kPostModelPosition, RUNTIME_CLASS(TPostModelFem));
}

TPostModelFem::TPostModelFem()
{
  SetOwnershipMask(fmPlates | fmBricks | fmLinks);
}

TPostModelFem::~TPostModelFem()
{
  // A read that was never committed is undone first, so that the clearing below meets the
  // program's own catalogues and not the file's.
  if (m_pending)
    m_pending->hold.PutBack();
  if (m_ownsCatalogues)
    ClearMaterialCatalogues();
  // The program's catalogues outlive the groups that list them.
  for (TGroupCatalogue& group : m_groups)
    for (CBaseCatalogue* catalogue : group.m_catalogues)
      if (IsProgramCatalogue(catalogue) && catalogue->m_group == &group)
        catalogue->m_group = nullptr;
}

void TPostModelFem::Serialize(CArchive& ar)
{
  TModelFem::Serialize(ar); // loading reads this model's part through the hooks
  if (!ar.IsStoring())
    return;
  // The 3 is the number of material flags that follow. The reader accepts 0 to 3 and leaves flags
  // that were not written at zero.
  ar << std::int32_t(3);
  for (const int present : m_present)
    ar << std::int32_t(present);
  ar << std::int32_t(m_activeIndex) << std::int32_t(m_designCodes.size());
  // An empty entry has no code to ask: -1, which no code registers.
  for (const auto& code : m_designCodes)
    ar << std::int32_t(code ? code->GetRuleId() : -1);
  // Each property is followed by its key, 0 when it has none. The reader expects this block only
  // from file version kDesignCatalogueFrom on.
  ar << std::int32_t(m_designCatalogue.GetItemCount());
  for (int i = 0; i < m_designCatalogue.GetItemCount(); ++i) {
    WriteObjectById(ar, *m_designCatalogue.GetAt(i));
    ar << std::int32_t(GetStoredValue(i));
  }
  // The order of these four calls is part of the file format: ReadExtension reads the catalogues
  // back in the same sequence.
  SerializeRodPropertyCatalogues(ar);
  SerializeHangerPropertyCatalogues(ar);
  SerializeConcreteCatalogue(ar);
  SerializeReinforcementCatalogue(ar);
}

void TPostModelFem::ReadExtension(CArchive& ar)
{
  // An earlier read still waiting is undone first. Otherwise the new hold would set aside that
  // file's catalogues as if they were the program's.
  AbortExtension();
  auto pending = std::make_unique<Pending>();
  pending->version = GetClassFileVersion(kMaterialManagerNumber);
  const std::int32_t k = ReadInt32(ar);
  if (k < 0 || k > 3)
    throw CArchiveException(CArchiveException::badData, "more material flags than materials");
  for (std::int32_t i = 0; i < k; ++i)
    pending->present[i] = ReadInt32(ar);
  pending->active = ReadInt32(ar);
  const std::int32_t n = ReadInt32(ar);
  if (n < 0)
    throw CArchiveException(CArchiveException::badData, "a negative design-code count");
  ar.CheckCount(n, 4);
  // With two codes the accepted values are -1, 0 and 1; with none, only -1.
  if (pending->active < -1 || pending->active >= n)
    throw CArchiveException(CArchiveException::badData, "the active design code is not one of the model's");
  for (std::int32_t i = 0; i < n; ++i) {
    const SRefRuleID* entry = FindRefRuleId(ReadInt32(ar));
    std::unique_ptr<TReferenceRule> code;
    if (entry && entry->m_class && entry->m_class->m_pfnCreateObject) {
      // The object stays owned here until the cast succeeds, so an instance that is not a design
      // code is freed at the end of the block.
      std::unique_ptr<CObject> object(entry->m_class->CreateObject());
      if (auto* rule = dynamic_cast<TReferenceRule*>(object.get())) {
        object.release();
        code.reset(rule);
      }
    }
    // An unknown or unavailable code leaves an empty entry instead of being dropped, so the codes
    // after it keep their file index. With the second of three codes unavailable, the third is
    // still at 2, where the active index and the beams' records look for it.
    if (code && code->IsAvailable())
      code->SetIndex(int(i));
    else
      code.reset();
    pending->codes.push_back(std::move(code));
  }
  if (pending->version >= kDesignCatalogueFrom) {
    const std::int32_t m = ReadInt32(ar);
    if (m < 0)
      throw CArchiveException(CArchiveException::badData, "a negative design-catalogue count");
    ar.CheckCount(m, 8);
    for (std::int32_t i = 0; i < m; ++i) {
      auto property = ReadObjectById<TBeamProperty>(ar, RUNTIME_CLASS(TBeamProperty));
      if (!property)
        throw CArchiveException(CArchiveException::badClass, "a design property of no class");
      const std::int32_t value = ReadInt32(ar);
      pending->entries.emplace_back(std::move(property), value);
    }
  }
  // The program's catalogues are read in place; the held ones go back if
  // anything fails from here on.
  pending->hold.Take();
  try {
    SerializeRodPropertyCatalogues(ar);
    SerializeHangerPropertyCatalogues(ar);
    BuildDefaultRodCatalogues(1);
    BuildDefaultHangerCatalogues(1);
    SerializeConcreteCatalogue(ar);
    SerializeReinforcementCatalogue(ar);
  } catch (...) {
    // The pending record is still a local here, so neither AbortExtension nor the destructor could
    // reach it; the catalogues must go back before the exception leaves.
    pending->hold.PutBack();
    throw;
  }
  // From here until commit or abort the program's catalogues show the file's contents, while the
  // rest of the model is still the old one.
  m_pending = std::move(pending);
}

void TPostModelFem::AbortExtension()
{
  // The hold does not swap back when it is destroyed, so resetting the record without this call
  // would delete the program's former catalogues.
  if (m_pending)
    m_pending->hold.PutBack();
  m_pending.reset();
}

void TPostModelFem::CommitExtension()
{
  if (!m_pending)
    return;
  // Taking the record out of the member is what accepts the file: the hold dies with this local at
  // the end of the method, still taken, and the former catalogues go with it.
  std::unique_ptr<Pending> pending = std::move(m_pending);
  std::copy(std::begin(pending->present), std::end(pending->present), m_present);
  m_designCodes = std::move(pending->codes);
  // Cleared beforehand because SetActiveReferenceRule ignores -1; a file without an active code
  // would otherwise leave the previous index standing.
  m_activeIndex = -1;
  SetActiveReferenceRule(pending->active);
  if (m_activeIndex == -1 && pending->active != -1)
    m_activeIndex = pending->active; // every entry empty: the index stays
  // The catalogue and its two maps are emptied together, since the maps hold indices into it.
  m_designCatalogue.RemoveAll();
  m_storedValues.clear();
  m_indexValues.clear();
  for (auto& [property, value] : pending->entries) {
    // The pointer is taken before the move, which leaves the unique_ptr empty; the index is known
    // only once the catalogue has the property.
    TBeamProperty* raw = property.get();
    const int index = m_designCatalogue.Add(std::move(property));
    raw->SetIndex(index);
    m_storedValues[value] = index;
    m_indexValues[index] = value;
  }
  // Done before the refresh below, so that the refresh walks the part tree in its final form.
  if (pending->version <= kOldPillarsUpTo)
    ConvertOldPillars();
  // The catalogues' contents now count as this model's, and its destructor will empty them.
  m_ownsCatalogues = true;
  RefreshAfterLoad();
}

void TPostModelFem::ConvertOldPillars()
{
  ICadDocument* document = GetGlobalDocument();
  TPart* root = document ? document->GetRootPart() : nullptr;
  TPart* old = root ? root->FindPartByName("Pilastrate") : nullptr;
  TPart* owner = old ? old->GetOwner() : nullptr;
  // Only a part named "Pilastrate" directly under "Calcestruzzo" and of the general material class
  // is replaced; in every other case the tree stays as it is.
  if (!owner || !dynamic_cast<TMaterialFemPart*>(old) || owner->GetName() != "Calcestruzzo")
    return;
  auto* pillars = new TPillarsPart(1, "Pilastrate", document->AllocatePartId());
  // The new part joins the owner before it takes over from the old one, and the old one is
  // detached before it is deleted, so the owner is not left listing a deleted part.
  owner->AddSubPart(pillars);
  owner->TakeOverSubPart(pillars, old, 1);
  old->SetFlags(old->GetFlags() | pfDissolvable);
  old->Detach(nullptr, 0);
  delete old;
}

void TPostModelFem::RefreshAfterLoad()
{
  // Where a beam has a member beam made from it, that one is verified in its place. Entries that
  // are not post-processing beams are skipped.
  for (TBeam* beam : m_beams)
    if (auto* post = dynamic_cast<TPostBeam*>(beam)) {
      TPostBeam* twin = post->GetTwinBeam();
      (twin ? twin : post)->RefreshVerification();
    }
  ICadDocument* document = GetGlobalDocument();
  TPart* root = document ? document->GetRootPart() : nullptr;
  if (!root)
    return;
  TPartIterator it;
  // The notification goes to the steel rods of the whole part tree and to no other entity. For a
  // post-processing beam, code 5 is the moment when ids read from a file become pointers.
  for (it.Init(root, root); it.GetEntity(); it.Next())
    if (IsKindOfPosition(*it.GetEntity(), MATERIAL_POS_STEEL_ROD))
      it.GetEntity()->Notify(5, 0, 0);
}

int TPostModelFem::CreateDesignCodes(const std::vector<const CRuntimeClass*>& classes)
{
  std::vector<SRefRuleID*> chosen;
  // The choice is recorded in the shared table entries and stays set there after the call.
  for (const CRuntimeClass* cls : classes)
    for (SRefRuleID* entry : GetRefRuleIds())
      if (entry->m_class == cls) {
        entry->m_selected = 1;
        chosen.push_back(entry);
      }
  // Codes are grouped by material first and keep the caller's order only within a material. With
  // steel and concrete present and a concrete code listed before a steel one, the steel code gets
  // index 0 and the concrete code 1.
  for (int kind = 0; kind < 3; ++kind) {
    if (!m_present[kind])
      continue;
    for (const SRefRuleID* entry : chosen) {
      if (!entry->m_selected || entry->m_family != kind || !entry->m_class->m_pfnCreateObject)
        continue;
      std::unique_ptr<CObject> object(entry->m_class->CreateObject());
      auto* code = dynamic_cast<TReferenceRule*>(object.get());
      if (!code)
        continue;
      object.release();
      code->SetIndex(int(m_designCodes.size()));
      // A checker must carry the same index as its code, so both are set before the code is
      // appended and the size grows.
      if (IRuleChecker* checker = code->GetChecker())
        checker->SetIndex(int(m_designCodes.size()));
      m_designCodes.emplace_back(code);
    }
  }
  if (m_designCodes.empty())
    return 0;
  m_activeIndex = 0;
  return 1;
}

int TPostModelFem::InitDesignCodes()
{
  // Stops at the first empty entry or failing code and answers 0; the codes before it stay
  // prepared and attached. The beams are refreshed only once every code has its model.
  for (const auto& code : m_designCodes) {
    if (!code)
      return 0;
    code->ClearData();
    if (!code->Prepare() || !code->AttachModel(GetDesignCodeModel()))
      return 0;
  }
  RefreshAfterLoad();
  return 1;
}

int TPostModelFem::CollectBeams(int kind, unsigned flags, std::vector<TPostBeam*>& out)
{
  // Found beams are appended to the caller's vector, which is not cleared. The answer only says
  // whether that vector is non-empty, so it should be passed in empty.
  const CRuntimeClass* cls = BeamClassOf(kind);
  if (cls)
    for (TBeam* entry : m_beams) {
      if (!entry || !entry->IsKindOf(cls))
        continue;
      auto* b = dynamic_cast<TPostBeam*>(entry);
      if (!b)
        continue;
      // From here on the twin stands in for the beam, so the remaining filters test the twin's
      // part, property, state and selection. A linked beam without a twin is left out.
      if ((flags & kCollectTwin) && b->GetLinkedMember()) {
        b = b->GetTwinBeam();
        if (!b)
          continue;
      }
      if ((flags & kCollectPartFlag) && !(b->GetPart() && (b->GetPart()->GetFlags(0) & 0x10000)))
        continue;
      if (flags & kCollectConverted) {
        const TBeamProperty* property = b->GetProperty();
        if (!property || !(property->m_attribute & kPropertyConverted))
          continue;
      }
      // Drops beams whose record for the active code is in state 4; a beam without such a record
      // is kept.
      if (flags & kCollectNotFailed)
        if (const TExtBeamData* data = b->GetExtBeamData(GetActiveReferenceRule());
            data && data->GetState() == 4)
          continue;
      if ((flags & kCollectSelected) && !b->IsSelected())
        continue;
      // When both selection flags are given, the selected one wins and this test is not applied.
      if (!(flags & kCollectSelected) && (flags & kCollectUnselected) && b->IsSelected())
        continue;
      if ((flags & kCollectEnabled) && !b->IsEnabled())
        continue;
      out.push_back(b);
    }
  return out.empty() ? 0 : 1;
}

int TPostModelFem::SyncSteelMaterials(int ask)
{
  // Only a refusal answers 0. Without an active steel code nothing is changed, yet the answer is
  // 1.
  if (ask && Platform::ShowMessage("Sincronizzare i materiali con questa normativa?",
                                   Platform::MB_YESNO | Platform::MB_ICONQUESTION) == Platform::IDNO)
    return 0;
  TReferenceRule* active = GetActiveReferenceRule();
  if (!active || active->GetRuleKind() != kMaterialSteel)
    return 1;
  std::vector<TPostBeam*> beams;
  CollectBeams(kMaterialSteel, kCollectTwin, beams);
  for (TPostBeam* beam : beams) {
    if (!dynamic_cast<TSteelBeam*>(beam))
      continue;
    // The record of the active code is the source; its material is copied to the other steel
    // records of the same beam, never from one beam to another.
    const auto* source = dynamic_cast<const TExtSteelBeamData*>(beam->GetExtBeamData(active));
    if (!source)
      continue;
    for (int i = 0; i < beam->GetRecordCount(); ++i)
      if (auto* other = dynamic_cast<TExtSteelBeamData*>(beam->GetRecord(i)); other && other != source)
        other->SetSteelMaterial(source->GetSteelMaterial());
  }
  return 1;
}

namespace {

// The bitmap strips of the catalogue trees' icons.
constexpr int kMaterialTreeBitmap = 606;
constexpr int kSectionTreeBitmap = 610;

} // namespace

int TPostModelFem::FillCatalogueDialog(int kind, TGroupCatalogueList& groups, TImageList& images)
{
  if (kind > 2)
    return 0;
  // Only concrete adds groups. Another kind, or concrete that the model does not use, succeeds
  // with the list untouched.
  if (kind != kMaterialConcrete || !HasMaterial(kind))
    return 1;
  // The model's own group, listed afresh in its fixed order so that each
  // catalogue keeps its place and takes its icon in this image list.
  auto own = [this, &groups, &images](int index, const char* name, int bitmap,
                                      int image) -> TGroupCatalogue& {
    TGroupCatalogue& group = m_groups[size_t(index)];
    group.m_name = name;
    // The index is the place the group will take in the dialog's list, so each group must be
    // appended before the next one is prepared. Starting from an empty list, bars get 0, stirrups
    // 1 and materials 2.
    group.m_groupIndex = int(groups.size());
    group.SetImage(images, bitmap, image);
    // Emptied so that filling the dialog again does not list the catalogues twice.
    group.m_catalogues.clear();
    return group;
  };
  // The dialog's list names the same catalogues; it owns none of them.
  auto append = [&groups](const TGroupCatalogue& group) {
    auto listed = std::make_unique<TGroupCatalogue>(group.m_name);
    listed->m_groupIndex = group.m_groupIndex;
    listed->m_imageIndex = group.m_imageIndex;
    listed->m_catalogues = group.m_catalogues;
    groups.push_back(std::move(listed));
  };
  // Rectangle, T, the two L-rectangles, circle.
  static const int types[] = {3, 6, 19, 20, 1};
  // Runs parallel to the types above: type 3 takes image 2, type 6 image 3, type 19 image 5, type
  // 20 image 6 and type 1 image 7. A change to one array needs the same change in the other.
  static const int typeImages[] = {2, 3, 5, 6, 7};
  TGroupCatalogue& bars = own(kBarGroup, "Barre longit. C.A.", kSectionTreeBitmap, 0);
  for (size_t i = 0; i < std::size(types); ++i)
    bars.AddCatalogue(GetRodPropertyCatalogue(types[i]), images, kSectionTreeBitmap, typeImages[i]);
  append(bars);
  TGroupCatalogue& stirrups = own(kStirrupGroup, "Staffe C.A.", kSectionTreeBitmap, 1);
  for (size_t i = 0; i < std::size(types); ++i)
    stirrups.AddCatalogue(GetHangerPropertyCatalogue(types[i]), images, kSectionTreeBitmap, typeImages[i]);
  append(stirrups);
  TGroupCatalogue& materials = own(kMaterialGroup, "Materiali C.A.", kMaterialTreeBitmap, 2);
  materials.AddCatalogue(&TheConcreteCatalogue(), images, kMaterialTreeBitmap, 7);
  materials.AddCatalogue(&TheReinforcementCatalogue(), images, kMaterialTreeBitmap, 8);
  append(materials);
  return 1;
}

int TPostModelFem::InitMaterialCatalogues()
{
  if (HasMaterial(0))
    InitSteelCatalogues();
  if (HasMaterial(1))
    InitConcreteCatalogues();
  return 1;
}

int TPostModelFem::InitSteelCatalogues()
{
  return 1;
}

int TPostModelFem::InitConcreteCatalogues()
{
  BuildDefaultRodCatalogues(0);
  BuildDefaultHangerCatalogues(0);
  BuildDefaultConcreteCatalogue();
  BuildDefaultReinforcementCatalogue();
  // Makes the destructor empty the shared catalogues, so it is set only by a model that has filled
  // them.
  m_ownsCatalogues = true;
  return 1;
}

void TPostModelFem::ClearMaterialCatalogues()
{
  for (int index : {kBarGroup, kStirrupGroup}) {
    TGroupCatalogue& group = m_groups[size_t(index)];
    for (CBaseCatalogue* catalogue : group.m_catalogues) {
      if (!IsProgramCatalogue(catalogue))
        continue;
      catalogue->RemoveAll();
      // A catalogue points back to one group at a time. The link is cut only while it still leads
      // here, since another model's group may have listed the catalogue in the meantime.
      if (catalogue->m_group == &group) {
        catalogue->m_group = nullptr;
        catalogue->m_position = -1;
      }
    }
    group.m_catalogues.clear();
  }
  // These two are emptied directly, whether or not a group lists them; the material group keeps
  // its list, and the destructor cuts its links.
  TheConcreteCatalogue().RemoveAll();
  TheReinforcementCatalogue().RemoveAll();
}

int TPostModelFem::IsSupportedConcreteMember(TPostBeam* beam) const
{
  if (!beam || !IsKindOfPosition(*beam, MATERIAL_POS_CONCRETE_BEAM))
    return 0;
  TPart* part = beam->GetPart();
  if (!part)
    return 0;
  // The verdict covers the whole part the beam belongs to: a single member without a section, or
  // with another shape, makes the answer 0.
  std::vector<TPostBeam*> members;
  ::CollectBeams(*part, members);
  // Rectangle, T, L and circle.
  static const int supported[] = {19, 20, 27, 23};
  for (TPostBeam* member : members) {
    const TSection* section = member->GetSection();
    if (!section || !IsKindOfPosition(*section, 18))
      return 0;
    if (std::none_of(std::begin(supported), std::end(supported),
                     [section](int position) { return IsKindOfPosition(*section, position); }))
      return 0;
  }
  return 1;
}

int TPostModelFem::BuildSuperBeams(const std::vector<TPostBeam*>& beams, std::vector<TPostBeam*>& created,
                                   unsigned flags)
{
  created.clear();
  ICadDocument* document = GetGlobalDocument();
  TPart* store = document ? document->FindOrCreatePart("~~SuperBeam") : nullptr;
  if (beams.empty() || !store)
    return 0;
  // Marks left by an earlier run would make the loop below skip their beams, so they are all
  // cleared first.
  for (TPostBeam* beam : beams)
    beam->SetFlags(beam->GetFlags() & ~kChainVisitMark);
  for (TPostBeam* beam : beams) {
    if (beam->GetFlags() & kChainVisitMark)
      continue;
    std::vector<TPostBeam*> chain;
    ChainBeams(chain, beam, nullptr, flags);
    if (!chain.empty()) {
      auto superBeam = std::make_unique<TSuperBeam>();
      // Build answers 0 on success, unlike most methods here.
      if (superBeam->Build(std::vector<TBeam*>(chain.begin(), chain.end()), int(flags)) == 0) {
        // Has to be read before the loop, which moves every beam of the chain to the store part
        // and so changes its part.
        TPart* home = superBeam->GetBeams().front()->GetPart();
        TPostBeam* model = nullptr;
        for (TBeam* member : superBeam->GetBeams()) {
          auto* post = dynamic_cast<TPostBeam*>(member);
          // The beam with the lowest number becomes the model: of 12, 7 and 9 it is 7. It gives
          // the new member beam its class and its data.
          if (post && (!model || post->GetNumber() < model->GetNumber()))
            model = post;
          if (TPart* part = member->GetPart())
            part->RemoveEntity(member, 0);
          store->AddEntity(member);
          member->SetPart(store);
        }
        std::unique_ptr<CObject> object(model ? model->GetRuntimeClass()->CreateObject() : nullptr);
        auto* made = dynamic_cast<TPostBeam*>(object.get());
        if (made && home) {
          object.release();
          made->SetId(document->AllocateNextId());
          // The chain passes into the new beam's ownership here, so superBeam is empty afterwards.
          made->AssignSuperBeam(std::move(superBeam), model);
          home->AddEntity(made);
          made->SetPart(home);
          if (auto* linear = dynamic_cast<TPostFemPart*>(home))
            linear->Rearrange(0);
          created.push_back(made);
        }
      }
    }
    // Marked even when no chain came of it, so a beam listed twice is tried once.
    beam->SetFlags(beam->GetFlags() | kChainVisitMark);
  }
  return int(created.size());
}

std::string TPostModelFem::GetDesignCodeName() const
{
  const TReferenceRule* code = GetActiveReferenceRule();
  return code ? code->GetName() : std::string();
}

TReferenceRule* TPostModelFem::GetActiveReferenceRule() const
{
  // Null has two causes, an index outside the list and an empty entry; callers need not tell them
  // apart.
  if (m_activeIndex < 0 || size_t(m_activeIndex) >= m_designCodes.size())
    return nullptr;
  return m_designCodes[size_t(m_activeIndex)].get();
}

void TPostModelFem::SetActiveReferenceRule(int index)
{
  // An index outside the list is ignored and the current code stays active.
  if (index < 0 || size_t(index) >= m_designCodes.size())
    return;
  m_activeIndex = index;
  // An empty entry gives way to the first filled one. With an empty entry 0 and codes at 1 and 2,
  // asking for 0 activates 1. If all are empty the requested index stays.
  if (!m_designCodes[size_t(index)])
    for (size_t i = 0; i < m_designCodes.size(); ++i)
      if (m_designCodes[i]) {
        m_activeIndex = int(i);
        break;
      }
  // The code is told the index finally settled on, which may differ from the one requested.
  if (TReferenceRule* code = GetActiveReferenceRule())
    code->Activate(m_activeIndex);
}

int TPostModelFem::SelectReferenceRule(TReferenceRule* code)
{
  if (!code)
    return -1;
  for (size_t i = 0; i < m_designCodes.size(); ++i)
    if (m_designCodes[i].get() == code) {
      m_activeIndex = int(i);
      code->Activate(m_activeIndex);
      return m_activeIndex;
    }
  // A code that is not one of the model's is still activated, with index -1, while the model's own
  // active index stays unchanged.
  code->Activate(-1);
  return -1;
}

std::unique_ptr<TSection> TPostModelFem::CreateSection(int regionType, std::unique_ptr<TRegion> region,
                                                       double material, int forcedKind)
{
  if (HasRuntimeClassIdTables()) {
    const int kind = forcedKind != kNoForcedMaterial ? forcedKind : RecognizedKind(material);
    if (const CRuntimeClass* cls = FindRuntimeClassId(kind, regionType)) {
      std::unique_ptr<CObject> object(cls->CreateObject());
      if (auto* section = dynamic_cast<TSection*>(object.get())) {
        object.release();
        std::unique_ptr<TSection> made(section);
        // The region is handed over only once a section exists, so on every other path it is still
        // whole for the base class call at the end.
        made->SetRegion(std::move(region));
        return made;
      }
    }
  }
  return TModelFem::CreateSection(regionType, std::move(region), material, forcedKind);
}

int TPostModelFem::IsConcreteMaterial(double material) const
{
  return RecognizedKind(material) == 1 ? 1 : 0;
}

int TPostModelFem::ConvertBeamsByMaterial()
{
  InitRecognizeMaterialTable();
  // The slot is a reference, so the new beam takes the old one's position in the model's list.
  for (TBeam*& slot : m_beams) {
    TBeam* old = slot;
    TBeamProperty* property = old ? old->GetProperty() : nullptr;
    if (!property)
      continue;
    // Set before the modulus is looked at, so a property of no recognised material is marked too.
    // CollectBeams filters on this mark.
    property->m_attribute |= kPropertyConverted;
    int type = -1;
    const CRuntimeClass* cls = nullptr;
    if (!RecognizeBeamClass(property->GetModulus(), type, cls) || !cls || !cls->m_pfnCreateObject)
      continue;
    std::unique_ptr<CObject> object(cls->CreateObject());
    auto* created = dynamic_cast<TBeam*>(object.get());
    if (!created)
      continue;
    object.release();
    m_present[type] = 1;
    // The order matters: the data is copied while the old beam is intact, then its place is taken,
    // then links and axes are made from the copied data. The old beam is deleted last, when its
    // part, nodes and property no longer refer to it.
    created->CopyFrom(*old);
    TakePlace(*old, *created, property);
    slot = created;
    created->LinkNodes();
    created->ComputeLocalAxes();
    property->AddLink(created, 1);
    delete old;
  }
  return 1;
}

int TPostModelFem::CollectBeamPropertiesByMaterial(int kind, int sorted, std::vector<TBeamProperty*>& out)
{
  for (int i = 0; i < m_beamProperties.GetItemCount(); ++i) {
    TBeamProperty* property = m_beamProperties.GetAt(i);
    if (property && RecognizedKind(property->GetModulus()) == kind)
      out.push_back(property);
  }
  // Sorts everything in the vector, including what the caller had put there; properties with equal
  // numbers keep their order.
  if (sorted && !out.empty())
    std::stable_sort(out.begin(), out.end(), [](const TBeamProperty* a, const TBeamProperty* b) {
      return a->m_number < b->m_number;
    });
  return out.empty() ? 0 : 1;
}

TReferenceRule* TPostModelFem::GetDesignCode(int index) const
{
  return index >= 0 && size_t(index) < m_designCodes.size() ? m_designCodes[size_t(index)].get() : nullptr;
}

int TPostModelFem::FindHalfSectionProperty(int key) const
{
  const auto it = m_storedValues.find(key);
  return it == m_storedValues.end() ? -1 : it->second;
}

void TPostModelFem::AddHalfSectionProperty(int key, int index)
{
  // Both directions are written together so that they stay inverse. The second half of property 5
  // has the key 2 << 24 | 5 = 0x02000005; stored at index 3, that key finds 3 and index 3 gives
  // the key back for saving.
  m_storedValues[key] = index;
  m_indexValues[index] = key;
}

int TPostModelFem::GetStoredValue(int index) const
{
  // A property without a key answers 0, and Serialize writes that value.
  const auto it = m_indexValues.find(index);
  return it == m_indexValues.end() ? 0 : it->second;
}
