/*
 * Builds the matrices, thermal loads and prestress loads of a four-node shell whose drilling
 * rotations act through side functions. Prepare binds the element, sets up the local frame and
 * fills the point tables that the stiffness and load methods read afterwards. Shape values at the
 * rule points are kept in TRuleEvaluations and reused from one element to the next while shape and
 * rule stay the same. Shape objects hold the state of their last evaluation, so the code that
 * reads kept values also puts a shape back to the state that direct evaluation would have left.
 * Foundation and edge supports are added to the bending and membrane parts after the point loop.
 */
#include "solver/integrators/Shell4Integrator.h"

#include <algorithm>
#include <cmath>

#include "solver/core/FemCases.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/ElementDoF.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/MatrixCache.h"
#include "solver/elements/PlateAttributes.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/Property.h"
#include "solver/elements/Shapes.h"
#include "solver/integrators/ShellParts.h"

namespace Tarq {

namespace {

constexpr int kNodes = 4;
// A node farther than this from the mean plane makes the element warped.
constexpr double kWarpLimit = 1.1920928955078125e-7;

} // namespace

// ------------------------------------------------------ side functions

TFemShapeInPlane4::TFemShapeInPlane4() : TFemShape(4, 2, 2, 0)
{
  SetNodeNatural({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0});
}

void TFemShapeInPlane4::Evaluate(const double* p)
{
  const double xi = p[0], eta = p[1];
  double* v = ValueData();
  // Function k belongs to the side that ends at node k: v[0] lives on ξ = -1, between nodes 3 and
  // 0, where it reaches 2 at the middle. All four vanish at the four corners, so they leave the
  // nodal displacements alone.
  v[0] = (1.0 - xi) * (1.0 - eta * eta);
  v[1] = (1.0 - eta) * (1.0 - xi * xi);
  v[2] = (1.0 + xi) * (1.0 - eta * eta);
  v[3] = (1.0 + eta) * (1.0 - xi * xi);
  const double dXi[4] = {-(1.0 - eta * eta), -2.0 * xi * (1.0 - eta), 1.0 - eta * eta,
                         -2.0 * xi * (1.0 + eta)};
  const double dEta[4] = {-2.0 * eta * (1.0 - xi), -(1.0 - xi * xi), -2.0 * eta * (1.0 + xi), 1.0 - xi * xi};
  for (int k = 0; k < 4; ++k) {
    SetDerivative(0, k, dXi[k]);
    SetDerivative(1, k, dEta[k]);
  }
}

// ------------------------------------------------------- rule points

void TRuleEvaluations::Fit(TFemShape& shape, const TFemIntegrPoint& rule)
{
  // Each point has three coordinates, whatever the dimension of the rule.
  const size_t coordinates = 3 * static_cast<size_t>(rule.Count());
  const double* points = rule.GetPoint(0);
  // The address alone does not identify a shape, since a new object can be placed where an old one
  // was, so its type is compared too. The points are compared by value, because a different rule
  // may have the same count.
  if (&shape == m_shape && typeid(shape) == *m_type && m_points.size() == coordinates &&
      std::equal(m_points.begin(), m_points.end(), points))
    return;
  m_shape = &shape;
  m_type = &typeid(shape);
  m_points.assign(points, points + coordinates);
  m_size = static_cast<size_t>(shape.EvaluationSize());
  m_functions = shape.FunctionCount();
  m_saved.resize(m_size * static_cast<size_t>(rule.Count()));
  // This evaluates the shape and leaves it at the last point, whereas the early return above
  // leaves it untouched. A caller that relies on the shape's state must therefore call Load
  // afterwards.
  for (int i = 0; i < rule.Count(); ++i) {
    shape.Evaluate(rule.GetPoint(i));
    shape.SaveEvaluation(m_saved.data() + static_cast<size_t>(i) * m_size);
  }
}

// ------------------------------------------------------------- binding

TFemQuad4Integrator::TFemQuad4Integrator() : m_sideShape(std::make_unique<TFemShapeInPlane4>()) {}

TFemQuad4Integrator::~TFemQuad4Integrator() = default;

bool TFemQuad4Integrator::Prepare(TFemElement* element, TFemProblem* problem)
{
  m_serendipity = SharedShapes().q8;
  if (!BindShell(element, problem, m_serendipity != nullptr))
    return false;

  const TFemIntegrPoint& rule = *StiffnessRule();
  const int count = rule.Count();
  GrowShellTables(count);
  BuildLocalFrame();
  ApplyEccentricity();
  FormElasticityMatrix();
  // The side factors that the membrane matrices need are set in this call, so it has to come
  // before the loop.
  if (!ComputeDkqCoefficients()) {
    Unbind();
    return false;
  }
  // The shapes are read from the kept values and left as the last point
  // leaves them.
  TFemShape* shapes[3] = {m_mainShape, m_serendipity, m_sideShape.get()};
  for (int s = 0; s < 3; ++s)
    m_pointShapes[s].Fit(*shapes[s], rule);
  const TRuleEvaluations &main = m_pointShapes[0], &serendipity = m_pointShapes[1];
  const int functions = m_mainShape->FunctionCount();
  bool formed = true;
  int i = 0;
  for (; i < count; ++i) {
    m_factors[i] = ComputeLocalJacobianFrom(main.Derivatives(i, 0), main.Derivatives(i, 1), functions, m_G[i],
                                            m_inverseJacobians[i]);
    // False for zero, negative and NaN factors alike. The loop breaks instead of returning so that
    // the shapes are still restored below.
    formed = m_factors[i] > 0.0;
    if (!formed)
      break;
    FormMembraneStrainMatrix(i);
    FormBendingStrainMatrix(i, serendipity.Derivatives(i, 0), serendipity.Derivatives(i, 1));
    FormShapeMatrix(m_N[i], main.At(i));
  }
  // After a full loop over 4 points i is 4 and the last point is 3; after a break at the second
  // point both are 1.
  const int last = std::min(i, count - 1);
  for (int s = 0; s < 3; ++s)
    m_pointShapes[s].Load(*shapes[s], last);
  if (!formed) {
    Unbind();
    return false;
  }
  // It sums over the matrices of every point, so it can only run once the loop has filled them
  // all.
  CorrectDrillingStrains();
  return true;
}

void TFemQuad4Integrator::ApplyEccentricity()
{
  // Formed once per binding, so that stiffness, loads and strains all see
  // the same mid-surface however often they are formed.
  const auto* plate = dynamic_cast<const TFemPlate*>(m_element);
  // An element that is not a TFemPlate counts as having no offset.
  const double offset = plate != nullptr ? plate->offset : 0.0;
  const bool warped = std::fabs(m_local[0][2]) > kWarpLimit;
  if (offset == 0.0 && !warped)
    return;
  // Mid-surface u = u + c θy and v = v - c θx at each node: c is the
  // offset, or minus the node's height above the mean plane when warped.
  for (int n = 0; n < kNodes; ++n)
    ShiftMidSurface(n, warped ? -m_local[n][2] : offset);
}

bool TFemQuad4Integrator::ComputeDkqCoefficients()
{
  if (!ComputeKirchhoffCoefficients())
    return false;
  for (int s = 0; s < kNodes; ++s) {
    const int t = (s + 1) % kNodes;
    const double x = m_local[s][0] - m_local[t][0], y = m_local[s][1] - m_local[t][1];
    // The side from (0,0) to (2,0) has x = -2, y = 0 and l = 2. Its normal is (0, -1), which makes
    // m_ss -0.125 and m_cs practically zero. Clockwise nodes would turn the normals inward.
    const double l = std::sqrt(x * x + y * y);
    // (cos, sin) of the outward normal of a side of counterclockwise nodes.
    const double alpha = std::atan2(x, -y);
    m_cs[s] = l / 16.0 * std::cos(alpha);
    m_ss[s] = l / 16.0 * std::sin(alpha);
  }
  return true;
}

void TFemQuad4Integrator::FormMembraneStrainMatrix(int i)
{
  // The side functions' derivatives in local axes.
  const TMatrix& inverse = m_inverseJacobians[i];
  double side[2][kNodes];
  for (int r = 0; r < 2; ++r) {
    const double row[2] = {inverse(r, 0), inverse(r, 1)};
    MultiplyRowOf2(row, m_pointShapes[2].Derivatives(i, 0), m_pointShapes[2].Derivatives(i, 1), kNodes,
                   side[r]);
  }
  const TMatrix& g = m_G[i];
  TMatrix& bm = m_membrane[i];
  FitShape(bm, 3, kPartFreedoms);
  for (int k = 0; k < kNodes; ++k) {
    // Side k runs from node k to the next one, and side function k lies on the previous side. A
    // node's rotation therefore acts on the two sides that meet there, with opposite signs.
    const int previous = (k + 3) % kNodes, next = (k + 1) % kNodes;
    double a[2], s[2];
    for (int r = 0; r < 2; ++r) {
      a[r] = side[r][k] * m_cs[previous] - side[r][next] * m_cs[k];
      s[r] = side[r][k] * m_ss[previous] - side[r][next] * m_ss[k];
    }
    // All nine entries of a node's block are assigned, zeros included, so nothing remains of an
    // earlier element in a reused matrix.
    bm(0, 3 * k) = g(0, k);
    bm(0, 3 * k + 1) = 0.0;
    bm(0, 3 * k + 2) = a[0];
    bm(1, 3 * k) = 0.0;
    bm(1, 3 * k + 1) = g(1, k);
    bm(1, 3 * k + 2) = s[1];
    bm(2, 3 * k) = g(1, k);
    bm(2, 3 * k + 1) = g(0, k);
    // The shear adds the y derivative of the first displacement, from the cosine factors, and the
    // x derivative of the second, from the sine factors.
    bm(2, 3 * k + 2) = a[1] + s[0];
  }
}

void TFemQuad4Integrator::CorrectDrillingStrains()
{
  // The drilling columns lose their mean over the element, so that the
  // rotations add no constant strain. The other columns would lose +0,
  // which leaves them as they are.
  const TFemIntegrPoint& rule = *StiffnessRule();
  double mean[3][kNodes] = {};
  double area = 0.0;
  for (int i = 0; i < rule.Count(); ++i) {
    area += m_factors[i];
    const double w = rule.GetWeight(i) * m_factors[i];
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < kNodes; ++k)
        mean[r][k] += w * m_membrane[i](r, 3 * k + 2);
  }
  const double scale = 1.0 / area;
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < kNodes; ++k)
      mean[r][k] = scale * mean[r][k];
  for (int i = 0; i < rule.Count(); ++i)
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < kNodes; ++k)
        m_membrane[i](r, 3 * k + 2) = m_membrane[i](r, 3 * k + 2) - mean[r][k];
}

// ------------------------------------------------------------ matrices

void TFemQuad4Integrator::AddFoundationStiffness(TMatrix& kb)
{
  // The area factor as SurfaceMeasure forms it, from the shape's values at
  // the rule's points kept once.
  m_foundationShapes.Fit(*m_mainShape, m_foundationRule);
  const int functions = m_mainShape->FunctionCount();
  for (int q = 0; q < m_foundationRule.Count(); ++q) {
    // The kept values of a point are laid out as the functions, then their ξ derivatives, then
    // their η derivatives, each block `functions` long.
    const double* values = m_foundationShapes.At(q);
    const double* d0 = values + functions;
    const double* d1 = values + 2 * functions;
    double t1[3] = {0, 0, 0}, t2[3] = {0, 0, 0}, n[3];
    for (int k = 0; k < kNodes; ++k)
      for (int i = 0; i < 3; ++i) {
        t1[i] += d0[k] * m_local[k][i];
        t2[i] += d1[k] * m_local[k][i];
      }
    CrossProduct(t1, t2, n);
    // The length of the cross product of the two tangents is the area per unit of natural area. A
    // square of side 4 has tangents of length 2, so the factor is 4. The z components take part
    // too.
    const double area = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double c = m_foundationRule.GetWeight(q) * m_foundationModulus * area;
    // The foundation acts on the first of a node's three bending freedoms only, the transverse
    // displacement.
    for (int i = 0; i < kNodes; ++i)
      for (int j = 0; j < kNodes; ++j)
        kb(3 * i, 3 * j) += c * values[i] * values[j];
  }
  // As the last point's SurfaceMeasure left the shape.
  m_foundationShapes.Load(*m_mainShape, m_foundationRule.Count() - 1);
}

void TFemQuad4Integrator::AddEdgeSupportStiffness(TMatrix& km)
{
  const double thickness = PlateProperty()->membraneThickness;
  // The side measure below takes the nodes as one flat array of x, y, z triples, in global rather
  // than local coordinates; lengths are the same in both.
  double global[3 * kNodes];
  for (int k = 0; k < kNodes; ++k)
    for (int c = 0; c < 3; ++c)
      global[3 * k + c] = m_coordinates(k, c);
  // Only the first four of the edge support values can act on this element, one per side. Sides
  // without a stiffness or without exactly two nodes are passed over.
  for (int s = 0; s < kNodes; ++s) {
    const double stiffness = m_edgeSupports[s];
    TFemShape* side = nullptr;
    IntList sideNodes;
    if (stiffness == 0.0 || !m_mainShape->GetEdge(s, side, sideNodes) || sideNodes.Count() != 2)
      continue;
    // The side's nodes in the element's natural coordinates, and the unit
    // natural direction along it.
    double natural[6], direction[3] = {0, 0, 0};
    for (int j = 0; j < 2; ++j)
      std::copy(m_mainShape->NodeNatural(sideNodes[j]), m_mainShape->NodeNatural(sideNodes[j]) + 3,
                natural + 3 * j);
    SubtractPoints(natural + 3, natural, direction);
    NormalizeVector3D(direction);
    const TFemGaussPoint rule(side->Continuity() + 2, 0, 0);
    const double along[3] = {1, 0, 0};
    for (int q = 0; q < rule.Count(); ++q) {
      double point[3], mapped[3], naturalFactor = 0.0, globalFactor = 0.0;
      // Two mappings in a row: the side's own parameter to the element's natural coordinates, then
      // those to space. The product of both factors turns the rule's weight into a length. The
      // second call also has to come before the Value calls below, which read the main shape at
      // the mapped point.
      side->EdgeMeasure(natural, 2, rule.GetPoint(q), along, point, naturalFactor, nullptr);
      m_mainShape->EdgeMeasure(global, kNodes, point, direction, mapped, globalFactor, nullptr);
      const double c = rule.GetWeight(q) * stiffness * thickness * naturalFactor * globalFactor;
      for (int a = 0; a < kNodes; ++a)
        for (int b = 0; b < kNodes; ++b) {
          const double m = c * m_mainShape->Value(a) * m_mainShape->Value(b);
          // Both in-plane directions get the same stiffness, so the result does not depend on how
          // the side is turned; the rotation freedom gets none.
          km(3 * a, 3 * b) += m;
          km(3 * a + 1, 3 * b + 1) += m;
        }
    }
  }
}

bool TFemQuad4Integrator::FormPartStiffness(bool membrane)
{
  const TFemIntegrPoint& rule = *StiffnessRule();
  const double tm = PlateProperty()->membraneThickness;
  m_kb.Resize(kPartFreedoms, kPartFreedoms);
  m_km.Resize(kPartFreedoms, kPartFreedoms);
  for (int i = 0; i < rule.Count(); ++i) {
    const double w = rule.GetWeight(i) * m_factors[i];
    AddCongruent(m_bending[i], m_Db, w, m_kb);
    if (membrane)
      AddCongruent(m_membrane[i], m_Dm, w * tm, m_km);
  }
  // The foundation has a rule of its own, so it is summed apart from the loop above.
  if (m_foundationModulus != 0.0)
    AddFoundationStiffness(m_kb);
  // Edge supports belong to the membrane part and are left out together with it.
  if (membrane)
    AddEdgeSupportStiffness(m_km);
  return true;
}

// --------------------------------------------------------------- loads

bool TFemQuad4Integrator::FormThermalLoadAtPoint(int point, const TVector& temperatures, TVector& out)
{
  out.Resize(kPartFreedoms);
  const TPlateElasticProperty* plate = PlateProperty();
  const double mean = ResultPointTemperature(point, temperatures);
  const double strain[3] = {plate->expansion * mean, plate->expansion * mean, 0.0};
  // The elasticity matrix turns the free expansion into stress, and the transposed strain matrix
  // turns that into nodal forces. Weight, area factor and thickness are not in it.
  AddTransposedProduct(m_membrane[point], &m_Dm, strain, 1.0, out.Data());
  return true;
}

double TFemQuad4Integrator::ResultPointTemperature(int, const TVector& differences)
{
  // The point is ignored: at the centre each of the four bilinear values is 1/4, so differences of
  // 10, 20, 30 and 40 give 25 everywhere. The main shape stays evaluated at the centre afterwards.
  const double centre[3] = {0, 0, 0};
  m_mainShape->Evaluate(centre);
  double mean = 0.0;
  for (int j = 0; j < kNodes && j < differences.Length(); ++j)
    mean += m_mainShape->Value(j) * differences[j];
  return mean;
}

bool TFemQuad4Integrator::FormPrestressLoad(const double* prestress, TMatrix& load, TMatrix* nodalForces,
                                            int column)
{
  // Without prestress values the load is left as it was.
  if (prestress == nullptr)
    return false;
  const double sigma[3] = {-prestress[0], -prestress[1], 0.0};
  const double tm = PlateProperty()->membraneThickness;
  const TFemIntegrPoint& rule = *StiffnessRule();
  double fm[kPartFreedoms] = {};
  // The values are stresses already, so no elasticity matrix is passed. The thickness has to enter
  // here, since the strain matrices do not contain it.
  for (int i = 0; i < rule.Count(); ++i)
    AddTransposedProduct(m_membrane[i], nullptr, sigma, rule.GetWeight(i) * m_factors[i] * tm, fm);
  TVector local;
  // The twelve membrane values go to their places in the full element vector before it is added to
  // the load.
  PlacePart(fm, kPartFreedoms, MembranePosition, local);
  AddLocalVector(local, load, column, nodalForces);
  return true;
}

// ------------------------------------------------------------- results

} // namespace Tarq
