// A brick on an elastic face support, built through the exports (the
// support's values set as the exchange-file reader sets them): the face
// settles by the load over k A, the brick shortens by P L / E A.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "solver/ExportModelTest.h"
#include "solver/SlabMesh.h"
#include "solver/core/ApiModelAccess.h"
#include "solver/core/TarqSolver.h"
#include "solver/elements/AttributeFactory.h"
#include "solver/elements/BrickAttributes.h"

using namespace Tarq;

namespace {

// Kinds are counted per entity: 0 is a face support on a brick but a restraint on a node.
constexpr int kNode = 0, kBrick = 3, kNodeForce = 5, kFaceSupport = 0;
constexpr int kDx = 0, kDy = 1, kDz = 2;

class SolidSupport : public TarqTest::ExportModelTest {};

TEST_F(SolidSupport, BottomFaceSpringCarriesTheLoad)
{
  // The settlement is 4e5 / (5e7 · 4) = 0.002 and the shortening 4e5 · 2 / (3e10 · 4) = 6.67e-6,
  // so the top face should move by about -0.0020067.
  const double side = 2.0, modulus = 3e10, k = 5e7, load = 4e5;
  // Nodes 0 to 3 form the bottom face and node n + 4 lies above node n; the load and the final
  // check rely on this with n >= 4.
  const std::vector<std::array<double, 3>> nodes = {{0, 0, 0},    {side, 0, 0},    {side, side, 0},    {0, side, 0},
                                                    {0, 0, side}, {side, 0, side}, {side, side, side}, {0, side, side}};
  ASSERT_EQ(ModelAPI_SetNumElement(kNode, 8), 0);
  for (int i = 0; i < 8; ++i) {
    double xyz[3] = {nodes[i][0], nodes[i][1], nodes[i][2]};
    ASSERT_EQ(ModelAPI_SetNodeCoord(i, xyz), 0);
  }
  ASSERT_EQ(ModelAPI_SetNumElement(kBrick, 1), 0);
  int corners[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  ASSERT_EQ(ModelAPI_SetElemConnection(kBrick, 0, 8, corners), 0);
  int id = 0, index = 0;
  ASSERT_EQ(ModelAPI_AddProperty(kBrick, &id, &index), 0);
  std::vector<double> material(128, 0.0);
  // With x and y held at every node, P L / E A is exact only for a zero Poisson's ratio.
  material[0] = modulus;
  ASSERT_EQ(ModelAPI_SetBrickProperty(index, material.data()), 0);
  ASSERT_EQ(ModelAPI_SetElementProperty(kBrick, 0, index), 0);
  ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
  ASSERT_EQ(ModelAPI_AddAttribute(kBrick, 0, kFaceSupport, 0, 0, nullptr, nullptr, 0, &id), 0);
  int position = -1;
  // The attribute was added without values, so it is looked up in the model and filled in
  // directly. The cast gives null for another type, and the assertion stops before it is used.
  auto* support = dynamic_cast<TFemBrickSupport*>(FindAttribute(ApiModel(), kBrick, 0, kFaceSupport, 0, -1, position));
  ASSERT_NE(support, nullptr);
  support->face = 0; // z = 0
  support->stiffness = k;
  for (int n = 0; n < 8; ++n) {
    // DZ stays free at every node, leaving the face support as the sole vertical hold.
    ASSERT_EQ(TarqTest::Restrain(n, {kDx, kDy}), 0);
    if (n >= 4) {
      // Four top nodes take -1e5 each, together the full load.
      double values[3] = {4.0, 1.0, -load / 4};
      ASSERT_EQ(ModelAPI_AddAttribute(kNode, n, kNodeForce, 0, 0, values, nullptr, 0, &id), 0);
    }
  }
  SolveAndOpen();
  const double area = side * side, settlement = load / (k * area), shortening = load * side / (modulus * area);
  for (int n = 0; n < 8; ++n)
    EXPECT_NEAR(TarqTest::NodeDisplacement(n, 0)[kDz], -(settlement + (n >= 4 ? shortening : 0.0)), 1e-12) << n;
}

} // namespace
