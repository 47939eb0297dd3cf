// Parts: the named nodes of a model's part tree. A part holds entities and
// owned sub-parts; the parts of one tree share an entity map and a part
// map, and files refer to entities and parts by index and id, resolved
// after loading by notification code 5.
#pragma once

#include <climits>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "foundation/CadDocumentInterface.h"
#include "foundation/Entity.h"
#include "foundation/ItemControls.h"

class IListControl;

// Part flag bits. A bit of the first group is in force when both the flags
// and the state flags hold it.
enum : int {
  pfDissolvable = 0x1,
  pfVisible = 0x2,
  pfDrawable = 0x4,
  pfDrawnNormally = 0x8,
  pfShowName = 0x10,
  pfToSubParts = 0x20,
  pfNoEntityList = 0x100,
  pfNotInTree = 0x200,
  pfExpanded = 0x800,
};

// The first layout that writes the two lists after the fields.
constexpr int kPartListsLastVersion = 0x011001;

class TPart : public TParameter {
  DECLARE_SERIAL(TPart)
public:
  TPart();
  TPart(const std::string& name, int id, int imageIndex, int ownsEntities);
  ~TPart() override;

  void Serialize(CArchive& ar) override;
  void Update() override;
  // Code 5 resolves the owner, sub-part and entity references read from a file.
  int Notify(int code, int a, std::intptr_t b) override;

  // The box of every sub-part's and entity's extents; empty boxes add nothing.
  virtual void GetExtents(T3DBox& box, int flags) const;
  virtual TEntity* GetFirstEntity() const;
  virtual TEntity* GetLastEntity() const;
  virtual TEntity* FindEntity(const TEntity* entity) const;
  virtual TEntity* ContainsEntity(const TEntity* entity) const;
  virtual int GetEntityCount(int recursive) const;
  virtual TEntity* FindEntityByIndex(int index) const;
  virtual TPart* GetRootPart();
  virtual int GetSubPartCount(int recursive) const;
  // This part, else the first sub-part (depth first) of that exact name.
  virtual TPart* FindPartByName(const std::string& name);
  virtual TPart* GetOwner() const { return m_owner; }
  virtual int ContainsPart(const TPart* part) const;
  virtual std::list<TPart*>& GetSubParts() { return m_subParts; }
  virtual std::list<TEntity*>& GetEntities() { return m_entities; }
  virtual void Draw(IDoubleDC* dc, int depth, IViewMapping* view);
  // Called on a part after an entity was moved into it.
  virtual TPart* OnEntityMoved(int) { return nullptr; }
  virtual int AddSubPart(TPart* part);
  // Moves source's entities (index + indexOffset) and sub-parts into this
  // tree, merging sub-parts by name; a part created here takes its source
  // sub-part's id + idOffset.
  virtual int MergePart(TPart* source, int indexOffset, int idOffset);
  virtual int Detach(TPart* target, int deleteEntities);
  virtual int MoveSubParts(TPart* target, const std::vector<TPart*>& parts);
  virtual int MoveSubPart(TPart* target, TPart* part);
  virtual int TakeOverSubPart(TPart* target, TPart* part, int withEntities);
  virtual int CanAcceptSubPart(TPart*) { return 1; }
  virtual int AddEntity(TEntity* entity);
  virtual int RemoveEntityByIndex(int index, int deleteIt);
  virtual int RemoveEntity(TEntity* entity, int deleteIt);
  // With clearSubParts the sub-part list is emptied and the sub-parts
  // become the caller's.
  virtual int RemoveAll(int deleteEntities, int clearSubParts);
  virtual int MoveEntities(TPart* target, const std::vector<TEntity*>& entities);
  virtual int MoveEntity(TPart* target, TEntity* entity);
  virtual int CanAcceptEntity(TEntity*) { return 1; }
  virtual void InsertIntoTree(ITreeControl* tree, const TPart* selected, int noEntities, TTreeItem parent,
                              int expand);
  virtual void FillEntityList(IListControl* list, int clear);
  virtual void SetContext(void*, int) {}
  virtual void SetModel(void*) {}

  void SetEntityMap(TEntityMap* map, int recursive);
  void SetPartMap(TPartMap* map, int recursive);
  void SetState(int value);
  void SetStateFlag(int on, int bits);
  void SetFlags(int value);
  // The flags, or with masked the flags and-ed with the state flags.
  int GetFlags(int masked = 0) const { return masked ? m_flags & m_state : m_flags; }
  int GetState() const { return m_state; }
  bool IsFlagInForce(int bit) const { return (m_flags & m_state & bit) == bit; }

  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  int GetId() const { return m_id; }
  void SetId(int id) { m_id = id; }
  int GetImageIndex() const { return m_imageIndex; }
  int GetColor() const { return m_colour; }
  void SetColor(int colour) { m_colour = colour; }
  int OwnsEntities() const { return m_ownsEntities; }
  TEntityMap* GetEntityMap() const { return m_entityMap; }
  TPartMap* GetPartMap() const { return m_partMap; }

  // The iteration scope given to TPartIterator.
  int m_levelsDown = 0;
  int m_levelsUp = 0;
  int m_allLevels = 1;

  // References read from a file and not resolved yet.
  bool HasPendingReferences() const { return m_pending; }

private:
  void ReadLists(CArchive& ar, bool withEntities);
  void ReadFields(CArchive& ar);
  void ReleaseContents();
  bool IsClaimedBy(const TPart* part) const;

  std::string m_name;
  int m_imageIndex = -1;
  int m_ownsEntities = 1;
  int m_colour = 255;
  TEntityMap* m_entityMap = nullptr;
  TPartMap* m_partMap = nullptr;
  TPart* m_owner = nullptr;
  std::list<TEntity*> m_entities;
  // Owned.
  std::list<TPart*> m_subParts;
  int m_id = -1;
  int m_flags = 0x8F;
  int m_state = 0x8F;

  // Ids and indices read from a file, kept apart from the pointer lists so
  // that nothing follows or deletes an unresolved reference.
  bool m_pending = false;
  int m_pendingOwnerId = -1;
  std::vector<int> m_pendingEntities;
  std::vector<int> m_pendingSubParts;
  // The part whose list took this part while references were resolved.
  TPart* m_claimedBy = nullptr;
};

// An entity that stands for a part placed inside another.
class TClonePart : public TEntity {
  DECLARE_SERIAL(TClonePart)
public:
  void Serialize(CArchive& ar) override;
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  int InsertIntoTree(ITreeControl* tree, TTreeItem parent) override;

  TPart* m_part = nullptr;
};

// Walks the entities of a part tree in post-order: the entities of the
// sub-parts (in list order) before the part's own.
class TPartIterator {
public:
  void Init(TPart* scope, TPart* start, int unused = 0);
  int Reset(TPart* scope, TPart* start, int unused = 0);
  void Next();
  TEntity* GetEntity() const { return m_entity; }
  void SetVisibleOnly(bool on) { m_visibleOnly = on; }

private:
  struct Frame {
    TPart* part;
    std::list<TPart*>::iterator nextSubPart;
    std::list<TEntity*>::iterator nextEntity;
  };
  TPart* m_top = nullptr;
  TEntity* m_entity = nullptr;
  std::vector<Frame> m_stack;
  unsigned m_limit = UINT_MAX;
  bool m_visibleOnly = false;
};

// The run-time classes that the geometry class manager holds at positions
// 14 (TPart) and 11 (TClonePart).
constexpr int kPartClassPosition = 14;
constexpr int kClonePartClassPosition = 11;
// Puts both into a manager's class table, growing it when needed.
void InstallPartClasses(std::vector<const CRuntimeClass*>& table);
