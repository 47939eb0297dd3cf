#include "femodel/PostModelFem.h"

#include <algorithm>

#include "femodel/Beam.h"
#include "femodel/MaterialParts.h"
#include "foundation/Part.h"
#include "materials/ReferenceRule.h"
#include "sections/Region.h"
#include "sections/Section.h"
#include "sections/SectionClassRegistry.h"

IMPLEMENT_DYNAMIC(TPostModelFem, TModelFem)

namespace {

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
    if (it != list.end()) {
      *it = &created;
      old.SetPart(nullptr);
      created.SetPart(part);
      created.SetId(old.GetId());
      if (TEntityMap* map = part->GetEntityMap(); map && created.GetId() != -1)
        (*map)[created.GetId()] = &created;
    }
  }
  for (int i = 0; i < 2; ++i)
    if (TNode* node = old.GetEndNode(i))
      node->RemoveLink(&old);
  if (property)
    property->RemoveLink(&old);
}

} // namespace

TPostModelFem::TPostModelFem()
{
  SetOwnershipMask(fmPlates | fmBricks | fmLinks);
}

TPostModelFem::~TPostModelFem() = default;

std::string TPostModelFem::GetDesignCodeName() const
{
  const TReferenceRule* code = GetActiveReferenceRule();
  return code ? code->GetName() : std::string();
}

TReferenceRule* TPostModelFem::GetActiveReferenceRule() const
{
  if (m_activeIndex < 0 || size_t(m_activeIndex) >= m_designCodes.size())
    return nullptr;
  return m_designCodes[size_t(m_activeIndex)].get();
}

void TPostModelFem::SetActiveReferenceRule(int index)
{
  if (index < 0 || size_t(index) >= m_designCodes.size())
    return;
  m_activeIndex = index;
  if (!m_designCodes[size_t(index)])
    for (size_t i = 0; i < m_designCodes.size(); ++i)
      if (m_designCodes[i]) {
        m_activeIndex = int(i);
        break;
      }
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
  for (TBeam*& slot : m_beams) {
    TBeam* old = slot;
    TBeamProperty* property = old ? old->GetProperty() : nullptr;
    if (!property)
      continue;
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
  const auto it = m_halfSections.find(key);
  return it == m_halfSections.end() ? -1 : it->second;
}
