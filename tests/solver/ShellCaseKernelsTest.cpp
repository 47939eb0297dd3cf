// The products of the shells' results over many cases against the one-case
// road: every entry must be the DotProduct of its row and its case's column
// to the last bit, with 128-bit lanes and with 256-bit lanes alike.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "solver/elements/DenseMatrix.h"
#include "solver/integrators/ShellCaseKernels.h"

using namespace Tarq;

namespace {

struct Shape {
  int rows, cols, cases;
};

// Values of both signs over a few binades: terms of like size, so that any
// change in how the sums are ordered or rounded shows in the last bits.
double Awkward(std::mt19937_64& random)
{
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-4, 4);
  return std::ldexp(mantissa(random), exponent(random));
}

// Rows of case values as the kernels take them: `rows` rows of `span`,
// the cases past `cases` zero.
std::vector<double> CaseRows(std::mt19937_64& random, int rows, int cases, int span)
{
  std::vector<double> u(static_cast<size_t>(rows) * span, 0.0);
  for (int i = 0; i < rows; ++i)
    for (int c = 0; c < cases; ++c)
      u[static_cast<size_t>(i) * span + c] = Awkward(random);
  return u;
}

int SpanOf(int cases)
{
  return (cases + kCaseLanes - 1) / kCaseLanes * kCaseLanes;
}

bool SameBits(double a, double b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(ShellCaseKernels, EveryEntryIsTheOneCaseDotProductWithEitherLaneWidth)
{
  // The parts of Shell4 (12 columns) and Shell3 (9, a remainder past the
  // groups of four), T and K of Shell4 (24), an odd shape; one case, one
  // group of lanes and a part of the next, several groups.
  const Shape shapes[] = {{3, 12, 1}, {3, 9, 9}, {24, 24, 20}, {5, 7, 17}, {18, 18, 120}, {24, 12, 120}};
  std::mt19937_64 random(31);
  for (const Shape& shape : shapes)
    for (const bool wide : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << shape.rows << " x " << shape.cols << ", " << shape.cases << " cases, wide " << wide);
      AllowWideCaseLanes(wide);
      const int span = SpanOf(shape.cases);
      TMatrix a(shape.rows, shape.cols);
      for (int r = 0; r < shape.rows; ++r)
        for (int c = 0; c < shape.cols; ++c)
          a(r, c) = Awkward(random);
      const std::vector<double> u = CaseRows(random, shape.cols, shape.cases, span);
      std::vector<double> out(static_cast<size_t>(shape.rows) * span, -1.0);
      ProductOverCases(span, u.data(), a, out.data());
      // The shells' parts (12 and 9 columns) also through the product of
      // known width; other widths it refuses.
      std::vector<double> rows(out.size(), -1.0);
      const bool part = shape.cols == 12 || shape.cols == 9;
      ASSERT_EQ(RowsProductOverCases(shape.rows, shape.cols, a.Data(), span, u.data(), rows.data()), part);
      std::vector<double> column(static_cast<size_t>(shape.cols));
      for (int c = 0; c < shape.cases; ++c) {
        for (int i = 0; i < shape.cols; ++i)
          column[static_cast<size_t>(i)] = u[static_cast<size_t>(i) * span + c];
        for (int r = 0; r < shape.rows; ++r) {
          const double expected = DotProduct(shape.cols, a[r], column.data());
          const double got = out[static_cast<size_t>(r) * span + c];
          ASSERT_TRUE(SameBits(got, expected))
              << "row " << r << " case " << c << ": " << got << " against " << expected;
          if (part)
            ASSERT_TRUE(SameBits(rows[static_cast<size_t>(r) * span + c], expected))
                << "row " << r << " case " << c << " of the product of known width";
        }
      }
    }
  AllowWideCaseLanes(true);
}

TEST(ShellCaseKernels, RowsOfZerosLeaveEveryEntryAsTheOneCaseRoadHasIt)
{
  // The slab's restrained freedoms are zero in every case: rows of u that
  // are zero (of either sign) over a group of lanes, over every group, or
  // zero but for one case, each against DotProduct and the block products
  // against the whole one, to the last bit.
  struct ZeroRows {
    Shape shape;
    int every;   // each row r with r % every == 0 is zero...
    int oneCase; // ...but for this case, when not -1
  };
  const ZeroRows tables[] = {{{3, 12, 20}, 3, -1},
                             {{12, 12, 120}, 1, -1},
                             {{24, 24, 20}, 2, 17},
                             {{24, 24, 9}, 4, 0},
                             {{18, 18, 8}, 3, -1}};
  std::mt19937_64 random(59);
  for (const ZeroRows& t : tables)
    for (const bool wide : {false, true}) {
      const Shape& shape = t.shape;
      SCOPED_TRACE(testing::Message() << shape.rows << " x " << shape.cols << ", " << shape.cases
                                      << " cases, every " << t.every << ", wide " << wide);
      AllowWideCaseLanes(wide);
      const int span = SpanOf(shape.cases);
      TMatrix a(shape.rows, shape.cols), blocks(shape.rows, shape.cols);
      for (int r = 0; r < shape.rows; ++r)
        for (int c = 0; c < shape.cols; ++c) {
          a(r, c) = Awkward(random);
          blocks(r, c) = c / 3 == r / 3 ? a(r, c) : 0.0;
        }
      std::vector<double> u = CaseRows(random, shape.cols, shape.cases, span);
      for (int i = 0; i < shape.cols; i += t.every)
        for (int c = 0; c < span; ++c)
          if (c != t.oneCase)
            u[static_cast<size_t>(i) * span + c] = c % 2 == 0 ? 0.0 : -0.0;
      std::vector<double> out(static_cast<size_t>(shape.rows) * span, -1.0);
      std::vector<double> whole(out.size(), -1.0), block(out.size(), -1.0);
      ProductOverCases(span, u.data(), a, out.data());
      ProductOverCases(span, u.data(), blocks, whole.data());
      BlockProductOverCases(span, u.data(), blocks, block.data());
      // The product of known width takes the zero terms that the others
      // leave out: the same bits.
      std::vector<double> rows(out.size(), -1.0);
      const bool part = RowsProductOverCases(shape.rows, shape.cols, a.Data(), span, u.data(), rows.data());
      std::vector<double> column(static_cast<size_t>(shape.cols));
      for (int c = 0; c < shape.cases; ++c) {
        for (int i = 0; i < shape.cols; ++i)
          column[static_cast<size_t>(i)] = u[static_cast<size_t>(i) * span + c];
        for (int r = 0; r < shape.rows; ++r) {
          const size_t at = static_cast<size_t>(r) * span + c;
          ASSERT_TRUE(SameBits(out[at], DotProduct(shape.cols, a[r], column.data())))
              << "row " << r << " case " << c;
          ASSERT_TRUE(SameBits(whole[at], DotProduct(shape.cols, blocks[r], column.data())))
              << "row " << r << " case " << c;
          ASSERT_TRUE(SameBits(block[at], whole[at])) << "row " << r << " case " << c;
          if (part)
            ASSERT_TRUE(SameBits(rows[at], out[at])) << "row " << r << " case " << c;
        }
      }
    }
  AllowWideCaseLanes(true);
}

TEST(ShellCaseKernels, BlockProductsOfARotationMatchTheWholeProducts)
{
  // T of a flat Shell4 (24) and Shell3 (18, two columns past the groups of
  // four), nothing outside the 3 x 3 blocks: the block product gives the
  // whole product's bits, and the transposed one aᵀ f.
  const Shape shapes[] = {{24, 24, 20}, {18, 18, 9}, {24, 24, 1}};
  std::mt19937_64 random(47);
  for (const Shape& shape : shapes)
    for (const bool wide : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << shape.rows << " x " << shape.cols << ", " << shape.cases << " cases, wide " << wide);
      AllowWideCaseLanes(wide);
      const int span = SpanOf(shape.cases);
      TMatrix a(shape.rows, shape.cols);
      for (int r = 0; r < shape.rows; ++r)
        for (int c = r / 3 * 3; c < r / 3 * 3 + 3; ++c)
          a(r, c) = Awkward(random);
      ASSERT_TRUE(HoldsOnlyBlocks(a));
      const std::vector<double> u = CaseRows(random, shape.cols, shape.cases, span);
      std::vector<double> whole(static_cast<size_t>(shape.rows) * span), blocks(whole.size(), -1.0);
      ProductOverCases(span, u.data(), a, whole.data());
      BlockProductOverCases(span, u.data(), a, blocks.data());
      for (int r = 0; r < shape.rows; ++r)
        for (int c = 0; c < shape.cases; ++c) {
          const size_t at = static_cast<size_t>(r) * span + c;
          ASSERT_TRUE(SameBits(blocks[at], whole[at])) << "row " << r << " case " << c;
        }
      std::vector<double> back(static_cast<size_t>(shape.cols) * span, -1.0);
      TransposedBlockProductOverCases(span, u.data(), a, back.data());
      for (int col = 0; col < shape.cols; ++col)
        for (int c = 0; c < shape.cases; ++c) {
          double expected = 0.0;
          for (int r = 0; r < shape.rows; ++r)
            expected += a(r, col) * u[static_cast<size_t>(r) * span + c];
          EXPECT_NEAR(back[static_cast<size_t>(col) * span + c], expected, 1e-14) << "column " << col;
        }
    }
  AllowWideCaseLanes(true);
  // One entry off the blocks makes it a whole matrix.
  TMatrix offset(24, 24);
  offset(0, 4) = 0.25;
  EXPECT_FALSE(HoldsOnlyBlocks(offset));
}

} // namespace
