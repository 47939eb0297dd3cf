// Three-node flat shells built and solved through the exports: a simply
// supported square plate under uniform pressure against plate theory.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "solver/ExportModelTest.h"
#include "solver/SlabMesh.h"
#include "solver/core/TarqSolver.h"

namespace {

constexpr int kNode = 0, kPlate = 2;
constexpr int kDx = 0, kDy = 1, kDz = 2, kRz = 5;

class Shell3Solve : public TarqTest::ExportModelTest {
protected:
  // A square of side a in n × n squares, each cut into four triangles
  // about its centre; edges held in DZ, the in-plane freedoms held
  // everywhere. Answers the node at the plate's centre.
  int SquarePlate(int n, double a, double thickness, double q)
  {
    const double h = a / n;
    const int corners = (n + 1) * (n + 1);
    EXPECT_EQ(ModelAPI_SetNumElement(kNode, corners + n * n), 0);
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        double xyz[3] = {i * h, j * h, 0.0};
        const int node = j * (n + 1) + i;
        EXPECT_EQ(ModelAPI_SetNodeCoord(node, xyz), 0);
        std::vector<int> held = {kDx, kDy, kRz};
        if (i == 0 || i == n || j == 0 || j == n)
          held.push_back(kDz);
        EXPECT_EQ(TarqTest::Restrain(node, held), 0);
      }
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        double xyz[3] = {(i + 0.5) * h, (j + 0.5) * h, 0.0};
        const int node = corners + j * n + i;
        EXPECT_EQ(ModelAPI_SetNodeCoord(node, xyz), 0);
        EXPECT_EQ(TarqTest::Restrain(node, {kDx, kDy, kRz}), 0);
      }
    EXPECT_EQ(ModelAPI_SetNumElement(kPlate, 4 * n * n), 0);
    int property = 0;
    EXPECT_EQ(TarqTest::AddPlateProperty(2e11, 0.3, thickness, 0.0, property), 0);
    EXPECT_EQ(ModelAPI_SetNumLoadCase(1), 0);
    int e = 0;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const int c = j * (n + 1) + i, m = corners + j * n + i;
        const int ring[5] = {c, c + 1, c + n + 2, c + n + 1, c};
        for (int k = 0; k < 4; ++k) {
          int nodes[3] = {ring[k], ring[k + 1], m};
          EXPECT_EQ(ModelAPI_SetElemConnection(kPlate, e, 3, nodes), 0);
          EXPECT_EQ(ModelAPI_SetElementProperty(kPlate, e, property), 0);
          EXPECT_EQ(TarqTest::Pressure(e, 0, q), 0);
          ++e;
        }
      }
    return (n / 2) * (n + 1) + n / 2;
  }
};

// Centre deflection 0.00406235 q a⁴ / D (Timoshenko); the error falls as
// the mesh is refined.
TEST_F(Shell3Solve, SimplySupportedSquarePlateUnderPressure)
{
  const double a = 4.0, t = 0.1, q = 1e4, nu = 0.3;
  const double rigidity = 2e11 * t * t * t / (12.0 * (1.0 - nu * nu));
  const double theory = 0.00406235 * q * a * a * a * a / rigidity;
  double errors[2] = {};
  int k = 0;
  for (int n : {8, 16}) {
    Restart();
    const int centre = SquarePlate(n, a, t, q);
    SolveAndOpen();
    const double w = std::fabs(TarqTest::NodeDisplacement(centre, 0)[kDz]);
    errors[k++] = std::fabs(w / theory - 1.0);
  }
  EXPECT_LT(errors[1], 0.01);
  EXPECT_LT(errors[1], errors[0]);
}

} // namespace
