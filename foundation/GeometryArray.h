// Growable array of plain geometric records with checked indexing, the
// base of the framework's point and contour arrays.
#pragma once

#include <stdexcept>
#include <vector>

template <class T> class TGeomArray {
public:
  int GetSize() const { return static_cast<int>(m_items.size()); }
  bool IsEmpty() const { return m_items.empty(); }

  // An index outside the array is a programming error.
  T& operator[](int i) { return m_items[Check(i)]; }
  const T& operator[](int i) const { return m_items[Check(i)]; }
  T& GetAt(int i) { return m_items[Check(i)]; }
  const T& GetAt(int i) const { return m_items[Check(i)]; }

  // Returns the index of the new item. Growth may move the storage, so references, iterators and
  // GetData pointers taken earlier can become invalid.
  int Add(const T& item)
  {
    m_items.push_back(item);
    return GetSize() - 1;
  }
  // A negative n counts as 0. Growing adds value-initialised items, and shrinking drops items from
  // the end.
  void SetSize(int n) { m_items.resize(n < 0 ? 0 : static_cast<size_t>(n)); }
  void RemoveAll() { m_items.clear(); }
  void RemoveAt(int i) { m_items.erase(m_items.begin() + Check(i)); }
  void InsertAt(int i, const T& item)
  {
    // An index equal to the size is let through and appends: with three items, 3 is accepted and 4
    // throws.
    if (i != GetSize())
      Check(i);
    m_items.insert(m_items.begin() + i, item);
  }
  void Reserve(int n) { m_items.reserve(n < 0 ? 0 : static_cast<size_t>(n)); }

  T* GetData() { return m_items.data(); }
  const T* GetData() const { return m_items.data(); }
  std::vector<T>& Items() { return m_items; }
  const std::vector<T>& Items() const { return m_items; }
  auto begin() { return m_items.begin(); }
  auto end() { return m_items.end(); }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }

protected:
  // Tests the signed index before the cast, since -1 as size_t would become a huge value. It
  // throws before the vector is touched.
  size_t Check(int i) const
  {
    if (i < 0 || i >= GetSize())
      throw std::invalid_argument("array index out of range");
    return static_cast<size_t>(i);
  }

  std::vector<T> m_items;
};
