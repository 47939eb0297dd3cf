// The functions a caller of the library may register: text output, stop
// request and progress. Each is null until registered and stays registered
// until replaced; they are called synchronously on the caller's thread.
// Registering is safe from any thread, also while a solve asks them.
#pragma once

namespace Tarq {

using OutputFunction = void (*)(const char* text);
using StopFunction = bool (*)();
using ProgressFunction = bool (*)(int, int*, char*, int);
using SolveProgressFunction = void (*)(int done, int total);

void SetOutputFunction(OutputFunction function);
OutputFunction GetOutputFunction();
void SetStopFunction(StopFunction function);
void SetProgressFunction(ProgressFunction function);
ProgressFunction GetProgressFunction();
void SetSolveProgressFunction(SolveProgressFunction function);

// Tells the registered solve progress function how far the running solve
// has come; nothing without one.
void TellSolveProgress(int done, int total);

// The answer of the registered stop function; false when none is registered.
// Assembly loops ask it before each element and link. Within a
// SolveStopScope a stop once answered stays answered.
bool ShouldStop();
// Asks the stop function where the work cannot stop at once (a step that
// runs for long without looking at its caller): within a SolveStopScope
// the answer waits for the next ShouldStop; outside, nothing is asked.
void KeepCallerAlive();
// While it lives on a thread, a stop asked there is kept for the rest of
// the solve.
class SolveStopScope {
public:
  SolveStopScope();
  ~SolveStopScope();
  SolveStopScope(const SolveStopScope&) = delete;
  SolveStopScope& operator=(const SolveStopScope&) = delete;

private:
  bool m_outer;
  bool m_outerAsked;
};
// Hands a text to an output function.
void CallOutputFunction(OutputFunction function, const char* text);
// True while this thread runs one of the caller's functions from inside an
// export: a call back into the library then answers busy.
bool InCallerFunction();
// Hands a block of solved load cases to the caller's block function, and
// its answer back. The result queries answer from inside it
// (InResultBlockFunction); every other export answers busy.
using ResultBlockFunction = int (*)(int firstCase, int caseCount);
int CallResultBlockFunction(ResultBlockFunction function, int firstCase, int caseCount);
// True while this thread runs the caller's block function, and no other of
// the caller's functions inside it.
bool InResultBlockFunction();
// Hands a solved load case's node values, smoothed moments and plate means
// to the caller's plate case function with the caller's context, and its
// answer back; every export answers busy inside it.
using PlateCaseFunction = int (*)(int kase, const double* nodeValues, const double* nodeMoments,
                                  const double* plateMeans, void* context);
int CallPlateCaseFunction(PlateCaseFunction function, void* context, int kase, const double* nodeValues,
                          const double* nodeMoments, const double* plateMeans);

} // namespace Tarq
