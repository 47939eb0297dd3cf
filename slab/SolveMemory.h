// The memory a slab's solve takes, told before it starts, against what the
// machine has for it: a solve that cannot fit is refused before any work.
#pragma once

#include <cstdint>
#include <string>

// The block budget the slab's solve gives the solver for a mesh of
// `plates` plates (ModelAPI_SolveProblemForPlates): 1.5 kB a plate, 64 MiB
// to 1 GiB. In proportion to the mesh, a solve block and a pass over the
// elements hold about as many cases on every mesh: few passes over the
// elements of the largest warehouses, and on the small ones no more memory
// for the blocks than for the model.
std::int64_t GetSlabSolveBudget(double plates);

// What a solve of `plates` plates, `plainPlates` of them before the mesh is
// refined around the loads, and `cases` load cases takes in memory beyond
// what the process held before its model was built: the solver's model and
// the program-side one read from it, the stiffness and its factors (whose
// fill the plain plates rule), one block of right-hand sides and solutions
// and the moments of one pass of cases as the budget sizes them, and the
// envelopes. Bounds the peak from above: fitted to the peaks measured on
// rack warehouses of 31,000 to 288,000 plates (bench/slab, SlabRackLayout),
// it stands 1.09 to 1.31 times above them.
std::int64_t EstimateSlabSolveBytes(double plates, double plainPlates, int cases);

// How long that solve takes on one core: the factorisation, growing as the
// plain plates to the power 1.5, and each case's solve and results, as the
// plates. Fitted to the same warehouses on a machine of 2020 (4 to 290 s);
// an order of magnitude, for a wait of an hour or more to be said before.
double EstimateSlabSolveSeconds(double plates, double plainPlates, int cases);

// The memory the machine has for a solve, the least of: MemAvailable; the
// room the process's control groups leave (GetControlGroupRoom); and the
// room left under the process's address-space limit when one is set, less
// what a solve maps beyond the memory it takes. -1 when none can be read.
std::int64_t GetSlabSolveMemoryRoom();
// The room the memory limits of the process's control groups leave it:
// the least, over its group and every group above it, of the limit
// (cgroup v2: memory.max and memory.high; v1: memory.limit_in_bytes) less
// what the group holds, page cache it can give back not counted. -1 when
// no group has a limit. `root` goes before the system's paths (/proc,
// /sys/fs/cgroup), for tests.
std::int64_t GetControlGroupRoom(const std::string& root = {});

// Bytes as the user reads them: "850 MB", "1.2 GB" (decimal units).
std::string FormatMemoryBytes(std::int64_t bytes);
