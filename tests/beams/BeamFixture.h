// A small frame of concrete beams: nodes in a current model, rectangular
// sections by property, the beams in linear parts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "beams/ConcreteBeam.h"
#include "beams/HangerGroup.h"
#include "femodel/BeamProperty.h"
#include "femodel/ModelFem.h"
#include "femodel/StructuralParts.h"
#include "femodel/SuperBeam.h"
#include "platform/core/Archive.h"
#include "femodel/FakeFilter.h"
#include "foundation/CadDocumentInterface.h"
#include "foundation/Part.h"

// A chain of beams as a super-beam read from a file hands it out: the
// beams in order, no inner markers.
inline std::unique_ptr<TSuperBeam> BeamChain(const std::vector<TPostBeam*>& beams)
{
  CArchive out;
  out << std::int32_t(beams.size());
  for (size_t i = 0; i < beams.size(); ++i)
    out << std::int32_t(i);
  out << std::int32_t(0);
  auto chain = std::make_unique<TSuperBeam>();
  CArchive in(out.Bytes());
  chain->Serialize(in);
  chain->ResolveBeams([&beams](int id) -> TBeam* { return beams[size_t(id)]; });
  return chain;
}

// The model with the design codes that a frame's beams are checked to.
class FrameModel : public TModelFem, public IPostBeamModel {
public:
  int GetDesignCodeCount() const override { return int(codes.size()); }
  TReferenceRule* GetDesignCode(int index) const override { return codes[size_t(index)]; }
  int FindHalfSectionProperty(int) const override { return -1; }
  void AddHalfSectionProperty(int, int) override {}

  std::vector<TReferenceRule*> codes;
};

class ConcreteFrame {
public:
  ConcreteFrame()
  {
    model.Init("frame");
    model.SetOwnershipMask(fmNodes);
    SetCurrentModelFem(&model);
    model.SetFilter(std::make_unique<FakeFilter>(), 1);
  }
  ~ConcreteFrame()
  {
    parts.clear();
    loose.clear();
    SetCurrentFilterFem(nullptr);
    SetCurrentModelFem(nullptr);
  }

  int Node(double x, double y, double z)
  {
    model.GetNodes().push_back(new TNode(x, y, z));
    return int(model.GetNodes().size()) - 1;
  }
  // A rectangular section: width along local axis 1, depth along axis 2.
  int Rectangle(double width, double depth)
  {
    const int number = next++;
    const int index = model.AddBeamProperty(number);
    TBeamProperty* property = model.FindBeamProperty(number, 1);
    property->m_sectionType = 3;
    property->m_values[11] = width;
    property->m_values[12] = depth;
    return index;
  }
  TLinearPart* Part(const std::string& name)
  {
    parts.push_back(std::make_unique<TLinearPart>(0, name, int(parts.size()) + 1, 0));
    return parts.back().get();
  }
  // A concrete beam from node a to node b, owned by its part or the frame.
  TConcreteBeam* Beam(int a, int b, int property = -1, TLinearPart* part = nullptr,
                      int memberType = kMemberBeam)
  {
    auto beam = std::make_unique<TConcreteBeam>();
    beam->m_startNode = a;
    beam->m_endNode = b;
    beam->m_property = property;
    beam->SetMemberType(memberType);
    beam->SetNumber(next++);
    beam->ComputeLength();
    beam->ComputeLocalAxes();
    beam->LinkNodes();
    TConcreteBeam* raw = beam.get();
    if (part)
      part->AddEntity(beam.release());
    else
      loose.push_back(std::move(beam));
    return raw;
  }

  FrameModel model;
  std::vector<std::unique_ptr<TLinearPart>> parts;
  std::vector<std::unique_ptr<TConcreteBeam>> loose;
  int next = 0;
};

// A document whose root part keeps the entity map that references are
// resolved through.
class MapDocument : public ICadDocument {
public:
  MapDocument() : m_root("Modello", 0, 0, 0)
  {
    m_root.SetEntityMap(&entities, 0);
    SetGlobalDocument(this);
  }
  ~MapDocument() override { SetGlobalDocument(nullptr); }
  TPartMap* GetPartMap() override { return nullptr; }
  TPart* GetRootPart() override { return &m_root; }
  int GetActivePartId() const override { return 0; }
  void ActivatePart(TPart*) override {}
  void ActivatePartById(int, int, int) override {}
  ISelectionSet* FindSelectionSet(int) override { return nullptr; }
  void UpdateAllViews(ICommandView*) override {}
  TEntityMap entities;

private:
  TPart m_root;
};
