/*
 * Hands a solid element's face support to the integrator and turns a pressure or shear on one face
 * into nodal forces. The load path finds the bound brick, its shape and the shape of the loaded
 * face, gives that face shape its node coordinates, integrates over the face and scatters three
 * force components per node. The exits that report failure all come before the scatter, so a false
 * result leaves the right-hand side and the known values untouched.
 */
#include "solver/elements/BrickAttributes.h"

#include <cmath>
#include <memory>
#include <vector>

#include "solver/elements/CoordSys.h"
#include "solver/elements/DenseMatrix.h"
#include "solver/elements/ElementDoF.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/IntegrPoint.h"
#include "solver/elements/ModelLookup.h"
#include "solver/elements/Shape.h"
#include "solver/integrators/ElementIntegrator.h"

namespace Tarq {

bool TFemBrickSupport::ApplyToIntegrator(TFemElementIntegrator* integrator)
{
  if (integrator == nullptr)
    return false;
  integrator->SetFaceSupport(face, stiffness);
  return true;
}

bool TFemBrickFaceForce::Matches(int sub, int kase) const
{
  return sub == Face() && kase == loadCase;
}

bool TFemBrickFaceForce::AddToSystem(TSolMatrix*, TMatrix& rhs, TMatrix& known)
{
  const int type = LoadType();
  if (type != kPressure && type != kShear)
    return true;
  const TFemBrick* brick = BoundBrick(entityIndex);
  TFemShape* shape =
      brick != nullptr && brick->dof != nullptr ? brick->dof->FindFieldShape(kPrimaryField) : nullptr;
  TFemShape* faceShape = nullptr;
  IntList faceNodes;
  if (shape == nullptr || !shape->GetFace(Face(), faceShape, faceNodes) || faceShape == nullptr)
    return false;
  const int n = faceNodes.Count();
  std::vector<int> nodes(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    const TFemNode* node = brick->GetNode(faceNodes[k]);
    if (node == nullptr)
      return false;
    // faceNodes numbers the nodes within the brick, while the scatter below takes the entries of
    // the brick's own node list.
    nodes[k] = brick->nodes[faceNodes[k]];
    const double p[3] = {node->x, node->y, node->z};
    faceShape->SetNodeCoordinate(p, k, 3);
  }
  // Three or six nodes make a triangular face; other counts are integrated as a quadrilateral.
  const bool triangle = n == 3 || n == 6;
  const std::unique_ptr<TFemIntegrPoint> rule =
      triangle ? std::unique_ptr<TFemIntegrPoint>(std::make_unique<TFemTriangPoint>(2, 2))
               : std::unique_ptr<TFemIntegrPoint>(std::make_unique<TFemGaussPoint>(2, 2, 0));

  // Differentiates the position along the two face parameters. Evaluate must have run for the
  // point first, since the derivatives are read from the face shape.
  auto tangents = [&](double* t1, double* t2) {
    const TMatrix& x = faceShape->NodeCoordinates();
    const TMatrix& d = faceShape->Derivatives();
    for (int j = 0; j < 3; ++j) {
      t1[j] = t2[j] = 0.0;
      for (int k = 0; k < n; ++k) {
        t1[j] += d(0, k) * x(j, k);
        t2[j] += d(1, k) * x(j, k);
      }
    }
  };
  double t1[3], t2[3], d[3] = {0, 0, 0}, e[3] = {0, 0, 0};
  if (type == kShear) {
    const double centre[3] = {triangle ? 1.0 / 3.0 : 0.0, triangle ? 1.0 / 3.0 : 0.0, 0.0};
    faceShape->Evaluate(centre);
    tangents(t1, t2);
    // d follows t1, and e is t2 less its part along d: t1 = (2,0,0) and t2 = (1,3,0) give d =
    // (1,0,0) and e = (0,1,0).
    NormalizedCopy(t1, d);
    const double along = d[0] * t2[0] + d[1] * t2[1] + d[2] * t2[2];
    for (int j = 0; j < 3; ++j)
      e[j] = t2[j] - along * d[j];
    NormalizeVector3D(e);
  }
  std::vector<double> forces(static_cast<size_t>(3 * n), 0.0);
  for (int p = 0; p < rule->Count(); ++p) {
    const double w = rule->GetWeight(p);
    double normal[3];
    faceShape->Evaluate(rule->GetPoint(p));
    tangents(t1, t2);
    CrossProduct(t1, t2, normal);
    // h is the area scale at the point. The pressure term uses the unnormalised normal, which
    // carries h already; the shear directions have unit length, so that term multiplies by h.
    const double h = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    for (int k = 0; k < n; ++k)
      for (int j = 0; j < 3; ++j)
        forces[3 * k + j] += type == kPressure
                                 ? w * faceShape->Value(k) * values[0] * normal[j]
                                 : w * h * faceShape->Value(k) * (values[0] * d[j] - values[1] * e[j]);
  }
  // The known values lose the loads too, so that the reactions of
  // restrained face nodes include them.
  for (int k = 0; k < n; ++k)
    ScatterNodeForce(nodes[k], &forces[3 * k], loadCase, rhs, &known);
  return true;
}

} // namespace Tarq
