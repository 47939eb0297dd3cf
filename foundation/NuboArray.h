// The framework's growable array of plain records. It grows by a fixed
// count (5 unless set) rather than geometrically, and never constructs,
// clears or destroys elements while its size changes within its capacity:
// growing again after a shrink shows the earlier values.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "platform/core/RuntimeClass.h"

template <class T> class CNuboArray : public CObject {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "elements are plain records, moved by copying their bytes");

public:
  CNuboArray() = default;
  ~CNuboArray() override = default;
  CNuboArray(const CNuboArray&) = delete;
  CNuboArray& operator=(const CNuboArray&) = delete;

  // Derived arrays store their records.
  void Serialize(CArchive&) override {}

  int GetSize() const { return m_size; }
  int GetCapacity() const { return m_capacity; }
  int GetGrowBy() const { return m_growBy; }

  // Callers keep 0 <= i < GetSize().
  T& ElementAt(int i)
  {
    assert(i >= 0 && i < m_size);
    return m_data[i];
  }
  T GetAt(int i) const
  {
    assert(i >= 0 && i < m_size);
    return m_data[i];
  }

  // Sets the size. growBy -1 keeps the grow-by. New storage holds
  // max(n, capacity + grow-by) default-constructed elements, the old ones
  // copied in front. A negative size is a caller's error and changes
  // nothing; an allocation that fails throws and changes nothing but the
  // grow-by.
  void SetSize(int n, int growBy = -1)
  {
    if (n < 0) {
      assert(!"negative array size");
      return;
    }
    if (growBy >= 0)
      m_growBy = growBy;
    if (n == 0) {
      m_data.reset();
      m_size = m_capacity = 0;
      return;
    }
    if (n <= m_capacity) {
      m_size = n;
      return;
    }
    // In 64 bits: capacity + grow-by may pass the int range.
    const std::int64_t wanted = m_data ? std::int64_t(m_capacity) + m_growBy : m_growBy;
    const int capacity =
        static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(n, wanted), INT32_MAX));
    std::unique_ptr<T[]> data(new T[static_cast<size_t>(capacity)]());
    std::copy_n(m_data.get(), m_size, data.get());
    m_data = std::move(data);
    m_size = n;
    m_capacity = capacity;
  }

  void RemoveAll() { SetSize(0, -1); }

  // Grows the array to hold index i when it does not; a negative index is
  // a caller's error and changes nothing.
  void SetAtGrow(int i, const T& element)
  {
    if (i < 0 || i == INT32_MAX) {
      assert(!"array index out of range");
      return;
    }
    if (i >= m_size)
      SetSize(i + 1, -1);
    m_data[i] = element;
  }

  // Appends and answers the new index.
  int Add(const T& element)
  {
    const int i = m_size;
    SetAtGrow(i, element);
    return i;
  }

  // Removes count elements from i, moving the tail down; a range outside
  // the array is a caller's error and changes nothing.
  void RemoveAt(int i, int count = 1)
  {
    if (i < 0 || count < 0 || i > m_size - count) {
      assert(!"array range out of bounds");
      return;
    }
    std::copy(m_data.get() + i + count, m_data.get() + m_size, m_data.get() + i);
    m_size -= count;
  }

private:
  std::unique_ptr<T[]> m_data;
  int m_size = 0;
  int m_capacity = 0;
  int m_growBy = 5;
};
