#include <gtest/gtest.h>

#include <cmath>

#include "femodel/DrawShape2D.h"

namespace {

struct ValueCase {
  int nodes;
  double xi, eta;
  std::vector<double> expected;
};

const double kNinth = 1.0 / 9;

} // namespace

TEST(DrawShape2D, ValuesAtKnownPoints)
{
  const ValueCase cases[] = {
      {4, 0, 0, {0.25, 0.25, 0.25, 0.25}},
      {4, 1, -1, {0, 1, 0, 0}},
      {6, 1.0 / 3, 1.0 / 3, {-kNinth, -kNinth, -kNinth, 4 * kNinth, 4 * kNinth, 4 * kNinth}},
      {8, 0, 0, {-0.25, -0.25, -0.25, -0.25, 0.5, 0.5, 0.5, 0.5}},
      {9, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {3, 0.2, 0.3, {0.5, 0.2, 0.3}},
      // The nine-node mid-side node of the edge eta = -1 is node 1.
      {9, 0, -1, {0, 1, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nodes << " nodes at " << c.xi << ", " << c.eta);
    TDrawShape* shape = GetDrawShape(c.nodes);
    ASSERT_NE(shape, nullptr);
    const double p[3] = {c.xi, c.eta, 0};
    shape->ComputeShapeFunctions(p);
    for (int i = 0; i < c.nodes; ++i)
      EXPECT_NEAR(shape->GetShapeValue(i), c.expected[size_t(i)], 1e-15) << "N" << i;
  }
}

TEST(DrawShape2D, InterpolatesAndDifferentiatesConsistently)
{
  const double points[][3] = {{0.2, 0.1, 0}, {0.05, 0.7, 0}, {-0.6, 0.9, 0}, {0.3, -0.45, 0}};
  for (int n : {3, 4, 6, 8, 9}) {
    TDrawShape* shape = GetDrawShape(n);
    // One at its own node, zero at the others.
    for (int i = 0; i < n; ++i) {
      shape->ComputeShapeFunctions(shape->GetNodeCoordinates()[size_t(i)].data());
      for (int j = 0; j < n; ++j)
        EXPECT_NEAR(shape->GetShapeValue(j), i == j ? 1 : 0, 1e-15)
            << n << " nodes, N" << j << " at node " << i;
    }
    for (const auto& p : points) {
      SCOPED_TRACE(testing::Message() << n << " nodes at " << p[0] << ", " << p[1]);
      shape->ComputeShapeFunctions(p);
      const std::vector<double> n0 = shape->GetValues();
      double sum = 0;
      for (double v : n0)
        sum += v;
      EXPECT_NEAR(sum, 1, 1e-14);
      // Derivatives against central differences (exact for quadratics).
      const double h = 1e-4;
      for (int axis = 0; axis < 2; ++axis) {
        double a[3] = {p[0], p[1], 0}, b[3] = {p[0], p[1], 0};
        a[axis] += h;
        b[axis] -= h;
        shape->ComputeShapeFunctions(a);
        const std::vector<double> na = shape->GetValues();
        shape->ComputeShapeFunctions(b);
        const std::vector<double> nb = shape->GetValues();
        shape->ComputeDerivatives(p);
        for (int i = 0; i < n; ++i)
          EXPECT_NEAR(shape->GetDerivatives(axis)[size_t(i)], (na[size_t(i)] - nb[size_t(i)]) / (2 * h), 1e-8)
              << "dN" << i << "/d" << (axis ? "eta" : "xi");
      }
    }
  }
}

TEST(DrawShape2D, BoundaryOrderWalksTheOutline)
{
  struct Case {
    int nodes, corners, perSide;
    std::vector<int> order;
    bool table;
  };
  const Case cases[] = {
      {3, 3, 2, {0, 1, 2}, false},
      {4, 4, 2, {0, 1, 2, 3}, false},
      {6, 3, 3, {0, 3, 1, 4, 2, 5}, true},
      {8, 4, 3, {0, 4, 1, 5, 2, 6, 3, 7}, true},
      // Its nodes already alternate corner, mid-side: no table.
      {9, 4, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nodes);
    TDrawShape* shape = GetDrawShape(c.nodes);
    EXPECT_EQ(shape->GetCornerCount(), c.corners);
    EXPECT_EQ(shape->GetNodesPerSide(), c.perSide);
    EXPECT_EQ(shape->GetBoundaryOrder(), c.order);
    EXPECT_EQ(shape->GetNodeOrder() != nullptr, c.table);
    // Walking the boundary, consecutive nodes are one side step apart in
    // the parent coordinates: the outline never crosses itself.
    const int m = shape->GetBoundaryNodeCount();
    const double step = c.nodes == 6 ? 0.5 : c.nodes == 3 ? 1 : c.nodes == 4 ? 2 : 1;
    for (int k = 0; k < m; ++k) {
      const auto& a = shape->GetNodeCoordinates()[size_t(c.order[size_t(k)])];
      const auto& b = shape->GetNodeCoordinates()[size_t(c.order[size_t((k + 1) % m)])];
      const double d = std::max(std::fabs(a[0] - b[0]), std::fabs(a[1] - b[1]));
      EXPECT_DOUBLE_EQ(d, step) << "between boundary positions " << k << " and " << (k + 1) % m;
    }
  }
}

TEST(DrawShape2D, InterpolateAtCentreOrdersAndAccumulates)
{
  TDrawShape* shape = GetDrawShape(6);
  std::vector<TPoint4> nodes;
  for (int i = 0; i < 6; ++i)
    nodes.push_back({double(i), 10.0 * i, 0, 100.0 + i});
  std::vector<TPoint4> ordered(6);
  double out[4] = {1, 1, 1, 1};
  ASSERT_TRUE(shape->InterpolateAtCentre(nodes, ordered, out));
  const int expected[] = {0, 3, 1, 4, 2, 5};
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(ordered[size_t(k)][0], expected[k]);
  // Centre: (-1/9)(0 + 1 + 2) + (4/9)(3 + 4 + 5) = 5, added to the 1 there.
  EXPECT_NEAR(out[0], 1 + 5, 1e-13);
  EXPECT_NEAR(out[1], 1 + 50, 1e-12);
  EXPECT_NEAR(out[3], 1 + 105, 1e-12);
  // The nine-node centre is its centre node.
  std::vector<TPoint4> nine(9, TPoint4{0, 0, 0, 0});
  nine[8] = {3, 4, 5, 6};
  std::vector<TPoint4> ordered9(9);
  double c9[4] = {};
  GetDrawShape(9)->InterpolateAtCentre(nine, ordered9, c9);
  EXPECT_EQ((TPoint4{c9[0], c9[1], c9[2], c9[3]}), (TPoint4{3, 4, 5, 6}));
}

TEST(DrawShape2D, OneSharedShapePerNodeCount)
{
  for (int n : {-1, 0, 1, 2, 5, 7, 10, 27})
    EXPECT_EQ(GetDrawShape(n), nullptr) << n;
  TDrawShape* four = GetDrawShape(4);
  EXPECT_EQ(GetDrawShape(4), four);
  EXPECT_NE(GetDrawShape(3), four);
  EXPECT_EQ(four->GetDimension(), 2);
  // The centre values kept by each shape are its functions at its centre.
  for (int n : {3, 4, 6, 8, 9}) {
    TDrawShape* shape = GetDrawShape(n);
    shape->ComputeShapeFunctions(shape->GetCentre().data());
    EXPECT_EQ(shape->GetCentreValues(), shape->GetValues()) << n;
  }
  EXPECT_EQ(GetDrawShape(6)->GetCentre(), (std::array<double, 3>{1.0 / 3, 1.0 / 3, 0}));
  // Null the base and the 3-D counterpart give.
  std::vector<TPoint4> nodes(4), display;
  std::vector<TPoint4> centres;
  const TShapeFaceTable* table = nullptr;
  EXPECT_FALSE(four->InterpolateFaceCentres(nodes, display, centres, table));
  FreeDrawShapeTable();
  EXPECT_NE(GetDrawShape(4), nullptr);
}
