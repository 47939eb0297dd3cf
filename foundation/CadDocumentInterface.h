// What the framework's entities, parts and commands need of the CAD
// document and its selection sets. The CAD drawing implements these; until
// a document exists the program-wide pointer is null.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

class TPart;
class TEntity;
class TCommandJournal;

// Part id -> part, and entity index -> entity: shared by the parts of a tree.
using TPartMap = std::unordered_map<int, TPart*>;
using TEntityMap = std::unordered_map<int, TEntity*>;

class ISelectionSet {
public:
  virtual ~ISelectionSet() = default;
  virtual int GetId() const = 0;
  // Writes the set's record into the step being recorded.
  virtual void WriteJournalRecord(TCommandJournal* journal) = 0;
  // Called when the deletion is recorded and when it is replayed.
  virtual void ExchangeJournal(TCommandJournal* journal) = 0;
  // Delete (0) or restore (1) the set's entities.
  virtual void DeleteEntities(int restore) = 0;
  // Mode 0 selects, 1 deselects, 2 toggles; with redraw the views redraw.
  virtual int Select(TEntity* entity, int mode, int redraw)
  {
    (void)entity, (void)mode, (void)redraw;
    return 0;
  }
};

// The view on whose behalf commands run.
class ICommandView {
public:
  virtual ~ICommandView() = default;
  virtual ISelectionSet* GetCurrentSelection() = 0;
};

class ICadDocument {
public:
  virtual ~ICadDocument() = default;
  // Null when the document keeps no part map.
  virtual TPartMap* GetPartMap() = 0;
  virtual TPart* GetRootPart() = 0;
  // The active part's id.
  virtual int GetActivePartId() const = 0;
  virtual void ActivatePart(TPart* part) = 0;
  virtual void ActivatePartById(int id, int redraw, int notify) = 0;
  virtual ISelectionSet* FindSelectionSet(int id) = 0;
  // The set the user's picks go to; null when the document keeps none.
  virtual ISelectionSet* GetSelectionSet() { return nullptr; }
  virtual void UpdateAllViews(ICommandView* sender) = 0;
  // Marks the document as changed, so that closing it asks to save.
  virtual void SetModifiedFlag(bool /*modified*/) {}
  // The counters behind new part ids and entity ids: each call raises its
  // counter and answers the new value. A document that keeps none answers -1.
  virtual int AllocatePartId() { return -1; }
  virtual int AllocateNextId() { return -1; }
  // The part of that name anywhere in the tree, else a new one under the
  // root with a new part id; null without a root.
  virtual TPart* FindOrCreatePart(const std::string& name);
  // The two refreshes after a model changed under the views: the views
  // are told, then redrawn; the second answers whether they were.
  virtual void UpdateViews() { UpdateAllViews(nullptr); }
  virtual int RedrawViews(int /*flags*/) { return 1; }
};

// The current CAD document, null when none exists.
ICadDocument* GetGlobalDocument();
void SetGlobalDocument(ICadDocument* document);
