// The lifecycle exports, the result-code texts and the registrations.
#include <cstring>

#include "solver/core/ApiErrors.h"
#include "solver/core/ApiModelAccess.h"
#include "solver/core/ApiState.h"
#include "solver/core/Callbacks.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemTime.h"
#include "solver/core/Profiler.h"
#include "solver/core/TarqSolver.h"

using namespace Tarq;

// Replaces the current model, so a second call discards the first model. The lock is tested before
// anything is deleted: a call refused for it leaves the model and the time steps as they were.
TARQ_API int ModelAPI_Init()
{
  return GuardedExport([] {
    ApiState& state = ApiState::Instance();
    if (state.LockedByGeometry())
      return static_cast<int>(kErrLockedByGeometry);
    if (!state.CreateModel())
      return static_cast<int>(kErrUnknown);
    state.Model()->Initialize(true);
    // A new model starts without the steps its predecessor asked for.
    GlobalTime().Clear();
    GlobalTime().Reset();
    return static_cast<int>(kOk);
  });
}

// Closing without a model also succeeds, since resetting an empty owner does nothing.
TARQ_API int ModelAPI_Close()
{
  return GuardedExport([] {
    ApiState& state = ApiState::Instance();
    if (state.LockedByGeometry())
      return static_cast<int>(kErrLockedByGeometry);
    state.DeleteModel();
    GlobalTime().Clear();
    GlobalTime().Reset();
    WriteProfileReport("Tarq.csv", "app");
    return static_cast<int>(kOk);
  });
}

// Answers a result code, not a truth value: 0 when the model can be changed, 2 when the geometry
// locks it, 3 when there is none.
TARQ_API int ModelAPI_IsValid()
{
  return GuardedExport([] { return ApiCheck::Changeable(); });
}

TARQ_API int ModelAPI_Version(int* major, int* minor, int* release)
{
  if (major != nullptr)
    *major = 0;
  if (minor != nullptr)
    *minor = 6;
  if (release != nullptr)
    *release = 0;
  // As every query: one given nowhere to write answers 1.
  return major == nullptr && minor == nullptr && release == nullptr ? kErrUnknown : kOk;
}

TARQ_API int ModelAPI_ErrorString(int code, char* buffer, int length)
{
  const char* text = ErrorText(code);
  // Code -1 stands for the undefined text and answers 0; code 18, equally without a text, gets the
  // same words but answers -1.
  const int result = text != nullptr || code == -1 ? 0 : -1;
  if (text == nullptr)
    text = kUndefinedErrorText;
  // A buffer of no size takes nothing, not even the terminating zero.
  if (buffer == nullptr || length <= 0)
    return result;
  const int size = static_cast<int>(std::strlen(text));
  // A text that does not fit keeps length - 2 characters: with length 10, the 13 of "Nessun
  // errore" become 8, the zero goes to index 8 and the last byte stays untouched. Lengths 1 and 2
  // leave just the zero.
  const int copied = size < length ? size : (length > 2 ? length - 2 : 0);
  std::memcpy(buffer, text, static_cast<size_t>(copied));
  buffer[copied] = '\0';
  return result;
}

TARQ_API int ModelAPI_Failure(int n, int* count, STarqFailure* failure, char* path, int length)
{
  // This export does not go through GuardedExport, so it must stop exceptions itself before they
  // reach the caller.
  try {
    // In the turn, but keeping the last export's failures.
    ApiTurn turn;
    if (!turn.Taken())
      return kErrBusy;
    if (count == nullptr && failure == nullptr && path == nullptr)
      return kErrUnknown;
    // Written before n is looked up, so a caller learns the count even when n is out of range.
    if (count != nullptr)
      *count = FailureCount();
    if (failure == nullptr && path == nullptr)
      return kOk;
    const std::string* named = nullptr;
    const STarqFailure* told = FailureAt(n, &named);
    if (told == nullptr)
      return kErrEntityIndex;
    if (failure != nullptr)
      *failure = *told;
    return path != nullptr ? CopyName(*named, path, length) : kOk;
  } catch (...) {
    return kErrUnknown;
  }
}

TARQ_API int ModelAPI_StdOut(TarqOutputFunction function)
{
  SetOutputFunction(function);
  return kOk;
}

TARQ_API int ModelAPI_PrintStream(TarqOutputFunction function)
{
  return ModelAPI_StdOut(function);
}

TARQ_API int ModelAPI_StopProcess(TarqStopFunction function)
{
  SetStopFunction(function);
  return kOk;
}

TARQ_API int ModelAPI_SolveProgress(TarqSolveProgressFunction function)
{
  SetSolveProgressFunction(function);
  return kOk;
}

// Answers 1 where the other registrations answer 0.
TARQ_API int ModelAPI_ProcessProgress(TarqProgressFunction function)
{
  SetProgressFunction(function);
  return 1;
}
