// A small frame of concrete beams: nodes in a current model, rectangular
// sections by property, the beams in linear parts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "beams/ConcreteBeam.h"
#include "beams/HangerGroup.h"
#include "femodel/BeamProperty.h"
#include "femodel/ModelFem.h"
#include "femodel/StructuralParts.h"
#include "femodel/FakeFilter.h"

// A chain of beams as a super-beam hands it out; nothing else is asked of
// it here.
class BeamChain : public ISuperBeam {
public:
  explicit BeamChain(std::vector<TPostBeam*> beams) : m_beams(std::move(beams)) {}
  const std::vector<TPostBeam*>& GetChainBeams() const override { return m_beams; }
  std::vector<SInnerNodeData>& GetInnerNodes() override { return m_inner; }
  int CheckConsistency() const override { return 0; }
  void Serialize(CArchive&) override {}
  void Update() override {}
  void GetBoundingRect(T2DRect&, IViewMapping*) const override {}
  void GetBoundingBox(T3DBox&, const TTrfMatrix*, int) const override {}
  int GetDistance(const T3DPoint&, double&, T3DPoint*, int) const override { return 0; }
  int IntersectsFence(const std::vector<T2DPoint>&, IViewMapping*, T3DPoint*) const override { return 0; }
  T3DPoint PointAt(T3DPoint& out, double, const T3DPoint*) const override { return out; }
  int GetResultsAt(double[6], double) const override { return 0; }
  int GetComponentAt(const TElementValue&, double, double&, double&) const override { return 0; }
  int GetComponentExtremes(const TElementValue&, int, double&, double&) const override { return 0; }
  int ReadResults(int, int*, double*, double*, double*) override { return 0; }
  int VerifySectionAt(const std::string&, double, const T2DPoint&, double&) override { return 0; }
  int VerifySectionComponentAt(const std::string&, int, double, T2DPoint&, double&) override { return 0; }

private:
  std::vector<TPostBeam*> m_beams;
  std::vector<SInnerNodeData> m_inner;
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

  TModelFem model;
  std::vector<std::unique_ptr<TLinearPart>> parts;
  std::vector<std::unique_ptr<TConcreteBeam>> loose;
  int next = 0;
};
