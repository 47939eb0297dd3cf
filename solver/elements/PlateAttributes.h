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
  TFemCaseAttr* CaseAttr() override { return this; }
  bool Matches(int sub, int kase) const override;
  int Edge() const { return edgeCode & kEdgeNumberMask; }

  int edgeCode = 0;
};

class TFemPlateEdgeForce : public TFemPlateEdgeCaseAttr {
public:
  // Types in bits 16-17 of the edge code.
  // A positive edge pressure pushes on the edge, into the plate.
  enum Type { kEdgeShear = 1, kEdgePressure = 2, kNormalShear = 3 };

  int LoadType() const { return (edgeCode >> 16) & 3; }
  // The edge load into the edge nodes' DX, DY, DZ through the time scheme;
  // its opposite goes to every listed row of the known values, where the
  // reactions are read.
  bool AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix& known) override;
  // kind 1: three components per edge node (one column), the traction
  // times the membrane thickness integrated along the edge, times the load
  // case's time factor. In the edge frame (tangent from the edge's first
  // node, in-plane normal = plate normal x tangent, plate normal) the
  // traction is (v, 0, 0) for type 1, (0, -v, 0) for type 2 and (0, 0, v)
  // for type 3, v the first value.
  bool GetMatrix(int kind, TMatrix& out, bool load, int step) override;

  double values[2] = {0, 0};
};

class TFemPlateFaceForce : public TFemPlateAttribute, public TFemCaseAttr {
public:
  TFemCaseAttr* CaseAttr() override { return this; }
  enum Type { kPressure = 1, kShear = 2 };

  bool Matches(int, int kase) const override { return kase == loadCase; }
  // The pressure along the element normal (type 1), or the shear along
  // the in-plane axes of the element centre (type 2), integrated with the
  // integrator's rule into the nodes' DX, DY, DZ.
  bool AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix& known) override;
  // values[0] the type, values[1..2] the two values; case: the load case.
  bool SetValues(int sub, int kase, const double* values, const bool* flags, int table) override;
  bool ValuesFit(const double* values) const override;
  bool GetValues(int* sub, int* kase, double* values, bool* flags, int* table) const override;

  double values[2] = {0, 0};
  int type = 0;
};

class TFemPlatePointForce : public TFemPlateAttribute, public TFemCaseAttr {
public:
  TFemCaseAttr* CaseAttr() override { return this; }
  bool Matches(int, int kase) const override { return kase == loadCase; }
  // The force shared among the nodes by the shape at (xi, eta); false
  // outside the element's parametric square.
  bool AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix& known) override;
  // values[0] the code, values[1..3] the force, values[4..5] xi and eta.
  bool SetValues(int sub, int kase, const double* values, const bool* flags, int table) override;
  // The code is kept, not read: any int.
  bool ValuesFit(const double* values) const override;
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
  TFemCaseAttr* CaseAttr() override { return this; }
  bool Matches(int, int kase) const override { return kase == loadCase; }
  // The load of the restrained curvature through the plate's integrator,
  // six values per node (DX to RZ); the known values lose it too.
  bool AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix& known) override;

  double gradient = 0.0;
};

class TFemPlatePreStress : public TFemPlateAttribute, public TFemCaseAttr {
public:
  TFemCaseAttr* CaseAttr() override { return this; }
  bool Matches(int, int kase) const override { return kase == loadCase; }
  // The three values to the plate integrator's prestress load.
  bool AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix& known) override;

  double values[3] = {0, 0, 0};
};

// The heat-transfer attributes of the field problems act on the
// temperature freedom of the plate's nodes.
class TFemPlEdgeHeatFlux : public TFemPlateEdgeCaseAttr {
public:
  // The flux into the edge nodes' temperature equations.
  bool AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix& known) override;
  // kind 1: the flux times the thickness integrated along the edge with the
  // edge nodes' shape values (one value per edge node); the flux runs
  // linearly from values[0] at the edge's first node to values[1] at its last.
  bool GetMatrix(int kind, TMatrix& out, bool load, int step) override;
  // sub: the edge; values[0..1] the flux at the edge's first and last node.
  bool SetValues(int sub, int kase, const double* values, const bool* flags, int table) override;
  bool GetValues(int* sub, int* kase, double* values, bool* flags, int* table) const override;

  double values[2] = {0, 0};
};

class TFemPlEdgeConvection : public TFemPlateEdgeCaseAttr {
public:
  // The ambient load into the right-hand sides, the conductance into the
  // system matrix.
  bool AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix& known) override;
  // kind 1 with h the coefficient, running linearly from values[0] at the
  // edge's first node to values[1] at its last, and t the membrane
  // thickness: the conductance t ∫h NᵀN along the edge (edge nodes square),
  // or with load the ambient load t Ta ∫h N (one column).
  bool GetMatrix(int kind, TMatrix& out, bool load, int step) override;
  // sub: the edge; values[0..2] two coefficients and the ambient value;
  // with flags[0], values[3] the table that scales the ambient value.
  bool SetValues(int sub, int kase, const double* values, const bool* flags, int table) override;
  bool GetValues(int* sub, int* kase, double* values, bool* flags, int* table) const override;

  double values[3] = {0, 0, 0};
  int tableIndex = -1;

protected:
  // The ambient value, scaled by its table at the current time when the
  // analysis has more than one step.
  double Ambient() const;
  // The film coefficient at an edge point of the given shape values.
  virtual double Coefficient(const TFemPlate& plate, const int* nodes, const double* shapeValues, int count,
                             double ambient) const;
};

// Radiation as convection with the linearised coefficient
// eps sigma (T + Ta)(T² + Ta²) of the current temperatures, made absolute;
// the emissivity runs along the edge as the convection's coefficient does.
class TFemPlEdgeRadiation : public TFemPlEdgeConvection {
protected:
  double Coefficient(const TFemPlate& plate, const int* nodes, const double* shapeValues, int count,
                     double ambient) const override;
};

class TFemPlateHeatSource : public TFemPlateAttribute, public TFemCaseAttr {
public:
  TFemCaseAttr* CaseAttr() override { return this; }
  bool Matches(int, int kase) const override { return kase == loadCase; }
  bool AddToSystem(TSolMatrix* matrix, TMatrix& rhs, TMatrix& known) override;
  // kind 1: the source times the thickness integrated over the plate with
  // the nodes' shape values (one value per node).
  bool GetMatrix(int kind, TMatrix& out, bool load, int step) override;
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

// Stefan-Boltzmann constant of the radiation attribute, W/(m² K⁴).
constexpr double kStefanBoltzmann = 5.67e-8;

// The sum of a plate's temperature gradients of one load case.
double PlateTemperatureGradient(int plate, int loadCase);

} // namespace Tarq
