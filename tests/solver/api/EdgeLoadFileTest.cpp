// Edge pressures of exchange files on plane and ring models: a slice
// carries the pressure over its thickness, as its stiffness does, so the
// answers do not depend on it; a ring carries it per radian at its radius.
// Against the closed forms of a pulled strip and of Lamé's thick cylinder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "solver/ExportModelTest.h"
#include "solver/SlabMesh.h"
#include "solver/core/TarqSolver.h"

namespace {

constexpr double kModulus = 2e11, kPoisson = 0.3, kPressure = 1e7, kHeight = 0.1;
constexpr int kElements = 10;

struct EdgeCase {
  const char* name;
  const char* record;
  double inner, outer;
  // The pressure on the inner (bore) edge, else a pull on the outer one.
  bool bore;
  double innerDisplacement, outerDisplacement;
};

// Quad8 elements side by side from x = inner to outer, y up to kHeight, the
// nodes on a grid of half steps without centre nodes, thickness 0.25. A
// ring is held along its axis (no axial strain); a strip is held at x =
// inner along x and at one node along y.
std::string ModelText(const EdgeCase& c, std::map<std::pair<int, int>, int>& grid)
{
  std::ostringstream nodes, elements, freedoms;
  auto node = [&](int i, int j) {
    auto [at, added] = grid.emplace(std::make_pair(i, j), static_cast<int>(grid.size()) + 1);
    if (added) {
      nodes << "Node " << at->second << " " << c.inner + (c.outer - c.inner) * i / (2.0 * kElements) << " "
            << kHeight * j / 2.0 << " 0\n";
      const bool dx = !c.bore && i == 0, dy = c.bore || (i == 0 && j == 0);
      if (dx || dy)
        freedoms << "NdFreedom 1 " << at->second << " 1" << (dx ? " DX" : "") << (dy ? " DY" : "") << "\n";
    }
    return at->second;
  };
  for (int e = 0; e < kElements; ++e) {
    const int i = 2 * e;
    elements << "Quad8 " << e + 1 << " 1 1 " << node(i, 0) << " " << node(i + 2, 0) << " " << node(i + 2, 2)
             << " " << node(i, 2) << " " << node(i + 1, 0) << " " << node(i + 2, 1) << " " << node(i + 1, 2)
             << " " << node(i, 1) << "\n";
  }
  std::ostringstream text;
  text << "FileFormat Straus7.2.3.6\nLengthUnit m\nForceUnit N\nFreedomCase 1 \"Restraints\"\n"
       << "LoadCase 1 \"Load\"\nCoordSys 1 \"Global XYZ\"  GlobalXYZ\n"
       << nodes.str() << elements.str() << freedoms.str();
  // Edge 4 of the first element is the bore, edge 2 of the last the outside.
  if (c.bore)
    text << "PlEdgePressure 1 1 4 " << kPressure << "\n";
  else
    text << "PlEdgePressure 1 " << kElements << " 2 " << -kPressure << "\n";
  text << c.record << " 1 \"Steel\"\n  Modulus " << kModulus << "\n  Poisson " << kPoisson
       << "\n  MemThick 0.25\n";
  return text.str();
}

class EdgeLoadFile : public TarqTest::ExportModelTest, public testing::WithParamInterface<EdgeCase> {};

TEST_P(EdgeLoadFile, RadialDisplacementsFollowTheClosedForm)
{
  const EdgeCase& c = GetParam();
  std::map<std::pair<int, int>, int> grid;
  const std::filesystem::path file = Scratch("model.txt");
  std::ofstream(file) << ModelText(c, grid);
  ASSERT_EQ(ModelAPI_Load(file.c_str(), 0), 0);
  SolveAndOpen();
  for (int j = 0; j <= 2; ++j) {
    const double inner = TarqTest::NodeDisplacement(grid.at({0, j}) - 1, 0)[0];
    const double outer = TarqTest::NodeDisplacement(grid.at({2 * kElements, j}) - 1, 0)[0];
    if (c.innerDisplacement == 0.0) {
      EXPECT_NEAR(inner, 0.0, 1e-9 * c.outerDisplacement) << j;
    } else {
      EXPECT_NEAR(inner / c.innerDisplacement, 1.0, 1e-4) << j;
    }
    EXPECT_NEAR(outer / c.outerDisplacement, 1.0, 1e-4) << j;
  }
}

// Strip: u = p L / E in plane stress, (1 - ν²) p L / E in plane strain.
// Lamé with no axial strain: u(r) = (1 + ν) A ((1 − 2ν) r + b²/r) / E,
// A = p a² / (b² − a²), a = 1, b = 2.
const EdgeCase kEdgeCases[] = {
    {"PlaneStress", "2DStressProp", 0.0, 1.0, false, 0.0, 5e-5},
    {"PlaneStrain", "2DStrainProp", 0.0, 1.0, false, 0.0, 4.55e-5},
    {"Axisymmetric", "AxiPlateProp", 1.0, 2.0, true, 9.533333333333e-5, 6.066666666667e-5},
};

INSTANTIATE_TEST_SUITE_P(Edge, EdgeLoadFile, testing::ValuesIn(kEdgeCases),
                         [](const testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

} // namespace
