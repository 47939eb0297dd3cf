// The yardstick of the slab's Solve & Verify: CHOLMOD alone on the same
// system, called as the solver calls it (CholmodDirect). Reads the solver
// model the slab saved as an exchange file (its node ties with it),
// assembles its stiffness and the loads of every case with the engine,
// then times CHOLMOD: the analysis and factorisation once and the solve of
// every case at once, with their page faults; then a plain write of the
// bytes it is given.
// Usage: slab_yardstick MODEL WRITE_BYTES SCRATCH_FOLDER. Prints
// "factor_s solve_s write_s cholmod_peak_bytes cases equations
// minor_faults major_faults ties"; when it cannot, says why on stderr and
// answers 1.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench/solver/CholmodDirect.h"
#include "solver/core/ApiModelAccess.h"
#include "solver/core/FemModel.h"
#include "solver/core/LibraryInit.h"
#include "solver/core/SolSparseMatrix.h"
#include "solver/core/StaticProblem.h"
#include "solver/core/TarqSolver.h"
#include "solver/io/ResultManager.h"

using namespace Tarq;

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The process's minor and major page faults so far.
std::pair<long, long> PageFaults()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return {usage.ru_minflt, usage.ru_majflt};
}

int Fail(const std::string& what)
{
  std::fprintf(stderr, "slab_yardstick: %s\n", what.c_str());
  return 1;
}

// What an export's answer means, for a refusal.
std::string Answer(const char* call, int code)
{
  char text[256] = "";
  ModelAPI_ErrorString(code, text, int(sizeof text));
  return std::string(call) + " answered " + std::to_string(code) +
         (text[0] ? std::string(" (") + text + ")" : "");
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 4)
    return Fail("usage: slab_yardstick MODEL WRITE_BYTES SCRATCH_FOLDER");
  const long long resultBytes = std::atoll(argv[2]);
  const std::string scratch = std::string(argv[3]) + "/yardstick";
  // The engine linked here has no load hook: its tables are built by hand.
  InitialiseSolverLibrary();
  if (const int code = ModelAPI_Init(); code != 0)
    return Fail(Answer("ModelAPI_Init", code));
  // The model as the slab saved it: the refined mesh's hanging nodes come
  // tied, as the slab tied them.
  if (const int code = ModelAPI_Load(argv[1], 0); code != 0)
    return Fail("the model " + std::string(argv[1]) + " did not load: " + Answer("ModelAPI_Load", code));
  int ties = 0;
  ModelAPI_NumTie(&ties);
  if (const int code = ModelAPI_SetProblem(0, 0xffff); code != 0)
    return Fail(Answer("ModelAPI_SetProblem", code));
  auto* problem = dynamic_cast<TStaticProblem*>(ApiModel().GetProblem());
  // A result file of one case: the build lays out no more than that, while
  // the loads of every case are assembled.
  ApiModel().resultFirstCase = 0;
  ApiModel().resultCaseCount = 1;
  if (problem == nullptr || !problem->SetOutputPath(scratch + ".lsr", false) || !problem->BuildProblem() ||
      !problem->FormSystem())
    return Fail("the system was not assembled");
  problem->ResultsManager()->CloseResultFile();
  std::remove((scratch + ".lsr").c_str());
  const TMatrix& loads = *problem->GetSolutionMatrix();

  CholmodDirect cholmod(problem->GetSystemMatrix()->GetSegments());
  const auto [minor, major] = PageFaults();
  auto start = Clock::now();
  cholmod.Factorize();
  const double factor = Since(start);
  start = Clock::now();
  cholmod.Solve(loads);
  const double solve = Since(start);
  const auto [minorAfter, majorAfter] = PageFaults();

  // The bytes from memory to a file, in pieces of 8 MB.
  std::vector<char> buffer(size_t{8} << 20, 1);
  start = Clock::now();
  std::FILE* file = std::fopen((scratch + ".bin").c_str(), "wb");
  if (file == nullptr)
    return Fail("the scratch file could not be made");
  for (long long left = resultBytes; left > 0;) {
    const size_t piece = size_t(std::min<long long>(left, (long long)buffer.size()));
    if (std::fwrite(buffer.data(), 1, piece, file) != piece)
      return Fail("the scratch file could not be written");
    left -= (long long)piece;
  }
  if (std::fclose(file) != 0)
    return Fail("the scratch file could not be written");
  const double write = Since(start);
  std::remove((scratch + ".bin").c_str());
  std::printf("%.6f %.6f %.6f %lld %d %d %ld %ld %d\n", factor, solve, write, (long long)cholmod.PeakBytes(),
              loads.Cols(), loads.Rows(), minorAfter - minor, majorAfter - major, ties);
  ModelAPI_Close();
  ShutdownSolverLibrary();
  return 0;
}
