/*
 * Spreads work over threads in two ways that share the core count and the address-space check.
 * RunSideBySide starts helpers for one call and joins them before it returns, while TSharedCores
 * keeps threads waiting in a TPark and hands them one SSharedJob at a time. In both, the caller
 * works too, the work's exceptions are held until no other thread uses the call's local variables,
 * and a thread that fails to start only lowers the number of workers. The park has a single job
 * slot, so calls of Share on one object must not overlap.
 */
#include "foundation/SideBySide.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr std::chrono::milliseconds kWaitingInterval{40};

bool AddressSpaceLimited()
{
  // A failed getrlimit counts as no limit.
  rlimit limit{};
  return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

} // namespace

size_t GetUsableCores()
{
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    return size_t(std::max(1, CPU_COUNT(&set)));
  // hardware_concurrency may answer 0 when the number is unknown, hence the floor of 1.
  return std::max(1u, std::thread::hardware_concurrency());
}

void RunSideBySide(size_t most, const std::function<void(const std::atomic<bool>& stop)>& work,
                   const std::function<void(std::atomic<bool>& stopAll)>& waiting)
{
  std::atomic<bool> stop{false};
  std::exception_ptr failure;
  std::mutex lock;
  std::condition_variable ended;
  size_t running = 0;
  auto run = [&] {
    try {
      work(stop);
    } catch (...) {
      const std::lock_guard<std::mutex> hold(lock);
      // Helpers may fail at the same moment; the lock lets one of them store its exception and the
      // later ones are dropped.
      if (!failure)
        failure = std::current_exception();
      stop = true;
    }
  };
  // A `most` of 0 counts as 1. With 8 asked for and 4 cores, `threads` is 4: three helpers and the
  // caller.
  const size_t threads =
      AddressSpaceLimited() ? 1 : std::min<size_t>(std::max<size_t>(most, 1), GetUsableCores());
  std::vector<std::thread> helpers;
  try {
    helpers.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t) {
      {
        const std::lock_guard<std::mutex> hold(lock);
        // Counted before the thread exists: a helper that ended at once would otherwise take
        // `running` below 0.
        ++running;
      }
      try {
        helpers.emplace_back([&] {
          run();
          const std::lock_guard<std::mutex> hold(lock);
          --running;
          ended.notify_all();
        });
      } catch (...) {
        const std::lock_guard<std::mutex> hold(lock);
        // No thread came of this attempt, so its count is taken back; the wait below would
        // otherwise never see 0.
        --running;
        throw;
      }
    }
  } catch (const std::exception&) {
    // No room for another thread's stack (memory short, an address-space
    // limit): the threads started and this one do the rest.
  }
  run();
  if (waiting) {
    std::unique_lock<std::mutex> hold(lock);
    while (!ended.wait_for(hold, kWaitingInterval, [&] { return running == 0; })) {
      // A helper needs this lock to count itself out, so it is not held while `waiting` runs.
      hold.unlock();
      waiting(stop);
      hold.lock();
    }
  }
  for (std::thread& helper : helpers)
    helper.join();
  if (failure)
    std::rethrow_exception(failure);
}

// A call's runs: taken from `next` by whoever comes, each of `size`
// items; `active` counts the parked threads within it.
struct SSharedJob {
  const std::function<bool(size_t, size_t)>* part = nullptr;
  size_t count = 0, size = 1;
  std::atomic<size_t> next{0};
  std::atomic<bool> ok{true};
  size_t active = 0;
  std::exception_ptr failure;

  // Each fetch_add claims one run, so no two threads get the same items. With count 10 and size 3
  // the runs start at 0, 3, 6 and 9, the last one ends at 10, and a claim of 12 ends the loop.
  void Run()
  {
    try {
      for (size_t first = next.fetch_add(size); first < count && ok; first = next.fetch_add(size))
        if (!(*part)(first, std::min(count, first + size)))
          ok = false;
    } catch (...) {
      ok = false;
      throw;
    }
  }
};

struct TSharedCores::TPark {
  std::mutex lock;
  std::condition_variable wake, done;
  std::uint64_t generation = 0;
  bool stopping = false;
  SSharedJob* job = nullptr;
  std::vector<std::thread> threads;
  bool started = false;

  void Park()
  {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      // The generation tells a new call from a spurious wake-up. A thread that slept through
      // several calls joins only the newest.
      wake.wait(hold, [&] { return stopping || generation != seen; });
      if (stopping)
        return;
      seen = generation;
      // A call already ended leaves nothing to join.
      SSharedJob* const j = job;
      if (j == nullptr)
        continue;
      // Raised under the same lock that read `job`, so Share cannot see 0 between the two and let
      // the job go out of scope.
      ++j->active;
      hold.unlock();
      std::exception_ptr failure;
      try {
        j->Run();
      } catch (...) {
        failure = std::current_exception();
      }
      hold.lock();
      if (failure && !j->failure)
        j->failure = failure;
      if (--j->active == 0)
        done.notify_all();
    }
  }

  void Start()
  {
    // Set before the attempt, so a start that fails is not tried again at the next call.
    started = true;
    if (AddressSpaceLimited())
      return;
    const size_t helpers = GetUsableCores() - 1;
    try {
      threads.reserve(helpers);
      for (size_t t = 0; t < helpers; ++t)
        threads.emplace_back([this] { Park(); });
    } catch (const std::exception&) {
      // No room for another thread's stack: those started share the work.
    }
  }
};

TSharedCores::TSharedCores() : m_park(std::make_unique<TPark>()) {}

TSharedCores::~TSharedCores()
{
  {
    const std::lock_guard<std::mutex> hold(m_park->lock);
    // Set under the lock so that a thread between its test and its sleep cannot miss the wake-up.
    m_park->stopping = true;
  }
  m_park->wake.notify_all();
  for (std::thread& thread : m_park->threads)
    thread.join();
}

bool TSharedCores::Share(size_t count, size_t least,
                         const std::function<bool(size_t first, size_t end)>& part)
{
  least = std::max<size_t>(least, 1);
  const size_t most = std::min(GetUsableCores(), count / least);
  if (most <= 1)
    return count == 0 || part(0, count);
  TPark& park = *m_park;
  if (!park.started)
    park.Start();
  const size_t threads = std::min(most, park.threads.size() + 1);
  if (threads <= 1)
    return part(0, count);
  // A few runs a thread: one slowed by the machine leaves less behind.
  const size_t runs = std::min(count / least, threads * 4);
  SSharedJob job;
  job.part = &part;
  job.count = count;
  // Rounded up, so the runs cover every item. 1000 items, `least` 10 and 4 threads give 16 runs of
  // 63, the last of 55.
  job.size = (count + runs - 1) / runs;
  {
    const std::lock_guard<std::mutex> hold(park.lock);
    park.job = &job;
    ++park.generation;
  }
  park.wake.notify_all();
  std::exception_ptr failure;
  try {
    job.Run();
  } catch (...) {
    // Held back for now: the job is on this stack and parked threads may still be inside it.
    failure = std::current_exception();
  }
  // No thread joins the call from here; those within it end their runs.
  std::unique_lock<std::mutex> hold(park.lock);
  park.job = nullptr;
  park.done.wait(hold, [&] { return job.active == 0; });
  if (!failure)
    failure = job.failure;
  hold.unlock();
  if (failure)
    std::rethrow_exception(failure);
  return job.ok;
}
