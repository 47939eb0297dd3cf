/*
 * Carries nodal values from one mesh to another and writes nodal solutions as text. SaveNumbering
 * flattens a model's equation numbers into the snapshot's lists; after the re-meshing,
 * ProjectSnapshot looks up each new node's place in the snapshot and interpolates there.
 * WriteNodalSolution stands apart and reads a solution through the nodes' own equation numbers. It
 * shares with SaveNumbering the rule that the levels of one freedom lie next to each other in a
 * node's entries.
 */
#include "solver/core/SnapshotProjection.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "solver/core/DiagnosticFiles.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemTime.h"
#include "solver/elements/DenseMatrix.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/NodeDoF.h"
#include "solver/mesher/MeshSolutionSnapshot.h"

namespace Tarq {

void SaveNumbering(const TFemModel& model, MeshSolutionSnapshot& snapshot, int levels)
{
  snapshot.nodeStart.clear();
  snapshot.equations.clear();
  snapshot.freedomCodes.clear();
  levels = std::max(levels, 1);
  for (const auto& node : model.nodes) {
    // Also recorded for a node without freedoms, whose start then equals the next one's, so
    // indices here match those of the model's nodes.
    snapshot.nodeStart.push_back(static_cast<int>(snapshot.equations.size()));
    if (!node || !node->dof)
      continue;
    const std::vector<int>& entries = node->dof->EquationNumbers();
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
      // With 2 levels, entries 0 and 1 belong to freedom 0 and entries 2 and 3 to freedom 1.
      const FreedomDescriptor* freedom = node->dof->GetActiveFreedom(i / levels);
      snapshot.freedomCodes.push_back(freedom != nullptr ? freedom->index : -1);
      snapshot.equations.push_back(entries[i]);
    }
  }
}

bool ProjectSnapshot(const MeshSolutionSnapshot& snapshot, const TFemModel& model, TMatrix& target,
                     int levels)
{
  if (snapshot.IsEmpty())
    return false;
  for (const auto& node : model.nodes) {
    if (!node || !node->dof)
      continue;
    int region = -1;
    TSnapshotNode s1, s2;
    const TSnapshotFace face = snapshot.Locate(node->x, node->y, region, s1, s2);
    const TFemNodeDoF& dof = *node->dof;
    const int active = std::popcount(static_cast<unsigned>(dof.ActiveMask()));
    for (int k = 0; k < active; ++k) {
      const FreedomDescriptor* freedom = dof.GetActiveFreedom(k);
      if (freedom == nullptr)
        continue;
      for (int j = 0; j < levels; ++j) {
        // Without a valid face at this place the value comes from the segment between s1 and s2.
        const double value = face.IsValid()
                                 ? snapshot.InterpolateInFace(face, node->x, node->y, freedom->index, j)
                                 : snapshot.InterpolateOnSegment(s1, s2, node->x, node->y, freedom->index, j);
        dof.SetValueInColumn(freedom->index, value, target, 0, j);
      }
    }
  }
  return true;
}

void WriteNodalSolution(const std::string& folder, const char* name, int step, const TFemModel& model,
                        const TMatrix& solution, bool discontinuousGalerkin)
{
  const char* files[3] = {"Sol-X%d.txt", "Sol-Y%d.txt", "Sol-P%d.txt"};
  for (int k = 0; k < 3; ++k) {
    TDiagnosticFile out;
    if (!out.OpenInspection(folder, name, FormatFileName(files[k], step)))
      continue;
    // With 2 levels per freedom, k = 2 takes entry 5, the second of the pair 4 and 5.
    const int position = discontinuousGalerkin ? 2 * k + 1 : k;
    int n = 0;
    for (const auto& node : model.nodes) {
      double value = 0.0;
      if (node && node->dof) {
        const std::vector<int>& entries = node->dof->EquationNumbers();
        const int e = position < static_cast<int>(entries.size()) ? entries[position] : -1;
        if (e >= 0 && e < solution.Rows() && solution.Cols() > 0)
          value = solution(e, 0);
      }
      // n also counts empty nodes, so a line's number is the node's index plus 1.
      out << FormatFileName("%d %lf", ++n, value) << '\n';
    }
  }
}

} // namespace Tarq
