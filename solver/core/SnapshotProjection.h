// Carrying a finite-element solution over a re-meshing, and the plain-text
// nodal solution files of the stepped geometric analyses.
#pragma once

#include <cstdio>
#include <string>

namespace Tarq {

class MeshSolutionSnapshot;
class TFemModel;
class TMatrix;

// A file name from a printf format.
template <class... Values> std::string FormatFileName(const char* format, Values... values)
{
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

// Keeps the model's freedom numbering in the snapshot: per node its first
// slot, per slot the freedom's code and equation, each freedom's levels in
// turn (levels equations per freedom, as the time scheme numbers them).
void SaveNumbering(const TFemModel& model, MeshSolutionSnapshot& snapshot, int levels);

// Every free freedom of every node of the model, at each of `levels`
// levels, takes the snapshot's value at the node's place into column 0 of
// target; false with an empty snapshot.
bool ProjectSnapshot(const MeshSolutionSnapshot& snapshot, const TFemModel& model, TMatrix& target, int levels);

// "<folder>/<name>/Sol-X<step>.txt", -Y and -P: one line "n value" per node,
// the node's entries 0, 1, 2 of column 0 of the solution (1, 3, 5 under the
// discontinuous Galerkin scheme, whose second level is the step's end); an
// entry the node lacks or holds constrained writes 0. Nothing without the
// folder.
void WriteNodalSolution(const std::string& folder, const char* name, int step, const TFemModel& model,
                        const TMatrix& solution, bool discontinuousGalerkin);

} // namespace Tarq
