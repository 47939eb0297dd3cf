/*
 * Keeps the selection and the drawing's part tree in step, and carries deletion through undo and
 * redo. Picks gather entities from the whole tree and pass through Apply to Select, which updates
 * both the entity's second flag and the selection list. A delete moves entities out of their parts
 * into the set-aside map, which owns them until TakeBack returns them by id. On undo and redo
 * ExchangeJournal has to run before DeleteEntities, which uses up the ids it read.
 */
#include "cad/CadDocument.h"

#include <algorithm>
#include <limits>

#include "foundation/CommandJournal.h"
#include "foundation/Entity.h"
#include "foundation/Part.h"

// ---- selection set

void TSelectionSet::WriteJournalRecord(TCommandJournal* journal)
{
  // The count goes first so the reader knows how many ids follow: entities 7 and 9 are written as
  // 2, 7, 9.
  journal->WriteInt(std::int32_t(m_entities.size()));
  for (const TEntity* entity : m_entities)
    journal->WriteInt(entity->GetId());
}

void TSelectionSet::ExchangeJournal(TCommandJournal* journal)
{
  const int state = journal->GetState();
  if (state != TCommandJournal::undoing && state != TCommandJournal::redoing)
    return; // the record was written whole by WriteJournalRecord
  // Cleared before the checks, so a refused record leaves no ids from an earlier step.
  m_journalIds.clear();
  const std::int32_t count = journal->ReadInt();
  // The count is checked against the bytes left before any id is read: with 12 bytes left a count
  // of 3 passes and 4 is refused. The 64-bit product cannot overflow.
  const std::int64_t left = journal->GetStream().GetLength() - journal->GetStream().GetPosition();
  if (count < 0 || std::int64_t(count) * 4 > left)
    return;
  for (std::int32_t i = 0; i < count; ++i)
    m_journalIds.push_back(journal->ReadInt());
}

void TSelectionSet::DeleteEntities(int restore)
{
  // Undo of a delete. TakeBack already sets the selected flag, so the entity only has to join the
  // list here; ids that are not set aside are skipped.
  if (restore) {
    for (const int id : m_journalIds)
      if (TEntity* entity = m_document->TakeBack(id))
        m_entities.push_back(entity);
    m_journalIds.clear();
    return;
  }
  // A separate list, because Select erases from m_entities while the loop below runs.
  std::vector<TEntity*> doomed;
  // Without journal ids the current selection is deleted; with them the recorded entities are,
  // whatever is selected now.
  if (m_journalIds.empty()) {
    doomed = m_entities;
  } else {
    for (const int id : m_journalIds)
      if (TEntity* entity = m_document->FindEntity(id))
        doomed.push_back(entity);
    m_journalIds.clear();
  }
  // Deselected before being set aside, so neither the list nor the flag still marks an entity that
  // has left the drawing.
  for (TEntity* entity : doomed)
    Select(entity, 1, 0);
  for (TEntity* entity : doomed)
    m_document->SetAside(entity);
  m_lastPicked = nullptr;
}

int TSelectionSet::Select(TEntity* entity, int mode, int redraw)
{
  if (!entity)
    return 0;
  const bool was = entity->IsSelected();
  if (mode == 0 && !entity->IsDrawable())
    return 0;
  // Mode 2 turns into a deselect only for an entity that was selected; otherwise it selects,
  // without the drawable test of mode 0.
  const bool deselect = mode == 1 || (mode == 2 && was);
  if (deselect) {
    entity->SetSecondFlag(0);
    const auto it = std::find(m_entities.begin(), m_entities.end(), entity);
    if (it != m_entities.end())
      m_entities.erase(it);
    if (m_lastPicked == entity)
      m_lastPicked = nullptr;
  } else {
    // Picking a selected entity again makes it the last picked one but does not list it twice.
    m_lastPicked = entity;
    if (!was) {
      entity->SetSecondFlag(1);
      m_entities.push_back(entity);
    }
  }
  if (redraw)
    m_document->UpdateAllViews(nullptr);
  return deselect ? 0 : 1;
}

void TSelectionSet::Apply(int flags, const std::vector<TEntity*>& found)
{
  // selForOwner overrides Ctrl: 0x408 adds the picked entities instead of toggling them.
  const bool toggle = (flags & selToggle) && !(flags & selForOwner);
  const bool keep = toggle || (flags & (selAdd | selForOwner));
  if (!keep)
    ClearSelection();
  for (TEntity* entity : found)
    Select(entity, toggle ? 2 : 0, 0);
}

namespace {

// Depth first, a part's own entities before those of its sub-parts; this order settles ties in
// PickSelect.
void CollectEntities(TPart* part, std::vector<TEntity*>& out)
{
  for (TEntity* entity : part->GetEntities())
    out.push_back(entity);
  for (TPart* sub : part->GetSubParts())
    CollectEntities(sub, out);
}

} // namespace

int TSelectionSet::PickSelect(int flags, const T3DPoint& point, double tolerance, IViewMapping* view,
                              T3DPoint& picked)
{
  std::vector<TEntity*> all;
  CollectEntities(m_document->GetRootPart(), all);
  TEntity* best = nullptr;
  double bestDistance = std::numeric_limits<double>::max();
  for (TEntity* entity : all) {
    if (!entity->IsSelectable() || !entity->IsVisible())
      continue;
    // A negative distance counts as a miss. With tolerance 0.5, distances 0.4, 0.2 and 0.2 pick
    // the second entity.
    const double d = entity->HitTest(point, tolerance, view);
    // Ties go to the first entity found.
    if (d >= 0.0 && d <= tolerance && d < bestDistance)
      best = entity, bestDistance = d;
  }
  if (!best) {
    // A miss empties the selection only when no flag asks to keep it, so a Shift or Ctrl click on
    // empty space loses nothing.
    if (!(flags & (selAdd | selToggle | selForOwner)))
      ClearSelection();
    return 0;
  }
  picked = point;
  Apply(flags, {best});
  return 1;
}

void TSelectionSet::SelectInRect(int flags, const T2DPoint& corner0, const T2DPoint& corner1)
{
  // The corners may come in any order: (5,1) and (2,8) give x 2 to 5, y 1 to 8. The z range is
  // unbounded, so depth excludes nothing.
  T3DBox box;
  box.min = T3DPoint(std::min(corner0.x, corner1.x), std::min(corner0.y, corner1.y),
                     -std::numeric_limits<double>::max());
  box.max = T3DPoint(std::max(corner0.x, corner1.x), std::max(corner0.y, corner1.y),
                     std::numeric_limits<double>::max());
  std::vector<TEntity*> all, found;
  CollectEntities(m_document->GetRootPart(), all);
  for (TEntity* entity : all)
    if (entity->IsSelectable() && entity->IsVisible() &&
        entity->IsInSelectionBox(box, nullptr, (flags & selCrossing) ? 1 : 0))
      found.push_back(entity);
  Apply(flags, found);
}

void TSelectionSet::ClearSelection()
{
  for (TEntity* entity : m_entities)
    entity->SetSecondFlag(0);
  m_entities.clear();
  m_lastPicked = nullptr;
}

void TSelectionSet::ActivatePicked(void* view)
{
  if (m_lastPicked)
    m_lastPicked->Activate(view);
}

// ---- document

TCadDocument::TCadDocument()
    : m_root(std::make_unique<TPart>("Root", 0, 0, 1)),
      m_journal(std::make_unique<TCommandJournal>(std::make_unique<TFileJournalStream>()))
{
  m_root->SetPartMap(&m_parts, 1);
  m_root->SetEntityMap(&m_entityMap, 1);
  // Makes the root findable by id 0, like any other part.
  m_parts[0] = m_root.get();
  m_active = m_root.get();
  m_journal->SetDocument(this);
}

TCadDocument::~TCadDocument()
{
  // Withdrawn only if this document is still the global one, so another that took its place stays.
  if (GetGlobalDocument() == this)
    SetGlobalDocument(nullptr);
  m_selection.ClearSelection();
}

int TCadDocument::GetActivePartId() const
{
  return m_active ? m_active->GetId() : -1;
}

void TCadDocument::ActivatePart(TPart* part)
{
  // A null part or one outside this tree leaves the active part unchanged.
  if (part && m_root->ContainsPart(part))
    m_active = part;
  else if (part == m_root.get())
    m_active = part;
}

void TCadDocument::ActivatePartById(int id, int redraw, int)
{
  const auto it = m_parts.find(id);
  if (it == m_parts.end())
    return;
  m_active = it->second;
  if (redraw)
    UpdateAllViews(nullptr);
}

ISelectionSet* TCadDocument::FindSelectionSet(int id)
{
  return id == m_selection.GetId() ? &m_selection : nullptr;
}

void TCadDocument::UpdateAllViews(ICommandView* sender)
{
  if (m_views)
    m_views->OnDocumentUpdate(sender);
}

int TCadDocument::AddEntity(TEntity* entity)
{
  if (!entity)
    return 0;
  // An id of -1 means none yet. An entity with its own id raises the counter instead: at 41, id 50
  // makes the next new id 51, while id 7 changes nothing.
  if (entity->GetId() == -1)
    entity->SetId(AllocateNextId());
  else
    m_nextId = std::max(m_nextId, entity->GetId());
  m_modified = true;
  return m_active->AddEntity(entity);
}

TEntity* TCadDocument::FindEntity(int id) const
{
  const auto it = m_entityMap.find(id);
  return it == m_entityMap.end() ? nullptr : it->second;
}

void TCadDocument::SetAside(TEntity* entity)
{
  // Read before removal, since the part is needed again by TakeBack.
  TPart* part = entity->GetPart();
  const int id = entity->GetId();
  if (!part || id == -1)
    return;
  // Taken out of its part but kept: the map entry goes with it.
  part->RemoveEntity(entity, 0);
  m_entityMap.erase(id);
  m_setAside[id] = SetAsideEntity{part, std::unique_ptr<TEntity>(entity)};
  m_modified = true;
}

TEntity* TCadDocument::TakeBack(int id)
{
  const auto it = m_setAside.find(id);
  if (it == m_setAside.end())
    return nullptr;
  // Released before the erase, which would otherwise delete the entity.
  TEntity* entity = it->second.entity.release();
  TPart* part = it->second.part;
  m_setAside.erase(it);
  part->AddEntity(entity);
  entity->SetSecondFlag(1);
  return entity;
}
