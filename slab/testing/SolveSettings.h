// Process-wide settings of the slab's analysis that tests and benchmarks
// change; the program leaves them as they are. Each restores its default
// as said.
#pragma once

#include <cstdint>

// The largest result file the result files' road writes; a small limit
// splits small slabs into slices. 0 restores kSlabResultFileLimit.
void SetSlabResultFileLimit(std::int64_t bytes);
// The room the analysis counts on in its temporary folder, in place of
// what the disk has free: tests refuse a slab without filling a disk. A
// negative value asks the disk again.
void SetSlabFreeSpace(std::int64_t bytes);
// A solve hands its results to the envelopes a block of cases at a time
// and writes nothing. Tests that read single cases have the solve write
// every case into result files instead (as the library's file solve does,
// in slices when they pass the file limit); false restores the blocks.
void SetSlabSolveWritesResultFiles(bool write);
// The room GetSlabSolveMemoryRoom answers; -1 reads the machine again.
void SetSlabSolveMemoryRoom(std::int64_t bytes);
// The least time between two steps the progress pace passes on
// (TOrvnProgressPace): 0 follows every step; negative restores the pace.
void SetOrvnProgressPaceInterval(int milliseconds);
