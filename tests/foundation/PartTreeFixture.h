// The geometry class manager as the program registers it, with TPart and
// TClonePart at their positions, and a small CAD document that keeps a
// part map and a root part.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/CadDocumentInterface.h"
#include "foundation/Part.h"
#include "tests/foundation/RecordingDoubleDC.h"

// An object's stored bytes, and an object read from bytes (all of them).
std::vector<std::uint8_t> Store(CObject& object);
void Load(CObject& object, const std::vector<std::uint8_t>& bytes);

// Registers managers 1 and 2 (manager 2 at `version`).
void RegisterPartClassManagers(int version);

class PartTreeFixture : public testing::Test {
protected:
  PartTreeFixture();
  ~PartTreeFixture() override;
};

class TestDocument : public ICadDocument {
public:
  TPartMap parts;
  TPart* root = nullptr;
  int activeId = -1;
  std::vector<int> activated;
  std::map<int, ISelectionSet*> selections;
  int updates = 0;
  bool withPartMap = true;

  TPartMap* GetPartMap() override { return withPartMap ? &parts : nullptr; }
  TPart* GetRootPart() override { return root; }
  int GetActivePartId() const override { return activeId; }
  void ActivatePart(TPart* part) override { ActivatePartById(part ? part->GetId() : -1, 1, 0); }
  void ActivatePartById(int id, int, int) override
  {
    activeId = id;
    activated.push_back(id);
  }
  ISelectionSet* FindSelectionSet(int id) override
  {
    const auto it = selections.find(id);
    return it == selections.end() ? nullptr : it->second;
  }
  void UpdateAllViews(ICommandView*) override { ++updates; }
};

// Installs a document as the current one for the life of the object.
struct CurrentDocument {
  explicit CurrentDocument(ICadDocument* document) { SetGlobalDocument(document); }
  ~CurrentDocument() { SetGlobalDocument(nullptr); }
};

// A context that also records the entity set-up's reads and changes.
class EntityDC : public RecordingDoubleDC {
public:
  int rop = 13;
  std::vector<int> rops;
  int layerState = 1; // -1 no drawing data, 0 no layer, 1 a layer
  std::uint32_t layerColour = 0x123456;
  bool programColours = false;
  SSelectionStyle own{0x00AA00, 0xBB0000, 5};

  int GetRop2() const override { return rop; }
  int SetRop2(int r) override
  {
    const int previous = rop;
    rop = r;
    rops.push_back(r);
    return previous;
  }
  int GetLayerColor(std::uint32_t& colour) const override
  {
    colour = layerColour;
    return layerState;
  }
  bool UsesProgramColors() const override { return programColours; }
  SSelectionStyle GetSelectionStyle() const override { return own; }
};

// An entity with a box: a point at (x, y, z).
class TBoxEntity : public TEntity {
  DECLARE_SERIAL(TBoxEntity)
public:
  T3DPoint at;
  bool empty = false;
  void GetBoundingBox(T3DBox& box, const TTrfMatrix*, int) const override
  {
    if (empty) {
      box.SetEmpty();
      return;
    }
    box.min = box.max = at;
  }
};
