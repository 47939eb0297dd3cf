/*
 * Keeps a concrete beam's own data together: its links to concrete and steel, its two end faces
 * and the stirrup groups it owns. Loading runs through a scratch beam before the real one is
 * touched, and older records are brought to the present form on the way. Catalogue indices stored
 * here are turned into elements on request, and relinking or copying a beam passes them through
 * the selection calls again. Changes of axes reset the faces, while elevations are left to a
 * projector installed from outside.
 */
#include "beams/ConcreteBeam.h"

#include <cmath>
#include <string>

#include "beams/HangerGroup.h"
#include "beams/SteelRod.h"
#include "femodel/ExtBeamData.h"
#include "femodel/SuperBeam.h"
#include "materials/CatalogueLinks.h"
#include "materials/Concrete.h"
#include "materials/MaterialClassManager.h"
#include "materials/Reinforcement.h"
#include "platform/core/Archive.h"
#include "sections/Region.h"
#include "sections/Section.h"

IMPLEMENT_SERIAL(TConcreteBeam, TPostBeam, 1)

namespace {

const double kPi = 3 * std::acos(0.5);

// The least a stored stirrup group takes: its entity part and its fields.
constexpr size_t kMinGroupBytes = 60;

double ReadFinite(CArchive& ar)
{
  return ReadFiniteValue(ar, "concrete beam with a value that is not a number");
}

T3DPoint ReadPoint(CArchive& ar)
{
  return ReadFinitePoint(ar, "concrete beam with a value that is not a number");
}

using TOwnedList = std::vector<std::unique_ptr<THangerGroup>>;

} // namespace

// Starts at a right angle, the upper limit of the range SetReductionAngle reports as valid.
TConcreteBeam::TConcreteBeam() : m_reductionAngle(kPi / 2) {}

TConcreteBeam::~TConcreteBeam()
{
  DeleteGroups();
  // Bars outlive their beam, without it.
  if (HasLinkList())
    for (TParameter* p : GetLinks())
      if (auto* rod = dynamic_cast<TSteelRod*>(p))
        if (rod->GetOwnerBeam() == this)
          rod->SetOwnerBeam(nullptr);
}

// The lists hold plain pointers, so clearing them would not free the groups; each is deleted
// first.
void TConcreteBeam::DeleteGroups()
{
  for (auto& list : m_lists)
    if (list)
      for (THangerGroup*& group : *list) {
        delete group;
        group = nullptr;
      }
  m_lists.clear();
}

// Lists missing up to the wanted one are created empty: list 2 on a new beam makes lists 0, 1 and
// 2. The group must not be null and the list number must not be negative.
THangerGroup* TConcreteBeam::AddHangerGroup(int list, std::unique_ptr<THangerGroup> group)
{
  while (int(m_lists.size()) <= list)
    m_lists.push_back(std::make_unique<THangerGroupList>());
  THangerGroupList& target = *m_lists[size_t(list)];
  group->SetOwnerBeam(this);
  group->SetListIndex(list);
  // Taken before the group is appended, so the size is the position it is about to have.
  group->SetSecondaryIndex(int(target.size()));
  target.push_back(group.release());
  return target.back();
}

void TConcreteBeam::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TPostBeam::Serialize(ar);
    // The order of fields from here on must match ReadRecord, which reads them back one by one.
    ar << m_concreteIndex << m_reinforcementIndex;
    for (const SEndZone& z : m_zones) {
      WritePoint(ar, z.Origin);
      ar << z.Setback;
      WritePoint(ar, z.FaceAxis1);
      WritePoint(ar, z.FaceAxis2);
      ar << z.DefaultOffset << z.SupportOffset << z.RedistributionShare << z.SupportLength;
    }
    ar << m_geometricOffset.x << m_geometricOffset.y;
    ar << std::int32_t(m_lists.size());
    for (const auto& list : m_lists) {
      // A missing list is written as an empty one, which keeps the numbers of the lists after it.
      ar << std::int32_t(list ? list->size() : 0);
      if (list)
        for (THangerGroup* group : *list)
          group->Serialize(ar);
    }
    return;
  }

  // A trial read first, so that a beam refused half-way keeps all it had.
  const size_t start = ar.Position();
  {
    TConcreteBeam probe;
    probe.ReadRecord(ar);
  }
  // Back to the start of the record, so that this beam reads the same bytes the trial has just
  // accepted.
  ar.Seek(start);
  ReadRecord(ar);
}

void TConcreteBeam::ReadRecord(CArchive& ar)
{
  const int version = BeamFileVersion();
  // The base part is read straight into the object, unlike the fields below, which wait in locals.
  // This is why Serialize needs its trial on a scratch beam.
  TPostBeam::Serialize(ar);
  std::int32_t concrete = 0, reinforcement = 0;
  ar >> concrete >> reinforcement;
  SEndZone zones[2];
  for (SEndZone& z : zones) {
    z.Origin = ReadPoint(ar);
    z.Setback = ReadFinite(ar);
    z.FaceAxis1 = ReadPoint(ar);
    z.FaceAxis2 = ReadPoint(ar);
    z.DefaultOffset = ReadFinite(ar);
    z.SupportOffset = ReadFinite(ar);
    z.RedistributionShare = ReadFinite(ar);
    // Older records lack this value; the zone then keeps its initial 0, and reading it anyway
    // would shift the fields that follow.
    if (version > kSupportLengthAfter)
      z.SupportLength = ReadFinite(ar);
  }
  T2DPoint offset;
  offset.x = ReadFinite(ar);
  offset.y = ReadFinite(ar);
  std::int32_t listCount = 0;
  ar >> listCount;
  // The count comes from the file, so it is checked before memory is sized by it.
  ar.CheckCount(listCount, sizeof(std::int32_t));
  std::vector<TOwnedList> lists(static_cast<size_t>(listCount));
  for (TOwnedList& list : lists) {
    std::int32_t count = 0;
    ar >> count;
    ar.CheckCount(count, kMinGroupBytes);
    for (std::int32_t k = 0; k < count; ++k) {
      // Until the whole record is read the groups belong to local lists, so a failure half-way
      // frees them.
      auto group = std::make_unique<THangerGroup>();
      group->Serialize(ar);
      group->SetSecondaryIndex(k);
      list.push_back(std::move(group));
    }
  }

  // From here on nothing more is read, so the old groups can go and the new values take their
  // place.
  DeleteGroups();
  m_concreteIndex = concrete;
  m_reinforcementIndex = reinforcement;
  m_zones[0] = zones[0];
  m_zones[1] = zones[1];
  m_geometricOffset = offset;
  // The length must be taken after the base part is loaded. In an older record a stretch from 1 to
  // 3 on a beam of length 4 becomes 0.25 to 0.75; with no length the values stay as read.
  const double length = GetLength();
  for (TOwnedList& list : lists) {
    auto target = std::make_unique<THangerGroupList>();
    for (auto& group : list) {
      // Older files kept the stretch in lengths, not in fractions.
      if (version < kRelativeGroupRangesFrom && length > 0)
        group->SetRange(group->GetRelativeStart() / length, group->GetRelativeEnd() / length);
      target->push_back(group.release());
    }
    m_lists.push_back(std::move(target));
  }
}

// The catalogue links hear of each code first. Code 5 goes on to the base class and the stirrup
// groups, code 257 hands out the projection interface, and other codes end with 1.
int TConcreteBeam::Notify(int code, int a, std::intptr_t b)
{
  OnCatalogueChange(code, a, b);
  if (code == 5) {
    TPostBeam::Notify(code, a, b);
    for (auto& list : m_lists)
      for (THangerGroup* group : *list)
        if (group) {
          // The group is tied to this beam before it handles the message itself.
          group->ResolveOwner(this);
          group->Notify(code, a, b);
        }
    return 1;
  }
  // The value b must be the address of an IProjectionEntity pointer. The assignment converts this
  // beam to that base, whose address can differ from the beam's own under multiple inheritance.
  if (code == 257) {
    // The interface goes out through the pointer the caller passes.
    if (b)
      *reinterpret_cast<IProjectionEntity**>(b) = this;
    return 0xFFFF;
  }
  return 1;
}

int TConcreteBeam::InsertIntoTree(ITreeControl* tree, TTreeItem parent)
{
  const bool pillar = GetMemberType() == kMemberPillar;
  const int image = pillar ? 5 : 4;
  // The stored number counts from 0 and the label from 1, so beam 0 shows as "Trave 1".
  tree->InsertItem((pillar ? "Pilastro " : "Trave ") + std::to_string(GetNumber() + 1), image, image, this,
                   parent);
  return 1;
}

// New axes square both faces again, so angles set earlier are lost, while the setbacks stay and
// place the origins along the new axes.
int TConcreteBeam::ComputeLocalAxes()
{
  if (!TPostBeam::ComputeLocalAxes())
    return 0;
  for (SEndZone& z : m_zones) {
    z.FaceAxis1 = GetLocalAxis(0);
    z.FaceAxis2 = GetLocalAxis(1);
  }
  UpdateEndZoneOrigins();
  return 1;
}

// Catalogue 1 leads to the steel index; any other number is paired with the concrete index.
int& TConcreteBeam::GetSelectionRef(int catalogue)
{
  TCatalogueLinkLists& lists = ConcreteBeamCatalogueLinks();
  if (catalogue == 1)
    return lists.IndexRef(1, m_reinforcementIndex);
  return lists.IndexRef(catalogue, m_concreteIndex);
}

const std::vector<CElementCatalogue*>& TConcreteBeam::GetCatalogues() const
{
  return ConcreteBeamCatalogueLinks().GetCatalogues();
}

const std::vector<const CRuntimeClass*>& TConcreteBeam::GetElementClasses() const
{
  return ConcreteBeamCatalogueLinks().GetElementClasses();
}

namespace {
IBeamProjector* g_projector = nullptr;
} // namespace

// The pointer is kept but not deleted here, so the projector must outlive its use. Passing null
// switches elevations off.
void SetBeamProjector(IBeamProjector* projector)
{
  g_projector = projector;
}

IBeamProjector* GetBeamProjector()
{
  return g_projector;
}

TEntity* TConcreteBeam::BuildProjection(const TTrfMatrix* transform, TNode* node)
{
  return g_projector && transform ? g_projector->BuildProjection(*this, transform, node) : nullptr;
}

TEntity* TConcreteBeam::CreateProjectBeam(const TTrfMatrix* transform)
{
  return g_projector && transform ? g_projector->CreateProjectBeam(*this, transform) : nullptr;
}

// An index outside the catalogue gives null, and so does an element of another class, through the
// cast.
TConcrete* TConcreteBeam::GetConcrete(int index)
{
  const int i = index == -1 ? m_concreteIndex : index;
  CElementCatalogue* cat = GetCatalogue(0);
  if (i < 0 || i >= cat->GetItemCount())
    return nullptr;
  return dynamic_cast<TConcrete*>(cat->GetElementAt(i));
}

TReinforcement* TConcreteBeam::GetReinforcement(int index)
{
  const int i = index == -1 ? m_reinforcementIndex : index;
  CElementCatalogue* cat = GetCatalogue(1);
  if (i < 0 || i >= cat->GetItemCount())
    return nullptr;
  return dynamic_cast<TReinforcement*>(cat->GetElementAt(i));
}

// Selects the stored indices again for the beam and its groups. The stirrup catalogue is chosen by
// the section's type code, so groups are relinked just for codes 0 to 20 and keep their own index.
int TConcreteBeam::RelinkCatalogues()
{
  SetSelection(0, m_concreteIndex, 1);
  SetSelection(1, m_reinforcementIndex, 1);
  const TSection* section = GetSection();
  const TRegion* region = section ? section->GetRegion() : nullptr;
  if (region) {
    const int type = region->GetTypeCode();
    if (type >= 0 && type < 21)
      for (auto& list : m_lists)
        for (THangerGroup* group : *list)
          if (group)
            group->SetSelection(type, group->m_hangerIndex, 1);
  }
  return 1;
}

int TConcreteBeam::CopyFrom(TPostBeam* source, TReferenceRule* code)
{
  if (!TPostBeam::CopyFrom(source, code))
    return 0;
  auto* concrete = dynamic_cast<TConcreteBeam*>(source);
  // The base copy has already been made at this point, so a source of another kind returns 0 with
  // the base part changed.
  if (!concrete)
    return 0;
  SetSelection(0, concrete->m_concreteIndex, 1);
  SetSelection(1, concrete->m_reinforcementIndex, 1);
  // The faces come from this beam's chain, not directly from the source. The chain can be used
  // without a test because the base copy fails without one. In a chain of one beam both faces come
  // from that beam.
  const std::vector<TBeam*>& chain = GetSuperBeam()->GetBeams();
  if (!chain.empty()) {
    if (auto* first = dynamic_cast<TConcreteBeam*>(chain.front()))
      m_zones[0] = first->m_zones[0];
    if (auto* last = dynamic_cast<TConcreteBeam*>(chain.back()))
      m_zones[1] = last->m_zones[1];
  }
  return 1;
}

// The angle is stored here and along the chain whatever the answer; the result just reports the
// range. A quarter of pi gives false, half of pi gives true.
bool TConcreteBeam::SetReductionAngle(double angle)
{
  m_reductionAngle = angle;
  if (const TSuperBeam* chain = GetSuperBeam())
    for (TBeam* element : chain->GetBeams())
      if (auto* beam = dynamic_cast<TConcreteBeam*>(element))
        beam->m_reductionAngle = angle;
  return angle > kPi / 4 && angle <= kPi / 2;
}

void TConcreteBeam::NotifyConnectedBeams(int code)
{
  // Concrete records never ask for the connected beams: only this beam's
  // own results are reset.
  if (code != 1)
    return;
  for (int i = 0; i < GetRecordCount(); ++i)
    if (TExtBeamData* record = GetRecord(i))
      record->ResetResults();
}

// The index is tested against the model's present number of codes, so one left from a model with
// more codes gives null.
TReferenceRule* GetModelReferenceRule()
{
  const IPostBeamModel* model = GetPostBeamModel();
  const int index = GetCurrentBeamRuleIndex();
  if (!model || index < 0 || index >= model->GetDesignCodeCount())
    return nullptr;
  return model->GetDesignCode(index);
}

void RegisterConcreteBeamClasses()
{
  // The manager has to exist before classes are put into its places.
  EnsureMaterialClassManager();
  SetMaterialClass(MATERIAL_POS_CONCRETE_BEAM, RUNTIME_CLASS(TConcreteBeam));
  SetMaterialClass(MATERIAL_POS_STEEL_ROD, RUNTIME_CLASS(TSteelRod));
  // The cast gives null for a beam of another kind, which is how callers tell it has no concrete
  // data.
  SetConcreteBeamResolver([](TBeam& beam) -> IConcreteBeam* { return dynamic_cast<TConcreteBeam*>(&beam); });
}
