// The exports that tie nodes to plate sides (NodeTies.h).
#include "solver/core/ApiErrors.h"
#include "solver/core/ApiModelAccess.h"
#include "solver/core/ApiState.h"
#include "solver/core/FemModel.h"
#include "solver/core/NodeTies.h"
#include "solver/core/TarqSolver.h"

using namespace Tarq;

// Appends a tie and, when index is not null, reports its zero-based position: the third tie gives
// 2. If either check refuses, its code is returned and neither the list nor index changes.
TARQ_API int ModelAPI_AddTie(int node, int first, int second, int* index)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Changeable())
      return code;
    TFemModel& model = ApiModel();
    // Each node is tied once at most: the ties stay fewer than the nodes.
    if (const int code = model.tieIndex.CheckNewTie(model, node, first, second))
      return code;
    model.ties.push_back({node, first, second});
    // CheckNewTie is asked on this same object, so it has to learn of each tie as soon as it is
    // stored.
    model.tieIndex.Added(model.ties.back());
    if (index != nullptr)
      *index = Count(model.ties) - 1;
    return kOk;
  });
}

TARQ_API int ModelAPI_NumTie(int* count)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    if (count == nullptr)
      return kErrUnknown;
    *count = Count(ApiModel().ties);
    return kOk;
  });
}

// Fills nodes with three ints, so the caller's array needs room for them.
TARQ_API int ModelAPI_Tie(int tie, int* nodes)
{
  return GuardedExport([&]() -> int {
    if (const int code = ApiCheck::Readable())
      return code;
    const TFemModel& model = ApiModel();
    // The cast to size_t below would turn -1 into a huge subscript, so the number is checked
    // first.
    if (const int code = ApiCheck::Index(tie, Count(model.ties)))
      return code;
    if (nodes == nullptr)
      return kErrUnknown;
    const TFemNodeTie& t = model.ties[static_cast<size_t>(tie)];
    nodes[0] = t.node;
    nodes[1] = t.first;
    nodes[2] = t.second;
    return kOk;
  });
}
