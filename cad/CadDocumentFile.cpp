// The drawing's file, all integers little-endian int32 unless said:
//
//   "MIRCAD\r\n"            8 bytes
//   layout                  1
//   manager version table   SerializeClassManagerTable
//   next entity id, next part id, active part id
//   root name               archive string
//   part count              archive count; per part, parents before children:
//     id, owner id, colour, flags, state, name (archive string)
//   entity count            archive count; per entity:
//     part id, class manager identifier and the entity's own data
//
// Nothing may follow. Ids are unique, the root is part 0.
#include <algorithm>
#include <cstring>
#include <set>

#include "cad/CadDocument.h"
#include "foundation/ClassManager.h"
#include "foundation/CommandJournal.h"
#include "foundation/Entity.h"
#include "foundation/Part.h"
#include "platform/core/Archive.h"

namespace {

constexpr char kMagic[8] = {'M', 'I', 'R', 'C', 'A', 'D', '\r', '\n'};
constexpr std::int32_t kLayout = 1;
// Bytes of the smallest part and entity records, for the count checks.
constexpr size_t kPartRecordMin = 21;
constexpr size_t kEntityRecordMin = 8;

[[noreturn]] void Refuse()
{
  throw CArchiveException(CArchiveException::badData, "not a drawing, or a damaged one");
}

void CollectParts(TPart* part, std::vector<TPart*>& out)
{
  for (TPart* sub : part->GetSubParts()) {
    out.push_back(sub);
    CollectParts(sub, out);
  }
}

// Entities are written with their owner's id whatever the program's
// current owner mode is.
class OwnerByIdScope {
public:
  OwnerByIdScope() : m_was(TEntity::IsOwnerByName()) { TEntity::SetOwnerByName(false); }
  ~OwnerByIdScope() { TEntity::SetOwnerByName(m_was); }
  OwnerByIdScope(const OwnerByIdScope&) = delete;
  OwnerByIdScope& operator=(const OwnerByIdScope&) = delete;

private:
  bool m_was;
};

class GlobalDocumentScope {
public:
  explicit GlobalDocumentScope(ICadDocument* document) : m_was(GetGlobalDocument())
  {
    SetGlobalDocument(document);
  }
  ~GlobalDocumentScope() { SetGlobalDocument(m_was); }
  GlobalDocumentScope(const GlobalDocumentScope&) = delete;
  GlobalDocumentScope& operator=(const GlobalDocumentScope&) = delete;

private:
  ICadDocument* m_was;
};

} // namespace

void TCadDocument::Store(CArchive& ar)
{
  const OwnerByIdScope ownerById;
  ar.Write(kMagic, sizeof kMagic);
  ar << kLayout;
  SerializeClassManagerTable(ar);
  ar << std::int32_t(m_nextId) << std::int32_t(m_nextPartId) << std::int32_t(GetActivePartId());
  ar << m_root->GetName();
  std::vector<TPart*> parts;
  CollectParts(m_root.get(), parts);
  ar.WriteCount(parts.size());
  for (const TPart* part : parts)
    ar << std::int32_t(part->GetId()) << std::int32_t(part->GetOwner()->GetId())
       << std::int32_t(part->GetColor()) << std::int32_t(part->GetFlags()) << std::int32_t(part->GetState())
       << part->GetName();
  std::vector<std::pair<int, const TEntity*>> entities;
  parts.insert(parts.begin(), m_root.get());
  for (TPart* part : parts)
    for (const TEntity* entity : part->GetEntities())
      if (entity->GetId() != -1 && entity->IsSerializable())
        entities.emplace_back(part->GetId(), entity);
  ar.WriteCount(entities.size());
  for (const auto& [partId, entity] : entities) {
    ar << std::int32_t(partId);
    WriteObjectById(ar, *entity);
  }
}

void TCadDocument::Load(CArchive& ar, const std::function<bool(const std::vector<TEntity*>&)>& accept)
{
  const OwnerByIdScope ownerById;
  const TClassFileVersionScope versions;
  char magic[sizeof kMagic];
  ar.Read(magic, sizeof magic);
  std::int32_t layout = 0;
  ar >> layout;
  if (std::memcmp(magic, kMagic, sizeof kMagic) != 0 || layout != kLayout)
    Refuse();
  SerializeClassManagerTable(ar);
  std::int32_t nextId = 0, nextPartId = 0, activeId = 0;
  ar >> nextId >> nextPartId >> activeId;

  TCadDocument read;
  const GlobalDocumentScope global(&read);
  read.m_root->SetName(ar.ReadString());
  const std::uint64_t partCount = ar.ReadCount(kPartRecordMin);
  for (std::uint64_t i = 0; i < partCount; ++i) {
    std::int32_t v[5];
    ar.Read(v, sizeof v);
    std::string name = ar.ReadString();
    const auto owner = read.m_parts.find(v[1]);
    if (read.m_parts.count(v[0]) || owner == read.m_parts.end())
      Refuse();
    auto part = std::make_unique<TPart>(name, v[0], 0, 1);
    part->SetColor(v[2]);
    part->SetFlags(v[3]);
    part->SetState(v[4]);
    owner->second->AddSubPart(part.release());
  }
  const std::uint64_t entityCount = ar.ReadCount(kEntityRecordMin);
  std::vector<std::pair<TPart*, TEntity*>> placed;
  for (std::uint64_t i = 0; i < entityCount; ++i) {
    std::int32_t partId = 0;
    ar >> partId;
    std::unique_ptr<TEntity> entity = ReadObjectById<TEntity>(ar, RUNTIME_CLASS(TEntity));
    const auto part = read.m_parts.find(partId);
    if (part == read.m_parts.end() || entity->GetId() < 0 || read.m_entityMap.count(entity->GetId()))
      Refuse();
    part->second->AddEntity(entity.get());
    placed.emplace_back(part->second, entity.release());
  }
  if (ar.Remaining() != 0)
    Refuse();
  // Owners and links resolved once every entity is in its part; the part
  // that holds an entity is its owner whatever its record said.
  for (const auto& [part, entity] : placed) {
    entity->Notify(5, 0, 0);
    entity->SetPart(part);
  }
  if (accept) {
    std::vector<TEntity*> entities;
    for (const auto& [part, entity] : placed)
      entities.push_back(entity);
    if (!accept(entities))
      Refuse();
  }

  int maxEntity = 0, maxPart = 0;
  for (const auto& [id, entity] : read.m_entityMap)
    maxEntity = std::max(maxEntity, id);
  for (const auto& [id, part] : read.m_parts)
    maxPart = std::max(maxPart, id);

  // Taken whole: the old tree, journal and set-aside entities go with `read`.
  m_selection.ClearSelection();
  m_setAside.clear();
  std::swap(m_root, read.m_root);
  std::swap(m_parts, read.m_parts);
  std::swap(m_entityMap, read.m_entityMap);
  std::swap(m_journal, read.m_journal);
  m_journal->SetDocument(this);
  m_root->SetPartMap(&m_parts, 1);
  m_root->SetEntityMap(&m_entityMap, 1);
  read.m_root->SetPartMap(&read.m_parts, 1);
  read.m_root->SetEntityMap(&read.m_entityMap, 1);
  read.m_active = read.m_root.get();
  m_nextId = std::max<int>(nextId, maxEntity);
  m_nextPartId = std::max<int>(nextPartId, maxPart);
  const auto active = m_parts.find(activeId);
  m_active = active != m_parts.end() ? active->second : m_root.get();
  m_modified = false;
  UpdateAllViews(nullptr);
}
