#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "foundation/NonlinearSolvers.h"

namespace {

using TSolver = void (*)(double*, int, int&, const TNonlinearFunction&);

struct SolverCase {
  const char* name;
  TSolver solve;
};

class NonlinearSolver : public testing::TestWithParam<SolverCase> {};

TEST_P(NonlinearSolver, SquareRootOfTwo)
{
  double x[2] = {0, 1};
  int check = 99;
  GetParam().solve(x, 1, check, [](int, const double* v, double* F) { F[1] = v[1] * v[1] - 2; });
  EXPECT_EQ(check, nlConverged);
  EXPECT_LT(std::fabs(x[1] * x[1] - 2), 1e-4);
  EXPECT_NEAR(x[1], std::sqrt(2.0), 1e-4 / (2 * std::sqrt(2.0)));
}

TEST_P(NonlinearSolver, CircleAndHyperbola)
{
  // x1² + x2² = 4, x1·x2 = 1: (x1 ± x2)² = 6 ± 2, so the root near (2, 0.5)
  // is ((√6 + √2)/2, (√6 − √2)/2).
  double x[3] = {0, 2, 0.5};
  int check = 99;
  GetParam().solve(x, 2, check, [](int, const double* v, double* F) {
    F[1] = v[1] * v[1] + v[2] * v[2] - 4;
    F[2] = v[1] * v[2] - 1;
  });
  EXPECT_EQ(check, nlConverged);
  EXPECT_NEAR(x[1], (std::sqrt(6.0) + std::sqrt(2.0)) / 2, 1e-4);
  EXPECT_NEAR(x[2], (std::sqrt(6.0) - std::sqrt(2.0)) / 2, 1e-4);
}

TEST_P(NonlinearSolver, ThreeUnknowns)
{
  // A strain-plane-like system with the root (1, -2, 0.5).
  double x[4] = {0, 0.9, -1.8, 0.6};
  int check = 99;
  GetParam().solve(x, 3, check, [](int, const double* v, double* F) {
    F[1] = v[1] + v[2] * v[2] - 5;
    F[2] = std::exp(v[1] - 1) + v[3] - 1.5;
    F[3] = v[1] * v[2] * v[3] + 1;
  });
  EXPECT_EQ(check, nlConverged);
  EXPECT_NEAR(x[1], 1, 1e-4);
  EXPECT_NEAR(x[2], -2, 1e-4);
  EXPECT_NEAR(x[3], 0.5, 1e-4);
}

TEST_P(NonlinearSolver, StartAtARootReturnsAtOnce)
{
  int calls = 0;
  double x[2] = {0, std::sqrt(2.0)};
  int check = 99;
  GetParam().solve(x, 1, check, [&](int, const double* v, double* F) {
    ++calls;
    F[1] = v[1] * v[1] - 2;
  });
  EXPECT_EQ(check, nlConverged);
  EXPECT_EQ(calls, 1); // no Jacobian
  EXPECT_EQ(x[1], std::sqrt(2.0));
}

TEST_P(NonlinearSolver, JacobianRowOfZerosFails)
{
  int calls = 0;
  double x[3] = {0, 0.25, 0.25};
  int check = 99;
  GetParam().solve(x, 2, check, [&](int, const double* v, double* F) {
    ++calls;
    F[1] = v[1] + v[2] - 1;
    F[2] = 5;
  });
  EXPECT_EQ(check, nlFailed);
  EXPECT_EQ(calls, 3); // the start values and one Jacobian
  EXPECT_EQ(x[1], 0.25);
}

TEST_P(NonlinearSolver, NoRootIsNeverReportedAsConverged)
{
  // cos x + 2 has no root; f = ½(cos x + 2)² has a minimum at x = π, where
  // the search stops with F = 1 while the gradient test is not yet below
  // its tolerance. That is no convergence.
  double x[2] = {0, 1};
  int check = 99;
  GetParam().solve(x, 1, check, [](int, const double* v, double* F) { F[1] = std::cos(v[1]) + 2; });
  EXPECT_EQ(check, nlStopped);
  EXPECT_NEAR(std::cos(x[1]) + 2, 1, 1e-6);
}

TEST_P(NonlinearSolver, NestedSolveIsRefused)
{
  int inner = 99;
  double x[2] = {0, 1};
  int check = 99;
  const TSolver solve = GetParam().solve;
  GetParam().solve(x, 1, check, [&](int, const double* v, double* F) {
    if (inner == 99) {
      double y[2] = {0, 1};
      solve(y, 1, inner, [](int, const double* w, double* G) { G[1] = w[1] - 1; });
    }
    F[1] = v[1] * v[1] - 2;
  });
  EXPECT_EQ(inner, nlFailed);
  EXPECT_EQ(check, nlConverged);
}

INSTANTIATE_TEST_SUITE_P(Solvers, NonlinearSolver,
                         testing::Values(SolverCase{"Newton", SolveNewtonGlobal},
                                         SolverCase{"Broyden", SolveBroyden}),
                         [](const testing::TestParamInfo<SolverCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(NonlinearSolvers, SingularJacobianWithoutZeroRowIsStepLimited)
{
  // Rows (1, 1) and (2, 2): LUDecompose does not see it; the tiny pivot's
  // huge step is cut to stpmax = 100·max(|x|, n) by the line search.
  double x[3] = {0, 0, 0};
  int check = 99;
  double largest = 0;
  SolveNewtonGlobal(x, 2, check, [&](int, const double* v, double* F) {
    largest = std::max({largest, std::fabs(v[1]), std::fabs(v[2])});
    F[1] = v[1] + v[2] - 1;
    F[2] = 2 * v[1] + 2 * v[2] - 3;
  });
  EXPECT_NE(check, nlConverged);
  EXPECT_LE(largest, 200 + 1e-9);
  EXPECT_TRUE(std::isfinite(x[1]) && std::isfinite(x[2]));
}

TEST(NonlinearSolvers, LUDecomposeAndSolve)
{
  // 2x + y + z = 5, 4x - 6y = -2, -2x + 7y + 2z = 9: x = 1, y = 1, z = 2.
  double** a = AllocMatrix(3);
  const double rows[3][3] = {{2, 1, 1}, {4, -6, 0}, {-2, 7, 2}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      a[i + 1][j + 1] = rows[i][j];
  int* pivots = AllocIndexVector(3);
  double parity = 0;
  ASSERT_EQ(LUDecompose(a, 3, pivots, parity), 1);
  double b[4] = {0, 5, -2, 9};
  LUBackSubstitute(a, 3, pivots, b);
  EXPECT_NEAR(b[1], 1, 1e-14);
  EXPECT_NEAR(b[2], 1, 1e-14);
  EXPECT_NEAR(b[3], 2, 1e-14);
  // det = parity · Π diagonal = -16.
  EXPECT_NEAR(parity * a[1][1] * a[2][2] * a[3][3], -16, 1e-12);
  FreeMatrix(a);
  FreeIndexVector(pivots);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(pivots, nullptr);
}

TEST(NonlinearSolvers, LUDecomposeTiesAndSingularities)
{
  double** a = AllocMatrix(2);
  int* pivots = AllocIndexVector(2);
  double parity = 0;
  // Equal scaled candidates (1·1 and ½·2): the later row is the pivot.
  a[1][1] = 1, a[1][2] = 1, a[2][1] = 2, a[2][2] = 2;
  ASSERT_EQ(LUDecompose(a, 2, pivots, parity), 1);
  EXPECT_EQ(pivots[1], 2);
  EXPECT_EQ(parity, -1);
  EXPECT_EQ(a[2][2], 1e-20); // the zero pivot
  // A row of zeros is refused.
  a[1][1] = 1, a[1][2] = 2, a[2][1] = 0, a[2][2] = 0;
  EXPECT_EQ(LUDecompose(a, 2, pivots, parity), 0);
  FreeMatrix(a);
  FreeIndexVector(pivots);
}

TEST(NonlinearSolvers, ForwardDifferenceSteps)
{
  double x[3] = {0, 0, 1000};
  const double F[3] = {0, 0, 1e6};
  double** J = AllocMatrix(2);
  ForwardDifferenceJacobian(2, x, F, J, [](int, const double* v, double* G) {
    G[1] = v[1] * v[1];
    G[2] = v[2] * v[2];
  });
  EXPECT_EQ(J[1][1], 1.1920928955078125e-7); // (h² - 0)/h with h = 2^-23 at 0
  EXPECT_NEAR(J[2][2], 2000, 1e-3);
  EXPECT_EQ(J[1][2], 0);
  EXPECT_EQ(x[1], 0); // restored
  EXPECT_EQ(x[2], 1000);
  FreeMatrix(J);
}

TEST(NonlinearSolvers, QRFactorsAndUpdate)
{
  // A = [[3, 1], [4, 2]]: QRDecompose, then Qᵀ from the Householder
  // vectors; R·x = Qᵀ·b solves A·x = b. After an update by u·vᵀ, Qᵀᵀ·R is
  // A + Q·u·vᵀ.
  const double A[2][2] = {{3, 1}, {4, 2}};
  double** r = AllocMatrix(2);
  double** qt = AllocMatrix(2);
  double c[3], d[3];
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j)
      r[i][j] = A[i - 1][j - 1];
  int singular = 0;
  QRDecompose(r, 2, c, d, singular);
  EXPECT_EQ(singular, 0);
  EXPECT_NEAR(std::fabs(d[1]), 5, 1e-14);
  EXPECT_NEAR(std::fabs(d[1] * d[2]), 2, 1e-14); // |det A|
  // Qᵀ = I - v vᵀ / c for the one Householder vector.
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j)
      qt[i][j] = (i == j) - r[i][1] * r[j][1] / c[1];
  r[1][1] = d[1];
  r[2][2] = d[2];
  r[2][1] = 0;
  // Solve A·x = (5, 8): x = (1, 2).
  double b[3] = {0, 5, 8};
  double qb[3] = {0, qt[1][1] * b[1] + qt[1][2] * b[2], qt[2][1] * b[1] + qt[2][2] * b[2]};
  RSolve(r, 2, d, qb);
  EXPECT_NEAR(qb[1], 1, 1e-14);
  EXPECT_NEAR(qb[2], 2, 1e-14);

  // Update: R + u vᵀ with u = Qᵀ·(1, 0), v = (0, 1) gives the factors of
  // A + e1·(0, 1) = [[3, 2], [4, 2]].
  double u[3] = {0, qt[1][1], qt[2][1]};
  const double v[3] = {0, 0, 1};
  QRUpdate(r, qt, 2, u, v);
  EXPECT_NEAR(r[2][1], 0, 1e-14);
  const double B[2][2] = {{3, 2}, {4, 2}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      double qr = 0;
      for (int k = 1; k <= 2; ++k)
        qr += qt[k][i] * r[k][j];
      EXPECT_NEAR(qr, B[i - 1][j - 1], 1e-13) << i << "," << j;
    }
  FreeMatrix(r);
  FreeMatrix(qt);
}

TEST(NonlinearSolvers, SmallHelpers)
{
  EXPECT_EQ(CopySign(3, -0.0), 3); // -0 counts as >= 0
  EXPECT_EQ(CopySign(-3, 2), 3);
  EXPECT_EQ(CopySign(3, -2), -3);
  EXPECT_EQ(Square(-3), 9);
  EXPECT_EQ(HalfSumOfSquares(nullptr), 0); // no solve running
  TNewtonWork work(3);
  EXPECT_EQ(work.F[3], 0);
  FreeNewtonWork(work);
  EXPECT_EQ(work.jacobian, nullptr);
}

} // namespace
