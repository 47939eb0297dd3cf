// Beams of 1 m in a row along X on one steel property, through the
// library's exports (a new model).
#pragma once

#include <vector>

#include "solver/core/TarqSolver.h"

inline void BuildBeamRow(int beams)
{
  ModelAPI_Init();
  ModelAPI_SetNumElement(0, beams + 1);
  for (int i = 0; i <= beams; ++i) {
    double xyz[3] = {double(i), 0.0, 0.0};
    ModelAPI_SetNodeCoord(i, xyz);
  }
  ModelAPI_SetNumElement(1, beams);
  int id = 0, index = 0;
  ModelAPI_AddProperty(1, &id, &index);
  std::vector<double> section(32, 0.0), material(128, 0.0);
  section[0] = 0.01, section[1] = section[2] = 1e-4, section[3] = 2e-4;
  material[0] = 200e9, material[1] = 0.3, material[3] = 200e9 / 2.6, material[4] = 1.0;
  ModelAPI_SetBeamProperty(index, 0, -1, section.data(), material.data());
  for (int e = 0; e < beams; ++e) {
    int ends[2] = {e, e + 1};
    ModelAPI_SetElemConnection(1, e, 2, ends);
    ModelAPI_SetElementProperty(1, e, index);
  }
}
