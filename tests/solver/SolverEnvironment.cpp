// The engine archive has no load hook of its own: the tests build and free
// the library's tables around the whole run.
#include <gtest/gtest.h>

#include "solver/core/LibraryInit.h"

namespace {

class SolverLibraryEnvironment : public testing::Environment {
public:
  void SetUp() override { Tarq::InitialiseSolverLibrary(); }
  void TearDown() override { Tarq::ShutdownSolverLibrary(); }
};

testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new SolverLibraryEnvironment);

} // namespace
