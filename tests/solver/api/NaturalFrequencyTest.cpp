// Natural frequencies through the exports: the eigenvalues ω² that the
// trace reports, against beam and membrane theory and against the same
// finite-element matrices solved outside the library.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "solver/ExportModelTest.h"
#include "solver/SlabMesh.h"
#include "solver/core/TarqSolver.h"

namespace {

constexpr int kNode = 0, kBeam = 1, kPlate = 2;
constexpr int kDx = 0, kDy = 1, kDz = 2, kRx = 3, kRz = 5;
constexpr int kNaturalFrequency = 2;
constexpr double kModulus = 2e11, kSteel = 7850.0;

// The values of the vector printed after the title's last appearance.
std::vector<double> TracedVector(const std::vector<std::string>& texts, const std::string& title)
{
  std::string all;
  for (const std::string& t : texts)
    all += t;
  size_t at = all.rfind(title);
  if (at == std::string::npos)
    return {};
  at = all.find("Dim = ", at);
  if (at == std::string::npos)
    return {};
  const char* p = all.c_str() + at + 6;
  char* end = nullptr;
  const long count = std::strtol(p, &end, 10);
  p = std::strchr(end, '\n');
  std::vector<double> values;
  for (long i = 0; p != nullptr && i < count; ++i) {
    values.push_back(std::strtod(p, &end));
    if (end == p)
      return {};
    p = end;
  }
  return values;
}

std::string Joined(const std::vector<std::string>& texts)
{
  std::string all;
  for (const std::string& t : texts)
    all += t;
  return all;
}

class NaturalFrequency : public TarqTest::ExportModelTest {
protected:
  int Solve()
  {
    const int code = ModelAPI_SetProblem(kNaturalFrequency, 0xffff);
    return code != 0 ? code : ModelAPI_SolveProblem(path.c_str());
  }

  // A simply supported beam along X bending in the XZ plane only.
  void SimplySupportedBeam(int elements, double length)
  {
    ASSERT_EQ(ModelAPI_SetNumElement(kNode, elements + 1), 0);
    for (int i = 0; i <= elements; ++i) {
      double xyz[3] = {length * i / elements, 0.0, 0.0};
      ASSERT_EQ(ModelAPI_SetNodeCoord(i, xyz), 0);
      std::vector<int> held = {kDx, kDy, kRx, kRz};
      if (i == 0 || i == elements)
        held.push_back(kDz);
      ASSERT_EQ(TarqTest::Restrain(i, held), 0);
    }
    ASSERT_EQ(ModelAPI_SetNumElement(kBeam, elements), 0);
    int id = 0, index = 0;
    ASSERT_EQ(ModelAPI_AddProperty(kBeam, &id, &index), 0);
    std::vector<double> section(32, 0.0), material(128, 0.0);
    section[0] = 0.01;
    section[1] = 1e-5;
    section[2] = 1e-5;
    section[3] = 1e-5;
    material[0] = kModulus;
    material[1] = 0.3;
    material[2] = kSteel;
    material[4] = 1.0;
    ASSERT_EQ(ModelAPI_SetBeamProperty(index, 0, -1, section.data(), material.data()), 0);
    for (int e = 0; e < elements; ++e) {
      int ends[2] = {e, e + 1};
      ASSERT_EQ(ModelAPI_SetElemConnection(kBeam, e, 2, ends), 0);
      ASSERT_EQ(ModelAPI_SetElementProperty(kBeam, e, index), 0);
    }
  }

  // A membrane of nx × ny rectangles of lx × ly, each cut from its lower
  // left to its upper right corner into two three-node triangles, 0.01
  // thick in plane stress; held(i, j) lists the freedoms held at the node
  // of column i and row j.
  void GridMembrane(int nx, int ny, double lx, double ly, double modulus, double poisson, double density,
                    const std::function<std::vector<int>(int, int)>& held)
  {
    ASSERT_EQ(ModelAPI_SetNumElement(kNode, (nx + 1) * (ny + 1)), 0);
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) {
        const int node = j * (nx + 1) + i;
        double xyz[3] = {i * lx / nx, j * ly / ny, 0.0};
        ASSERT_EQ(ModelAPI_SetNodeCoord(node, xyz), 0);
        const std::vector<int> freedoms = held(i, j);
        if (!freedoms.empty()) {
          ASSERT_EQ(TarqTest::Restrain(node, freedoms), 0);
        }
      }
    ASSERT_EQ(ModelAPI_SetNumElement(kPlate, 2 * nx * ny), 0);
    int id = 0, index = 0;
    ASSERT_EQ(ModelAPI_AddProperty(kPlate, &id, &index), 0);
    std::vector<double> material(128, 0.0), section(20, 0.0);
    material[0] = modulus;
    material[1] = poisson;
    material[2] = density;
    material[13] = 1;
    section[0] = section[1] = 0.01;
    ASSERT_EQ(ModelAPI_SetPlateProperty(index, section.data(), material.data()), 0);
    int e = 0;
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const int p = j * (nx + 1) + i;
        int lower[3] = {p, p + 1, p + nx + 2}, upper[3] = {p, p + nx + 2, p + nx + 1};
        for (int* t : {lower, upper}) {
          ASSERT_EQ(ModelAPI_SetElemConnection(kPlate, e, 3, t), 0);
          ASSERT_EQ(ModelAPI_SetElementProperty(kPlate, e++, index), 0);
        }
      }
    ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
  }
};

// Ten elements, 20 equations: the subspace of 12 vectors. The values are
// those of the consistent mass with rotary inertia, solved densely outside
// the library; the first lies 8.5e-5 under (π/L)⁴ EI / ρA.
TEST_F(NaturalFrequency, SimplySupportedBeamBySubspaceIteration)
{
  SimplySupportedBeam(10, 10.0);
  ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
  TarqTest::OutputRecorder output;
  ASSERT_EQ(Solve(), 0) << Joined(output.Texts());
  const std::vector<double> lambda = TracedVector(output.Texts(), "Autovalori finali");
  ASSERT_EQ(lambda.size(), 12u) << Joined(output.Texts());
  const double expected[6] = {248.15488, 3970.0991, 20105.888, 63643.240, 155951.90, 325606.94};
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(lambda[i] / expected[i], 1.0, 2e-7) << i;
  const double theory = std::pow(M_PI / 10.0, 4) * kModulus * 1e-5 / (kSteel * 0.01);
  EXPECT_NEAR(lambda[0] / theory, 1.0 - 8.5e-5, 1e-6);
  // Each pair satisfies K φ = λ M φ.
  const std::vector<double> residuals = TracedVector(output.Texts(), "Misura dell'errore negli autovalori");
  ASSERT_EQ(residuals.size(), 12u);
  for (int i = 0; i < 6; ++i)
    EXPECT_LT(residuals[i], 1e-6) << i;
}

// Two elements leave 4 equations: all four pairs, by one dense solution.
TEST_F(NaturalFrequency, SmallModelSolvedDensely)
{
  SimplySupportedBeam(2, 10.0);
  ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
  TarqTest::OutputRecorder output;
  ASSERT_EQ(Solve(), 0) << Joined(output.Texts());
  const std::vector<double> lambda = TracedVector(output.Texts(), " Autovalori");
  ASSERT_EQ(lambda.size(), 4u) << Joined(output.Texts());
  const double expected[4] = {250.11425, 4889.76384, 30877.25123, 102553.8242};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(lambda[i] / expected[i], 1.0, 2e-7) << i;
}

// The analysis takes no load but asks for a load case, as the stored
// models have one; a beam that no mass vibrates gives no eigenpair.
TEST_F(NaturalFrequency, RefusedWithoutLoadCaseOrMass)
{
  SimplySupportedBeam(10, 10.0);
  EXPECT_EQ(Solve(), 12);
  Restart();
  SimplySupportedBeam(10, 10.0);
  ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
  std::vector<double> section(32, 0.0), material(128, 0.0);
  int kind = 0, type = 0;
  ASSERT_EQ(ModelAPI_BeamProperty(0, &kind, &type, section.data(), material.data()), 0);
  material[2] = 0.0;
  ASSERT_EQ(ModelAPI_SetBeamProperty(0, 0, -1, section.data(), material.data()), 0);
  TarqTest::OutputRecorder output;
  EXPECT_EQ(Solve(), 12);
  EXPECT_NE(Joined(output.Texts()).find("Matrice non definita positiva"), std::string::npos);
}

// A square membrane, a = 10, of 16 × 16 squares each cut into two
// triangles from lower left to upper right; edges slide along themselves.
// The values converge as O(h²) to the closed form
// (π²E/ρa²)(m² + n²)/(2(1 + ν)) of shear and /(1 − ν²) of dilatation
// modes; this mesh's own values hold to 1e-6.
TEST_F(NaturalFrequency, SquareMembraneOfTriangles)
{
  const int n = 16;
  const double a = 10.0;
  // Every edge slides along itself.
  GridMembrane(n, n, a, a, kModulus, 0.3, kSteel, [](int i, int j) {
    std::vector<int> held;
    if (i == 0 || i == n)
      held.push_back(kDx);
    if (j == 0 || j == n)
      held.push_back(kDy);
    return held;
  });
  if (HasFatalFailure())
    return;
  TarqTest::OutputRecorder output;
  ASSERT_EQ(Solve(), 0) << Joined(output.Texts()).substr(0, 2000);
  const std::string all = Joined(output.Texts());
  EXPECT_NE(all.find("Numero equazioni 510"), std::string::npos);
  const std::vector<double> lambda = TracedVector(output.Texts(), "Autovalori finali");
  ASSERT_EQ(lambda.size(), 12u);
  const double expected[6] = {1.9700417e6, 2.7721126e6, 2.7721132e6, 4.9397803e6, 5.0732444e6, 5.5624226e6};
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(lambda[i] / expected[i], 1.0, 1e-6) << i;
  // And near the continuum: within the discretisation error of this mesh.
  const double unit = M_PI * M_PI * kModulus / (kSteel * a * a);
  const double shear = unit / (2.0 * 1.3), dilatation = unit / (1.0 - 0.09);
  const double continuum[6] = {2 * shear, dilatation, dilatation, 5 * shear, 5 * shear, 2 * dilatation};
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(lambda[i] / continuum[i], 1.0, 0.06) << i;
}

// An aluminium cantilever 10 × 6 m of 40 × 24 squares, held at x = 0
// (2,000 equations), with p = 6 as users get it. The references are the
// same three-node triangles with consistent mass solved outside the library
// by ARPACK in shift-invert mode about 0 and by a dense solver, which agree
// to 1e-11 (40.12, 128.07, 139.15, 282.63, 335.32 and 358.07 Hz).
TEST_F(NaturalFrequency, CantileverMembraneAgainstArpack)
{
  GridMembrane(40, 24, 10.0, 6.0, 7e10, 0.33, 2700.0, [](int i, int) {
    return i == 0 ? std::vector<int>{kDx, kDy} : std::vector<int>{};
  });
  if (HasFatalFailure())
    return;
  TarqTest::OutputRecorder output;
  ASSERT_EQ(Solve(), 0) << Joined(output.Texts()).substr(0, 2000);
  EXPECT_NE(Joined(output.Texts()).find("Numero equazioni 2000"), std::string::npos);
  const std::vector<double> lambda = TracedVector(output.Texts(), "Autovalori finali");
  ASSERT_GE(lambda.size(), 6u);
  const double expected[6] = {6.3546039e4, 6.4756471e5, 7.6443018e5, 3.1534631e6, 4.4389245e6, 5.0617601e6};
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(lambda[i] / expected[i], 1.0, 1e-6) << i;
}

} // namespace
