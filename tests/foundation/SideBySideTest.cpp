#include "foundation/SideBySide.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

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

} // namespace
