// A journal whose stream bytes are replaced after three steps were
// recorded: undo, redo and the name lists over whatever the bytes hold;
// then the same bytes read as a run of solid face records.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/CadDocumentInterface.h"
#include "foundation/CommandJournal.h"
#include "foundation/Part.h"
#include "sections/WEdgeSolid.h"

namespace {
class FuzzDocument : public ICadDocument {
public:
  int active = 1;
  TPartMap* GetPartMap() override { return nullptr; }
  TPart* GetRootPart() override { return nullptr; }
  int GetActivePartId() const override { return active; }
  void ActivatePart(TPart* part) override { active = part ? part->GetId() : -1; }
  void ActivatePartById(int id, int, int) override { active = id; }
  ISelectionSet* FindSelectionSet(int) override { return nullptr; }
  void UpdateAllViews(ICommandView*) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
  FuzzDocument document;
  auto stream = std::make_unique<TMemoryJournalStream>();
  TMemoryJournalStream* bytes = stream.get();
  TCommandJournal journal(std::move(stream));
  journal.SetDocument(&document);
  TPart p2("A", 2, 0, 0), p3("B", 3, 0, 0);
  TCommandSetActivePart set;
  TCommandOpenFile open;
  journal.ExecuteAndRecord(&set, 0, reinterpret_cast<std::intptr_t>(&p2));
  journal.ExecuteAndRecord(&open, 0);
  journal.ExecuteAndRecord(&set, 0, reinterpret_cast<std::intptr_t>(&p3));
  journal.Undo(&document, nullptr);

  bytes->Bytes().assign(data, data + size);
  std::vector<std::string> names;
  for (int round = 0; round < 4; ++round) {
    try {
      journal.Undo(&document, nullptr);
    } catch (const TJournalStreamError&) {
    }
    try {
      journal.ListCommandNames(names, round & 1);
    } catch (const TJournalStreamError&) {
    }
    try {
      journal.Redo(&document, nullptr);
    } catch (const TJournalStreamError&) {
    }
  }

  auto faceBytes = std::make_unique<TMemoryJournalStream>();
  faceBytes->Bytes().assign(data, data + size);
  TCommandJournal faces(std::move(faceBytes));
  TFace face;
  try {
    // Each record takes at least its count byte: the bytes run out.
    for (;;)
      face.LoadFromJournal(&faces);
  } catch (const TJournalStreamError&) {
  }
  return 0;
}
