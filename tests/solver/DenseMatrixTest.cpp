// Dense vectors and matrices against values computed with numpy
// (tests/data/solver/make_dense_fixtures.py) and closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "SolverTestSupport.h"
#include "solver/core/Callbacks.h"
#include "solver/elements/DenseMatrix.h"

using namespace Tarq;
using TarqTest::MakeMatrix;
using TarqTest::MaxDifference;

namespace {

// Compares products, inverses, factorisations and solves with reference blocks loaded once for the
// whole suite and shared through a static map. Tests that overwrite a matrix first copy it out of
// that map, since factorisation replaces the matrix by its factors and a solve then reads them.
// The remaining tests use small matrices whose results can be worked by hand, and pin down shapes,
// refusals, buffer reuse and printed text.
class DenseFixtures : public testing::Test {
protected:
  static void SetUpTestSuite() { blocks = TarqTest::LoadMatrixFixtures("dense_fixtures.txt"); }
  // Looking up with at throws on an unknown name, where operator[] would add an empty matrix and
  // let the test compare against it. The reference is const because the blocks are shared.
  static const TMatrix& M(const std::string& name) { return blocks.at(name); }
  // Flattens the block in storage order, so it suits blocks with a single row or column.
  static TVector V(const std::string& name)
  {
    const TMatrix& m = M(name);
    return TVector(m.Count(), m.Data());
  }
  // Makes a vector comparable by MaxDifference, which is used here on matrices.
  static TMatrix RowOf(const TVector& v)
  {
    TMatrix m(1, v.Length());
    for (int i = 0; i < v.Length(); ++i)
      m(0, i) = v[i];
    return m;
  }
  static inline std::map<std::string, TMatrix> blocks;
};

TEST_F(DenseFixtures, ProductsMatchNumpy)
{
  TMatrix c;
  ASSERT_TRUE(MultiplyMatrices(M("A"), M("B"), c));
  EXPECT_LT(MaxDifference(c, M("A_B")), 1e-12);
  ASSERT_TRUE(MultiplyTransposed(M("A"), M("B"), c));
  EXPECT_LT(MaxDifference(c, M("At_B")), 1e-12);
  ASSERT_TRUE(MultiplyByTransposed(M("A"), M("C"), c));
  EXPECT_LT(MaxDifference(c, M("A_Ct")), 1e-12);
  TVector y;
  ASSERT_TRUE(MultiplyMatrixVector(M("A"), V("x"), y));
  EXPECT_LT(MaxDifference(RowOf(y), M("A_x")), 1e-12);
  // Computes the product T transposed, K, T; two products in a row accumulate more rounding, hence
  // the looser bound.
  ASSERT_TRUE(CongruentTransform(M("T"), M("K"), c));
  EXPECT_LT(MaxDifference(c, M("Tt_K_T")), 1e-11);
}

TEST_F(DenseFixtures, ProductOfMismatchedShapesLeavesTheOutput)
{
  // The single 7 is a marker: after six refused calls both its shape and its value must be
  // unchanged.
  TMatrix c = MakeMatrix(1, 1, {7.0});
  EXPECT_FALSE(MultiplyMatrices(M("B"), M("A"), c));
  EXPECT_FALSE(MultiplyTransposed(M("C"), M("A"), c));
  EXPECT_FALSE(MultiplyByTransposed(M("A"), M("B"), c));
  EXPECT_FALSE(CongruentTransform(M("C"), M("A"), c));
  EXPECT_FALSE(AddMatrices(M("A"), M("B"), c));
  EXPECT_FALSE(SubtractMatrices(M("A"), M("B"), c));
  ASSERT_EQ(c.Rows(), 1);
  EXPECT_EQ(c(0, 0), 7.0);
}

TEST_F(DenseFixtures, ProductIntoAnOperandUsesTheOperandsBeforeTheProduct)
{
  TMatrix a = M("A");
  // The output is also the left operand. Writing entries straight into it would destroy values
  // that later sums still read.
  ASSERT_TRUE(MultiplyMatrices(a, M("B"), a));
  EXPECT_LT(MaxDifference(a, M("A_B")), 1e-12);
}

TEST_F(DenseFixtures, InverseMatchesNumpy)
{
  TMatrix inv(5, 5);
  // A last argument of 0.0 means that no determinant is supplied.
  ASSERT_TRUE(InvertMatrix(M("A"), inv, 0.0));
  EXPECT_LT(MaxDifference(inv, M("inv_A")), 1e-13);
  TMatrix inv3(3, 3);
  ASSERT_TRUE(InvertMatrix(M("P"), inv3, 0.0));
  EXPECT_LT(MaxDifference(inv3, M("inv_P")), 1e-14);
}

TEST(InvertMatrix, SmallOrdersAndSingularMatrices)
{
  TMatrix one = MakeMatrix(1, 1, {4.0});
  TMatrix out(1, 1);
  ASSERT_TRUE(InvertMatrix(one, out, 0.0));
  EXPECT_DOUBLE_EQ(out(0, 0), 0.25);

  // A given determinant is used as it stands.
  TMatrix two = MakeMatrix(2, 2, {4, 7, 2, 6});
  TMatrix out2(2, 2);
  // The true determinant is 4 * 6 - 7 * 2 = 10, which would give 0.6; the supplied 5 gives 1.2 and
  // so proves that it was used.
  ASSERT_TRUE(InvertMatrix(two, out2, 5.0));
  EXPECT_DOUBLE_EQ(out2(0, 0), 6.0 / 5.0);

  // No inverse exists: the answer is false and the output is left alone.
  TMatrix singular = MakeMatrix(2, 2, {1, 2, 2, 4});
  TMatrix kept = MakeMatrix(2, 2, {9, 9, 9, 9});
  EXPECT_FALSE(InvertMatrix(singular, kept, 0.0));
  EXPECT_EQ(kept(0, 0), 9.0);
  TMatrix singular4(4, 4);
  TMatrix out4(4, 4);
  EXPECT_FALSE(InvertMatrix(singular4, out4, 0.0));

  // A regular matrix with a zero leading entry is inverted.
  TMatrix swap4 = MakeMatrix(4, 4, {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 4, 0});
  ASSERT_TRUE(InvertMatrix(swap4, out4, 0.0));
  TMatrix product;
  MultiplyMatrices(swap4, out4, product);
  TMatrix identity = MakeMatrix(4, 4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  EXPECT_LT(MaxDifference(product, identity), 1e-15);

  // Unlike the products, the inverse does not reshape its output, which must already have the
  // order of the input.
  TMatrix wrongShape(3, 3);
  EXPECT_FALSE(InvertMatrix(two, wrongShape, 0.0));
}

TEST_F(DenseFixtures, CroutFactorisationSolvesTheSystem)
{
  TMatrix a = M("A");
  // The factors replace the contents of a, so the solve below must use this same object.
  ASSERT_TRUE(a.DecomposeLU());
  TVector x;
  x.Allocate(5);
  ASSERT_TRUE(a.SolveLU(V("x"), x));
  EXPECT_LT(MaxDifference(RowOf(x), M("solve_A_x")), 1e-14);

  TVector shortRhs;
  shortRhs.Allocate(4);
  EXPECT_FALSE(a.SolveLU(shortRhs, x));
  // This matrix is regular, but this factorisation exchanges no rows and stops at the zero pivot;
  // the pivoted one handles the same matrix further down.
  TMatrix zeroLead = MakeMatrix(2, 2, {0, 1, 1, 0});
  EXPECT_FALSE(zeroLead.DecomposeLU());
}

TEST_F(DenseFixtures, PivotedFactorisationFollowsAThreeCycleOfRows)
{
  TMatrix p = M("P");
  std::vector<int> perm;
  ASSERT_TRUE(p.DecomposeLUPivoted(perm));
  // A cycle of three differs from its inverse, so applying the permutation the wrong way round
  // would show; a plain exchange of two rows would hide it.
  EXPECT_EQ(perm, (std::vector<int>{2, 0, 1}));

  TMatrix columns = M("R");
  // The right-hand sides are overwritten by the solutions. With the last argument true, each row
  // instead of each column is one right-hand side.
  ASSERT_TRUE(p.SolveLUPivoted(perm, columns, false));
  EXPECT_LT(MaxDifference(columns, M("solve_P_R")), 1e-14);

  TMatrix rows;
  rows.AssignTransposed(M("R"));
  ASSERT_TRUE(p.SolveLUPivoted(perm, rows, true));
  TMatrix expected;
  expected.AssignTransposed(M("solve_P_R"));
  EXPECT_LT(MaxDifference(rows, expected), 1e-14);

  TMatrix wrong(2, 2);
  EXPECT_FALSE(p.SolveLUPivoted(perm, wrong, false));
}

TEST(PivotedFactorisation, ExchangesRowsAndDetectsSingularMatrices)
{
  TMatrix swap = MakeMatrix(2, 2, {0, 1, 1, 0});
  std::vector<int> perm;
  ASSERT_TRUE(swap.DecomposeLUPivoted(perm));
  EXPECT_EQ(perm, (std::vector<int>{1, 0}));
  TMatrix b = MakeMatrix(2, 1, {3, 5});
  ASSERT_TRUE(swap.SolveLUPivoted(perm, b, false));
  EXPECT_DOUBLE_EQ(b(0, 0), 5.0);
  EXPECT_DOUBLE_EQ(b(1, 0), 3.0);

  // With 2 as pivot the remaining entry is 2 - 0.5 * 4 = 0, so no second pivot is left.
  TMatrix singular = MakeMatrix(2, 2, {1, 2, 2, 4});
  EXPECT_FALSE(singular.DecomposeLUPivoted(perm));
  TMatrix zeroRow = MakeMatrix(2, 2, {1, 2, 0, 0});
  EXPECT_FALSE(zeroRow.DecomposeLUPivoted(perm));
  TMatrix notSquare(2, 3);
  EXPECT_FALSE(notSquare.DecomposeLUPivoted(perm));
}

TEST(TMatrixStorage, ResizeKeepsBuffersAndLeavesZeros)
{
  TMatrix m = MakeMatrix(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  ASSERT_TRUE(m.Resize(2, 2));
  EXPECT_EQ(m.DataCapacity(), 9);
  EXPECT_EQ(m.RowCapacity(), 3);
  EXPECT_EQ(TarqTest::MaxAbs(m), 0.0);
  // The value left here must be gone after growing back, although the old buffer is reused.
  m(1, 1) = 4.0;
  ASSERT_TRUE(m.Resize(3, 3));
  EXPECT_EQ(TarqTest::MaxAbs(m), 0.0);
  // Rows start cols apart in the one block.
  EXPECT_EQ(m[2], m.Data() + 6);

  // A refused shape empties the matrix but keeps its buffer of 9 values.
  EXPECT_FALSE(m.Resize(0, 3));
  EXPECT_EQ(m.Rows(), 0);
  EXPECT_EQ(m.DataCapacity(), 9);
  EXPECT_TRUE(m.Resize(4, 5));
  EXPECT_EQ(m.DataCapacity(), 20);

  TMatrix empty;
  EXPECT_FALSE(empty.Allocate(0, 2));
  EXPECT_EQ(empty.Rows(), 0);
  // A shape whose size an int cannot count is refused, not wrapped.
  EXPECT_FALSE(m.Resize(100000, 100000));
  EXPECT_EQ(m.Rows(), 0);
  // The product is 2 to the power 32, which would wrap to exactly 0 in 32 bits and look like a
  // small request.
  EXPECT_FALSE(empty.Allocate(65536, 65536));
}

TEST(DenseStreams, ValuesWrittenWithTinyOnesAsZero)
{
  std::ostringstream v;
  const double values[3] = {1.5, 1e-14, -2e-13};
  TVector(3, values).Write(v);
  // The cut-off for vectors is finer than for matrices: -2e-13 is kept here, while 1e-10 becomes 0
  // in the matrix below.
  EXPECT_EQ(v.str(), "1.5\n0\n-2e-13\n");
  std::ostringstream m;
  MakeMatrix(2, 2, {1, 1e-10, -3, 2e-9}).Write(m);
  EXPECT_EQ(m.str(), "1\t0\t\n-3\t2e-09\t\n");
}

TEST(TVectorStorage, ResizeToNothingAndBack)
{
  const double values[5] = {1, 2, 3, 4, 5};
  TVector v(5, values);
  EXPECT_FALSE(v.Resize(0));
  EXPECT_EQ(v.Length(), 0);
  EXPECT_TRUE(v.Resize(5));
  EXPECT_EQ(v.Length(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(v[i], 0.0);
  EXPECT_EQ(v.Capacity(), 5);

  TVector w(5, values);
  TVector part(2, values);
  // Two values from index 3 just fill the length of 5; from index 4 the second would fall outside.
  EXPECT_TRUE(w.SetSubVector(3, part));
  EXPECT_EQ(w[4], 2.0);
  EXPECT_FALSE(w.SetSubVector(4, part));
  TVector copy;
  copy.Assign(w);
  EXPECT_EQ(copy.Length(), 5);
  EXPECT_EQ(copy[3], 1.0);
}

TEST(TMatrixBlocks, SubMatrixColumnAndDeterminant)
{
  TMatrix m(3, 3);
  TMatrix block = MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6});
  EXPECT_TRUE(m.SetSubMatrix(1, 0, block, false));
  EXPECT_EQ(m(2, 2), 6.0);
  // Transposed, the block has 3 rows, and from row 1 it would reach row 3 of a 3 x 3 matrix.
  EXPECT_FALSE(m.SetSubMatrix(1, 0, block, true));
  EXPECT_TRUE(m.SetSubMatrix(0, 1, block, true));
  EXPECT_EQ(m(2, 2), 6.0);
  // Taken from block(1, 0), since the transposed block starts at column 1.
  EXPECT_EQ(m(0, 2), 4.0);

  TVector column;
  EXPECT_FALSE(m.GetColumn(3, column));
  EXPECT_TRUE(m.GetColumn(2, column));
  EXPECT_EQ(column.Length(), 3);
  EXPECT_EQ(m.GetColumnVector(1)->Length(), 3);

  TMatrix identity4 = MakeMatrix(4, 4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  EXPECT_EQ(identity4.Determinant(), 0.0);
  EXPECT_DOUBLE_EQ(MakeMatrix(3, 3, {2, 0, 1, 1, 3, 2, 1, 1, 2}).Determinant(), 6.0);
}

TEST(Permutations, RowsColumnsAndColumnsOnly)
{
  TMatrix a = MakeMatrix(3, 3, {0, 1, 2, 10, 11, 12, 20, 21, 22});
  IntList perm;
  const int order[3] = {2, 0, 1};
  perm.Assign(3, order);
  TMatrix b;
  // Entry (i, j) of b is a(perm[i], perm[j]), so b(0, 1) is a(2, 0) = 20. PermuteColumns leaves
  // the rows alone: b(1, 0) is a(1, 2) = 12.
  ASSERT_TRUE(PermuteRowsAndColumns(a, perm, b));
  EXPECT_EQ(b(0, 0), 22.0);
  EXPECT_EQ(b(0, 1), 20.0);
  EXPECT_EQ(b(1, 2), 1.0);
  ASSERT_TRUE(PermuteColumns(a, perm, b));
  EXPECT_EQ(b(1, 0), 12.0);
  EXPECT_EQ(b(2, 1), 20.0);
  // Working in place is refused, because entries would be overwritten before they are read.
  EXPECT_FALSE(PermuteColumns(a, perm, a));
  EXPECT_FALSE(PermuteRowsAndColumns(a, perm, a));
}

TEST(DenseArithmetic, SumsScalingAndOuterProduct)
{
  TMatrix a = MakeMatrix(2, 2, {1, 2, 3, 4});
  TMatrix b = MakeMatrix(2, 2, {10, 20, 30, 40});
  TMatrix c;
  ASSERT_TRUE(AddMatrices(a, b, c));
  EXPECT_EQ(c(1, 1), 44.0);
  ASSERT_TRUE(SubtractMatrices(b, a, c));
  EXPECT_EQ(c(1, 0), 27.0);
  ScaleMatrix(0.5, b, c);
  EXPECT_EQ(c(0, 1), 10.0);
  AddMatrix(a, c);
  EXPECT_EQ(c(0, 1), 12.0);
  SubtractMatrix(a, c);
  ScaleMatrixInPlace(2.0, c);
  EXPECT_EQ(c(1, 1), 40.0);

  const double u[2] = {1, 2}, v[3] = {3, 4, 5};
  OuterProduct(TVector(2, u), TVector(3, v), c);
  EXPECT_EQ(c.Rows(), 2);
  EXPECT_EQ(c(1, 2), 10.0);

  // The unrolled kernels and their scalar tails.
  const double x[7] = {1, 2, 3, 4, 5, 6, 7};
  const double y[7] = {7, 6, 5, 4, 3, 2, 1};
  EXPECT_EQ(DotProduct(7, x, y), 84.0);
  EXPECT_EQ(SumOfSquaresArray(7, x), 140.0);
  double z[7];
  AddArrays(7, x, y, z);
  EXPECT_EQ(z[6], 8.0);
  SubtractArrays(7, x, y, z);
  EXPECT_EQ(z[6], 6.0);
  ScaleArrayTo(7, 3.0, x, z);
  EXPECT_EQ(z[5], 18.0);
}

// Global because the output function receives only the text and has no argument for a target.
std::string g_printed;
void Collect(const char* text)
{
  g_printed += text;
}

TEST(DenseTrace, PrintsThroughTheOutputFunction)
{
  g_printed.clear();
  SetOutputFunction(Collect);
  const double values[6] = {1, 2, 3, 4, 5, 6};
  TVector(6, values).Print();
  MakeMatrix(1, 2, {0.5, -1}).Print();
  // Detached before the comparison, so later output cannot reach the collector.
  SetOutputFunction(nullptr);
  // Values are set five to a line, so the sixth starts a second one.
  EXPECT_EQ(g_printed, " Vettore [Dim = 6]\r\n"
                       "   1.0000000e+00   2.0000000e+00   3.0000000e+00   4.0000000e+00   5.0000000e+00\r\n"
                       "   6.0000000e+00\r\n"
                       " Matrice [Dim = 1 x 2]\r\n"
                       "   5.0000000e-01  -1.0000000e+00\r\n");
}

} // namespace
