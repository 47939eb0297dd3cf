#include "foundation/SideBySide.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr std::chrono::milliseconds kWaitingInterval{40};

bool AddressSpaceLimited()
{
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
      if (!failure)
        failure = std::current_exception();
      stop = true;
    }
  };
  const size_t threads =
      AddressSpaceLimited() ? 1 : std::min<size_t>(std::max<size_t>(most, 1), GetUsableCores());
  std::vector<std::thread> helpers;
  try {
    helpers.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t) {
      {
        const std::lock_guard<std::mutex> hold(lock);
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

bool ShareAmongCores(size_t count, size_t least, const std::function<bool(size_t first, size_t end)>& part)
{
  const size_t threads = std::min(GetUsableCores(), count / std::max<size_t>(least, 1));
  if (threads <= 1)
    return count == 0 || part(0, count);
  // A few runs a thread: one slowed by the machine leaves less behind.
  const size_t runs = std::min(count / std::max<size_t>(least, 1), threads * 4);
  const size_t size = (count + runs - 1) / runs;
  std::atomic<size_t> next{0};
  std::atomic<bool> ok{true};
  RunSideBySide(threads, [&](const std::atomic<bool>& stop) {
    for (size_t first = next.fetch_add(size); first < count && ok && !stop; first = next.fetch_add(size))
      if (!part(first, std::min(count, first + size)))
        ok = false;
  });
  return ok;
}
