// Solid and line shape families, the elastic-foundation beam shape and the
// shared instances.
#include <cmath>

#include "solver/elements/Shapes.h"

namespace Tarq {

namespace {

// Rows have room for four nodes, and count says how many are used, so the padding zero of a
// triangular row never reaches the list. A face out of range leaves nodes unchanged.
bool FaceNodes(int face, int faces, const int (*table)[4], int count, IntList& nodes)
{
  if (face < 0 || face >= faces)
    return false;
  nodes.values.assign(table[face], table[face] + count);
  return true;
}

// CreateSharedShapes fills this set, DeleteSharedShapes resets it, and SharedShapes gives read
// access to it.
SharedShapeSet g_shared;

} // namespace

// ----------------------------------------------------------------- H8

TFemShapeH8::TFemShapeH8() : TFemShape(8, 3, 3, 0)
{
  SetNodeNatural({-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1});
}

// Trilinear products. At a node's own corner the three factors are 2, giving 8 / 8 = 1; at the
// centre the values are 1/8.
void TFemShapeH8::Evaluate(const double* p)
{
  for (int k = 0; k < 8; ++k) {
    const double* n = NodeNatural(k);
    const double a = 1.0 + p[0] * n[0], b = 1.0 + p[1] * n[1], c = 1.0 + p[2] * n[2];
    ValueData()[k] = a * b * c / 8.0;
    SetDerivative(0, k, n[0] * b * c / 8.0);
    SetDerivative(1, k, n[1] * a * c / 8.0);
    SetDerivative(2, k, n[2] * a * b / 8.0);
  }
}

bool TFemShapeH8::GetFace(int face, TFemShape*& shape, IntList& nodes)
{
  // Each row runs counter-clockwise seen from outside, so the normal by the right-hand rule points
  // out of the solid. Face 0 goes 3, 2, 1, 0: first along +x, then along -y, which gives -z.
  static const int kFaces[6][4] = {{3, 2, 1, 0}, {5, 1, 2, 6}, {6, 7, 4, 5},
                                   {7, 3, 0, 4}, {6, 2, 3, 7}, {4, 0, 1, 5}};
  if (!FaceNodes(face, 6, kFaces, 4, nodes))
    return false;
  shape = OwnedPart<TFemShapeQ4>(m_faceShape);
  return true;
}

// ----------------------------------------------------------------- TH4

TFemShapeTH4::TFemShapeTH4() : TFemShape(4, 3, 3, 0)
{
  SetNodeNatural({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
}

void TFemShapeTH4::Evaluate(const double* p)
{
  ValueData()[0] = 1.0 - p[0] - p[1] - p[2];
  ValueData()[1] = p[0];
  ValueData()[2] = p[1];
  ValueData()[3] = p[2];
  for (int d = 0; d < 3; ++d) {
    SetDerivative(d, 0, -1.0);
    // Node k is the corner on axis k - 1, so its function has slope 1 along that axis and 0 along
    // the others.
    for (int k = 1; k < 4; ++k)
      SetDerivative(d, k, k == d + 1 ? 1.0 : 0.0);
  }
}

bool TFemShapeTH4::GetFace(int face, TFemShape*& shape, IntList& nodes)
{
  // The order again makes the normals point outward. The fourth entry of each row is padding that
  // the count of 3 leaves out.
  static const int kFaces[4][4] = {{0, 2, 1}, {3, 2, 0}, {3, 0, 1}, {3, 1, 2}};
  if (!FaceNodes(face, 4, kFaces, 3, nodes))
    return false;
  shape = OwnedPart<TFemShapeT3>(m_faceShape);
  return true;
}

// ----------------------------------------------------------------- H20

namespace {
// Face zeta = -1 around, the middle layer, face zeta = +1 around.
const double kH20Nodes[20][3] = {{-1, -1, -1}, {0, -1, -1}, {1, -1, -1}, {1, 0, -1},  {1, 1, -1},
                                 {0, 1, -1},   {-1, 1, -1}, {-1, 0, -1}, {-1, -1, 0}, {1, -1, 0},
                                 {1, 1, 0},    {-1, 1, 0},  {-1, -1, 1}, {0, -1, 1},  {1, -1, 1},
                                 {1, 0, 1},    {1, 1, 1},   {0, 1, 1},   {-1, 1, 1},  {-1, 0, 1}};
} // namespace

TFemShapeH20::TFemShapeH20() : TFemShape(20, 3, 3, 0) {}

// Node positions are read from kH20Nodes, not through NodeNatural. Each node gets one factor f per
// axis with its slope g, and the product rule joins them.
void TFemShapeH20::Evaluate(const double* p)
{
  for (int k = 0; k < 20; ++k) {
    const double* n = kH20Nodes[k];
    double f[3], g[3];
    // Stays -1 for a corner; a midside node has exactly one zero coordinate in the table. This
    // decides between the two formulas below.
    int zeroAxis = -1;
    for (int d = 0; d < 3; ++d) {
      if (n[d] == 0.0) {
        zeroAxis = d;
        f[d] = 1.0 - p[d] * p[d];
        g[d] = -2.0 * p[d];
      } else {
        f[d] = 1.0 + p[d] * n[d];
        g[d] = n[d];
      }
    }
    if (zeroAxis < 0) {
      // At the corner itself s = 3 - 2 = 1 and the product is 8, so the value is 1. At an adjacent
      // midside node s = 2 - 2 = 0.
      const double s = p[0] * n[0] + p[1] * n[1] + p[2] * n[2] - 2.0;
      const double product = f[0] * f[1] * f[2];
      ValueData()[k] = product * s / 8.0;
      // Both the product and s depend on the coordinate: the first term differentiates the
      // product, the second s, whose slope is n[d].
      for (int d = 0; d < 3; ++d)
        SetDerivative(d, k, (g[d] * f[(d + 1) % 3] * f[(d + 2) % 3] * s + product * n[d]) / 8.0);
    } else {
      // The quadratic factor is 1 and the other two are 2 at the node itself, hence the division
      // by 4.
      ValueData()[k] = f[0] * f[1] * f[2] / 4.0;
      for (int d = 0; d < 3; ++d)
        SetDerivative(d, k, g[d] * f[(d + 1) % 3] * f[(d + 2) % 3] / 4.0);
    }
  }
}

// ----------------------------------------------------------------- W6

TFemShapeW6::TFemShapeW6() : TFemShape(6, 3, 3, 0)
{
  SetNodeNatural({0, 0, -1, 1, 0, -1, 0, 1, -1, 0, 0, 1, 1, 0, 1, 0, 1, 1});
}

// Each function is a triangle function times a linear function of the third coordinate. Nodes 0 to
// 2 form the layer at -1, nodes 3 to 5 the layer at +1.
void TFemShapeW6::Evaluate(const double* p)
{
  const double tri[3] = {1.0 - p[0] - p[1], p[0], p[1]};
  const double dXi[3] = {-1, 1, 0}, dEta[3] = {-1, 0, 1};
  for (int layer = 0; layer < 2; ++layer) {
    const double sign = layer == 0 ? -1.0 : 1.0;
    // The layer weight is 1 on the layer's own triangle, 0 on the other one and 0.5 halfway.
    const double h = (1.0 + sign * p[2]) / 2.0;
    for (int k = 0; k < 3; ++k) {
      const int node = 3 * layer + k;
      ValueData()[node] = tri[k] * h;
      SetDerivative(0, node, dXi[k] * h);
      SetDerivative(1, node, dEta[k] * h);
      SetDerivative(2, node, tri[k] * sign / 2.0);
    }
  }
}

bool TFemShapeW6::GetFace(int face, TFemShape*& shape, IntList& nodes)
{
  // Faces 0 and 2 are the triangles, and the test below must agree with this table. The orders
  // give outward normals, as for H8.
  static const int kFaces[5][4] = {{0, 2, 1}, {3, 0, 1, 4}, {3, 4, 5}, {5, 2, 0, 3}, {4, 1, 2, 5}};
  const bool triangle = face == 0 || face == 2;
  if (!FaceNodes(face, 5, kFaces, triangle ? 3 : 4, nodes))
    return false;
  // The two kinds of face use separate members, so a triangle and a quadrilateral can be held side
  // by side.
  if (triangle)
    shape = OwnedPart<TFemShapeT3>(m_secondFaceShape);
  else
    shape = OwnedPart<TFemShapeQ4>(m_faceShape);
  return true;
}

// ----------------------------------------------------------------- lines

TFemShapeBL2::TFemShapeBL2() : TFemShape(2, 1, 1, 0)
{
  SetNodeNatural({-1, 0, 0, 1, 0, 0});
}

void TFemShapeBL2::Evaluate(const double* p)
{
  ValueData()[0] = (1.0 - p[0]) / 2.0;
  ValueData()[1] = (1.0 + p[0]) / 2.0;
  SetDerivative(0, 0, -0.5);
  SetDerivative(0, 1, 0.5);
}

TFemShapeBQ3::TFemShapeBQ3() : TFemShape(3, 1, 1, 0)
{
  // The middle node is second, the order in which the Q8, Q9 and T6 edge lists name their nodes.
  SetNodeNatural({-1, 0, 0, 0, 0, 0, 1, 0, 0});
}

void TFemShapeBQ3::Evaluate(const double* p)
{
  const double x = p[0];
  ValueData()[0] = -x * (1.0 - x) / 2.0;
  ValueData()[1] = 1.0 - x * x;
  ValueData()[2] = x * (1.0 + x) / 2.0;
  SetDerivative(0, 0, x - 0.5);
  SetDerivative(0, 1, -2.0 * x);
  SetDerivative(0, 2, x + 0.5);
}

TFemShapeBC2::TFemShapeBC2() : TFemShape(2, 2, 1, 1)
{
  SetNodeNatural({-1, 0, 0, 1, 0, 0});
}

// Cubic Hermite functions in the order value and slope at -1, then value and slope at +1. At x =
// -1, m = 2 and q = 0, so the first is 4 * 1 / 4 = 1 and the others are 0.
void TFemShapeBC2::Evaluate(const double* p)
{
  const double x = p[0];
  const double m = 1.0 - x, q = 1.0 + x;
  ValueData()[0] = m * m * (2.0 + x) / 4.0;
  // The slope functions have unit slope with respect to x in -1..1, not to a length along the
  // beam.
  ValueData()[1] = m * m * q / 4.0;
  ValueData()[2] = q * q * (2.0 - x) / 4.0;
  ValueData()[3] = -q * q * m / 4.0;
  SetDerivative(0, 0, -3.0 * (1.0 - x * x) / 4.0);
  SetDerivative(0, 1, -m * (1.0 + 3.0 * x) / 4.0);
  SetDerivative(0, 2, 3.0 * (1.0 - x * x) / 4.0);
  SetDerivative(0, 3, -q * (1.0 - 3.0 * x) / 4.0);
}

// ----------------------------------------------------------- Winkler2

// The functions are combinations of F1 = cosh cos, F2 = cosh sin,
// F3 = sinh cos and F4 = sinh sin of lambda x. Differentiation maps the
// coefficients (c1, c2, c3, c4) to lambda (c2 + c3, c4 - c1, c1 + c4, c2 - c3).
namespace {

void Differentiate(const double* c, double lambda, double* out)
{
  // The results are collected first because Evaluate passes the same array as c and out.
  const double r[4] = {lambda * (c[1] + c[2]), lambda * (c[3] - c[0]), lambda * (c[0] + c[3]),
                       lambda * (c[1] - c[2])};
  for (int k = 0; k < 4; ++k)
    out[k] = r[k];
}

// These four span the solutions of w'''' = -4 lambda^4 w, the unloaded beam on an elastic
// foundation, so their combinations satisfy it exactly.
void Basis(double lambda, double x, double* f)
{
  const double ch = std::cosh(lambda * x), sh = std::sinh(lambda * x);
  const double c = std::cos(lambda * x), s = std::sin(lambda * x);
  f[0] = ch * c;
  f[1] = ch * s;
  f[2] = sh * c;
  f[3] = sh * s;
}

} // namespace

TFemShapeWinkler2::TFemShapeWinkler2() : TFemShape(2, 2, 3, -1)
{
  SetNodeNatural({0, 0, 0, 1, 0, 0});
}

// Must succeed before Evaluate can give the functions of a beam, as it computes the coefficients
// used there. Both lambda and length have to be positive for that.
void TFemShapeWinkler2::SetParameters(double lambda, double length)
{
  m_lambda = lambda;
  m_length = length;
  // The natural coordinate is the distance along the beam, from 0 to length, not -1 to 1.
  SetNodeNatural({0, 0, 0, length, 0, 0});
  if (lambda <= 0.0 || length <= 0.0)
    return;
  // Conditions on a combination c: w(0), w'(0), w(L), w'(L). Row r of the
  // condition matrix maps the coefficients to condition r; its inverse
  // gives the four functions (column j: unit value of condition j).
  TMatrix conditions(4, 4);
  double f0[4], fL[4];
  // At x = 0 the basis is (1, 0, 0, 0), so row 0 of the conditions becomes (1, 0, 0, 0) and row 1
  // becomes (0, lambda, lambda, 0).
  Basis(lambda, 0.0, f0);
  Basis(lambda, length, fL);
  for (int k = 0; k < 4; ++k) {
    double unit[4] = {0, 0, 0, 0}, slope[4];
    // A unit combination picks out basis function k; its differentiated coefficients times the
    // basis values give the slope at either end.
    unit[k] = 1.0;
    Differentiate(unit, lambda, slope);
    double slope0 = 0.0, slopeL = 0.0;
    for (int j = 0; j < 4; ++j) {
      slope0 += slope[j] * f0[j];
      slopeL += slope[j] * fL[j];
    }
    conditions(0, k) = f0[k];
    conditions(1, k) = slope0;
    conditions(2, k) = fL[k];
    conditions(3, k) = slopeL;
  }
  TMatrix inverse(4, 4);
  if (!InvertMatrix(conditions, inverse, 0.0))
    return;
  for (int function = 0; function < 4; ++function)
    for (int k = 0; k < 4; ++k)
      m_coefficients[function][k] = inverse(k, function);
}

void TFemShapeWinkler2::Evaluate(const double* p)
{
  double f[4];
  Basis(m_lambda, p[0], f);
  for (int function = 0; function < 4; ++function) {
    double c[4];
    for (int k = 0; k < 4; ++k)
      c[k] = m_coefficients[function][k];
    double value = 0.0;
    for (int k = 0; k < 4; ++k)
      value += c[k] * f[k];
    ValueData()[function] = value;
    for (int order = 0; order < 3; ++order) {
      // c is replaced by the coefficients of its own derivative, so successive passes give the
      // first, second and third derivatives from one set of basis values. They are taken with
      // respect to length.
      Differentiate(c, m_lambda, c);
      double d = 0.0;
      for (int k = 0; k < 4; ++k)
        d += c[k] * f[k];
      SetDerivative(order, function, d);
    }
  }
}

// ----------------------------------------------------- shared instances

const SharedShapeSet& SharedShapes()
{
  return g_shared;
}

// Has to run before the entries of SharedShapes are used.
void CreateSharedShapes()
{
  g_shared.t3 = NewListedShape<TFemShapeT3>();
  g_shared.t6 = NewListedShape<TFemShapeT6>();
  g_shared.q4 = NewListedShape<TFemShapeQ4>();
  g_shared.q8 = NewListedShape<TFemShapeQ8>();
  g_shared.q9 = NewListedShape<TFemShapeQ9>();
  g_shared.th4 = NewListedShape<TFemShapeTH4>();
  g_shared.h8 = NewListedShape<TFemShapeH8>();
  g_shared.h20 = NewListedShape<TFemShapeH20>();
  g_shared.w6 = NewListedShape<TFemShapeW6>();
  g_shared.bl2 = NewListedShape<TFemShapeBL2>();
  g_shared.bc2 = NewListedShape<TFemShapeBC2>();
  g_shared.winkler2 = NewListedShape<TFemShapeWinkler2>();
}

void DeleteSharedShapes()
{
  // The set is reset first, so SharedShapes no longer refers to the old shapes once
  // DeleteAllShapes runs.
  g_shared = SharedShapeSet();
  DeleteAllShapes();
}

} // namespace Tarq
