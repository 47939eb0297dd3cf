// The solver never has two threads in the BLAS at once: the serial OpenBLAS
// shares its work buffers between callers without a lock, so two solves
// in the BLAS together could take each other's buffer and come out wrong;
// and a solve that is stopped leaves nothing of itself running there.
// This program puts a witness between the solver libraries and the BLAS:
// its own definitions of the routines CHOLMOD calls come first in the
// process (they are exported for that), count the threads inside and pass
// every call on to the BLAS.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "solver/ExportModelTest.h"
#include "solver/SlabMesh.h"
#include "solver/core/TarqSolver.h"

namespace {

std::mutex g_witness;
int g_inside = 0, g_mostInside = 0;
long g_calls = 0;

struct InsideBlas {
  InsideBlas()
  {
    std::lock_guard<std::mutex> lock(g_witness);
    ++g_calls;
    g_mostInside = std::max(g_mostInside, ++g_inside);
  }
  ~InsideBlas()
  {
    std::lock_guard<std::mutex> lock(g_witness);
    --g_inside;
  }
  InsideBlas(const InsideBlas&) = delete;
  InsideBlas& operator=(const InsideBlas&) = delete;
};

template <typename Function> Function* NextDefinition(const char* name)
{
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

} // namespace

// The routines and arguments of CHOLMOD's calls (Fortran: every argument by
// address).
extern "C" {

void dpotrf_(char* uplo, int* n, double* a, int* lda, int* info)
{
  static auto* const next = NextDefinition<decltype(dpotrf_)>("dpotrf_");
  InsideBlas inside;
  next(uplo, n, a, lda, info);
}

void dsyrk_(char* uplo, char* trans, int* n, int* k, double* alpha, double* a, int* lda, double* beta,
            double* c, int* ldc)
{
  static auto* const next = NextDefinition<decltype(dsyrk_)>("dsyrk_");
  InsideBlas inside;
  next(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

void dgemm_(char* transa, char* transb, int* m, int* n, int* k, double* alpha, double* a, int* lda, double* b,
            int* ldb, double* beta, double* c, int* ldc)
{
  static auto* const next = NextDefinition<decltype(dgemm_)>("dgemm_");
  InsideBlas inside;
  next(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

void dtrsm_(char* side, char* uplo, char* transa, char* diag, int* m, int* n, double* alpha, double* a,
            int* lda, double* b, int* ldb)
{
  static auto* const next = NextDefinition<decltype(dtrsm_)>("dtrsm_");
  InsideBlas inside;
  next(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

void dtrsv_(char* uplo, char* trans, char* diag, int* n, double* a, int* lda, double* x, int* incx)
{
  static auto* const next = NextDefinition<decltype(dtrsv_)>("dtrsv_");
  InsideBlas inside;
  next(uplo, trans, diag, n, a, lda, x, incx);
}

void dgemv_(char* trans, int* m, int* n, double* alpha, double* a, int* lda, double* x, int* incx,
            double* beta, double* y, int* incy)
{
  static auto* const next = NextDefinition<decltype(dgemv_)>("dgemv_");
  InsideBlas inside;
  next(trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
}

} // extern "C"

namespace {

const TarqTest::OutputRecorder* g_output = nullptr;
int g_pollsInSolve = 0, g_stopAt = 0;

class BlasTurn : public TarqTest::ExportModelTest {
protected:
  // Every displacement of a slab of some 2,500 equations.
  std::vector<double> SolveSmallSlab()
  {
    Restart();
    TarqTest::SlabMesh slab;
    EXPECT_EQ(TarqTest::SendLoadedGrid(slab, 28), 0);
    EXPECT_EQ(SolveProblem(), 0);
    return TarqTest::ReadDisplacements(slab, path, 0);
  }

  // A slab of 30,000 equations whose solve is stopped inside its
  // factorisation (at the `stopAt`th poll of the solve; 0: never).
  void SolveALargeSlab(int stopAt)
  {
    Restart();
    g_stopAt = stopAt;
    TarqTest::OutputRecorder output;
    g_output = &output;
    g_pollsInSolve = 0;
    ASSERT_EQ(ModelAPI_StopProcess([] {
                const auto& texts = g_output->Texts();
                const bool solving = std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
                  return text.find("Soluzione in corso") != std::string::npos;
                });
                return solving && ++g_pollsInSolve == g_stopAt;
              }),
              0);
    TarqTest::SlabMesh big;
    big.AddGrid(0.0, 0.0, 100, 100, 0.25);
    ASSERT_EQ(big.Send(1), 0);
    ASSERT_EQ(TarqTest::PointLoad(5050, 0, -1e4), 0);
    if (stopAt > 0) {
      EXPECT_NE(SolveProblem(), 0);
      EXPECT_EQ(g_pollsInSolve, stopAt);
    } else {
      EXPECT_EQ(SolveProblem(), 0);
    }
    ASSERT_EQ(ModelAPI_StopProcess(nullptr), 0);
    g_output = nullptr;
  }
};

// A solve stopped inside a large factorisation returns once the
// factorisation has ended, long before its end had it gone on: no thread
// of the solver is in the BLAS then, or comes to it later, and the next
// solve has the BLAS to itself and gives the bits it gives alone.
TEST_F(BlasTurn, AStoppedFactorisationLeavesTheBlasBeforeTheSolveReturns)
{
  const std::vector<double> alone = SolveSmallSlab();
  ASSERT_FALSE(alone.empty());
  {
    std::lock_guard<std::mutex> lock(g_witness);
    ASSERT_GT(g_calls, 0) << "the solver's BLAS calls do not pass the witness";
    EXPECT_EQ(g_mostInside, 1);
    g_mostInside = 0;
  }
  auto calls = [] {
    std::lock_guard<std::mutex> lock(g_witness);
    return g_calls;
  };
  const long before = calls();
  SolveALargeSlab(0);
  const long whole = calls() - before;
  SolveALargeSlab(2);
  const long stopped = calls() - before - whole;
  EXPECT_LT(2 * stopped, whole) << "the stopped factorisation ran to its end";
  {
    std::lock_guard<std::mutex> lock(g_witness);
    EXPECT_EQ(g_inside, 0) << "the stopped factorisation is still in the BLAS";
  }
  const long afterStop = calls();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  {
    std::lock_guard<std::mutex> lock(g_witness);
    EXPECT_EQ(g_calls, afterStop) << "the stopped factorisation went on";
  }
  const std::vector<double> beside = SolveSmallSlab();
  ASSERT_EQ(beside.size(), alone.size());
  std::lock_guard<std::mutex> lock(g_witness);
  EXPECT_EQ(g_mostInside, 1) << "two threads of the solver were in the BLAS at once";
  EXPECT_EQ(std::memcmp(beside.data(), alone.data(), alone.size() * sizeof(double)), 0);
}

} // namespace
