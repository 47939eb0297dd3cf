// Exports that attach and run an analysis and read its result file.
#include <memory>

#include "solver/core/ApiErrors.h"
#include "solver/core/ApiModelAccess.h"
#include "solver/core/ApiState.h"
#include "solver/core/FemModel.h"
#include "solver/core/SolveTimer.h"
#include "solver/core/StaticProblem.h"
#include "solver/core/TarqSolver.h"
#include "solver/io/ResultBlock.h"
#include "solver/io/ResultManager.h"

using namespace Tarq;

namespace {

// The attached static problem, or null.
TStaticProblem* AttachedProblem()
{
  return dynamic_cast<TStaticProblem*>(ApiModel().GetProblem());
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
  return manager == nullptr ? kErrResultOpen : kOk;
}

// A new static problem attached to the model in place of the one before.
TStaticProblem* AttachStaticProblem()
{
  auto problem = std::make_unique<TStaticProblem>();
  TStaticProblem* attached = problem.get();
  ApiModel().SetProblem(std::move(problem), true);
  return attached;
}

} // namespace

TARQ_API int ModelAPI_SetProblem(int kind, int mask)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    if (kind != 0)
      return kErrProblemType;
    TStaticProblem* attached = AttachStaticProblem();
    attached->SetResultMask(mask);
    attached->InitTimeScheme();
    return kOk;
  });
}

TARQ_API int ModelAPI_SolveProblem(const char* path)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    TStaticProblem* problem = AttachedProblem();
    if (problem == nullptr)
      return kErrProblemNotInitialised;
    SolveTimer::Start();
    // A file that cannot be made or a model that cannot be built stops
    // here, before any element is formed.
    if (path == nullptr || !problem->SetOutputPath(path, false) || !problem->BuildProblem() ||
        !problem->Solve())
      return kErrNotSolved;
    SolveTimer::Stop();
    return kOk;
  });
}

TARQ_API int ModelAPI_OpenResultFile(const char* path, int kind, int* cases)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    if (path == nullptr)
      return kErrResultOpen;
    TFemModel& model = ApiModel();
    if (model.GetProblem() != nullptr) {
      TStaticProblem* problem = AttachedProblem();
      TFemResultsManager* manager = problem != nullptr ? problem->ResultsManager() : nullptr;
      int count = 0;
      if (manager == nullptr || !manager->Open(path, true, count))
        return kErrResultOpen;
      if (cases != nullptr)
        *cases = count;
      return kOk;
    }
    if (kind != 0)
      return kErrResultOpen;
    return AttachStaticProblem()->SetOutputPath(path, true) ? kOk : kErrResultOpen;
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
    TFemResultsManager* manager = problem->ResultsManager();
    return manager != nullptr && manager->CloseResultFile() ? kOk : kErrResultClose;
  });
}

TARQ_API int ModelAPI_NodeResult(int node, int block, int kase, double* values)
{
  return GuardedExport([&]() -> int {
    TFemResultsManager* manager = nullptr;
    if (const int code = ResultsReady(manager))
      return code;
    if (kase < 0 || kase >= manager->GetResultCaseCount())
      return kErrLoadCase;
    TNodeResult* nodes = block == 0 || block == 1 ? manager->GetNodeBlock(block) : nullptr;
    if (nodes == nullptr)
      return kErrNoResultBlock;
    nodes->GetValues(node, kase, values);
    return kOk;
  });
}

TARQ_API int ModelAPI_PlateResult(int plate, int selector, int component, int subType, int kase, int kind,
                                  int surface, int* points, int* valuesPerPoint, int* codes, double* values)
{
  return GuardedExport([&]() -> int {
    TFemResultsManager* manager = nullptr;
    if (const int code = ResultsReady(manager))
      return code;
    if (kase < 0 || kase >= manager->GetResultCaseCount())
      return kErrLoadCase;
    // The selector chooses the block and the quantity.
    TPlateResult* plates = selector >= 0 && selector <= 9 ? manager->GetPlateBlock(selector) : nullptr;
    if (plates == nullptr || points == nullptr || valuesPerPoint == nullptr)
      return kErrNoResultBlock;
    *points = *valuesPerPoint = 0;
    plates->GetResult(plate, kase, selector, component, subType, kind, surface, *points, *valuesPerPoint,
                      codes, values);
    return kOk;
  });
}

TARQ_API int ModelAPI_IsOpenResultFile(bool* open)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    TStaticProblem* problem = AttachedProblem();
    TFemResultsManager* manager = problem != nullptr ? problem->ResultsManager() : nullptr;
    if (open != nullptr)
      *open = manager != nullptr && manager->IsOpen();
    return kOk;
  });
}

TARQ_API int ModelAPI_NumResultCase(int* count)
{
  return GuardedExport([&]() -> int {
    TFemResultsManager* manager = nullptr;
    if (const int code = ResultsReady(manager))
      return code;
    if (count != nullptr)
      *count = manager->GetResultCaseCount();
    return kOk;
  });
}
