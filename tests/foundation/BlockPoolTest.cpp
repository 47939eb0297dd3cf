/*
 * Checks a fixed-size block allocator on one thread and on two. The first test fills, verifies,
 * frees and reallocates blocks of several sizes, with pooling on and off. The second has two
 * threads take and return blocks of one pool, writing numbers from separate ranges so that a block
 * held by both shows up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "foundation/BlockPool.h"

namespace {

// Blocks handed out at once never overlap, are aligned for any object and
// keep what was written in them; memory freed is handed out again before
// the pool grows.
TEST(BlockPool, BlocksAreDistinctAlignedAndReused)
{
  for (const bool pooled : {true, false})
    for (const size_t size : {size_t(1), size_t(216), size_t(320), size_t(300000)}) {
      TBlockPool pool(size, pooled);
      ASSERT_GE(pool.GetBlockSize(), size);
      std::vector<unsigned char*> blocks;
      for (int i = 0; i < 3000; ++i) {
        auto* block = static_cast<unsigned char*>(pool.Allocate());
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
        // Fills GetBlockSize() bytes, which may exceed the size asked for, so blocks that overlap
        // only in the rounded-up tail are caught too.
        std::memset(block, i & 0xFF, pool.GetBlockSize());
        blocks.push_back(block);
        // Twenty-one blocks of 300000 bytes take about 6.3 MB; 3000 of them would take 900 MB.
        if (size == 300000 && i == 20)
          break;
      }
      EXPECT_EQ(pool.GetBlocksInUse(), blocks.size());
      for (size_t i = 0; i < blocks.size(); ++i)
        for (size_t b = 0; b < pool.GetBlockSize(); b += 37)
          ASSERT_EQ(blocks[i][b], i & 0xFF) << "block " << i << " overwritten at " << b;
      const size_t reserved = pool.GetReservedBytes();
      EXPECT_EQ(reserved > 0, pooled);
      for (unsigned char* block : blocks)
        pool.Free(block);
      pool.Free(nullptr);
      EXPECT_EQ(pool.GetBlocksInUse(), 0u);
      std::set<unsigned char*> again;
      for (size_t i = 0; i < blocks.size(); ++i)
        again.insert(static_cast<unsigned char*>(pool.Allocate()));
      EXPECT_EQ(again.size(), blocks.size());
      EXPECT_EQ(pool.GetReservedBytes(), reserved) << "the pool grew instead of reusing its blocks";
      for (unsigned char* block : again)
        pool.Free(block);
    }
}

// Nodes are made on the analysis thread and let go on the window's.
TEST(BlockPool, ThreadsShareOnePool)
{
  TBlockPool pool(216, true);
  auto work = [&pool](int seed) {
    std::vector<int*> held;
    for (int round = 0; round < 20000; ++round) {
      auto* block = static_cast<int*>(pool.Allocate());
      *block = seed + round;
      held.push_back(block);
      // Blocks are let go in threes. 20000 rounds leave two held, from rounds 19998 and 19999,
      // which the loop at the end frees.
      if (round % 3 == 2) {
        for (int* h : held)
          if (*h < seed || *h >= seed + 20000)
            ADD_FAILURE() << "a block was handed to two threads at once";
        for (int* h : held)
          pool.Free(h);
        held.clear();
      }
    }
    for (int* h : held)
      pool.Free(h);
  };
  // The ranges 0 to 19999 and 1000000 to 1019999 cannot meet.
  std::thread a(work, 0), b(work, 1000000);
  a.join(), b.join();
  EXPECT_EQ(pool.GetBlocksInUse(), 0u);
}

} // namespace
