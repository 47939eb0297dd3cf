#include "foundation/SideBySide.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

void RunSideBySide(size_t most, const std::function<void(const std::atomic<bool>& stop)>& work)
{
  std::atomic<bool> stop{false};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto run = [&] {
    try {
      work(stop);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failureLock);
      if (!failure)
        failure = std::current_exception();
      stop = true;
    }
  };
  const size_t threads = std::min<size_t>(std::max<size_t>(most, 1), std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> helpers;
  try {
    helpers.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t)
      helpers.emplace_back(run);
  } catch (const std::exception&) {
    // No room for another thread's stack (memory short, an address-space
    // limit): the threads started and this one do the rest.
  }
  run();
  for (std::thread& helper : helpers)
    helper.join();
  if (failure)
    std::rethrow_exception(failure);
}
