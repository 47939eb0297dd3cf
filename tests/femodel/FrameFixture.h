// A small frame model for the structural parts: nodes in a current model,
// post-processing beams in one material part, and a document that hands
// out part ids and records its refreshes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "femodel/ModelFem.h"
#include "femodel/PostBeam.h"
#include "femodel/StructuralParts.h"
#include "foundation/CadDocumentInterface.h"
#include "foundation/Part.h"

class TestDocument : public ICadDocument {
public:
  TestDocument() : m_root("Modello", 0, 0, 1)
  {
    m_root.SetPartMap(&m_parts, 0);
    SetGlobalDocument(this);
  }
  ~TestDocument() override { SetGlobalDocument(nullptr); }

  TPartMap* GetPartMap() override { return &m_parts; }
  TPart* GetRootPart() override { return &m_root; }
  int GetActivePartId() const override { return 0; }
  void ActivatePart(TPart*) override {}
  void ActivatePartById(int, int, int) override {}
  ISelectionSet* FindSelectionSet(int) override { return nullptr; }
  void UpdateAllViews(ICommandView*) override { ++updates; }
  int AllocatePartId() override { return ++partIds; }
  int AllocateNextId() override { return ++entityIds; }
  int RedrawViews(int flags) override
  {
    redraws.push_back(flags);
    return 7;
  }

  int partIds = 100;
  int entityIds = 40;
  int updates = 0;
  std::vector<int> redraws;

private:
  TPartMap m_parts;
  TPart m_root;
};

class Frame {
public:
  Frame() : material("Acciaio", 1, 0)
  {
    model.Init("frame");
    model.SetOwnershipMask(fmNodes);
    SetCurrentModelFem(&model);
  }
  ~Frame()
  {
    material.RemoveAll(1, 0);
    SetCurrentModelFem(nullptr);
  }

  int Node(double x, double y, double z)
  {
    model.GetNodes().push_back(new TNode(x, y, z));
    return int(model.GetNodes().size()) - 1;
  }
  // A post-beam between two nodes, numbered in creation order, in the
  // material part (or left out of any part).
  TPostBeam* Beam(int a, int b, bool inPart = true)
  {
    auto* beam = new TPostBeam(a, b, -1, -1, 0, 0);
    beam->SetNumber(next++);
    beam->ComputeLength();
    beam->ComputeLocalAxes();
    beam->LinkNodes();
    if (inPart)
      material.AddEntity(beam);
    return beam;
  }
  TPostBeam* Beam(const T3DPoint& p, const T3DPoint& q, bool inPart = true)
  {
    return Beam(Node(p.x, p.y, p.z), Node(q.x, q.y, q.z), inPart);
  }
  // A chain of elements through the points, each new point a new node.
  std::vector<TPostBeam*> Chain(const std::vector<T3DPoint>& points)
  {
    std::vector<TPostBeam*> beams;
    int from = Node(points[0].x, points[0].y, points[0].z);
    for (size_t i = 1; i < points.size(); ++i) {
      const int to = Node(points[i].x, points[i].y, points[i].z);
      beams.push_back(Beam(from, to));
      from = to;
    }
    return beams;
  }

  TModelFem model;
  TMaterialFemPart material;
  int next = 0;
};
