// Integration rules, shape functions, extrapolation to the nodes and the
// matrix cache.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "solver/elements/IntegrPoint.h"
#include "solver/elements/MatrixCache.h"
#include "solver/elements/Shapes.h"

using namespace Tarq;

namespace {

// Checks quadrature rules, shape functions, extrapolation matrices and the matrix cache against
// results that can be worked out by hand. Rules are judged by point layout, weights and the
// integrals that Integrate sums from them; shapes by identities at sample points, nodes and ends.
// A shape keeps the result of its latest Evaluate, so the tests evaluate before reading and copy
// what must outlast the next call. The extrapolation tests join both halves: values at a rule's
// points, multiplied by the matrix, must reproduce a field at the shape's nodes.
const double kR = std::sqrt(1.0 / 3.0);

// Sums weight times f over the points, in reference coordinates and without any Jacobian. For xi²
// eta² on the 2 x 2 Gauss rule that is 4 * 1 * (1/3 * 1/3) = 4/9. A rule without points gives 0.
double Integrate(const TFemIntegrPoint& rule, const std::function<double(const double*)>& f)
{
  double sum = 0.0;
  for (int i = 0; i < rule.Count(); ++i)
    sum += rule.GetWeight(i) * f(rule.GetPoint(i));
  return sum;
}

TEST(IntegrationRules, GaussPointsAndWeights)
{
  const TFemGaussPoint plane(2, 2, 0);
  ASSERT_EQ(plane.Count(), 4);
  // The first coordinate runs fastest, so the points go row by row and not round the square as the
  // corner nodes do. LocateInCell needs its permutation for this reason.
  const double expected[4][2] = {{-kR, -kR}, {kR, -kR}, {-kR, kR}, {kR, kR}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(plane.GetPoint(i)[0], expected[i][0]);
    EXPECT_DOUBLE_EQ(plane.GetPoint(i)[1], expected[i][1]);
    EXPECT_EQ(plane.GetPoint(i)[2], 0.0);
    EXPECT_EQ(plane.GetWeight(i), 1.0);
  }

  const TFemGaussPoint line(3, 0, 0);
  ASSERT_EQ(line.Count(), 3);
  // The outer weights are 5/9 and the middle one 8/9; with the third point they add up to 2, the
  // length of the reference line.
  EXPECT_DOUBLE_EQ(line.GetWeight(0), 5.0 / 9.0);
  EXPECT_DOUBLE_EQ(line.GetWeight(1), 8.0 / 9.0);
  EXPECT_DOUBLE_EQ(line.GetPoint(2)[0], std::sqrt(0.6));
  EXPECT_EQ(line.GetPoint(2)[1], 0.0);

  const TFemGaussPoint solid(2, 2, 2);
  ASSERT_EQ(solid.Count(), 8);
  // Index 5 is 1 + 2 * 0 + 4 * 1: second point in xi, first in eta, second in zeta.
  EXPECT_DOUBLE_EQ(solid.GetPoint(5)[0], kR);
  EXPECT_DOUBLE_EQ(solid.GetPoint(5)[1], -kR);
  EXPECT_DOUBLE_EQ(solid.GetPoint(5)[2], kR);

  // Four points per direction are not available: the rule is still constructed but stays empty, so
  // a caller has to look at Count().
  EXPECT_EQ(TFemGaussPoint(4, 4, 0).Count(), 0);
  EXPECT_EQ(TFemGaussPoint(1, 1, 0).Count(), 1);
}

TEST(IntegrationRules, TriangleTetrahedronAndWedgeRules)
{
  // The second argument is the dimension, 2 for the triangle and 3 for the tetrahedron; the same
  // first argument gives different point counts in the two.
  EXPECT_EQ(TFemTriangPoint(1, 2).Count(), 1);
  EXPECT_EQ(TFemTriangPoint(2, 2).Count(), 3);
  EXPECT_EQ(TFemTriangPoint(2, 3).Count(), 4);
  EXPECT_EQ(TFemTriangPoint(3, 3).Count(), 5);
  const TFemTriangPoint cubic(3, 2);
  ASSERT_EQ(cubic.Count(), 4);
  // The weights include the size of the reference element, here the triangle's area of 1/2, so
  // integrals need no further factor.
  EXPECT_NEAR(Integrate(cubic, [](const double*) { return 1.0; }), 0.5, 1e-15);
  const TFemTriangPoint centre(1, 3);
  // The single tetrahedron point is the centroid, and its weight is the whole reference volume,
  // 1/6.
  EXPECT_EQ(centre.GetPoint(0)[2], 0.25);
  EXPECT_DOUBLE_EQ(centre.GetWeight(0), 1.0 / 6.0);
  const TFemWEdgePoint wedge(2);
  ASSERT_EQ(wedge.Count(), 6);
  // Triangle area 1/2 times the zeta length 2 gives 1.
  EXPECT_NEAR(Integrate(wedge, [](const double*) { return 1.0; }), 1.0, 1e-15);
}

// Integrals that each rule integrates exactly over its reference element.
struct ExactCase {
  const char* name;
  // A factory and not a rule: test parameters have to be copyable, which a unique_ptr member would
  // prevent.
  std::function<std::unique_ptr<TFemIntegrPoint>()> rule;
  std::function<double(const double*)> f;
  double integral;
  // Absolute, not relative to the integral.
  double tolerance;
};

// GoogleTest finds this overload through the argument's namespace and prints the name for a
// failing case in place of the raw bytes.
void PrintTo(const ExactCase& c, std::ostream* os)
{
  *os << c.name;
}

class RuleExactness : public testing::TestWithParam<ExactCase> {};

TEST_P(RuleExactness, Integral)
{
  const ExactCase& c = GetParam();
  // The temporary unique_ptr lives until the end of the full expression, so the rule outlasts the
  // call that uses it.
  EXPECT_NEAR(Integrate(*c.rule(), c.f), c.integral, c.tolerance);
}

// The Gauss integrals are products of one-dimensional ones: xi⁴ gives 2/5 per direction, hence
// 4/25, and the odd xi⁵ vanishes and leaves 2/3. On the triangle xi^a eta^b gives a! b! / (a + b +
// 2)!, so xi³ is 6/120 = 1/20; on the tetrahedron xi³ is 3!/6! = 1/120. The wedge case is 1/6 from
// the triangle times 2/3 from zeta². The names become test names, so they must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, RuleExactness,
    testing::Values(
        ExactCase{"Gauss2x2_xi2eta2", [] { return std::make_unique<TFemGaussPoint>(2, 2, 0); },
                  [](const double* p) { return p[0] * p[0] * p[1] * p[1]; }, 4.0 / 9.0, 1e-15},
        ExactCase{"Gauss3x3_xi4eta4", [] { return std::make_unique<TFemGaussPoint>(3, 3, 0); },
                  [](const double* p) { return std::pow(p[0], 4) * std::pow(p[1], 4); }, 4.0 / 25.0, 1e-15},
        ExactCase{"Gauss3_xi5", [] { return std::make_unique<TFemGaussPoint>(3, 0, 0); },
                  [](const double* p) { return std::pow(p[0], 5) + p[0] * p[0]; }, 2.0 / 3.0, 1e-15},
        ExactCase{"Gauss2x2x2_volume", [] { return std::make_unique<TFemGaussPoint>(2, 2, 2); },
                  [](const double* p) { return 1.0 + p[0] * p[0] * p[2] * p[2]; }, 8.0 + 8.0 / 9.0, 1e-14},
        ExactCase{"Triangle2_xi2", [] { return std::make_unique<TFemTriangPoint>(2, 2); },
                  [](const double* p) { return p[0] * p[0]; }, 1.0 / 12.0, 1e-16},
        ExactCase{"Triangle2_xieta", [] { return std::make_unique<TFemTriangPoint>(2, 2); },
                  [](const double* p) { return p[0] * p[1]; }, 1.0 / 24.0, 1e-16},
        ExactCase{"Triangle3_xi3", [] { return std::make_unique<TFemTriangPoint>(3, 2); },
                  [](const double* p) { return p[0] * p[0] * p[0]; }, 1.0 / 20.0, 1e-15},
        // The seven-digit constants of the tetrahedron rule limit it to
        // about 1e-8.
        ExactCase{"Tetrahedron2_xi2", [] { return std::make_unique<TFemTriangPoint>(2, 3); },
                  [](const double* p) { return p[0] * p[0]; }, 1.0 / 60.0, 2e-10},
        ExactCase{"Tetrahedron3_xi3", [] { return std::make_unique<TFemTriangPoint>(3, 3); },
                  [](const double* p) { return p[0] * p[0] * p[0]; }, 1.0 / 120.0, 1e-15},
        ExactCase{"Wedge2_xi_zeta2", [] { return std::make_unique<TFemWEdgePoint>(2); },
                  [](const double* p) { return p[0] * p[2] * p[2]; }, 1.0 / 9.0, 1e-15}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IntegrationRules, CellsAndLocationInTheCell)
{
  // The cell is the shape whose nodes are the rule's own points: four points make a quadrilateral,
  // eight a hexahedron. A null result means the rule has no cell, as with a single point.
  // Comparing pointers also shows that the shared shape is returned and not a copy.
  EXPECT_EQ(TFemGaussPoint(2, 2, 0).GetCellShape(), SharedShapes().q4);
  EXPECT_EQ(TFemGaussPoint(3, 3, 0).GetCellShape(), SharedShapes().q9);
  EXPECT_EQ(TFemGaussPoint(2, 2, 2).GetCellShape(), SharedShapes().h8);
  EXPECT_EQ(TFemGaussPoint(1, 1, 0).GetCellShape(), nullptr);
  EXPECT_EQ(TFemTriangPoint(2, 2).GetCellShape(), SharedShapes().t3);
  EXPECT_EQ(TFemTriangPoint(1, 2).GetCellShape(), nullptr);
  EXPECT_EQ(TFemWEdgePoint(2).GetCellShape(), nullptr);

  IntList perm;
  double out[3];
  const double corner[3] = {-1, -1, 0};
  TFemGaussPoint(2, 2, 0).LocateInCell(out, corner, perm);
  // In the cell's coordinates the Gauss points lie at ±1, so the element corner is at -1 /
  // sqrt(1/3) = -sqrt(3), outside the cell.
  EXPECT_NEAR(out[0], -std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(out[1], -std::sqrt(3.0), 1e-12);
  // Cell node k is rule point perm[k]. Swapping the last two turns the row-by-row order into one
  // that goes round the square.
  EXPECT_EQ(perm.values, (std::vector<int>{0, 1, 3, 2}));

  const double node[3] = {1, -1, 1};
  TFemGaussPoint(2, 2, 2).LocateInCell(out, node, perm);
  EXPECT_NEAR(out[0], std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(out[2], std::sqrt(3.0), 1e-12);
  // Eight and not twelve: the list is refilled on each call, so it can be reused.
  EXPECT_EQ(perm.Count(), 8);

  // The triangle cell through the points (1/6, 1/6), (2/3, 1/6), (1/6, 2/3).
  const double vertex[3] = {1, 0, 0};
  TFemTriangPoint(2, 2).LocateInCell(out, vertex, perm);
  // The cell's legs are 1/2 long, so xi = (1 - 1/6) / (1/2) = 5/3 and eta = (0 - 1/6) / (1/2) =
  // -1/3.
  EXPECT_NEAR(out[0], 5.0 / 3.0, 1e-12);
  EXPECT_NEAR(out[1], -1.0 / 3.0, 1e-12);
}

// ------------------------------------------------------------- shapes

struct ShapeCase {
  const char* name;
  // Returns a borrowed pointer that the test must not delete. The lambda runs in the test body,
  // not while the parameter table is built.
  std::function<TFemShape*()> shape;
};

void PrintTo(const ShapeCase& c, std::ostream* os)
{
  *os << c.name;
}

class LagrangeShapes : public testing::TestWithParam<ShapeCase> {};

// The points need not lie inside the element: the second is outside the reference triangle, yet
// the polynomial identities hold there too.
const double kSamplePoints[3][3] = {{0.13, -0.41, 0.27}, {-0.72, 0.35, -0.5}, {0.2, 0.3, 0.1}};

TEST_P(LagrangeShapes, PartitionOfUnityDerivativesAndNodeValues)
{
  TFemShape& shape = *GetParam().shape();
  const int n = shape.NodeCount();
  for (const auto& p : kSamplePoints) {
    shape.Evaluate(p);
    double sum = 0.0;
    for (int k = 0; k < n; ++k)
      sum += shape.Value(k);
    EXPECT_NEAR(sum, 1.0, 1e-14);
    // The values add up to 1 everywhere, so their slopes must cancel in each direction; otherwise
    // a constant field would show a gradient.
    for (int d = 0; d < shape.ParametricDimension(); ++d) {
      double slope = 0.0;
      for (int k = 0; k < n; ++k)
        slope += shape.Derivatives()(d, k);
      EXPECT_NEAR(slope, 0.0, 1e-14) << "direction " << d;
    }
  }
  // Central differences of the values match the derivatives.
  const double h = 1e-6;
  const double* p = kSamplePoints[0];
  shape.Evaluate(p);
  // A copy, because the Evaluate calls below replace the shape's own values.
  const TMatrix derivatives = shape.Derivatives();
  for (int d = 0; d < shape.ParametricDimension(); ++d) {
    double plus[3] = {p[0], p[1], p[2]}, minus[3] = {p[0], p[1], p[2]};
    // With h = 1e-6 the truncation error is of order 1e-12 and the rounding error about 1e-10,
    // both well under the 1e-8 allowed.
    plus[d] += h;
    minus[d] -= h;
    std::vector<double> up(n), down(n);
    shape.Evaluate(plus);
    for (int k = 0; k < n; ++k)
      up[k] = shape.Value(k);
    // From here shape.Value(k) is the value at the minus point, while the plus values survive only
    // in up.
    shape.Evaluate(minus);
    for (int k = 0; k < n; ++k)
      EXPECT_NEAR((up[k] - shape.Value(k)) / (2 * h), derivatives(d, k), 1e-8) << "node " << k << " d " << d;
  }
  // Each function is 1 at its own node and 0 at the others.
  for (int a = 0; a < n; ++a) {
    // Null means the shape does not report a natural position for this node, as H20 does for node
    // 0; such nodes are skipped, not failed.
    const double* natural = shape.NodeNatural(a);
    if (natural == nullptr)
      continue;
    shape.Evaluate(natural);
    for (int k = 0; k < n; ++k)
      EXPECT_NEAR(shape.Value(k), a == k ? 1.0 : 0.0, 1e-15) << "node " << a << " function " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Families, LagrangeShapes,
                         testing::Values(ShapeCase{"Q4", [] { return SharedShapes().q4; }},
                                         ShapeCase{"Q8", [] { return SharedShapes().q8; }},
                                         ShapeCase{"Q9", [] { return SharedShapes().q9; }},
                                         ShapeCase{"T3", [] { return SharedShapes().t3; }},
                                         ShapeCase{"T6", [] { return SharedShapes().t6; }},
                                         ShapeCase{"H8", [] { return SharedShapes().h8; }},
                                         ShapeCase{"TH4", [] { return SharedShapes().th4; }},
                                         ShapeCase{"H20", [] { return SharedShapes().h20; }},
                                         ShapeCase{"W6", [] { return SharedShapes().w6; }},
                                         ShapeCase{"BL2", [] { return SharedShapes().bl2; }},
                                         ShapeCase{"BQ3",
                                                   [] {
                                                     // Static, so that the returned pointer stays valid
                                                     // after the lambda ends.
                                                     static TFemShapeBQ3 bq3;
                                                     return &bq3;
                                                   }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Shapes, ValuesAtNamedPoints)
{
  TFemShapeQ4& q4 = *SharedShapes().q4;
  const double centre[3] = {0, 0, 0};
  q4.Evaluate(centre);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(q4.Value(k), 0.25);
  TFemShapeT6& t6 = *SharedShapes().t6;
  const double mid[3] = {0.5, 0, 0};
  // Node 3 is the midpoint between nodes 0 and 1: 4 * 0.5 * 0.5 = 1, exact in binary, so plain
  // equality holds.
  t6.Evaluate(mid);
  EXPECT_EQ(t6.Value(3), 1.0);
  TFemShapeQ9& q9 = *SharedShapes().q9;
  q9.Evaluate(centre);
  EXPECT_EQ(q9.Value(8), 1.0);
  TFemShapeQ8& q8 = *SharedShapes().q8;
  const double side[3] = {0, -1, 0};
  q8.Evaluate(side);
  EXPECT_EQ(q8.Value(4), 1.0);
  // H20 mid-edge node 13 at (0, -1, 1).
  TFemShapeH20& h20 = *SharedShapes().h20;
  const double node13[3] = {0, -1, 1};
  h20.Evaluate(node13);
  EXPECT_NEAR(h20.Value(13), 1.0, 1e-15);
  EXPECT_NEAR(h20.Value(12), 0.0, 1e-15);
  EXPECT_EQ(h20.NodeNatural(0), nullptr);
}

TEST(Shapes, HermiteBeamFunctions)
{
  TFemShapeBC2& bc2 = *SharedShapes().bc2;
  // Two nodes but four functions, a value and a slope for each end, in the order left value, left
  // slope, right value, right slope. Code that loops over them must use FunctionCount().
  EXPECT_EQ(bc2.FunctionCount(), 4);
  const double left[3] = {-1, 0, 0}, right[3] = {1, 0, 0};
  bc2.Evaluate(left);
  // Each function has one unit among the four end quantities and zero for the rest. The slopes are
  // taken with respect to the natural coordinate, not the beam's length.
  const double expectedLeft[4] = {1, 0, 0, 0}, slopeLeft[4] = {0, 1, 0, 0};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(bc2.Value(k), expectedLeft[k]);
    EXPECT_EQ(bc2.Derivatives()(0, k), slopeLeft[k]);
  }
  bc2.Evaluate(right);
  const double expectedRight[4] = {0, 0, 1, 0}, slopeRight[4] = {0, 0, 0, 1};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(bc2.Value(k), expectedRight[k]);
    EXPECT_EQ(bc2.Derivatives()(0, k), slopeRight[k]);
  }
}

TEST(Shapes, ElasticFoundationBeamSolvesItsEquation)
{
  TFemShapeWinkler2& w = *SharedShapes().winkler2;
  const double lambda = 0.7, length = 2.3;
  // Must come before Evaluate, since the functions depend on both numbers. The coordinate here is
  // the distance from the start, 0 to 2.3, and not -1 to 1.
  w.SetParameters(lambda, length);
  EXPECT_EQ(w.NodeNatural(1)[0], length);
  const double start[3] = {0, 0, 0}, end[3] = {length, 0, 0};
  w.Evaluate(start);
  const double unitStart[4] = {1, 0, 0, 0}, slopeStart[4] = {0, 1, 0, 0};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(w.Value(k), unitStart[k], 1e-14);
    EXPECT_NEAR(w.Derivatives()(0, k), slopeStart[k], 1e-14);
  }
  w.Evaluate(end);
  const double unitEnd[4] = {0, 0, 1, 0}, slopeEnd[4] = {0, 0, 0, 1};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(w.Value(k), unitEnd[k], 1e-13);
    EXPECT_NEAR(w.Derivatives()(0, k), slopeEnd[k], 1e-13);
  }
  // w'''' + 4 lambda^4 w = 0, the fourth derivative taken from the third.
  const double x = 0.9, h = 1e-5;
  const double plus[3] = {x + h, 0, 0}, minus[3] = {x - h, 0, 0}, at[3] = {x, 0, 0};
  w.Evaluate(plus);
  // Rows 0, 1 and 2 hold the first, second and third derivatives. Copied, because evaluating at
  // the next point overwrites them.
  const TMatrix up = w.Derivatives();
  w.Evaluate(minus);
  const TMatrix down = w.Derivatives();
  w.Evaluate(at);
  for (int k = 0; k < 4; ++k) {
    const double fourth = (up(2, k) - down(2, k)) / (2 * h);
    // 4 * 0.7⁴ = 0.9604, so the fourth derivative must equal -0.9604 times the value for each of
    // the four functions.
    EXPECT_NEAR(fourth + 4 * std::pow(lambda, 4) * w.Value(k), 0.0, 1e-7) << k;
    // The second derivative row is the slope of the first.
    EXPECT_NEAR((up(0, k) - down(0, k)) / (2 * h), w.Derivatives()(1, k), 1e-8) << k;
  }
}

TEST(Shapes, EdgesFacesAndCoordinates)
{
  TFemShape* edge = nullptr;
  IntList nodes;
  ASSERT_TRUE(SharedShapes().q8->GetEdge(3, edge, nodes));
  EXPECT_EQ(edge->NodeCount(), 3);
  // The last edge closes the loop from corner 3 to corner 0, with the mid-side node between them.
  EXPECT_EQ(nodes.values, (std::vector<int>{3, 7, 0}));
  TFemShape* again = nullptr;
  SharedShapes().q8->GetEdge(0, again, nodes);
  // Different edges of one element share a single edge shape, so evaluating it for one edge
  // replaces the values held for another.
  EXPECT_EQ(again, edge);
  ASSERT_TRUE(SharedShapes().q9->GetEdge(3, edge, nodes));
  // Q9 numbers its boundary nodes in sequence round the element, where Q8 lists the corners first;
  // node lists cannot be exchanged between them.
  EXPECT_EQ(nodes.values, (std::vector<int>{6, 7, 0}));
  EXPECT_FALSE(SharedShapes().t3->GetEdge(3, edge, nodes));

  TFemShape* face = nullptr;
  ASSERT_TRUE(SharedShapes().h8->GetFace(1, face, nodes));
  EXPECT_EQ(face->NodeCount(), 4);
  EXPECT_EQ(nodes.values, (std::vector<int>{5, 1, 2, 6}));
  ASSERT_TRUE(SharedShapes().w6->GetFace(2, face, nodes));
  // The wedge mixes triangular and quadrilateral faces, so the face shape depends on the index and
  // must be taken from each call.
  EXPECT_EQ(face->NodeCount(), 3);
  ASSERT_TRUE(SharedShapes().w6->GetFace(4, face, nodes));
  EXPECT_EQ(nodes.values, (std::vector<int>{4, 1, 2, 5}));
  EXPECT_FALSE(SharedShapes().h20->GetFace(0, face, nodes));
  ASSERT_TRUE(SharedShapes().th4->GetFace(3, face, nodes));
  EXPECT_EQ(nodes.values, (std::vector<int>{3, 1, 2}));

  // A local shape, because SetNodeCoordinate stores coordinates in the object and would leave them
  // behind in a shared one.
  TFemShapeQ4 q4;
  const double p[3] = {1, 2, 3};
  EXPECT_FALSE(q4.SetNodeCoordinate(p, 4, 3));
  ASSERT_TRUE(q4.SetNodeCoordinate(p, 0, 2));
  ASSERT_TRUE(q4.SetNodeCoordinate(p, 1, 2));
  ASSERT_TRUE(q4.SetNodeCoordinate(p, 2, 3));
  // Passing 2 coordinates leaves the node's x at 0 although p[0] is 1; only node 2, set with 3,
  // gets x = 1.
  EXPECT_EQ(q4.NodeCoordinates()(0, 0), 0.0);
  EXPECT_EQ(q4.NodeCoordinates()(2, 2), 3.0);
  const double centre[3] = {0, 0, 0};
  q4.Evaluate(centre);
  double x = 0;
  ASSERT_TRUE(q4.GetX(x));
  // 0.25 * (0 + 0 + 1 + 0); node 3 was not set and counts as 0.
  EXPECT_EQ(x, 0.25);
  const double values[4] = {4, 8, 12, 16};
  double v = 0;
  ASSERT_TRUE(q4.Interpolate(TVector(4, values), v));
  EXPECT_EQ(v, 10.0);
  // The vector must have one value per node; three values for four nodes are refused.
  EXPECT_FALSE(q4.Interpolate(TVector(3, values), v));
}

TEST(Shapes, MeasuresAndPlateFrames)
{
  // A 2 x 1 rectangle in the plane z = 1.
  const double coordinates[12] = {0, 0, 1, 2, 0, 1, 2, 1, 1, 0, 1, 1};
  TFemShapeQ4 q4;
  const double centre[3] = {0, 0, 0}, alongXi[2] = {1, 0};
  double global[3], length = 0, frame[9];
  ASSERT_TRUE(q4.EdgeMeasure(coordinates, 4, centre, alongXi, global, length, frame));
  // Length per unit of xi: the side of 2 spans xi from -1 to 1.
  EXPECT_DOUBLE_EQ(length, 1.0);
  EXPECT_DOUBLE_EQ(global[0], 1.0);
  EXPECT_DOUBLE_EQ(global[2], 1.0);
  const double expectedFrame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int k = 0; k < 9; ++k)
    EXPECT_DOUBLE_EQ(frame[k], expectedFrame[k]);
  double area = 0;
  ASSERT_TRUE(q4.SurfaceMeasure(coordinates, 4, centre, global, area, frame));
  EXPECT_DOUBLE_EQ(area, 0.5); // 2 x 1 over the reference area 4
  // A line element has no surface, so the call reports failure.
  EXPECT_FALSE(SharedShapes().bl2->SurfaceMeasure(coordinates, 2, centre, global, area, frame));

  for (int k = 0; k < 4; ++k)
    q4.SetNodeCoordinate(coordinates + 3 * k, k, 3);
  double block[15] = {};
  ASSERT_TRUE(q4.LocalFrame(block, 0.0));
  EXPECT_DOUBLE_EQ(block[3], 1.0);
  EXPECT_DOUBLE_EQ(block[7], 0.5);
  EXPECT_DOUBLE_EQ(block[0], 1.0);
  ASSERT_TRUE(q4.LocalFrame(block, M_PI / 2));
  // Entry 0 follows the cosine of the angle. M_PI / 2 is rounded, so the cosine is only nearly 0.
  EXPECT_NEAR(block[0], 0.0, 1e-15);
  EXPECT_NEAR(block[4], 1.0, 1e-15);

  TFemShapeT3 t3;
  EXPECT_FALSE(t3.LocalFrame(block, 0.0));
  EXPECT_FALSE(SharedShapes().q9->LocalFrame(block, 0.0));
  TFemShapeH8 h8;
  ASSERT_TRUE(h8.LocalFrame(block, 0.3));
  // The angle has no effect on the hexahedron: entry 0 stays 1 where cos(0.3) would be about
  // 0.955.
  EXPECT_EQ(block[0], 1.0);
  EXPECT_EQ(block[3], 0.0);
}

TEST(Extrapolation, GaussPointsToNodes)
{
  TMatrix m;
  ASSERT_TRUE(BuildExtrapolationMatrix(*SharedShapes().q4, TFemGaussPoint(2, 2, 0), m));
  ASSERT_EQ(m.Rows(), 4);
  ASSERT_EQ(m.Cols(), 4);
  // Rows are nodes and columns are points. Node 0 lies at -sqrt(3) in the cell, which gives ((1 +
  // sqrt(3)) / 2)² = 1 + sqrt(3)/2 for the nearest point and ((1 - sqrt(3)) / 2)² = 1 - sqrt(3)/2
  // for the opposite one.
  EXPECT_NEAR(m(0, 0), 1 + std::sqrt(3.0) / 2, 1e-12);
  EXPECT_NEAR(m(0, 3), 1 - std::sqrt(3.0) / 2, 1e-12);
  // Each row adds up to 1, so a constant field reaches the nodes unchanged.
  for (int a = 0; a < 4; ++a)
    EXPECT_NEAR(m(a, 0) + m(a, 1) + m(a, 2) + m(a, 3), 1.0, 1e-12);

  // A bilinear field known at the points comes back exactly at the nodes.
  const TFemGaussPoint rule(2, 2, 0);
  auto field = [](const double* p) { return 1.0 + 2.0 * p[0] - 3.0 * p[1] + 0.5 * p[0] * p[1]; };
  for (int a = 0; a < 4; ++a) {
    double value = 0.0;
    for (int i = 0; i < 4; ++i)
      value += m(a, i) * field(rule.GetPoint(i));
    EXPECT_NEAR(value, field(SharedShapes().q4->NodeNatural(a)), 1e-12);
  }

  // One point forms no cell, so its value is handed to all six nodes with factor 1.
  ASSERT_TRUE(BuildExtrapolationMatrix(*SharedShapes().t6, TFemTriangPoint(1, 2), m));
  EXPECT_EQ(m.Rows(), 6);
  EXPECT_EQ(m(5, 0), 1.0);
}

TEST(Extrapolation, MatrixCacheKeepsWhatItMakes)
{
  MatrixCache::Allocate();
  EXPECT_EQ(MatrixCache::Get(5, 1), nullptr);
  // Asked twice on purpose: a key without a matrix must give null on the repeated request too.
  EXPECT_EQ(MatrixCache::Get(5, 1), nullptr);
  TMatrix* m = MatrixCache::Get(3, 3);
  ASSERT_NE(m, nullptr);
  // The same pointer comes back, so the matrix belongs to the cache and callers must not delete
  // it.
  EXPECT_EQ(MatrixCache::Get(3, 3), m);
  EXPECT_EQ(m->Rows(), 3);
  ASSERT_NE(MatrixCache::Get(6, 3), nullptr);
  EXPECT_EQ(MatrixCache::Get(6, 3)->Rows(), 6);
  ASSERT_NE(MatrixCache::Get(4, 1), nullptr);
  // Keys outside the table are refused, not looked up.
  EXPECT_EQ(MatrixCache::Get(9, 1), nullptr);
  EXPECT_EQ(MatrixCache::Get(4, 40), nullptr);
  EXPECT_EQ(MatrixCache::Get(4, 0), nullptr);

  // The hexahedron's matrix has a row per element node.
  TMatrix* h = MatrixCache::GetExtended(8, 8);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->Rows(), 8);
  EXPECT_EQ(h->Cols(), 8);
  const TFemGaussPoint rule(2, 2, 2);
  // Only terms that the eight-node shape can represent, so the nodes must match to rounding.
  auto field = [](const double* p) { return 2.0 - p[0] + 4.0 * p[1] * p[2]; };
  for (int a = 0; a < 8; ++a) {
    double value = 0.0;
    for (int i = 0; i < 8; ++i)
      value += (*h)(a, i) * field(rule.GetPoint(i));
    EXPECT_NEAR(value, field(SharedShapes().h8->NodeNatural(a)), 1e-12);
  }
  EXPECT_EQ(MatrixCache::GetExtended(8, 1)->Rows(), 8);
  // A pair of node and point counts without a matrix gives null, so the result needs a check
  // before use.
  EXPECT_EQ(MatrixCache::GetExtended(8, 4), nullptr);
  EXPECT_EQ(MatrixCache::GetExtended(28, 1), nullptr);
}

} // namespace
