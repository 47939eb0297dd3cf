#include "solver/core/TarqSolver.h"

TARQ_API int ModelAPI_Version(int* version)
{
  if (version)
    *version = 0;
  return 0;
}
