// Memory for the large arrays of a solve (load cases, node forces, the
// sparse matrix's entries and pattern): from a few megabytes on, the kernel
// is asked to back them with huge pages. Faulting in fresh memory 4 KB at a
// time costs more than filling it, and a model's arrays are fresh memory at
// every solve.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace Tarq {

// Asks for huge pages over the whole 2 MB pages inside [data, data + bytes)
// when bytes reach the large-array size; advice only, before the memory is
// first touched.
void AdviseLargeArray(void* data, size_t bytes);

// Zeroed memory for an array of `bytes`: a large one is mapped from the
// kernel (zero already) from a 2 MB boundary, in huge pages where whole
// ones fit, its small pages faulted in by one request rather than one at a
// time; a small one comes from calloc. Throws std::bad_alloc when there is
// none. Give it back with FreeZeroedArray and the same size.
void* AllocateZeroedArray(size_t bytes);
void FreeZeroedArray(void* data, size_t bytes);

// Gives back an array of AllocateZeroedArray, knowing its size.
struct ZeroedArrayDeleter {
  size_t bytes = 0;
  void operator()(void* data) const { FreeZeroedArray(data, bytes); }
};

// A vector allocator for large arrays, from AllocateZeroedArray. What it
// hands out is zero, so an element made without a value (resize(n)) is
// left as the memory holds it: zero when the vector's storage is new,
// whatever an earlier element held when it is not.
template <typename T> struct LargeArrayAllocator {
  using value_type = T;
  LargeArrayAllocator() = default;
  template <typename U> LargeArrayAllocator(const LargeArrayAllocator<U>&) {}
  T* allocate(size_t n)
  {
    if (n > static_cast<size_t>(-1) / sizeof(T))
      throw std::bad_array_new_length();
    return static_cast<T*>(AllocateZeroedArray(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) { FreeZeroedArray(p, n * sizeof(T)); }
  template <typename U> void construct(U* p) { ::new (static_cast<void*>(p)) U; }
  template <typename U, typename... Args> void construct(U* p, Args&&... args)
  {
    ::new (static_cast<void*>(p)) U(static_cast<Args&&>(args)...);
  }
  template <typename U> bool operator==(const LargeArrayAllocator<U>&) const { return true; }
};

template <typename T> using LargeVector = std::vector<T, LargeArrayAllocator<T>>;

} // namespace Tarq
