// The CAD drawing: its part tree with the active part, the ids it hands out
// to entities and parts, its command journal and its selection set.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CadDocumentInterface.h"
#include "foundation/GeometryTypes.h"

class CArchive;
class IViewMapping;
class TCadDocument;
class TCommandJournal;
class TEntity;
class TPart;

// Selection flags (ours; the selection action passes the key flags and its
// own marks):
enum : int {
  selReplace = 0,         // no bit: the picked entities become the selection
  selAdd = 4,             // Shift: added to it
  selToggle = 8,          // Ctrl: each picked one changes side
  selCrossing = 0x100,    // a rectangle also takes what crosses its edge
  selReplaceOnly = 0x200, // as no bit (the Shift-free click of a policy)
  selForOwner = 0x400,    // an action picks for itself: added, never replaced
};

class TSelectionSet : public ISelectionSet {
public:
  explicit TSelectionSet(TCadDocument* document, int id = 1) : m_document(document), m_id(id) {}

  int GetId() const override { return m_id; }
  void WriteJournalRecord(TCommandJournal* journal) override;
  void ExchangeJournal(TCommandJournal* journal) override;
  void DeleteEntities(int restore) override;

  // Mode 0 selects (a hidden entity is refused), 1 deselects, 2 toggles.
  // Answers 1 when the entity is selected afterwards.
  int Select(TEntity* entity, int mode, int redraw) override;

  // The nearest entity within `tolerance` of the point, by the flags:
  // non-zero when one was picked; `picked` is the point the entity gave.
  int PickSelect(int flags, const T3DPoint& point, double tolerance, IViewMapping* view, T3DPoint& picked);
  // Every entity inside (and with 0x100 crossing) the rectangle.
  void SelectInRect(int flags, const T2DPoint& corner0, const T2DPoint& corner1);
  void ClearSelection();
  // The last picked entity gets its activation (its editing, when it has one).
  void ActivatePicked(void* view);
  TEntity* GetLastPicked() const { return m_lastPicked; }
  int GetSelectedCount() const { return int(m_entities.size()); }
  void SetPickContext(int context) { m_pickContext = context; }
  const std::vector<TEntity*>& GetEntities() const { return m_entities; }

private:
  void Apply(int flags, const std::vector<TEntity*>& found);

  TCadDocument* m_document;
  int m_id;
  std::vector<TEntity*> m_entities;
  TEntity* m_lastPicked = nullptr;
  int m_pickContext = 0;
  // The ids read back from the journal for an undo or redo.
  std::vector<int> m_journalIds;
};

// What the document tells its views.
class IDocumentViews {
public:
  virtual ~IDocumentViews() = default;
  virtual void OnDocumentUpdate(ICommandView* sender) = 0;
};

class TCadDocument : public ICadDocument {
public:
  // The journal lives in a private temporary file.
  TCadDocument();
  ~TCadDocument() override;
  TCadDocument(const TCadDocument&) = delete;
  TCadDocument& operator=(const TCadDocument&) = delete;

  // The next entity id: a counter at 41 gives 42, then 43.
  int AllocateNextId() override { return ++m_nextId; }
  int AllocatePartId() override { return ++m_nextPartId; }

  TPartMap* GetPartMap() override { return &m_parts; }
  TPart* GetRootPart() override { return m_root.get(); }
  int GetActivePartId() const override;
  void ActivatePart(TPart* part) override;
  void ActivatePartById(int id, int redraw, int notify) override;
  ISelectionSet* FindSelectionSet(int id) override;
  ISelectionSet* GetSelectionSet() override { return &m_selection; }
  void UpdateAllViews(ICommandView* sender) override;
  void SetModifiedFlag(bool modified) override { m_modified = modified; }
  bool IsModified() const { return m_modified; }

  TPart* GetActivePart() const { return m_active; }
  // Into the active part, with a new id when it has none.
  int AddEntity(TEntity* entity);
  TEntity* FindEntity(int id) const;
  TSelectionSet& GetSelection() { return m_selection; }
  void ResetSelection() { m_selection.ClearSelection(); }
  TCommandJournal& GetJournal() { return *m_journal; }
  void SetViews(IDocumentViews* views) { m_views = views; }

  // The drawing's own file form (layout in CadDocumentFile.cpp): parts and
  // entities, each entity through its class manager identifier. Load reads
  // into a new tree and takes it only when the whole archive was read and
  // `accept` (when given) took the resolved entities (when it refuses them
  // it leaves them safe to delete): else it throws
  // CArchiveException and leaves the drawing as it was. A loaded drawing
  // starts with an empty journal and selection. The files themselves:
  // cad/drawing.
  void Store(CArchive& ar);
  void Load(CArchive& ar, const std::function<bool(const std::vector<TEntity*>&)>& accept = {});
  void SetModified(bool modified) { m_modified = modified; }

  // Entities deleted by a command wait here, with their part, for an undo.
  void SetAside(TEntity* entity);
  TEntity* TakeBack(int id);

private:
  std::unique_ptr<TPart> m_root;
  TPart* m_active = nullptr;
  TPartMap m_parts;
  TEntityMap m_entityMap;
  int m_nextId = 0;
  int m_nextPartId = 0;
  std::unique_ptr<TCommandJournal> m_journal;
  TSelectionSet m_selection{this};
  IDocumentViews* m_views = nullptr;
  bool m_modified = false;
  struct SetAsideEntity {
    TPart* part;
    std::unique_ptr<TEntity> entity;
  };
  std::map<int, SetAsideEntity> m_setAside;
};
