/*
 * Serves blocks from the free list first, then from the unused end of the newest chunk, and maps
 * another chunk only when both are exhausted. A spin lock guards the lists and counters. Without
 * pooling, blocks come from the general allocator and the lock covers only the count.
 */
#include "foundation/BlockPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <thread>

namespace {

constexpr std::size_t kAlignment = alignof(std::max_align_t);
constexpr std::size_t kChunkBytes = std::size_t(2) << 20;

} // namespace

// A free block holds the list's link, so it is at least a pointer long. Rounding keeps neighbours
// aligned: with an alignment of 16, 20 bytes become 32.
TBlockPool::TBlockPool(std::size_t blockSize, bool pooled)
    : m_blockSize((std::max(blockSize, sizeof(TFreeBlock)) + kAlignment - 1) / kAlignment * kAlignment),
      m_pooled(pooled)
{
}

TBlockPool::~TBlockPool()
{
  while (m_chunks != nullptr) {
    // The link lies inside the chunk, so it is read before the chunk is unmapped.
    TChunk* next = m_chunks->next;
    munmap(m_chunks, m_chunks->bytes);
    m_chunks = next;
  }
}

void TBlockPool::Lock() const noexcept
{
  while (m_lock.test_and_set(std::memory_order_acquire))
    std::this_thread::yield();
}

void* TBlockPool::Allocate()
{
  if (!m_pooled) {
    void* block = ::operator new(m_blockSize);
    Lock();
    ++m_inUse;
    Unlock();
    return block;
  }
  Lock();
  TFreeBlock* block = m_free;
  if (block != nullptr) {
    m_free = block->next;
  } else {
    if ((m_next == nullptr || std::size_t(m_end - m_next) < m_blockSize) && !AddChunk()) {
      // The lock is released by hand, so it must be let go before the throw.
      Unlock();
      throw std::bad_alloc();
    }
    // Blocks of a new chunk are handed out in address order, so that
    // objects made one after another lie one after another.
    block = reinterpret_cast<TFreeBlock*>(m_next);
    m_next += m_blockSize;
  }
  ++m_inUse;
  Unlock();
  return block;
}

// Chunks are whole, aligned huge pages where the system offers them: the
// first touch of a large model's memory then costs one fault per 2 MiB
// instead of one per 4 KiB.
bool TBlockPool::AddChunk()
{
  // Room for the header and at least 64 blocks, rounded up to whole 2 MiB units.
  const std::size_t bytes =
      (sizeof(TChunk) + kAlignment + m_blockSize * 64 + kChunkBytes - 1) / kChunkBytes * kChunkBytes;
  // One unit more than needed is mapped, so that an aligned start lies within; the surplus at both
  // ends is unmapped.
  void* mapped =
      mmap(nullptr, bytes + kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED)
    return false;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kChunkBytes - 1) / kChunkBytes * kChunkBytes;
  if (aligned > start)
    munmap(mapped, aligned - start);
  if (const std::uintptr_t tail = start + bytes + kChunkBytes - (aligned + bytes); tail > 0)
    munmap(reinterpret_cast<void*>(aligned + bytes), tail);
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#endif
  auto* chunk = reinterpret_cast<TChunk*>(aligned);
  chunk->next = m_chunks;
  chunk->bytes = bytes;
  m_chunks = chunk;
  m_next = reinterpret_cast<char*>(aligned) + (sizeof(TChunk) + kAlignment - 1) / kAlignment * kAlignment;
  m_end = reinterpret_cast<char*>(aligned) + bytes;
  m_reserved += bytes;
  return true;
}

void TBlockPool::Free(void* block) noexcept
{
  if (block == nullptr)
    return;
  if (!m_pooled) {
    ::operator delete(block);
    Lock();
    --m_inUse;
    Unlock();
    return;
  }
  auto* freed = static_cast<TFreeBlock*>(block);
  Lock();
  // The link overwrites the block's first bytes.
  freed->next = m_free;
  m_free = freed;
  --m_inUse;
  Unlock();
}

std::size_t TBlockPool::GetBlocksInUse() const
{
  Lock();
  const std::size_t n = m_inUse;
  Unlock();
  return n;
}

std::size_t TBlockPool::GetReservedBytes() const
{
  Lock();
  const std::size_t n = m_reserved;
  Unlock();
  return n;
}
