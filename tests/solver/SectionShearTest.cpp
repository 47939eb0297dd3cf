// Shear stresses of the section problem's flexure cases and the convergence
// of its torsion constant with the mesh, read from the engine's analysis
// after the geometric exports have solved a section.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "solver/core/SectionRoad.h"
#include "solver/core/TarqSolver.h"

namespace {

using Loop = std::vector<std::pair<double, double>>;

Loop Rectangle(double b, double h)
{
  return {{-b / 2, -h / 2}, {b / 2, -h / 2}, {b / 2, h / 2}, {-b / 2, h / 2}};
}

Loop Circle(double r, int n)
{
  Loop loop;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * std::numbers::pi * k / n;
    loop.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  return loop;
}

// I 200 × 200, flanges and web 10.
const Loop kBeam{{-0.1, -0.1},  {0.1, -0.1},   {0.1, -0.09},   {0.005, -0.09},
                 {0.005, 0.09}, {0.1, 0.09},   {0.1, 0.1},     {-0.1, 0.1},
                 {-0.1, 0.09},  {-0.005, 0.09}, {-0.005, -0.09}, {-0.1, -0.09}};

class SectionShear : public ::testing::Test {
protected:
  void SetUp() override
  {
    m_old = std::filesystem::current_path();
    m_dir = std::filesystem::temp_directory_path() /
            ("section-shear-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(m_dir);
    std::filesystem::current_path(m_dir);
  }
  void TearDown() override
  {
    GeoAPI_Close();
    Tarq::SectionRoadSetup() = {};
    std::filesystem::current_path(m_old);
    std::filesystem::remove_all(m_dir);
  }

  // One outline in region 0, spacing 1 at every vertex, solved as the
  // program solves it; the engine's integrals of that solve.
  static Tarq::SteadySectionResults Solve(const Loop& outline, Tarq::SectionRoadSettings settings = {})
  {
    Tarq::SectionRoadSetup() = settings;
    GeoAPI_Close();
    EXPECT_EQ(GeoAPI_Init(), 0);
    EXPECT_EQ(GeoAPI_SetNumElement(0, static_cast<int>(outline.size())), 0);
    std::vector<int> loop;
    for (auto [x, y] : outline) {
      SVertexCoord coord(x, y, 0.0, 1.0);
      EXPECT_EQ(GeoAPI_SetVertexCoord(static_cast<int>(loop.size()), &coord), 0);
      loop.push_back(static_cast<int>(loop.size()));
    }
    EXPECT_EQ(GeoAPI_SetNumElement(2, 1), 0);
    EXPECT_EQ(GeoAPI_AddLoop2(0, static_cast<int>(loop.size()), loop.data(), 1, nullptr), 0);
    EXPECT_EQ(GeoAPI_SetProblem(1, 0), 0);
    EXPECT_EQ(GeoAPI_SolveProblem("data.shr"), 0);
    const Tarq::SteadySectionResults* r = Tarq::CurrentSectionResults();
    EXPECT_NE(r, nullptr);
    return r != nullptr ? *r : Tarq::SteadySectionResults();
  }

  std::filesystem::path m_old, m_dir;
};

TEST_F(SectionShear, EnergyFactorsAgainstIndependentSolutions)
{
  // k = A ∫|τ|² dA for a unit shear force. ν = 0.3, as the program solves:
  // the rectangles from a converged independent solution, the circle from
  // Saint-Venant's closed form (the 256-gon is that close to it); case 1
  // shears along x, the long side of the 2 × 1 rectangle. ν = 0 leaves the
  // elementary parabola on every rectangle (shear area 5A/6, exact on the
  // mesh: the flexure function is linear) and 7/6 on the circle.
  struct Case {
    const char* name;
    Loop outline;
    double poisson, alongX, alongY, tolerance;
  };
  const Case cases[] = {
      {"square", Rectangle(1, 1), 0.3, 1.207414, 1.207414, 1e-4},
      {"rectangle 2 x 1", Rectangle(2, 1), 0.3, 1.200564, 1.274792, 1e-4},
      {"circle", Circle(0.1, 256), 0.3, 1.175542, 1.175542, 1e-4},
      {"square, no contraction", Rectangle(1, 1), 0.0, 1.2, 1.2, 1e-9},
      {"rectangle 2 x 1, no contraction", Rectangle(2, 1), 0.0, 1.2, 1.2, 1e-9},
      {"rectangle 0.1 x 0.4, no contraction", Rectangle(0.1, 0.4), 0.0, 1.2, 1.2, 1e-9},
      {"circle, no contraction", Circle(0.1, 256), 0.0, 7.0 / 6.0, 7.0 / 6.0, 1e-4},
  };
  for (const Case& c : cases) {
    const Tarq::SteadySectionResults r = Solve(c.outline, {1000.0, c.poisson});
    EXPECT_NEAR(r.shearFactor[0], c.alongX, c.tolerance) << c.name;
    EXPECT_NEAR(r.shearFactor[1], c.alongY, c.tolerance) << c.name;
  }
}

TEST_F(SectionShear, StressesCarryTheUnitForce)
{
  // The resultant of each case is exactly its unit force, whatever the
  // mesh: the flexure stresses balance the bending stress's change.
  const Tarq::SteadySectionResults r = Solve(Rectangle(2, 1));
  EXPECT_NEAR(r.shearResultant[0][0], 1.0, 1e-9);
  EXPECT_NEAR(r.shearResultant[0][1], 0.0, 1e-9);
  EXPECT_NEAR(r.shearResultant[1][0], 0.0, 1e-9);
  EXPECT_NEAR(r.shearResultant[1][1], 1.0, 1e-9);
}

TEST_F(SectionShear, TorsionConstantConvergesWithTheMesh)
{
  // Rectangle 2 × 1 against its series (smooth warping: the error of the
  // six-node mesh falls about twelvefold per quartering of the triangle
  // size); the I-section against the converged value (its re-entrant
  // corners slow the fall to about threefold).
  struct Case {
    const char* name;
    Loop outline;
    double reference, fall;
  };
  const Case cases[] = {
      {"rectangle 2 x 1", Rectangle(2, 1), 0.457363354255, 8.0},
      {"I 200 x 200", kBeam, 1.9497e-7, 2.0},
  };
  for (const Case& c : cases) {
    double last = 0;
    for (double triangles : {1000.0, 4000.0, 16000.0}) {
      const double error = std::fabs(Solve(c.outline, {triangles, 0.3}).j / c.reference - 1.0);
      if (last > 0)
        EXPECT_LT(error * c.fall, last) << c.name << " at " << triangles;
      last = error;
    }
  }
}

} // namespace
