// Bᵀ (s D) B added to a shell's part on vectors of lanes against the
// general road of ScaleMatrix, CongruentTransform and AddMatrix: the same
// bits at 128 and 256 bits, with the zeros of D and B that the products
// leave out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "solver/elements/DenseMatrix.h"
#include "solver/integrators/ShellParts.h"

#include "LaneWidths.h"

using namespace Tarq;

namespace {

double Awkward(std::mt19937_64& random)
{
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-4, 4);
  return std::ldexp(mantissa(random), exponent(random));
}

struct Case {
  const char* name;
  bool plateElasticity; // D with the zeros of an isotropic plate's
  int zeroEvery;        // every n-th entry of B zero (0: none)
  bool negativeZeros;   // those zeros -0
};

// At the widths the processor has (the kernels are built for 128 and 256
// bits); one it has must be taken.
class ShellPartKernels : public testing::TestWithParam<int> {
protected:
  static void SetUpTestSuite() { NoteLaneWidths("the shells' stiffness-part kernels", {128, 256}); }
};

INSTANTIATE_TEST_SUITE_P(LaneBits, ShellPartKernels,
                         testing::ValuesIn(LaneWidthsOfThisProcessor({128, 256})));

TEST_P(ShellPartKernels, EveryEntryIsTheGeneralRoadsBits)
{
  const Case cases[] = {
      {"full", false, 0, false},
      {"plate elasticity", true, 0, false},
      {"zeros in B", true, 3, false},
      {"negative zeros in B", false, 4, true},
  };
  std::mt19937_64 random(89);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMatrix b(3, 12), d(3, 3), part(12, 12);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 12; ++j) {
        const bool zero = c.zeroEvery != 0 && (3 * i + j) % c.zeroEvery == 0;
        b(i, j) = zero ? (c.negativeZeros ? -0.0 : 0.0) : Awkward(random);
      }
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k)
        d(i, k) = c.plateElasticity && (i == 2) != (k == 2) ? 0.0 : Awkward(random);
    for (int i = 0; i < 12; ++i)
      for (int j = 0; j < 12; ++j)
        part(i, j) = (i + j) % 5 == 0 ? -0.0 : Awkward(random);
    const double scale = Awkward(random);

    TMatrix expected(part), scaled, product;
    ScaleMatrix(scale, d, scaled);
    CongruentTransform(b, scaled, product);
    AddMatrix(product, expected);
    ASSERT_TRUE(AddPartCongruent12OnLanes(GetParam(), b, d, scale, part))
        << GetParam() << "-bit lanes refused";
    for (int i = 0; i < 12; ++i)
      for (int j = 0; j < 12; ++j)
        ASSERT_EQ(0, std::memcmp(&part(i, j), &expected(i, j), sizeof(double)))
            << "(" << i << ", " << j << "): " << part(i, j) << " against " << expected(i, j);
  }
}

} // namespace
