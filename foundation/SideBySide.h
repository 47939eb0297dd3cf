// Work shared among a few cores: the calling thread and as many others as
// the machine has cores for and lets start.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

// The cores the process may run on (its CPU affinity), at least 1.
size_t GetUsableCores();

// Runs `work` on the calling thread and on up to most - 1 others (no more
// than the cores the process may use); the work takes its items from a counter all
// of them share. A thread that cannot start (no room for its stack) leaves its share
// to those that did. The first exception any of them throws sets `stop`,
// which the others' work should heed, and is thrown here once all ended.
// Once its own share is done, the calling thread calls `waiting` (when
// given) every few hundredths of a second until the others have ended:
// it may set `stop` through `stopAll`.
// Under an address-space limit the calling thread does all the work: the
// stack and the malloc arena of a thread keep address space for the rest
// of the process, which the solve that follows would miss.
void RunSideBySide(size_t most, const std::function<void(const std::atomic<bool>& stop)>& work,
                   const std::function<void(std::atomic<bool>& stopAll)>& waiting = {});
// Threads parked between the calls of Share, for work that comes a small
// piece at a time (a load case): no thread starts per call, and a call
// never waits for a thread that has not taken a run of it (on a loaded
// machine the caller may do every run itself). The threads start with the
// first call that shares and end with the object.
class TSharedCores {
public:
  TSharedCores();
  ~TSharedCores();
  TSharedCores(const TSharedCores&) = delete;
  TSharedCores& operator=(const TSharedCores&) = delete;

  // Calls part(first, end) for runs of [0, count), `least` items or more
  // each but the last, on the caller's thread and the parked ones, no more
  // in all than the cores the process may use (one run on the caller's
  // thread when there are fewer than twice `least` items or one core);
  // true when every run answered true (after a false the runs not begun
  // are skipped). Each item is in one run; which thread takes it does not
  // change what it does. What a run throws is thrown here once the runs
  // begun have ended.
  bool Share(size_t count, size_t least, const std::function<bool(size_t first, size_t end)>& part);

private:
  struct TPark;
  std::unique_ptr<TPark> m_park;
};
