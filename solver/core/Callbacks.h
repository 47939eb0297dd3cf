// The functions a caller of the library may register: text output, stop
// request and progress. Each is null until registered and stays registered
// until replaced; they are called synchronously on the caller's thread.
#pragma once

namespace Tarq {

using OutputFunction = void (*)(const char* text);
using StopFunction = bool (*)();
using ProgressFunction = bool (*)(int, int*, char*, int);

void SetOutputFunction(OutputFunction function);
OutputFunction GetOutputFunction();
void SetStopFunction(StopFunction function);
void SetProgressFunction(ProgressFunction function);
ProgressFunction GetProgressFunction();

// The answer of the registered stop function; false when none is registered.
// Assembly loops ask it before each element and link.
bool ShouldStop();

} // namespace Tarq
