// TarqSolver: exported functions and records of the solver library.
#pragma once

#if defined(TARQ_BUILDING_LIBRARY)
#define TARQ_API extern "C" __attribute__((visibility("default")))
#else
#define TARQ_API extern "C"
#endif

// Version of the library as a date number 0xYYMMDD.
TARQ_API int ModelAPI_Version(int* version);
