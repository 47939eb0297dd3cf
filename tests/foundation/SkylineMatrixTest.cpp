/*
 * Exercises a skyline solver for unsymmetric systems, a resizable row-major matrix, and a cubic
 * solver with its root set. The solver tests follow one order of calls: set the size, declare
 * entries to grow the profile, allocate, write values through At, factorise, then solve as often
 * as needed. Factorising and solving both work in place, so the tests keep their own A and b to
 * compare with. Expected values come from products worked out in the test, a fixture file, or
 * identities such as L·U = A.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/SkylineMatrix.h"

namespace {

TEST(USkyline, OrderOne)
{
  TUSkyline s;
  ASSERT_TRUE(s.SetSize(1));
  ASSERT_TRUE(s.Allocate());
  *s.At(0, 0) = 4;
  // U has an implied unit diagonal, so the pivot stays in L and the factor of a 1×1 matrix is its
  // own value, 4. Solving then gives 8 / 4 = 2.
  ASSERT_TRUE(s.Factorize());
  EXPECT_EQ(*s.At(0, 0), 4); // L
  double b = 8;
  ASSERT_TRUE(s.Solve(&b, 1));
  EXPECT_EQ(b, 2);
}

TEST(USkyline, TridiagonalAgainstAKnownSolution)
{
  // Unsymmetric tridiagonal A with x = (1, 2, 3, 4, 5); b = A·x by hand.
  const int n = 5;
  const double diag[n] = {4, 5, 6, 5, 4}, sub[n] = {0, 1, -2, 1, 2}, sup[n] = {2, -1, 1, 3, 0};
  const double x[n] = {1, 2, 3, 4, 5};
  TUSkyline s;
  ASSERT_TRUE(s.SetSize(n));
  for (int i = 0; i < n; ++i) {
    EXPECT_TRUE(i == 0 || s.AddEntry(i, i - 1));
    EXPECT_TRUE(i == n - 1 || s.AddEntry(i, i + 1));
  }
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(s.GetUpperHeight(i), i > 0 ? 1 : 0);
    EXPECT_EQ(s.GetLowerHeight(i), i > 0 ? 1 : 0);
  }
  ASSERT_TRUE(s.Allocate());
  // Each total counts the diagonal as well as the heights: 5 + (0 + 1 + 1 + 1 + 1) = 9 = 2n - 1.
  EXPECT_EQ(s.GetUpperTotal(), 2 * n - 1);
  EXPECT_EQ(s.GetLowerTotal(), 2 * n - 1);
  std::vector<double> b(n);
  for (int i = 0; i < n; ++i) {
    *s.At(i, i) = diag[i];
    if (i > 0)
      *s.At(i, i - 1) = sub[i];
    if (i < n - 1)
      *s.At(i, i + 1) = sup[i];
    // Built from the arrays, since Factorize overwrites the matrix. Row 1, for example, gives 1·1
    // + 5·2 - 1·3 = 8.
    b[i] = diag[i] * x[i] + (i > 0 ? sub[i] * x[i - 1] : 0) + (i < n - 1 ? sup[i] * x[i + 1] : 0);
  }
  ASSERT_TRUE(s.Factorize());
  ASSERT_TRUE(s.Solve(b.data(), n));
  for (int i = 0; i < n; ++i)
    EXPECT_NEAR(b[i], x[i], 1e-14) << i;
}

// The system of skyline_system.txt, solved densely by numpy.
struct Fixture {
  int n = 0;
  // Heights leave out the diagonal: upper[j] counts entries above it in column j, lower[i] entries
  // left of it in row i.
  std::vector<int> upper, lower;
  std::vector<std::vector<double>> a;
  std::vector<double> b, x;
};

// Reads in file order: a comment line, n, both sets of heights, A row by row, b, x. A failed read
// leaves the stream failed, so the one check at the end covers them all.
Fixture ReadFixture()
{
  std::ifstream in(std::string(MIRANDEL_TEST_DATA) + "/foundation/skyline_system.txt");
  Fixture f;
  std::string comment;
  std::getline(in, comment);
  in >> f.n;
  f.upper.resize(f.n);
  f.lower.resize(f.n);
  for (int& h : f.upper)
    in >> h;
  for (int& g : f.lower)
    in >> g;
  f.a.assign(f.n, std::vector<double>(f.n));
  for (auto& row : f.a)
    for (double& v : row)
      in >> v;
  f.b.resize(f.n);
  f.x.resize(f.n);
  for (double& v : f.b)
    in >> v;
  for (double& v : f.x)
    in >> v;
  EXPECT_TRUE(in) << "fixture unreadable";
  return f;
}

TEST(USkyline, RaggedProfileAgainstNumpy)
{
  const Fixture f = ReadFixture();
  ASSERT_EQ(f.n, 8);
  TUSkyline s;
  ASSERT_TRUE(s.SetSize(f.n));
  // Declare every entry of the profile, far ones first and near ones after
  // (heights only grow).
  for (int j = 0; j < f.n; ++j)
    for (int i = j - f.upper[j]; i < j; ++i)
      ASSERT_TRUE(s.AddEntry(i, j));
  for (int i = 0; i < f.n; ++i)
    for (int j = i; j >= i - f.lower[i]; --j)
      ASSERT_TRUE(s.AddEntry(i, j));
  for (int k = 0; k < f.n; ++k) {
    EXPECT_EQ(s.GetUpperHeight(k), f.upper[k]);
    EXPECT_EQ(s.GetLowerHeight(k), f.lower[k]);
  }
  ASSERT_TRUE(s.Allocate());
  for (int i = 0; i < f.n; ++i)
    for (int j = 0; j < f.n; ++j) {
      // Above the diagonal the column's height decides, elsewhere the row's: with upper[5] = 2,
      // column 5 holds rows 3 and 4 above its diagonal.
      const bool inside = i < j ? j - i <= f.upper[j] : i - j <= f.lower[i];
      if (inside) {
        *s.At(i, j) = f.a[i][j];
      } else {
        ASSERT_EQ(f.a[i][j], 0) << "fixture entry outside its profile";
      }
    }
  ASSERT_TRUE(s.Factorize());

  // L·U gives A back inside the profile, and zeros outside it.
  for (int i = 0; i < f.n; ++i)
    for (int j = 0; j < f.n; ++j) {
      double lu = 0;
      // L is zero right of its diagonal and U below its own, so terms past min(i, j) vanish. The
      // stored diagonal belongs to L; U's is 1 and must not be read through At.
      for (int m = 0; m <= std::min(i, j); ++m) {
        const double l = *s.At(i, m);
        const double u = m == j ? 1.0 : (m < j ? *s.At(m, j) : 0.0);
        lu += l * u;
      }
      EXPECT_NEAR(lu, f.a[i][j], 1e-12) << i << "," << j;
    }

  std::vector<double> b = f.b;
  ASSERT_TRUE(s.Solve(b.data(), f.n));
  for (int i = 0; i < f.n; ++i)
    EXPECT_NEAR(b[i], f.x[i], 1e-13 * std::max(1.0, std::fabs(f.x[i]))) << i;
  // A second right-hand side with the same factors.
  std::vector<double> b2(f.n, 0.0);
  // b2 becomes A·(1, 2, ..., 8), so the solution in row i is i + 1.
  for (int i = 0; i < f.n; ++i)
    for (int j = 0; j < f.n; ++j)
      b2[i] += f.a[i][j] * (j + 1);
  ASSERT_TRUE(s.Solve(b2.data(), f.n));
  for (int i = 0; i < f.n; ++i)
    EXPECT_NEAR(b2[i], i + 1, 1e-12) << i;
}

TEST(USkyline, MisuseIsRefused)
{
  TUSkyline s;
  EXPECT_FALSE(s.SetSize(0));
  EXPECT_FALSE(s.AddEntry(0, 0));
  EXPECT_FALSE(s.Allocate());
  ASSERT_TRUE(s.SetSize(3));
  EXPECT_FALSE(s.AddEntry(3, 0));
  EXPECT_FALSE(s.AddEntry(0, -1));
  EXPECT_TRUE(s.AddEntry(0, 1));
  double b[3] = {1, 2, 3};
  EXPECT_FALSE(s.Solve(b, 3)); // not factorised
  ASSERT_TRUE(s.Allocate());
  // The profile is laid out: it cannot grow, but declared entries may be named.
  EXPECT_FALSE(s.AddEntry(0, 2));
  EXPECT_TRUE(s.AddEntry(0, 1));
  // Outside the profile: reads 0, a write is thrown away.
  *s.At(2, 0) = 7;
  EXPECT_EQ(*s.At(2, 0), 0);
  EXPECT_EQ(*s.At(5, 5), 0);
  // A zero first pivot.
  *s.At(1, 1) = 1;
  *s.At(2, 2) = 1;
  // At(0, 0) was never written and still holds 0. After this refusal, setting that one entry is
  // enough for the next Factorize to succeed.
  EXPECT_FALSE(s.Factorize());
  EXPECT_FALSE(s.Solve(b, 3));
  *s.At(0, 0) = 2;
  ASSERT_TRUE(s.Factorize());
  EXPECT_FALSE(s.Solve(b, 2)); // too short
  EXPECT_TRUE(s.Solve(b, 3));
}

TEST(NuboMatrix, Resize)
{
  Nubo::TMatrix m;
  EXPECT_FALSE(m.Resize(0, 3));
  EXPECT_EQ(m.GetRows(), 0);
  EXPECT_EQ(m.GetColumns(), 0);
  EXPECT_EQ(m.GetSize(), 0);
  ASSERT_TRUE(m.Resize(2, 3));
  EXPECT_EQ(m.GetSize(), 6);
  EXPECT_EQ(m.GetDataCapacity(), 6);
  EXPECT_EQ(m.GetRowCapacity(), 2);
  EXPECT_EQ(m[1], m[0] + 3); // one block, row by row
  EXPECT_EQ(m[1][2], 0);
  m[1][2] = 5;
  ASSERT_TRUE(m.Resize(3, 1));
  EXPECT_EQ(m[2][0], 0);
  // A refused size also empties the matrix: the capacity drops to 0 instead of keeping the 3×1
  // block.
  EXPECT_FALSE(m.Resize(3, -1));
  EXPECT_EQ(m.GetDataCapacity(), 0);
  // 2^20 · 2^20 = 2^40 elements, while a 32-bit int ends at 2^31 - 1.
  EXPECT_FALSE(m.Resize(1 << 20, 1 << 20)); // beyond the int size
}

// Coefficients of x³ + a·x² + b·x + c, with the roots in the order the solver returns them; the
// test compares by index.
struct CubicCase {
  double a, b, c;
  std::vector<double> roots;
};

TEST(CubicEquation, RealRoots)
{
  const CubicCase cases[] = {
      {0, 0, -1, {1}},         // x³ = 1
      {0, -1, 0, {1, 0, -1}},  // three roots, descending
      {0, -3, 2, {-2, 1}},     // (x - 1)²(x + 2): D = 0, ascending
      {-3, 3, -1, {1, 1}},     // (x - 1)³
      {-6, 11, -6, {3, 2, 1}}, // (x - 1)(x - 2)(x - 3)
      {1, 1, 1, {-1}},         // (x + 1)(x² + 1)
      {0, 0, 0, {0, 0}},       // x³
  };
  for (const auto& c : cases) {
    TCubicEquation e;
    e.Solve(c.a, c.b, c.c);
    const TRootSet& roots = e.GetRoots();
    ASSERT_EQ(roots.GetCount(), static_cast<int>(c.roots.size())) << c.a << " " << c.b << " " << c.c;
    for (int i = 0; i < roots.GetCount(); ++i)
      EXPECT_NEAR(roots[i], c.roots[static_cast<size_t>(i)], 1e-12) << c.a << " " << c.b << " " << c.c;
  }
}

TEST(CubicEquation, RootsInInterval)
{
  TCubicEquation e;
  TRootSet out;
  e.GetRootsInInterval(out, -10, 10); // not solved: no roots
  EXPECT_EQ(out.GetCount(), 0);

  e.Solve(0, -1, 0); // 1, 0, -1
  e.GetRootsInInterval(out, 0, 0.5);
  ASSERT_EQ(out.GetCount(), 1);
  EXPECT_NEAR(out[0], 0, 1e-15);
  // Both bounds are inclusive: the roots -1 and 1 lie exactly on them.
  e.GetRootsInInterval(out, -1, 1);
  EXPECT_EQ(out.GetCount(), 3);
  e.GetRootsInInterval(out, 2, 3);
  EXPECT_EQ(out.GetCount(), 0);

  // The bounds widen by 1e-10 relative to the first root (3).
  e.Solve(-6, 11, -6);
  // The margin is 3 · 1e-10 = 3e-10, so the lower bound falls to 2 - 1e-10 and still takes in the
  // root 2.
  e.GetRootsInInterval(out, 2 + 2e-10, 3);
  ASSERT_EQ(out.GetCount(), 2);
  EXPECT_NEAR(out[1], 2, 1e-12);
  // Here the widened bound is 2 + 1e-10, just above the root 2, which leaves only 3.
  e.GetRootsInInterval(out, 2 + 4e-10, 3);
  EXPECT_EQ(out.GetCount(), 1);

  // A first root of 0 widens absolutely.
  e.Solve(0, 0, 0);
  // With a margin of 1e-10 the bound 5e-11 drops below 0 and takes in both equal roots; 2e-10
  // stays above 0 and takes neither.
  e.GetRootsInInterval(out, 5e-11, 1);
  EXPECT_EQ(out.GetCount(), 2);
  e.GetRootsInInterval(out, 2e-10, 1);
  EXPECT_EQ(out.GetCount(), 0);

  // One root: a copy or nothing.
  e.Solve(0, 0, -8); // x = 2
  e.GetRootsInInterval(out, 0, 2);
  ASSERT_EQ(out.GetCount(), 1);
  EXPECT_NEAR(out[0], 2, 1e-15);
  e.GetRootsInInterval(out, 0, 1);
  EXPECT_EQ(out.GetCount(), 0);
}

TEST(CubicEquation, RootSet)
{
  TRootSet s;
  EXPECT_EQ(s.GetRoot(0), nullptr);
  s.SetTwo(1, 2);
  TRootSet copy;
  copy.CopyFrom(s);
  *s.GetRoot(0) = 9;
  EXPECT_EQ(copy[0], 1);
  EXPECT_EQ(copy.GetCount(), 2);
  s.Allocate(3);
  EXPECT_EQ(s[2], 0);
  s.Clear();
  EXPECT_EQ(s.GetCount(), 0);
}

} // namespace
