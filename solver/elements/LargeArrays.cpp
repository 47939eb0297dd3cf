#include "solver/elements/LargeArrays.h"

#include <sys/mman.h>

#include <cstdint>

namespace Tarq {

namespace {

constexpr size_t kLargeArrayBytes = size_t{8} << 20;
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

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

} // namespace Tarq
