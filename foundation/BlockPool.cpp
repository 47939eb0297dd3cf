#include "foundation/BlockPool.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <thread>

namespace {

constexpr std::size_t kAlignment = alignof(std::max_align_t);
constexpr std::size_t kChunkBytes = 256 * 1024;

} // namespace

TBlockPool::TBlockPool(std::size_t blockSize, bool pooled)
    : m_blockSize((std::max(blockSize, sizeof(TFreeBlock)) + kAlignment - 1) / kAlignment * kAlignment),
      m_pooled(pooled)
{
}

TBlockPool::~TBlockPool()
{
  while (m_chunks != nullptr) {
    TFreeBlock* next = m_chunks->next;
    ::operator delete(m_chunks);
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
  if (m_free == nullptr) {
    // A new chunk threaded onto the free list in address order, so that
    // objects made one after another lie one after another.
    // Its first block holds the link to the chunk before it.
    const std::size_t count = std::max<std::size_t>(1, kChunkBytes / m_blockSize);
    char* chunk;
    try {
      chunk = static_cast<char*>(::operator new((count + 1) * m_blockSize));
    } catch (...) {
      Unlock();
      throw;
    }
    auto* head = reinterpret_cast<TFreeBlock*>(chunk);
    head->next = m_chunks;
    m_chunks = head;
    chunk += m_blockSize;
    for (std::size_t i = count; i-- > 0;) {
      auto* block = reinterpret_cast<TFreeBlock*>(chunk + i * m_blockSize);
      block->next = m_free;
      m_free = block;
    }
    m_reserved += (count + 1) * m_blockSize;
  }
  TFreeBlock* block = m_free;
  m_free = block->next;
  ++m_inUse;
  Unlock();
  return block;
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
