// Blocks of one size for the objects a finite-element model holds by the
// hundred thousand (nodes, plates). Blocks come from large chunks and go
// back to a free list, and the chunks are kept: a model made again after
// the last one was let go (every new analysis of a slab) reuses memory
// already in place, without a call to the general allocator per object
// and without the fresh pages that cost most of a large model's making.
//
// Under AddressSanitizer every block comes from the general allocator, so
// that a node used after it was let go or never let go is still reported.
#pragma once

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define MIRANDEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIRANDEL_ADDRESS_SANITIZER 1
#endif
#endif

class TBlockPool {
public:
#ifdef MIRANDEL_ADDRESS_SANITIZER
  static constexpr bool kPooledByDefault = false;
#else
  static constexpr bool kPooledByDefault = true;
#endif

  // Blocks of at least blockSize bytes, from the pool's chunks, or with
  // pooled false straight from the general allocator.
  explicit TBlockPool(std::size_t blockSize, bool pooled = kPooledByDefault);
  TBlockPool(const TBlockPool&) = delete;
  TBlockPool& operator=(const TBlockPool&) = delete;
  // Gives the chunks back; the pools of classes are never destroyed.
  ~TBlockPool();

  std::size_t GetBlockSize() const
  {
    return m_blockSize;
  }
  // A block of GetBlockSize() bytes; throws std::bad_alloc.
  void* Allocate();
  // A block from Allocate, or null.
  void Free(void* block) noexcept;
  // Blocks handed out and not yet freed, and the bytes the chunks hold.
  std::size_t GetBlocksInUse() const;
  std::size_t GetReservedBytes() const;

private:
  struct TFreeBlock {
    TFreeBlock* next;
  };
  struct TChunk {
    TChunk* next;
    std::size_t bytes;
  };
  void Lock() const noexcept;
  void Unlock() const noexcept
  {
    m_lock.clear(std::memory_order_release);
  }
  bool AddChunk();

  std::size_t m_blockSize;
  bool m_pooled;
  TFreeBlock* m_free = nullptr;
  TChunk* m_chunks = nullptr;
  char* m_next = nullptr; // the newest chunk's blocks not yet handed out
  char* m_end = nullptr;
  std::size_t m_inUse = 0;
  std::size_t m_reserved = 0;
  mutable std::atomic_flag m_lock = ATOMIC_FLAG_INIT;
};

// Class-wide allocation from a pool of the class's own; a derived class of
// another size goes to the general allocator. In the class body:
//   static void* operator new(std::size_t size);
//   static void operator delete(void* p, std::size_t size) noexcept;
// and in one source file DEFINE_POOLED_ALLOCATION(TNode).
#define DEFINE_POOLED_ALLOCATION(Class)                                                                      \
  static TBlockPool& Class##BlockPool()                                                                      \
  {                                                                                                          \
    /* Never destroyed: objects may be let go by other objects' destructors at exit. */                      \
    static TBlockPool& pool = *new TBlockPool(sizeof(Class));                                                \
    return pool;                                                                                             \
  }                                                                                                          \
  void* Class::operator new(std::size_t size)                                                                \
  {                                                                                                          \
    return size == sizeof(Class) ? Class##BlockPool().Allocate() : ::operator new(size);                     \
  }                                                                                                          \
  void Class::operator delete(void* p, std::size_t size) noexcept                                            \
  {                                                                                                          \
    if (size == sizeof(Class))                                                                               \
      Class##BlockPool().Free(p);                                                                            \
    else                                                                                                     \
      ::operator delete(p);                                                                                  \
  }
