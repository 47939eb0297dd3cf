#include "solver/elements/LargeArrays.h"

#include "solver/elements/AllocationFailure.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

// Older C libraries lack the name; older kernels refuse the request.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace Tarq {

namespace {

constexpr size_t kLargeArrayBytes = size_t{8} << 20;
// From this size on the small pages of an array are faulted in at once.
constexpr size_t kFaultedArrayBytes = size_t{256} << 10;
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
constexpr uintptr_t kPage = 4096;

constexpr uintptr_t RoundDown(uintptr_t value, uintptr_t unit)
{
  return value & ~(unit - 1);
}

constexpr uintptr_t RoundUp(uintptr_t value, uintptr_t unit)
{
  return RoundDown(value + unit - 1, unit);
}

void Populate(uintptr_t from, uintptr_t to)
{
  if (to > from)
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

// Huge pages over the whole ones inside an array; its small pages, at
// either end, faulted in by one request each, as faulting them in one at
// a time costs many times their zeroing (on a virtual machine above all).
// A kernel that knows no such request leaves them to be faulted in as they
// are touched. A huge page is left to its first touch, whose zeroing
// leaves it in the caches for the writes that follow.
void PrepareArrayPages(void* data, size_t bytes)
{
  const auto at = reinterpret_cast<uintptr_t>(data);
  const uintptr_t begin = RoundDown(at, kPage), end = RoundUp(at + bytes, kPage);
  const uintptr_t first = RoundUp(at, kHugePage), last = RoundDown(at + bytes, kHugePage);
  if (last <= first) {
    Populate(begin, end);
    return;
  }
  ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  Populate(begin, first);
  Populate(last, end);
}

} // namespace

void AdviseLargeArray(void* data, size_t bytes)
{
  if (data == nullptr || bytes < kLargeArrayBytes)
    return;
  const auto at = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (at + kHugePage - 1) & ~(kHugePage - 1), last = (at + bytes) & ~(kHugePage - 1);
  // Refused advice (huge pages switched off) leaves ordinary pages.
  if (last > first)
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void* AllocateZeroedArray(size_t bytes)
{
  // calloc knows whether the memory is new from the kernel, zero already.
  void* data = std::calloc(bytes > 0 ? bytes : 1, 1);
  if (data == nullptr) {
    NoteAllocationFailure();
    throw std::bad_alloc();
  }
  if (bytes >= kFaultedArrayBytes)
    PrepareArrayPages(data, bytes);
  return data;
}

void FreeZeroedArray(void* data)
{
  std::free(data);
}

} // namespace Tarq
