#include "foundation/SideBySide.h"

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
      AddressSpaceLimited()
          ? 1
          : std::min<size_t>(std::max<size_t>(most, 1), std::max(1u, std::thread::hardware_concurrency()));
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
