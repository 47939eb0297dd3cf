// The result files' road of the slab's solve: every case written by the
// library's file solve (ModelAPI_SolveProblemInFiles) into result files in
// the analysis' private folder, read back through the filter. The program
// forms its envelopes without files; tests and benchmarks take this road
// as the reference they compare it with (SetSlabSolveWritesResultFiles).
#pragma once

#include <cstdint>
#include <vector>

// The largest result file the solver writes (2 GiB less a byte). A slab
// whose cases would pass it is solved in slices of its cases, one result
// file each.
constexpr std::int64_t kSlabResultFileLimit = 2147483647;
// The result file's bytes for a case (nodes: displacements and forces, 6
// doubles each; plates: both records at their points, with the offset
// tables) and around the cases (header, set tables, padding).
std::int64_t GetSlabResultBytesPerCase(int nodes, int plates);
// How many consecutive cases each result file of a slab holds; one
// slice when every case fits one file.
std::vector<int> PlanResultSlices(int cases, int nodes, int plates);
