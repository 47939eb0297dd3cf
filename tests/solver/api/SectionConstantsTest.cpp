// Torsion constant, shear centre and warping constant of section outlines
// through the geometric exports, as the program's steel sections ask for
// them, against series solutions and thin-walled formulas.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "solver/core/TarqSolver.h"

namespace {

using Loop = std::vector<std::pair<double, double>>;
constexpr double kPi = std::numbers::pi;

// Runs the section road in a directory of its own; the code of the solve.
class SectionRoad : public ::testing::Test {
protected:
  void SetUp() override
  {
    m_old = std::filesystem::current_path();
    m_dir = std::filesystem::temp_directory_path() /
            ("section-road-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(m_dir);
    std::filesystem::current_path(m_dir);
  }
  void TearDown() override
  {
    GeoAPI_Close();
    std::filesystem::current_path(m_old);
    std::filesystem::remove_all(m_dir);
  }

  // Every loop closed in region 0, spacing 1 at every vertex.
  static void Describe(const std::vector<Loop>& loops)
  {
    ASSERT_EQ(GeoAPI_Init(), 0);
    int count = 0;
    for (const Loop& loop : loops)
      count += static_cast<int>(loop.size());
    ASSERT_EQ(GeoAPI_SetNumElement(0, count), 0);
    int v = 0;
    std::vector<std::vector<int>> indices;
    for (const Loop& loop : loops) {
      indices.emplace_back();
      for (auto [x, y] : loop) {
        SVertexCoord coord(x, y, 0.0, 1.0);
        ASSERT_EQ(GeoAPI_SetVertexCoord(v, &coord), 0);
        indices.back().push_back(v++);
      }
    }
    ASSERT_EQ(GeoAPI_SetNumElement(2, 1), 0);
    for (std::vector<int>& loop : indices)
      ASSERT_EQ(GeoAPI_AddLoop2(0, static_cast<int>(loop.size()), loop.data(), 1, nullptr), 0);
  }

  static int Solve(const std::vector<Loop>& loops, SSteadyData& data)
  {
    Describe(loops);
    if (::testing::Test::HasFatalFailure())
      return -1;
    EXPECT_EQ(GeoAPI_SetProblem(1, 0), 0);
    const int code = GeoAPI_SolveProblem("data.shr");
    if (code == 0) {
      int cases = 0;
      EXPECT_EQ(ModelAPI_OpenResultFile("~tmpNeumann.shr", 7, &cases), 0);
      EXPECT_EQ(cases, 3);
    }
    EXPECT_EQ(NeumannAPI_GetData(data), 0);
    return code;
  }

  std::filesystem::path m_old, m_dir;
};

Loop Rectangle(double b, double h)
{
  return {{-b / 2, -h / 2}, {b / 2, -h / 2}, {b / 2, h / 2}, {-b / 2, h / 2}};
}

Loop Polygon(double r, int n, bool clockwise)
{
  Loop loop;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * kPi * k / n;
    loop.emplace_back(r * std::cos(a), clockwise ? -r * std::sin(a) : r * std::sin(a));
  }
  return loop;
}

TEST_F(SectionRoad, RectanglesAgainstTheSeries)
{
  struct Case {
    double b, h, j;
  };
  // Saint-Venant's series for the b × h rectangle.
  for (const Case& c : {Case{1, 1, 0.1405770}, Case{2, 1, 0.4573634}, Case{10, 1, 3.123250}}) {
    SSteadyData d;
    ASSERT_EQ(Solve({Rectangle(c.b, c.h)}, d), 0) << c.b;
    EXPECT_NEAR(d.J / c.j, 1.0, 2e-4) << c.b;
    EXPECT_NEAR(d.Area, c.b * c.h, 1e-12 * c.b);
    EXPECT_NEAR(d.Xc, 0.0, 1e-6 * c.b);
    EXPECT_NEAR(d.Yc, 0.0, 1e-6 * c.b);
    // The mesh covers the polygon: its second moments are exact (the
    // axes are already principal, so nothing turns).
    EXPECT_NEAR(d.I11, c.b * c.b * c.b * c.h / 12, 1e-10 * c.b * c.b * c.b);
    EXPECT_NEAR(d.I22, c.b * c.h * c.h * c.h / 12, 1e-10 * c.b * c.b * c.b);
    EXPECT_EQ(d.Angle, 0.0);
    GeoAPI_Close();
  }
}

TEST_F(SectionRoad, CircleHasNoWarping)
{
  SSteadyData d;
  ASSERT_EQ(Solve({Polygon(0.1, 256, false)}, d), 0);
  // πr⁴/2 less what the 256-gon lacks.
  EXPECT_NEAR(d.J / 1.570480e-4, 1.0, 1e-3);
  EXPECT_NEAR(d.J / (kPi * 1e-4 / 2), 1.0, 1.5e-3);
  EXPECT_LT(std::fabs(d.Iwarp), 1e-6 * d.J * 0.01);
  EXPECT_NEAR(d.Xg, 0.0, 1e-15);
  EXPECT_NEAR(d.Xc, 0.0, 1e-6);
}

TEST_F(SectionRoad, ThinWalledTube)
{
  // Bredt: 4A²t/s on the mid-line, A = πRm², s = 2πRm.
  SSteadyData d;
  ASSERT_EQ(Solve({Polygon(0.1, 128, false), Polygon(0.095, 128, true)}, d), 0);
  EXPECT_NEAR(d.J / 2.91126e-5, 1.0, 2e-3);
  const double rm = 0.0975;
  const double bredt = 4 * std::pow(kPi * rm * rm, 2) * 0.005 / (2 * kPi * rm);
  EXPECT_NEAR(d.J / bredt, 1.0, 0.01);
}

TEST_F(SectionRoad, ChannelShearCentreOutsideTheWeb)
{
  // 200 × 100, flanges and web 10, the web's back on x = 0.
  const Loop channel{{0, 0},       {0.1, 0},    {0.1, 0.01}, {0.01, 0.01},
                     {0.01, 0.19}, {0.1, 0.19}, {0.1, 0.2},  {0, 0.2}};
  SSteadyData d;
  ASSERT_EQ(Solve({channel}, d), 0);
  EXPECT_NEAR(d.Xg, 0.0286842, 1e-6);
  EXPECT_NEAR(d.Yg, 0.1, 1e-12);
  EXPECT_NEAR(d.Angle, 0.0, 1e-12);
  EXPECT_NEAR(d.Xc, -0.058914, 2e-4);
  EXPECT_NEAR(d.Yc, 0.0, 1e-6);
  // Thin-walled e = 3b²/(h + 6b) behind the web's mid-line, on the
  // mid-line dimensions b = 0.095 and h = 0.19.
  const double e = 3 * 0.095 * 0.095 / (0.19 + 6 * 0.095);
  EXPECT_NEAR(d.Xg + d.Xc, 0.005 - e, 1.5e-3);
  EXPECT_NEAR(d.J / 1.2602e-7, 1.0, 5e-3);
  EXPECT_NEAR(d.Iwarp / 2.2866e-8, 1.0, 0.01);
}

TEST_F(SectionRoad, RolledShapes)
{
  // I 200 × 200, flanges and web 10: Σbt³/3 = 1.9333e-7 and If·h²/2 =
  // 1.2033e-7 thin-walled; the references are the converged solution.
  const Loop beam{{-0.1, -0.1}, {0.1, -0.1}, {0.1, -0.09}, {0.005, -0.09}, {0.005, 0.09},   {0.1, 0.09},
                  {0.1, 0.1},   {-0.1, 0.1}, {-0.1, 0.09}, {-0.005, 0.09}, {-0.005, -0.09}, {-0.1, -0.09}};
  SSteadyData d;
  ASSERT_EQ(Solve({beam}, d), 0);
  EXPECT_NEAR(d.J / 1.9497e-7, 1.0, 5e-3);
  EXPECT_NEAR(d.Iwarp / 1.2002e-7, 1.0, 0.01);
  EXPECT_NEAR(d.Xc, 0.0, 1e-6);
  EXPECT_NEAR(d.Yc, 0.0, 1e-6);
  GeoAPI_Close();

  // Angle 100 × 100 × 10: principal axes at 45°, the shear centre near
  // the legs' crossing (0.005, 0.005) from the heel.
  const Loop angle{{0, 0}, {0.1, 0}, {0.1, 0.01}, {0.01, 0.01}, {0.01, 0.1}, {0, 0.1}};
  ASSERT_EQ(Solve({angle}, d), 0);
  EXPECT_NEAR(std::fabs(d.Angle), kPi / 4, 1e-12);
  const double c = std::cos(d.Angle), s = std::sin(d.Angle);
  EXPECT_NEAR(d.Xg + d.Xc * c - d.Yc * s, 0.005296, 2e-4);
  EXPECT_NEAR(d.Yg + d.Xc * s + d.Yc * c, 0.005296, 2e-4);
  EXPECT_NEAR(d.J / 6.1957e-8, 1.0, 5e-3);
  EXPECT_NEAR(d.Iwarp / 4.672e-11, 1.0, 0.01);
}

// Integrals of the stresses the result file keeps at the three points of
// each six-node triangle (equal weights, a third of the area each), read
// back through the result exports.
struct StoredStressIntegrals {
  double area = 0;
  double resultant[3][2] = {};
  double moment[3] = {};  // of case c about the centroid
  double squares[3] = {}; // of |τ|²
};

StoredStressIntegrals IntegrateStoredStresses()
{
  StoredStressIntegrals out;
  int plates = 0;
  EXPECT_EQ(ModelAPI_NumElement(2, &plates), 0);
  constexpr double kPoints[3][2] = {{1.0 / 6, 1.0 / 6}, {2.0 / 3, 1.0 / 6}, {1.0 / 6, 2.0 / 3}};
  for (int e = 0; e < plates; ++e) {
    int count = 0, nodes[8] = {};
    EXPECT_EQ(ModelAPI_ElemConnection(2, e, &count, nodes), 0);
    EXPECT_EQ(count, 6);
    double corner[3][3] = {};
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(ModelAPI_NodeCoord(nodes[k], corner[k]), 0);
    const double ax = corner[1][0] - corner[0][0], ay = corner[1][1] - corner[0][1];
    const double bx = corner[2][0] - corner[0][0], by = corner[2][1] - corner[0][1];
    const double area = (ax * by - ay * bx) / 2;
    out.area += area;
    for (int c = 0; c < 3; ++c) {
      int points = 0, perPoint = 0;
      double values[64] = {};
      // The section record: the gradient, then the shear stress, per point.
      EXPECT_EQ(ModelAPI_PlateResult(e, 9, 0, 0, c, 0, 0, &points, &perPoint, nullptr, values), 0);
      EXPECT_EQ(points, 3);
      EXPECT_EQ(perPoint, 4);
      for (int i = 0; i < points && i < 3; ++i) {
        const double x = corner[0][0] + ax * kPoints[i][0] + bx * kPoints[i][1];
        const double y = corner[0][1] + ay * kPoints[i][0] + by * kPoints[i][1];
        const double tx = values[perPoint * i + 2], ty = values[perPoint * i + 3], w = area / 3;
        out.resultant[c][0] += tx * w;
        out.resultant[c][1] += ty * w;
        out.moment[c] += (x * ty - y * tx) * w;
        out.squares[c] += (tx * tx + ty * ty) * w;
      }
    }
  }
  return out;
}

TEST_F(SectionRoad, ResultFileHoldsTheUnitShearStresses)
{
  // Case 0 carries a unit torque, cases 1 and 2 unit shear forces along x
  // and y, with ν = 0.3. The resultants are exact on the mesh (the stresses
  // are quadratic there, the points' rule exact for them); the energy factors
  // A ∫|τ|² dA from the converged references: the circle's is Saint-Venant's
  // closed form, the rectangle's first shears along its long side.
  struct Case {
    const char* name;
    Loop outline;
    double alongX, alongY;
  };
  const Case cases[] = {{"square", Rectangle(1, 1), 1.207414, 1.207414},
                        {"rectangle 2 x 1", Rectangle(2, 1), 1.200564, 1.274792},
                        {"circle", Polygon(0.1, 256, false), 1.175542, 1.175542}};
  for (const Case& c : cases) {
    SSteadyData d;
    ASSERT_EQ(Solve({c.outline}, d), 0) << c.name;
    const StoredStressIntegrals s = IntegrateStoredStresses();
    const double expected[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 2; ++j)
        EXPECT_NEAR(s.resultant[k][j], expected[k][j], 1e-9) << c.name << " case " << k;
    EXPECT_NEAR(s.moment[0], 1.0, 1e-9) << c.name;
    EXPECT_NEAR(s.area * s.squares[1], c.alongX, 1e-3) << c.name;
    EXPECT_NEAR(s.area * s.squares[2], c.alongY, 1e-3) << c.name;
    ModelAPI_CloseResultFile();
    GeoAPI_Close();
  }
}

TEST_F(SectionRoad, CodesAndTheResultFile)
{
  SSteadyData d;
  d.J = 5;
  Describe({Rectangle(2, 1)});
  EXPECT_EQ(NeumannAPI_GetData(d), 1);
  EXPECT_EQ(GeoAPI_SolveProblem("data.shr"), 11);
  EXPECT_EQ(GeoAPI_SetProblem(3, 0), 10);
  ASSERT_EQ(GeoAPI_SetProblem(1, 0), 0);
  EXPECT_EQ(NeumannAPI_GetData(d), 0);
  EXPECT_EQ(d.J, 0.0);
  EXPECT_EQ(d.Area, 0.0);
  // The record's place given null, the section problem attached.
  EXPECT_EQ(NeumannAPI_GetData(nullptr), 1);
  GeoAPI_Close();

  // A file left by an earlier run is not read back as this one's.
  {
    std::ofstream("~tmpNeumann.shr") << "stale";
  }
  Describe({{{0, 0}, {1, 0}, {2, 0}}});
  ASSERT_EQ(GeoAPI_SetProblem(1, 0), 0);
  EXPECT_EQ(GeoAPI_SolveProblem("data.shr"), 12);
  EXPECT_FALSE(std::filesystem::exists("~tmpNeumann.shr"));
  EXPECT_FALSE(std::filesystem::exists("data.shr"));
  GeoAPI_Close();
}

// The result file goes beside the path the caller gives, so that a link
// planted under the fixed name in the current directory is never written
// through.
TEST_F(SectionRoad, ResultFileBesideTheGivenPath)
{
  std::filesystem::create_directory("private");
  std::filesystem::create_directory("elsewhere");
  std::filesystem::create_symlink("elsewhere/target", "~tmpNeumann.shr");
  Describe({Rectangle(2, 1)});
  ASSERT_EQ(GeoAPI_SetProblem(1, 0), 0);
  ASSERT_EQ(GeoAPI_SolveProblem("private/data.shr"), 0);
  EXPECT_TRUE(std::filesystem::exists("private/~tmpNeumann.shr"));
  EXPECT_FALSE(std::filesystem::exists("elsewhere/target"));
  int cases = 0;
  EXPECT_EQ(ModelAPI_OpenResultFile("private/~tmpNeumann.shr", 7, &cases), 0);
  EXPECT_EQ(cases, 3);
  ModelAPI_CloseResultFile();
  GeoAPI_Close();
}

// The caller's description is left as given: a second solve of the same
// outline (and one with a load case of the caller's) gives the same eleven
// values, the outline reads back unmoved with its own spacing, and the
// result file holds the three cases only.
TEST_F(SectionRoad, CallersOutlineIsLeftAsGiven)
{
  // The angle is off the origin and turned by its principal frame.
  const Loop angle{{0, 0}, {0.1, 0}, {0.1, 0.01}, {0.01, 0.01}, {0.01, 0.1}, {0, 0.1}};
  Describe({angle});
  ASSERT_EQ(GeoAPI_SetProblem(1, 0), 0);
  const auto solve = [](SSteadyData& d) {
    if (GeoAPI_SolveProblem("data.shr") != 0)
      return false;
    int cases = 0;
    EXPECT_EQ(ModelAPI_NumLoadCase(&cases), 0);
    EXPECT_EQ(cases, 3);
    return NeumannAPI_GetData(d) == 0;
  };
  const auto outlineAsGiven = [&angle]() {
    for (int v = 0; v < static_cast<int>(angle.size()); ++v) {
      SVertexCoord c;
      ASSERT_EQ(GeoAPI_VertexCoord(v, &c), 0);
      EXPECT_EQ(c.x, angle[v].first) << v;
      EXPECT_EQ(c.y, angle[v].second) << v;
      EXPECT_EQ(c.spacing, 1.0) << v;
    }
    int loops = 0, largest = 0, flag = 0;
    ASSERT_EQ(GeoAPI_GetRegionLoop(0, &loops, &largest, &flag), 0);
    EXPECT_EQ(loops, 1);
    EXPECT_EQ(largest, 6);
  };
  SSteadyData first, again, withCase;
  ASSERT_TRUE(solve(first));
  outlineAsGiven();
  ASSERT_NEAR(std::fabs(first.Angle), kPi / 4, 1e-12);
  ASSERT_GT(first.Xg, 0.02);
  ASSERT_TRUE(solve(again));
  outlineAsGiven();
  int unused = 0;
  ASSERT_EQ(GeoAPI_AddLoadCase(&unused), 0);
  ASSERT_EQ(GeoAPI_SetLoadCaseName(0, "Dead"), 0);
  ASSERT_TRUE(solve(withCase));
  outlineAsGiven();
  const double SSteadyData::*fields[] = {&SSteadyData::Area,  &SSteadyData::I11,  &SSteadyData::I22,
                                         &SSteadyData::J,     &SSteadyData::Xg,   &SSteadyData::Yg,
                                         &SSteadyData::Angle, &SSteadyData::Xc,   &SSteadyData::Yc,
                                         &SSteadyData::Const, &SSteadyData::Iwarp};
  for (size_t k = 0; k < std::size(fields); ++k) {
    const double scale = std::max(std::fabs(first.*fields[k]), 1e-30);
    EXPECT_NEAR(again.*fields[k], first.*fields[k], 1e-9 * scale) << "value " << k;
    EXPECT_NEAR(withCase.*fields[k], first.*fields[k], 1e-9 * scale) << "value " << k;
  }
  // The caller's one case is still there, and no other.
  EXPECT_EQ(GeoAPI_SetLoadCaseName(0, "Dead load"), 0);
  EXPECT_EQ(GeoAPI_SetLoadCaseName(1, "Torsion"), 17);
  GeoAPI_Close();
}

} // namespace
