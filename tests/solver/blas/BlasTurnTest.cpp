// The solver never has two threads in the BLAS at once: the serial OpenBLAS
// shares its work buffers between callers without a lock, so a solve run
// beside a factorisation that a stop left running could take the other's
// buffer and come out wrong. This program puts a witness between the
// solver libraries and the BLAS: its own definitions of the routines
// CHOLMOD calls come first in the process (they are exported for that),
// count the threads inside and pass every call on to the BLAS.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "solver/ExportModelTest.h"
#include "solver/SlabMesh.h"
#include "solver/core/TarqSolver.h"

namespace {

std::mutex g_witness;
std::condition_variable g_witnessChanged;
int g_inside = 0, g_mostInside = 0;
long g_calls = 0;
// The next thread to enter waits there until a second one comes, or the
// time runs out.
bool g_holdNext = false, g_held = false;
constexpr std::chrono::seconds kHoldLimit{3};

struct InsideBlas {
  InsideBlas()
  {
    std::unique_lock<std::mutex> lock(g_witness);
    ++g_calls;
    g_mostInside = std::max(g_mostInside, ++g_inside);
    g_witnessChanged.notify_all();
    if (g_holdNext) {
      g_holdNext = false;
      g_held = true;
      g_witnessChanged.notify_all();
      g_witnessChanged.wait_for(lock, kHoldLimit, [] { return g_inside > 1; });
    }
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
int g_pollsInSolve = 0;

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
  // factorisation, which goes on on its own thread.
  void LeaveALargeFactorisationRunning()
  {
    Restart();
    TarqTest::OutputRecorder output;
    g_output = &output;
    g_pollsInSolve = 0;
    ASSERT_EQ(ModelAPI_StopProcess([] {
                const auto& texts = g_output->Texts();
                const bool solving = std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
                  return text.find("Soluzione in corso") != std::string::npos;
                });
                return solving && ++g_pollsInSolve == 2;
              }),
              0);
    TarqTest::SlabMesh big;
    big.AddGrid(0.0, 0.0, 100, 100, 0.25);
    ASSERT_EQ(big.Send(1), 0);
    ASSERT_EQ(TarqTest::PointLoad(5050, 0, -1e4), 0);
    EXPECT_NE(SolveProblem(), 0);
    EXPECT_EQ(g_pollsInSolve, 2);
    ASSERT_EQ(ModelAPI_StopProcess(nullptr), 0);
    g_output = nullptr;
  }
};

// The large factorisation is held inside the BLAS while the small slab is
// solved again: the small solve must wait for it to leave, whatever the
// time its work takes, and give the bits it gives alone.
TEST_F(BlasTurn, ASolveBesideAStoppedFactorisationWaitsForItsTurn)
{
  const std::vector<double> alone = SolveSmallSlab();
  ASSERT_FALSE(alone.empty());
  {
    std::lock_guard<std::mutex> lock(g_witness);
    ASSERT_GT(g_calls, 0) << "the solver's BLAS calls do not pass the witness";
    EXPECT_EQ(g_mostInside, 1);
    g_mostInside = 0;
    g_holdNext = true;
  }
  LeaveALargeFactorisationRunning();
  {
    std::unique_lock<std::mutex> lock(g_witness);
    ASSERT_TRUE(g_witnessChanged.wait_for(lock, std::chrono::seconds(120), [] { return g_held; }))
        << "the stopped factorisation never reached the BLAS";
  }
  const std::vector<double> beside = SolveSmallSlab();
  ASSERT_EQ(beside.size(), alone.size());
  std::lock_guard<std::mutex> lock(g_witness);
  EXPECT_EQ(g_mostInside, 1) << "two threads of the solver were in the BLAS at once";
  EXPECT_EQ(std::memcmp(beside.data(), alone.data(), alone.size() * sizeof(double)), 0);
}

} // namespace
