// Memory for the large arrays of a solve (load cases, node forces, the
// sparse matrix's entries and pattern): from a few megabytes on, the kernel
// is asked to back them with huge pages. Faulting in fresh memory 4 KB at a
// time costs more than filling it, and a model's arrays are fresh memory at
// every solve.
#pragma once

#include <cstddef>
#include <new>

namespace Tarq {

// Asks for huge pages over the whole 2 MB pages inside [data, data + bytes)
// when bytes reach the large-array size; advice only, before the memory is
// first touched.
void AdviseLargeArray(void* data, size_t bytes);

// A vector allocator that gives its large arrays that advice.
template <typename T> struct LargeArrayAllocator {
  using value_type = T;
  LargeArrayAllocator() = default;
  template <typename U> LargeArrayAllocator(const LargeArrayAllocator<U>&) {}
  T* allocate(size_t n)
  {
    if (n > static_cast<size_t>(-1) / sizeof(T))
      throw std::bad_array_new_length();
    T* p = static_cast<T*>(::operator new(n * sizeof(T)));
    AdviseLargeArray(p, n * sizeof(T));
    return p;
  }
  void deallocate(T* p, size_t) { ::operator delete(p); }
  template <typename U> bool operator==(const LargeArrayAllocator<U>&) const { return true; }
};

} // namespace Tarq
