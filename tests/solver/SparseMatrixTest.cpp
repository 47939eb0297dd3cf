// Sparse system matrices against dense LU solutions, closed forms and
// manufactured solutions (b = A·x for a chosen x).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PlateGrid.h"
#include "SolverTestSupport.h"
#include "solver/core/Callbacks.h"
#include "solver/core/SolSparseMatrix.h"
#include "solver/core/SparseKit.h"
#include "solver/core/UMFSparse.h"
#include "solver/elements/DenseMatrix.h"
#include "support/ScratchFolder.h"

using namespace Tarq;
using TarqTest::MakeMatrix;
using TarqTest::MaxDifference;

namespace {

// Pattern and values of a dense matrix, built in the analyses' calling
// order: every non-zero entry of the stored part plus every diagonal. The
// entries of a segment are handed over in descending order so that
// FindDiagonalPositions has to sort them.
void LoadDense(TSolMatrix& m, const TMatrix& a)
{
  const int n = a.Rows();
  const bool symmetric = m.IsSymmetric();
  std::vector<std::vector<int>> segments(n);
  for (int e = 0; e < n; ++e)
    for (int f = n - 1; f >= 0; --f)
      if ((f == e || a(f, e) != 0.0) && (!symmetric || f >= e))
        segments[e].push_back(f);
  std::vector<int> starts(n + 1, 0);
  for (int e = 0; e < n; ++e)
    starts[e + 1] = starts[e] + static_cast<int>(segments[e].size());
  ASSERT_TRUE(m.SetPattern(n, starts[n] - n, starts.data()));
  for (int e = 0; e < n; ++e)
    for (size_t k = 0; k < segments[e].size(); ++k)
      m.SetColumnIndex(segments[e][k], e, starts[e] + static_cast<int>(k));
  m.FindDiagonalPositions();
  for (int e = 0; e < n; ++e)
    for (int f : segments[e]) {
      double* entry = m.GetEntryPointer(f, e);
      ASSERT_NE(entry, nullptr) << f << "," << e;
      *entry = a(f, e);
    }
}

TMatrix DenseSolution(const TMatrix& a, const TMatrix& b)
{
  TMatrix lu(a);
  TMatrix x(b);
  std::vector<int> perm;
  EXPECT_TRUE(lu.DecomposeLUPivoted(perm));
  EXPECT_TRUE(lu.SolveLUPivoted(perm, x, false));
  return x;
}

TMatrix Product(const TMatrix& a, const TMatrix& x)
{
  TMatrix b;
  EXPECT_TRUE(MultiplyMatrices(a, x, b));
  return b;
}

// A fixed, uneven set of right-hand sides or solutions.
TMatrix Columns(int rows, int cols)
{
  TMatrix x(rows, cols);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j)
      x(i, j) = std::sin(0.37 * (i + 1) + 1.3 * j) + 0.1 * j;
  return x;
}

// y = A·X column by column through MultiplyVector.
TMatrix SparseProduct(const TSolMatrix& a, const TMatrix& x)
{
  TMatrix b(x.Rows(), x.Cols());
  for (int j = 0; j < x.Cols(); ++j) {
    TVector column, y;
    x.GetColumn(j, column);
    EXPECT_TRUE(a.MultiplyVector(column, y));
    for (int i = 0; i < x.Rows(); ++i)
      b(i, j) = y[i];
  }
  return b;
}

double RelativeDifference(const TMatrix& a, const TMatrix& b)
{
  return MaxDifference(a, b) / std::max(1e-300, TarqTest::MaxAbs(b));
}

// 2-D Laplacian on an m×m grid of unknowns, fixed boundary (ground = true)
// or free (pure Neumann, singular).
void LoadLaplacian(TSolMatrix& matrix, int m, bool ground)
{
  TMatrix dense(m * m, m * m);
  auto id = [m](int i, int j) { return j * m + i; };
  auto link = [&](int a, int b) {
    dense(a, a) += 1.0;
    dense(b, b) += 1.0;
    dense(a, b) -= 1.0;
    dense(b, a) -= 1.0;
  };
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) {
      if (i + 1 < m)
        link(id(i, j), id(i + 1, j));
      if (j + 1 < m)
        link(id(i, j), id(i, j + 1));
      if (ground && (i == 0 || j == 0 || i == m - 1 || j == m - 1))
        dense(id(i, j), id(i, j)) += 1.0;
    }
  LoadDense(matrix, dense);
}

// The stiffness of n springs k in a chain of n+1 nodes, no support;
// `multipliers` rows follow, each holding one node (a Lagrange multiplier).
TMatrix SpringChain(int n, double k, const std::vector<int>& heldNodes)
{
  const int size = n + 1 + static_cast<int>(heldNodes.size());
  TMatrix a(size, size);
  for (int s = 0; s < n; ++s) {
    a(s, s) += k;
    a(s + 1, s + 1) += k;
    a(s, s + 1) -= k;
    a(s + 1, s) -= k;
  }
  for (size_t r = 0; r < heldNodes.size(); ++r) {
    const int row = n + 1 + static_cast<int>(r);
    a(row, heldNodes[r]) = a(heldNodes[r], row) = 1.0;
  }
  return a;
}

int ThreadCount()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0)
      return std::stoi(line.substr(8));
  return -1;
}

std::string g_trace;
void CollectTrace(const char* text)
{
  g_trace += text;
}

// The example matrix of order 3: unit diagonal and 2 at row 2, column 0.
void LoadOrderThree(TSolMatrix& m)
{
  LoadDense(m, MakeMatrix(3, 3, {1, 0, 2, 0, 1, 0, 2, 0, 1}));
}

} // namespace

TEST(SolSparseMatrix, OrderThreeExampleReadsMultipliesAndDumps)
{
  TSolSparseMatrix m;
  LoadOrderThree(m);
  EXPECT_EQ(m.GetOrder(), 3);
  EXPECT_EQ(m.GetOffDiagonalCount(), 1);
  EXPECT_EQ(m.GetStorageMode(), kStorageLower);

  TVector x, y;
  x.Allocate(3);
  x[0] = x[1] = x[2] = 1.0;
  ASSERT_TRUE(m.MultiplyVector(x, y));
  ASSERT_EQ(y.Length(), 3);
  EXPECT_DOUBLE_EQ(y[0], 3.0);
  EXPECT_DOUBLE_EQ(y[1], 1.0);
  EXPECT_DOUBLE_EQ(y[2], 3.0);
  EXPECT_DOUBLE_EQ(m.ComputeNorm(), std::sqrt(11.0));

  double value = -1.0;
  EXPECT_FALSE(m.GetEntry(0, 2, value));
  EXPECT_EQ(value, -1.0);
  EXPECT_EQ(m.GetEntryPointer(0, 2), nullptr);
  ASSERT_TRUE(m.GetEntry(2, 0, value));
  EXPECT_EQ(value, 2.0);

  std::ostringstream entries;
  m.DumpEntries(entries);
  EXPECT_EQ(entries.str(), "1\t1\t1.000000000000000e+00\n"
                           "1\t3\t2.000000000000000e+00\n"
                           "2\t2\t1.000000000000000e+00\n"
                           "3\t3\t1.000000000000000e+00\n");

  std::ostringstream dense;
  dense << 7.5 << ' ';
  m.DumpDense(dense);
  dense << 7.5;
  EXPECT_EQ(dense.str(), "7.5 3\n"
                         "1.000000000000000e+00\t0.\t2.000000000000000e+00\t\n"
                         "0.\t1.000000000000000e+00\t0.\t\n"
                         "2.000000000000000e+00\t0.\t1.000000000000000e+00\t\n"
                         "7.5");

  TUMFSparse u;
  LoadOrderThree(u);
  EXPECT_EQ(u.GetStorageMode(), kStorageFull);
  ASSERT_TRUE(u.MultiplyVector(x, y));
  EXPECT_DOUBLE_EQ(y[0], 3.0);
  EXPECT_DOUBLE_EQ(y[2], 3.0);
  EXPECT_DOUBLE_EQ(u.ComputeNorm(), std::sqrt(11.0));
  std::ostringstream full;
  u.DumpDense(full);
  EXPECT_EQ(full.str(), "3\n1\t0\t2\t\n0\t1\t0\t\n2\t0\t1\t\n");
}

TEST(SolSparseMatrix, PrintInfoTracesOrderAndOffDiagonalCount)
{
  TSolSparseMatrix m;
  LoadOrderThree(m);
  g_trace.clear();
  SetOutputFunction(CollectTrace);
  m.PrintInfo();
  TUMFSparse u;
  LoadOrderThree(u);
  u.PrintInfo();
  SetOutputFunction(nullptr);
  EXPECT_EQ(g_trace, "\r\n\tMatrix order        \t3\r\n\tMatrix offdiagonal  \t1");
}

TEST(SolMatrixPattern, SmallPivotThresholdsDifferByClass)
{
  const TMatrix a = MakeMatrix(3, 3, {1, 0, 0, 0, 5e-15, 0, 0, 0, 1});
  TSolSparseMatrix s;
  TUMFSparse u;
  LoadDense(s, a);
  LoadDense(u, a);
  EXPECT_EQ(s.FindSmallPivot(), 1);
  EXPECT_EQ(u.FindSmallPivot(), -1);
  *s.GetEntryPointer(1, 1) = 1.0;
  EXPECT_EQ(s.FindSmallPivot(), -1);
}

TEST(SolMatrixPattern, MissingDiagonalIgnoredPositionsAndCopies)
{
  // Segment 1 of the symmetric matrix holds only equation 2: it has no
  // diagonal entry. Position -1 changes nothing in either class.
  const int starts[] = {0, 1, 2, 3};
  auto load = [&](TSolMatrix& m, int otherOfSegment1) {
    ASSERT_TRUE(m.SetPattern(3, 0, starts));
    m.SetColumnIndex(0, 0, 0);
    m.SetColumnIndex(otherOfSegment1, 1, 1);
    m.SetColumnIndex(2, 2, 2);
    m.SetColumnIndex(0, 1, -1);
    m.FindDiagonalPositions();
  };
  TSolSparseMatrix s;
  load(s, 2);
  *s.GetEntryPointer(0, 0) = *s.GetEntryPointer(2, 2) = 1.0;
  EXPECT_EQ(s.GetDiagonalPosition(0), 0);
  EXPECT_EQ(s.GetDiagonalPosition(1), -1);
  EXPECT_EQ(s.GetDiagonalPosition(2), 2);
  EXPECT_EQ(s.GetEntryPointer(1, 1), nullptr);
  EXPECT_EQ(s.FindSmallPivot(), 1);
  TUMFSparse u;
  load(u, 1);
  EXPECT_NE(u.GetEntryPointer(1, 1), nullptr);
  EXPECT_EQ(u.GetEntryPointer(0, 1), nullptr);

  // A general source is not copied; a symmetric one gives its pattern and
  // zero values.
  TSolSparseMatrix copy;
  LoadOrderThree(copy);
  copy.CopyPatternFrom(&u);
  double value = 0.0;
  ASSERT_TRUE(copy.GetEntry(2, 0, value));
  EXPECT_EQ(value, 2.0);
  TSolSparseMatrix source;
  LoadOrderThree(source);
  copy.CopyPatternFrom(&source);
  ASSERT_TRUE(copy.GetEntry(2, 0, value));
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(copy.GetOffDiagonalCount(), 1);
  EXPECT_EQ(copy.GetDiagonalPosition(2), source.GetDiagonalPosition(2));
}

TEST(SolMatrixPattern, InconsistentPatternsAreRefused)
{
  const int gap[] = {0, 2, 1};      // starts decrease
  const int shortEnd[] = {0, 1, 2}; // ends before n + m
  TSolSparseMatrix s;
  TUMFSparse u;
  for (TSolMatrix* m : {static_cast<TSolMatrix*>(&s), static_cast<TSolMatrix*>(&u)}) {
    EXPECT_FALSE(m->SetPattern(2, 0, gap));
    EXPECT_FALSE(m->SetPattern(2, 1, shortEnd));
    EXPECT_FALSE(m->SetPattern(-1, 0, gap));
    EXPECT_EQ(m->GetOrder(), 0);
  }
  EXPECT_EQ(GetSparseKitError(), kKitInvalidInput);
  // Positions outside their segment and equations outside the matrix are
  // not stored.
  const int starts[] = {0, 1, 2};
  ASSERT_TRUE(s.SetPattern(2, 0, starts));
  EXPECT_EQ(GetSparseKitError(), kKitOk);
  s.SetColumnIndex(1, 0, 1);
  s.SetColumnIndex(5, 0, 0);
  s.SetColumnIndex(1, 1, 1);
  s.FindDiagonalPositions();
  EXPECT_NE(s.GetEntryPointer(0, 0), nullptr);
  EXPECT_NE(s.GetEntryPointer(1, 1), nullptr);
  EXPECT_EQ(s.GetEntryPointer(1, 0), nullptr);
}

TEST(SolMatrixSolve, ValuesThatAreNotNumbersAreRefused)
{
  TMatrix a = MakeMatrix(3, 3, {4, 1, 0, 1, 4, 1, 0, 1, 4});
  a(1, 1) = std::nan("");
  TSolSparseMatrix s;
  TUMFSparse u;
  for (TSolMatrix* m : {static_cast<TSolMatrix*>(&s), static_cast<TSolMatrix*>(&u)}) {
    LoadDense(*m, a);
    const TMatrix b = Columns(3, 1);
    TMatrix x(b);
    EXPECT_FALSE(m->Solve(x)) << m->IsSymmetric();
    EXPECT_EQ(MaxDifference(x, b), 0.0);
  }
  EXPECT_FALSE(s.Factorize());
  EXPECT_EQ(GetSparseKitError(), kKitInvalidInput);
}

TEST(SolMatrixSolve, OrderZeroAnswersTrueAndLeavesTheRightHandSides)
{
  TSolSparseMatrix s;
  TUMFSparse u;
  for (TSolMatrix* m : {static_cast<TSolMatrix*>(&s), static_cast<TSolMatrix*>(&u)}) {
    TMatrix b = MakeMatrix(2, 1, {4.0, 5.0});
    EXPECT_TRUE(m->Solve(b));
    EXPECT_EQ(b(0, 0), 4.0);
    EXPECT_EQ(b(1, 0), 5.0);
  }
}

struct SmallSystem {
  const char* name;
  int order;
  std::vector<double> entries;
  int method; // SymmetricFactor::Method for the symmetric class, -1: general only
};

void PrintTo(const SmallSystem& c, std::ostream* out)
{
  *out << c.name;
}

class SmallSystems : public testing::TestWithParam<SmallSystem> {};

TEST_P(SmallSystems, MatchDenseLU)
{
  const SmallSystem& c = GetParam();
  TMatrix a(c.order, c.order);
  std::copy(c.entries.begin(), c.entries.end(), a.Data());
  const TMatrix b = Columns(c.order, 3);
  const TMatrix expected = DenseSolution(a, b);

  std::vector<std::unique_ptr<TSolMatrix>> classes;
  classes.push_back(std::make_unique<TUMFSparse>());
  if (c.method >= 0)
    classes.push_back(std::make_unique<TSolSparseMatrix>());
  for (auto& m : classes) {
    LoadDense(*m, a);
    TMatrix x(b);
    ASSERT_TRUE(m->Solve(x)) << c.name;
    EXPECT_LT(RelativeDifference(x, expected), 1e-12)
        << c.name << (m->IsSymmetric() ? " symmetric" : " general");
    if (auto* s = dynamic_cast<TSolSparseMatrix*>(m.get())) {
      EXPECT_EQ(s->GetFactorMethod(), c.method) << c.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    SparseMatrices, SmallSystems,
    testing::Values(
        SmallSystem{"dense_positive_definite",
                    4,
                    {10, 1, 2, 0.5, 1, 8, 0.3, 1, 2, 0.3, 9, 2, 0.5, 1, 2, 7},
                    SymmetricFactor::kCholesky},
        SmallSystem{"tridiagonal",
                    5,
                    {4, -1, 0, 0, 0, -1, 4, -1, 0, 0, 0, -1, 4, -1, 0, 0, 0, -1, 4, -1, 0, 0, 0, -1, 4},
                    SymmetricFactor::kCholesky},
        // Positive diagonal, yet indefinite: Cholesky stops, LDLᵀ goes on.
        SmallSystem{"indefinite_positive_diagonal", 3, {1, 2, 0, 2, 1, 0, 0, 0, 3}, SymmetricFactor::kLDLT},
        // A stiffness block with a multiplier row holding its first freedom.
        SmallSystem{
            "saddle_point", 4, {2, -1, 0, 1, -1, 2, -1, 0, 0, -1, 1, 0, 1, 0, 0, 0}, SymmetricFactor::kLDLT},
        SmallSystem{"unsymmetric", 4, {4, 1, 0, 2, -1, 5, 2, 0, 0, 3, 6, 1, 1, 0, -2, 3}, -1}),
    [](const testing::TestParamInfo<SmallSystem>& info) { return std::string(info.param.name); });

TEST(SolSparseMatrix, LaplacianMatchesItsManufacturedSolution)
{
  TSolSparseMatrix m;
  LoadLaplacian(m, 40, true);
  const TMatrix x = Columns(m.GetOrder(), 2);
  TMatrix b = SparseProduct(m, x);
  ASSERT_TRUE(m.Solve(b));
  EXPECT_EQ(m.GetFactorMethod(), SymmetricFactor::kCholesky);
  EXPECT_LT(RelativeDifference(b, x), 1e-11);
}

TEST(SolSparseMatrix, SpringChainHeldByAMultiplierGivesTheClosedForm)
{
  // Springs k = 1000 in a chain held at node 0 by a Lagrange multiplier,
  // load P = 50 at the free end: u_i = i P / k; the multiplier takes the
  // load, K·u + Cᵀ·λ = f giving λ = P.
  const int springs = 6;
  const double k = 1000.0, p = 50.0;
  const TMatrix a = SpringChain(springs, k, {0});
  TSolSparseMatrix m;
  LoadDense(m, a);
  TMatrix b(a.Rows(), 1);
  b(springs, 0) = p;
  ASSERT_TRUE(m.Solve(b));
  EXPECT_EQ(m.GetFactorMethod(), SymmetricFactor::kLDLT);
  for (int i = 0; i <= springs; ++i)
    EXPECT_NEAR(b(i, 0), i * p / k, 1e-13) << i;
  EXPECT_NEAR(b(springs + 1, 0), p, 1e-10);
}

TEST(SolSparseMatrix, FreePlateOnThreePointSupportsByMultipliers)
{
  // A free plate grid held at three corners by multiplier rows on w.
  TarqTest::PlateGrid grid;
  grid.platesX = grid.platesY = 12;
  grid.soil = 0.0;
  const int n = grid.Equations();
  const int held[] = {3 * grid.Node(0, 0), 3 * grid.Node(12, 0), 3 * grid.Node(0, 12)};
  TMatrix a = grid.Dense(3);
  for (int r = 0; r < 3; ++r)
    a(n + r, held[r]) = a(held[r], n + r) = 1.0;
  TMatrix b(n + 3, 1);
  b(3 * grid.Node(6, 6), 0) = -1e4;
  const TMatrix expected = DenseSolution(a, b);

  TSolSparseMatrix m;
  LoadDense(m, a);
  ASSERT_TRUE(m.Solve(b));
  EXPECT_EQ(m.GetFactorMethod(), SymmetricFactor::kLDLT);
  EXPECT_LT(RelativeDifference(b, expected), 1e-9);
  for (int r = 0; r < 3; ++r)
    EXPECT_NEAR(b(held[r], 0), 0.0, 1e-12);
}

struct SingularSystem {
  const char* name;
  std::function<void(TSolMatrix&)> load;
  bool symmetric;
};

void PrintTo(const SingularSystem& c, std::ostream* out)
{
  *out << c.name;
}

class SingularSystems : public testing::TestWithParam<SingularSystem> {};

TEST_P(SingularSystems, FailInsteadOfGivingResults)
{
  const SingularSystem& c = GetParam();
  std::unique_ptr<TSolMatrix> m;
  if (c.symmetric)
    m = std::make_unique<TSolSparseMatrix>();
  else
    m = std::make_unique<TUMFSparse>();
  c.load(*m);
  const TMatrix b = Columns(m->GetOrder(), 2);
  TMatrix x(b);
  EXPECT_FALSE(m->Solve(x)) << c.name;
  EXPECT_EQ(MaxDifference(x, b), 0.0) << c.name;
  if (c.symmetric) {
    EXPECT_EQ(GetSparseKitError(), kKitZeroPivot) << c.name;
  }
  EXPECT_FALSE(m->Factorize()) << c.name;
  TVector v;
  b.GetColumn(0, v);
  EXPECT_FALSE(m->SolveVector(v)) << c.name;
  EXPECT_FALSE(m->SolveMatrix(x)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    SparseMatrices, SingularSystems,
    testing::Values(SingularSystem{"free_spring_chain",
                                   [](TSolMatrix& m) { LoadDense(m, SpringChain(5, 1e3, {})); }, true},
                    SingularSystem{"neumann_laplacian", [](TSolMatrix& m) { LoadLaplacian(m, 30, false); },
                                   true},
                    SingularSystem{"free_plate_grid",
                                   [](TSolMatrix& m) {
                                     TarqTest::PlateGrid grid;
                                     grid.platesX = grid.platesY = 40;
                                     grid.soil = 0.0;
                                     ASSERT_TRUE(grid.Load(m));
                                   },
                                   true},
                    // The same multiplier row twice: LDLᵀ meets a null pivot.
                    SingularSystem{"repeated_multiplier",
                                   [](TSolMatrix& m) {
                                     LoadDense(m, SpringChain(5, 1e3, {0, 0}));
                                   },
                                   true},
                    // A multiplier that cannot hold a chain whose other end floats.
                    SingularSystem{"chain_with_loose_part",
                                   [](TSolMatrix& m) {
                                     TMatrix a = SpringChain(5, 1e3, {0});
                                     for (int j = 0; j < a.Cols(); ++j)
                                       a(3, j) = a(j, 3) = 0.0; // spring 2-3 and 3-4 removed with node 3
                                     a(2, 2) = a(4, 4) = 1e3;
                                     LoadDense(m, a);
                                   },
                                   true},
                    SingularSystem{"equal_rows_general",
                                   [](TSolMatrix& m) {
                                     LoadDense(m, MakeMatrix(3, 3, {1, 2, 3, 4, 5, 6, 1, 2, 3}));
                                   },
                                   false},
                    SingularSystem{"neumann_laplacian_general",
                                   [](TSolMatrix& m) { LoadLaplacian(m, 30, false); }, false}),
    [](const testing::TestParamInfo<SingularSystem>& info) { return std::string(info.param.name); });

// Work a caller may leave behind tells nobody: the process-wide kit error
// stays as it was until the caller, still there, has the outcome told; it
// is then what Factorize and SolveMatrix would have left.
TEST(SolMatrixSolve, QuietFactorisationTellsOnlyWhenAsked)
{
  TMatrix nan = MakeMatrix(3, 3, {4, 1, 0, 1, 4, 1, 0, 1, 4});
  nan(1, 1) = std::nan("");
  const struct {
    const char* name;
    TMatrix a;
    bool skipSolve;
    int error;
  } cases[] = {
      {"regular", MakeMatrix(3, 3, {4, 1, 0, 1, 4, 1, 0, 1, 4}), false, kKitOk},
      {"regular, solve skipped", MakeMatrix(3, 3, {4, 1, 0, 1, 4, 1, 0, 1, 4}), true, kKitOk},
      {"free spring chain", SpringChain(5, 1e3, {}), false, kKitZeroPivot},
      {"repeated multiplier", SpringChain(5, 1e3, {0, 0}), false, kKitZeroPivot},
      {"not a number", nan, false, kKitInvalidInput},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSolSparseMatrix m;
    LoadDense(m, c.a);
    const TMatrix b = Columns(c.a.Rows(), 2);
    TMatrix x(b);
    SetSparseKitError(kKitFullQueue);
    const std::atomic<bool> skip{c.skipSolve};
    const TSolSparseMatrix::QuietOutcome outcome = m.FactorizeAndSolveQuietly(x, skip);
    EXPECT_EQ(GetSparseKitError(), kKitFullQueue);
    EXPECT_EQ(outcome.code, c.error);
    EXPECT_EQ(TSolSparseMatrix::Tell(outcome), c.error == kKitOk);
    EXPECT_EQ(GetSparseKitError(), c.error);
    if (c.error == kKitOk && !c.skipSolve)
      EXPECT_LT(RelativeDifference(x, DenseSolution(c.a, b)), 1e-12);
    else
      EXPECT_EQ(MaxDifference(x, b), 0.0);
  }
}

TEST(SolSparseMatrix, ManyRightHandSidesAtOnce)
{
  TarqTest::PlateGrid grid;
  grid.platesX = 30;
  grid.platesY = 20;
  TSolSparseMatrix m;
  ASSERT_TRUE(grid.Load(m));
  // More load cases than one block of the solver takes at a time (128
  // here), the last block narrower than the first.
  constexpr int kCases = 168, kFirstBlock = 128;
  const TMatrix x = Columns(m.GetOrder(), kCases);
  const TMatrix b = SparseProduct(m, x);

  TMatrix all(b);
  ASSERT_TRUE(m.Solve(all));
  EXPECT_EQ(m.GetFactorMethod(), SymmetricFactor::kCholesky);
  EXPECT_LT(RelativeDifference(all, x), 1e-9);

  // The factors stay: the columns again, together and one by one, give the
  // same numbers to the last bit.
  TMatrix again(b);
  ASSERT_TRUE(m.SolveMatrix(again));
  EXPECT_EQ(MaxDifference(again, all), 0.0);
  // The last block, solved in the memory the first was, has the bits of
  // its columns solved on their own.
  TMatrix last(m.GetOrder(), kCases - kFirstBlock), lastAlone(last);
  for (int i = 0; i < m.GetOrder(); ++i)
    for (int j = kFirstBlock; j < kCases; ++j) {
      last(i, j - kFirstBlock) = all(i, j);
      lastAlone(i, j - kFirstBlock) = b(i, j);
    }
  ASSERT_TRUE(m.SolveMatrix(lastAlone));
  EXPECT_EQ(MaxDifference(lastAlone, last), 0.0);
  for (int j : {0, kFirstBlock - 1, kFirstBlock, kCases - 1}) {
    TVector column;
    b.GetColumn(j, column);
    ASSERT_TRUE(m.SolveVector(column));
    TMatrix one(m.GetOrder(), 1), reference(m.GetOrder(), 1);
    for (int i = 0; i < m.GetOrder(); ++i) {
      one(i, 0) = column[i];
      reference(i, 0) = all(i, j);
    }
    EXPECT_LT(RelativeDifference(one, reference), 1e-10) << j;
  }
  TMatrix wrongShape(m.GetOrder() + 1, 1);
  EXPECT_FALSE(m.SolveMatrix(wrongShape));
}

TEST(SolSparseMatrix, StaysOnTheCallersThreadAndRepeatsItsNumbers)
{
  TarqTest::PlateGrid grid;
  grid.platesX = grid.platesY = 60;
  TSolSparseMatrix m;
  ASSERT_TRUE(grid.Load(m));
  const TMatrix b = Columns(m.GetOrder(), 3);
  const int threads = ThreadCount();
  TMatrix first(b), second(b);
  ASSERT_TRUE(m.Solve(first));
  EXPECT_EQ(ThreadCount(), threads);
  ASSERT_TRUE(m.Solve(second));
  EXPECT_EQ(MaxDifference(first, second), 0.0);
}

TEST(SolSparseMatrix, ClearValuesReleasesFactorsAndRefactorisesWithNewValues)
{
  TarqTest::PlateGrid grid;
  grid.platesX = grid.platesY = 8;
  TSolSparseMatrix m;
  ASSERT_TRUE(grid.Load(m));
  ASSERT_TRUE(m.Factorize());
  m.ClearValues();
  EXPECT_FALSE(m.IsFactorized());
  TVector v;
  v.Allocate(m.GetOrder());
  EXPECT_FALSE(m.SolveVector(v));
  EXPECT_EQ(m.ComputeNorm(), 0.0);

  // A time step: the same pattern, other values.
  grid.soil *= 3.0;
  ASSERT_TRUE(grid.Assemble(m));
  const TMatrix x = Columns(m.GetOrder(), 1);
  TMatrix b = SparseProduct(m, x);
  ASSERT_TRUE(m.Solve(b));
  EXPECT_LT(RelativeDifference(b, x), 1e-10);

  // A new pattern of another size is analysed afresh.
  LoadLaplacian(m, 7, true);
  const TMatrix y = Columns(49, 1);
  TMatrix c = SparseProduct(m, y);
  ASSERT_TRUE(m.Solve(c));
  EXPECT_LT(RelativeDifference(c, y), 1e-12);
}

TEST(SolSparseMatrix, KitErrorOfAFailedDumpDoesNotSpoilLaterSolves)
{
  TSolSparseMatrix m;
  LoadOrderThree(m);
  *m.GetEntryPointer(0, 0) = 5.0;
  EXPECT_FALSE(m.DumpNativeToFile("/nonexistent-folder/K-sc1.txt"));
  EXPECT_EQ(GetSparseKitError(), kKitFileOpen);
  ASSERT_TRUE(m.Factorize());
  EXPECT_EQ(GetSparseKitError(), kKitOk);
  TVector v;
  v.Allocate(3);
  v[0] = 7.0;
  v[1] = 1.0;
  v[2] = 3.0;
  ASSERT_TRUE(m.SolveVector(v));
  EXPECT_NEAR(v[0], 1.0, 1e-14);
  EXPECT_NEAR(v[1], 1.0, 1e-14);
  EXPECT_NEAR(v[2], 1.0, 1e-14);
}

TEST(SolSparseMatrix, DumpsToFiles)
{
  const std::string folder = testing::TempDir();
  TSolSparseMatrix m;
  LoadOrderThree(m);
  const std::string dense = folder + "/dense.txt", native = folder + "/native.txt";
  ASSERT_TRUE(m.DumpDenseToFile(dense.c_str()));
  ASSERT_TRUE(m.DumpNativeToFile(native.c_str()));
  std::ifstream denseIn(dense), nativeIn(native);
  std::stringstream denseText, nativeText;
  denseText << denseIn.rdbuf();
  nativeText << nativeIn.rdbuf();
  EXPECT_EQ(denseText.str(), "3\n1\t0.\t2\t\n0.\t1\t0.\t\n2\t0.\t1\t\n");
  EXPECT_EQ(nativeText.str(), "3 1 1 0 1\n"
                              "1 1 1.000000000000000e+00\n"
                              "3 1 2.000000000000000e+00\n"
                              "2 2 1.000000000000000e+00\n"
                              "3 3 1.000000000000000e+00\n");
}

std::string g_dumpOutput;

// A dump that cannot be made, or whose bytes the disk refuses (/dev/full
// opens and refuses them at the close), answers false after the library's
// output names the file and the system's cause; a native dump that cannot
// be made keeps its kit error.
TEST(SolSparseMatrix, FailedDumpsNameTheFileAndTheCause)
{
  TestSupport::ScratchFolder folder;
  TSolSparseMatrix m;
  LoadOrderThree(m);
  const struct {
    std::string path;
    const char* cause;
    bool made;
  } refused[] = {
      {folder / "missing/K.txt", "No such file or directory", false},
      {folder.Path(), "Is a directory", false},
      {"/dev/full", "No space left on device", true},
  };
  SetOutputFunction([](const char* text) { g_dumpOutput += text; });
  for (const auto& c : refused) {
    SCOPED_TRACE(c.path);
    const std::string line = "\r\nERRORE:\r\nScrittura del file \"" + c.path + "\" fallita: " + c.cause + ".";
    g_dumpOutput.clear();
    EXPECT_FALSE(m.DumpDenseToFile(c.path.c_str()));
    EXPECT_EQ(g_dumpOutput, line);
    g_dumpOutput.clear();
    EXPECT_FALSE(m.DumpNativeToFile(c.path.c_str()));
    EXPECT_EQ(g_dumpOutput, line);
    if (!c.made)
      EXPECT_EQ(GetSparseKitError(), kKitFileOpen);
  }
  // One written whole tells nothing.
  g_dumpOutput.clear();
  const std::string whole = folder / "K.txt";
  EXPECT_TRUE(m.DumpDenseToFile(whole.c_str()));
  EXPECT_TRUE(m.DumpNativeToFile(whole.c_str()));
  EXPECT_EQ(g_dumpOutput, "");
  SetOutputFunction(nullptr);
}

TEST(SolMatrixAssembly, StorageModesGiveTheSameSystemThroughEntryPointers)
{
  // The same plate grid assembled into the lower triangle (mode 1) and in
  // full (mode 3): same products, norms and solutions.
  TarqTest::PlateGrid grid;
  grid.platesX = 9;
  grid.platesY = 7;
  TSolSparseMatrix s;
  TUMFSparse u;
  for (TSolMatrix* m : {static_cast<TSolMatrix*>(&s), static_cast<TSolMatrix*>(&u)}) {
    ASSERT_TRUE(grid.Load(*m));
  }
  const int n = grid.Equations();
  EXPECT_NEAR(s.ComputeNorm(), u.ComputeNorm(), 1e-12 * u.ComputeNorm());

  // The full matrix is symmetric and both hold the dense sum of the plates.
  const TMatrix dense = grid.Dense();
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      double full = 0.0, lower = 0.0;
      u.GetEntry(r, c, full);
      ASSERT_NEAR(full, dense(r, c), 1e-6) << r << "," << c;
      if (r >= c) {
        ASSERT_TRUE(s.GetEntry(r, c, lower) || dense(r, c) == 0.0) << r << "," << c;
        ASSERT_NEAR(lower, dense(r, c), 1e-6) << r << "," << c;
      } else {
        EXPECT_EQ(s.GetEntryPointer(r, c), nullptr);
      }
    }

  const TMatrix x = Columns(n, 2);
  EXPECT_LT(RelativeDifference(SparseProduct(s, x), Product(dense, x)), 1e-13);
  EXPECT_LT(RelativeDifference(SparseProduct(u, x), Product(dense, x)), 1e-13);
  TMatrix bs = Product(dense, x), bu = bs;
  ASSERT_TRUE(s.Solve(bs));
  ASSERT_TRUE(u.Solve(bu));
  EXPECT_LT(RelativeDifference(bs, x), 1e-10);
  EXPECT_LT(RelativeDifference(bu, x), 1e-10);

  // Entries outside the pattern have no pointer.
  EXPECT_EQ(s.GetEntryPointer(3 * grid.Node(5, 5), 0), nullptr);
  EXPECT_EQ(u.GetEntryPointer(0, 3 * grid.Node(5, 5)), nullptr);
  EXPECT_EQ(u.GetEntryPointer(-1, 0), nullptr);
  EXPECT_EQ(s.GetEntryPointer(n, 0), nullptr);
}

TEST(SolMatrixAssembly, ElementMatricesAddTheSameBitsAsEntryByEntry)
{
  // The symmetric matrix finds an element's entries by walking its sorted
  // columns; the sums must be those of adding entry by entry, in the same
  // order: an equation twice in the element (its diagonal takes both
  // crossings), an entry the pattern lacks (4, 2), a position outside the
  // element matrix, zeros and an equation of no row.
  TMatrix a(5, 5);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c <= r; ++c)
      a(r, c) = a(c, r) = (r == 4 && c == 2) ? 0.0 : 0.3 + 0.7 * r - 0.1 * c;
  TSolSparseMatrix walked, byEntry;
  LoadDense(walked, a);
  LoadDense(byEntry, a);
  const int equations[] = {3, 0, -1, 2, 3, 4, 1};
  const int active[] = {5, 0, 3, 1, 4, 6};
  TMatrix element(6, 6);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      element(i, j) = (i + 2 * j) % 5 == 0 ? 0.0 : 0.1 * (i + 1) + 0.01 * (j + 1) / 3.0;
  for (int pass = 0; pass < 2; ++pass)
    EXPECT_EQ(walked.AddElementMatrix(element, equations, active, 6),
              byEntry.TSolMatrix::AddElementMatrix(element, equations, active, 6));
  EXPECT_EQ(walked.GetEntryPointer(4, 2), nullptr);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c <= r; ++c) {
      double x = 0.0, y = 0.0;
      EXPECT_EQ(walked.GetEntry(r, c, x), byEntry.GetEntry(r, c, y));
      EXPECT_EQ(x, y) << r << "," << c;
    }
}

TEST(UMFSparse, ConvectionDiffusionMatchesItsManufacturedSolution)
{
  // Upwind convection-diffusion on a grid: an unsymmetric M-matrix.
  const int m = 25, n = m * m;
  TMatrix a(n, n);
  auto id = [](int i, int j) { return j * m + i; };
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) {
      const int p = id(i, j);
      a(p, p) = 4.0 + 3.0;
      if (i > 0)
        a(p, id(i - 1, j)) = -1.0 - 3.0; // upwind neighbour
      if (i + 1 < m)
        a(p, id(i + 1, j)) = -1.0;
      if (j > 0)
        a(p, id(i, j - 1)) = -1.0;
      if (j + 1 < m)
        a(p, id(i, j + 1)) = -1.0;
    }
  TUMFSparse u;
  LoadDense(u, a);
  const TMatrix x = Columns(n, 3);
  TMatrix b = SparseProduct(u, x);
  EXPECT_LT(RelativeDifference(b, Product(a, x)), 1e-14);
  TMatrix solved(b);
  ASSERT_TRUE(u.Solve(solved));
  EXPECT_LT(RelativeDifference(solved, x), 1e-11);
  EXPECT_FALSE(u.HasFactors());

  // Factors live until the solve that uses them has finished.
  ASSERT_TRUE(u.Factorize());
  TVector column;
  b.GetColumn(1, column);
  ASSERT_TRUE(u.SolveVector(column));
  for (int i = 0; i < n; ++i)
    ASSERT_NEAR(column[i], x(i, 1), 1e-10);
  EXPECT_FALSE(u.SolveVector(column));
  ASSERT_TRUE(u.Factorize());
  TMatrix again(b);
  ASSERT_TRUE(u.SolveMatrix(again));
  EXPECT_LT(RelativeDifference(again, x), 1e-11);
  EXPECT_FALSE(u.SolveMatrix(again));

  // ClearValues keeps the pattern and zeroes every value.
  u.ClearValues();
  EXPECT_EQ(u.ComputeNorm(), 0.0);
  TMatrix zero(b);
  EXPECT_FALSE(u.Solve(zero));
  EXPECT_EQ(MaxDifference(zero, b), 0.0);
}
