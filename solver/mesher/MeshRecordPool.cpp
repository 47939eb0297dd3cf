#include "solver/mesher/MeshRecordPool.h"

#include <atomic>
#include <new>

#include "solver/mesher/GeoMesh2D.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARQ_POOL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(TARQ_POOL_ASAN)
#define TARQ_POOL_ASAN 1
#endif

#ifdef TARQ_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define TARQ_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TARQ_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TARQ_POISON(p, n) ((void)(p), (void)(n))
#define TARQ_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Tarq {

namespace {

constexpr std::size_t kAlignment = alignof(std::max_align_t);
#ifdef TARQ_POOL_ASAN
constexpr std::size_t kRedZone = 32;
#else
constexpr std::size_t kRedZone = 0;
#endif
// Blocks of about 64 KiB: large enough that block allocations are rare,
// small enough to stay below the heap's own mapping threshold.
constexpr std::size_t kBlockBytes = 64 * 1024 - 64;
// Blocks a pool keeps when its last record is freed: 2 MiB, a mesh of some
// ten thousand nodes.
constexpr std::size_t kKeptBlocks = 32;

std::size_t RoundUp(std::size_t n, std::size_t to)
{
  return (n + to - 1) / to * to;
}

} // namespace

TMeshRecordPool::TMeshRecordPool(std::size_t recordSize)
    : m_recordSize(recordSize < sizeof(FreeRecord) ? sizeof(FreeRecord) : recordSize),
      m_stride(RoundUp(m_recordSize, kAlignment) + kRedZone), m_blockSize(kBlockBytes / m_stride * m_stride)
{
}

TMeshRecordPool::~TMeshRecordPool()
{
  ReleaseBlocks(0);
}

void* TMeshRecordPool::Allocate()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  void* record;
  if (m_free) {
    TARQ_UNPOISON(m_free, m_recordSize);
    record = m_free;
    m_free = m_free->next;
  } else {
    if (m_next == m_end) {
      m_blocks.reserve(m_blocks.size() + 1);
      char* block = static_cast<char*>(::operator new(m_blockSize));
      m_blocks.push_back(block);
      TARQ_POISON(block, m_blockSize);
      m_next = block;
      m_end = block + m_blockSize;
    }
    record = m_next;
    m_next += m_stride;
    TARQ_UNPOISON(record, m_recordSize);
  }
  ++m_live;
  return record;
}

void TMeshRecordPool::Release(void* record)
{
  if (!record)
    return;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (--m_live == 0) {
    // The last record: the blocks go back to the heap but a few, kept so
    // that meshes made and dropped in turn do not churn the heap.
    ReleaseBlocks(kKeptBlocks);
    return;
  }
  auto* free = static_cast<FreeRecord*>(record);
  free->next = m_free;
  m_free = free;
  TARQ_POISON(record, m_recordSize);
}

std::size_t TMeshRecordPool::Live() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_live;
}

std::size_t TMeshRecordPool::BlockCount() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_blocks.size();
}

void TMeshRecordPool::ReleaseBlocks(std::size_t keep)
{
  if (m_blocks.size() < keep)
    keep = m_blocks.size();
  for (std::size_t i = keep; i < m_blocks.size(); ++i) {
    TARQ_UNPOISON(m_blocks[i], m_blockSize);
    ::operator delete(m_blocks[i]);
  }
  m_blocks.resize(keep);
  if (keep == 0)
    m_blocks.shrink_to_fit();
  m_free = nullptr;
  m_next = m_end = nullptr;
  if (keep > 0) {
    // Carving starts over in the kept block, every record of it free again.
    char* block = static_cast<char*>(m_blocks.front());
    TARQ_POISON(block, m_blockSize);
    m_next = block;
    m_end = block + m_blockSize;
  }
}

namespace {

// Made on first use; the library's unload gives back the idle ones.
std::atomic<TMeshRecordPool*> g_pools[3];
std::mutex g_poolsMutex;

TMeshRecordPool& Pool(int kind, std::size_t recordSize)
{
  TMeshRecordPool* pool = g_pools[kind].load(std::memory_order_acquire);
  if (pool == nullptr) {
    std::lock_guard<std::mutex> lock(g_poolsMutex);
    pool = g_pools[kind].load(std::memory_order_relaxed);
    if (pool == nullptr) {
      pool = new TMeshRecordPool(recordSize);
      g_pools[kind].store(pool, std::memory_order_release);
    }
  }
  return *pool;
}

} // namespace

TMeshRecordPool& MeshNodePool()
{
  return Pool(0, sizeof(TMeshNode));
}

TMeshRecordPool& MeshEdgePool()
{
  return Pool(1, sizeof(TMeshEdge));
}

TMeshRecordPool& MeshFacePool()
{
  return Pool(2, sizeof(TMeshFace));
}

void ReleaseMeshRecordPools()
{
  std::lock_guard<std::mutex> lock(g_poolsMutex);
  for (std::atomic<TMeshRecordPool*>& slot : g_pools) {
    TMeshRecordPool* pool = slot.load(std::memory_order_acquire);
    if (pool != nullptr && pool->Live() == 0) {
      slot.store(nullptr, std::memory_order_release);
      delete pool;
    }
  }
}

namespace {

// A record of another size (a class derived from a face) goes to the heap.
void* AllocateRecord(TMeshRecordPool& pool, std::size_t size)
{
  return size == pool.RecordSize() ? pool.Allocate() : ::operator new(size);
}

void ReleaseRecord(TMeshRecordPool& pool, void* record, std::size_t size)
{
  if (size == pool.RecordSize())
    pool.Release(record);
  else
    ::operator delete(record);
}

} // namespace

void* TMeshNode::operator new(std::size_t size)
{
  return AllocateRecord(MeshNodePool(), size);
}

void TMeshNode::operator delete(void* record, std::size_t size)
{
  ReleaseRecord(MeshNodePool(), record, size);
}

void* TMeshEdge::operator new(std::size_t size)
{
  return AllocateRecord(MeshEdgePool(), size);
}

void TMeshEdge::operator delete(void* record, std::size_t size)
{
  ReleaseRecord(MeshEdgePool(), record, size);
}

void* TMeshFace::operator new(std::size_t size)
{
  return AllocateRecord(MeshFacePool(), size);
}

void TMeshFace::operator delete(void* record, std::size_t size)
{
  ReleaseRecord(MeshFacePool(), record, size);
}

} // namespace Tarq
