// The failures an export tells its caller's output of, kept as data beside
// their Italian lines, for ModelAPI_Failure.
#pragma once

#include <cstdint>
#include <string>

#include "solver/core/TarqSolver.h"

namespace Tarq {

// The entity type of a link in a failure's data (nodes 0, elements their
// family 1-3).
constexpr int kLinkFailureEntity = 4;

// A failure's data with nothing named: every index -1, every number 0.
STarqFailure NoFailureData(int reason);
// The same naming an entity (a node, an element of a family, a link).
STarqFailure EntityFailure(int reason, int entityType, int entity);

// Tells the output the error mark ("\r\nERRORE:") and the failure's lines,
// formatted as printf does, and keeps the failure, with the file it names
// (empty: none), among the running export's.
void ReportFailure(const STarqFailure& data, const std::string& path, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The exports' frame (GuardedExport) keeps the list: an export that the
// caller called begins with none, and its answer goes into those it told.
void BeginExportFailures();
void EndExportFailures(int code);
// What the list holds goes, when the library unloads.
void ReleaseFailures();

int FailureCount();
// Null outside the list.
const STarqFailure* FailureAt(int n, const std::string** path = nullptr);

// The stop function answered true while the running export ran (a stop
// needs no line of its own where a failure tells why).
void NoteStopAnswered();

} // namespace Tarq
