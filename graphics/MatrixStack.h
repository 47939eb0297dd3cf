// The matrix stacks of a view state: a list with the newest element at the
// head and an optional depth limit (-1 none) past which the oldest element
// is dropped.
#pragma once

#include <list>

template <class T> class CStack {
public:
  explicit CStack(int maxDepth = -1) : m_maxDepth(maxDepth) {}

  void Push(const T& value)
  {
    if (m_maxDepth >= 0 && int(m_items.size()) >= m_maxDepth && !m_items.empty())
      m_items.pop_back();
    m_items.emplace_front(value);
  }
  // False, with out untouched, when the stack is empty.
  template <class Out> bool Pop(Out&& receive)
  {
    if (m_items.empty())
      return false;
    receive(m_items.front());
    m_items.pop_front();
    return true;
  }
  bool IsEmpty() const { return m_items.empty(); }
  int GetCount() const { return int(m_items.size()); }
  void RemoveAll() { m_items.clear(); }

private:
  std::list<T> m_items;
  int m_maxDepth;
};
