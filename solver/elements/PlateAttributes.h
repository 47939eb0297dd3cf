// The attributes of plates: the elastic (Winkler) foundation and edge
// supports, face, edge and point loads, temperature gradients,
// prestresses, heat-transfer conditions, and the views on the plate's
// material angle and offset.
#pragma once

#include "solver/elements/Attribute.h"

namespace Tarq {

class TFemPlate;

// Edge codes keep the edge number in bits 0-15 and a type in bits 16-17.
constexpr int kEdgeNumberMask = 0xFFFF;

class TFemPlateSupport : public TFemPlateAttribute {
public:
  // The modulus goes to the plate's integrator.
  bool ApplyToIntegrator(TFemElementIntegrator* integrator) override;
  // values[0] the foundation modulus.
  bool SetValues(int sub, int kase, const double* values, const bool* flags, int table) override;
  bool GetValues(int* sub, int* kase, double* values, bool* flags, int* table) const override;

  double modulus = 0.0;
};

class TFemEdgeSupport : public TFemPlateAttribute {
public:
  // Edges 0 to 7 only.
  bool ApplyToIntegrator(TFemElementIntegrator* integrator) override;

  double stiffness = 0.0;
  int edge = -1;
};

// Attributes of one load case on one plate edge.
class TFemPlateEdgeCaseAttr : public TFemPlateAttribute, public TFemCaseAttr {
public:
  bool Matches(int sub, int kase) const override;
  int Edge() const { return edgeCode & kEdgeNumberMask; }

  int edgeCode = 0;
};

class TFemPlateEdgeForce : public TFemPlateEdgeCaseAttr {
public:
  double values[2] = {0, 0};
};

class TFemPlateFaceForce : public TFemPlateAttribute, public TFemCaseAttr {
public:
  enum Type { kPressure = 1, kShear = 2 };

  bool Matches(int, int kase) const override { return kase == loadCase; }
  // The pressure along the element normal (type 1), or the shear along
  // the in-plane axes of the element centre (type 2), integrated with the
  // integrator's rule into the nodes' DX, DY, DZ.
  bool AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix& known) override;
  // values[0] the type, values[1..2] the two values; case: the load case.
  bool SetValues(int sub, int kase, const double* values, const bool* flags, int table) override;
  bool GetValues(int* sub, int* kase, double* values, bool* flags, int* table) const override;

  double values[2] = {0, 0};
  int type = 0;
};

class TFemPlatePointForce : public TFemPlateAttribute, public TFemCaseAttr {
public:
  bool Matches(int, int kase) const override { return kase == loadCase; }
  // The force shared among the nodes by the shape at (xi, eta); false
  // outside the element's parametric square.
  bool AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix& known) override;
  // values[0] the code, values[1..3] the force, values[4..5] xi and eta.
  bool SetValues(int sub, int kase, const double* values, const bool* flags, int table) override;
  bool GetValues(int* sub, int* kase, double* values, bool* flags, int* table) const override;

  TFemPlate* GetPlate() const;
  // The nodes and their shares of the force, for plates of 3, 4, 6, 8 or
  // 9 nodes.
  bool GetNodalForces(int* count, int* nodes, double* forces) const;

  double force[3] = {0, 0, 0};
  double xi = 0.0, eta = 0.0;
  int code = 0;
};

class TFemPlateTempGrad : public TFemPlateAttribute, public TFemCaseAttr {
public:
  bool Matches(int, int kase) const override { return kase == loadCase; }

  double gradient = 0.0;
};

class TFemPlatePreStress : public TFemPlateAttribute, public TFemCaseAttr {
public:
  bool Matches(int, int kase) const override { return kase == loadCase; }

  double values[3] = {0, 0, 0};
};

class TFemPlEdgeHeatFlux : public TFemPlateEdgeCaseAttr {
public:
  // sub: the edge; values[0..1] the flux and its second value.
  bool SetValues(int sub, int kase, const double* values, const bool* flags, int table) override;
  bool GetValues(int* sub, int* kase, double* values, bool* flags, int* table) const override;

  double values[2] = {0, 0};
};

class TFemPlEdgeConvection : public TFemPlateEdgeCaseAttr {
public:
  // sub: the edge; values[0..2] two coefficients and the ambient value;
  // with flags[0], values[3] the table that scales the ambient value.
  bool SetValues(int sub, int kase, const double* values, const bool* flags, int table) override;
  bool GetValues(int* sub, int* kase, double* values, bool* flags, int* table) const override;

  double values[3] = {0, 0, 0};
  int tableIndex = -1;
};

class TFemPlEdgeRadiation : public TFemPlEdgeConvection {};

class TFemPlateHeatSource : public TFemPlateAttribute, public TFemCaseAttr {
public:
  bool Matches(int, int kase) const override { return kase == loadCase; }
  // values[0] the source per unit area; case: the load case.
  bool SetValues(int sub, int kase, const double* values, const bool* flags, int table) override;
  bool GetValues(int* sub, int* kase, double* values, bool* flags, int* table) const override;

  double source = 0.0;
};

// Views on the plate's own fields: values[0] the angle, or the offset.
class TFemPlateAngle : public TFemPlateAttribute {
public:
  bool SetValues(int sub, int kase, const double* values, const bool* flags, int table) override;
  bool GetValues(int* sub, int* kase, double* values, bool* flags, int* table) const override;
};

class TFemPlateOffset : public TFemPlateAttribute {
public:
  bool SetValues(int sub, int kase, const double* values, const bool* flags, int table) override;
  bool GetValues(int* sub, int* kase, double* values, bool* flags, int* table) const override;
};

} // namespace Tarq
