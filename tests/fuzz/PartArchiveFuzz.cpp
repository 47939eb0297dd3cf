// Part records read from an archive in both layouts, resolved against a
// small tree's maps and destroyed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/ClassManager.h"
#include "foundation/Part.h"
#include "platform/core/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
  const std::vector<std::uint8_t> bytes(data, data + size);
  for (int version : {0x011000, 0x011001}) {
    FreeClassManagers();
    std::vector<const CRuntimeClass*> geometry(15, nullptr);
    InstallPartClasses(geometry);
    RegisterClassManager(2, version, geometry);

    TEntityMap entities;
    TPartMap parts;
    TPart root("R", 1, 0, 1);
    root.SetEntityMap(&entities, 0);
    root.SetPartMap(&parts, 0);
    auto* sub = new TPart("S", 6, 0, 1);
    root.AddSubPart(sub);
    auto* entity = new TEntity;
    entity->SetId(7);
    sub->AddEntity(entity);

    // Read parts one after the other until the bytes run out.
    std::vector<std::unique_ptr<TPart>> read;
    CArchive ar(bytes);
    try {
      while (ar.Remaining() > 0 && read.size() < 16) {
        auto part = std::make_unique<TPart>();
        part->Serialize(ar);
        read.push_back(std::move(part));
      }
    } catch (const CArchiveException&) {
    }
    // Resolve against the maps (without registering: the tree keeps its
    // own parts), then hand back what the read parts took.
    for (auto& part : read) {
      part->SetEntityMap(&entities, 0);
      part->SetPartMap(&parts, 1);
      part->Notify(5, 0, 0);
      part->GetSubParts().clear();
      part->RemoveAll(0, 0);
    }
  }
  FreeClassManagers();
  return 0;
}
