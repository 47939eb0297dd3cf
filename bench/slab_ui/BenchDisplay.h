// What the window benchmarks of this program share: one display and one
// registry of result components, made by whichever scene comes first.
#pragma once

#include "bench/display/BenchApp.h"
#include "results/ResultTables.h"
#include "slab/Results.h"

// The registry takes each component once.
inline void RegisterBenchResultComponents()
{
  static const bool registered = [] {
    RegisterResultComponents();
    RegisterSlabResultComponents();
    return true;
  }();
  (void)registered;
}
