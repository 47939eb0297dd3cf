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

bool SameBits(double a, double b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(ShellCaseKernels, EveryEntryIsTheOneCaseDotProductWithEitherLaneWidth)
{
  // The parts of Shell4 (12 columns) and Shell3 (9, a remainder past the
  // groups of four), T and K of Shell4 (24), an odd shape; one case, one
  // group of lanes and a part of the next, several groups.
  const Shape shapes[] = {{3, 12, 1}, {3, 9, 9}, {24, 24, 20}, {5, 7, 17}, {18, 18, 120}};
  std::mt19937_64 random(31);
  for (const Shape& shape : shapes)
    for (const bool wide : {false, true}) {
      SCOPED_TRACE(testing::Message() << shape.rows << " x " << shape.cols << ", " << shape.cases
                                      << " cases, wide " << wide);
      AllowWideCaseLanes(wide);
      const int span = (shape.cases + kCaseLanes - 1) / kCaseLanes * kCaseLanes;
      TMatrix a(shape.rows, shape.cols);
      for (int r = 0; r < shape.rows; ++r)
        for (int c = 0; c < shape.cols; ++c)
          a(r, c) = Awkward(random);
      std::vector<double> u(static_cast<size_t>(shape.cols) * span, 0.0);
      for (int i = 0; i < shape.cols; ++i)
        for (int c = 0; c < shape.cases; ++c)
          u[static_cast<size_t>(i) * span + c] = Awkward(random);
      std::vector<double> out(static_cast<size_t>(shape.rows) * span, -1.0);
      ProductOverCases(span, u.data(), a, out.data());
      std::vector<double> column(static_cast<size_t>(shape.cols));
      for (int c = 0; c < shape.cases; ++c) {
        for (int i = 0; i < shape.cols; ++i)
          column[static_cast<size_t>(i)] = u[static_cast<size_t>(i) * span + c];
        for (int r = 0; r < shape.rows; ++r) {
          const double expected = DotProduct(shape.cols, a[r], column.data());
          const double got = out[static_cast<size_t>(r) * span + c];
          ASSERT_TRUE(SameBits(got, expected)) << "row " << r << " case " << c << ": " << got << " against "
                                               << expected;
        }
      }
    }
  AllowWideCaseLanes(true);
}

} // namespace
