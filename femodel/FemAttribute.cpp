/*
 * Registers the kinds of attributes that nodes and beams carry, draws them, reads and writes their
 * chains, and keeps the groups of element values. An attribute looks up its type, and the type's
 * draw function receives the owner and takes sizes and colours from GetModelData, where the view's
 * settings go before the type's defaults. RegisterFemAttributeTypes has to run before attributes
 * can find the built-in types. Types and groups live in function-local registries that own them,
 * so pointers to them end with FreeFemAttributes and FreeElemValueGroups.
 */
#include "femodel/FemAttribute.h"

#include "femodel/Beam.h"
#include "femodel/BeamEnds.h"
#include "femodel/FemEntity.h"
#include "femodel/FemViewSetting.h"
#include "femodel/SteelBeam.h"
#include "foundation/ClassManager.h"
#include "foundation/NumString.h"
#include "foundation/Units.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawHelpers.h"
#include "graphics/TextFont.h"
#include "graphics/TrfMatrix.h"
#include "graphics/ViewState.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TFemAttrManager, CObject, 1)
IMPLEMENT_SERIAL(TFemAttribute, CObject, 1)

namespace {

using TAttrList = std::vector<std::unique_ptr<TFemAttrManager>>;

// One list per attribute kind, 0 to 3. A list is null until its first type is registered and again
// after FreeFemAttributes.
std::unique_ptr<TAttrList>* Registry()
{
  static std::unique_ptr<TAttrList> lists[4];
  return lists;
}

// The restraint symbols of a node in the type's sizes and colours.
void DrawNodeRestraints(IDoubleDC* target, TFemEntity* owner, TFemAttrManager* type, const CFemViewSetting* settings)
{
  // The draw functions share one signature, so each casts the target and owner to what it needs
  // and draws nothing when they do not fit.
  auto* dc = dynamic_cast<TDoubleDC*>(target);
  auto* node = dynamic_cast<TNode*>(owner);
  if (!dc || !node)
    return;
  const SFemAttrView& view = type->GetModelData(settings);
  // Symbol sizes are multiplied by the view's scale, or by 1 when the target has no view state.
  const double scale = dc->GetViewState() ? dc->GetViewState()->GetScaleX() : 1.0;
  std::vector<std::pair<T3DPoint, T3DPoint>> translations, rotations;
  node->GetRestraintLines(scale * view.size, translations, rotations, nullptr);
  if (view.lineWidth != 1)
    dc->SetLineWidth(view.lineWidth);
  dc->SetColor(1, std::uint32_t(view.colours[0]));
  for (const auto& [a, b] : translations)
    dc->DrawLine(a, b);
  dc->SetColor(1, std::uint32_t(view.colours[1]));
  for (const auto& [a, b] : rotations)
    dc->DrawLine(a, b);
  // The width is put back to 1 only when it was changed above.
  if (view.lineWidth != 1)
    dc->SetLineWidth(1);
}

// A short stroke with a marker at each end at every inner joint of the
// owner's super-beam, or across the beam's own frame when it has none.
void DrawSuperBeamJoints(IDoubleDC* target, TFemEntity* owner, TFemAttrManager* type,
                         const CFemViewSetting* settings)
{
  auto* dc = dynamic_cast<TDoubleDC*>(target);
  auto* beam = dynamic_cast<TBeam*>(owner);
  if (!dc || !beam)
    return;
  const SFemAttrView& view = type->GetModelData(settings);
  dc->SetColor(1, std::uint32_t(view.colours[0]));
  const double length = (dc->GetViewState() ? dc->GetViewState()->GetScaleX() : 1.0) * view.size;
  if (view.lineWidth > 1)
    dc->SetLineWidth(view.lineWidth);
  auto stroke = [&](const T3DPoint& a, const T3DPoint& b) {
    dc->DrawLine(a, b);
    DrawPointMarker(dc, a, 4);
    DrawPointMarker(dc, b, 4);
  };
  if (const std::vector<TBeam*>* members = beam->GetSuperBeamMembers()) {
    const T3DPoint along = ScaleVector3D(length, beam->GetLocalAxis(2));
    // Starting at 1 leaves out the free start of the first member: three members give two joints,
    // each at the start point of the later member. Null entries are passed over.
    for (size_t i = 1; i < members->size(); ++i)
      if (const TBeam* member = (*members)[i]) {
        T3DPoint p;
        member->GetEndPoint(p, 0);
        stroke(p.Subtract(along), p.Add(along));
      }
  } else {
    // Without a super-beam a single stroke is drawn in local coordinates, reaching length to each
    // side of the origin, so it is twice that long.
    stroke(T3DPoint(-length, 0, 0), T3DPoint(length, 0, 0));
  }
  dc->SetStyle(0xFF000000, 0, 0);
}

// The free buckling lengths of both planes written at mid-length of the
// beam's local frame, each turned into its own plane.
void DrawFreeLengths(IDoubleDC* target, TFemEntity* owner, TFemAttrManager* type, const CFemViewSetting* settings)
{
  auto* dc = dynamic_cast<TDoubleDC*>(target);
  auto* beam = dynamic_cast<TBeam*>(owner);
  TViewState* viewState = dc ? dc->GetViewState() : nullptr;
  // Text height and the turning into each plane both come from the view state, so nothing is drawn
  // without one.
  if (!beam || !viewState)
    return;
  const SFemAttrView& view = type->GetModelData(settings);
  const double f = GetDisplayUnitFactor(0);
  // A zero length counts as 1, so the text still gets a position away from the origin.
  const double length = beam->GetLength() != 0 ? beam->GetLength() : 1.0;
  const T3DPoint mid(f * length / 2, 0, 0);
  const double h = 10 * viewState->GetScaleY();
  // The font below is local to this function. The previous one is kept so that it can be selected
  // again before the local font is destroyed.
  TTextFont* previous = dc->GetSelectedFont();
  TTextFont font;
  if (font.Create("txt", TTextFont::kindVector, h, 1, 0, 0))
    dc->SelectFont(&font);
  auto lengthText = [&](const char* label, int plane) {
    CNumString text(0);
    text.SetValue(beam->GetBucklingLength(plane) * f);
    return label + static_cast<const std::string&>(text);
  };
  // The turns below build on each other, the second plane being reached from the first, and
  // PopMatrix takes them all back. A return added in between would leave the view turned.
  viewState->PushMatrix();
  if (beam->GetEndNode(0))
    viewState->GetCurrentMatrix().Rotate(-90, T3DPoint(0, 1, 0));
  dc->SetTextAlign(6);
  dc->SetColor(1, std::uint32_t(view.colours[1]));
  // Labels count planes from 1 and the data from 0: "L2=" shows buckling length 1 in colour 1,
  // "L1=" length 0 in colour 0.
  dc->DrawText(mid.Subtract(T3DPoint(0, h / 5, 0)), lengthText("L2=", 1));
  viewState->GetCurrentMatrix().Rotate(-90, T3DPoint(1, 0, 0));
  dc->SetTextAlign(14);
  dc->SetColor(1, std::uint32_t(view.colours[0]));
  dc->DrawText(mid.Add(T3DPoint(0, h / 5, 0)), lengthText("L1=", 0));
  viewState->PopMatrix();
  dc->SelectFont(previous);
}

std::vector<std::unique_ptr<TElemValueGroup>>& Groups()
{
  // Made on first use, so groups can be created even while other static objects are being
  // initialised.
  static std::vector<std::unique_ptr<TElemValueGroup>> groups;
  return groups;
}

} // namespace

void SFemAttrView::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << std::int32_t(size) << std::int32_t(lineWidth) << std::int32_t(displayFlags) << scale;
    for (int c : colours)
      ar << std::int32_t(c);
    ar << std::int32_t(itemCount);
    return;
  }
  // Everything is read before a member changes, so a file that ends early leaves the view as it
  // was. The order mirrors the writing: v[0] to v[2] before the scale, then the three colours in
  // v[3] to v[5] and the item count in v[6].
  std::int32_t v[7];
  double s;
  ar >> v[0] >> v[1] >> v[2] >> s >> v[3] >> v[4] >> v[5] >> v[6];
  size = v[0];
  lineWidth = v[1];
  displayFlags = v[2];
  scale = s;
  for (int i = 0; i < 3; ++i)
    colours[i] = v[3 + i];
  itemCount = v[6];
}

void TFemAttrManager::SetLimits(TFemAttrManager* type, int size, int lineWidth)
{
  type->m_view.size = size;
  type->m_view.lineWidth = lineWidth;
}

void TFemAttrManager::SetItems(TFemAttrManager* type, const SFemAttrItem* items, int count)
{
  type->m_view.itemCount = count;
  // There is room for three colours and names; further items are not stored.
  for (int i = 0; i < count && i < 3; ++i) {
    type->m_view.colours[i] = items[i].colour;
    type->m_itemNames[i] = items[i].name;
  }
}

const SFemAttrView& TFemAttrManager::GetModelData(const CFemViewSetting* settings) const
{
  // The view's own entry is used only if its list reaches this index: with five entries, index 6
  // falls back to the type's defaults. The reference points into the settings or the type, so it
  // must not outlive them.
  if (settings && m_kind >= 0 && m_kind < 4 && m_index >= 0 &&
      m_index < int(settings->AttributeViews[m_kind].size()))
    return settings->AttributeViews[m_kind][size_t(m_index)];
  return m_view;
}

TFemAttrManager* RegisterFemAttribute(int kind, const std::string& name, int index, unsigned flags,
                                      TFemAttrDraw draw)
{
  if (kind < 0 || kind > 3 || index < 0)
    return nullptr;
  auto type = std::make_unique<TFemAttrManager>();
  type->m_kind = kind;
  type->m_name = name;
  type->m_draw = draw;
  // The flag word is split: 0x40009 gives display flags 0x0009, which a view can override, and
  // high flags 0x40000, which stay with the type.
  type->m_view.displayFlags = int(flags & 0xFFFF);
  type->m_highFlags = flags & 0xFFFF0000u;
  type->m_index = index;
  auto& list = Registry()[kind];
  if (!list)
    list = std::make_unique<TAttrList>();
  // Skipped indexes become null entries: registering index 4 in a list of three leaves entry 3
  // null. Registering an index again destroys the type that was there.
  if (int(list->size()) <= index)
    list->resize(size_t(index) + 1);
  (*list)[size_t(index)] = std::move(type);
  return (*list)[size_t(index)].get();
}

const std::vector<std::unique_ptr<TFemAttrManager>>* GetFemAttributeList(int kind)
{
  return kind >= 0 && kind < 4 ? Registry()[kind].get() : nullptr;
}

TFemAttrManager* GetFemAttrManager(int kind, int index)
{
  const TAttrList* list = GetFemAttributeList(kind);
  // Null is also the answer for a gap, such as index 3 of kind 1 among the built-in types.
  return list && index >= 0 && index < int(list->size()) ? (*list)[size_t(index)].get() : nullptr;
}

void RegisterFemAttributeTypes()
{
  // The first type stands for the whole table: a repeated call keeps the registered types, and
  // pointers to them stay valid.
  if (GetFemAttrManager(0, 0))
    return;
  struct Row {
    int kind, index;
    const char* name;
    unsigned flags;
    TFemAttrDraw draw;
    SFemAttrItem items[2];
    int count;
  };
  // Bit 0 of the flags is the one TFemShownAttribute::Draw tests; 0x40009 has it, 0x40000 and
  // 0x10000 do not. In rows with a count of 1 the second item is not read.
  const Row rows[] = {
      {0, 0, "Vincoli", 0x40009, DrawNodeRestraints, {{0xFF00FF, "Traslazionale"}, {0xFFFFFF, "Rotazionale"}}, 2},
      {1, 0, "EndRelease", 0x40000, DrawEndReleases, {{0xFFFF00, "Traslazionale"}, {0x00FFFF, "Rotazionale"}}, 2},
      {1, 1, "SuperBeam", 0x40001, DrawSuperBeamJoints, {{0xFF00FF, "Colore"}, {0, ""}}, 1},
      {1, 2, "Lung.libera infles.", 0x10000, DrawFreeLengths, {{0xFF00FF, "Piano 1"}, {0x00FFFF, "Piano 2"}}, 2},
      {1, 4, "Area netta", 1, DrawHoleSymbols, {{0xFF00FF, "Simbolo"}, {0, ""}}, 1},
      {1, 5, "Asta composta", 1, DrawBuildUpSymbol, {{0xFF00FF, "Simbolo"}, {0, ""}}, 1},
      {1, 6, "Raccordi", 1, DrawFilletSymbol, {{0xFFFF00, "Simbolo"}, {0, ""}}, 1},
  };
  for (const Row& row : rows) {
    // The result is used unchecked because every row has a kind from 0 to 3 and an index of at
    // least 0; a row outside these would give null.
    TFemAttrManager* type = RegisterFemAttribute(row.kind, row.name, row.index, row.flags, row.draw);
    TFemAttrManager::SetLimits(type, 15, 1);
    TFemAttrManager::SetItems(type, row.items, row.count);
  }
}

void FreeFemAttributes()
{
  for (int kind = 0; kind < 4; ++kind)
    Registry()[kind].reset();
}

CFemViewSetting* g_femViewSettingInUse = nullptr;

int TFemAttribute::Draw(IDoubleDC* dc, const CFemViewSetting* settings)
{
  TFemAttrManager* type = GetAttrManager();
  if (type && type->m_draw)
    type->m_draw(dc, m_owner, type, settings);
  return 1;
}

int TFemShownAttribute::Draw(IDoubleDC* dc, const CFemViewSetting* settings)
{
  TFemAttrManager* type = GetAttrManager();
  // The flag comes from GetModelData, so a view's settings can hide what the type shows by
  // default, and the reverse.
  if (type && type->m_draw && (type->GetModelData(settings).displayFlags & 1))
    type->m_draw(dc, m_owner, type, settings);
  return 1;
}

void TFemAttribute::WriteRecord(CArchive& ar) const
{
  // An attribute without an owner writes -1.
  ar << std::int32_t(m_owner ? m_owner->GetId() : -1);
}

void TFemAttribute::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    // Iteratively: each record is the owner id and the byte that says
    // whether another record follows.
    for (const TFemAttribute* a = this; a; a = a->m_next) {
      // The class identifier written is that of the next record, not of this one: two attributes
      // give owner, 1, identifier, owner, 0. The class of the first is therefore not stored, and
      // the reader must already have an object of it.
      a->WriteRecord(ar);
      ar << std::uint8_t(a->m_next ? 1 : 0);
      if (a->m_next)
        ar << std::int32_t(FindClassManagerFor(a->m_next->GetRuntimeClass()));
    }
    return;
  }
  // The chain read so far is deleted whole when the file ends or names a
  // class that cannot be made.
  struct Chain {
    TFemAttribute* head = nullptr;
    ~Chain() { DeleteChain(head); }
  } chain;
  // New attributes are appended at the tail, so the chain keeps its order in the file.
  TFemAttribute* tail = nullptr;
  for (;;) {
    std::int32_t owner;
    std::uint8_t more;
    // The owner id is read to keep the stream in step; m_owner is not set from it.
    ar >> owner >> more;
    if (!more)
      break;
    std::int32_t id;
    ar >> id;
    const CRuntimeClass* cls = id == -1 ? nullptr : ClassFromId(id);
    if (!cls || !cls->IsDerivedFrom(RUNTIME_CLASS(TFemAttribute)))
      throw CArchiveException(CArchiveException::badClass, "an attribute of a class no manager knows");
    // The smart pointer holds the object until the cast has succeeded, so an object of another
    // kind is deleted when the exception leaves.
    std::unique_ptr<CObject> object(cls->CreateObject());
    auto* next = dynamic_cast<TFemAttribute*>(object.get());
    if (!next)
      throw CArchiveException(CArchiveException::badClass, "an attribute that cannot be made");
    // Ownership passes to the chain right here; nothing between this and the linking can throw.
    object.release();
    (tail ? tail->m_next : chain.head) = next;
    tail = next;
  }
  // The old successors go only now that the new chain is complete. Clearing chain.head afterwards
  // keeps the guard's destructor from deleting what m_next has taken over.
  DeleteChain(m_next);
  m_next = chain.head;
  chain.head = nullptr;
}

void TFemAttribute::DeleteChain(TFemAttribute* head)
{
  while (head) {
    // The successor is fetched before the delete, since the attribute cannot be read afterwards.
    TFemAttribute* next = head->m_next;
    delete head;
    head = next;
  }
}

TElemValueGroup::TElemValueGroup() = default;

TElemValueGroup* TElemValueGroup::Create(const std::string& name, int extra)
{
  auto group = std::make_unique<TElemValueGroup>();
  group->m_name = name;
  group->m_extra = extra;
  // The size before the push is the position the group will take. Later growth of the vector moves
  // only the owning pointers, so the returned group stays where it is.
  group->m_registryIndex = int(Groups().size());
  Groups().push_back(std::move(group));
  return Groups().back().get();
}

void TElemValueGroup::AddComponents(TElemValueGroup* group, const std::pair<TElementValue*, int>* items, int count)
{
  for (int i = 0; i < count; ++i) {
    const auto& [component, position] = items[i];
    // Items with a negative position are skipped.
    if (position == -1 || position < 0)
      continue;
    auto& list = group->m_components;
    // The list grows only up to the position because the insert adds the last place: position 2 in
    // an empty list gives null, null, component. Inserting moves later components up by one, so
    // items given in ascending order end up at their stated positions.
    if (size_t(position) >= list.size())
      list.resize(size_t(position));
    list.insert(list.begin() + position, component);
  }
}

void TElemValueGroup::AddPages(TElemValueGroup* group, const std::pair<const char*, int>* items, int count)
{
  for (int i = 0; i < count; ++i) {
    const auto& [page, position] = items[i];
    if (position < 0)
      continue;
    auto& pages = group->m_pages;
    // A page is assigned, not inserted, so the list needs one place more than the position. Pages
    // passed over stay empty, and a repeated position replaces the earlier text.
    if (size_t(position) >= pages.size())
      pages.resize(size_t(position) + 1);
    pages[size_t(position)] = page ? page : "";
  }
}

const std::string& TElemValueGroup::GetPageKey(int drawingType) const
{
  // The result is a reference, so the empty text for a type out of range has to outlive the call.
  static const std::string none;
  return drawingType >= 0 && drawingType < int(m_pages.size()) ? m_pages[size_t(drawingType)] : none;
}

TElementValue* TElemValueGroup::GetComponent(int i) const
{
  // Null can also mean a gap that AddComponents left, not just an index out of range.
  return i >= 0 && i < int(m_components.size()) ? m_components[size_t(i)] : nullptr;
}

const std::vector<std::unique_ptr<TElemValueGroup>>& GetElemValueGroups() { return Groups(); }

void FreeElemValueGroups() { Groups().clear(); }
