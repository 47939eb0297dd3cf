// A vector of plain values that keeps its first few elements inside the
// object. A finite-element model holds hundreds of thousands of nodes and
// elements, each with a handful of links and corner numbers: kept in place
// they cost no allocation of their own, and a model is made and let go in
// a fraction of the time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <type_traits>

// Keeps up to N elements in the object and moves to a malloc block when it must hold more. The
// capacity doubles as the mark of where the elements are: N means inside, anything larger means on
// the heap. Every growth goes through reserve, and every transfer of a block through Steal, so
// those two and Release are the places that must keep this rule. Pointers and iterators into the
// vector end with a growth, and with a move also when the elements are inline.
template <class T, std::uint32_t N> class TSmallVector {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "the elements are moved as bytes");
  static_assert(N > 0);

public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = T*;
  using const_iterator = const T*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  // The inline elements stay uninitialised; only the first m_size elements of the storage hold
  // values.
  TSmallVector() noexcept {}
  TSmallVector(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
  template <class It, class = typename std::iterator_traits<It>::iterator_category>
  TSmallVector(It first, It last)
  {
    assign(first, last);
  }
  TSmallVector(const TSmallVector& other) { assign(other.begin(), other.end()); }
  TSmallVector(TSmallVector&& other) noexcept { Steal(other); }
  ~TSmallVector() { Release(); }

  TSmallVector& operator=(const TSmallVector& other)
  {
    if (this != &other)
      assign(other.begin(), other.end());
    return *this;
  }
  TSmallVector& operator=(TSmallVector&& other) noexcept
  {
    // Release comes first, as Steal overwrites the heap pointer without freeing it. The test for
    // self keeps the elements from being released before they are taken.
    if (this != &other) {
      Release();
      Steal(other);
    }
    return *this;
  }
  TSmallVector& operator=(std::initializer_list<T> values)
  {
    assign(values.begin(), values.end());
    return *this;
  }

  // The iterator_category condition keeps a call such as assign(3, 5) on integers away from this
  // template. The range is walked twice, for its length and for the copy, so single-pass iterators
  // will not do, and it must not lie in this vector.
  template <class It, class = typename std::iterator_traits<It>::iterator_category>
  void assign(It first, It last)
  {
    const size_type n = size_type(std::distance(first, last));
    // With the size at 0, reserve does not copy elements about to be overwritten, and a failed
    // allocation leaves the vector empty.
    m_size = 0;
    reserve(n);
    std::copy(first, last, data());
    m_size = std::uint32_t(n);
  }
  void assign(size_type n, const T& value)
  {
    m_size = 0;
    reserve(n);
    std::fill_n(data(), n, value);
    m_size = std::uint32_t(n);
  }

  T* data() noexcept { return IsInline() ? m_inline : m_heap; }
  const T* data() const noexcept { return IsInline() ? m_inline : m_heap; }
  iterator begin() noexcept { return data(); }
  iterator end() noexcept { return data() + m_size; }
  const_iterator begin() const noexcept { return data(); }
  const_iterator end() const noexcept { return data() + m_size; }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }
  reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
  reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

  size_type size() const noexcept { return m_size; }
  size_type capacity() const noexcept { return m_capacity; }
  bool empty() const noexcept { return m_size == 0; }

  T& operator[](size_type i) noexcept { return data()[i]; }
  const T& operator[](size_type i) const noexcept { return data()[i]; }
  T& front() noexcept { return data()[0]; }
  const T& front() const noexcept { return data()[0]; }
  T& back() noexcept { return data()[m_size - 1]; }
  const T& back() const noexcept { return data()[m_size - 1]; }

  // Grows to exactly n and never shrinks. The old storage is untouched until the new block exists,
  // so a throw loses nothing.
  void reserve(size_type n)
  {
    if (n <= m_capacity)
      return;
    // Size and capacity are 32-bit numbers; a larger n would be cut off when stored.
    if (n > 0xFFFFFFFFu)
      throw std::bad_alloc();
    T* grown = static_cast<T*>(std::malloc(n * sizeof(T)));
    if (grown == nullptr)
      throw std::bad_alloc();
    if (m_size > 0)
      std::memcpy(static_cast<void*>(grown), data(), m_size * sizeof(T));
    // Must be decided before m_capacity changes, since the capacity tells whether there is a block
    // to free.
    if (!IsInline())
      std::free(m_heap);
    m_heap = grown;
    m_capacity = std::uint32_t(n);
  }
  void clear() noexcept { m_size = 0; }
  void resize(size_type n, const T& value = T())
  {
    reserve(n);
    if (n > m_size)
      std::fill(data() + m_size, data() + n, value);
    m_size = std::uint32_t(n);
  }
  void push_back(const T& value)
  {
    if (m_size == m_capacity) {
      const T copy = value; // value may lie in the storage that moves
      // Doubling keeps the number of copies low: with N = 4 the capacities run 4, 8, 16.
      reserve(size_type(m_capacity) * 2);
      data()[m_size++] = copy;
      return;
    }
    data()[m_size++] = value;
  }
  void pop_back() noexcept { --m_size; }
  iterator insert(const_iterator at, const T& value)
  {
    // Kept as an index because push_back may move the storage and leave `at` pointing at the old
    // one.
    const size_type i = size_type(at - begin());
    push_back(value);
    // Inserting x at 1 in a, b, c gives a, b, c, x after the push and a, x, b, c after the
    // rotation.
    std::rotate(begin() + i, end() - 1, end());
    return begin() + i;
  }
  iterator erase(const_iterator at) { return erase(at, at + 1); }
  iterator erase(const_iterator first, const_iterator last)
  {
    T* from = begin() + (first - begin());
    T* to = begin() + (last - begin());
    // Erasing 1 to 3 of a, b, c, d copies d to place 1 and leaves a size of 2. The cut-off tail
    // needs no destructor calls.
    std::copy(to, end(), from);
    m_size -= std::uint32_t(to - from);
    return from;
  }
  void swap(TSmallVector& other) noexcept
  {
    TSmallVector t(std::move(other));
    other = std::move(*this);
    *this = std::move(t);
  }

  friend bool operator==(const TSmallVector& a, const TSmallVector& b)
  {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

private:
  // Holds because reserve allocates only for n above the current capacity, which is never below N.
  bool IsInline() const noexcept { return m_capacity == N; }
  void Release() noexcept
  {
    if (!IsInline())
      std::free(m_heap);
    m_capacity = N;
    m_size = 0;
  }
  // The byte copy takes the inline elements or the heap pointer, whichever the union holds. Any
  // block of this object must have been released before.
  void Steal(TSmallVector& other) noexcept
  {
    std::memcpy(static_cast<void*>(this), &other, sizeof(TSmallVector));
    // Back to inline and empty, so the block now has one owner and is freed once.
    other.m_capacity = N;
    other.m_size = 0;
  }

  std::uint32_t m_size = 0;
  std::uint32_t m_capacity = N;
  union {
    T* m_heap;
    T m_inline[N];
  };
};
