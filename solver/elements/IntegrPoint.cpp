/*
 * Builds tables of integration points and weights and finds where an element point lies in the
 * cell those points form. The constructors fill the tables through AddPoint, and an unsupported
 * order or count leaves them empty. To locate a point, a rule takes its shared shape from
 * GetCellShape, lists which integration point sits at each cell node, and lets LocateByNewton
 * invert the mapping. Rules without a matching cell fall back to the base version. The shape is
 * shared and holds its last evaluation, so locating a point overwrites what was evaluated on it
 * before.
 */
#include "solver/elements/IntegrPoint.h"

#include <cmath>

#include "solver/elements/DenseMatrix.h"
#include "solver/elements/Shapes.h"
#include "solver/elements/SmallMatrix.h"

namespace Tarq {

namespace {

struct Gauss1D {
  double points[3];
  double weights[3];
};

// The count must be 1 to 3, as it indexes the table directly. Each rule's weights add up to 2, the
// length of [-1, 1].
const Gauss1D& GaussRule(int count)
{
  static const Gauss1D kRules[3] = {
      {{0.0}, {2.0}},
      {{-std::sqrt(1.0 / 3.0), std::sqrt(1.0 / 3.0)}, {1.0, 1.0}},
      {{-std::sqrt(0.6), 0.0, std::sqrt(0.6)}, {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0}},
  };
  return kRules[count - 1];
}

// Newton steps are few on the regular cells; the limit only guards
// against a degenerate cell.
constexpr int kMaxNewtonSteps = 50;

} // namespace

void TFemIntegrPoint::AddPoint(double xi, double eta, double zeta, double weight)
{
  // Three coordinates per weight, also for lines and planes, because GetPoint steps by three.
  m_points.insert(m_points.end(), {xi, eta, zeta});
  m_weights.push_back(weight);
}

void TFemIntegrPoint::LocateInCell(double* out, const double*, IntList&) const
{
  // Reports the cell origin and leaves the permutation as the caller passed it.
  out[0] = out[1] = out[2] = 0.0;
}

void TFemIntegrPoint::LocateByNewton(TFemShape& cell, const int* cellOrder, int dimension, double* out,
                                     const double* p) const
{
  const int nodes = cell.NodeCount();
  // The element point itself is the starting guess. With cell nodes at +-1 and a 2 x 2 rule, x =
  // 0.577 s, so the element corner (1, 1) ends at about (1.732, 1.732), outside the cell.
  double s[3] = {p[0], p[1], dimension == 3 ? p[2] : 0.0};
  for (int step = 0; step < kMaxNewtonSteps; ++step) {
    cell.Evaluate(s);
    // x(s) and the derivatives dx/ds through the cell nodes.
    double x[3] = {0, 0, 0};
    // Row c holds the derivatives of coordinate c, packed by dimension, so a plane cell uses only
    // the first four entries.
    double j[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int k = 0; k < nodes; ++k) {
      const double* q = GetPoint(cellOrder[k]);
      for (int c = 0; c < dimension; ++c) {
        x[c] += cell.Value(k) * q[c];
        for (int r = 0; r < dimension; ++r)
          j[dimension * c + r] += cell.Derivatives()(r, k) * q[c];
      }
    }
    double residual[3] = {p[0] - x[0], p[1] - x[1], dimension == 3 ? p[2] - x[2] : 0.0};
    const double size =
        std::sqrt(residual[0] * residual[0] + residual[1] * residual[1] + residual[2] * residual[2]);
    // Tested before the step, so a converged s is kept unchanged. When the step limit runs out,
    // the last iterate is returned with no signal to the caller.
    if (size <= 1e-12)
      break;
    double inverse[9];
    if (dimension == 3) {
      Invert3x3(j, inverse, 0.0);
      for (int r = 0; r < 3; ++r)
        s[r] += inverse[3 * r] * residual[0] + inverse[3 * r + 1] * residual[1] +
                inverse[3 * r + 2] * residual[2];
    } else {
      Invert2x2(j, inverse, 0.0);
      for (int r = 0; r < 2; ++r)
        s[r] += inverse[2 * r] * residual[0] + inverse[2 * r + 1] * residual[1];
    }
  }
  out[0] = s[0];
  out[1] = s[1];
  out[2] = dimension == 3 ? s[2] : 0.0;
}

// ---------------------------------------------------------------- Gauss

TFemGaussPoint::TFemGaussPoint(int m1_, int m2_, int m3_) : m1(m1_), m2(m2_), m3(m3_)
{
  if (m1 < 1 || m1 > 3 || m2 < 0 || m2 > 3 || m3 < 0 || m3 > 3)
    return;
  const Gauss1D& r1 = GaussRule(m1);
  // An absent direction counts as one point at 0 with weight 1, so it does not change the product
  // of weights.
  const int n2 = m2 > 0 ? m2 : 1, n3 = m3 > 0 ? m3 : 1;
  // The first direction varies fastest.
  for (int i3 = 0; i3 < n3; ++i3)
    for (int i2 = 0; i2 < n2; ++i2)
      for (int i1 = 0; i1 < m1; ++i1) {
        const double eta = m2 > 0 ? GaussRule(m2).points[i2] : 0.0;
        const double zeta = m3 > 0 ? GaussRule(m3).points[i3] : 0.0;
        const double w2 = m2 > 0 ? GaussRule(m2).weights[i2] : 1.0;
        const double w3 = m3 > 0 ? GaussRule(m3).weights[i3] : 1.0;
        AddPoint(r1.points[i1], eta, zeta, r1.weights[i1] * w2 * w3);
      }
}

TFemShape* TFemGaussPoint::GetCellShape() const
{
  const SharedShapeSet& shapes = SharedShapes();
  if (m3 == 0) {
    if (m1 == 2)
      return shapes.q4;
    if (m1 == 3)
      return shapes.q9;
    return nullptr;
  }
  return m1 == 2 ? shapes.h8 : nullptr;
}

void TFemGaussPoint::LocateInCell(double* out, const double* p, IntList& perm) const
{
  // Entry k is the integration point at cell node k. Points run row by row while the cell nodes go
  // round the border, hence 0, 1, 3, 2; the nine-point list ends with the centre, point 4, and the
  // solid list repeats the plane order one layer up.
  static const int kPlane2[4] = {0, 1, 3, 2};
  static const int kPlane3[9] = {0, 1, 2, 5, 8, 7, 6, 3, 4};
  static const int kSolid2[8] = {0, 1, 3, 2, 4, 5, 7, 6};
  TFemShape* cell = GetCellShape();
  // The shape is chosen from m1 and m3 alone, so a 2 x 3 rule also gets q4; comparing the counts
  // sends it to the base version.
  if (cell == nullptr || Count() != cell->NodeCount()) {
    TFemIntegrPoint::LocateInCell(out, p, perm);
    return;
  }
  if (m3 == 0 && m1 == 2) {
    perm.Assign(4, kPlane2);
    LocateByNewton(*cell, kPlane2, 2, out, p);
  } else if (m3 == 0) {
    // The nine-point cell keeps its columns in cell-node order.
    LocateByNewton(*cell, kPlane3, 2, out, p);
  } else {
    perm.Assign(8, kSolid2);
    LocateByNewton(*cell, kSolid2, 3, out, p);
  }
}

// ------------------------------------------------------------- triangles

TFemTriangPoint::TFemTriangPoint(int order, int dimension_) : dimension(dimension_)
{
  // Weights add up to the size of the reference cell: 1/2 for the triangle, 1/6 for the
  // tetrahedron. In the third-order rules the centre weight is negative and the others make up for
  // it: -0.8 + 4 x 0.45 = 1, times 1/6.
  const double third = 1.0 / 3.0, sixth = 1.0 / 6.0;
  if (dimension == 2) {
    switch (order) {
    case 1:
      AddPoint(third, third, third, 0.5);
      break;
    case 2:
      AddPoint(sixth, sixth, 0.0, sixth);
      AddPoint(2.0 / 3.0, sixth, 0.0, sixth);
      AddPoint(sixth, 2.0 / 3.0, 0.0, sixth);
      break;
    case 3:
      AddPoint(third, third, third, -0.5625 * 0.5);
      AddPoint(0.6, 0.2, 0.2, 0.5208333333333334 * 0.5);
      AddPoint(0.2, 0.6, 0.2, 0.5208333333333334 * 0.5);
      AddPoint(0.2, 0.2, 0.6, 0.5208333333333334 * 0.5);
      break;
    default:
      break;
    }
  } else if (dimension == 3) {
    switch (order) {
    case 1:
      AddPoint(0.25, 0.25, 0.25, sixth);
      break;
    case 2: {
      // The constants as the element library has always used them.
      const double c = 0.1381966, b = 0.4472136;
      AddPoint(c, c, c, 1.0 / 24.0);
      AddPoint(c + b, c, c, 1.0 / 24.0);
      AddPoint(c, c + b, c, 1.0 / 24.0);
      AddPoint(c, c, c + b, 1.0 / 24.0);
      break;
    }
    case 3:
      AddPoint(0.25, 0.25, 0.25, -0.8 * sixth);
      AddPoint(0.5, sixth, sixth, 0.45 * sixth);
      AddPoint(sixth, 0.5, sixth, 0.45 * sixth);
      AddPoint(sixth, sixth, 0.5, 0.45 * sixth);
      AddPoint(sixth, sixth, sixth, 0.45 * sixth);
      break;
    default:
      break;
    }
  }
}

TFemShape* TFemTriangPoint::GetCellShape() const
{
  return Count() == 3 || Count() == 4 ? SharedShapes().t3 : nullptr;
}

void TFemTriangPoint::LocateInCell(double* out, const double* p, IntList& perm) const
{
  static const int kOrder[3] = {0, 1, 2};
  TFemShape* cell = GetCellShape();
  // Four points also get a shape, be it the third-order triangle or a tetrahedron rule, but only
  // the three-point triangle matches its nodes one to one.
  if (cell == nullptr || dimension != 2 || Count() != 3) {
    TFemIntegrPoint::LocateInCell(out, p, perm);
    return;
  }
  perm.Assign(3, kOrder);
  LocateByNewton(*cell, kOrder, 2, out, p);
}

// ----------------------------------------------------------------- wedges

TFemWEdgePoint::TFemWEdgePoint(int order)
{
  if (order == 1) {
    AddPoint(1.0 / 3.0, 1.0 / 3.0, 0.0, 1.0);
  } else if (order == 2) {
    // The midpoints of the triangle's edges on two Gauss levels. Six weights of 1/6 add up to 1,
    // the wedge's volume: area 1/2 times height 2.
    const double a = std::sqrt(1.0 / 3.0);
    for (double zeta : {-a, a}) {
      AddPoint(0.5, 0.0, zeta, 1.0 / 6.0);
      AddPoint(0.0, 0.5, zeta, 1.0 / 6.0);
      AddPoint(0.5, 0.5, zeta, 1.0 / 6.0);
    }
  }
}

} // namespace Tarq
