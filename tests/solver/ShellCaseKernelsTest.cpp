// The products of the shells' results over many cases against the one-case
// road: every entry must be the DotProduct of its row and its case's column
// to the last bit, with lanes of 128, 256 and 512 bits alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "solver/elements/DenseMatrix.h"
#include "solver/integrators/ShellCaseKernels.h"
#include "LaneWidths.h"

using namespace Tarq;

namespace {

struct Shape {
  int rows, cols, cases;
  int span = 0; // when not 0, a span other than the one of kCaseLanes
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

int SpanOf(const Shape& shape)
{
  return shape.span != 0 ? shape.span : (shape.cases + kCaseLanes - 1) / kCaseLanes * kCaseLanes;
}

bool SameBits(double a, double b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Each test at every lane width the processor has, as the kernels must
// then use it: a width it has but the kernels refuse fails. A width it
// lacks runs nowhere here and is listed when the program ends.
class ShellCaseKernels : public testing::TestWithParam<int> {
protected:
  static void SetUpTestSuite() { NoteLaneWidths("the shells' many-case kernels", {128, 256, 512}); }
  void SetUp() override { ASSERT_TRUE(UseCaseLanes(GetParam())) << GetParam() << "-bit lanes refused"; }
  void TearDown() override { AllowWideCaseLanes(true); }
};

INSTANTIATE_TEST_SUITE_P(LaneBits, ShellCaseKernels,
                         testing::ValuesIn(LaneWidthsOfThisProcessor({128, 256, 512})));

TEST(ShellCaseKernelWidths, WidthsTheProcessorLacksAreRefused)
{
  const std::vector<int> have = LaneWidthsOfThisProcessor({128, 256, 512});
  for (const int bits : {64, 128, 192, 256, 512, 1024}) {
    const bool has = std::find(have.begin(), have.end(), bits) != have.end();
    EXPECT_EQ(UseCaseLanes(bits), has) << bits << " bits";
    AllowWideCaseLanes(true);
  }
}

TEST_P(ShellCaseKernels, EveryEntryIsTheOneCaseDotProduct)
{
  // The parts of Shell4 (12 columns) and Shell3 (9, a remainder past the
  // groups of four), T and K of Shell4 (24), an odd shape; one case, one
  // group of lanes and a part of the next, several groups; spans of four
  // past the groups of eight.
  const Shape shapes[] = {{3, 12, 1},    {3, 9, 9},        {24, 24, 20},  {5, 7, 17},      {18, 18, 120},
                          {24, 12, 120}, {24, 12, 20, 20}, {24, 9, 4, 4}, {24, 24, 13, 28}};
  std::mt19937_64 random(31);
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(testing::Message() << shape.rows << " x " << shape.cols << ", " << shape.cases << " cases");
    const int span = SpanOf(shape);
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
        if (part) {
          ASSERT_TRUE(SameBits(rows[static_cast<size_t>(r) * span + c], expected))
              << "row " << r << " case " << c << " of the product of known width";
        }
      }
    }
  }
}

TEST_P(ShellCaseKernels, RowsOfZerosLeaveEveryEntryAsTheOneCaseRoadHasIt)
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
  const ZeroRows tables[] = {{{3, 12, 20}, 3, -1}, {{12, 12, 120}, 1, -1}, {{24, 24, 20}, 2, 17},
                             {{24, 24, 9}, 4, 0},  {{18, 18, 8}, 3, -1},   {{24, 24, 20, 20}, 2, 18}};
  std::mt19937_64 random(59);
  for (const ZeroRows& t : tables) {
    const Shape& shape = t.shape;
    SCOPED_TRACE(testing::Message() << shape.rows << " x " << shape.cols << ", " << shape.cases
                                    << " cases, every " << t.every);
    const int span = SpanOf(shape);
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
        if (part) {
          ASSERT_TRUE(SameBits(rows[at], out[at])) << "row " << r << " case " << c;
        }
      }
    }
  }
}

TEST_P(ShellCaseKernels, BlockProductsOfARotationMatchTheWholeProducts)
{
  // T of a flat Shell4 (24) and Shell3 (18, two columns past the groups of
  // four), nothing outside the 3 x 3 blocks: the block product gives the
  // whole product's bits, and the transposed one aᵀ f.
  const Shape shapes[] = {{24, 24, 20}, {18, 18, 9}, {24, 24, 1}, {24, 24, 20, 20}, {18, 18, 3, 12}};
  std::mt19937_64 random(47);
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(testing::Message() << shape.rows << " x " << shape.cols << ", " << shape.cases << " cases");
    const int span = SpanOf(shape);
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
  // One entry off the blocks makes it a whole matrix.
  TMatrix offset(24, 24);
  offset(0, 4) = 0.25;
  EXPECT_FALSE(HoldsOnlyBlocks(offset));
}

TEST_P(ShellCaseKernels, StressesAreTheirFormulasWithTheNarrowLanesBits)
{
  // The four points and nodes of a Shell4 (the unrolled body) and other
  // counts (the general one), a membrane that moves and one that is still,
  // spans of whole groups of eight and of four past them. Each width writes
  // the bits of the 128-bit lanes, and these are the membrane stresses
  // Dm (e - e0), the moments Db (k - k0) (the free strain and curvature in
  // the two normal directions only) and the shear forces from the gradients
  // of the moments extrapolated to the nodes, over the thickness.
  struct Stresses {
    int points, nodes, cases, span;
    bool still;
  };
  const Stresses tables[] = {{4, 4, 20, 24, false},
                             {4, 4, 20, 20, false},
                             {4, 4, 9, 16, true},
                             {3, 3, 13, 16, false},
                             {1, 4, 5, 8, false}};
  std::mt19937_64 random(83);
  for (const Stresses& t : tables) {
    SCOPED_TRACE(testing::Message() << t.points << " points, " << t.nodes << " nodes, " << t.cases
                                    << " cases in a span of " << t.span << (t.still ? ", still" : ""));
    auto table = [&](int count, bool sparse) {
      std::vector<double> v(static_cast<size_t>(count));
      for (double& x : v)
        x = sparse && random() % 3 == 0 ? 0.0 : Awkward(random);
      return v;
    };
    const std::vector<double> Dm = table(9, false), Db = table(9, false);
    // Zeros in the extrapolation and the gradients, as a rule's have.
    const std::vector<double> E = table(t.nodes * t.points, true), G = table(2 * t.nodes * t.points, true);
    const std::vector<double> strains = CaseRows(random, 3 * t.points, t.still ? 0 : t.cases, t.span);
    const std::vector<double> membraneFree = CaseRows(random, t.points, t.still ? 0 : t.cases, t.span);
    const std::vector<double> curvatures = CaseRows(random, 3 * t.points, t.cases, t.span);
    const std::vector<double> curvatureFree = CaseRows(random, 1, t.cases, t.span);
    ShellCaseStresses in;
    in.points = t.points;
    in.nodes = t.nodes;
    in.span = t.span;
    in.membraneElasticity = Dm.data();
    in.bendingElasticity = Db.data();
    in.extrapolation = E.data();
    in.gradients = G.data();
    in.membraneStrains = strains.data();
    in.curvatures = curvatures.data();
    in.membraneFree = membraneFree.data();
    in.curvatureFree = curvatureFree.data();
    in.bendingThickness = 0.3;
    in.membraneStill = t.still;
    std::vector<double> out(static_cast<size_t>(8 * t.points) * t.span, -1.0), narrow(out.size(), -1.0);
    ShellStressesOverCases(in, out.data());
    ASSERT_TRUE(UseCaseLanes(128));
    ShellStressesOverCases(in, narrow.data());
    for (size_t i = 0; i < out.size(); ++i)
      ASSERT_TRUE(SameBits(out[i], narrow[i])) << "row " << i / t.span << " lane " << i % t.span;
    // Each value against its formula in long double, within a few
    // roundings of the size of its terms (the same formula of their
    // magnitudes).
    struct Value {
      long double v = 0.0L, size = 0.0L;
      void Add(long double a, const Value& b)
      {
        v += a * b.v;
        size += std::fabs(a) * b.size;
      }
    };
    auto near = [](double got, const Value& expected) {
      return std::fabs(got - expected.v) <= 1e-13L * expected.size;
    };
    for (int c = 0; c < t.cases; ++c) {
      auto at = [&](int row) { return static_cast<size_t>(row) * t.span + c; };
      auto less = [](double a, double b) {
        return Value{static_cast<long double>(a) - b, std::fabs(a) + std::fabs(b)};
      };
      Value moments[4][3], nodal[4][3];
      for (int i = 0; i < t.points; ++i)
        for (int r = 0; r < 3; ++r) {
          Value sigma, m;
          for (int k = 0; k < 3; ++k) {
            sigma.Add(Dm[3 * r + k], less(strains[at(3 * i + k)], k < 2 ? membraneFree[at(i)] : 0.0));
            m.Add(Db[3 * r + k], less(curvatures[at(3 * i + k)], k < 2 ? curvatureFree[at(0)] : 0.0));
          }
          moments[i][r] = m;
          EXPECT_TRUE(near(out[at(8 * i + r)], sigma)) << "point " << i << " case " << c;
          EXPECT_TRUE(near(out[at(8 * i + 3 + r)], m)) << "point " << i << " case " << c;
          if (t.still) {
            EXPECT_TRUE(SameBits(out[at(8 * i + r)], 0.0)) << "point " << i << " case " << c;
          }
        }
      for (int n = 0; n < t.nodes; ++n)
        for (int k = 0; k < t.points; ++k)
          for (int j = 0; j < 3; ++j)
            nodal[n][j].Add(E[static_cast<size_t>(n * t.points + k)], moments[k][j]);
      for (int i = 0; i < t.points; ++i) {
        Value gradient[2][3];
        for (int r = 0; r < 2; ++r)
          for (int n = 0; n < t.nodes; ++n)
            for (int j = 0; j < 3; ++j)
              gradient[r][j].Add(G[static_cast<size_t>(2 * t.nodes * i + r * t.nodes + n)], nodal[n][j]);
        auto shear = [](const Value& a, const Value& b) {
          return Value{(a.v + b.v) / 0.3L, (a.size + b.size) / 0.3L};
        };
        EXPECT_TRUE(near(out[at(8 * i + 6)], shear(gradient[0][0], gradient[1][2]))) << "point " << i;
        EXPECT_TRUE(near(out[at(8 * i + 7)], shear(gradient[0][2], gradient[1][1]))) << "point " << i;
      }
    }
    ASSERT_TRUE(UseCaseLanes(GetParam()));
  }
}

} // namespace
