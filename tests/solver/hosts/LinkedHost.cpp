// A program linked against the solver library at build time that leaves a
// model open at exit: the library must end it itself.
#include "solver/core/TarqSolver.h"

#include <cstdio>

int main()
{
  if (ModelAPI_Init() != 0 || ModelAPI_IsValid() != 0) {
    std::fprintf(stderr, "host: no model\n");
    return 1;
  }
  return 0;
}
