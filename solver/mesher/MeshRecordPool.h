// Fixed-size record storage for the half-edge mesh's nodes, edges and
// faces. Insertion and refinement make and drop records by the million; the
// general heap spends more time on them than the mesh work itself. Records
// are carved from large blocks and freed records are kept on a list for
// reuse; when the last record of a pool is freed its blocks go back to the
// heap but a few, so a program that has dropped its meshes holds about 2 MiB
// of each record type at most.
//
// One pool per record type serves every thread under a mutex: meshes are
// built on one thread, but a record may be freed on another (a mesh handed
// over, a detached node deleted by its new owner).
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace Tarq {

class TMeshRecordPool {
public:
  explicit TMeshRecordPool(std::size_t recordSize);
  ~TMeshRecordPool();
  TMeshRecordPool(const TMeshRecordPool&) = delete;
  TMeshRecordPool& operator=(const TMeshRecordPool&) = delete;

  // Storage for one record; throws std::bad_alloc when none can be had.
  void* Allocate();
  // Takes back storage from Allocate.
  void Release(void* record);

  std::size_t RecordSize() const { return m_recordSize; }
  // Records handed out and not yet released.
  std::size_t Live() const;
  // Blocks held from the heap.
  std::size_t BlockCount() const;

private:
  struct FreeRecord {
    FreeRecord* next;
  };

  // Gives back all blocks but the first `keep`, which are free again.
  void ReleaseBlocks(std::size_t keep);

  const std::size_t m_recordSize;
  // Distance between records: the size rounded to the strictest alignment,
  // plus a poisoned gap under the address sanitizer so that an overrun into
  // the next record is still caught.
  const std::size_t m_stride;
  const std::size_t m_blockSize;
  mutable std::mutex m_mutex;
  FreeRecord* m_free = nullptr;
  char* m_next = nullptr;
  char* m_end = nullptr;
  std::size_t m_live = 0;
  std::vector<void*> m_blocks;
};

// The pools of the mesh's records, made on first use. They outlive every
// other object of the library, so that a mesh destroyed late in the
// program's exit still finds them.
TMeshRecordPool& MeshNodePool();
TMeshRecordPool& MeshEdgePool();
TMeshRecordPool& MeshFacePool();
// At the library's unload: every pool without live records gives back its
// storage (a later use makes it afresh); a pool still serving records stays.
void ReleaseMeshRecordPools();

} // namespace Tarq
