// Reads arbitrary bytes as the finite-element model's records: the whole
// model record of a project, its load-case manager, a beam property, a
// node, a beam, a coordinate system, an attribute chain, the plate and
// brick properties and the Straus7 filter's own data. A damaged record may be refused
// with an archive exception, never crash, hang or leak, and a refused model
// leaves the current model, filter and vertical direction as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "femodel/Beam.h"
#include "femodel/BeamProperty.h"
#include "femodel/FemAttribute.h"
#include "femodel/CombiManager.h"
#include "femodel/FemClassManager.h"
#include "femodel/FemEntity.h"
#include "FuzzFemFilter.h"
#include "femodel/FilterFem.h"
#include "femodel/ModelFem.h"
#include "femodel/PlateProperty.h"
#include "filters/FilterSt7.h"
#include "foundation/CadDocumentInterface.h"
#include "foundation/Part.h"
#include "platform/core/Archive.h"
#include "platform/core/ArchiveFile.h"
#include "sections/GeometryClassManager.h"
#include "sections/Region.h"

namespace {

class FuzzDocument : public ICadDocument {
public:
  TEntityMap entities;
  TPart root{"root", 1, 0, 0};
  TNode nodes[2];
  TBeam beam{0, 1, -1, 0, 0, 0};
  FuzzDocument()
  {
    root.SetEntityMap(&entities, 1);
    nodes[1].x = 2;
    entities = {{1, &nodes[0]}, {2, &nodes[1]}, {3, &beam}};
  }
  TPartMap* GetPartMap() override { return nullptr; }
  TPart* GetRootPart() override { return &root; }
  int GetActivePartId() const override { return 1; }
  void ActivatePart(TPart*) override {}
  void ActivatePartById(int, int, int) override {}
  ISelectionSet* FindSelectionSet(int) override { return nullptr; }
  void UpdateAllViews(ICommandView*) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  EnsureGeometryClassManager();
  static const int installed = InstallFemClass(fcFilterSt7, RUNTIME_CLASS(FuzzFilter));
  (void)installed;
  static FuzzDocument document;
  if (size < 2)
    return 0;
  SetGlobalDocument(&document);
  // The first byte chooses the reader, the second the file version.
  const int mode = data[0] % 10;
  // Attribute chains name their classes through a manager.
  static const CRuntimeClass* const attributes[] = {RUNTIME_CLASS(TFemAttribute)};
  if (!GetClassManager(41))
    RegisterClassManager(41, 0x010101, attributes);
  static const int versions[] = {0x080301, 0x080215, 0x063030, 0x061012, 0x041125, 0x031130};
  GetFemClassManager()->SetFileVersion(versions[data[1] % 6]);
  const std::vector<std::uint8_t> bytes(data + 2, data + size);
  TModelFem current;
  current.Init("current");
  try {
    CArchive ar(bytes);
    switch (mode) {
    case 0: {
      TModelFem model;
      model.Serialize(ar);
      // The beams link to the document's nodes while the model lives.
      for (TBeam* beam : model.GetBeams())
        if (beam)
          for (TNode& node : document.nodes)
            node.RemoveLink(beam);
      if (GetCurrentModelFem() == &model)
        current.Init("current");
      break;
    }
    case 1: {
      TCombiManager manager;
      manager.Serialize(ar);
      for (int flat = -1; flat <= manager.GetCaseCount(); ++flat)
        manager.GetCase(flat);
      for (int e = 0; e < manager.GetEnvelopeCount(); ++e)
        manager.GetEnvelope(e)->BuildCombinationLists();
      break;
    }
    case 2: {
      TBeamProperty property;
      property.Serialize(ar);
      property.GetSection();
      break;
    }
    case 3: {
      TNode node;
      node.Serialize(ar);
      break;
    }
    case 4: {
      TBeam beam;
      beam.Serialize(ar);
      break;
    }
    case 6: {
      TFemAttribute head;
      head.Serialize(ar);
      TFemAttribute::DeleteChain(head.m_next);
      head.m_next = nullptr;
      break;
    }
    case 7: {
      TPlateProperty property;
      property.Serialize(ar);
      break;
    }
    case 8: {
      TBrickProperty property;
      property.Serialize(ar);
      break;
    }
    case 9: {
      // Read as a project file's filter, stored again whole.
      const Platform::ArchiveFileScope file(ar, "/projects/model.mrd");
      TFilterSt7 filter;
      filter.SetModel(&current);
      filter.Serialize(ar);
      if (filter.GetModelPath() != "/projects/model")
        std::abort();
      CArchive again;
      filter.Serialize(again);
      break;
    }
    default: {
      TCoordSystem system;
      system.Serialize(ar);
      break;
    }
    }
  } catch (const CArchiveException&) {
    if (GetCurrentModelFem() != &current || GetGlobalVertical().z != 1)
      std::abort();
  }
  GetGlobalVertical() = T3DPoint(0, 0, 1);
  GetFemClassManager()->ResetFileVersion();
  SetGlobalDocument(nullptr);
  return 0;
}
