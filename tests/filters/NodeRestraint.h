// Holding freedoms of a node of the library's model, as the tests that
// build models through its exports do.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "solver/core/TarqSolver.h"

// Holds the given freedoms (0-5: DX, DY, DZ, RX, RY, RZ) of the node.
inline void RestrainNode(int node, const std::vector<int>& freedoms)
{
  constexpr int kNodeEntity = 0, kRestraintAttribute = 0;
  double values[12] = {};
  bool flags[12] = {};
  for (int f : freedoms)
    flags[f] = true;
  int id = 0;
  ASSERT_EQ(ModelAPI_AddAttribute(kNodeEntity, node, kRestraintAttribute, 0, 0, values, flags, 0, &id), 0);
}
