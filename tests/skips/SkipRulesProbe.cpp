// A test program of the two kinds of skip, run by CTest with CI=true: one
// for a property of the machine must pass the run and be listed, one for a
// missing install must fail it.
#include "MachineSkips.h"

#include <gtest/gtest.h>

TEST(Probe, MachineSkip)
{
  SKIP_ON_THIS_MACHINE("the processor has no such lanes");
}

TEST(Probe, InstallSkip)
{
  GTEST_SKIP() << "a package is not installed";
}

TEST(Probe, Runs)
{
  TestSupport::NoteRanOnThisMachine("the probe on lanes of 128 bits");
  TestSupport::NoteNotRunOnThisMachine("the probe on 512-bit lanes: the processor has no avx512f");
}
