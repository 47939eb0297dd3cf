// Plane shape families: quadrilaterals and triangles.
#include <cmath>

#include "solver/elements/CoordSys.h"
#include "solver/elements/Shapes.h"

namespace Tarq {

namespace {

// The sums run component by component, so out may be the same array as a or b.
void Midpoint(const double* a, const double* b, double* out)
{
  for (int i = 0; i < 3; ++i)
    out[i] = (a[i] + b[i]) / 2.0;
}

// The angle is in radians, as std::sin and std::cos take it. An exact zero skips the rotation and
// leaves the frame as built, free of rounding.
void TurnByAngle(double* frame, double angle)
{
  if (angle != 0.0)
    RotateAxesAboutZ(frame, std::sin(angle), std::cos(angle));
}

// The GetEdge methods share this range check. The node list is replaced only when edge lies in
// 0..edges-1, so a refused edge leaves the caller's list as it was.
bool EdgeNodes(int edge, int edges, IntList& nodes, std::initializer_list<int> list)
{
  if (edge < 0 || edge >= edges)
    return false;
  nodes.values.assign(list);
  return true;
}

// One-dimensional quadratic Lagrange polynomials on the nodes -1, 0, 1.
double Quadratic(int node, double x)
{
  switch (node) {
  case -1:
    return x * (x - 1.0) / 2.0;
  case 0:
    return 1.0 - x * x;
  // Whatever is neither -1 nor 0 counts as node 1, so callers must pass one of the three node
  // positions.
  default:
    return x * (x + 1.0) / 2.0;
  }
}

// Derivative of Quadratic for the same node. Both switches must keep the same cases, or values and
// slopes would belong to different nodes.
double QuadraticSlope(int node, double x)
{
  switch (node) {
  case -1:
    return x - 0.5;
  case 0:
    return -2.0 * x;
  default:
    return x + 0.5;
  }
}

} // namespace

// ----------------------------------------------------------------- Q4

TFemShapeQ4::TFemShapeQ4() : TFemShape(4, 2, 2, 0)
{
  SetNodeNatural({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0});
}

// Bilinear products: the factors a and b are 2 at the node's own side and 0 at the opposite one.
// Node 0 at (-1, -1) gives 2 * 2 / 4 = 1, and at the centre the four values are 0.25.
void TFemShapeQ4::Evaluate(const double* p)
{
  const double xi = p[0], eta = p[1];
  for (int k = 0; k < 4; ++k) {
    const double* n = NodeNatural(k);
    const double a = 1.0 + xi * n[0], b = 1.0 + eta * n[1];
    ValueData()[k] = a * b / 4.0;
    SetDerivative(0, k, n[0] * b / 4.0);
    SetDerivative(1, k, n[1] * a / 4.0);
  }
}

bool TFemShapeQ4::GetEdge(int edge, TFemShape*& shape, IntList& nodes)
{
  // The modulo closes the contour: edge 3 joins nodes 3 and 0.
  if (!EdgeNodes(edge, 4, nodes, {edge, (edge + 1) % 4}))
    return false;
  shape = OwnedPart<TFemShapeBL2>(m_edgeShape);
  return true;
}

// The element centre and the midpoints of the sides 1-2 and 2-3 set the
// frame; the plate's material angle then turns it about its normal.
static bool QuadrilateralFrame(TFemShape& shape, const TMatrix& coordinates, double* frame, double angle)
{
  if (coordinates.Rows() != 3)
    return false;
  double x[4][3];
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 3; ++i)
      x[k][i] = coordinates(i, k);
  const double centre[3] = {0, 0, 0};
  // Evaluate overwrites the values and derivatives held by the shape, so a caller that still needs
  // those of another point must evaluate again after asking for the frame.
  shape.Evaluate(centre);
  double c[3] = {0, 0, 0};
  // The centre is interpolated with the shape's own functions, so a Q8 counts its midside nodes
  // too: the corners weigh -0.25 and the midsides 0.5, which add up to 1.
  for (int k = 0; k < shape.NodeCount(); ++k)
    for (int i = 0; i < 3; ++i)
      c[i] += shape.Value(k) * coordinates(i, k);
  double p[3], q[3];
  // These are taken from the straight lines between corners 1, 2 and 3, which works for Q4 and Q8
  // alike because both number their corners 0 to 3.
  Midpoint(x[1], x[2], p);
  Midpoint(x[2], x[3], q);
  BuildFrameFromPoints(frame, c, p, q);
  TurnByAngle(frame, angle);
  return true;
}

bool TFemShapeQ4::LocalFrame(double* frame, double angle)
{
  return QuadrilateralFrame(*this, NodeCoordinates(), frame, angle);
}

// ----------------------------------------------------------------- Q8

TFemShapeQ8::TFemShapeQ8() : TFemShape(8, 2, 2, 0)
{
  // Corners come first, then the midsides, with node k + 4 between corners k and k + 1. Evaluate
  // and GetEdge both rely on this order.
  SetNodeNatural({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0, 0, -1, 0, 1, 0, 0, 0, 1, 0, -1, 0, 0});
}

void TFemShapeQ8::Evaluate(const double* p)
{
  const double xi = p[0], eta = p[1];
  for (int k = 0; k < 8; ++k) {
    const double* n = NodeNatural(k);
    const double xk = n[0], ek = n[1];
    // The corner function is the bilinear product times a factor that vanishes at the two
    // neighbouring midsides. For node 0 at (0, -1), the factor is 0 + 1 - 1 = 0.
    if (k < 4) {
      const double a = 1.0 + xi * xk, b = 1.0 + eta * ek;
      ValueData()[k] = a * b * (xi * xk + eta * ek - 1.0) / 4.0;
      SetDerivative(0, k, xk * b * (2.0 * xi * xk + eta * ek) / 4.0);
      SetDerivative(1, k, ek * a * (xi * xk + 2.0 * eta * ek) / 4.0);
    } else if (xk == 0.0) {
      const double b = 1.0 + eta * ek;
      ValueData()[k] = (1.0 - xi * xi) * b / 2.0;
      // The 2 from differentiating xi squared cancels the division by 2.
      SetDerivative(0, k, -xi * b);
      SetDerivative(1, k, ek * (1.0 - xi * xi) / 2.0);
    } else {
      const double a = 1.0 + xi * xk;
      ValueData()[k] = a * (1.0 - eta * eta) / 2.0;
      SetDerivative(0, k, xk * (1.0 - eta * eta) / 2.0);
      SetDerivative(1, k, -eta * a);
    }
  }
}

bool TFemShapeQ8::GetEdge(int edge, TFemShape*& shape, IntList& nodes)
{
  // The midside node goes second, matching the end, middle, end order of TFemShapeBQ3.
  if (!EdgeNodes(edge, 4, nodes, {edge, edge + 4, (edge + 1) % 4}))
    return false;
  shape = OwnedPart<TFemShapeBQ3>(m_edgeShape);
  return true;
}

bool TFemShapeQ8::LocalFrame(double* frame, double angle)
{
  return QuadrilateralFrame(*this, NodeCoordinates(), frame, angle);
}

// ----------------------------------------------------------------- Q9

TFemShapeQ9::TFemShapeQ9() : TFemShape(9, 2, 2, 0)
{
  // Unlike Q8, the nodes run around the contour with corners at even numbers and midsides at odd
  // ones; the centre node is last.
  SetNodeNatural({-1, -1, 0, 0, -1, 0, 1, -1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, -1, 1, 0, -1, 0, 0, 0, 0, 0});
}

void TFemShapeQ9::Evaluate(const double* p)
{
  const double xi = p[0], eta = p[1];
  for (int k = 0; k < 9; ++k) {
    const double* n = NodeNatural(k);
    // The natural coordinates are exactly -1, 0 or 1, so the conversion loses nothing and selects
    // the polynomial for each direction.
    const int a = static_cast<int>(n[0]), b = static_cast<int>(n[1]);
    ValueData()[k] = Quadratic(a, xi) * Quadratic(b, eta);
    SetDerivative(0, k, QuadraticSlope(a, xi) * Quadratic(b, eta));
    SetDerivative(1, k, Quadratic(a, xi) * QuadraticSlope(b, eta));
  }
}

bool TFemShapeQ9::GetEdge(int edge, TFemShape*& shape, IntList& nodes)
{
  // Edge 3 gives 6, 7 and 8 % 8 = 0. The modulo is 8 because the centre node 8 lies on no edge.
  if (!EdgeNodes(edge, 4, nodes, {2 * edge, 2 * edge + 1, (2 * edge + 2) % 8}))
    return false;
  shape = OwnedPart<TFemShapeBQ3>(m_edgeShape);
  return true;
}

// Offers no frame: the call reports false and touches neither argument.
bool TFemShapeQ9::LocalFrame(double*, double)
{
  return false;
}

// ----------------------------------------------------------------- T3

TFemShapeT3::TFemShapeT3() : TFemShape(3, 2, 2, 0)
{
  SetNodeNatural({0, 0, 0, 1, 0, 0, 0, 1, 0});
}

void TFemShapeT3::Evaluate(const double* p)
{
  const double xi = p[0], eta = p[1];
  ValueData()[0] = 1.0 - xi - eta;
  ValueData()[1] = xi;
  ValueData()[2] = eta;
  // The functions are linear, so these slopes hold at every point of the triangle.
  const double dXi[3] = {-1, 1, 0}, dEta[3] = {-1, 0, 1};
  for (int k = 0; k < 3; ++k) {
    SetDerivative(0, k, dXi[k]);
    SetDerivative(1, k, dEta[k]);
  }
}

bool TFemShapeT3::GetEdge(int edge, TFemShape*& shape, IntList& nodes)
{
  if (!EdgeNodes(edge, 3, nodes, {edge, (edge + 1) % 3}))
    return false;
  shape = OwnedPart<TFemShapeBL2>(m_edgeShape);
  return true;
}

bool TFemShapeT3::LocalFrame(double* frame, double angle)
{
  // A plane triangle is accepted with two coordinate rows, whereas QuadrilateralFrame insists on
  // three.
  if (!HasCoordinateRows(2) && !HasCoordinateRows(3))
    return false;
  double x0[3], x1[3], x2[3], p[3];
  NodeCoordinate(0, x0);
  NodeCoordinate(1, x1);
  NodeCoordinate(2, x2);
  // The frame starts at node 0, not at the centroid; the middle of the opposite side and node 2
  // give the other two points.
  Midpoint(x1, x2, p);
  BuildFrameFromPoints(frame, x0, p, x2);
  TurnByAngle(frame, angle);
  return true;
}

// ----------------------------------------------------------------- T6

TFemShapeT6::TFemShapeT6() : TFemShape(6, 2, 2, 0)
{
  SetNodeNatural({0, 0, 0, 1, 0, 0, 0, 1, 0, 0.5, 0, 0, 0.5, 0.5, 0, 0, 0.5, 0});
}

void TFemShapeT6::Evaluate(const double* p)
{
  const double xi = p[0], eta = p[1];
  // The third area coordinate. It falls by one per unit of xi or eta, hence the minus signs and
  // the differences in the slopes below.
  const double l1 = 1.0 - xi - eta;
  double* v = ValueData();
  v[0] = l1 * (2.0 * l1 - 1.0);
  v[1] = xi * (2.0 * xi - 1.0);
  v[2] = eta * (2.0 * eta - 1.0);
  v[3] = 4.0 * l1 * xi;
  v[4] = 4.0 * xi * eta;
  v[5] = 4.0 * l1 * eta;
  // For example, v[3] = 4 l1 xi has the xi slope 4 (l1 - xi). At node 3, with l1 = xi = 0.5, the
  // value is 1 and this slope 0.
  const double dXi[6] = {1.0 - 4.0 * l1, 4.0 * xi - 1.0, 0.0, 4.0 * (l1 - xi), 4.0 * eta, -4.0 * eta};
  const double dEta[6] = {1.0 - 4.0 * l1, 0.0, 4.0 * eta - 1.0, -4.0 * xi, 4.0 * xi, 4.0 * (l1 - eta)};
  for (int k = 0; k < 6; ++k) {
    SetDerivative(0, k, dXi[k]);
    SetDerivative(1, k, dEta[k]);
  }
}

bool TFemShapeT6::GetEdge(int edge, TFemShape*& shape, IntList& nodes)
{
  // Node edge + 3 is the midside node of the edge, so edge 2 gives 2, 5, 0.
  if (!EdgeNodes(edge, 3, nodes, {edge, edge + 3, (edge + 1) % 3}))
    return false;
  shape = OwnedPart<TFemShapeBQ3>(m_edgeShape);
  return true;
}

bool TFemShapeT6::LocalFrame(double* frame, double angle)
{
  // Without two or three coordinate rows there is nothing to build from;
  // the frame is left as it was.
  if (!HasCoordinateRows(2) && !HasCoordinateRows(3))
    return true;
  double x0[3], x2[3], x4[3];
  NodeCoordinate(0, x0);
  NodeCoordinate(2, x2);
  NodeCoordinate(4, x4);
  // Node 4 already lies on the side between nodes 1 and 2, so its stored position takes the place
  // of the midpoint that T3 computes.
  BuildFrameFromPoints(frame, x0, x4, x2);
  TurnByAngle(frame, angle);
  return true;
}

} // namespace Tarq
