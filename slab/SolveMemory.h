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

// What a solve of `plates` plates and `cases` load cases takes in memory,
// beyond what the process held before its model was built: the solver's
// model and the program-side one read from it, the stiffness and its
// factors, one block of right-hand sides and solutions and the moments of
// one pass of cases as the budget sizes them, and the envelopes. Fitted
// to the peaks measured on small slabs and rack warehouses (bench/slab,
// SlabRackLayout): it errs on the small side, so that a solve that fits is
// not refused. The peaks measured were 1.15 to 1.85 times it, the most on
// the warehouses of 30,000 to 180,000 plates.
std::int64_t EstimateSlabSolveBytes(double plates, int cases);

// The memory the machine has for a solve: MemAvailable, and the room left
// under the process's address-space limit when one is set, whichever is
// less; -1 when neither can be read.
std::int64_t GetSlabSolveMemoryRoom();
// Sets the room GetSlabSolveMemoryRoom answers, for tests; -1 reads the
// machine again.
void SetSlabSolveMemoryRoom(std::int64_t bytes);

// Bytes as the user reads them: "850 MB", "1.2 GB" (decimal units).
std::string FormatMemoryBytes(std::int64_t bytes);
