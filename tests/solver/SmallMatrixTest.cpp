// 3 x 3 and 2 x 2 helpers and value tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SolverTestSupport.h"
#include "solver/elements/SmallMatrix.h"
#include "solver/elements/ValueTable.h"

using namespace Tarq;

namespace {

// Q diag(values) Qᵀ with Q the rotation by 30 degrees about z and then by
// 50 degrees about x, so that no entry of the block is zero.
void Rotated(const double* values, double* out)
{
  const double a = 30.0 * M_PI / 180.0, b = 50.0 * M_PI / 180.0;
  const double rz[9] = {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1};
  const double rx[9] = {1, 0, 0, 0, std::cos(b), -std::sin(b), 0, std::sin(b), std::cos(b)};
  double q[9];
  // Column j of Q is the principal direction of values[j].
  Multiply3x3(q, rx, rz);
  double qd[9];
  // Scaling column j by values[j] gives Q D without building the diagonal matrix.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      qd[3 * i + j] = q[3 * i + j] * values[j];
  // out = (Q D) Qᵀ = ((Q D)ᵀ)ᵀ Qᵀ, i.e. the transposed product of Qᵀ-rows.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      out[3 * i + j] = qd[3 * i] * q[3 * j] + qd[3 * i + 1] * q[3 * j + 1] + qd[3 * i + 2] * q[3 * j + 2];
}

std::vector<double> Sorted(const double* v)
{
  // The routines under test give their values in different orders, so comparisons use ascending
  // copies and leave the original order intact.
  std::vector<double> s(v, v + 3);
  std::sort(s.begin(), s.end());
  return s;
}

TEST(PrincipalValues3x3, ClosedFormOrderOfTheCosineFormula)
{
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double values[3];
  ASSERT_TRUE(PrincipalValues3x3(identity, values));
  EXPECT_DOUBLE_EQ(values[0], 1.0);
  EXPECT_DOUBLE_EQ(values[1], 1.0);
  EXPECT_DOUBLE_EQ(values[2], 1.0);

  const double diagonal[9] = {3, 0, 0, 0, 2, 0, 0, 0, 1};
  ASSERT_TRUE(PrincipalValues3x3(diagonal, values));
  // The order is neither ascending nor descending. The cosine form 2 + 1.1547 cos(t) at 30, 150
  // and 270 degrees gives 3, 1 and 2.
  EXPECT_NEAR(values[0], 3.0, 1e-14);
  EXPECT_NEAR(values[1], 1.0, 1e-14);
  EXPECT_NEAR(values[2], 2.0, 1e-14);

  // A rotation block has complex roots.
  const double rotation[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  // Filled beforehand so that the last check can tell a refused matrix from one that wrote its
  // first value.
  const double kept[3] = {7, 7, 7};
  std::copy(kept, kept + 3, values);
  EXPECT_FALSE(PrincipalValues3x3(rotation, values));
  EXPECT_EQ(values[0], 7.0);
}

// Stress states in pascals: repeated roots must not be lost to rounding.
// An absolute test of the discriminant rejected the axis-aligned cases.
struct StressCase {
  const char* name;
  double principal[3];
  // False puts the values on the diagonal with exact zeros elsewhere; true fills the whole block
  // through Rotated.
  bool rotated;
};

// GoogleTest finds this overload by argument lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const StressCase& c, std::ostream* os)
{
  *os << c.name;
}

class PrincipalStresses : public testing::TestWithParam<StressCase> {};

TEST_P(PrincipalStresses, StatesGiveTheirPrincipalValues)
{
  // One state goes through both the closed form and the eigenvalue solver. The closed form gets
  // the wider tolerance because near a repeated root a rounding error passes through a square root
  // and grows.
  const StressCase& c = GetParam();
  double a[9] = {c.principal[0], 0, 0, 0, c.principal[1], 0, 0, 0, c.principal[2]};
  if (c.rotated)
    Rotated(c.principal, a);
  double values[3];
  ASSERT_TRUE(PrincipalValues3x3(a, values)) << c.name;
  // Checked ahead of the sort, since a NaN breaks the ordering that std::sort relies on.
  for (double v : values)
    EXPECT_FALSE(std::isnan(v)) << c.name;
  const std::vector<double> expected = Sorted(c.principal);
  const std::vector<double> got = Sorted(values);
  // After sorting, the largest magnitude sits at one of the two ends. For {-3.1e7, 0, 0} the scale
  // is 3.1e7, so the closed form may be off by 31 Pa.
  const double scale = std::max(std::fabs(expected.front()), std::fabs(expected.back()));
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(got[k], expected[k], 1e-6 * scale) << c.name << " value " << k;

  double vectors[9], eigen[3];
  SymmetricEigen3x3(a, vectors, eigen);
  const std::vector<double> fromEigen = Sorted(eigen);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(fromEigen[k], expected[k], 1e-9 * scale) << c.name << " eigenvalue " << k;
}

INSTANTIATE_TEST_SUITE_P(Pascals, PrincipalStresses,
                         testing::Values(StressCase{"uniaxial 30 MPa", {3.0e7, 0, 0}, false},
                                         StressCase{"uniaxial 7600 kPa", {7.6e6, 0, 0}, false},
                                         StressCase{"equal biaxial 25 MPa", {2.5e7, 2.5e7, 0}, false},
                                         StressCase{"rotated uniaxial tension", {2.5e7, 0, 0}, true},
                                         StressCase{"rotated uniaxial compression", {-3.1e7, 0, 0}, true},
                                         StressCase{"rotated equal biaxial", {1.8e7, 1.8e7, 0}, true},
                                         StressCase{
                                             "rotated biaxial with third", {1.8e7, 1.8e7, -4.0e6}, true},
                                         StressCase{"rotated hydrostatic", {-5.0e6, -5.0e6, -5.0e6}, true},
                                         StressCase{"rotated general", {3.0e7, -1.2e7, 4.5e6}, true}),
                         [](const auto& info) {
                           // GoogleTest accepts letters, digits and underscores here, so "uniaxial
                           // 30 MPa" becomes "uniaxial_30_MPa". Names must stay distinct after the
                           // replacement.
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

class SymmetricEigenFixtures : public testing::Test {
protected:
  // Read once for the suite; tests share the map and should not change it.
  static void SetUpTestSuite() { blocks = TarqTest::LoadMatrixFixtures("dense_fixtures.txt"); }
  static inline std::map<std::string, TMatrix> blocks;
};

TEST_F(SymmetricEigenFixtures, ValuesMatchNumpyAndVectorsSolveTheProblem)
{
  // The second pass shrinks the entries by 1e-12, which would expose a threshold that does not
  // scale with the matrix.
  for (double factor : {1.0, 1e-12}) {
    double a[9];
    for (int k = 0; k < 9; ++k)
      a[k] = blocks.at("S").Data()[k] * factor;
    const TMatrix& expected = blocks.at(factor == 1.0 ? "eig_S" : "eig_S_small");
    // The expected values are in ascending order, so the two ends bound the largest magnitude.
    const double scale = std::fabs(expected(0, 0)) + std::fabs(expected(0, 2));

    double vectors[9], values[3];
    SymmetricEigen3x3(a, vectors, values);
    const std::vector<double> sorted = Sorted(values);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(sorted[k], expected(0, k), 1e-12 * scale) << factor;
    // Row k of the vectors is the unit eigenvector of value k.
    for (int k = 0; k < 3; ++k) {
      double av[3];
      MultiplyMatrix3Vector(av, a, vectors + 3 * k);
      // Uses the unsorted values, because row k of the vectors pairs with values[k] and sorting
      // would break that pairing.
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(av[i], values[k] * vectors[3 * k + i], 1e-9 * scale) << factor;
      const double* v = vectors + 3 * k;
      EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0, 1e-14);
    }

    double principal[3];
    ASSERT_TRUE(PrincipalValues3x3(a, principal));
    const std::vector<double> sortedPrincipal = Sorted(principal);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(sortedPrincipal[k], expected(0, k), 1e-9 * scale) << factor;
  }
}

TEST(Blocks3x3, ProductsDeterminantAndInverse)
{
  const double a[9] = {2, 0, 1, 1, 3, 2, 1, 1, 2};
  // Along the first row: 2 (3 · 2 - 2 · 1) + 1 (1 · 1 - 3 · 1) = 8 - 2 = 6.
  EXPECT_DOUBLE_EQ(Determinant3x3(a), 6.0);
  double inv[9], product[9];
  Invert3x3(a, inv, 0.0);
  Multiply3x3(product, a, inv);
  for (int i = 0; i < 9; ++i)
    EXPECT_NEAR(product[i], (i % 4 == 0) ? 1.0 : 0.0, 1e-15);
  // aᵀ a is symmetric.
  double ata[9];
  MultiplyTransposed3x3(ata, a, a);
  EXPECT_DOUBLE_EQ(ata[1], ata[3]);
  // Column 0 squared is 4 + 1 + 1 = 6; a product with the wrong factor transposed would give 5.
  EXPECT_DOUBLE_EQ(ata[0], 6.0);
  const double p[3] = {1, 2, 3};
  double out[3];
  MultiplyMatrix3Vector(out, a, p);
  // Row 1 gives 1 + 6 + 6 = 13, while reading the matrix by columns would give 9.
  EXPECT_DOUBLE_EQ(out[1], 13.0);
}

TEST(Blocks2x2, InverseAndPrincipalValues)
{
  const double a[4] = {4, 7, 2, 6};
  double out[4];
  // The determinant is 24 - 14 = 10, so the inverse is {6, -7, -2, 4} / 10.
  Invert2x2(a, out, 0.0);
  EXPECT_NEAR(out[0], 0.6, 1e-15);
  EXPECT_NEAR(out[1], -0.7, 1e-15);
  EXPECT_NEAR(out[2], -0.2, 1e-15);
  EXPECT_NEAR(out[3], 0.4, 1e-15);

  struct Case {
    double block[4];
    double values[2];
    double angle;
  };
  // Values are expected larger first, and for distinct values the angle is the direction of the
  // smaller one. In {2, 1, 1, 2} the value 1 lies along (1, -1), at 135 degrees; equal values give
  // 0.
  const Case cases[] = {
      {{3, 0, 0, 1}, {3, 1}, kSolverPi / 2},
      {{1, 0, 0, 3}, {3, 1}, 0.0},
      {{2, 1, 1, 2}, {3, 1}, 3 * kSolverPi / 4},
      {{5, 0, 0, 5}, {5, 5}, 0.0},
  };
  for (const Case& c : cases) {
    // No case expects a negative angle, so one left unwritten fails.
    double values[2], angle = -1.0;
    ASSERT_TRUE(Eigenvalues2x2(c.block, values, angle));
    EXPECT_NEAR(values[0], c.values[0], 1e-15);
    EXPECT_NEAR(values[1], c.values[1], 1e-15);
    EXPECT_NEAR(angle, c.angle, 1e-15);
  }
  EXPECT_EQ(kSolverPi, 3.0 * std::acos(0.5));
}

TEST(ValueTables, InterpolationAndCopies)
{
  ValueTable table;
  table.SetPoints({{0, 10}, {2, 20}});
  table.id = 4;
  struct Case {
    double x, y;
  };
  // Between points the table is linear, 15 halfway from 10 to 20; beyond the ends it holds the end
  // value. A single point is therefore constant, and an empty table answers 0.
  for (const Case& c : {Case{-1, 10}, Case{0, 10}, Case{1, 15}, Case{2, 20}, Case{5, 20}})
    EXPECT_DOUBLE_EQ(table.Interpolate(c.x), c.y) << c.x;
  ValueTable one;
  one.SetPoints({{3, 7}});
  EXPECT_EQ(one.Interpolate(3), 7.0);
  EXPECT_EQ(one.Interpolate(-9), 7.0);
  EXPECT_EQ(ValueTable().Interpolate(1), 0.0);
  const ValueTable copy(table);
  // A copy takes the points but not the id, which goes back to -1.
  EXPECT_EQ(copy.id, -1);
  EXPECT_EQ(copy.points.size(), 2u);
}

} // namespace
