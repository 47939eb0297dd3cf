#include "solver/elements/LargeArrays.h"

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
// From this size on an array is mapped on its own: below it the faults of
// its pages cost less than the mapping.
constexpr size_t kMappedArrayBytes = size_t{256} << 10;
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
constexpr uintptr_t kPage = 4096;

constexpr uintptr_t RoundUp(uintptr_t value, uintptr_t unit)
{
  return (value + unit - 1) & ~(unit - 1);
}

// Pages from the kernel for `bytes`, from a huge-page boundary, in huge
// pages where whole ones fit. The end is not rounded to a huge page, which
// would hold more memory than the array: its small pages are faulted in
// by one request, as faulting them in one at a time costs many times their
// zeroing (on a virtual machine above all); a kernel that knows no such
// request leaves them to be faulted in as they are touched. A huge page is
// left to its first touch, whose zeroing leaves it in the caches for the
// writes that follow.
void* MapArray(size_t bytes)
{
  const uintptr_t length = RoundUp(bytes, kPage), span = length + kHugePage - kPage;
  void* mapped = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED)
    return nullptr;
  const auto at = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t first = RoundUp(at, kHugePage), end = first + length;
  if (first > at)
    ::munmap(mapped, first - at);
  if (at + span > end)
    ::munmap(reinterpret_cast<void*>(end), at + span - end);
  auto* data = reinterpret_cast<void*>(first);
  const uintptr_t huge = length & ~(kHugePage - 1);
  if (huge > 0)
    ::madvise(data, length, MADV_HUGEPAGE);
  if (length > huge)
    ::madvise(reinterpret_cast<void*>(first + huge), length - huge, MADV_POPULATE_WRITE);
  return data;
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
  void* data = bytes >= kMappedArrayBytes ? MapArray(bytes) : std::calloc(bytes > 0 ? bytes : 1, 1);
  if (data == nullptr)
    throw std::bad_alloc();
  return data;
}

void FreeZeroedArray(void* data, size_t bytes)
{
  if (data == nullptr)
    return;
  if (bytes >= kMappedArrayBytes)
    ::munmap(data, RoundUp(bytes, kPage));
  else
    std::free(data);
}

} // namespace Tarq
