#include "solver/core/AbandonedWork.h"

#include <mutex>
#include <utility>
#include <vector>

#include "solver/core/SparseKit.h"

namespace Tarq {

namespace {

class Keeper {
public:
  Keeper()
  {
    // The thread-count guard starts the OpenMP run time and looks up the
    // BLAS: whatever they register for the exit then ends after the keeper
    // has joined its threads.
    SolverThreadScope probe;
  }
  ~Keeper()
  {
    // Waits at most for the factorisation that is running: an abandoned
    // thread skips the rest of its work.
    std::vector<Entry> left;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      left.swap(m_threads);
    }
    for (Entry& entry : left)
      entry.thread.join();
  }
  Keeper(const Keeper&) = delete;
  Keeper& operator=(const Keeper&) = delete;

  void Keep(std::thread thread, std::shared_ptr<const std::atomic<bool>> finished)
  {
    std::vector<Entry> done;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_threads.push_back(Entry{std::move(thread), std::move(finished)});
      for (size_t i = 0; i < m_threads.size();) {
        if (m_threads[i].finished->load()) {
          done.push_back(std::move(m_threads[i]));
          m_threads.erase(m_threads.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
          ++i;
        }
      }
    }
    for (Entry& entry : done)
      entry.thread.join();
  }

private:
  struct Entry {
    std::thread thread;
    std::shared_ptr<const std::atomic<bool>> finished;
  };
  std::mutex m_mutex;
  std::vector<Entry> m_threads;
};

Keeper& TheKeeper()
{
  static Keeper keeper;
  return keeper;
}

} // namespace

void PrepareAbandonedWork()
{
  (void)TheKeeper();
}

void KeepAbandonedThread(std::thread thread, std::shared_ptr<const std::atomic<bool>> finished)
{
  TheKeeper().Keep(std::move(thread), std::move(finished));
}

} // namespace Tarq
