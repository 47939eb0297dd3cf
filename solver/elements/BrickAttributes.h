// The attributes of solid elements: an elastic support and a pressure or
// shear load on one face, faces numbered as the brick's shape numbers them.
#pragma once

#include "solver/elements/Attribute.h"

namespace Tarq {

class TFemBrickSupport : public TFemBrickAttribute {
public:
  // Stiffness and face go to the brick's integrator.
  bool ApplyToIntegrator(TFemElementIntegrator* integrator) override;

  double stiffness = 0.0;
  int face = -1;
};

class TFemBrickFaceForce : public TFemBrickAttribute, public TFemCaseAttr {
public:
  TFemCaseAttr* CaseAttr() override { return this; }
  enum Type { kPressure = 1, kShear = 2 };

  // sub: the face number; case: the load case.
  bool Matches(int sub, int kase) const override;
  // Pressure along the face normal, or shear along two tangents of the
  // face centre, into the free DX, DY, DZ equations of the face nodes; the
  // known values of every such equation lose them.
  bool AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix& known) override;

  int Face() const { return faceCode & 0xFFFF; }
  int LoadType() const { return (faceCode >> 16) & 3; }

  double values[2] = {0, 0};
  // Bits 0-15 the face number, bits 16-17 the type.
  int faceCode = 0;
};

} // namespace Tarq
