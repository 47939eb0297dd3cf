// A part tree of 100,000 entities in 100 parts: saved, loaded with its
// references resolved, and walked; each against the plain baseline of the
// same bytes read as ints or the same pointers walked in a vector. And
// undo and redo of 10,000 journal steps.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "foundation/CadDocumentInterface.h"
#include "foundation/ClassManager.h"
#include "foundation/CommandJournal.h"
#include "foundation/Part.h"
#include "platform/core/Archive.h"

namespace {

// Builds a root part with sub-parts full of entities and times four uses of it: writing it to an
// archive, reading it back and resolving it, walking it with the part iterator, and walking a flat
// vector of the same pointers. Saving and loading share an unwritten format, a fixed order and
// fixed counts, so the two functions must change together. The journal benchmark stands apart and
// needs just a document and two parts.
constexpr int kParts = 100;
constexpr int kEntitiesPerPart = 1000;

// The least document that the parts and the journal commands can work with: it keeps a part map
// and the id of the active part, and answers everything else with null or nothing.
class BenchDocument : public ICadDocument {
public:
  TPartMap parts;
  int active = 0;
  TPartMap* GetPartMap() override { return &parts; }
  TPart* GetRootPart() override { return nullptr; }
  int GetActivePartId() const override { return active; }
  void ActivatePart(TPart* part) override { active = part->GetId(); }
  void ActivatePartById(int id, int, int) override { active = id; }
  ISelectionSet* FindSelectionSet(int) override { return nullptr; }
  void UpdateAllViews(ICommandView*) override {}
};

// The parts keep the addresses of these maps, so a tree must stay where it was built. The root is
// declared last and is therefore destroyed first, while both maps still exist.
struct Tree {
  TEntityMap entities;
  TPartMap parts;
  std::unique_ptr<TPart> root;
};

void BuildTree(Tree& t)
{
  t.root = std::make_unique<TPart>("Modello", 0, 0, 1);
  t.root->SetEntityMap(&t.entities, 0);
  t.root->SetPartMap(&t.parts, 0);
  // Runs on across the parts, so ids are unique in the whole tree: part 2 starts at 1000. Loading
  // keys its map by id, where a repeated one would replace an earlier entity.
  int index = 0;
  for (int p = 1; p <= kParts; ++p) {
    auto* part = new TPart("Parte", p, 0, 1);
    t.root->AddSubPart(part);
    for (int e = 0; e < kEntitiesPerPart; ++e) {
      auto* entity = new TEntity;
      entity->SetId(index++);
      part->AddEntity(entity);
    }
  }
}

// Parts first (root, then its sub-parts), then every entity.
std::vector<std::uint8_t> SaveTree(Tree& t)
{
  // Nothing here writes a count or a separator, so the reader depends on this exact order.
  CArchive ar;
  t.root->Serialize(ar);
  for (TPart* p : t.root->GetSubParts())
    p->Serialize(ar);
  for (TPart* p : t.root->GetSubParts())
    for (TEntity* e : p->GetEntities())
      e->Serialize(ar);
  return ar.Bytes();
}

// Works in two passes: first every object is read and entered in the maps, then all are notified.
// A reference may point to an object that comes later in the archive, so none can be resolved
// while reading.
void LoadTree(const std::vector<std::uint8_t>& bytes, Tree& t, BenchDocument& doc)
{
  CArchive ar(bytes);
  t.root = std::make_unique<TPart>();
  t.root->Serialize(ar);
  std::vector<TPart*> parts{t.root.get()};
  // The count comes from the constant, not from the archive: only bytes of a tree made by
  // BuildTree fit.
  for (int p = 0; p < kParts; ++p) {
    // Owned by the root once resolved.
    auto* part = new TPart;
    part->Serialize(ar);
    parts.push_back(part);
  }
  // Room for all 100,000 entries up front keeps rehashing out of the measured time.
  t.entities.reserve(kParts * kEntitiesPerPart);
  std::vector<TEntity*> entities;
  entities.reserve(kParts * kEntitiesPerPart);
  for (int e = 0; e < kParts * kEntitiesPerPart; ++e) {
    auto* entity = new TEntity;
    entity->Serialize(ar);
    t.entities[entity->GetId()] = entity;
    entities.push_back(entity);
  }
  for (TPart* p : parts) {
    p->SetEntityMap(&t.entities, 0);
    p->SetPartMap(&t.parts, 0);
  }
  // A copy, so it has to follow the loop that gives every part its map; later entries in t.parts
  // wouldn't reach the document.
  doc.parts = t.parts;
  // Set just for the notifications and cleared after them, so that the global never outlives the
  // caller's document.
  SetGlobalDocument(&doc);
  for (TPart* p : parts)
    p->Notify(5, 0, 0);
  for (TEntity* e : entities)
    e->Notify(5, 0, 0);
  SetGlobalDocument(nullptr);
}

// Needed before a load, and undone by FreeClassManagers at the end of that benchmark; the save
// benchmark runs without it.
void RegisterGeometry()
{
  std::vector<const CRuntimeClass*> geometry(15, nullptr);
  InstallPartClasses(geometry);
  RegisterClassManager(2, 0x080215, geometry);
}

void BM_PartTreeSave(benchmark::State& state)
{
  Tree t;
  BuildTree(t);
  for (auto _ : state)
    benchmark::DoNotOptimize(SaveTree(t));
  state.SetItemsProcessed(state.iterations() * kParts * kEntitiesPerPart);
}
BENCHMARK(BM_PartTreeSave)->Unit(benchmark::kMillisecond);

void BM_PartTreeLoadAndResolve(benchmark::State& state)
{
  RegisterGeometry();
  Tree source;
  BuildTree(source);
  const std::vector<std::uint8_t> bytes = SaveTree(source);
  BenchDocument doc;
  for (auto _ : state) {
    Tree t;
    LoadTree(bytes, t, doc);
    // Destroying the root and what it owns isn't part of loading, so the clock is stopped for it.
    state.PauseTiming();
    t.root.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kParts * kEntitiesPerPart);
  state.counters["bytes"] = double(bytes.size());
  FreeClassManagers();
}
BENCHMARK(BM_PartTreeLoadAndResolve)->Unit(benchmark::kMillisecond);

// The same bytes read as int32s, no objects made.
void BM_PlainIntRead(benchmark::State& state)
{
  Tree source;
  BuildTree(source);
  const std::vector<std::uint8_t> bytes = SaveTree(source);
  for (auto _ : state) {
    CArchive ar(bytes);
    std::int32_t sum = 0, v = 0;
    // Stops before a read could pass the end: of 1,003 bytes, 250 ints are read and 3 bytes stay.
    while (ar.Remaining() >= 4) {
      ar >> v;
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  // Counts entities rather than ints, so that the rate compares directly with the load benchmark.
  state.SetItemsProcessed(state.iterations() * kParts * kEntitiesPerPart);
}
BENCHMARK(BM_PlainIntRead)->Unit(benchmark::kMillisecond);

void BM_PartIteratorWalk(benchmark::State& state)
{
  Tree t;
  BuildTree(t);
  for (auto _ : state) {
    TPartIterator it;
    it.Reset(t.root.get(), t.root.get());
    std::intptr_t sum = 0;
    // A null entity marks the end of the walk.
    for (; it.GetEntity(); it.Next())
      sum += it.GetEntity()->GetId();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kParts * kEntitiesPerPart);
}
BENCHMARK(BM_PartIteratorWalk)->Unit(benchmark::kMicrosecond);

void BM_VectorWalk(benchmark::State& state)
{
  Tree t;
  BuildTree(t);
  std::vector<TEntity*> all;
  for (TPart* p : t.root->GetSubParts())
    all.insert(all.end(), p->GetEntities().begin(), p->GetEntities().end());
  for (auto _ : state) {
    // Wider than 32 bits for a reason: the ids 0 to 99,999 add up to 4,999,950,000.
    std::intptr_t sum = 0;
    for (TEntity* e : all)
      sum += e->GetId();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kParts * kEntitiesPerPart);
}
BENCHMARK(BM_VectorWalk)->Unit(benchmark::kMicrosecond);

// 10,000 steps recorded, then all undone and all redone.
void BM_JournalUndoRedo(benchmark::State& state)
{
  constexpr int kSteps = 10000;
  BenchDocument doc;
  TPart a("A", 1, 0, 0), b("B", 2, 0, 0);
  TCommandJournal journal(std::make_unique<TMemoryJournalStream>());
  journal.SetDocument(&doc);
  TCommandSetActivePart command;
  // Alternates between the parts, b first, so every step changes the active part. One command
  // object serves all steps; what differs is the pointer passed as an integer.
  for (int i = 0; i < kSteps; ++i)
    journal.ExecuteAndRecord(&command, 0, reinterpret_cast<std::intptr_t>(i % 2 ? &a : &b));
  for (auto _ : state) {
    // Undo returns false once nothing is left, and the redo loop then restores all steps, so each
    // iteration starts from the same full journal.
    while (journal.Undo(&doc, nullptr)) {
    }
    while (journal.Redo(&doc, nullptr)) {
    }
  }
  state.SetItemsProcessed(state.iterations() * 2 * kSteps);
}
BENCHMARK(BM_JournalUndoRedo)->Unit(benchmark::kMillisecond);

} // namespace
