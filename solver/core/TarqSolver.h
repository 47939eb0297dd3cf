// TarqSolver: the exported functions and records of the solver library.
// Every function returns an int32 result code, 0 for success; the texts of
// the codes come from ModelAPI_ErrorString. Texts that cross the boundary
// are in code page 1252.
#pragma once

#include <cstdint>

#if defined(TARQ_BUILDING_LIBRARY)
#define TARQ_API extern "C" __attribute__((visibility("default")))
#define TARQ_RECORD __attribute__((visibility("default")))
#else
#define TARQ_API extern "C"
#define TARQ_RECORD
#endif

typedef void (*TarqOutputFunction)(const char* text);
typedef bool (*TarqStopFunction)();
typedef bool (*TarqProgressFunction)(int, int*, char*, int);

// ---------------------------------------------------------------- lifecycle

// Deletes the current model and creates an empty one with the coordinate
// system "Global XYZ" and the freedom case "Freedom Case 1".
TARQ_API int ModelAPI_Init();
// Deletes the model (0 also when there was none).
TARQ_API int ModelAPI_Close();
// 0 with a model, 3 without, 2 while the geometric model holds the lock.
TARQ_API int ModelAPI_IsValid();
TARQ_API int ModelAPI_Version(int* major, int* minor, int* release);
// Copies the text of a code into buffer (length bytes, the terminating
// zero included); a text that does not fit is cut to length - 2
// characters. Nothing is written when length is 0 or less. Answers -1 for
// a code without a text.
TARQ_API int ModelAPI_ErrorString(int code, char* buffer, int length);

// ---------------------------------------------------------- registrations

// The function that receives every text the solver writes (null: none).
TARQ_API int ModelAPI_StdOut(TarqOutputFunction function);
TARQ_API int ModelAPI_PrintStream(TarqOutputFunction function);
// Asked before each element of an assembly; true stops the analysis.
TARQ_API int ModelAPI_StopProcess(TarqStopFunction function);
// Kept but never called; answers 1.
TARQ_API int ModelAPI_ProcessProgress(TarqProgressFunction function);

// ---------------------------------------------------------------- records

struct TARQ_RECORD SVertexCoord {
  double x, y, z;
  double spacing; // mesh spacing wanted at the vertex
  SVertexCoord();
  SVertexCoord(double x, double y, double z, double spacing);
  SVertexCoord(const SVertexCoord&) = default;
  SVertexCoord& operator=(const SVertexCoord& other);
};

struct TARQ_RECORD SMeshCoord {
  double x, y, z;
  std::int32_t number; // global number of the mesh node, -1 when none
  SMeshCoord();
  SMeshCoord(const SMeshCoord&) = default;
  SMeshCoord& operator=(const SMeshCoord& other);
};

struct TARQ_RECORD SMeshConnection {
  std::int32_t nodes[4]; // the fourth -1 for a triangle
  std::int32_t marker;
  SMeshConnection();
  SMeshConnection(const SMeshConnection&) = default;
  SMeshConnection& operator=(const SMeshConnection& other);
};

// Section constants of the torsion-and-shear analysis.
struct TARQ_RECORD SSteadyData {
  double Area, I11, I22, J, Xg, Yg, Angle, Xc, Yc, Const, Iwarp;
  SSteadyData();
  SSteadyData(const SSteadyData&) = default;
  SSteadyData& operator=(const SSteadyData& other);
};

static_assert(sizeof(SVertexCoord) == 32);
static_assert(sizeof(SMeshCoord) == 32);
static_assert(sizeof(SMeshConnection) == 20);
static_assert(sizeof(SSteadyData) == 88);
