#include <gtest/gtest.h>

#include <cmath>

#include "femodel/DrawShape3D.h"
#include "femodel/FemAttribute.h"

TEST(DrawShape3D, ShapeFunctionsSumToOneAndDerivativesToZero)
{
  const double points[][3] = {{0.2, 0.1, 0.3}, {0.05, 0.7, -0.4}, {-0.6, 0.9, 0.25}, {0, 0, 0}};
  for (int n : {4, 6, 8}) {
    TDrawShape3D* shape = GetShape3D(n);
    ASSERT_NE(shape, nullptr);
    for (const auto& p : points) {
      SCOPED_TRACE(testing::Message() << n << " at " << p[0] << " " << p[1] << " " << p[2]);
      shape->ComputeShapeFunctions(p);
      shape->ComputeDerivatives(p);
      double sum = 0, d[3] = {};
      for (int i = 0; i < n; ++i) {
        sum += shape->GetValues()[size_t(i)];
        for (int a = 0; a < 3; ++a)
          d[a] += shape->GetDerivatives(a)[size_t(i)];
      }
      EXPECT_NEAR(sum, 1, 1e-15);
      for (double v : d)
        EXPECT_NEAR(v, 0, 1e-15);
    }
  }
  EXPECT_EQ(GetShape3D(4), GetShape3D(4));
  EXPECT_EQ(GetShape3D(5), nullptr);
  EXPECT_EQ(GetShape3D(9), nullptr);
}

TEST(DrawShape3D, ShapeFunctionsAreOneAtTheirOwnNode)
{
  for (int n : {4, 6, 8}) {
    TDrawShape3D* shape = GetShape3D(n);
    for (int i = 0; i < n; ++i) {
      shape->ComputeShapeFunctions(shape->GetNodeCoordinates()[size_t(i)].data());
      for (int j = 0; j < n; ++j)
        EXPECT_NEAR(shape->GetValues()[size_t(j)], i == j ? 1.0 : 0.0, 1e-15) << n << " " << i << " " << j;
    }
  }
}

TEST(DrawShape3D, UnitCubeFaceCentres)
{
  const double corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  std::vector<TPoint4> nodes;
  for (const auto& c : corners)
    nodes.push_back({c[0], c[1], c[2], 1});
  std::vector<TPoint4> display, centres;
  const TShapeFaceTable* table = nullptr;
  ASSERT_TRUE(GetShape3D(8)->InterpolateFaceCentres(nodes, display, centres, table));
  ASSERT_EQ(centres.size(), 6u);
  EXPECT_EQ(display.size(), 8u);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->edges.size(), 12u);
  const TPoint4 expected[6] = {{0.5, 0.5, 0, 1}, {0.5, 0, 0.5, 1}, {1, 0.5, 0.5, 1},
                               {0.5, 1, 0.5, 1}, {0, 0.5, 0.5, 1}, {0.5, 0.5, 1, 1}};
  for (int f = 0; f < 6; ++f)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(centres[size_t(f)][size_t(c)], expected[f][size_t(c)], 1e-15) << f << " " << c;
  // Every face's own centre lies in the plane of its corners.
  for (int f = 0; f < 6; ++f)
    for (int k : table->faces[size_t(f)])
      EXPECT_TRUE(std::fabs(nodes[size_t(k)][0] - centres[size_t(f)][0]) < 1e-15 ||
                  std::fabs(nodes[size_t(k)][1] - centres[size_t(f)][1]) < 1e-15 ||
                  std::fabs(nodes[size_t(k)][2] - centres[size_t(f)][2]) < 1e-15);
}

TEST(DrawShape3D, TetrahedronSlopedFaceCentre)
{
  std::vector<TPoint4> nodes = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  std::vector<TPoint4> display, centres;
  const TShapeFaceTable* table = nullptr;
  GetShape3D(4)->InterpolateFaceCentres(nodes, display, centres, table);
  EXPECT_EQ(table->faces[2], (std::vector<int>{1, 2, 3}));
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(centres[2][size_t(c)], 1.0 / 3, 1e-15);
}

// Through the shared base: solids interpolate face centres, never a
// surface centre.
TEST(DrawShape3D, SolidsThroughTheSharedBase)
{
  TDrawShape* shape = GetShape3D(4);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->GetDimension(), 3);
  const std::vector<TPoint4> nodes = {{{0, 0, 0, 1}}, {{1, 0, 0, 1}}, {{0, 1, 0, 1}}, {{0, 0, 1, 1}}};
  std::vector<TPoint4> display, centres;
  double centre[4] = {0, 0, 0, 0};
  EXPECT_FALSE(shape->InterpolateAtCentre(nodes, display, centre));
  EXPECT_EQ(centre[0], 0);
  const TShapeFaceTable* table = nullptr;
  ASSERT_TRUE(shape->InterpolateFaceCentres(nodes, display, centres, table));
  ASSERT_EQ(centres.size(), 4u);
  EXPECT_NEAR(centres[2][0], 1.0 / 3, 1e-15);
  EXPECT_NEAR(centres[2][2], 1.0 / 3, 1e-15);
}

// The exit clean-up releases the shared tables; later requests build
// them afresh.
TEST(DrawShape3D, RegistriesReleasedAtExit)
{
  RegisterFemAttributeTypes();
  ASSERT_NE(GetShape3D(6), nullptr);
  FreeFemRegistries();
  EXPECT_EQ(GetFemAttrManager(1, 0), nullptr);
  TDrawShape3D* again = GetShape3D(6);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetFaceCount(), 5);
  RegisterFemAttributeTypes();
}
