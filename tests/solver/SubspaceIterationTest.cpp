// The subspace iteration's Sturm sequence check on a chain of masses held
// at both ends, whose eigenvalues are known in closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "solver/SlabMesh.h"
#include "solver/core/SolSparseMatrix.h"
#include "solver/core/SubspaceIteration.h"

namespace {

using Tarq::SubspaceIteration;
using Tarq::TSolSparseMatrix;

constexpr int kMasses = 30;
constexpr double kSpring = 4e6, kMass = 2.5;

// A chain of n masses and n + 1 springs, both ends held: K = k tridiag(−1,
// 2, −1). Lumped, M = m I; consistent (bar elements of mass m), M = m
// tridiag(1/6, 2/3, 1/6). The eigenvectors sin(i j π/(n + 1)) give
// λj = 2k (1 − cos θ) / m and 6k (1 − cos θ) / (m (2 + cos θ)), θ = jπ/(n + 1).
struct Chain {
  const char* name;
  bool consistent;
};

double Eigenvalue(const Chain& chain, int j)
{
  const double theta = j * M_PI / (kMasses + 1);
  return chain.consistent ? 6.0 * kSpring * (1.0 - std::cos(theta)) / (kMass * (2.0 + std::cos(theta)))
                          : 2.0 * kSpring * (1.0 - std::cos(theta)) / kMass;
}

// Both matrices on the pattern of the chain: each segment holds its
// diagonal and the next equation.
void Load(TSolSparseMatrix& k, TSolSparseMatrix& m, const Chain& chain)
{
  std::vector<int> starts(kMasses + 1, 0);
  for (int e = 0; e < kMasses; ++e)
    starts[e + 1] = starts[e] + (e + 1 < kMasses ? 2 : 1);
  ASSERT_TRUE(k.SetPattern(kMasses, kMasses - 1, starts.data()));
  for (int e = 0; e < kMasses; ++e) {
    k.SetColumnIndex(e, e, starts[e]);
    if (e + 1 < kMasses)
      k.SetColumnIndex(e + 1, e, starts[e] + 1);
  }
  k.FindDiagonalPositions();
  m.CopyPatternFrom(&k);
  for (int e = 0; e < kMasses; ++e) {
    *k.GetEntryPointer(e, e) = 2.0 * kSpring;
    *m.GetEntryPointer(e, e) = chain.consistent ? 4.0 * kMass / 6.0 : kMass;
    if (e + 1 < kMasses) {
      *k.GetEntryPointer(e + 1, e) = -kSpring;
      *m.GetEntryPointer(e + 1, e) = chain.consistent ? kMass / 6.0 : 0.0;
    }
  }
}

const Chain kChains[] = {{"lumped mass", false}, {"consistent mass", true}};

// Below a shift between two eigenvalues lie exactly the lower ones: none
// under the first, all of them over the last. A shift on an eigenvalue
// leaves K − σ M singular, and there is no count.
TEST(SubspaceIteration, CountsEigenvaluesBelowAShift)
{
  for (const Chain& chain : kChains) {
    SCOPED_TRACE(chain.name);
    TSolSparseMatrix k, m;
    Load(k, m, chain);
    SubspaceIteration eigen;
    ASSERT_TRUE(eigen.Init(&k, &m, 4));
    EXPECT_EQ(eigen.CountEigenvaluesBelow(0.5 * Eigenvalue(chain, 1)), 0);
    for (int j : {1, 2, 3, 7, 15, 29})
      EXPECT_EQ(eigen.CountEigenvaluesBelow(0.5 * (Eigenvalue(chain, j) + Eigenvalue(chain, j + 1))), j) << j;
    EXPECT_EQ(eigen.CountEigenvaluesBelow(1.5 * Eigenvalue(chain, kMasses)), kMasses);
    EXPECT_EQ(eigen.CountEigenvaluesBelow(Eigenvalue(chain, 5)), -1);
  }
}

// With the check on, a converged run counts the eigenvalues below a shift
// 1 % above its converged ones and finds them all: as many as the closed
// form puts there. The eigenvalues themselves are those of the closed form.
TEST(SubspaceIteration, SturmCheckConfirmsTheLowestEigenvalues)
{
  for (const Chain& chain : kChains)
    for (int wanted : {2, 4}) {
      SCOPED_TRACE(testing::Message() << chain.name << ", " << wanted << " wanted");
      TSolSparseMatrix k, m;
      Load(k, m, chain);
      SubspaceIteration eigen;
      ASSERT_TRUE(eigen.Init(&k, &m, wanted));
      eigen.SetSturmCheck(true);
      TarqTest::OutputRecorder output;
      ASSERT_TRUE(eigen.Solve());
      for (int j = 1; j <= wanted; ++j)
        EXPECT_NEAR(eigen.Eigenvalues()[j - 1] / Eigenvalue(chain, j), 1.0, 1e-9) << j;
      int below = 0;
      for (int j = 1; j <= kMasses; ++j)
        below += Eigenvalue(chain, j) < eigen.SturmShift() ? 1 : 0;
      EXPECT_GE(below, wanted);
      EXPECT_EQ(eigen.SturmExpected(), below);
      EXPECT_EQ(eigen.SturmCount(), below);
      std::string text;
      for (const std::string& piece : output.Texts())
        text += piece;
      EXPECT_NE(text.find("Trovati i " + std::to_string(below) + " autovalori minori"), std::string::npos) << text;
    }
}

} // namespace
