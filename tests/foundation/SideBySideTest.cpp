#include "foundation/SideBySide.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/Affinity.h"

namespace {

// Every item taken once, whatever the share each thread gets.
TEST(SideBySide, EveryItemIsDoneOnce)
{
  for (size_t most : {size_t{0}, size_t{1}, size_t{3}, size_t{64}}) {
    std::vector<std::atomic<int>> done(10000);
    std::atomic<size_t> next{0};
    RunSideBySide(most, [&](const std::atomic<bool>& stop) {
      for (size_t i; !stop && (i = next++) < done.size();)
        ++done[i];
    });
    for (size_t i = 0; i < done.size(); ++i)
      ASSERT_EQ(done[i].load(), 1) << "item " << i << " with at most " << most << " threads";
  }
}

// A failure on one thread stops the others' taking and reaches the caller
// once they have all ended: nothing runs on after it returns.
TEST(SideBySide, AFailureStopsTheOthersAndIsThrownAfterThem)
{
  std::atomic<size_t> next{0}, running{0}, taken{0};
  EXPECT_THROW(RunSideBySide(4,
                             [&](const std::atomic<bool>& stop) {
                               ++running;
                               for (size_t i; !stop && (i = next++) < 1000000;) {
                                 ++taken;
                                 if (i == 100)
                                   throw std::runtime_error("item 100");
                               }
                               --running;
                             }),
               std::runtime_error);
  EXPECT_EQ(running.load(), 1u) << "only the thread that threw left its work unfinished";
  EXPECT_LT(taken.load(), 1000000u);
}

// The threads of the process, from /proc.
size_t ThreadsNow()
{
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ++count;
  return count;
}

// Every item in one run, the runs `least` items or more but the last,
// call after call on the same parked threads; a run that answers false is
// the answer, and what a run throws reaches the caller. The threads end
// with the object.
TEST(SideBySide, SharedCoresCoverEveryItemOnce)
{
  const size_t before = ThreadsNow();
  {
    TSharedCores cores;
    const struct {
      size_t count, least;
    } cases[] = {{0, 1}, {1, 1}, {5, 8}, {4096, 4096}, {8192, 4096}, {100000, 4096}, {100001, 7}};
    for (int call = 0; call < 3; ++call)
      for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, runs of " << c.least << ", call " << call);
        std::vector<std::atomic<int>> done(c.count);
        std::mutex lock;
        std::vector<std::pair<size_t, size_t>> runs;
        EXPECT_TRUE(cores.Share(c.count, c.least, [&](size_t first, size_t end) {
          for (size_t i = first; i < end; ++i)
            ++done[i];
          const std::lock_guard<std::mutex> hold(lock);
          runs.emplace_back(first, end);
          return true;
        }));
        for (size_t i = 0; i < done.size(); ++i)
          ASSERT_EQ(done[i].load(), 1) << "item " << i;
        for (const auto& [first, end] : runs)
          EXPECT_TRUE(end - first >= c.least || end == c.count) << first << " to " << end;
      }
    EXPECT_FALSE(cores.Share(100000, 10, [&](size_t first, size_t) { return first != 0; }));
    EXPECT_THROW(cores.Share(100000, 10,
                             [&](size_t first, size_t) {
                               if (first == 0)
                                 throw std::runtime_error("run 0");
                               return true;
                             }),
                 std::runtime_error);
  }
  EXPECT_EQ(ThreadsNow(), before);
}

// No more threads than the cores of the process's affinity: narrowed to
// one core, every run is the caller's.
TEST(SideBySide, SharedCoresKeepToTheAffinity)
{
  const SAffinity affinity = ReadAffinity();
  ASSERT_TRUE(affinity.read);
  EXPECT_EQ(GetUsableCores(), size_t(CPU_COUNT(&affinity.all)));
  ASSERT_TRUE(SetAffinity(affinity.one));
  EXPECT_EQ(GetUsableCores(), 1u);
  std::set<std::thread::id> threads;
  TSharedCores cores;
  cores.Share(100000, 1, [&](size_t, size_t) {
    threads.insert(std::this_thread::get_id());
    return true;
  });
  ASSERT_TRUE(SetAffinity(affinity.all));
  EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

} // namespace
