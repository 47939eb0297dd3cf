// Exports that attach and run an analysis and read its result file.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "solver/core/ApiErrors.h"
#include "solver/core/ApiModelAccess.h"
#include "solver/core/ApiState.h"
#include "solver/core/Callbacks.h"
#include "solver/core/FemModel.h"
#include "solver/core/OutputFiles.h"
#include "solver/core/ProblemKinds.h"
#include "solver/core/SolveTimer.h"
#include "solver/core/StaticProblem.h"
#include "solver/core/TarqSolver.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/AllocationFailure.h"
#include "solver/io/ResultBlock.h"
#include "solver/io/ResultLabels.h"
#include "solver/io/ResultManager.h"

using namespace Tarq;

namespace {

// The block budget of ModelAPI_SolveProblemInBlocks and
// ModelAPI_SolveProblemForPlates when the caller gives none.
constexpr int64_t kDefaultBlockBudget = int64_t{256} << 20;

// The attached static problem, or null.
TStaticProblem* AttachedProblem()
{
  TFemProblem* problem = ApiModel().GetProblem();
  return problem != nullptr ? problem->AsStaticProblem() : nullptr;
}

// Model, problem and results manager in this order; the manager on success.
int ResultsReady(TFemResultsManager*& manager)
{
  if (const int code = ApiCheck::Readable())
    return code;
  TStaticProblem* problem = AttachedProblem();
  if (problem == nullptr)
    return kErrProblemType;
  manager = problem->ResultsManager();
  // A closed file gives no results: its queries must not answer 0 with
  // nothing written.
  return manager == nullptr || !manager->IsOpen() ? kErrResultOpen : kOk;
}

// Beam results take the case against the model's load cases.
bool IsLoadCase(int kase)
{
  return kase >= 0 && kase < Count(ApiModel().loadCases);
}

// 7 unless the element is one of the model's and of the block's.
int CheckResultEntity(int element, int modelCount, const TBlockResult& block)
{
  if (const int code = ApiCheck::Index(element, modelCount))
    return code;
  return ApiCheck::Index(element, block.EntityCount());
}

// The quantities a plate result query selects: kind 0 at the points, 1
// the element mean, 2 at the nodes, 3 smoothed; sub-types 0 to 3; surfaces
// 0 (mid), 1 and 2; component -1 (every one) or one of a row of at most
// eight values.
bool IsPlateSelection(int component, int subType, int kind, int surface)
{
  return component >= -1 && component < 8 && subType >= 0 && subType <= 3 && kind >= 0 && kind <= 3 &&
         surface >= 0 && surface <= 2;
}

// The checks of the beam functions: model, problem, case, manager and
// block in this order; the beam block on success.
int BeamResultsReady(int block, int kase, TBeamResult*& beams)
{
  if (const int code = ApiCheck::Readable())
    return code;
  TStaticProblem* problem = AttachedProblem();
  if (problem == nullptr)
    return kErrProblemType;
  if (!IsLoadCase(kase))
    return kErrLoadCase;
  TFemResultsManager* manager = problem->ResultsManager();
  if (manager == nullptr || !manager->IsOpen())
    return kErrResultOpen;
  beams = manager->GetBeamBlock(block);
  return beams == nullptr ? kErrNoResultBlock : kOk;
}

// The beam checks, then the beam itself.
int BeamReady(int beam, int block, int kase, TBeamResult*& beams)
{
  if (const int code = BeamResultsReady(block, kase, beams))
    return code;
  return CheckResultEntity(beam, Count(ApiModel().beams), *beams);
}

// The valid quantity ids of both blocks of an element kind, merged and
// sorted; ids holds one entry per element of the model of the kind.
template <class Block>
int ValidIds(Block* (TFemResultsManager::*block)(int), int family, int entity, int* ids, int* count)
{
  TFemResultsManager* manager = nullptr;
  if (const int code = ResultsReady(manager))
    return code;
  if (const int code = ApiCheck::Index(entity, ApiModel().GetElementCount(family)))
    return code;
  if (ids == nullptr || count == nullptr)
    return kErrNoResultBlock;
  *count = 0;
  for (int family = 0; family < 2; ++family) {
    int found = 0;
    if (Block* results = (manager->*block)(family))
      results->GetValidIds(entity, ids + *count, found);
    *count += found;
  }
  std::sort(ids, ids + *count);
  return kOk;
}

// Runs a solve, an allocation refused by a throw noted as one refused
// anywhere else. No file of a failed solve stays open for writing; a call
// refused before it began leaves an open result file as it was.
template <class Solve> bool RunSolve(TStaticProblem& problem, Solve&& solve)
{
  ForgetAllocationFailure();
  const SolveStopScope stopKept;
  // A result file, or the image in memory, past the process's file size
  // limit fails the solve with its line said, instead of ending the host.
  const FileSizeSignalHold fileSizeLimit;
  try {
    if (solve())
      return true;
  } catch (const std::bad_alloc&) {
    NoteAllocationFailure();
  }
  // Closed here, while the limit's signal is held: the bytes still waiting
  // in the stream would otherwise reach the file at a later call, past the
  // limit, and end the host.
  if (TFemResultsManager* results = problem.ResultsManager(); results && results->IsWritten())
    results->CloseResultFile();
  return false;
}

// Model and attached problem for a solve, in this order; the problem on
// success.
int ProblemToSolve(TStaticProblem*& problem)
{
  if (const int code = ApiCheck::Readable())
    return code;
  problem = AttachedProblem();
  if (problem == nullptr)
    return kErrProblemNotInitialised;
  // Only the linear static problem eliminates tied freedoms.
  if (!ApiModel().ties.empty() && problem->GetAnalysisCode() != kStaticAnalysis)
    return kErrProblemType;
  return kOk;
}

// ProblemToSolve, then 10 for a problem other than the linear static one,
// the only one that solves its cases in slices of files or in blocks.
int LinearProblemToSolve(TStaticProblem*& problem)
{
  if (const int code = ProblemToSolve(problem))
    return code;
  return problem->GetAnalysisCode() != kStaticAnalysis ? kErrProblemType : kOk;
}

// The steps both solves in blocks share: the problem, the host's function
// and the budget checked, then solve(problem, budget, stopped) run with its
// failures told apart (a stop is never a shortage of memory).
template <class Solve> int SolveInBlocksExport(long long budgetBytes, bool hasFunction, Solve&& solve)
{
  return GuardedExport([&]() -> int {
    TStaticProblem* problem = nullptr;
    if (const int code = LinearProblemToSolve(problem))
      return code;
    if (!hasFunction || budgetBytes < 0)
      return kErrUnknown;
    const int64_t budget = budgetBytes == 0 ? kDefaultBlockBudget : budgetBytes;
    SolveTimer::Start();
    bool stopped = false;
    const bool solved = RunSolve(*problem, [&] { return solve(*problem, budget, stopped); });
    // The host's function stopped it, as a stop function would have.
    if (!solved && stopped)
      NoteStopAnswered();
    if (!solved)
      return AllocationFailed() && !stopped ? kErrNoMemory : kErrNotSolved;
    SolveTimer::Stop();
    return kOk;
  });
}

} // namespace

TARQ_API int ModelAPI_SetProblem(int kind, int mask)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    std::unique_ptr<TStaticProblem> problem = CreateProblemOfKind(kind);
    if (!problem)
      return kErrProblemType;
    TStaticProblem* attached = problem.get();
    ApiModel().SetProblem(std::move(problem), true);
    attached->SetResultMask(mask);
    attached->InitTimeScheme();
    return kOk;
  });
}

TARQ_API int ModelAPI_SetResultCases(int first, int count)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    TFemModel& model = ApiModel();
    // The open file's cases would change meaning under its reader.
    TStaticProblem* problem = AttachedProblem();
    TFemResultsManager* manager = problem != nullptr ? problem->ResultsManager() : nullptr;
    if (manager != nullptr && manager->IsOpen())
      return kErrResultOpen;
    if (count == 0 && first == 0) {
      model.resultFirstCase = model.resultCaseCount = 0;
      return kOk;
    }
    if (first < 0 || count <= 0 || count > Count(model.loadCases) - first)
      return kErrLoadCase;
    model.resultFirstCase = first;
    model.resultCaseCount = count;
    return kOk;
  });
}

TARQ_API int ModelAPI_SolveProblem(const char* path)
{
  return GuardedExport([&]() -> int {
    TStaticProblem* problem = nullptr;
    if (const int code = ProblemToSolve(problem))
      return code;
    if (path == nullptr) {
      ReportFailure(NoFailureData(ModelAPI_FailureNoPath), {}, "\r\nNessun file dei risultati indicato.");
      return kErrNotSolved;
    }
    SolveTimer::Start();
    // A file that cannot be made or a model that cannot be built stops
    // here, before any element is formed. A solve that fails takes its
    // result file with it: a host must not read one as the answer.
    const OutputFileWatch output(path);
    const bool solved = RunSolve(*problem, [&] {
      return path != nullptr && problem->SetOutputPath(path, false) && problem->BuildProblem() &&
             problem->Solve();
    });
    if (!solved) {
      output.Discard();
      return AllocationFailed() ? kErrNoMemory : kErrNotSolved;
    }
    SolveTimer::Stop();
    return kOk;
  });
}

TARQ_API int ModelAPI_SolveProblemInFiles(int files, const char* const* paths, const int* counts)
{
  return GuardedExport([&]() -> int {
    TStaticProblem* problem = nullptr;
    if (const int code = LinearProblemToSolve(problem))
      return code;
    TFemModel& model = ApiModel();
    if (files < 1 || paths == nullptr || counts == nullptr)
      return kErrLoadCase;
    std::vector<std::string> names;
    std::vector<int> slices;
    int64_t total = 0;
    for (int i = 0; i < files; ++i) {
      if (paths[i] == nullptr || counts[i] <= 0)
        return kErrLoadCase;
      names.emplace_back(paths[i]);
      slices.push_back(counts[i]);
      total += counts[i];
    }
    if (total != Count(model.loadCases))
      return kErrLoadCase;
    SolveTimer::Start();
    const bool solved = RunSolve(*problem, [&] { return problem->SolveInFiles(names, slices); });
    // The files are read each after ModelAPI_SetResultCases of its slice.
    model.resultFirstCase = model.resultCaseCount = 0;
    if (!solved)
      return AllocationFailed() ? kErrNoMemory : kErrNotSolved;
    SolveTimer::Stop();
    return kOk;
  });
}

TARQ_API int ModelAPI_SolveProblemInBlocks(long long budgetBytes, TarqResultBlockFunction function)
{
  return SolveInBlocksExport(
      budgetBytes, function != nullptr, [&](TStaticProblem& problem, int64_t budget, bool& stopped) {
        return problem.SolveInBlocks(
            budget,
            [function](int first, int count) { return CallResultBlockFunction(function, first, count) == 0; },
            stopped);
      });
}

TARQ_API int ModelAPI_SolveProblemForPlates(long long budgetBytes, TarqPlateCaseFunction function,
                                            void* context)
{
  return SolveInBlocksExport(
      budgetBytes, function != nullptr, [&](TStaticProblem& problem, int64_t budget, bool& stopped) {
        return problem.SolveForPlates(
            budget,
            [function, context](int kase, const double* nodeValues, const double* nodeMoments,
                                const double* plateMeans) {
              return CallPlateCaseFunction(function, context, kase, nodeValues, nodeMoments, plateMeans) == 0;
            },
            stopped);
      });
}

TARQ_API int ModelAPI_OpenResultFile(const char* path, int kind, int* cases)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    // A file that does not open leaves the one open as it was.
    if (path == nullptr || !std::ifstream(path, std::ios::binary).is_open())
      return kErrResultOpen;
    TFemModel& model = ApiModel();
    int count = 0;
    if (model.GetProblem() != nullptr) {
      TStaticProblem* problem = AttachedProblem();
      if (problem == nullptr)
        return kErrResultOpen;
      // One that opens but does not read as this model's results must not
      // cost the caller the file open before: that one is read again.
      TFemResultsManager* manager = problem->ResultsManager();
      const std::string previous = manager != nullptr && manager->IsOpen() && manager->File().IsReadOnly()
                                       ? manager->File().Name()
                                       : "";
      if (!problem->OpenResultFile(path, count)) {
        int again = 0;
        if (!previous.empty())
          problem->OpenResultFile(previous, again);
        return kErrResultOpen;
      }
      if (cases != nullptr)
        *cases = count;
      return kOk;
    }
    // A result file of its own kind, read by a problem of that kind: 0
    // static, 7 steady field, 9 quasi-static, 8 transient heat. A file the
    // problem cannot read leaves the model without one.
    const int problemKind = kind == 0 ? 0 : kind == 7 ? 1 : kind == 9 ? 4 : kind == 8 ? 5 : -1;
    std::unique_ptr<TStaticProblem> problem = CreateProblemOfKind(problemKind);
    if (!problem)
      return kErrResultOpen;
    TStaticProblem* attached = problem.get();
    model.SetProblem(std::move(problem), true);
    if (!attached->OpenResultFile(path, count)) {
      model.SetProblem(nullptr, true);
      return kErrResultOpen;
    }
    if (cases != nullptr)
      *cases = count;
    return kOk;
  });
}

TARQ_API int ModelAPI_CloseResultFile()
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    TStaticProblem* problem = AttachedProblem();
    if (problem == nullptr)
      return kErrProblemType;
    // A file closed already is not closed again.
    TFemResultsManager* manager = problem->ResultsManager();
    return manager != nullptr && manager->IsOpen() && manager->CloseResultFile() ? kOk : kErrResultClose;
  });
}

TARQ_API int ModelAPI_NodeResult(int node, int block, int kase, double* values)
{
  return GuardedResultQuery([&]() -> int {
    TFemResultsManager* manager = nullptr;
    if (const int code = ResultsReady(manager))
      return code;
    if (kase < 0 || kase >= manager->GetResultCaseCount())
      return kErrLoadCase;
    TNodeResult* nodes = block == 0 || block == 1 ? manager->GetNodeBlock(block) : nullptr;
    if (nodes == nullptr)
      return kErrNoResultBlock;
    // A node the results do not hold, or values the file no longer gives,
    // answer with an error, never with the caller's buffer as it was.
    if (const int code = CheckResultEntity(node, Count(ApiModel().nodes), *nodes))
      return code;
    if (values == nullptr)
      return kErrNoResultBlock;
    return nodes->GetValues(node, kase, values) ? kOk : kErrFileRead;
  });
}

TARQ_API int ModelAPI_PlateResult(int plate, int selector, int component, int subType, int kase, int kind,
                                  int surface, int* points, int* valuesPerPoint, int* codes, double* values)
{
  return GuardedResultQuery([&]() -> int {
    TFemResultsManager* manager = nullptr;
    if (const int code = ResultsReady(manager))
      return code;
    if (kase < 0 || kase >= manager->GetResultCaseCount())
      return kErrLoadCase;
    // The selector chooses the block and the quantity.
    TPlateResult* plates = selector >= 0 && selector <= 9 ? manager->GetPlateBlock(selector) : nullptr;
    if (plates == nullptr)
      return kErrNoResultBlock;
    if (const int code = CheckResultEntity(plate, Count(ApiModel().plates), *plates))
      return code;
    if (!IsPlateSelection(component, subType, kind, surface) || points == nullptr ||
        valuesPerPoint == nullptr || values == nullptr)
      return kErrNoResultBlock;
    *points = *valuesPerPoint = 0;
    plates->GetResult(plate, kase, selector, component, subType, kind, surface, *points, *valuesPerPoint,
                      codes, values);
    return kOk;
  });
}

TARQ_API int ModelAPI_IsOpenResultFile(bool* open)
{
  return GuardedResultQuery([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    TStaticProblem* problem = AttachedProblem();
    TFemResultsManager* manager = problem != nullptr ? problem->ResultsManager() : nullptr;
    if (open == nullptr)
      return kErrNoResultBlock;
    *open = manager != nullptr && manager->IsOpen();
    return kOk;
  });
}

TARQ_API int ModelAPI_NumResultCase(int* count)
{
  return GuardedResultQuery([&]() -> int {
    TFemResultsManager* manager = nullptr;
    if (const int code = ResultsReady(manager))
      return code;
    if (count == nullptr)
      return kErrNoResultBlock;
    *count = manager->GetResultCaseCount();
    return kOk;
  });
}

TARQ_API int ModelAPI_ResultCaseData(int kase, char* name, int length)
{
  return GuardedResultQuery([&]() -> int {
    TFemResultsManager* manager = nullptr;
    if (const int code = ResultsReady(manager))
      return code;
    std::string label;
    if (!manager->GetResultCaseName(kase, label))
      return kErrLoadCase;
    if (name == nullptr)
      return kErrNoResultBlock;
    return CopyName(label, name, length);
  });
}

TARQ_API int ModelAPI_BrickResult(int brick, int block, int subType, int kase, int kind, int* points,
                                  int* valuesPerPoint, double* values)
{
  return GuardedResultQuery([&]() -> int {
    TFemResultsManager* manager = nullptr;
    if (const int code = ResultsReady(manager))
      return code;
    // A time-step file holds a case per step: the result cases, not the load cases.
    if (kase < 0 || kase >= manager->GetResultCaseCount())
      return kErrLoadCase;
    TBrickResult* bricks = manager->GetBrickBlock(block);
    if (bricks == nullptr)
      return kErrNoResultBlock;
    if (const int code = CheckResultEntity(brick, Count(ApiModel().bricks), *bricks))
      return code;
    // Kind 0 at the points, 1 the mean, 2 at the nodes; sub-types 0 to 3.
    if (kind < 0 || kind > 2 || subType < 0 || subType > 3 || points == nullptr ||
        valuesPerPoint == nullptr || values == nullptr)
      return kErrNoResultBlock;
    bricks->GetResult(brick, kase, block, subType, kind, *points, *valuesPerPoint, values);
    return kOk;
  });
}

TARQ_API int ModelAPI_BeamResult(int beam, int block, int kase, int count, int* points, int* valuesPerPoint,
                                 double* positions, double* values)
{
  return GuardedResultQuery([&]() -> int {
    TBeamResult* beams = nullptr;
    if (const int code = BeamReady(beam, block, kase, beams))
      return code;
    if (points == nullptr || valuesPerPoint == nullptr || positions == nullptr || values == nullptr)
      return kErrNoResultBlock;
    if (beams->GetResult(beam, kase, count, ModelAPI_MaxBeamStations, *points, *valuesPerPoint, positions,
                         values))
      return kOk;
    const bool tooMany = *points > ModelAPI_MaxBeamStations;
    *points = 0;
    return tooMany ? kErrTruncated : kErrNoResultBlock;
  });
}

TARQ_API int ModelAPI_BeamPosResult(int beam, int block, int kase, int count, double* positions,
                                    double* values)
{
  return GuardedResultQuery([&]() -> int {
    TBeamResult* beams = nullptr;
    if (const int code = BeamReady(beam, block, kase, beams))
      return code;
    // The caller's buffers hold at most ModelAPI_MaxBeamStations positions.
    if (count < 0 || count > ModelAPI_MaxBeamStations ||
        (count > 0 && (positions == nullptr || values == nullptr)))
      return kErrNoResultBlock;
    for (int i = 0; i < count; ++i)
      if (!beams->GetPositionResult(beam, kase, positions[i], values + 6 * i))
        return kErrNoResultBlock;
    return kOk;
  });
}

TARQ_API int ModelAPI_BeamEndRelResult(int beam, int kase, bool* released, double* values)
{
  return GuardedResultQuery([&]() -> int {
    TBeamResult* beams = nullptr;
    if (const int code = BeamReady(beam, 0, kase, beams))
      return code;
    if (released == nullptr || values == nullptr)
      return kErrNoResultBlock;
    return beams->GetEndReleaseResult(beam, kase, released, values) ? kOk : kErrNoResultBlock;
  });
}

TARQ_API int ModelAPI_BeamDispl(int beam, int kase, int count, double* unused, double* local, double* global)
{
  return GuardedResultQuery([&]() -> int {
    TBeamResult* beams = nullptr;
    if (const int code = BeamReady(beam, 0, kase, beams))
      return code;
    if (count < 1 || count > ModelAPI_MaxBeamStations || local == nullptr || global == nullptr)
      return kErrNoResultBlock;
    return beams->GetDisplacements(beam, kase, count, unused, local, global) ? kOk : kErrNoResultBlock;
  });
}

TARQ_API int ModelAPI_BeamPosDispl(int beam, int kase, double position, double* local, double* global)
{
  return GuardedResultQuery([&]() -> int {
    TBeamResult* beams = nullptr;
    if (const int code = BeamReady(beam, 0, kase, beams))
      return code;
    if (local == nullptr || global == nullptr)
      return kErrNoResultBlock;
    return beams->GetPositionDisplacement(beam, kase, position, local, global) ? kOk : kErrNoResultBlock;
  });
}

TARQ_API int ModelAPI_PlateResultValid(int plate, int* ids, int* count)
{
  return GuardedResultQuery(
      [&]() -> int { return ValidIds(&TFemResultsManager::GetPlateBlock, kPlateFamily, plate, ids, count); });
}

TARQ_API int ModelAPI_BrickResultValid(int brick, int* ids, int* count)
{
  return GuardedResultQuery(
      [&]() -> int { return ValidIds(&TFemResultsManager::GetBrickBlock, kBrickFamily, brick, ids, count); });
}

TARQ_API int ModelAPI_PlateVIDLabel(int selector, int column, int n, char* label)
{
  return GuardedResultQuery([&]() -> int {
    TFemResultsManager* manager = nullptr;
    if (const int code = ResultsReady(manager))
      return code;
    TPlateResult* plates = selector >= 0 && selector <= 9 ? manager->GetPlateBlock(selector) : nullptr;
    if (plates == nullptr || label == nullptr)
      return kErrNoResultBlock;
    // A column or label the lists do not hold answers as a missing label
    // of the first selectors does, whatever the selector.
    char probe[8];
    if (!PlateLabelList(selector, column).GetLabel(n, probe))
      return kErrNoLabel;
    return plates->GetVIDLabel(selector, column, n, label);
  });
}

TARQ_API int ModelAPI_BrickResultLabel(int brick, int block, int subType, int* count, char* label)
{
  return GuardedResultQuery([&]() -> int {
    TFemResultsManager* manager = nullptr;
    if (const int code = ResultsReady(manager))
      return code;
    TBrickResult* bricks = manager->GetBrickBlock(block);
    if (bricks == nullptr)
      return kErrNoResultBlock;
    if (const int code = CheckResultEntity(brick, Count(ApiModel().bricks), *bricks))
      return code;
    if (count == nullptr || label == nullptr)
      return kErrNoResultBlock;
    return bricks->GetLabel(brick, block, subType, *count, label);
  });
}
