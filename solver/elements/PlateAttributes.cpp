#include "solver/elements/PlateAttributes.h"

#include <cmath>
#include <vector>

#include "solver/elements/CoordSys.h"
#include "solver/elements/DenseMatrix.h"
#include "solver/elements/ElementDoF.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/IntegrPoint.h"
#include "solver/elements/ModelLookup.h"
#include "solver/elements/Shapes.h"
#include "solver/integrators/IntegratorClasses.h"

namespace Tarq {

namespace {

// The plate's displacement-field shape with the plate's coordinates.
TFemShape* DisplacementShape(const TFemPlate& plate)
{
  TFemShape* shape = plate.dof != nullptr ? plate.dof->FindFieldShape(kPrimaryField) : nullptr;
  if (shape == nullptr || shape->NodeCount() != plate.GetNodeCount() || !plate.LoadNodeCoordinates(*shape, 3))
    return nullptr;
  return shape;
}

// dX/dxi and dX/deta of the shape's last evaluation.
void Tangents(const TFemShape& shape, double* t1, double* t2)
{
  const TMatrix& x = shape.NodeCoordinates();
  const TMatrix& d = shape.Derivatives();
  for (int j = 0; j < 3; ++j) {
    t1[j] = t2[j] = 0.0;
    for (int k = 0; k < shape.NodeCount(); ++k) {
      t1[j] += d(0, k) * x(j, k);
      t2[j] += d(1, k) * x(j, k);
    }
  }
}

void ScatterNodeForces(const TFemPlate& plate, const std::vector<double>& forces, int column, TMatrix& rhs,
                       TMatrix& known)
{
  for (int k = 0; k < plate.GetNodeCount(); ++k)
    ScatterNodeForce(plate.nodes[k], &forces[3 * k], column, rhs, &known);
}

TFemShape* StandardPlateShape(int nodes)
{
  const SharedShapeSet& shapes = SharedShapes();
  switch (nodes) {
  case 3:
    return shapes.t3;
  case 4:
    return shapes.q4;
  case 6:
    return shapes.t6;
  case 8:
    return shapes.q8;
  case 9:
    return shapes.q9;
  default:
    return nullptr;
  }
}

} // namespace

// --------------------------------------------------------- TFemPlateSupport

bool TFemPlateSupport::ApplyToIntegrator(TFemElementIntegrator* integrator)
{
  if (integrator == nullptr)
    return false;
  integrator->SetFoundationModulus(modulus);
  return true;
}

bool TFemPlateSupport::SetValues(int, int, const double* values, const bool*, int)
{
  if (values == nullptr)
    return false;
  modulus = values[0];
  return true;
}

bool TFemPlateSupport::GetValues(int*, int*, double* values, bool*, int*) const
{
  if (values == nullptr)
    return false;
  values[0] = modulus;
  return true;
}

bool TFemEdgeSupport::ApplyToIntegrator(TFemElementIntegrator* integrator)
{
  if (integrator == nullptr || edge < 0 || edge > 7)
    return false;
  integrator->SetEdgeSupport(edge, stiffness);
  return true;
}

bool TFemPlateEdgeCaseAttr::Matches(int sub, int kase) const
{
  return sub == Edge() && kase == loadCase;
}

// ------------------------------------------------------- TFemPlateFaceForce

bool TFemPlateFaceForce::SetValues(int, int kase, const double* v, const bool*, int)
{
  loadCase = kase;
  if (v == nullptr)
    return false;
  type = static_cast<int>(v[0]);
  values[0] = v[1];
  values[1] = v[2];
  return true;
}

bool TFemPlateFaceForce::GetValues(int*, int* kase, double* v, bool*, int*) const
{
  if (kase != nullptr)
    *kase = loadCase;
  if (v != nullptr) {
    v[0] = type;
    v[1] = values[0];
    v[2] = values[1];
  }
  return true;
}

bool TFemPlateFaceForce::AddToSystem(TSolMatrix*, TMatrix& rhs, TMatrix& known)
{
  if (type != kPressure && type != kShear)
    return true;
  const TFemPlate* plate = BoundPlate(entityIndex);
  const auto* rules = plate != nullptr ? dynamic_cast<const TFemRuleOwner*>(plate->integrator) : nullptr;
  TFemShape* shape = plate != nullptr ? DisplacementShape(*plate) : nullptr;
  const TFemIntegrPoint* rule = rules != nullptr ? rules->StiffnessRule() : nullptr;
  if (shape == nullptr || rule == nullptr)
    return false;
  const int n = shape->NodeCount();
  double t1[3], t2[3], normal[3], e1[3] = {0, 0, 0}, e2[3] = {0, 0, 0};
  if (type == kShear) {
    // In-plane axes fixed once at the element centre.
    const double centre[3] = {0, 0, 0};
    double w[3];
    shape->Evaluate(centre);
    Tangents(*shape, t1, t2);
    NormalizedCopy(t1, e1);
    CrossProduct(e1, t2, w);
    CrossProduct(w, e1, e2);
    NormalizeVector3D(e2);
  }
  std::vector<double> forces(static_cast<size_t>(3 * n), 0.0);
  for (int p = 0; p < rule->Count(); ++p) {
    const double w = rule->GetWeight(p);
    shape->Evaluate(rule->GetPoint(p));
    Tangents(*shape, t1, t2);
    // Not normalised: its length is the area scale.
    CrossProduct(t1, t2, normal);
    const double area = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    for (int k = 0; k < n; ++k)
      for (int j = 0; j < 3; ++j)
        forces[3 * k + j] += type == kPressure
                                 ? w * shape->Value(k) * values[0] * normal[j]
                                 : w * area * shape->Value(k) * (values[0] * e1[j] + values[1] * e2[j]);
  }
  ScatterNodeForces(*plate, forces, loadCase, rhs, known);
  return true;
}

// ------------------------------------------------------ TFemPlatePointForce

bool TFemPlatePointForce::SetValues(int, int kase, const double* v, const bool*, int)
{
  loadCase = kase;
  if (v == nullptr)
    return false;
  code = static_cast<int>(v[0]);
  for (int i = 0; i < 3; ++i)
    force[i] = v[1 + i];
  xi = v[4];
  eta = v[5];
  return true;
}

bool TFemPlatePointForce::GetValues(int*, int* kase, double* v, bool*, int*) const
{
  if (kase != nullptr)
    *kase = loadCase;
  if (v != nullptr) {
    v[0] = code;
    for (int i = 0; i < 3; ++i)
      v[1 + i] = force[i];
    v[4] = xi;
    v[5] = eta;
  }
  return true;
}

TFemPlate* TFemPlatePointForce::GetPlate() const
{
  return BoundPlate(entityIndex);
}

bool TFemPlatePointForce::AddToSystem(TSolMatrix*, TMatrix& rhs, TMatrix& known)
{
  if (xi < -1.0 || xi > 1.0 || eta < -1.0 || eta > 1.0)
    return false;
  const TFemPlate* plate = GetPlate();
  TFemShape* shape = plate != nullptr ? DisplacementShape(*plate) : nullptr;
  if (shape == nullptr)
    return false;
  const double point[3] = {xi, eta, 0.0};
  shape->Evaluate(point);
  std::vector<double> forces(static_cast<size_t>(3 * shape->NodeCount()));
  for (int k = 0; k < shape->NodeCount(); ++k)
    for (int j = 0; j < 3; ++j)
      forces[3 * k + j] = shape->Value(k) * force[j];
  ScatterNodeForces(*plate, forces, loadCase, rhs, known);
  return true;
}

bool TFemPlatePointForce::GetNodalForces(int* count, int* nodes, double* forces) const
{
  const TFemPlate* plate = GetPlate();
  TFemShape* shape = plate != nullptr ? StandardPlateShape(plate->GetNodeCount()) : nullptr;
  if (shape == nullptr)
    return false;
  const double point[3] = {xi, eta, 0.0};
  shape->Evaluate(point);
  *count = plate->GetNodeCount();
  for (int i = 0; i < *count; ++i) {
    nodes[i] = plate->nodes[i];
    for (int j = 0; j < 3; ++j)
      forces[3 * i + j] = shape->Value(i) * force[j];
  }
  return true;
}

// ---------------------------------------------------- heat-transfer classes

bool TFemPlEdgeHeatFlux::SetValues(int sub, int kase, const double* v, const bool*, int)
{
  edgeCode = (edgeCode & ~kEdgeNumberMask) | (sub & kEdgeNumberMask);
  loadCase = kase;
  if (v == nullptr)
    return false;
  values[0] = v[0];
  values[1] = v[1];
  return true;
}

bool TFemPlEdgeHeatFlux::GetValues(int* sub, int* kase, double* v, bool*, int*) const
{
  if (sub != nullptr)
    *sub = Edge();
  if (kase != nullptr)
    *kase = loadCase;
  if (v != nullptr) {
    v[0] = values[0];
    v[1] = values[1];
  }
  return true;
}

bool TFemPlEdgeConvection::SetValues(int sub, int kase, const double* v, const bool* flags, int)
{
  edgeCode = (edgeCode & ~kEdgeNumberMask) | (sub & kEdgeNumberMask);
  loadCase = kase;
  if (v == nullptr)
    return false;
  for (int i = 0; i < 3; ++i)
    values[i] = v[i];
  if (flags != nullptr && flags[0])
    tableIndex = static_cast<int>(v[3]);
  return true;
}

bool TFemPlEdgeConvection::GetValues(int* sub, int* kase, double* v, bool* flags, int*) const
{
  if (sub != nullptr)
    *sub = Edge();
  if (kase != nullptr)
    *kase = loadCase;
  if (v != nullptr)
    for (int i = 0; i < 3; ++i)
      v[i] = values[i];
  if (flags != nullptr)
    flags[0] = tableIndex != -1;
  if (v != nullptr && tableIndex != -1)
    v[3] = tableIndex;
  return true;
}

bool TFemPlateHeatSource::SetValues(int, int kase, const double* v, const bool*, int)
{
  loadCase = kase;
  if (v == nullptr)
    return false;
  source = v[0];
  return true;
}

bool TFemPlateHeatSource::GetValues(int*, int* kase, double* v, bool*, int*) const
{
  if (kase != nullptr)
    *kase = loadCase;
  if (v != nullptr)
    v[0] = source;
  return true;
}

// ------------------------------------------------------------------- views

bool TFemPlateAngle::SetValues(int, int, const double* values, const bool*, int)
{
  TFemPlate* plate = BoundPlate(entityIndex);
  if (plate == nullptr || values == nullptr)
    return false;
  plate->angle = values[0];
  return true;
}

bool TFemPlateAngle::GetValues(int*, int*, double* values, bool*, int*) const
{
  const TFemPlate* plate = BoundPlate(entityIndex);
  if (plate == nullptr || values == nullptr)
    return false;
  values[0] = plate->angle;
  return true;
}

bool TFemPlateOffset::SetValues(int, int, const double* values, const bool*, int)
{
  TFemPlate* plate = BoundPlate(entityIndex);
  if (plate == nullptr || values == nullptr)
    return false;
  plate->offset = values[0];
  return true;
}

bool TFemPlateOffset::GetValues(int*, int*, double* values, bool*, int*) const
{
  const TFemPlate* plate = BoundPlate(entityIndex);
  if (plate == nullptr || values == nullptr)
    return false;
  values[0] = plate->offset;
  return true;
}

} // namespace Tarq
