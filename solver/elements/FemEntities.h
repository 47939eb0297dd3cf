// The entities of the model: nodes, the three element families and links.
// An entity is addressed by its position in its table of the model.
#pragma once

#include <memory>
#include <vector>

#include "solver/core/FemObject.h"
#include "solver/elements/NodeDoF.h"

namespace Tarq {

class TFemElementDoF;
class TFemElementIntegrator;
class TFemProperty;

// Element families, also the entity type codes of elements.
enum ElementFamily { kBeamFamily = 1, kPlateFamily = 2, kBrickFamily = 3 };

class TFemNode : public TFEMObject {
public:
  TFemNode() = default;
  TFemNode(double x_, double y_, double z_, int freedoms = 0)
      : dof(std::make_unique<TFemNodeDoF>(freedoms)), x(x_), y(y_), z(z_)
  {
  }

  int index = -1;
  int firstTemperature = -1;
  std::unique_ptr<TFemNodeDoF> dof = std::make_unique<TFemNodeDoF>();
  double x = 0.0, y = 0.0, z = 0.0;
};

class TFemElement : public TFEMObject {
public:
  // Stores the element's node positions; a count below 2 changes nothing.
  virtual bool SetNodes(const int* nodes, int count);
  virtual int GetNodeCount() const { return static_cast<int>(nodes.size()); }
  virtual int GetElementFamily() const { return -1; }
  // The entry of the family's property table of the model; null outside.
  virtual TFemProperty* GetProperty() const { return nullptr; }

  int index = -1;
  std::vector<int> nodes;
  int propertyIndex = -1;
  int activeDoFCount = -1;
  TFemElementDoF* dof = nullptr;               // the element type's, borrowed
  TFemElementIntegrator* integrator = nullptr; // the element type's, borrowed
};

class TFemBeam : public TFemElement {
public:
  int GetElementFamily() const override { return kBeamFamily; }
  TFemProperty* GetProperty() const override;

  int referenceNode = -1;
  double angle = 0.0;
  double offsets[2] = {0, 0};
};

class TFemPlate : public TFemElement {
public:
  int GetElementFamily() const override { return kPlateFamily; }
  TFemProperty* GetProperty() const override;

  double angle = 0.0;
  double offset = 0.0;
};

class TFemBrick : public TFemElement {
public:
  int GetElementFamily() const override { return kBrickFamily; }
  TFemProperty* GetProperty() const override;
};

// A link between nodes, enforced by constraint equations.
class TFemLink : public TFEMObject {
public:
  int kind = 0;
  int index = -1;
};

} // namespace Tarq
