/*
 * Keeps a model as a tree of parts, each listing entities and sub-parts, and walks that tree for
 * drawing, extents, counting, tree display and storage. A part deletes its sub-parts when it dies,
 * but its entities only when it owns them. Two id maps, shared by pointer, find parts and entities
 * by number. Loading takes two steps: Serialize keeps the stored ids as pending, and a later
 * Notify with code 5 turns them into pointers, so the maps must be set and filled by then. The
 * iterator visits entities with its own stack of parts instead of recursion.
 */
#include "foundation/Part.h"

#include <algorithm>
#include <cfloat>
#include <unordered_set>

#include "foundation/ClassManager.h"
#include "foundation/DoubleDCInterface.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TPart, TParameter, 1)
IMPLEMENT_SERIAL(TClonePart, TEntity, 1)

void InstallPartClasses(std::vector<const CRuntimeClass*>& table)
{
  // A longer table is left as it is. Only kPartClassPosition is checked, so the write at
  // kClonePartClassPosition relies on that position not being the higher one.
  if (table.size() <= size_t(kPartClassPosition))
    table.resize(size_t(kPartClassPosition) + 1, nullptr);
  table[size_t(kPartClassPosition)] = RUNTIME_CLASS(TPart);
  table[size_t(kClonePartClassPosition)] = RUNTIME_CLASS(TClonePart);
}

TPart::TPart() : m_name("Modello") {}

TPart::TPart(const std::string& name, int id, int imageIndex, int ownsEntities)
    : m_name(name), m_imageIndex(imageIndex), m_ownsEntities(ownsEntities), m_id(id), m_state(0x9F)
{
}

// Entries are erased from both maps here, so the maps must outlive the part. Entities that are not
// owned live on and only lose their pointer to this part.
TPart::~TPart()
{
  for (TEntity* e : m_entities) {
    if (m_ownsEntities) {
      // The map entry goes first, while the id can still be read from the entity.
      if (m_entityMap)
        m_entityMap->erase(e->GetId());
      delete e;
    } else {
      e->SetPart(nullptr);
    }
  }
  m_entities.clear();
  for (TPart* p : m_subParts)
    delete p;
  m_subParts.clear();
  if (m_partMap) {
    // Only this part's own entry: another part may hold the id.
    const auto it = m_partMap->find(m_id);
    if (it != m_partMap->end() && it->second == this)
      m_partMap->erase(it);
  }
}

// Empties the part before newly read contents replace the old. Entities are not deleted, even when
// owned. Their part pointer is cleared only if it points here, because Notify lists entities
// without setting that pointer and one may belong to another part.
void TPart::ReleaseContents()
{
  for (TEntity* e : m_entities)
    if (e->GetPart() == this)
      e->SetPart(nullptr);
  m_entities.clear();
  for (TPart* p : m_subParts)
    delete p;
  m_subParts.clear();
}

void TPart::Serialize(CArchive& ar)
{
  TParameter::Serialize(ar);
  if (ar.IsStoring()) {
    // ReadFields takes these nine numbers back by position, so both must change together. A part
    // without an owner stores -1.
    ar << m_name << std::int32_t(m_imageIndex) << std::int32_t(m_levelsDown) << std::int32_t(m_levelsUp)
       << std::int32_t(m_allLevels) << std::int32_t(m_ownsEntities) << std::int32_t(m_owner ? m_owner->m_id : -1)
       << std::int32_t(m_id) << std::int32_t(m_flags) << std::int32_t(m_state);
    // With pfNoEntityList not even a count is written; the reader has to test the same flag to
    // stay in step with the file.
    if (!(m_flags & pfNoEntityList)) {
      std::vector<std::int32_t> indices;
      for (const TEntity* e : m_entities)
        if (e->GetId() != -1 && e->IsSerializable())
          indices.push_back(e->GetId());
      ar.WriteCount(indices.size());
      if (!indices.empty())
        ar.Write(indices.data(), indices.size() * 4);
    }
    ar.WriteCount(m_subParts.size());
    for (const TPart* p : m_subParts)
      ar << std::int32_t(p->m_id);
    return;
  }
  // Read into a new part first: a file that ends half-way changes nothing.
  TPart read;
  // Older files hold the lists before the fields. The flags are not known at that point, so the
  // entity list is read unconditionally; in the newer order the flags come first and decide.
  if (GetClassFileVersion(2) < kPartListsLastVersion) {
    read.ReadLists(ar, true);
    read.ReadFields(ar);
  } else {
    read.ReadFields(ar);
    read.ReadLists(ar, !(read.m_flags & pfNoEntityList));
  }
  ReleaseContents();
  m_name = std::move(read.m_name);
  m_imageIndex = read.m_imageIndex;
  m_levelsDown = read.m_levelsDown;
  m_levelsUp = read.m_levelsUp;
  m_allLevels = read.m_allLevels;
  m_ownsEntities = read.m_ownsEntities;
  // The part map is not told of the new id. Other parts can find this one in Notify only if it is
  // registered under that id by then.
  m_id = read.m_id;
  m_flags = read.m_flags;
  m_state = read.m_state;
  m_owner = nullptr;
  m_pending = true;
  m_pendingOwnerId = read.m_pendingOwnerId;
  m_pendingEntities = std::move(read.m_pendingEntities);
  m_pendingSubParts = std::move(read.m_pendingSubParts);
}

void TPart::ReadFields(CArchive& ar)
{
  std::int32_t v[9];
  ar >> m_name;
  ar.Read(v, sizeof v);
  m_imageIndex = v[0];
  m_levelsDown = v[1];
  m_levelsUp = v[2];
  m_allLevels = v[3];
  m_ownsEntities = v[4];
  m_pendingOwnerId = v[5];
  m_id = v[6];
  m_flags = v[7];
  m_state = v[8];
}

void TPart::ReadLists(CArchive& ar, bool withEntities)
{
  // Ids go straight from the file into a vector of int, four bytes each, matching the 32-bit
  // numbers written when storing.
  auto readInts = [&ar](std::vector<int>& out) {
    const std::uint64_t n = ar.ReadCount(4);
    out.resize(size_t(n));
    if (n)
      ar.Read(out.data(), size_t(n) * 4);
  };
  if (withEntities)
    readInts(m_pendingEntities);
  readInts(m_pendingSubParts);
}

// Climbs from `part` through the claims and answers whether this part is met, `part` itself
// included. The climb ends because Notify refuses a claim that would close a ring: if A has
// claimed B and B also lists A, the climb from B reaches A, so A stays out.
bool TPart::IsClaimedBy(const TPart* part) const
{
  for (const TPart* p = part; p; p = p->m_claimedBy)
    if (p == this)
      return true;
  return false;
}

int TPart::Notify(int code, int a, std::intptr_t b)
{
  // The pending ids are resolved once; a repeated code 5 skips this block and is only passed on to
  // the links.
  if (code == 5 && m_pending) {
    m_pending = false;
    m_owner = nullptr;
    if (m_partMap && m_pendingOwnerId != -1) {
      const auto it = m_partMap->find(m_pendingOwnerId);
      if (it != m_partMap->end() && it->second != this)
        m_owner = it->second;
    }
    // A sub-part is owned: one that another list took already, or that
    // would own this part, stays out (its deletion would run twice).
    for (int id : m_pendingSubParts) {
      if (id == -1 || !m_partMap)
        continue;
      const auto it = m_partMap->find(id);
      if (it == m_partMap->end())
        continue;
      TPart* p = it->second;
      if (p->m_claimedBy || p->IsClaimedBy(this))
        continue;
      p->m_claimedBy = this;
      m_subParts.push_back(p);
    }
    std::unordered_set<int> seen;
    for (int index : m_pendingEntities) {
      if (!m_entityMap)
        break;
      const auto it = m_entityMap->find(index);
      // Ids missing from the map are dropped, and an id stored twice is listed once.
      if (it == m_entityMap->end() || !seen.insert(index).second)
        continue;
      m_entities.push_back(it->second);
    }
    m_pendingOwnerId = -1;
    m_pendingEntities.clear();
    m_pendingSubParts.clear();
  }
  return TParameter::Notify(code, a, b);
}

void TPart::Update()
{
  for (TPart* p : m_subParts)
    p->Update();
  for (TEntity* e : m_entities)
    e->Update();
}

void TPart::GetExtents(T3DBox& box, int flags) const
{
  box.SetEmpty();
  auto extend = [&box](const T3DBox& b) {
    if (IsBoxEmpty(b))
      return;
    // The first box that is not empty is copied, not merged, so the limits of an empty box never
    // enter the result. Boxes spanning x 0 to 2 and x 5 to 7 give 0 to 7.
    if (IsBoxEmpty(box)) {
      box = b;
      return;
    }
    box.min = T3DPoint(std::min(box.min.x, b.min.x), std::min(box.min.y, b.min.y), std::min(box.min.z, b.min.z));
    box.max = T3DPoint(std::max(box.max.x, b.max.x), std::max(box.max.y, b.max.y), std::max(box.max.z, b.max.z));
  };
  for (const TPart* p : m_subParts) {
    T3DBox b;
    p->GetExtents(b, flags);
    extend(b);
  }
  for (const TEntity* e : m_entities) {
    T3DBox b;
    e->GetBoundingBox(b, nullptr, flags);
    extend(b);
  }
}

TEntity* TPart::GetFirstEntity() const
{
  return m_entities.empty() ? nullptr : m_entities.front();
}

TEntity* TPart::GetLastEntity() const
{
  return m_entities.empty() ? nullptr : m_entities.back();
}

TEntity* TPart::FindEntity(const TEntity* entity) const
{
  const auto it = std::find(m_entities.begin(), m_entities.end(), entity);
  return it == m_entities.end() ? nullptr : *it;
}

TEntity* TPart::ContainsEntity(const TEntity* entity) const
{
  return FindEntity(entity);
}

int TPart::GetEntityCount(int recursive) const
{
  int n = int(m_entities.size());
  if (recursive)
    for (const TPart* p : m_subParts)
      n += p->GetEntityCount(recursive);
  return n;
}

// The map is shared, so the entity found may be in another part. Without a map the answer is null.
TEntity* TPart::FindEntityByIndex(int index) const
{
  if (!m_entityMap)
    return nullptr;
  const auto it = m_entityMap->find(index);
  return it == m_entityMap->end() ? nullptr : it->second;
}

TPart* TPart::GetRootPart()
{
  return m_owner ? m_owner->GetRootPart() : this;
}

int TPart::GetSubPartCount(int recursive) const
{
  int n = int(m_subParts.size());
  if (recursive)
    for (const TPart* p : m_subParts)
      n += p->GetSubPartCount(recursive);
  return n;
}

// Tests this part first, then each sub-part with its whole subtree, so of several parts with the
// same name the first in that order is found.
TPart* TPart::FindPartByName(const std::string& name)
{
  if (m_name == name)
    return this;
  for (TPart* p : m_subParts)
    if (TPart* found = p->FindPartByName(name))
      return found;
  return nullptr;
}

// A null `part` asks whether there are sub-parts at all. The part does not count as containing
// itself.
int TPart::ContainsPart(const TPart* part) const
{
  if (m_subParts.empty())
    return 0;
  if (!part)
    return 1;
  for (const TPart* p : m_subParts)
    if (p == part || p->ContainsPart(part))
      return 1;
  return 0;
}

// A depth of 1 draws this part's own entities, 2 also those of its direct sub-parts. A negative
// depth moves away from 0 and so sets no limit. A part without pfVisible hides its whole subtree.
void TPart::Draw(IDoubleDC* dc, int depth, IViewMapping*)
{
  if (depth == 0 || !(m_flags & pfVisible))
    return;
  if (IsFlagInForce(pfShowName)) {
    T3DBox box;
    GetExtents(box, 0);
    if (!IsBoxEmpty(box)) {
      const int previous = dc->SetTextAlign(8);
      dc->DrawText(box.GetCenter(), m_name);
      dc->SetTextAlign(previous);
    }
  }
  for (TPart* p : m_subParts)
    p->Draw(dc, depth - 1, nullptr);
  for (TEntity* e : m_entities)
    e->Draw(dc, 0);
}

// Takes ownership. The part must not still be in another part's list, since nothing here removes
// it and both destructors would delete it. It receives both map pointers, but its own sub-parts do
// not, and an existing map entry under its id is replaced.
int TPart::AddSubPart(TPart* part)
{
  m_subParts.push_back(part);
  part->m_owner = this;
  part->m_entityMap = m_entityMap;
  part->m_partMap = m_partMap;
  if (m_partMap)
    (*m_partMap)[part->m_id] = part;
  return 1;
}

// Drains `source` into this part. Entity ids are shifted before AddEntity registers them, so with
// an offset of 100 entity 7 is entered as 107. The offsets must keep clear of ids in use, because
// registering overwrites.
int TPart::MergePart(TPart* source, int indexOffset, int idOffset)
{
  while (!source->m_entities.empty()) {
    TEntity* e = source->m_entities.front();
    source->m_entities.pop_front();
    e->SetId(e->GetId() + indexOffset);
    AddEntity(e);
  }
  while (!source->m_subParts.empty()) {
    TPart* q = source->m_subParts.front();
    // The search covers this part and everything below it, so a source sub-part named like this
    // part is merged into it directly.
    TPart* p = FindPartByName(q->m_name);
    if (!p) {
      p = new TPart(q->m_name, q->m_id + idOffset, q->m_imageIndex, 1);
      p->m_levelsDown = q->m_levelsDown;
      p->m_levelsUp = q->m_levelsUp;
      p->m_allLevels = q->m_allLevels;
      // Must come before the merge below: it hands over the maps in which the new part's entities
      // and sub-parts are then registered.
      AddSubPart(p);
    }
    p->MergePart(q, indexOffset, idOffset);
    // q, now empty, stays the caller's.
    source->m_subParts.pop_front();
    q->m_owner = nullptr;
  }
  return 1;
}

// Dissolves the part but does not delete it. Entities go to `target`, or are removed when there is
// none; those the target refuses stay. Without pfDissolvable nothing happens.
int TPart::Detach(TPart* target, int deleteEntities)
{
  if (!(m_flags & pfDissolvable))
    return 0;
  // A copy is walked because each sub-part that dissolves removes itself from m_subParts. They are
  // passed 0, so their entities are never deleted here, whatever deleteEntities says.
  const std::vector<TPart*> subParts(m_subParts.begin(), m_subParts.end());
  for (TPart* p : subParts)
    p->Detach(target, 0);
  const std::vector<TEntity*> entities(m_entities.begin(), m_entities.end());
  if (target)
    MoveEntities(target, entities);
  else
    for (TEntity* e : entities)
      RemoveEntity(e, deleteEntities);
  if (m_owner)
    m_owner->m_subParts.remove(this);
  if (m_partMap) {
    const auto it = m_partMap->find(m_id);
    if (it != m_partMap->end() && it->second == this)
      m_partMap->erase(it);
  }
  return 1;
}

int TPart::MoveSubParts(TPart* target, const std::vector<TPart*>& parts)
{
  int r = 0;
  for (TPart* p : parts)
    r |= MoveSubPart(target, p);
  return r;
}

int TPart::MoveSubPart(TPart* target, TPart* part)
{
  if (!part || part->m_owner != this)
    return 0;
  const auto it = std::find(m_subParts.begin(), m_subParts.end(), part);
  if (it == m_subParts.end())
    return 0;
  const int r = target->CanAcceptSubPart(part);
  // Only an answer of 1 moves the part. Any other answer goes back to the caller unchanged, so a
  // nonzero result need not mean a move.
  if (r == 1) {
    m_subParts.erase(it);
    target->m_subParts.push_back(part);
    part->m_owner = target;
  }
  return r;
}

// Moves the contents of `part` into `target` without asking whether it accepts them. The emptied
// part itself stays in this part's list; with withEntities 0 it also keeps its entities.
int TPart::TakeOverSubPart(TPart* target, TPart* part, int withEntities)
{
  if (!part || part->m_owner != this)
    return 0;
  if (withEntities) {
    while (!part->m_entities.empty()) {
      TEntity* e = part->m_entities.front();
      part->m_entities.pop_front();
      target->m_entities.push_back(e);
      e->SetPart(target);
    }
  }
  while (!part->m_subParts.empty()) {
    TPart* q = part->m_subParts.front();
    part->m_subParts.pop_front();
    target->m_subParts.push_back(q);
    q->m_owner = target;
  }
  return 1;
}

int TPart::AddEntity(TEntity* entity)
{
  m_entities.push_back(entity);
  // An id of -1 means the entity has none, so it is not registered.
  if (entity->GetId() != -1 && m_entityMap)
    (*m_entityMap)[entity->GetId()] = entity;
  entity->SetPart(this);
  return 1;
}

int TPart::RemoveEntity(TEntity* entity, int deleteIt)
{
  const auto it = std::find(m_entities.begin(), m_entities.end(), entity);
  if (it == m_entities.end())
    return 0;
  m_entities.erase(it);
  // Deletion needs both the part's ownership and the caller's wish. Otherwise the entity lives on
  // and keeps its entry in the entity map.
  if (m_ownsEntities && deleteIt) {
    if (m_entityMap)
      m_entityMap->erase(entity->GetId());
    delete entity;
  } else {
    entity->SetPart(nullptr);
  }
  return 1;
}

int TPart::RemoveEntityByIndex(int index, int deleteIt)
{
  for (TEntity* e : m_entities)
    if (e->GetId() == index) {
      e->SaveLinks(nullptr);
      // Returning at once matters, because RemoveEntity erases from the list this loop is walking.
      return RemoveEntity(e, deleteIt);
    }
  return 0;
}

int TPart::RemoveAll(int deleteEntities, int clearSubParts)
{
  // Copied because RemoveEntity shortens m_entities while the loop runs.
  const std::vector<TEntity*> entities(m_entities.begin(), m_entities.end());
  for (TEntity* e : entities)
    RemoveEntity(e, deleteEntities);
  m_entities.clear();
  for (TPart* p : m_subParts)
    p->RemoveAll(deleteEntities, clearSubParts);
  if (clearSubParts)
    m_subParts.clear();
  return 1;
}

int TPart::MoveEntities(TPart* target, const std::vector<TEntity*>& entities)
{
  int r = 0;
  for (TEntity* e : entities)
    r |= MoveEntity(target, e);
  return r;
}

int TPart::MoveEntity(TPart* target, TEntity* entity)
{
  if (!entity || entity->GetPart() != this)
    return 0;
  const auto it = std::find(m_entities.begin(), m_entities.end(), entity);
  if (it == m_entities.end() || !target->CanAcceptEntity(entity))
    return 0;
  // The entity map is left alone, so both parts are expected to share it.
  m_entities.erase(it);
  target->m_entities.push_back(entity);
  entity->SetPart(target);
  // Called last, when both lists and the entity's part pointer already agree.
  target->OnEntityMoved(0);
  return 1;
}

void TPart::InsertIntoTree(ITreeControl* tree, const TPart* selected, int noEntities, TTreeItem parent, int expand)
{
  // Returning here leaves out the whole subtree, not just this item.
  if (m_flags & pfNotInTree)
    return;
  const TTreeItem item = tree->InsertItem(m_name, m_imageIndex, m_imageIndex, this, parent);
  int overlay = 2;
  // Counts the flags set in an unbroken run from pfVisible upwards and stops at the first one
  // clear: 2 when pfVisible is off, 3 when only pfVisible is set.
  for (int bit = pfVisible; bit <= pfDrawnNormally && (m_flags & bit); bit <<= 1)
    ++overlay;
  tree->SetOverlayImage(item, overlay);
  if (!parent)
    tree->EnsureVisible(item);
  if (this == selected) {
    tree->EnsureVisible(item);
    tree->SelectItem(item);
  }
  if (expand || (m_flags & pfExpanded)) {
    tree->EnsureVisible(item);
    tree->Expand(item);
  }
  for (TPart* p : m_subParts)
    p->InsertIntoTree(tree, selected, noEntities, item, expand);
  if (!noEntities)
    for (TEntity* e : m_entities)
      e->InsertIntoTree(tree, item);
  // Repeated now that the children are in; at the first call the item had none.
  if (m_flags & pfExpanded)
    tree->Expand(item);
}

void TPart::FillEntityList(IListControl* list, int clear)
{
  if (clear)
    list->DeleteAllItems();
  for (const TEntity* e : m_entities)
    list->InsertItem(0, e->GetRuntimeClass()->m_lpszClassName, 1);
}

void TPart::SetEntityMap(TEntityMap* map, int recursive)
{
  if (recursive)
    for (TPart* p : m_subParts)
      p->SetEntityMap(map, recursive);
  m_entityMap = map;
}

// The recursive form only hands out the pointer and registers nothing. The other form also enters
// this part under its current id, so it suits a part whose id is already final.
void TPart::SetPartMap(TPartMap* map, int recursive)
{
  if (recursive) {
    for (TPart* p : m_subParts)
      p->SetPartMap(map, recursive);
    m_partMap = map;
    return;
  }
  m_partMap = map;
  if (map)
    (*map)[m_id] = this;
}

void TPart::SetState(int value)
{
  m_state = value;
  for (TPart* p : m_subParts)
    p->SetState(value);
}

void TPart::SetStateFlag(int on, int bits)
{
  // Only the named bits change, and each sub-part keeps its own others: clearing 0x0F turns 0x9F
  // into 0x90.
  m_state = on ? m_state | bits : m_state & ~bits;
  for (TPart* p : m_subParts)
    p->SetStateFlag(on, bits);
}

void TPart::SetFlags(int value)
{
  if (!(value & pfToSubParts)) {
    m_flags = value;
    return;
  }
  for (TPart* p : m_subParts)
    p->SetState(value);
}

void TClonePart::Serialize(CArchive& ar)
{
  // The clone's part is set by its maker, not stored.
  (void)ar;
}

int TClonePart::Draw(IDoubleDC* dc, int stateFlags, int unused)
{
  TEntity::Draw(dc, stateFlags, unused);
  return 1;
}

int TClonePart::InsertIntoTree(ITreeControl* tree, TTreeItem parent)
{
  // The item carries the clone, not the part whose name and image it shows. Without a part no item
  // is made, yet the answer is still 1.
  if (m_part)
    tree->InsertItem(m_part->GetName(), m_part->GetImageIndex(), m_part->GetImageIndex(), this, parent);
  return 1;
}

void TPartIterator::Init(TPart* scope, TPart* start, int unused)
{
  // Reset leaves this setting alone, so later resets keep it.
  m_visibleOnly = true;
  Reset(scope, start, unused);
}

int TPartIterator::Reset(TPart* scope, TPart* start, int)
{
  m_stack.clear();
  m_entity = nullptr;
  if (!start)
    return 0;
  if (scope->m_allLevels) {
    m_top = start;
    m_limit = UINT_MAX;
  } else {
    // The stack holds one frame per level from the top, and a descent is allowed while its size is
    // within the limit. One level up and two down give 3: the owner, the scope and two levels
    // below it. If the owners run out early, the walk reaches deeper below the scope instead.
    m_limit = unsigned(scope->m_levelsDown) + unsigned(scope->m_levelsUp);
    // A local count: the scope's stored levels stay as they are.
    TPart* top = scope;
    for (int up = scope->m_levelsUp; up > 0; --up)
      if (top->GetOwner())
        top = top->GetOwner();
    m_top = top;
  }
  // A hidden top leaves the stack empty, so there is no current entity although the answer is 1.
  if (!m_visibleOnly || (m_top->GetFlags() & pfVisible))
    m_stack.push_back({m_top, m_top->GetSubParts().begin(), m_top->GetEntities().begin()});
  // Moves to the first entity, so the iterator is ready for use without a further call.
  Next();
  return 1;
}

// Entities of the sub-parts come before those of the part itself. Each frame keeps iterators into
// its part's lists, so those lists must not lose the elements they stand on during a walk.
void TPartIterator::Next()
{
  while (!m_stack.empty()) {
    Frame& f = m_stack.back();
    if (m_stack.size() <= m_limit && f.nextSubPart != f.part->GetSubParts().end()) {
      TPart* q = *f.nextSubPart++;
      if (!m_visibleOnly || (q->GetFlags() & pfVisible))
        m_stack.push_back({q, q->GetSubParts().begin(), q->GetEntities().begin()});
      // The push may have moved the frames and left `f` dangling; the loop fetches the top frame
      // anew.
      continue;
    }
    if (f.nextEntity != f.part->GetEntities().end()) {
      m_entity = *f.nextEntity++;
      return;
    }
    m_stack.pop_back();
  }
  m_entity = nullptr;
}
